// One pass over a worksheet of an Excel workbook: its records and cells.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "framework/base/alert.h"
#include "io/table/excelparts.h"
#include "io/table/excelvalues.h"
#include "io/table/importedcells.h"
#include "io/table/importhost.h"
#include "table/tabledocument.h"

namespace {

constexpr uint16_t kWorksheetType = 0x0010;
// Rows and columns of cell records are 16-bit.
constexpr uint32_t kMaxBound = 65536;

// `next` goes on with the following record, `stop` ends the pass early as a success, `fail` ends
// it as an error.
enum class Step : uint8_t { next, stop, fail };

// BLANK is left out, so a worksheet of nothing but formatted empty cells counts as one without
// content.
bool isCellRecord(uint16_t type) {
    return type == excelrec::number || type == excelrec::rk || type == excelrec::mulRk || type == excelrec::boolErr ||
           type == excelrec::labelSst || type == excelrec::formula || type == excelrec::label ||
           type == excelrec::richString;
}

// A negative previewRows means the full import into the table.
bool isPreview(const ExcelReader* reader) { return reader->previewRows >= 0; }

// Notes for the preview whether its first row or first column holds text; number cells do not come
// through here.
void markText(ExcelReader* reader, int32_t row, int32_t column) {
    if (!isPreview(reader)) return;
    if (row == 0) reader->textInRow0 = true;
    if (column == 0) reader->textInColumn0 = true;
}

bool fail(ExcelReader* reader, uint16_t problem) {
    reader->problems |= problem;
    return false;
}

// A failed cell with its problem.
Step failCell(ExcelReader* reader, uint16_t problem) {
    reader->problems |= problem;
    return Step::fail;
}

// Folds the token counts of `other` into the column's format.
void mergeCounts(ExcelFormat* column, const ExcelFormat& other) {
    // Letters are matched by value, not by place, and the larger count wins: 1 in the column and 2
    // in `other` give 2, the reverse changes nothing. Letters that the column lacks are ignored.
    const int count = countTokens(*column);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count && other.letters[j]; ++j)
            if (column->letters[i] == other.letters[j] && other.counts[j] > column->counts[i])
                column->counts[i] = other.counts[j];
}

// Works out one format for all date cells of a column. The first cell's format is taken whole;
// later ones can only raise counts or, once, switch the letters to the national order. The column
// must lie within dateColumns, which writeNumberCell checks before the call.
void mergeColumnDateFormat(ExcelReader* reader, int32_t column, const ExcelFormat& format) {
    ColumnDateState& state = reader->dateColumns[static_cast<size_t>(column)];
    if (!state.used) {
        state.used = true;
        state.format = format;
        return;
    }
    ExcelFormat& mine = state.format;
    const bool sameLetters = std::equal(std::begin(mine.letters), std::end(mine.letters), std::begin(format.letters));
    const bool sameCounts = std::equal(std::begin(mine.counts), std::end(mine.counts), std::begin(format.counts));
    if (mine.kind == format.kind && sameLetters && sameCounts) return;
    // Differing kinds are only reported; the column keeps the kind of its first format.
    if (mine.kind != format.kind)
        debugMessage("Formats 'Timeruns' and 'Date/Time' cannot be plotted in a chart, if used in same column%ld",
                     static_cast<long>(column));
    if (!sameLetters && !state.switched) {
        // The copy is needed because letters and counts are overwritten next, and the old counts
        // must then be carried over to the letters in their new places.
        const ExcelFormat previous = mine;
        std::copy(std::begin(reader->national.letters), std::end(reader->national.letters), std::begin(mine.letters));
        std::fill(std::begin(mine.counts), std::end(mine.counts), 0);
        mergeCounts(&mine, previous);
        state.switched = true;
    }
    mergeCounts(&mine, format);
}

// Writes a number at once but only queues a date. The format of a date column depends on all its
// cells, so writeDateColumns can write them only after the last record.
bool writeNumberCell(ExcelReader* reader, double value, uint16_t xf, int32_t formatIndex, int formatClass, int32_t row,
                     int32_t column) {
    if (formatClass == excelclass::date) {
        uint16_t font = 0;
        if (!findCellFont(reader, xf, column, &font)) return false;
        // placeCell does not hold preview cells to the worksheet's dimensions, so a date beyond
        // the last column can come up there and is left out without an error. In the full import
        // it fails the worksheet.
        if (column >= static_cast<int32_t>(reader->dateColumns.size())) return isPreview(reader);
        reader->dateCells.push_back({column, row, value, font});
        // Dates in skipped rows are queued as well but have no say in the column's format.
        if (row >= reader->rowsToSkip)
            mergeColumnDateFormat(reader, column, reader->book.formats[static_cast<size_t>(formatIndex)]);
        return true;
    }
    // A number keeps every digit of its value, whatever its format shows.
    if (formatClass == excelclass::number && formatIndex < 0) return fail(reader, excelproblem::formatMissing);
    return writeExcelCell(reader, row, column, formatCellNumber(value));
}

bool writeTextCell(ExcelReader* reader, uint16_t xf, int32_t row, int32_t column, const char* text) {
    std::string escaped;
    // "#DIV/0!" and "#N/A!" hold a slash of their own. Once it is replaced, any '/' in the marked
    // text comes from the font prefix, and finishSlashes gets the two apart.
    for (const char* c = text; *c; ++c) escaped += *c == '/' ? std::string(1, kSlashCode) : std::string(1, *c);
    const bool table = !isPreview(reader);
    const std::string marked = table ? addFontPrefix(reader, xf, column, escaped) : escaped;
    markText(reader, row, column);
    return writeExcelCell(reader, row, column, finishSlashes(marked, table));
}

// The FORMULA record and, for a text result, the STRING record after it.
Step readFormula(ExcelReader* reader, ExcelRecord* record, int32_t row, int32_t column, uint16_t xf,
                 int32_t formatIndex, int formatClass) {
    // readFormulaResult reads from the 8 result bytes without knowing their bounds, so they are
    // checked here.
    if (record->left() < 8) return failCell(reader, excelproblem::formulaResult);
    double value = 0.0;
    const char* text = nullptr;
    const FormulaResult result = readFormulaResult(record->body.data() + record->at, &value, &text);
    // What follows the result is not used. It has to count as read all the same, since
    // readWorksheet takes leftover bytes for an error.
    record->at = record->body.size();
    switch (result) {
        case FormulaResult::number:
            return writeNumberCell(reader, value, xf, formatIndex, formatClass, row, column) ? Step::next : Step::fail;
        case FormulaResult::text: return writeTextCell(reader, xf, row, column, text) ? Step::next : Step::fail;
        case FormulaResult::none: return Step::next;
        case FormulaResult::bad: return failCell(reader, excelproblem::formulaResult);
        case FormulaResult::string: break;
    }
    // Kept apart from `record`: if another type follows, `record` still stands on the FORMULA
    // record and readWorksheet reads that other record in the normal way.
    ExcelRecord string;
    if (!readExcelRecord(record->stream, record->next, &string) || string.type != excelrec::string)
        return Step::next; // no string: nothing is written
    if (string.body.empty()) return failCell(reader, excelproblem::formulaResult);
    *record = string;
    std::string chars;
    // `record` is now the STRING record, and after this call perhaps the last CONTINUE record
    // behind it, so readWorksheet goes on after the text and does not meet it again.
    if (!readBookString(record, reader->book, true, true, &chars, nullptr))
        return failCell(reader, excelproblem::formulaResult);
    record->at = record->body.size();
    const bool table = !isPreview(reader);
    if (table) {
        uint16_t font = 0;
        // A cell without a known font gets its text without markup; unlike a date cell it does not
        // fail.
        const ExcelFont* excelFont =
            findCellFont(reader, xf, column, &font) ? findExcelFont(reader->book, font) : nullptr;
        if (excelFont) chars = excelFont->markup + chars;
    }
    markText(reader, row, column);
    return writeExcelCell(reader, row, column, finishSlashes(chars, table)) ? Step::next : Step::fail;
}

Step readDimensions(ExcelReader* reader, ExcelRecord* record, bool* endFound) {
    // Two 32-bit rows and three 16-bit fields make 14 bytes; a shorter body has 16-bit rows.
    const bool wide = record->body.size() >= 14;
    const uint32_t firstRow = wide ? record->u32() : record->u16();
    const uint32_t rowBound = wide ? record->u32() : record->u16();
    const uint16_t firstColumn = record->u16();
    const uint16_t columnBound = record->u16();
    record->at = record->body.size();
    if (!record->ok) return Step::fail;
    // No rows and no columns mean an empty worksheet. The pass ends here as if the EOF record had
    // been reached.
    if (firstRow == 0 && rowBound == 0 && firstColumn == columnBound) {
        *endFound = true;
        return Step::stop;
    }
    // The bounds are one past the last row and column, so 65536 is still valid and stands for a
    // last row of 65535.
    if (rowBound > kMaxBound || firstRow > rowBound || firstColumn > columnBound) return Step::fail;
    reader->dimensionsRead = true;
    reader->columnBound = columnBound;
    if (isPreview(reader)) {
        reader->firstRow = reader->firstColumn = 0;
        // This is the last row of the preview, not one past it; placeCell tests against
        // previewRows instead.
        reader->rowBound = reader->previewRows - 1;
    } else {
        reader->firstRow = static_cast<int32_t>(firstRow);
        reader->rowBound = static_cast<int32_t>(rowBound);
        reader->firstColumn = firstColumn;
        // The table takes the worksheet's size at once (never shrinking).
        const int64_t lines = static_cast<int64_t>(rowBound) - reader->rowsToSkip;
        if (lines > 0 && columnBound > 0) {
            const int64_t lastLine = std::min<int64_t>(reader->line0 + lines - 1, kMaxTableLines - 1);
            const int64_t lastColumn = std::min<int64_t>(reader->column0 + columnBound - 1, kMaxTableColumns - 1);
            if (!reader->cells->recordSize() ||
                !growTableToHold(reader->doc, static_cast<int32_t>(lastLine), static_cast<int32_t>(lastColumn)))
                return Step::fail;
        }
    }
    // One state for each column up to the bound; writeNumberCell checks its column against this
    // size.
    reader->dateColumns.assign(columnBound, ColumnDateState{});
    return Step::next;
}

// Checks a cell's place; false (a failed worksheet) for one outside the
// worksheet's dimensions. In the preview `*stop` ends the pass at the
// first row below the grid.
bool placeCell(ExcelReader* reader, int32_t row, int32_t column, bool* stop) {
    if (isPreview(reader)) {
        // The return value is still true here, so callers must look at `*stop` as well before they
        // use the cell.
        if (row >= reader->previewRows) {
            reader->previewBound = true;
            *stop = true;
        }
        return true;
    }
    // A cell record ahead of the DIMENSIONS record fails too, as no bounds are known by then.
    return reader->dimensionsRead && row < reader->rowBound && column < reader->columnBound;
}

Step readMulRk(ExcelReader* reader, ExcelRecord* record) {
    const int32_t row = record->u16();
    const int32_t first = record->u16();
    if (!record->ok || record->body.size() < 6) return Step::fail;
    // One before the first column, because the loop counts up before it uses the column.
    int32_t column = first - 1;
    // Each cell takes 6 bytes, and the last 2 bytes of the record hold the last column. Three
    // cells from column 2 on leave 20, 14 and 8 bytes at the test, which gives columns 2, 3 and 4,
    // and then 2 bytes remain.
    while (record->left() >= 6 + 2) {
        const uint16_t xf = record->u16();
        const uint32_t rk = record->u32();
        ++column;
        bool stop = false;
        if (!placeCell(reader, row, column, &stop)) return failCell(reader, excelproblem::readError);
        if (stop) return Step::stop;
        int formatClass = 0;
        const int32_t formatIndex = findCellFormat(&reader->book, xf, &formatClass);
        if (formatIndex == -2) return Step::fail;
        if (!writeNumberCell(reader, decodeRkNumber(rk), xf, formatIndex, formatClass, row, column)) return Step::fail;
    }
    // The stored last column must be the one just reached, 4 in that case; this catches a record
    // whose length and columns disagree.
    if (record->left() == 2 && record->u16() != column) return Step::fail;
    return record->left() == 0 ? Step::next : Step::fail;
}

// Apart from MULRK, which holds several cells, the cell records begin with the same three fields:
// row, column and format index. These are read and checked once before the types part.
Step readCellRecord(ExcelReader* reader, ExcelRecord* record) {
    if (record->type == excelrec::mulRk) return readMulRk(reader, record);
    const int32_t row = record->u16();
    const int32_t column = record->u16();
    const uint16_t xf = record->u16();
    if (!record->ok) return Step::fail;
    bool stop = false;
    if (!placeCell(reader, row, column, &stop)) return Step::fail;
    if (stop) return Step::stop;
    int formatClass = 0;
    const int32_t formatIndex = findCellFormat(&reader->book, xf, &formatClass);
    // Only -2 fails every kind of cell. Other negative indexes go on, and writeNumberCell rejects
    // them for numbers, while texts do not need the format.
    if (formatIndex == -2) return Step::fail;
    switch (record->type) {
        case excelrec::number: {
            const double value = record->f64();
            if (!record->ok) return Step::fail;
            return writeNumberCell(reader, value, xf, formatIndex, formatClass, row, column) ? Step::next : Step::fail;
        }
        case excelrec::rk: {
            const uint32_t rk = record->u32();
            if (!record->ok) return Step::fail;
            return writeNumberCell(reader, decodeRkNumber(rk), xf, formatIndex, formatClass, row, column) ? Step::next
                                                                                                          : Step::fail;
        }
        case excelrec::boolErr: {
            const uint8_t value = record->u8();
            const uint8_t error = record->u8();
            if (!record->ok) return Step::fail;
            return writeTextCell(reader, xf, row, column, getBoolErrText(value, error)) ? Step::next : Step::fail;
        }
        case excelrec::labelSst: {
            const uint32_t index = record->u32();
            if (!record->ok) return Step::fail;
            // The cell holds only an index into the workbook's shared strings, so their table must
            // have been read before the worksheet.
            if (!reader->book.sstRead || index >= reader->book.strings.size())
                return failCell(reader, excelproblem::stringsMissing);
            std::string text;
            if (!enrichString(reader, reader->book.strings[index], xf, column, &text)) return Step::fail;
            markText(reader, row, column);
            return writeExcelCell(reader, row, column, text) ? Step::next : Step::fail;
        }
        case excelrec::label:
        case excelrec::richString: {
            // A text of its own (BIFF5/BIFF7), its runs (RSTRING) left aside.
            SstString string;
            if (!readBookString(record, reader->book, true, false, &string.text, nullptr)) return Step::fail;
            // The runs behind the text of an RSTRING record are unread; without this step
            // readWorksheet would fail on them.
            record->at = record->body.size();
            std::string text;
            if (!enrichString(reader, string, xf, column, &text)) return Step::fail;
            markText(reader, row, column);
            return writeExcelCell(reader, row, column, text) ? Step::next : Step::fail;
        }
        case excelrec::formula: return readFormula(reader, record, row, column, xf, formatIndex, formatClass);
        default: return Step::fail;
    }
}

// A branch that returns `next` must leave the read position at the end of the body, because
// readWorksheet checks it after each record. `*endFound` is set from here only for empty
// dimensions.
Step readWorksheetRecord(ExcelReader* reader, ExcelRecord* record, bool* endFound) {
    switch (record->type) {
        case excelrec::dimensions: return readDimensions(reader, record, endFound);
        case excelrec::colInfo: {
            ExcelColumnInfo info;
            info.first = record->u16();
            info.last = record->u16();
            // Read only to get past it to the format index.
            record->u16();
            info.xf = record->u16();
            record->at = record->body.size();
            if (!record->ok) return Step::fail;
            addColumnInfo(reader, info);
            return Step::next;
        }
        default:
            if (isCellRecord(record->type)) return readCellRecord(reader, record);
            record->at = record->body.size(); // BLANK and every other record
            return Step::next;
    }
}

} // namespace

// Without `write` this only finds out whether the worksheet has a cell record and ends at the
// first one; nothing is written. With `write` it reads the records into cells, and `*noContent`
// then stays true whatever is found.
bool readWorksheet(ExcelReader* reader, const ExcelSheet& sheet, bool write, bool* endFound, bool* noContent) {
    // The reader serves one worksheet after another, so what the last one left must go before the
    // first record is read.
    reader->columnInfos.clear();
    reader->columnFonts.clear();
    reader->dateColumns.clear();
    reader->dateCells.clear();
    reader->dimensionsRead = false;
    reader->firstRow = reader->rowBound = reader->firstColumn = reader->columnBound = 0;
    reader->problems = 0;
    *endFound = false;
    *noContent = true;
    const std::span<const uint8_t> stream(reader->stream);
    ExcelRecord record;
    // The worksheet's BOF lies where the BOUNDSHEET record says.
    bool ok = readExcelRecord(stream, sheet.offset, &record) && record.type == excelrec::bof;
    if (ok) {
        // The first field is passed over; the second tells the kind of sheet.
        record.u16();
        ok = record.u16() == kWorksheetType && record.ok;
    }
    if (!ok && !write) return true; // a chart or macro sheet, or none: no cells
    size_t at = record.next;
    while (ok) {
        // The budget counts records and is not refilled here, so it bounds the work even for a
        // stream of countless empty records. A false result of the progress call ends the pass as
        // an error too.
        if (--reader->recordBudget < 0 ||
            !updateImportProgress(reader->progress, static_cast<int64_t>(at), static_cast<int64_t>(stream.size()))) {
            ok = false;
            break;
        }
        // Running out of stream before an EOF record is an error, not a quiet end.
        if (!readExcelRecord(stream, at, &record)) {
            ok = false;
            break;
        }
        if (record.type == excelrec::eof) {
            *endFound = true;
            break;
        }
        if (!write) {
            if (isCellRecord(record.type)) {
                *noContent = false;
                break;
            }
            at = record.next;
            continue;
        }
        const Step step = readWorksheetRecord(reader, &record, endFound);
        if (step == Step::fail) {
            ok = false;
            break;
        }
        // `ok` stays true, so the dates queued so far are still written, as in a preview that is
        // full.
        if (step == Step::stop) break;
        // Fewer bytes used than the body holds means that the record was not understood, and its
        // cells cannot be relied on.
        if (record.at != record.body.size()) {
            debugMessage("getBIFF8WorkSheet(): type 0x%x, len %i,actPos %ld nextHeaderPos %ld",
                         static_cast<unsigned>(record.type), static_cast<int>(record.body.size()),
                         static_cast<long>(record.header + 4 + record.at), static_cast<long>(record.next));
            ok = false;
            break;
        }
        // `record` may have moved on to a STRING or CONTINUE record, so this goes past those as
        // well.
        at = record.next;
    }
    // Dates are written only after a pass without errors; other cells are in place by then even if
    // the pass failed later.
    if (ok && write) ok = writeDateColumns(reader);
    // Only the lists needed during the pass are emptied; columnFonts, the bounds and the problems
    // stay for the caller.
    reader->columnInfos.clear();
    reader->dateColumns.clear();
    reader->dateCells.clear();
    if (!ok) reader->problems |= excelproblem::readError;
    return ok;
}
