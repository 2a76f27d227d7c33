// The Excel workbook import: the cells of one worksheet or of all side by
// side written into the table, the preview grid, the problem report.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/base/alert.h"
#include "framework/resources/dateformat.h"
#include "framework/resources/reslib.h"
#include "graphics/charset.h"
#include "io/table/excelparts.h"
#include "io/table/excelvalues.h"
#include "io/table/importedcells.h"
#include "io/table/importfinish.h"
#include "io/table/importhost.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"

namespace {

// The LINK() formula of an imported column: nothing (and success) when the
// names cannot be written into one.
bool setExcelLink(ExcelReader* reader, int32_t sheetColumn, int32_t tableColumn) {
    const std::string& file = reader->path;
    const std::string& sheet = reader->sheetName;
    if (tableColumn < 0 || file.empty() || sheet.empty()) return true;
    // The formula's fixed characters take 12 of the 18, which leaves six for the column number.
    // Longer names give no link, but the import goes on.
    if (file.size() + sheet.size() + 18 >= 1024) return true;
    // A double quote would end the formula's text early.
    if (file.find('"') != std::string::npos || sheet.find('"') != std::string::npos) return true;
    ColumnRecord record;
    if (!getColumnRecord(reader->doc, tableColumn, &record)) return false;
    // A formula that the column already has is kept.
    if (!record.formula.empty()) return true;
    char text[1100];
    // The sheet's column is counted from 1 in the formula: column 0 of Sheet1 in a.xls becomes
    // LINK("a.xls","Sheet1",1).
    std::snprintf(text, sizeof text, "LINK(\"%s\",\"%s\",%ld)", file.c_str(), sheet.c_str(),
                  static_cast<long>(sheetColumn) + 1);
    record.formula = text;
    record.formulaFirstLine = reader->line0;
    record.formulaLastLine = 0;
    return setColumnRecord(reader->doc, tableColumn, record);
}

// Serves both the preview and the import; previewRows decides which. The sheet's name is stored
// first because setExcelLink takes it from the reader.
bool readExcelSheet(ExcelReader* reader, size_t index) {
    const ExcelSheet& sheet = reader->sheets[index];
    reader->sheetName = sheet.name;
    bool endFound = false, noContent = false;
    if (!readWorksheet(reader, sheet, true, &endFound, &noContent)) return false;
    const bool table = reader->previewRows < 0;
    // Only the import insists on the worksheet's end. A preview without one still counts as read.
    if (table && !endFound) {
        reader->problems |= excelproblem::readError;
        return false;
    }
    // The formula names a file, a sheet and a column but no first row, so no links are made when
    // rows are skipped.
    if (table && reader->link && reader->rowsToSkip == 0) {
        for (int32_t c = 0; c < reader->columnBound; ++c)
            if (!setExcelLink(reader, c, reader->column0 + c)) {
                alertMessage(ids::table::cellNotStored);
                return false;
            }
    }
    return true;
}

// The first failure clears formatsOk, and the remaining columns are then not tried.
// writeDateColumns does not pass the failure on, so the cells themselves still count as imported.
void setDateColumnFormat(ExcelReader* reader, int32_t column, const std::string& format, bool* formatsOk) {
    if (!*formatsOk || reader->previewRows >= 0) return;
    ColumnRecord record;
    const int32_t tableColumn = reader->column0 + column;
    if (!getColumnRecord(reader->doc, tableColumn, &record)) {
        *formatsOk = false;
        return;
    }
    record.hasFormat = 1;
    // A format longer than the record's field is cut to fit and stays terminated.
    std::snprintf(record.displayFormat, sizeof record.displayFormat, "%s", format.c_str());
    if (!setColumnRecord(reader->doc, tableColumn, record)) *formatsOk = false;
}

} // namespace

bool writeExcelCell(ExcelReader* reader, int32_t row, int32_t column, const std::string& text) {
    if (row < reader->rowsToSkip) return true;
    if (reader->previewRows < 0)
        return reader->cells->store(static_cast<int64_t>(reader->line0) + row - reader->rowsToSkip,
                                    static_cast<int64_t>(reader->column0) + column, text);
    const int width = reader->previewCellWidth;
    if (width >= 80) debugMessage("tabimp.c writeString(): rp->previewCellLength >= 80, abort");
    // Cells outside the grid are dropped with success, so the pass over the worksheet goes on.
    if (row >= reader->previewRows || column >= reader->previewColumns || width <= 0) return true;
    std::string cell = text;
    // With a width of 10, a text of 14 characters keeps 9 and gets the continuation mark as its
    // tenth.
    if (static_cast<int>(cell.size()) > width) {
        cell.resize(static_cast<size_t>(width - 1));
        cell += static_cast<char>(convertCharFromAnsi(0x85));
    }
    // Padding to the full width makes the replacement exactly as long as what it covers, so the
    // line keeps its length and later columns their places. With width 10, column 2 starts at
    // character 22.
    cell.resize(static_cast<size_t>(width), ' ');
    cell += '|';
    reader->preview[static_cast<size_t>(row)].replace(static_cast<size_t>(column) * (width + 1), cell.size(), cell);
    return true;
}

// Date cells wait in dateCells because a later cell can still change the column's format. This
// must therefore run once the worksheet's cells have been read; it then writes them column by
// column.
bool writeDateColumns(ExcelReader* reader) {
    std::vector<ExcelDateCell>& cells = reader->dateCells;
    // Column order, then row order; of two cells in one place the later counts.
    std::stable_sort(cells.begin(), cells.end(), [](const ExcelDateCell& a, const ExcelDateCell& b) {
        return a.column != b.column ? a.column < b.column : a.row < b.row;
    });
    bool formatsOk = true;
    size_t written = 0;
    for (size_t i = 0; i < cells.size();) {
        const int32_t column = cells[i].column;
        size_t end = i;
        while (end < cells.size() && cells[end].column == column) ++end;
        const ColumnDateState& state = reader->dateColumns[static_cast<size_t>(column)];
        const ExcelFormat& format = state.format;
        const std::string display = buildDateFormatText(format);
        // One more than the text's length, so there is an element even for an empty format.
        std::vector<DateToken> tokens(display.size() + 1);
        parseDateFormat(tokens.data(), display.c_str());
        for (size_t k = i; k < end; ++k) {
            // Of several cells in one row only the last is written. The stable sort has kept them
            // in the order they were read.
            if (k + 1 < end && cells[k + 1].row == cells[k].row) continue;
            // Progress is updated at each 5000th cell written; a false answer stops the import.
            if (++written % 5000 == 0 && !updateImportProgress(reader->progress, 1, 1)) return false;
            std::string text;
            if (format.kind == excelformat::duration)
                formatDurationValue(tokens.data(), excelSerialToDuration(cells[k].value), text, 1);
            else
                formatCalendarValue(tokens.data(), excelSerialToDateValue(cells[k].value, reader->book.date1904), text,
                                    1);
            std::string escaped;
            // In the table a single slash begins markup, so 12/05/1990 is stored as 12//05//1990.
            // The preview keeps it single.
            for (char c : text)
                escaped += c == '/' ? std::string(reader->previewRows < 0 ? "//" : "/") : std::string(1, c);
            if (!writeExcelCell(reader, cells[k].row, column, escaped)) return false;
        }
        // A column whose dates all lie in the skipped rows keeps the format it had.
        if (state.used) setDateColumnFormat(reader, column, display, &formatsOk);
        i = end;
    }
    return true;
}

int16_t readExcelPreview(ExcelReader* reader, int32_t sheet, int16_t rows, int16_t columns, int16_t cellWidth) {
    if (sheet < 0 || static_cast<size_t>(sheet) >= reader->sheets.size() || rows <= 0 || columns <= 0 || cellWidth <= 0)
        return 0;
    if (!prepareExcelCells(reader)) return 0;
    // A positive previewRows turns writeExcelCell from the table to the grid, so it must be set
    // before the sheet is read.
    reader->previewRows = rows;
    reader->previewColumns = columns;
    reader->previewCellWidth = cellWidth;
    reader->previewBound = false;
    reader->textInRow0 = reader->textInColumn0 = false;
    reader->rowsToSkip = 0;
    std::string blank;
    // Each line must have columns * (cellWidth + 1) characters from the start, because
    // writeExcelCell replaces text in place and never lengthens a line.
    for (int16_t c = 0; c < columns; ++c) blank += std::string(static_cast<size_t>(cellWidth), ' ') + "|";
    reader->preview.assign(static_cast<size_t>(rows), blank);
    // A record's header alone takes four bytes, so a stream holds at most a quarter of its size in
    // records. Twice that and 64 more is ample for a pass, yet stops one that would never end:
    // 4000 bytes allow 2064 records.
    reader->recordBudget = 2 * static_cast<int64_t>(reader->stream.size() / 4) + 64;
    const bool ok = readExcelSheet(reader, static_cast<size_t>(sheet));
    // Reset after a failure too, since the same reader may next fill the table, and -1 is what
    // sends cells there.
    reader->previewRows = -1;
    return ok ? 1 : 0;
}

int16_t fillTableFromExcel(ExcelReader* reader, const char* path, const char* sheetName, const ImportOptions* options,
                           int16_t label, int16_t clipboard) {
    if (!prepareExcelCells(reader)) return 0;
    TableDocument* doc = reader->doc;
    // This object lives only for the call, so the reader's pointer to it is cleared again before
    // returning.
    ImportedCells cells{.doc = doc, .path = path};
    reader->cells = &cells;
    reader->previewRows = -1;
    reader->line0 = importLine(doc);
    reader->column0 = importColumn(doc);
    // Kept apart because column0 moves right with each sheet, while finishTableImport needs the
    // first column of the whole import.
    const int32_t firstColumn = reader->column0;
    reader->rowsToSkip = options ? std::max<int32_t>(0, options->skipLines) : 0;
    reader->recordBudget = 2 * static_cast<int64_t>(reader->stream.size() / 4) + 64;
    int32_t lastColumn = -1;
    bool ok = true;
    // No name (or an empty one, as a dropped file brings) reads every sheet.
    if (sheetName && *sheetName && *sheetName != '*') {
        const int32_t index = findExcelSheet(reader, sheetName);
        if (index < 0) {
            reader->problems |= excelproblem::readError;
            ok = false;
        } else {
            ok = readExcelSheet(reader, static_cast<size_t>(index));
            lastColumn = reader->column0 + reader->columnBound - 1;
        }
    } else {
        // Each sheet starts right of the one before. From column 2, sheets 3 and 5 columns wide
        // start at 2 and 5, column0 ends at 10 and the last column is 9. The first sheet that
        // fails ends the loop.
        for (size_t i = 0; ok && i < reader->sheets.size(); ++i) {
            ok = readExcelSheet(reader, i);
            reader->column0 += reader->columnBound;
        }
        lastColumn = reader->column0 - 1;
    }
    reader->cells = nullptr;
    // Columns are finished only after complete success. Cells stored before a failure are not
    // taken back here.
    if (ok && label) finishTableImport(doc, path, firstColumn, std::max(lastColumn, cells.lastColumn), clipboard);
    return ok ? 1 : 0;
}

// The order of the table is the order of the report. The flags are not cleared, so they go on
// collecting for as long as the reader is used.
std::string reportExcelProblems(ExcelReader* reader) {
    static const struct {
        uint16_t flag;
        StringId id;
    } kProblems[] = {
        {excelproblem::olderFormat, ids::table::excelOlderFormat},
        {excelproblem::readError, ids::table::excelSheetReadError},
        {excelproblem::stringsMissing, ids::table::excelStringsMissing},
        {excelproblem::formatMissing, ids::table::excelNumberFormatMissing},
        {excelproblem::fontMissing, ids::table::excelFontMissing},
        {excelproblem::formulaResult, ids::table::excelFormulaResultUnreadable},
    };
    std::string text = "|";
    for (const auto& problem : kProblems)
        if (reader->problems & problem.flag) {
            text += getResString(problem.id);
            text += "|";
        }
    // The text is "|" alone without problems. One problem adds its text and another "|", so the
    // box appears once that text has at least four characters.
    if (text.size() > 5) showMessage(ids::table::excelProblems, 1, text.c_str());
    return text;
}

int16_t importExcelFile(TableDocument* doc, const char* path, const char* sheetName, ImportOptions* options,
                        int16_t redraw, int16_t label, int16_t clipboard) {
    const uint32_t flags = options ? options->options : 0;
    ExcelReader own;
    // A reader passed in the options stays open for its owner; the local one is freed on return.
    ExcelReader* reader = options && options->excelState ? static_cast<ExcelReader*>(options->excelState) : &own;
    if (reader == &own && !openExcelReader(reader, doc, path)) return 0;
    // The document and options are set afresh because the sheet chooser may have used the reader
    // with others. They must be in place before fillTableFromExcel, which makes the fonts' markups
    // from them.
    reader->doc = doc;
    reader->useFonts = flags & excelopt::useFonts;
    reader->useFontSizes = flags & excelopt::useFontSizes;
    reader->link = flags & importopt::linkFormulas;
    if (!readExcelWorkbook(reader)) return 0;
    if (!reader->book.biff8 || reader->sheets.empty()) {
        reportExcelProblems(reader);
        return 0;
    }
    ImportProgress progress(doc, path, (flags & importopt::progressBox) ? 1 : 0);
    reader->progress = &progress;
    const int16_t ok = fillTableFromExcel(reader, path, sheetName, options, label, clipboard);
    // The progress object is local, so the reader must not keep its address. It is closed and the
    // problems are reported before the result is tested, so a failed import does both as well.
    reader->progress = nullptr;
    closeImportProgress(&progress);
    reportExcelProblems(reader);
    if (!ok) return 0;
    fitImportWindow(doc);
    if (redraw) repaintImportWindow(doc);
    doc->flags |= tableflag::modified;
    return 1;
}
