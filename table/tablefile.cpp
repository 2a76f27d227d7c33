// Reading and writing QTF table files.
#include "table/tablefile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/chunkfile.h"
#include "framework/files/paths.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "graphics/fontman.h"
#include "graphics/legacytext.h"
#include "platform/os/byteorder.h"
#include "platform/os/file.h"
#include "platform/os/savefile.h"
#include "resources/stringids.h"
#include "table/cellstore.h"
#include "table/linkoptions.h"
#include "table/recordpayload.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefileformat.h"
#include "table/tablegeometry.h"
#include "table/tableprefs.h"
#include "table/tablewindowops.h"

namespace {

// Carries a failed read to readTableFile. `id` is the message still to show
// with the path; 0 when the failure has been reported already.
struct TableFileError {
    StringId id;
};

[[noreturn]] void damaged() { throw TableFileError{ids::graph::fileDamaged}; }
[[noreturn]] void reported() { throw TableFileError{0}; }

void copyTableFileField(char* field, size_t size, const std::string& text) {
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Follows the records of a file through the order in which this program
// writes them: magic; 1; 2; 12; one 10 per column; 5; 13; 7 (only with a
// comment); 16; 15; 14; 9; 17. Older writers wrote the same order with the
// older forms of some records (4 for 10, 6 for 13, 8 or 11 for 16), and
// ended at the formulas at the latest. A file whose records keep to that
// order from its first on is whole only when it gets to its writer's last
// record. Files of other writers (other tags, other order) leave the order
// at their first such record.
struct WriteOrder {
    bool kept = true;   // every record so far kept to the order
    bool older = false; // the older revision, or a record of an older form
    int32_t step = -1;  // index in kWriteOrder of the last record read
};

constexpr int16_t kWriteOrder[] = {TableFileTag::size,          TableFileTag::lineFlags,   TableFileTag::columnRecords,
                                   TableFileTag::cells,         TableFileTag::titles,      TableFileTag::formulas,
                                   TableFileTag::comment,       TableFileTag::fontAndView, TableFileTag::rolePattern,
                                   TableFileTag::numericMarker, TableFileTag::windowRect,  TableFileTag::codePage};
constexpr int32_t kWriteOrderSteps = static_cast<int32_t>(sizeof kWriteOrder / sizeof kWriteOrder[0]);
constexpr int32_t kFormulasStep = 5;
static_assert(kWriteOrder[kFormulasStep] == TableFileTag::formulas);

// The current form of a record that older writers wrote in an older form.
int16_t currentFormOf(int16_t tag) {
    switch (tag) {
        case TableFileTag::oldCells: return TableFileTag::cells;
        case TableFileTag::oldFormulas: return TableFileTag::formulas;
        case TableFileTag::oldestFont:
        case TableFileTag::olderFont: return TableFileTag::fontAndView;
        default: return tag;
    }
}

// Whether the writer leaves out the record of a step: the comment when
// there is none, the cells records of a table without columns.
bool isStepOptional(int16_t tag, int32_t columns) {
    return tag == TableFileTag::comment || (tag == TableFileTag::cells && columns == 0);
}

// Moves the order on by one record.
void followWriteOrder(WriteOrder& order, int16_t fileTag, int32_t columns) {
    if (!order.kept) return;
    const int16_t tag = currentFormOf(fileTag);
    if (tag != fileTag) order.older = true;
    // Only the cells records repeat, one per column.
    if (order.step >= 0 && tag == TableFileTag::cells && kWriteOrder[order.step] == tag) return;
    for (int32_t next = order.step + 1; next < kWriteOrderSteps; ++next) {
        if (kWriteOrder[next] == tag) {
            order.step = next;
            return;
        }
        if (!isStepOptional(kWriteOrder[next], columns)) break;
    }
    order.kept = false;
}

// Whether a file that kept to the write order got to its writer's last
// record: the code page of the current writer, the formulas of an older one.
bool isWriteOrderComplete(const WriteOrder& order) {
    if (order.older) return order.step >= kFormulasStep;
    return order.step >= 0 && kWriteOrder[order.step] == TableFileTag::codePage;
}

// What the records of one file tell beyond the document itself.
struct QtfReader {
    TableDocument* doc;
    RecordPayload payload;
    bool older = false; // "tQ6s": LINK() formulas are upgraded
    bool sized = false; // the size record was read
    int32_t lines = 0, columns = 0;
    bool hadFont = false;
    std::string faceName;
    int16_t codePage = -1;
    bool hadRect = false;
    Rect rect = {};
    // What the records promise of the rest of the file.
    std::vector<bool> columnRead; // a cells record of the column was read
    int32_t columnsRead = 0;
    WriteOrder order;
};

int16_t take16(QtfReader& r) {
    int16_t v;
    if (!takeLe16(&r.payload, &v)) damaged();
    return v;
}

int32_t take32(QtfReader& r) {
    int32_t v;
    if (!takeLe32(&r.payload, &v)) damaged();
    return v;
}

std::string takeText(QtfReader& r, size_t keep) {
    std::string text;
    if (!takeCString(&r.payload, &text, keep)) damaged();
    return text;
}

void readSize(QtfReader& r) {
    // A second size record would resize a table already filled: the file is
    // damaged (and repeated resizes of a million lines would cost the reader
    // far more than the file is long).
    if (r.sized) damaged();
    r.lines = take32(r);
    r.columns = take32(r);
    // Every column of a file takes at least a byte of the records behind
    // this one: columns the file has no room for are damage, refused before
    // they are allocated. Lines are not bounded so: a sparse table keeps
    // many lines in few bytes, and a line costs little.
    const int64_t left = getStreamBytesLeft(r.payload.stream);
    if (r.columns < 0 || (left >= 0 && r.columns > left)) damaged();
    if (!resizeTableWindow(r.doc, r.lines, r.columns)) reported();
    r.sized = true;
}

void readLineFlags(QtfReader& r) {
    for (int32_t l = 0; l < r.lines; ++l) r.doc->lineRecords[l].chosen = take16(r);
}

void readColumnRecords(QtfReader& r) {
    TableDocument* doc = r.doc;
    const int32_t unit = std::max(doc->unitHeight, 1);
    int32_t previousEdge = 0;
    for (int32_t c = 0; c < r.columns; ++c) {
        ColumnRecord& record = doc->columnRecords[c];
        record.roleOrdinal = take32(r);
        const int16_t kind = take16(r);
        record.roleKind = kind >= 0 && kind <= ColumnRole::deviationX ? static_cast<uint8_t>(kind) : 0;
        record.roleFlags = static_cast<uint8_t>((record.roleFlags & ~kRightAxisFlag) | (take16(r) & kRightAxisFlag));
        // Edges never go back, whatever a damaged file says.
        const int32_t edge = std::max(int32_t(take16(r)) * unit, previousEdge);
        record.rightEdge = previousEdge = edge;
        record.hasFormat = take16(r);
        copyTableFileField(record.displayFormat, sizeof record.displayFormat, takeText(r, kMaxDisplayFormatLength));
    }
}

void noteColumnRead(QtfReader& r, int32_t column) {
    if (r.columnRead.empty()) r.columnRead.resize(static_cast<size_t>(r.columns));
    if (r.columnRead[static_cast<size_t>(column)]) return;
    r.columnRead[static_cast<size_t>(column)] = true;
    ++r.columnsRead;
}

// Empties the cells of a column from a line on (a column read twice).
void clearCellsFrom(QtfReader& r, int32_t column, int32_t line) {
    const CellColumn& cells = r.doc->cells[static_cast<size_t>(column)];
    for (const char* text = nextFilledCell(cells, &line); text && line < r.lines; text = nextFilledCell(cells, &line)) {
        if (!setCellText(r.doc, line, column, nullptr, 0)) reported();
        ++line;
    }
}

void readTableFileCells(QtfReader& r, bool oldForm) {
    const int32_t column = take32(r);
    // The index addresses the table's columns: anything else is a damaged
    // file, never a write outside the table.
    if (column < 0 || column >= r.columns) damaged();
    noteColumnRead(r, column);
    TableDocument* doc = r.doc;
    std::string text;
    for (int32_t l = 0; l < r.lines; ++l) {
        // A record that ends early leaves the rest of its column empty.
        if (payloadLeft(&r.payload) == 0) return clearCellsFrom(r, column, l);
        if (!takeCString(&r.payload, &text, SIZE_MAX)) damaged();
        if (text.empty()) {
            if (*getCellText(doc, l, column) && !setCellText(doc, l, column, nullptr, 0)) reported();
            continue;
        }
        if (!oldForm) {
            if (!setCellText(doc, l, column, text.c_str(), 0)) reported();
            continue;
        }
        char* markup = legacyTextToMarkup(text.c_str());
        if (!markup) reported();
        const int16_t stored = setCellText(doc, l, column, markup, 0);
        freeMem(markup);
        if (!stored) reported();
    }
}

void readTitles(QtfReader& r) {
    for (auto& title : r.doc->titles) copyTableFileField(title, sizeof title, takeText(r, kMaxTitleLength));
}

uint8_t clampDecimals(int16_t decimals) { return static_cast<uint8_t>(std::clamp<int16_t>(decimals, 0, 14)); }

void readFormulas(QtfReader& r, bool withRange) {
    for (int32_t c = 0; c < r.columns; ++c) {
        // The whole formula is upgraded before it is cut to its field: an
        // upgrade lengthens LINK() calls.
        std::string formula = takeText(r, r.older ? SIZE_MAX : kMaxFormulaLength);
        int16_t changed = 0;
        if (r.older && !upgradeLinkFormula(formula, &changed))
            debugMessage("The LINK() formulas of column %d could not be updated to the current file version.",
                         static_cast<int>(c));
        if (formula.size() > static_cast<size_t>(kMaxFormulaLength)) formula.resize(kMaxFormulaLength);
        ColumnRecord& record = r.doc->columnRecords[c];
        record.formula = std::move(formula);
        record.formulaDecimals = clampDecimals(take16(r));
        if (withRange) {
            record.formulaFirstLine = take32(r);
            record.formulaLastLine = take32(r);
            if (changed) record.formulaFirstLine -= record.formulaFirstLine > INT32_MIN ? 1 : 0;
        } else {
            record.formulaFirstLine = 1;
            record.formulaLastLine = r.lines - 1;
        }
    }
}

void readComment(QtfReader& r) {
    const int32_t n = take32(r);
    // More bytes than the record holds: damaged, and nothing is allocated
    // for them.
    if (n < 0 || n > payloadLeft(&r.payload)) damaged();
    DynArray& comment = r.doc->comment;
    if (!resizeArray(&comment, n)) {
        alertMessage(ids::graph::outOfMemory);
        reported();
    }
    if (n > 0 && !takeBytes(&r.payload, comment.data, n)) damaged();
}

void readFont(QtfReader& r, int16_t tag) {
    TableDocument* doc = r.doc;
    r.faceName = takeText(r, kMaxFaceNameLength);
    r.hadFont = true;
    const int32_t size = tag == TableFileTag::oldestFont ? int32_t(take16(r)) * 1000 : take32(r);
    // A size of 0 or less is no font size: the table keeps its own.
    if (size > 0) doc->fontSize = size;
    copyTableFileField(doc->missingMarker, sizeof doc->missingMarker, takeText(r, kMaxMarkerLength));
    doc->missingEnabled = take16(r);
    if (tag == TableFileTag::oldestFont) {
        doc->flags |= tableflag::formulaLine;
        doc->viewFlags &= static_cast<uint8_t>(~tableview::formatLine);
    } else {
        const bool formulaLine = take16(r) & 1;
        const bool formatLine = take16(r) & 1;
        doc->flags = static_cast<uint8_t>(formulaLine ? doc->flags | tableflag::formulaLine
                                                      : doc->flags & ~tableflag::formulaLine);
        doc->viewFlags = static_cast<uint8_t>(formatLine ? doc->viewFlags | tableview::formatLine
                                                         : doc->viewFlags & ~tableview::formatLine);
    }
    bool viewOption = false;
    if (tag == TableFileTag::fontAndView) viewOption = take16(r) & 1;
    doc->viewFlags = static_cast<uint8_t>(viewOption ? doc->viewFlags | tableview::viewOption
                                                     : doc->viewFlags & ~tableview::viewOption);
}

void readRolePattern(QtfReader& r) {
    copyTableFileField(r.doc->rolePattern, sizeof r.doc->rolePattern, takeText(r, kMaxRolePatternLength));
    r.doc->roleOptions = static_cast<uint16_t>(take16(r));
}

void readWindowRect(QtfReader& r) {
    int16_t v[4];
    for (auto& x : v)
        if (!takeBe16(&r.payload, &x)) damaged();
    r.rect = {v[0], v[1], v[2], v[3]};
    r.hadRect = true;
}

bool needsSize(int16_t tag) {
    using namespace TableFileTag;
    return tag == lineFlags || tag == oldCells || tag == oldFormulas || tag == cells || tag == columnRecords ||
           tag == formulas;
}

void readRecord(QtfReader& r, int16_t tag) {
    using namespace TableFileTag;
    if (!r.sized && needsSize(tag)) throw TableFileError{ids::table::sizeRecordMissing};
    followWriteOrder(r.order, tag, r.columns);
    switch (tag) {
        case size: readSize(r); break;
        case lineFlags: readLineFlags(r); break;
        case oldCells: readTableFileCells(r, true); break;
        case cells: readTableFileCells(r, false); break;
        case titles: readTitles(r); break;
        case oldFormulas: readFormulas(r, false); break;
        case formulas: readFormulas(r, true); break;
        case comment: readComment(r); break;
        case oldestFont:
        case olderFont:
        case fontAndView: readFont(r, tag); break;
        case columnRecords: readColumnRecords(r); break;
        case numericMarker: r.doc->missingNumeric = take16(r); break;
        case rolePattern: readRolePattern(r); break;
        case windowRect: readWindowRect(r); break;
        case codePage: r.codePage = take16(r); break;
        default: break; // tag 3 and unknown tags: skipped by their length
    }
}

// Reads the magic of either revision; false when it is neither.
bool readMagic(ChunkFile* file, QtfReader& r) {
    if (writeChunkMagic(file, kCurrentTableMagic)) return true;
    if (file->stream->status != kStreamOk && file->stream->status != kStreamReadFailed) return false;
    if (!seekStream(file->stream, 0, 0) || !writeChunkMagic(file, kOlderTableMagic)) return false;
    r.older = true;
    return true;
}

// The smallest side of a window placed from a file.
constexpr int32_t kMinPlacedSide = 32;

// One axis of placeWindow: a side of at least kMinPlacedSide (and at most the
// screen's); an edge that leaves less than that on the screen moves the
// window in with its side, else the side is cut at the screen's edge.
void placeOnScreen(int32_t& start, int32_t& side, int32_t screen) {
    const int32_t least = std::min(kMinPlacedSide, screen);
    side = std::clamp(side, least, screen);
    if (start > screen - least) start = screen - side;
    start = std::max(start, 0);
    side = std::min(side, screen - start);
}

// Gives the window the client rectangle of the file, moved and cut onto the
// screen; a width of 0 leaves the window where it is.
void placeWindow(TableDocument* doc, Rect rect) {
    int32_t screenWidth, screenHeight;
    if (rect.w < 1 || !getTableScreenSize(&screenWidth, &screenHeight)) return;
    if (screenWidth < 1 || screenHeight < 1) return;
    placeOnScreen(rect.x, rect.w, screenWidth);
    placeOnScreen(rect.y, rect.h, screenHeight);
    setTableClientRect(doc, &rect);
}

// Refuses a file that ends before its own records say it does, whatever
// its revision and the order of its records: a file without its size
// record, without the cells record of any of the columns that the size
// record promises, or of a writer's order without that writer's last record.
void checkFileWhole(const QtfReader& r) {
    if (!r.sized || r.columnsRead != r.columns) damaged();
    if (r.order.kept && !isWriteOrderComplete(r.order)) damaged();
}

void readRecords(QtfReader& r, StreamFile* stream) {
    ChunkFile file{stream, nullptr, 1, -1, 0};
    if (!readMagic(&file, r)) throw TableFileError{ids::table::notTableFile};
    r.doc->formatMagic = r.older ? kOlderTableMagic : kCurrentTableMagic;
    r.order.older = r.older;
    int16_t tag;
    while (nextChunk(&file, &tag)) {
        beginRecordPayload(&r.payload, stream, file.length);
        readRecord(r, tag);
    }
    // A record header that cannot be read completely ends the file; a
    // length that points outside the file does not.
    if (stream->status == kStreamSeekFailed) damaged();
    checkFileWhole(r);
}

// The state of a document whose read failed: no cells, no comment, no
// titles, so that nothing of the damaged file stays.
void emptyDocument(TableDocument* doc) {
    freeTableCells(doc);
    for (auto& title : doc->titles) title[0] = '\0';
}

} // namespace

int16_t readTableFile(TableDocument* doc, const char* path) {
    setTablePointer(1);
    StreamFile stream;
    if (!openStream(&stream, path, 'r')) {
        setTablePointer(0);
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    QtfReader r{doc, {}};
    // Cells are stored without sizing and sized once at the end.
    const uint8_t autoSize = doc->flags & tableflag::autoSize;
    doc->flags &= static_cast<uint8_t>(~tableflag::autoSize);
    try {
        readRecords(r, &stream);
    } catch (const TableFileError& e) {
        closeStream(&stream);
        doc->flags |= autoSize;
        emptyDocument(doc);
        setTablePointer(0);
        if (e.id) showMessage(e.id, 1, path);
        return 0;
    }
    closeStream(&stream);
    doc->flags |= autoSize;
    doc->fontId = r.hadFont ? getFontIdByName(0, 0, r.faceName.c_str(), r.codePage, 1) : 0;
    doc->cellStyle.font = doc->fontId;
    doc->cellStyle.size = doc->fontSize;
    doc->flags |= tableflag::hasFile;
    doc->windowNumber = 0;
    relayoutTable(doc);
    if (autoSize) sizeTableToCells(doc);
    if (r.hadRect) placeWindow(doc, r.rect);
    setTablePointer(0);
    return 1;
}

namespace {

// The cells of a column that a file keeps: lines 0 through the last filled
// one below the lines written. The empty cells behind it are left out, as
// the record's length allows, so that a file grows with the filled cells
// rather than with lines x columns.
struct ColumnCells {
    int32_t count = 0;     // lines written
    int64_t textBytes = 0; // their text bytes, without the NULs
};

ColumnCells measureColumnCells(const TableDocument* doc, int32_t column, int32_t lines) {
    ColumnCells out;
    const CellColumn& cells = doc->cells[static_cast<size_t>(column)];
    if (cells.pages.empty()) return out;
    int32_t line = 0;
    for (const char* text = nextFilledCell(cells, &line); text && line < lines;
         ++line, text = nextFilledCell(cells, &line)) {
        if (!*text) continue;
        out.count = line + 1;
        out.textBytes += static_cast<int64_t>(std::strlen(text));
    }
    return out;
}

// The column index, a NUL per line, the texts.
int64_t cellsPayloadLength(const ColumnCells& kept) { return 4 + int64_t(kept.count) + kept.textBytes; }

// Writes the records of a table file; false at the first failed write.
// The payloads gather in a buffer that goes to the file in large blocks (a
// table of a million columns has millions of small fields).
struct QtfWriter {
    TableDocument* doc;
    ChunkFile file;
    StreamFile* s;
    int32_t lines, columns;
    std::vector<ColumnCells> kept; // of each column written
    bool ok = true;
    std::vector<uint8_t> pending = std::vector<uint8_t>(kBlock);
    size_t used = 0; // bytes of `pending` not yet written

    static constexpr size_t kBlock = 65536;

    void flush() {
        if (used > 0) ok = ok && writeBytes(s, pending.data(), static_cast<int32_t>(used));
        used = 0;
    }
    // Room for `count` more bytes at pending.data() + used.
    uint8_t* room(size_t count) {
        if (used + count > kBlock) flush();
        uint8_t* at = pending.data() + used;
        used += count;
        return at;
    }
    void bytes(const void* data, size_t count) {
        const auto* from = static_cast<const uint8_t*>(data);
        while (count > 0) {
            const size_t n = std::min(count, kBlock - used);
            std::memcpy(pending.data() + used, from, n);
            used += n;
            from += n;
            count -= n;
            if (used == kBlock) flush();
        }
    }
    void i16(int16_t v) { os::storeLe16(room(2), static_cast<uint16_t>(v)); }
    void i32(int32_t v) { os::storeLe32(room(4), static_cast<uint32_t>(v)); }
    void be16(int16_t v) { os::storeBe16(room(2), static_cast<uint16_t>(v)); }
    void be32(int32_t v) { os::storeBe32(room(4), static_cast<uint32_t>(v)); }
    void text(const char* t) { bytes(t ? t : "", (t ? std::strlen(t) : 0) + 1); }
    // Records of unknown length are patched in the file: the buffer goes
    // out first.
    void begin(int16_t tag) {
        flush();
        ok = ok && beginChunk(&file, tag);
    }
    void end() {
        flush();
        ok = ok && endChunk(&file);
    }
};

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// Columns to write: the trailing ones that are neither used nor carry a
// formula are left out.
int32_t columnsToWrite(const TableDocument* doc) {
    int32_t c = doc->columnCount;
    while (c > 0 && !isColumnUsed(doc, c - 1) && doc->columnRecords[c - 1].formula.empty()) --c;
    return c;
}

// Writes `count` empty cells: a NUL each.
void writeEmptyCells(QtfWriter& w, int64_t count) {
    static constexpr char kNuls[4096] = {};
    while (count > 0 && w.ok) {
        const auto n = static_cast<size_t>(std::min<int64_t>(count, sizeof kNuls));
        w.bytes(kNuls, n);
        count -= static_cast<int64_t>(n);
    }
}

// The cells record of one column: its cells from line 0 through the last
// filled one. Its length is known beforehand, so the record is written in
// one pass without going back to patch it.
void writeColumnCells(QtfWriter& w, int32_t column) {
    const ColumnCells& kept = w.kept[static_cast<size_t>(column)];
    w.be16(TableFileTag::cells);
    w.be32(static_cast<int32_t>(cellsPayloadLength(kept)));
    w.i32(column);
    if (kept.count == 0) return;
    const CellColumn& cells = w.doc->cells[static_cast<size_t>(column)];
    int32_t written = 0; // lines written so far
    int32_t line = 0;
    for (const char* text = nextFilledCell(cells, &line); text && line < kept.count && w.ok;
         ++line, text = nextFilledCell(cells, &line)) {
        writeEmptyCells(w, line - written);
        w.text(text);
        written = line + 1;
    }
    writeEmptyCells(w, kept.count - written);
}

void writeRecords(QtfWriter& w) {
    TableDocument* doc = w.doc;
    w.ok = writeChunkMagic(&w.file, kCurrentTableMagic);
    w.begin(TableFileTag::size);
    w.i32(w.lines);
    w.i32(w.columns);
    w.end();
    w.begin(TableFileTag::lineFlags);
    for (int32_t l = 0; l < w.lines && w.ok; ++l) w.i16(doc->lineRecords[l].chosen);
    w.end();
    const int64_t unit = std::max(doc->unitHeight, 1);
    // Edges go out in whole units. Each column's width is rounded up, never
    // its edge alone: rounding the edges each on their own would make a
    // column narrower than its text (85 and 146 with units of 20 give 100
    // and 160), which sizing after the next read widens again, so that every
    // save moved the later columns out.
    int64_t previousEdge = 0, units = 0;
    w.begin(TableFileTag::columnRecords);
    for (int32_t c = 0; c < w.columns && w.ok; ++c) {
        const ColumnRecord& record = doc->columnRecords[c];
        w.i32(record.roleOrdinal);
        w.i16(record.roleKind);
        w.i16(record.roleFlags & kRightAxisFlag);
        units += (std::max<int64_t>(int64_t(record.rightEdge) - previousEdge, 0) + unit - 1) / unit;
        previousEdge = std::max<int64_t>(previousEdge, record.rightEdge);
        w.i16(clamp16(units));
        w.i16(record.hasFormat);
        w.text(record.displayFormat);
    }
    w.end();
    for (int32_t c = 0; c < w.columns && w.ok; ++c) writeColumnCells(w, c);
    w.begin(TableFileTag::titles);
    for (const auto& title : doc->titles) w.text(title);
    w.end();
    w.begin(TableFileTag::formulas);
    for (int32_t c = 0; c < w.columns && w.ok; ++c) {
        const ColumnRecord& record = doc->columnRecords[c];
        w.text(record.formula.c_str());
        w.i16(record.formulaDecimals);
        w.i32(record.formulaFirstLine);
        w.i32(record.formulaLastLine);
    }
    w.end();
    if (doc->comment.count > 1) {
        w.begin(TableFileTag::comment);
        w.i32(doc->comment.count);
        w.bytes(doc->comment.data, static_cast<size_t>(doc->comment.count));
        w.end();
    }
    char face[32];
    int16_t codePage = -1;
    getFontName(doc->fontId, face, &codePage);
    w.begin(TableFileTag::fontAndView);
    w.text(face);
    w.i32(doc->fontSize);
    w.text(doc->missingMarker);
    w.i16(doc->missingEnabled);
    w.i16((doc->flags & tableflag::formulaLine) ? 1 : 0);
    w.i16((doc->viewFlags & tableview::formatLine) ? 1 : 0);
    w.i16((doc->viewFlags & tableview::viewOption) ? 1 : 0);
    w.end();
    w.begin(TableFileTag::rolePattern);
    w.text(doc->rolePattern);
    w.i16(static_cast<int16_t>(doc->roleOptions));
    w.end();
    w.begin(TableFileTag::numericMarker);
    w.i16(doc->missingNumeric);
    w.end();
    Rect rect{};
    if (!getTableClientRect(doc, &rect)) rect = {};
    w.begin(TableFileTag::windowRect);
    for (int32_t v : {rect.x, rect.y, rect.w, rect.h}) w.be16(clamp16(v));
    w.end();
    w.begin(TableFileTag::codePage);
    w.i16(codePage);
    w.end();
}

// The bytes the file will take: exact for the records that grow with the
// table, a margin for the few records of fixed size.
int64_t estimateFileSize(const QtfWriter& w) {
    constexpr int64_t kHeader = 6;
    constexpr int64_t kFixedRecords = 1024;
    const TableDocument* doc = w.doc;
    int64_t size = kFixedRecords + kHeader + 2 * int64_t(w.lines);
    for (int32_t c = 0; c < w.columns; ++c) {
        const ColumnRecord& record = doc->columnRecords[static_cast<size_t>(c)];
        size += 13 + static_cast<int64_t>(std::strlen(record.displayFormat));
        size += 11 + static_cast<int64_t>(record.formula.size());
        size += kHeader + cellsPayloadLength(w.kept[static_cast<size_t>(c)]);
    }
    for (const auto& title : doc->titles) size += static_cast<int64_t>(std::strlen(title)) + 1;
    return size + kHeader + 4 + doc->comment.count;
}

// Whether the file system of the target has `bytes` free; true when that
// cannot be told (the save then finds out for itself).
bool hasRoomFor(const char* path, int64_t bytes) {
    std::string real;
    if (!os::resolveSaveTarget(path, real)) real = path;
    char dir[kMaxPath];
    splitPath(real.c_str(), dir, nullptr);
    if (!*dir) dir[0] = '.', dir[1] = '\0';
    os::FsInfo info;
    if (!os::queryFileSystem(dir, info)) return true;
    return static_cast<uint64_t>(std::max<int64_t>(bytes, 0)) <= info.freeBytes;
}

} // namespace

int16_t writeTableFile(TableDocument* doc, const char* path) {
    os::PathInfo target;
    if (os::statPath(path, target) && target.exists && target.readOnly) {
        showMessage(ids::graph::fileReadOnly, 1, path);
        return 0;
    }
    StreamFile stream;
    QtfWriter w{doc, {&stream, nullptr, 0, -1, 0}, &stream, usedLineCount(doc), columnsToWrite(doc), {}};
    w.kept.resize(static_cast<size_t>(w.columns));
    for (int32_t c = 0; c < w.columns; ++c) w.kept[static_cast<size_t>(c)] = measureColumnCells(doc, c, w.lines);
    // Room for the new file, and for the copy of the old one that becomes
    // the backup.
    const int64_t size = estimateFileSize(w);
    const int64_t room = size + (tablePreferences.makeBackups && target.exists ? target.size : 0);
    if (size > INT32_MAX) {
        showMessage(ids::graph::fileNotSaved, 1, path);
        return 0;
    }
    if (!hasRoomFor(path, room)) {
        showMessage(ids::graph::fileNoRoom, 1, path);
        return 0;
    }
    setTablePointer(1);
    char workPath[kMaxPath];
    bool saved = false;
    if (beginSafeSave(&stream, path, workPath)) {
        writeRecords(w);
        if (!w.ok) {
            abandonSafeSave(&stream, workPath);
        } else {
            saved = tablePreferences.makeBackups ? finishSafeSaveKeepingBackup(&stream, path, workPath)
                                                 : finishSafeSave(&stream, path, workPath);
        }
    }
    setTablePointer(0);
    if (!saved) {
        // The disk filled up while the file was written.
        showMessage(hasRoomFor(path, room) ? ids::graph::fileNotSaved : ids::graph::fileNoRoom, 1, path);
        return 0;
    }
    noteRecentTableFile(path);
    doc->flags = static_cast<uint8_t>((doc->flags & ~tableflag::modified) | tableflag::hasFile);
    doc->windowNumber = 0;
    return 1;
}

int16_t writeTableCopy(TableDocument* doc, const char* path) {
    StreamFile stream;
    QtfWriter w{doc, {&stream, nullptr, 0, -1, 0}, &stream, usedLineCount(doc), columnsToWrite(doc), {}};
    w.kept.resize(static_cast<size_t>(w.columns));
    for (int32_t c = 0; c < w.columns; ++c) w.kept[static_cast<size_t>(c)] = measureColumnCells(doc, c, w.lines);
    if (estimateFileSize(w) > INT32_MAX) return 0;
    char workPath[kMaxPath];
    if (!beginSafeSave(&stream, path, workPath)) return 0;
    writeRecords(w);
    if (!w.ok) {
        abandonSafeSave(&stream, workPath);
        return 0;
    }
    return finishSafeSave(&stream, path, workPath) ? 1 : 0;
}
