// Reading chart records of versions 12 to 37 into a LegacyChart, then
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
#include "chart/model/legacyreader.h"
#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "framework/resources/dateformat.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"

namespace {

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
    // The two branches consume different bytes: the older layout has two LE32 values that are
    // dropped, and w[8], w[9] and w[14] get fixed values. The border is not read there and keeps
    // its start value.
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
    // These texts vary in length, so they have to be read one by one to reach the next item.
    for (int i = 0; i < 34; ++i) r.counted();           // H25: not carried over
    for (int i = 0; i < kChartSlotCount; ++i) r.be16(); // H26
    if (v <= 32) r.be16();                              // H27
    for (int i = 28; i <= 32; ++i) h[i] = r.be16();
    // The record stores these values in another order than the array, so the order of this list
    // must stay as it is.
    for (int i : {0, 1, 4, 2, 3, 5}) c.surfaceValues[i] = r.f64();
    c.surfaceWords[1] = r.be16();
    c.surfaceWords[0] = r.be16();
    c.surfaceValues[6] = r.f64();
    h[42] = r.be16();
    // The 26 bytes checked next are 2 * 4 for the offsets plus 8 + 8 + 2 for x, y and the word.
    // The check comes before either array is sized, although the places themselves follow much
    // later, after the value boxes.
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
    // From version 36 on this word has its own place in the record; earlier ones reuse H45, which
    // has already been remapped by then.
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
    // Two LE32 values that only version 26 has at this place; without these reads w[58] would take
    // its value from them.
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
    // Before version 29 flag 37 is not stored and keeps its start value. The flags from 38 on
    // follow after w[2] to w[4] and keep their numbers in both layouts.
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
    // The fit follows only when flag 45 is set, and takes 4 + 2 + 8 * 24 = 198 bytes. The third
    // double of each group is read past.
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
    // In effect this is for versions 12 to 21, as 22 is refused. An s[1] of 0.5 becomes (0.5 + 1)
    // * 2 / 3 = 1. Kind 5 overwrites the whole of array 3 with sw[5], so sw has to be read first.
    if (r.version < 23) {
        c.s[1] = (c.s[1] + 1) * 2 / 3;
        if (c.h[28] == 5)
            for (int16_t& entry : c.arrays[3]) entry = c.sw[5];
    }
}

// Rows, columns and cells of the data block. A block without a row or a
// column cannot be kept: the store needs at least one of each. Records
// before 22 store their counts in 16 bits, no column descriptors, cell texts
// up to their NUL and names in the oldest text form.
void readDataBlock(LegacyReader& r, LegacyDataBlock& d, bool textCells) {
    const int16_t v = r.version;
    const bool oldest = v < 22;
    d.rows = oldest ? r.be16() : r.le32();
    d.columns = oldest ? r.be16() : r.le32();
    if (d.rows <= 0 || d.columns <= 0) {
        // A count of 0 shows the memory message and then the damaged-record message; a negative
        // count with no 0 beside it shows just the second.
        if (d.rows == 0 || d.columns == 0) alertMessage(ids::graph::outOfMemory);
        throw LegacyReadError{false};
    }
    const int16_t nameLength = v < 29 ? r.be16() : 0;
    if (nameLength < 0) throw LegacyReadError{false};
    // A descriptor holds at least 7 bytes; a cell 8 (a double), 4 (a text
    // length) or 1 (a text up to its NUL).
    if (!oldest) r.require(d.columns, 7);
    // The extra row and column belong to the block, so 3 rows and 4 columns have 4 * 5 = 20 cells.
    // Widening before the multiplication keeps the product in range: two full 32-bit counts give
    // at most 2^62.
    const int64_t cellCount = (int64_t{d.rows} + 1) * (int64_t{d.columns} + 1);
    r.require(cellCount, textCells ? (oldest ? 1 : 4) : 8);
    d.descriptors.resize(static_cast<size_t>(d.columns));
    for (LegacyColumn& column : d.descriptors) {
        if (oldest) {
            column.sourceColumn = 1;
            column.sourceAttribute = 0;
            continue;
        }
        column.sourceColumn = r.le32();
        column.sourceAttribute = r.le16();
        column.displayFormat = r.zstr(37);
    }
    if (!oldest) {
        d.values[0] = r.le32();
        d.values[1] = r.le32();
    }
    if (textCells) {
        d.texts.resize(static_cast<size_t>(cellCount));
        for (std::string& text : d.texts) text = oldest ? convertOldText(r.zstr(255)) : r.bytes(r.le32());
    } else {
        d.cells.resize(static_cast<size_t>(cellCount));
        for (double& cell : d.cells) cell = r.f64();
    }
    auto readName = [&]() -> std::string {
        if (oldest) return convertOldText(r.bytes(nameLength));
        if (v < 29) return r.bytes(nameLength);
        return r.counted().value_or(std::string());
    };
    // Names of versions before 29 are records of the name length; later ones
    // counted texts of at least their 4-byte count.
    const int64_t nameBytes = v < 29 ? nameLength : 4;
    // With a name length of 0 the names take no bytes, so there is nothing to check against the
    // bytes left.
    if (nameBytes > 0) r.require(int64_t{d.rows} + 1 + d.columns + 1, nameBytes);
    d.rowNames.resize(static_cast<size_t>(d.rows) + 1);
    for (std::string& name : d.rowNames) name = readName();
    d.columnNames.resize(static_cast<size_t>(d.columns) + 1);
    for (std::string& name : d.columnNames) name = readName();
}

// A matrix text of the oldest layout: BE16 n then n bytes, of which 255
// characters are kept; n = 0 is no text.
LegacyText readOldMatrixText(LegacyReader& r) {
    const int16_t n = r.be16();
    if (n == 0) return std::nullopt;
    // Reads all n bytes before cutting, so that the next item is found: with n = 300 the reader
    // moves 300 bytes and 255 are kept.
    std::string text = r.bytes(n);
    if (text.size() > 255) text.resize(255);
    return convertOldText(text);
}

void readMatrixBlock(LegacyReader& r, LegacyMatrixBlock& m) {
    const bool oldest = r.version < 22;
    m.rows = oldest ? r.be16() : r.le32();
    m.columns = oldest ? r.be16() : r.le32();
    // Unlike in readDataBlock, a count of 0 is valid here and means there is no matrix, so nothing
    // more is read. The test comes before the one for negative counts, so 0 rows with -1 columns
    // also counts as no matrix.
    if (m.rows == 0 || m.columns == 0) {
        m.rows = m.columns = 0;
        return;
    }
    if (m.rows < 0 || m.columns < 0) throw LegacyReadError{false};
    const int64_t cellCount = (int64_t{m.rows} + 1) * (int64_t{m.columns} + 1);
    r.require(cellCount, 8);
    m.cells.resize(static_cast<size_t>(cellCount));
    for (double& cell : m.cells) cell = r.f64();
    for (LegacyText& title : m.titles) title = oldest ? readOldMatrixText(r) : r.counted();
}

// Has to run before the record is read, because readAxis replaces these tokens from version 27 on.
// Older records have no label tokens and keep these.
void startAxes(LegacyChart& c) {
    DateToken tokens[32] = {};
    parseDateFormat(tokens, "DD.MM.YY hh:mm:ss:cc");
    for (LegacyAxis& axis : c.axes)
        for (int i = 0; i < 21; ++i) axis.labelTokens[i] = tokens[i];
}

// Both layouts meet again after the header part: table layout, data block and matrix block follow
// in the same order. Kind 5 differs twice: its cells are texts and it has no matrix block.
void readRecordBody(LegacyReader& r, LegacyChart& c) {
    if (r.version < 22) {
        readOldRecordBody(r, c);
    } else {
        readHeader(r, c);
        for (LegacyAxis& axis : c.axes) readAxis(r, axis);
        readCurve(r, c.templateCurve);
        // Up to version 36, kind 9 takes its label font, label size and suffix from H48,
        // templateSize and the title of the fourth axis. This has to follow readCurve, which would
        // otherwise overwrite the font and size.
        if (c.h[28] == 9 && r.version <= 36) {
            c.templateCurve.labelAttr.font = c.h[48];
            c.templateCurve.labelAttr.size = c.templateSize;
            c.templateCurve.suffix = c.axes[3].title;
        }
        // The count does not steer the loop below: every slot is stored and read, whatever the
        // count says.
        c.curveCount = r.version >= 33 ? r.le32() : 32;
        for (LegacyCurve& slot : c.slots) readCurve(r, slot);
    }
    readTableLayout(r, c);
    readDataBlock(r, c.data, c.h[28] == 5);
    if (c.h[28] != 5) readMatrixBlock(r, c.matrix);
}

// The steps that bring a record of versions 12 to 21 to the shape of
// version 37, and the fix-up of every record before 33.
void bringToVersion37(Chart* chart, LegacyChart& c, int16_t version) {
    if (version < 22) {
        rebuildOptionFlags(c);
        // A step that fails is reported as a damaged record, and the steps after it do not run on
        // the half-converted data.
        if (!convertOldRecord(chart, c, version)) throw LegacyReadError{false};
        fixBefore33(c, version);
        if (!spreadTemplateCurve(c)) throw LegacyReadError{false};
        rebuildOptionFlags(c);
    } else if (version <= 32) {
        fixBefore33(c, version);
    }
}

// Bytes from the position to the end of the stream, or -1 when it cannot tell.
int64_t measureRest(StreamFile* stream) {
    // Origin 2 is the end of the stream and 0 its start. The position is put back before
    // returning, since the record is read from there: at 100 of 350 the result is 250. A stream
    // that cannot be put back gives -1.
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

// Returns 1 when the chart has been read and converted, 0 otherwise. The version is checked before
// a byte is read, so a refused version leaves the stream where it was.
int readChartData(Chart* chart, int16_t version, StreamFile* stream, DynArray* fontTable) {
    if (version < 12) {
        showMessage(ids::analysis::chartVersionTooOld, 1, version);
        return 0;
    }
    // Versions 17 and 22 to 25 were never written.
    if (version == 17 || (version >= 22 && version <= 25)) {
        showMessage(ids::analysis::chartVersionUnknown, 1, version);
        return 0;
    }
    if (version > 80) {
        showMessage(ids::analysis::chartVersionTooNew, 1, version);
        return 0;
    }
    // This allocation is outside the try blocks, so it uses the nothrow form and tests for null.
    // The pointer frees the structure on every return below.
    std::unique_ptr<LegacyChart> legacy(new (std::nothrow) LegacyChart());
    if (!legacy) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    legacy->version = version;
    LegacyReader reader{stream, fontTable, version, measureRest(stream), {}, {}};
    try {
        startAxes(*legacy);
        readRecordBody(reader, *legacy);
        bringToVersion37(chart, *legacy, version);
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
        // Joins the path of a conversion that returned 0, so both end in the debug message without
        // the alert used for read failures.
        converted = 0;
    }
    if (!converted) {
        debugMessage("Error in rpres version40ToVersion41");
        return 0;
    }
    return 1;
}
