// Reading chart records of versions 26 to 37 into a LegacyChart, then
// converting it into the chart. Every count, row and column number and text
// length of the record is checked against the bytes left before anything is
// allocated for it, and texts longer than their fields are cut.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "chart/model/chartfile.h"
#include "chart/model/legacychart.h"
#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "framework/resources/dateformat.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"

namespace {

// Thrown by the primitive reads; outOfMemory tells a failed allocation from
// a damaged or short record.
struct LegacyReadError {
    bool outOfMemory;
};

struct LegacyReader {
    StreamFile* stream;
    const DynArray* fontTable;
    int16_t version;
    int64_t bytesLeft; // -1: the stream cannot tell
    // The fonts looked up so far: a record names a few faces many times.
    std::vector<std::pair<std::string, int16_t>> fonts;

    int16_t lookUpFont(const std::string& face) {
        for (const auto& [name, id] : fonts)
            if (name == face) return id;
        const int16_t found = getFontIdByName(-1, -1, face.c_str(), -1, 1);
        const int16_t id = found < 0 ? 0 : found;
        if (fonts.size() < 64) fonts.emplace_back(face, id);
        return id;
    }

    void take(void* buffer, int64_t count) {
        if (count < 0 || (bytesLeft >= 0 && count > bytesLeft)) throw LegacyReadError{false};
        if (count > 0 && !readBytes(stream, buffer, static_cast<int32_t>(count))) throw LegacyReadError{false};
        if (bytesLeft >= 0) bytesLeft -= count;
    }
    // Refuses `count` items of at least `itemBytes` bytes that cannot be behind the position.
    void require(int64_t count, int64_t itemBytes) const {
        if (count < 0) throw LegacyReadError{false};
        if (bytesLeft >= 0 && count > bytesLeft / itemBytes) throw LegacyReadError{false};
    }
    int16_t be16() {
        uint8_t b[2];
        take(b, 2);
        return static_cast<int16_t>(b[0] << 8 | b[1]);
    }
    int16_t le16() {
        uint8_t b[2];
        take(b, 2);
        return static_cast<int16_t>(b[1] << 8 | b[0]);
    }
    int32_t le32() {
        uint8_t b[4];
        take(b, 4);
        return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                    static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    }
    double f64() {
        uint8_t b[8];
        take(b, 8);
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    void colour(uint8_t (&c)[4]) { take(c, 4); }
    // Bytes up to the NUL; the first `limit` characters are kept.
    std::string zstr(size_t limit) {
        std::string text;
        for (;;) {
            char c;
            take(&c, 1);
            if (c == '\0') return text;
            if (text.size() < limit) text.push_back(c);
        }
    }
    // `n` bytes as a text (a NUL added; the text ends at its first NUL).
    std::string bytes(int32_t n) {
        require(n, 1);
        std::string text(static_cast<size_t>(n), '\0');
        take(text.data(), n);
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    // LE32 n then n bytes; n = 0 is no text.
    LegacyText counted() {
        const int32_t n = le32();
        if (n == 0) return std::nullopt;
        return bytes(n);
    }
    int32_t size() { return version >= 25 ? le32() : be16() * 1000; }
    void fill(LegacyFill& f) {
        const bool big = version >= 37;
        f.kind = big ? be16() : le16();
        f.preset = big ? be16() : le16();
        colour(f.colour1);
        colour(f.colour2);
        f.pattern = big ? be16() : le16();
        f.flag = big ? be16() : le16();
    }
    void textAttr(LegacyTextAttr& a) {
        a.font = lookUpFont(zstr(255));
        a.size = le32();
        a.styleFlags = le16();
        take(a.colour, 3);
        a.colour[3] = 0;
        a.alignment = le16();
        a.lineSpacing = le32();
    }
};

// Code table of the layout mode and the axis option word before version 35.
int16_t remapLayoutCode(int16_t v) {
    switch (v) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 4;
        case 3: return 8;
        case 4: return 0x10;
        case 11: return 0x20;
        case 12: return 0x40;
        case 13: return 0x80;
        case 14: return 0x100;
        default: return 1;
    }
}

void readValueBox(LegacyReader& r, LegacyValueBox& b) {
    const int16_t v = r.version;
    for (int i = 1; i <= 4; ++i) b.f[i] = r.f64();
    if (v <= 32) {
        r.f64();
        r.f64();
    }
    b.w[5] = r.be16();
    b.l[6] = r.le32();
    b.l[7] = r.le32();
    if (v >= 33) {
        b.w[8] = r.be16();
        b.w[9] = r.be16();
        for (int i = 10; i <= 13; ++i) b.l[i] = r.le32();
        b.w[14] = r.be16();
        r.fill(b.border);
        b.w[16] = 0;
    } else {
        r.le32();
        b.w[8] = 100;
        r.le32();
        b.w[9] = 30;
        b.w[16] = 1;
        b.w[14] = 4;
    }
    b.w[17] = r.be16();
    b.w[18] = r.be16();
    if (v == 31 || v == 32) r.be16();
    b.w[19] = r.be16();
    b.w[20] = r.be16();
    r.colour(b.colour);
    r.fill(b.background);
}

void readHeader(LegacyReader& r, LegacyChart& c) {
    const int16_t v = r.version;
    int16_t* h = c.h;
    if (v >= 22) c.tableName = r.counted();
    h[2] = v >= 28 ? r.be16() : 2;
    c.headerValue = r.le32();
    for (int i = 4; i <= 9; ++i) h[i] = r.be16();
    c.hd[10] = r.f64();
    for (int i = 11; i <= 14; ++i) h[i] = r.be16();
    h[15] = h[13];
    for (auto& array : c.arrays)
        for (int16_t& entry : array) entry = r.be16();
    for (auto& colours : c.colours)
        for (auto& entry : colours) r.colour(entry);
    for (LegacyFill& f : c.fills) r.fill(f);
    r.fill(c.plotFill);
    r.fill(c.secondFill);
    if (v >= 34)
        for (int i = 21; i <= 24; ++i) h[i] = r.be16();
    for (int i = 0; i < 34; ++i) r.counted();           // H25: not carried over
    for (int i = 0; i < kChartSlotCount; ++i) r.be16(); // H26
    if (v <= 32) r.be16();                              // H27
    for (int i = 28; i <= 32; ++i) h[i] = r.be16();
    for (int i : {0, 1, 4, 2, 3, 5}) c.surfaceValues[i] = r.f64();
    c.surfaceWords[1] = r.be16();
    c.surfaceWords[0] = r.be16();
    c.surfaceValues[6] = r.f64();
    h[42] = r.be16();
    const int16_t n = h[42];
    // Each place stores a pair of LE32 (H44) and x, y and a word (H62).
    r.require(n, 26);
    for (FixedPlace& fixed : c.fixedPlaces) {
        for (double& value : fixed.values) value = r.f64();
        fixed.flags = r.be16();
    }
    c.placeOffsets.resize(2 * static_cast<size_t>(n));
    for (int32_t& value : c.placeOffsets) value = r.le32();
    h[45] = r.be16();
    if (v < 35) h[45] = remapLayoutCode(h[45]);
    h[46] = v >= 36 ? r.be16() : h[45];
    h[47] = r.be16();
    if (v <= 36) {
        h[48] = r.be16();
        c.templateSize = r.size();
    }
    c.hd[50] = r.f64();
    for (int i = 51; i <= 53; ++i) h[i] = r.be16();
    c.hd[54] = r.f64();
    h[55] = r.be16();
    c.hd[56] = r.f64();
    c.hd[57] = r.f64();
    h[58] = r.be16();
    if (v < 33 && h[28] == 3) h[58] = 3600;
    h[59] = r.be16();
    readValueBox(r, c.boxes[0]);
    readValueBox(r, c.boxes[1]);
    c.places.resize(static_cast<size_t>(n));
    for (LegacyPlace& place : c.places) {
        place.x = r.f64();
        place.y = r.f64();
        place.flags = r.be16();
    }
    r.textAttr(c.legendAttr);
    for (int i = 64; i <= 67; ++i) h[i] = r.be16();
    c.defaultSize = r.size();
    for (LegacyTitle& title : c.titles) {
        title.text = r.counted();
        r.textAttr(title.attr);
    }
    h[75] = r.be16();
    for (double& value : c.extents) value = r.f64();
    for (double& value : c.set1) value = r.f64();
    for (int i = 0; i < 3; ++i) c.set2[i] = c.set1[i];
    for (double& value : c.angles) value = r.f64();
    for (int32_t& margin : c.margins) margin = r.le32();
}

void readAxis(LegacyReader& r, LegacyAxis& a) {
    const int16_t v = r.version;
    for (int i = 1; i <= 12; ++i) a.d[i] = r.f64();
    for (int i = 13; i <= 17; ++i) a.w[i] = r.be16();
    r.colour(a.lineColour);
    a.w[19] = r.be16();
    a.w[20] = r.be16();
    r.colour(a.gridColour);
    for (int i = 22; i <= 28; ++i) a.w[i] = r.be16();
    for (int i = 29; i <= 34; ++i) a.l[i] = r.le32();
    a.w[35] = r.be16();
    a.d[36] = r.f64();
    r.textAttr(a.labelAttr);
    a.w[38] = r.be16();
    a.w[39] = r.be16();
    r.textAttr(a.titleAttr);
    a.w[41] = r.be16();
    a.d[42] = r.f64();
    a.w[43] = r.be16();
    const int32_t n = r.le32();
    a.title.reset();
    if (n != 0) a.title = r.bytes(n);
    a.d[45] = r.f64();
    for (int i = 46; i <= 50; ++i) a.w[i] = r.be16();
    a.w[51] = r.be16();
    if (v < 35) a.w[51] = remapLayoutCode(a.w[51]);
    a.w[52] = r.be16();
    if (v >= 27) {
        for (uint16_t& token : a.labelTokens) token = static_cast<uint16_t>(r.be16());
        for (uint16_t& token : a.dateTokens) token = static_cast<uint16_t>(r.be16());
        a.tokensStored = true;
    }
    if (v >= 32) a.w[55] = r.be16();
    if (v >= 27) a.tickList = r.counted();
    if (v >= 32) a.w[57] = r.be16();
    if (v == 26) {
        r.le32();
        r.le32();
    }
    a.w[58] = r.be16();
    if (v >= 33)
        a.w[59] = r.be16();
    else
        a.w[59] = a.d[5] > a.d[6] ? 1 : 0;
    for (int i = 60; i <= 62; ++i) a.w[i] = r.be16();
}

void readCurve(LegacyReader& r, LegacyCurve& c) {
    const int16_t v = r.version;
    const int stored = v < 29 ? 37 : 38;
    for (int i = 0; i < stored; ++i) c.flags[i] = r.be16();
    for (int i = 2; i <= 4; ++i) c.w[i] = r.be16();
    for (int i = 38; i <= 46; ++i) c.flags[i] = r.be16();
    c.c14 = v < 28 ? r.be16() : r.le32();
    for (int i = 15; i <= 22; ++i) c.d[i] = r.f64();
    c.w[23] = r.be16();
    c.w[24] = r.be16();
    c.d[25] = r.f64();
    c.w[26] = r.be16();
    c.d[27] = r.f64();
    for (int i = 28; i <= 30; ++i) c.w[i] = r.be16();
    if (v >= 30) {
        c.w[31] = r.be16();
        c.w[32] = r.be16();
        c.w[33] = r.be16();
    } else {
        c.w[31] = 5118;
        c.w[32] = 0;
        c.w[33] = 0;
    }
    c.w[34] = r.be16();
    c.w[35] = r.be16();
    r.textAttr(c.labelAttr);
    c.w[37] = r.be16();
    if (v == 37) c.suffix = r.counted();
    c.name = r.zstr(161);
    if (c.flags[45]) {
        c.fit.model = r.le32();
        c.fit.termCount = r.be16();
        for (int i = 0; i < 8; ++i) {
            c.fit.coefficients[i] = r.f64();
            c.fit.errors[i] = r.f64();
            r.f64();
        }
    }
    c.w[41] = 0;
}

void readTableLayout(LegacyReader& r, LegacyChart& c) {
    for (int i = 1; i <= 4; ++i) c.s[i] = r.f64();
    r.be16();
    for (int i = 5; i <= 11; ++i) c.sw[i] = r.be16();
}

// Rows, columns and cells of the data block. A block without a row or a
// column cannot be kept: the store needs at least one of each.
void readDataBlock(LegacyReader& r, LegacyDataBlock& d, bool textCells) {
    const int16_t v = r.version;
    d.rows = r.le32();
    d.columns = r.le32();
    if (d.rows <= 0 || d.columns <= 0) {
        if (d.rows == 0 || d.columns == 0) alertMessage(ids::graph::outOfMemory);
        throw LegacyReadError{false};
    }
    const int16_t nameLength = v < 29 ? r.be16() : 0;
    if (nameLength < 0) throw LegacyReadError{false};
    // A descriptor holds at least 7 bytes; a cell 8 (a double) or 4 (a text length).
    r.require(d.columns, 7);
    const int64_t cellCount = (int64_t{d.rows} + 1) * (int64_t{d.columns} + 1);
    r.require(cellCount, textCells ? 4 : 8);
    d.descriptors.resize(static_cast<size_t>(d.columns));
    for (LegacyColumn& column : d.descriptors) {
        column.sourceColumn = r.le32();
        column.sourceAttribute = r.le16();
        column.displayFormat = r.zstr(37);
    }
    d.values[0] = r.le32();
    d.values[1] = r.le32();
    if (textCells) {
        d.texts.resize(static_cast<size_t>(cellCount));
        for (std::string& text : d.texts) text = r.bytes(r.le32());
    } else {
        d.cells.resize(static_cast<size_t>(cellCount));
        for (double& cell : d.cells) cell = r.f64();
    }
    auto readName = [&]() -> std::string {
        if (v < 29) return r.bytes(nameLength);
        return r.counted().value_or(std::string());
    };
    // Names of versions before 29 are records of the name length; later ones
    // counted texts of at least their 4-byte count.
    const int64_t nameBytes = v < 29 ? nameLength : 4;
    if (nameBytes > 0) r.require(int64_t{d.rows} + 1 + d.columns + 1, nameBytes);
    d.rowNames.resize(static_cast<size_t>(d.rows) + 1);
    for (std::string& name : d.rowNames) name = readName();
    d.columnNames.resize(static_cast<size_t>(d.columns) + 1);
    for (std::string& name : d.columnNames) name = readName();
}

void readMatrixBlock(LegacyReader& r, LegacyMatrixBlock& m) {
    m.rows = r.le32();
    m.columns = r.le32();
    if (m.rows == 0 || m.columns == 0) {
        m.rows = m.columns = 0;
        return;
    }
    if (m.rows < 0 || m.columns < 0) throw LegacyReadError{false};
    const int64_t cellCount = (int64_t{m.rows} + 1) * (int64_t{m.columns} + 1);
    r.require(cellCount, 8);
    m.cells.resize(static_cast<size_t>(cellCount));
    for (double& cell : m.cells) cell = r.f64();
    for (LegacyText& title : m.titles) title = r.counted();
}

void startAxes(LegacyChart& c) {
    DateToken tokens[32] = {};
    parseDateFormat(tokens, "DD.MM.YY hh:mm:ss:cc");
    for (LegacyAxis& axis : c.axes)
        for (int i = 0; i < 21; ++i) axis.labelTokens[i] = tokens[i];
}

void readRecordBody(LegacyReader& r, LegacyChart& c) {
    readHeader(r, c);
    for (LegacyAxis& axis : c.axes) readAxis(r, axis);
    readCurve(r, c.templateCurve);
    if (c.h[28] == 9 && r.version <= 36) {
        c.templateCurve.labelAttr.font = c.h[48];
        c.templateCurve.labelAttr.size = c.templateSize;
        c.templateCurve.suffix = c.axes[3].title;
    }
    c.curveCount = r.version >= 33 ? r.le32() : 32;
    for (LegacyCurve& slot : c.slots) readCurve(r, slot);
    readTableLayout(r, c);
    readDataBlock(r, c.data, c.h[28] == 5);
    if (c.h[28] != 5) readMatrixBlock(r, c.matrix);
}

// Whether some data column has the type code n (row 0 of the cells).
bool hasColumnType(const LegacyChart& c, int n) {
    const LegacyDataBlock& d = c.data;
    if (d.cells.empty()) return false;
    for (int32_t i = 1; i <= d.columns; ++i)
        if (d.cells[static_cast<size_t>(i)] == n) return true;
    return false;
}

// Records before 33 kept the limits of the bottom axis on the first and last
// category; they are widened by half a category on either side.
void fixBefore33(LegacyChart& c) {
    const int16_t kind = c.h[28];
    const int16_t subtype = c.h[29];
    LegacyAxis& x = c.axes[0];
    if (c.h[45] & 0x1FE) return;
    if (kind == 1 && (hasColumnType(c, 2) || hasColumnType(c, 8))) return;
    if ((kind == 7 || kind == 8) && hasColumnType(c, 2)) return;
    if (kind == 3 || kind == 4 || kind == 5 || kind == 9) return;
    if (kind == 6 && subtype < 5) return;
    if (x.w[13] == 0) return;
    if (x.d[5] <= x.d[6]) {
        x.d[5] -= 0.5;
        x.d[6] += 0.5;
    } else {
        x.d[5] += 0.5;
        x.d[6] -= 0.5;
    }
    x.w[38] = 2;
}

// Bytes from the position to the end of the stream, or -1 when it cannot tell.
int64_t measureRest(StreamFile* stream) {
    const int32_t here = tellStream(stream);
    if (here < 0 || !seekStream(stream, 2, 0)) return -1;
    const int32_t end = tellStream(stream);
    if (!seekStream(stream, 0, here) || end < here) return -1;
    return static_cast<int64_t>(end) - here;
}

void reportReadFailure(bool outOfMemory) {
    if (outOfMemory)
        alertMessage(ids::graph::outOfMemory);
    else
        showMessage(ids::graph::fileDamaged, 1, "");
}

} // namespace

int readChartData(Chart* chart, int16_t version, StreamFile* stream, DynArray* fontTable) {
    if (version < 12) {
        showMessage(ids::analysis::chartVersionTooOld, 1, version);
        return 0;
    }
    // Records of versions 12 to 21 (and 22 to 25, which were never written)
    // are not read.
    if (version < 26) {
        showMessage(ids::analysis::chartVersionUnknown, 1, version);
        return 0;
    }
    if (version > 80) {
        showMessage(ids::analysis::chartVersionTooNew, 1, version);
        return 0;
    }
    std::unique_ptr<LegacyChart> legacy(new (std::nothrow) LegacyChart());
    if (!legacy) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    legacy->version = version;
    LegacyReader reader{stream, fontTable, version, measureRest(stream), {}};
    try {
        startAxes(*legacy);
        readRecordBody(reader, *legacy);
        if (version <= 32) fixBefore33(*legacy);
    } catch (const LegacyReadError& error) {
        reportReadFailure(error.outOfMemory);
        return 0;
    } catch (const std::bad_alloc&) {
        reportReadFailure(true);
        return 0;
    }
    int converted = 0;
    try {
        converted = convertLegacyChart(chart, *legacy);
    } catch (const std::bad_alloc&) {
        converted = 0;
    }
    if (!converted) {
        debugMessage("Fehler in rpres version40ToVersion41");
        return 0;
    }
    return 1;
}
