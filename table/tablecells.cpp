// Reading and storing cell texts, automatic sizing and naming, the used area.
#include "table/tablecells.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/cellfitting.h"
#include "table/cellmeasure.h"
#include "table/cellstore.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tablewindowops.h"
#include "table/tableprefs.h"
#include "table/tablerecorders.h"
#include "table/tableundo.h"

namespace {

bool insideTableCellsTable(const TableDocument* doc, int32_t line, int32_t column) {
    return line >= 0 && column >= 0 && line < doc->lineCount && column < doc->columnCount;
}

// Fills an empty name cell with "%s %i" of the word and the number.
int16_t nameCell(TableDocument* doc, int32_t line, int32_t column, StringId word, int32_t number, int16_t redraw) {
    const char* current = getCellText(doc, line, column);
    if (current[0] != '\0') return 1;
    char name[300];
    std::snprintf(name, sizeof name, "%s %i", getResString(word), static_cast<int>(number));
    if (!setCellText(doc, line, column, name, redraw)) return 0;
    if (redraw) {
        Rect area;
        invalidateTableArea(doc, tableAreaRect(doc, TableArea::cell, line, column, &area) ? &area : nullptr);
    }
    return 1;
}

bool columnZeroHasFormula(const TableDocument* doc) {
    if (doc->columnCount == 0) return false;
    const ColumnRecord& record = doc->columnRecords[0];
    return (record.formulaMarks & kFormulaMark) && !record.formula.empty();
}

// Grows the line to a text of height h, or shrinks it to its tallest text.
void fitLineHeight(TableDocument* doc, int32_t line, int32_t h, int16_t redraw) {
    const int32_t requiredHeight = std::max(h + 4, doc->minLineHeight);
    const int32_t height = lineHeight(doc, line);
    if (requiredHeight > height) {
        setLineHeight(doc, line, requiredHeight, redraw);
    } else if (requiredHeight < height) {
        const int32_t tallest = tallestCellHeight(doc, line) + 4;
        if (tallest != height) setLineHeight(doc, line, tallest, redraw);
    }
}

void fitCellSize(TableDocument* doc, int32_t line, int32_t column, const char* text, int16_t redraw) {
    int32_t w = 0, h = 0;
    measureCellText(doc, text, &w, &h);
    const int32_t requiredWidth = std::max(w + 5, doc->minColumnWidth);
    if (requiredWidth > columnWidth(doc, column)) setColumnWidth(doc, column, requiredWidth, redraw);
    fitLineHeight(doc, line, h, redraw);
}

// Whether the run can be stored in one pass (see storeColumnCells).
bool isOnePassRun(const TableDocument* doc, int32_t column, const CellBytes* cells, int32_t count) {
    if (column < 0 || column >= doc->columnCount || isRecordingUndo(doc)) return false;
    if ((doc->flags & tableflag::autoSize) && !doc->fitting) return false;
    for (int32_t j = 0; j < count; ++j)
        if (cells[j].line < 0 || cells[j].line >= doc->lineCount || (j > 0 && cells[j].line <= cells[j - 1].line))
            return false;
    return true;
}

// What storeCellText does after storing each of the stored cells: sizing and
// naming, in the same order.
int16_t fitAndNameRun(TableDocument* doc, int32_t column, const CellBytes* cells, int32_t count,
                      const int32_t* widths = nullptr) {
    // A cell's sizing touches its line and column, its naming the name
    // cells of both, so that sizing the run first leaves each line and
    // column as the order of storeCellText does.
    if (doc->flags & tableflag::autoSize) {
        for (int32_t j = noteRunStored(doc, column, cells, count, widths); j < count; ++j) {
            const CellBytes& cell = cells[j];
            const bool filled = cell.length > 0 && cell.bytes;
            int32_t w = 0, h = 0;
            measureCellBytes(doc, filled ? cell.bytes : nullptr, cell.length, &w, &h);
            if (!noteCellMeasured(doc, cell.line, column, w, h))
                fitCellSize(doc, cell.line, column, filled ? getCellText(doc, cell.line, column) : nullptr, 0);
        }
    }
    if (!tablePreferences.autoNaming || column == 0) return 1;
    bool columnNamed = false;
    for (int32_t j = 0; j < count; ++j) {
        const CellBytes& cell = cells[j];
        if (cell.length <= 0 || !cell.bytes || cell.line == 0) continue;
        if (!columnZeroHasFormula(doc) && !nameCell(doc, cell.line, 0, ids::table::lineWord, cell.line, 0)) return 0;
        if (!columnNamed && !nameCell(doc, 0, column, ids::table::columnWord, column, 0)) return 0;
        columnNamed = true;
    }
    return 1;
}

} // namespace

const char* getCellText(const TableDocument* doc, int32_t line, int32_t column) {
    if (!doc || !insideTableCellsTable(doc, line, column)) return "";
    const char* text = cellTextAt(doc->cells[column], line);
    return text ? text : "";
}

char* putCellText(TableDocument* doc, int32_t line, int32_t column, const char* bytes, int32_t length) {
    // A negative index would address memory before the table: refuse it.
    if (line < 0 || column < 0) return nullptr;
    if (!insideTableCellsTable(doc, line, column) && !growTableToHold(doc, line, column)) return nullptr;
    try {
        // The closing NUL must fit into the allocator's 32-bit size too.
        if (length >= INT32_MAX) throw std::bad_alloc();
        return storeCellBytes(doc->cells[column], line, length > 0 ? bytes : nullptr, length);
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        return nullptr;
    }
}

int16_t storeCellText(TableDocument* doc, int32_t line, int32_t column, const char* bytes, int32_t length,
                      int16_t redraw) {
    if (line < 0 || column < 0) return 0;
    // A cell the table can never hold records nothing.
    if (line >= kMaxTableLines || column >= kMaxTableColumns) {
        alertMessage(ids::table::tableTooLarge);
        return 0;
    }
    if (isRecordingUndo(doc) && !recordCellUndo(doc, line, column)) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    const bool fitting = (doc->flags & tableflag::autoSize) && doc->fitting;
    if (fitting) noteCellReplacing(doc, line, column);
    const char* stored = putCellText(doc, line, column, bytes, length);
    if (length > 0 && !stored) return 0;
    if (!insideTableCellsTable(doc, line, column)) return 0; // emptying a cell the table could not grow to
    // A bulk fill fits its columns and lines once at its end.
    if ((doc->flags & tableflag::autoSize) && !(fitting && noteCellStored(doc, line, column, stored)))
        fitCellSize(doc, line, column, stored, redraw);
    if (tablePreferences.autoNaming && line != 0 && column != 0 && stored) {
        if (!columnZeroHasFormula(doc) && !nameCell(doc, line, 0, ids::table::lineWord, line, redraw)) return 0;
        if (!nameCell(doc, 0, column, ids::table::columnWord, column, redraw)) return 0;
    }
    return 1;
}

int16_t storeColumnCells(TableDocument* doc, int32_t column, const CellBytes* cells, int32_t count) {
    if (!isOnePassRun(doc, column, cells, count)) {
        for (int32_t j = 0; j < count; ++j)
            if (!storeCellText(doc, cells[j].line, column, cells[j].bytes, cells[j].length, 0)) return 0;
        return 1;
    }
    // The old texts are seen before any of them goes, as each cell's own
    // storing would see them: the run has one cell in each line.
    if (doc->flags & tableflag::autoSize) noteRunReplacing(doc, column, cells, count);
    // A page's worth of cells has the widths of its numbers measured while
    // they are read.
    int32_t widths[kCellPageLines];
    RunWidths measured;
    if ((doc->flags & tableflag::autoSize) && count <= kCellPageLines) {
        measured.advances = fittingAdvances(doc);
        measured.widths = widths;
    }
    const int32_t* known = measured.advances ? widths : nullptr;
    int32_t stored = 0;
    try {
        storeCellRun(doc->cells[static_cast<size_t>(column)], cells, count, &stored, measured);
    } catch (const std::bad_alloc&) {
        fitAndNameRun(doc, column, cells, stored, known);
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    return fitAndNameRun(doc, column, cells, count, known);
}

int16_t restoreCellText(TableDocument* doc, int32_t line, int32_t column, const char* bytes, int32_t length) {
    if (line < 0 || column < 0 || line >= kMaxTableLines || column >= kMaxTableColumns ||
        !recordCellUndo(doc, line, column))
        return 0;
    const char* stored = putCellText(doc, line, column, bytes, length);
    return (length > 0 && !stored) || !insideTableCellsTable(doc, line, column) ? 0 : 1;
}

int16_t setCellText(TableDocument* doc, int32_t line, int32_t column, const char* text, int16_t redraw) {
    const int32_t length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    return storeCellText(doc, line, column, text, length, redraw);
}

int16_t copyCellText(TableDocument* doc, const TableDocument* srcDoc, int32_t line, int32_t column, int32_t srcLine,
                     int32_t srcColumn, int16_t redraw) {
    // The source text may be the target cell's own, which storing frees.
    std::string text = getCellText(srcDoc, srcLine, srcColumn);
    return setCellText(doc, line, column, text.c_str(), redraw);
}

int16_t clearCell(TableDocument* doc, int32_t line, int32_t column) {
    return storeCellText(doc, line, column, "", 0, 0);
}

bool isTextUsed(const char* text) {
    for (const char* p = text; p && *p; ++p)
        if (*p != ' ') return true;
    return false;
}

int16_t isCellUsed(const TableDocument* doc, int32_t line, int32_t column) {
    return isTextUsed(getCellText(doc, line, column)) ? 1 : 0;
}

int16_t isLineUsed(const TableDocument* doc, int32_t line) {
    if (line < 0 || line >= doc->lineCount) return 0;
    for (const CellColumn& column : doc->cells)
        if (isTextUsed(cellTextAt(column, line))) return 1;
    return 0;
}

int16_t isColumnUsed(const TableDocument* doc, int32_t column) {
    if (column < 0 || column >= doc->columnCount) return 0;
    const CellColumn& cells = doc->cells[column];
    int32_t line = 0;
    for (const char* text = nextFilledCell(cells, &line); text; ++line, text = nextFilledCell(cells, &line))
        if (isTextUsed(text)) return 1;
    return 0;
}

int32_t usedLineCount(const TableDocument* doc) {
    int32_t count = 0;
    for (const CellColumn& column : doc->cells) {
        int32_t line = doc->lineCount - 1;
        for (const char* text = previousFilledCell(column, &line); text && line >= count;
             --line, text = previousFilledCell(column, &line)) {
            if (isTextUsed(text)) {
                count = line + 1;
                break;
            }
        }
    }
    return count;
}

int32_t usedColumnCount(const TableDocument* doc) {
    for (int32_t column = doc->columnCount - 1; column >= 0; --column)
        if (isColumnUsed(doc, column)) return column + 1;
    return 0;
}
