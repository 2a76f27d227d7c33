// The settings file: its writer, its reader of every version, and the steps
// after reading.
#include "shell/settingsfile.h"

#include <cstring>
#include <string>

#include "chart/model/chartpreferences.h"
#include "chart/model/stylesets.h"
#include "framework/base/alert.h"
#include "framework/base/fixedtext.h"
#include "framework/base/memory.h"
#include "framework/files/chunkfile.h"
#include "framework/files/files.h"
#include "framework/files/palette.h"
#include "framework/files/places.h"
#include "framework/files/streamfile.h"
#include "views/jobwindow.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/model/graphprefs.h"
#include "graphics/fontman.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "shell/graphicslibraryops.h"
#include "shell/programsettings.h"
#include "shell/recentfiles.h"
#include "shell/safewrite.h"
#include "shell/styleentryio.h"
#include "table/tableprefs.h"
#include "text/charstylefile.h"

namespace {

// Turns the program-wide settings, preferences, style sets and recent-file list into tagged
// records and back. Saving passes one Writer through the record functions, and its sticky flag
// decides at the end whether the file counts as written. Reading checks the magic, then sends each
// accepted record by its tag to code that stores straight into the same globals, the magic
// choosing older layouts. What depends on several records waits in ReadState until the last
// record. A record that ends early throws, which stops the reading but keeps what was stored
// before. Field order and width must match between writer and reader.
constexpr int32_t kMagicQ9G0 = 0x51394730;
constexpr int32_t kMagicQ9G2 = 0x51394732;
constexpr int16_t kGenericFontKind = 4;
// Bounds the length stored before a title, terminating null included, so that a damaged length
// cannot size a huge buffer in readTitleStyles.
constexpr int32_t kMaxTitleText = 4096;

// A record that ends early (or a string that does not fit) ends the reading.
struct SettingsReadError {};

// ---- writing ----

struct Writer {
    StreamFile* s;
    ChunkFile chunk;
    bool ok = true;
    // The number is cut to its low 16 bits. Byte order is part of each field's format: 1 goes out
    // as 00 01 here and as 01 00 through le16, so a field has to be read back by the method of the
    // same name in Reader.
    void be16(int32_t v) { ok = ok && writeBe16(s, static_cast<int16_t>(v)); }
    void be32(int32_t v) { ok = ok && writeBe32(s, v); }
    void le16(int32_t v) { ok = ok && writeInt16(s, static_cast<int16_t>(v)); }
    void le32(int32_t v) { ok = ok && writeInt32(s, v); }
    void f64(double v) { ok = ok && writeDouble(s, v); }
    void str(const char* text) { ok = ok && writeCString(s, text); }
    void colour(const ColourRecord& c) { ok = ok && writeColourEntry(s, &c); }
    void begin(int16_t tag) { ok = ok && beginChunk(&chunk, tag); }
    void end() { ok = ok && endChunk(&chunk); }
};

// Fonts are stored by name and turned back into ids by lookUpFonts. An id without a name gives "",
// which lookUpFonts skips, so the font preference then keeps its default at the next start.
std::string fontNameOf(int16_t fontId) {
    char name[32] = "";
    int16_t codePage = 0;
    if (!getFontName(fontId, name, &codePage)) return "";
    return name;
}

// Shared by records 68 and 73 and mirrored field by field in readImportOptions. quote2 is not part
// of this layout; it travels for both option sets in record 74.
void writeImportOptions(Writer& w, const ImportOptions& o) {
    w.le16(o.kind);
    w.le32(static_cast<int32_t>(o.options));
    w.le16(o.quote1);
    w.le16(o.separator);
    w.le16(o.lineStep);
    w.le32(o.skipLines);
    w.le16(o.thousandsChar);
    w.le16(o.decimalChar);
}

// Directories whose remember flag is set become the ones last used.
void rememberDirectories(ProgramSettings& s) {
    // Has to run before record 30 is written. readDirectories later seeds lastOpenDir from
    // documentsDir, so with the flag set the next run starts in the folder used last; without it,
    // the folder in documentsDir is written unchanged and seeded again. The other three pairs work
    // the same way.
    if (s.rememberDocumentsDir) std::strcpy(s.documentsDir, s.lastOpenDir);
    if (s.rememberTemplatesDir) std::strcpy(s.templatesDir, s.templateSaveDir);
    if (s.rememberTablesDir) std::strcpy(s.tablesDir, s.importDir);
    if (s.rememberMacrosDir) std::strcpy(s.macrosDir, s.macroDir);
}

// Record 30 must come before record 72: reading 30 also fills the graphics import, export and
// table export folders with defaults, which 72 then replaces with their own values. In the other
// order the defaults would win.
void writeDirectoriesAndRecentFiles(Writer& w, const ProgramSettings& s) {
    w.begin(30);
    for (const char* dir : {s.documentsDir, s.templatesDir, s.tablesDir, s.macrosDir}) w.str(dir);
    w.end();
    w.begin(72);
    for (const char* dir : {s.graphicsImportDir, s.exportDir, s.tableExportDir, s.printerQueue}) w.str(dir);
    w.le32(recentFiles.count);
    for (int32_t i = 0; i < recentFiles.count; ++i) {
        const auto* r = static_cast<const RecentFile*>(getArrayItem(&recentFiles, i));
        // A null path is written as an empty string, because the count before the entries promises
        // a path and flags for each of them.
        w.str(r->path ? r->path : "");
        w.le16(r->flags);
    }
    w.end();
}

void writeProgramRecords(Writer& w, const ProgramSettings& s, const GraphPreferences& g) {
    w.begin(68);
    writeImportOptions(w, s.importDefaults);
    w.end();
    w.begin(73);
    writeImportOptions(w, s.exchangeOptions);
    w.end();
    w.begin(74);
    w.le16(s.importDefaults.quote2);
    w.le16(s.exchangeOptions.quote2);
    w.end();
    w.begin(32);
    w.be16(g.drawingQuality);
    w.be16(s.screenResolution);
    w.end();
    w.begin(46);
    w.le16(s.jobWindowOpen);
    for (int32_t v : s.jobWindowRect) w.le32(v);
    w.end();
    w.begin(14);
    w.be16(s.startWithNewTable);
    w.end();
    w.begin(61);
    // The flags go out as tables, documents, macros, templates, which is not the order of the
    // folders in record 30. Case 61 of readRecord relies on this order.
    for (int16_t v : {s.rememberTablesDir, s.rememberDocumentsDir, s.rememberMacrosDir, s.rememberTemplatesDir})
        w.le16(v);
    w.end();
    w.begin(66);
    w.be16(s.startupOption);
    w.end();
    w.begin(71);
    w.le32(graphPreferences().preferenceFlags);
    w.end();
}

void writeGraphRecords(Writer& w, const ProgramSettings& s, const GraphPreferences& g) {
    w.begin(48);
    for (int16_t v : {s.fileNameText, s.dateText, s.timeText, g.makeBackups, g.rotationStep, g.undoOn}) w.be16(v);
    w.be32(g.undoBytes);
    w.be32(g.undoSteps);
    for (int16_t v : {g.unit, g.paperFormat, g.orientation, s.graphWindowDefaults[0], s.graphWindowDefaults[1]})
        w.be16(v);
    w.be32(g.textSize);
    w.be16(g.returnToPointer);
    w.be16(s.askBeforeChartChange);
    w.str(fontNameOf(g.textFontId).c_str());
    w.end();
    w.begin(52);
    w.be16(s.objectSnapping);
    w.end();
}

void writeTableRecords(Writer& w, const ProgramSettings& s, const TablePreferences& t) {
    w.begin(59);
    w.be16(s.tableOption);
    w.be16(t.undoOn);
    w.be32(s.tableUndoBytes);
    w.be32(s.tableUndoSteps);
    for (int16_t v : {t.formulaLine, t.formatLine, t.autoNaming}) w.be16(v);
    w.be32(t.fontSize);
    w.be16(t.missingEnabled);
    w.str(t.missingMarker);
    w.str(fontNameOf(t.fontId).c_str());
    w.be16(t.makeBackups);
    w.end();
    w.begin(54);
    w.be16(t.missingNumeric);
    w.end();
}

void writeChartRecords(Writer& w, const ProgramSettings& s, const ChartPreferences& c) {
    w.begin(47);
    // A fixed 1 holds the place of a field that readChartDefaults reads and drops; without it
    // every later field of the record would shift by two bytes.
    w.be16(1);
    w.be16(s.chartOption);
    w.be32(c.textSize);
    w.str(fontNameOf(c.textFont).c_str());
    w.colour(c.plotAreaColour);
    w.colour(c.secondAreaColour);
    for (double v : {c.axisOriginX, c.axisOriginY, c.axisLength, c.otherAxisLength}) w.f64(v);
    w.end();
    w.begin(49);
    w.be16(graphPreferences().recalculateAfterLoad);
    w.end();
    w.begin(55);
    w.be16(c.zeroInRange ? 1 : 0);
    w.end();
    w.begin(56);
    // For example, options of 0xC005 are stored as 0x0005. The reader does not mask, so the
    // clearing happens only here.
    w.be16(c.newChartOptions & 0x3FFF); // bits 14 and 15 never persist
    w.be16(tablePreferences.roleOptions);
    w.end();
    w.begin(57);
    // The cast stops sign extension where char is signed: a separator of byte 0xB7 is stored as
    // 0x00B7, not 0xFFB7. The reader keeps the low byte in either case.
    w.be16(static_cast<unsigned char>(c.decimalSeparator));
    w.be16(static_cast<unsigned char>(c.thousandsSeparator));
    w.end();
    w.begin(58);
    w.str(c.rolePattern);
    w.str(tablePreferences.rolePattern);
    w.end();
    w.begin(60);
    w.le32(s.shapeImportOption);
    w.end();
}

void writeOutputRecords(Writer& w, const ProgramSettings& s) {
    w.begin(33);
    for (int16_t v : {s.clipboardBitmapMode, s.clipboardResolution, s.renderMetafile, s.renderBitmap}) w.be16(v);
    w.end();
    // Mixes fields of the program settings with those of the graph export options, all
    // little-endian, unlike record 33 above. Case 69 reads the first three values itself and
    // leaves the rest to readExportOptions.
    w.begin(69);
    for (int16_t v : {s.templateOption, s.tableExportOption, s.newDocumentColourModel}) w.le16(v);
    const GraphExportOptions& e = graphExportOptions();
    for (int16_t v : e.bitmapValues) w.le16(v);
    w.le32(e.bitmapLimit);
    w.le32(static_cast<int32_t>(e.flags));
    w.le16(e.resolution);
    w.le16(e.depthCode);
    w.str(e.extension);
    w.end();
}

void writeStyleRecords(Writer& w) {
    const CurveStyleSets& sets = curveStyleSets;
    w.begin(19);
    // The loop tests w.ok because its body assigns the flag afresh; without the test a set that
    // succeeds could wipe out an earlier failure. Each of the 32 sets is written as curve line,
    // curve fill, marker, marker line, marker fill, the order readStyleSets expects.
    for (int i = 0; i < 32 && w.ok; ++i)
        w.ok = writeLineStyleEntry(w.s, &sets.curveLineSet[i]) && writeFillStyleEntry(w.s, &sets.curveFillSet[i]) &&
               writeMarkerEntry(w.s, &sets.curveMarkerSet[i]) && writeLineStyleEntry(w.s, &sets.markerLineSet[i]) &&
               writeFillStyleEntry(w.s, &sets.markerFillSet[i]);
    w.end();
    w.begin(42);
    for (int i = 0; i < 3; ++i) {
        const std::string& text = chartPreferences.titleTexts[i];
        // The length counts the terminating null: "Abc" is stored as 4 and four bytes. An empty
        // text is stored as 0 with no bytes after it, and its character style follows all the
        // same.
        w.le32(text.empty() ? 0 : static_cast<int32_t>(text.size() + 1));
        if (!text.empty()) w.ok = w.ok && writeBytes(w.s, text.c_str(), static_cast<int32_t>(text.size() + 1));
        w.ok = w.ok && writeCharStyle(w.s, &chartPreferences.titleStyles[i]);
    }
    w.end();
    w.begin(67);
    // One code page for each of the graph, table and chart font names. -1 is also what ReadState
    // starts with and what lookUpFonts passes for files older than "Q9G0".
    for (int i = 0; i < 3; ++i) w.be16(-1);
    w.end();
}

// The callback that writeFileSafely runs on the work file. The magic goes out first and outside
// any record, since the reader needs it to choose layouts. rememberDirectories changes the
// settings in memory too, so it must precede the directory records. The returned flag covers every
// field, and a 0 makes writeFileSafely give up the work file.
int16_t writeSettingsStream(StreamFile* stream) {
    Writer w{stream, ChunkFile{stream, nullptr, 0, -1, 0}};
    ProgramSettings& s = programSettings;
    w.be32(kSettingsMagic);
    rememberDirectories(s);
    writeDirectoriesAndRecentFiles(w, s);
    writeProgramRecords(w, s, graphPreferences());
    writeGraphRecords(w, s, graphPreferences());
    writeTableRecords(w, s, tablePreferences);
    writeChartRecords(w, s, chartPreferences);
    writeOutputRecords(w, s);
    writeStyleRecords(w);
    return w.ok ? 1 : 0;
}

// ---- reading ----

struct Reader {
    StreamFile* s;
    int32_t magic;
    // True for "Q9G(" only; from "Q9G)" on, colours are read as full colour entries.
    bool oldColours() const { return magic == kOldestSettingsMagic; }
    int16_t be16() {
        int16_t v;
        if (!readBe16(s, &v)) throw SettingsReadError{};
        return v;
    }
    int32_t be32() {
        int32_t v;
        if (!readBe32(s, &v)) throw SettingsReadError{};
        return v;
    }
    int16_t le16() {
        int16_t v;
        if (!readInt16(s, &v)) throw SettingsReadError{};
        return v;
    }
    int32_t le32() {
        int32_t v;
        if (!readInt32(s, &v)) throw SettingsReadError{};
        return v;
    }
    double f64() {
        double v;
        if (!readDouble(s, &v)) throw SettingsReadError{};
        return v;
    }
    void str(char* out, int32_t size) {
        if (!readCString(s, out, size)) throw SettingsReadError{};
    }
    std::string str() {
        char buffer[kMaxPath];
        str(buffer, kMaxPath);
        return buffer;
    }
    // In the oldest files a colour is `oldBytes` raw bytes. The buffer starts at zero, so bytes
    // not in the file stay 0: with 3, the bytes 10, 20, 30 give {10, 20, 30, 0}. Newer files
    // ignore the argument.
    ColourRecord colour(int32_t oldBytes) {
        ColourRecord c{};
        if (!oldColours()) {
            if (!readColourEntry(s, &c, 0)) throw SettingsReadError{};
            return c;
        }
        uint8_t b[4] = {};
        if (!readBytes(s, b, oldBytes)) throw SettingsReadError{};
        return {b[0], b[1], b[2], b[3]};
    }
    void check(int16_t ok) const {
        if (!ok) throw SettingsReadError{};
    }
};

// What the reading collects for the steps after it.
struct ReadState {
    std::string fontNames[3]; // graph text, table, chart
    int16_t codePages[3] = {-1, -1, -1};
    bool seen31 = false, seen64 = false;
    int16_t values31[6] = {};
    int16_t colourModel64 = 0;
    bool outOfMemory = false;
};

void readImportOptions(Reader& r, ImportOptions& o) {
    o.kind = r.le16();
    o.options = static_cast<uint32_t>(r.le32());
    o.quote1 = r.le16();
    o.separator = r.le16();
    o.lineStep = r.le16();
    o.skipLines = r.le32();
    o.thousandsChar = r.le16();
    o.decimalChar = r.le16();
}

void copyDir(char* out, const char* dir) { copyFixedText(out, kMaxPath, dir); }

// The file holds four folders, but seven working folders are derived from them, so each of these
// has a starting value even in a file without record 72.
void readDirectories(Reader& r, ProgramSettings& s) {
    r.str(s.documentsDir, kMaxPath);
    r.str(s.templatesDir, kMaxPath);
    r.str(s.tablesDir, kMaxPath);
    r.str(s.macrosDir, kMaxPath);
    for (char* d : {s.lastOpenDir, s.graphicsImportDir, s.exportDir}) copyDir(d, s.documentsDir);
    copyDir(s.templateSaveDir, s.templatesDir);
    copyDir(s.importDir, s.tablesDir);
    copyDir(s.tableExportDir, s.tablesDir);
    copyDir(s.macroDir, s.macrosDir);
}

// Entry `index` takes the path and flags: in place for entries that exist,
// appended after them.
bool storeRecentEntry(int32_t index, const std::string& path, int16_t flags) {
    const auto n = static_cast<int32_t>(path.size() + 1);
    auto* copy = static_cast<char*>(allocMem(n));
    if (!copy) return false;
    std::memcpy(copy, path.c_str(), n);
    if (index < recentFiles.count) {
        auto* entry = static_cast<RecentFile*>(getArrayItem(&recentFiles, index));
        freeMem(entry->path);
        entry->path = copy;
        entry->flags = flags;
        return true;
    }
    RecentFile entry{copy, flags, 0};
    if (appendArrayItem(&recentFiles, &entry)) return true;
    freeMem(copy);
    return false;
}

void readRecentFiles(Reader& r, ProgramSettings& s, ReadState& state) {
    r.str(s.graphicsImportDir, kMaxPath);
    r.str(s.exportDir, kMaxPath);
    r.str(s.tableExportDir, kMaxPath);
    r.str(s.printerQueue, kMaxPath);
    const int32_t n = r.le32();
    // A count of zero or below reads no entry. Entries already in the list beyond the count of the
    // file are not removed.
    for (int32_t i = 0; i < n; ++i) {
        std::string path = r.str();
        const int16_t flags = r.le16();
        if (!storeRecentEntry(i, path, flags)) {
            // The flag is set before the throw so that readSettingsRecords can tell lack of
            // memory, which returns 0 without a message, from a damaged file.
            state.outOfMemory = true;
            throw SettingsReadError{};
        }
    }
}

void readOldRecentFiles(Reader& r, ProgramSettings& s, ReadState& state) {
    r.str(s.documentsDir, kMaxPath);
    r.str(s.templatesDir, kMaxPath);
    r.str(s.tablesDir, kMaxPath);
    for (int32_t i = 4; i >= 0; --i)
        if (!storeRecentEntry(i, r.str(), 0)) {
            state.outOfMemory = true;
            throw SettingsReadError{};
        }
}

// Records 48 and 45 (without the first five fields).
void readGraphDefaults(Reader& r, ProgramSettings& s, ReadState& state, bool full) {
    GraphPreferences& g = graphPreferences();
    if (full) {
        s.fileNameText = r.be16();
        s.dateText = r.be16();
        s.timeText = r.be16();
        g.makeBackups = r.be16();
        g.rotationStep = r.be16();
    }
    g.undoOn = r.be16();
    g.undoBytes = r.be32();
    g.undoSteps = r.be32();
    g.unit = r.be16();
    g.paperFormat = r.be16();
    g.orientation = r.be16();
    s.graphWindowDefaults[0] = r.be16();
    s.graphWindowDefaults[1] = r.be16();
    g.textSize = r.be32();
    g.returnToPointer = r.be16();
    s.askBeforeChartChange = r.be16();
    state.fontNames[0] = r.str();
}

// Records 59, 50 (without the last field) and 44 (without the first too).
void readTableDefaults(Reader& r, ProgramSettings& s, ReadState& state, bool first, bool last) {
    TablePreferences& t = tablePreferences;
    if (first) s.tableOption = r.be16();
    t.undoOn = r.be16();
    s.tableUndoBytes = r.be32();
    s.tableUndoSteps = r.be32();
    t.formulaLine = r.be16();
    t.formatLine = r.be16();
    t.autoNaming = r.be16();
    t.fontSize = r.be32();
    t.missingEnabled = r.be16();
    r.str(t.missingMarker, sizeof t.missingMarker);
    state.fontNames[1] = r.str();
    if (last) t.makeBackups = r.be16();
}

void readChartDefaults(Reader& r, ProgramSettings& s, ReadState& state) {
    ChartPreferences& c = chartPreferences;
    r.be16(); // recalculating at once is always on
    s.chartOption = r.be16();
    c.textSize = r.be32();
    state.fontNames[2] = r.str();
    c.plotAreaColour = r.colour(3);
    c.secondAreaColour = r.colour(3);
    c.axisOriginX = r.f64();
    c.axisOriginY = r.f64();
    c.axisLength = r.f64();
    c.otherAxisLength = r.f64();
}

void readStyleSets(Reader& r) {
    CurveStyleSets& sets = curveStyleSets;
    const int16_t old = r.oldColours() ? 1 : 0;
    for (int i = 0; i < 32; ++i) {
        r.check(readLineStyleEntry(r.s, &sets.curveLineSet[i], old));
        r.check(readFillStyleEntry(r.s, &sets.curveFillSet[i], old));
        r.check(readMarkerEntry(r.s, &sets.curveMarkerSet[i]));
        r.check(readLineStyleEntry(r.s, &sets.markerLineSet[i], old));
        r.check(readFillStyleEntry(r.s, &sets.markerFillSet[i], old));
    }
}

// Record 18 holds for each set five 16-bit numbers and two colours. With three-byte colours that
// is 10 + 6 = 16 bytes, or 512 for all 32 sets. The templates supply whatever the record does not
// carry, so they must be assigned before the fields are read over them.
void readOldStyleSets(Reader& r) {
    CurveStyleSets& sets = curveStyleSets;
    for (int i = 0; i < 32; ++i) {
        sets.curveLineSet[i] = kLineStyleTemplate;
        sets.curveFillSet[i] = kFillStyleTemplate;
        sets.curveMarkerSet[i] = kMarkerTemplate;
        sets.markerFillSet[i] = kFillStyleTemplate;
        sets.curveMarkerSet[i].symbol = r.be16();
        sets.curveMarkerSet[i].size = r.be16();
        sets.curveLineSet[i].width = r.be16();
        sets.curveLineSet[i].packed =
            linebits::withLineType(sets.curveLineSet[i].packed, static_cast<uint16_t>(r.be16()));
        sets.curveFillSet[i].kind = static_cast<uint8_t>(r.be16());
        sets.curveLineSet[i].colour = r.colour(3);
        sets.curveFillSet[i].colour = r.colour(3);
        // The old record has no separate marker line, so the marker takes the whole curve line.
        // The copy has to follow the reading of width, line type and colour, or it would take
        // template values.
        sets.markerLineSet[i] = sets.curveLineSet[i];
        sets.markerFillSet[i].colour = sets.curveLineSet[i].colour;
    }
}

// The export options of record 69; the reserved bytes stay as they are.
void readExportOptions(Reader& r, GraphExportOptions& e) {
    for (int16_t& v : e.bitmapValues) v = r.le16();
    e.bitmapLimit = r.le32();
    e.flags = static_cast<uint32_t>(r.le32());
    e.resolution = r.le16();
    e.depthCode = r.le16();
    r.str(e.extension, sizeof e.extension);
}

void readTitleStyles(Reader& r) {
    for (int i = 0; i < 3; ++i) {
        const int32_t n = r.le32();
        // Tested before the buffer is sized: a negative length would become a huge size_t, and a
        // large one would allocate on the word of a damaged file.
        if (n < 0 || n > kMaxTitleText) throw SettingsReadError{};
        std::string text;
        if (n > 0) {
            text.resize(static_cast<size_t>(n));
            r.check(readBytes(r.s, text.data(), n));
            // Cuts the text at its first null: a length of 4 with "Abc" and its null leaves three
            // characters. std::string keeps a null of its own after the data, so strlen stops even
            // when the stored bytes contain none.
            text.resize(std::strlen(text.c_str()));
        }
        chartPreferences.titleTexts[i] = text;
        CharStyle& style = chartPreferences.titleStyles[i];
        // Three layouts of a character style: the RGB form in "Q9G(", the form read with 0 in
        // "Q9G)", and the form read with 1 from "Q9G0" on.
        r.check(r.oldColours() ? readCharStyleRgb(r.s, &style)
                               : readCharStyle(r.s, &style, r.magic >= kMagicQ9G0 ? 1 : 0));
    }
}

// Only exactly 1 sets the bit; any other value, such as 2 or -1, clears it. The other bits of the
// flags stay.
void setFlagBit(uint32_t& flags, uint32_t bit, int16_t value) { flags = value == 1 ? flags | bit : flags & ~bit; }

// Stores each record straight into the globals, so a record that breaks off halfway leaves its
// first fields changed. If a tag occurs twice, the later record overwrites the earlier one. A new
// tag needs a case here and a place in acceptSettingsTag.
void readRecord(Reader& r, int16_t tag, ReadState& state) {
    ProgramSettings& s = programSettings;
    switch (tag) {
        case 30: readDirectories(r, s); break;
        case 72: readRecentFiles(r, s, state); break;
        case 62: readOldRecentFiles(r, s, state); break;
        case 68: readImportOptions(r, s.importDefaults); break;
        case 73: readImportOptions(r, s.exchangeOptions); break;
        case 74:
            s.importDefaults.quote2 = r.le16();
            s.exchangeOptions.quote2 = r.le16();
            break;
        // An older form of the import options, with single values where record 68 has one word of
        // flags. They are folded into bits 0x1, 0x2, 0x4 and 0x8, mixed in the file with the other
        // fields, so the order of the reads must stay.
        case 63: {
            ImportOptions& o = s.importDefaults;
            o.kind = r.le16();
            setFlagBit(o.options, 0x1, r.le16());
            o.separator = r.le16();
            setFlagBit(o.options, 0x2, r.le16());
            setFlagBit(o.options, 0x4, r.le16());
            o.lineStep = r.le16();
            setFlagBit(o.options, 0x8, r.le16());
            o.skipLines = r.le32();
            break;
        }
        case 65:
            setFlagBit(s.importDefaults.options, 0x20, r.le16());
            s.importDefaults.thousandsChar = static_cast<int16_t>(r.le16() & 0xFF);
            s.importDefaults.decimalChar = static_cast<int16_t>(r.le16() & 0xFF);
            break;
        case 32:
            graphPreferences().drawingQuality = r.be16();
            s.screenResolution = r.be16();
            // Takes effect during the reading: the screen driver gets the resolution as soon as
            // the record is read, even if a later record turns out to be damaged.
            setDriverValue(kDeviceScreen, kSetResolution, s.screenResolution);
            break;
        case 46: {
            s.jobWindowOpen = r.le16();
            for (int32_t& v : s.jobWindowRect) v = r.le32();
            const Rect frame{s.jobWindowRect[0], s.jobWindowRect[1], s.jobWindowRect[2], s.jobWindowRect[3]};
            // Hands the stored frame on to the job window's code; takeJobWindowState asks for it
            // again when the settings are saved.
            saveJobWindowPos(&frame);
            break;
        }
        case 14: s.startWithNewTable = r.be16(); break;
        case 61:
            s.rememberTablesDir = r.le16();
            s.rememberDocumentsDir = r.le16();
            s.rememberMacrosDir = r.le16();
            s.rememberTemplatesDir = r.le16();
            break;
        case 66: s.startupOption = r.be16(); break;
        case 71: graphPreferences().preferenceFlags = r.le32(); break;
        case 48: readGraphDefaults(r, s, state, true); break;
        case 45: readGraphDefaults(r, s, state, false); break;
        case 52: s.objectSnapping = r.be16(); break;
        case 59: readTableDefaults(r, s, state, true, true); break;
        case 50: readTableDefaults(r, s, state, true, false); break;
        case 44: readTableDefaults(r, s, state, false, false); break;
        case 54: tablePreferences.missingNumeric = r.be16(); break;
        case 47: readChartDefaults(r, s, state); break;
        case 49: graphPreferences().recalculateAfterLoad = r.be16(); break;
        case 55: chartPreferences.zeroInRange = r.be16() != 0; break;
        case 56:
            chartPreferences.newChartOptions = static_cast<uint16_t>(r.be16());
            tablePreferences.roleOptions = static_cast<uint16_t>(r.be16());
            break;
        case 57:
            chartPreferences.decimalSeparator = static_cast<char>(r.be16() & 0xFF);
            chartPreferences.thousandsSeparator = static_cast<char>(r.be16() & 0xFF);
            break;
        case 58:
            r.str(chartPreferences.rolePattern, sizeof chartPreferences.rolePattern);
            r.str(tablePreferences.rolePattern, sizeof tablePreferences.rolePattern);
            break;
        case 60: s.shapeImportOption = r.le32(); break;
        case 33:
            s.clipboardBitmapMode = r.be16();
            s.clipboardResolution = r.be16();
            s.renderMetafile = r.be16();
            s.renderBitmap = r.be16();
            break;
        case 69:
            s.templateOption = r.le16();
            s.tableExportOption = r.le16();
            s.newDocumentColourModel = r.le16();
            readExportOptions(r, graphExportOptions());
            break;
        case 19: readStyleSets(r); break;
        case 18: readOldStyleSets(r); break;
        case 42: readTitleStyles(r); break;
        case 67:
            for (int16_t& codePage : state.codePages) codePage = r.be16();
            break;
        case 31:
            for (int16_t& v : state.values31) v = r.be16();
            state.seen31 = true;
            break;
        case 64:
            // The first value is dropped but must be read to reach the second, the colour model.
            r.be16();
            state.colourModel64 = r.be16();
            state.seen64 = true;
            break;
        default: break; // 70: accepted and ignored
    }
}

int16_t acceptTag(int16_t tag) { return acceptSettingsTag(tag) ? 1 : 0; }

// Runs after the last record, or after the one that failed, so fonts named before the damage still
// count. An empty name means that no record gave one, and the preference keeps its font. Files
// older than "Q9G0" are looked up with code page -1, whatever was collected.
void lookUpFonts(const ReadState& state, int32_t magic) {
    auto lookUp = [&](int i, auto store) {
        if (state.fontNames[i].empty()) return;
        store(findSettingsFont(state.fontNames[i].c_str(), magic < kMagicQ9G0 ? -1 : state.codePages[i]));
    };
    lookUp(0, [](int16_t id) { graphPreferences().textFontId = id; });
    lookUp(1, [](int16_t id) { tablePreferences.fontId = id; });
    lookUp(2, [](int16_t id) { chartPreferences.textFont = id; });
}

// Reached only when no record failed. The preference flags are added here and not earlier because
// record 71 assigns the whole flag word and would erase them.
void finishReading(const ReadState& state, int32_t magic) {
    ProgramSettings& s = programSettings;
    // True for "Q9G(", "Q9G)", "Q9G0" and "Q9G1". The graphics library is created in lastOpenDir,
    // which record 30 has filled by now.
    if (magic < kMagicQ9G2) {
        s.startWithNewTable = 0;
        graphPreferences().preferenceFlags |= prefflag::olderSettingsRead;
        createGraphicsLibrary(s.lastOpenDir, 1);
        showMessage(ids::graph::oldSettingsRead, 0);
    }
    graphPreferences().preferenceFlags |= prefflag::settingsLoaded;
    // Of the six values, those at 0, 1, 2 and 4 are used. They replace what record 69 stored if a
    // file has both.
    if (state.seen31) {
        graphExportOptions().depthCode = state.values31[0];
        graphExportOptions().resolution = state.values31[1];
        s.templateOption = state.values31[2];
        s.tableExportOption = state.values31[4];
    }
    if (state.seen64) s.newDocumentColourModel = state.colourModel64;
    // New documents take the stored model (another value leaves the one in use).
    if (s.newDocumentColourModel >= 0 && s.newDocumentColourModel <= 3)
        graphPreferences().colourModel = s.newDocumentColourModel;
}

// "Q9G(", "Q9G)" and "Q9G0" to "Q9G3".
bool isAcceptedMagic(int32_t magic) {
    // The range takes in 0x51394730 to 0x51394733; a later "Q9G4", 0x51394734, is refused and the
    // file is kept aside.
    return magic == kOldestSettingsMagic || magic == 0x51394729 || (magic >= kMagicQ9G0 && magic <= kSettingsMagic);
}

// A file of an unknown (newer) version is kept aside as QAVO.CF~.
void keepUnknownFile(const char* path) {
    std::string aside = path;
    aside.back() = '~';
    deleteFile(aside.c_str());
    renameFile(path, aside.c_str());
}

} // namespace

// Tags such as 43 and 53 are refused. 51 and 70 pass but have no case in readRecord, so they
// change nothing.
bool acceptSettingsTag(int16_t tag) {
    return tag == 14 || tag == 18 || tag == 19 || (tag >= 30 && tag <= 33) || tag == 42 || (tag >= 44 && tag <= 52) ||
           (tag >= 54 && tag <= 74);
}

int16_t findSettingsFont(const char* name, int16_t codePage) {
    const int16_t id = getFontIdByName(0, 0, name, codePage, 1);
    // An id of 0 is ambiguous, so it counts as a match only if font 0 really bears the requested
    // name; otherwise the generic font is looked up.
    if (id > 0 || (id == 0 && fontNameOf(0) == name)) return id;
    return getFontIdByName(0, kGenericFontKind, "*", codePage, 0);
}

int16_t writeSettingsFile(const char* path) {
    return writeFileSafely(path, writeSettingsStream, ids::graph::fileNotSaved);
}

namespace {

// The records of the file over the defaults; 1 also when the file is
// missing, of another kind or damaged (the defaults or what was read stay).
int16_t readSettingsRecords(const char* path) {
    if (!fileExists(path)) return 1;
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) return 1;
    int32_t magic = 0;
    // A file too short to hold a magic is treated like one of an unknown version. The stream is
    // closed before the file is renamed.
    if (!readBe32(&stream, &magic) || !isAcceptedMagic(magic)) {
        closeStream(&stream);
        keepUnknownFile(path);
        return 1;
    }
    ChunkFile chunk{&stream, acceptTag, 1, 0, 4};
    Reader reader{&stream, magic};
    ReadState state;
    int16_t tag = 0;
    try {
        while (nextChunk(&chunk, &tag)) readRecord(reader, tag, state);
    } catch (const SettingsReadError&) {
        // The stream is closed on this path too, and the fonts collected so far are looked up.
        // finishReading is left out, so the settingsLoaded flag is not added and values from
        // records 31 and 64 are not applied.
        closeStream(&stream);
        lookUpFonts(state, magic);
        if (state.outOfMemory) return 0;
        showMessage(ids::graph::settingsDamaged, 1, path);
        return 1;
    }
    closeStream(&stream);
    lookUpFonts(state, magic);
    finishReading(state, magic);
    return 1;
}

} // namespace

int16_t readSettingsFile(const char* path) {
    // Whatever came from the file, the bitmap modes are those the screen
    // offers.
    const int16_t read = readSettingsRecords(path);
    // Runs for a missing or damaged file as well, since those also return 1; only lack of memory
    // skips it.
    if (read) checkBitmapModes();
    return read;
}

// The job window as it is now: open or not, and its frame (the one of its
// last opening when it is closed).
void takeJobWindowState(ProgramSettings& s) {
    Rect frame{0, 0, 0, 0};
    s.jobWindowOpen = getJobWindowPos(&frame);
    s.jobWindowRect[0] = frame.x;
    s.jobWindowRect[1] = frame.y;
    s.jobWindowRect[2] = frame.w;
    s.jobWindowRect[3] = frame.h;
}

int16_t saveSettings() {
    saveProgramPalette();
    // The list is trimmed and the job window queried before writing, because the record functions
    // write whatever the globals hold at that moment.
    trimRecentFiles(&recentFiles, kRecentFileCount, recentflag::reopen);
    takeJobWindowState(programSettings);
    char path[kMaxPath];
    if (!makeSettingsDir() || !getSettingsFilePath(kSettingsFileName, path)) return 1;
    writeSettingsFile(path);
    return 1;
}

// Lays the file over the values already in memory: a setting without a record keeps what it had,
// so the defaults must be in place before this call.
int16_t loadSettings() {
    loadProgramPalette();
    char path[kMaxPath];
    findProgramFile(kSettingsFileName, path);
    return readSettingsFile(path);
}
