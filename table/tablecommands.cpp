// Filling a series, reformatting numbers and transposing a table.
#include "table/tablecommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/cellfitting.h"
#include "table/recordingpause.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tablerecorders.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"
#include "table/undobytes.h"
#include "text/markuptag.h"

TableCommandSettings tableCommandSettings;

namespace {

// The number of values of the series, or -1 when it never ends within the
// table (the value stops changing, or more lines than the table can have).
int32_t seriesLength(double start, double end, double step) {
    const bool ascending = start <= end;
    int32_t n = 0;
    for (double x = start; ascending ? x <= end : x >= end;) {
        if (++n > kMaxTableLines - 1) return -1;
        const double next = x + step;
        if (next == x) return -1;
        x = next;
    }
    return n;
}

// A step of 0 counts as 1; its sign follows from start and end.
double seriesStep(double start, double end, double step) {
    if (step == 0.0) step = 1.0;
    return start <= end ? std::fabs(step) : -std::fabs(step);
}

void seriesText(char* out, double x, int16_t decimals, int16_t decimalPoint) {
    const bool exponent = x != 0.0 && std::fabs(std::log10(std::fabs(x))) > 10.0;
    formatDouble(out, x, decimals, decimalPoint ? 0 : 1, exponent ? 1 : 0);
}

} // namespace

int32_t countSeriesValues(double start, double end, double step) {
    return seriesLength(start, end, seriesStep(start, end, step));
}

int16_t fillSeriesWith(TableDocument* doc, int16_t numbers, double start, double end, double step, int16_t decimals,
                       int16_t decimalPoint) {
    step = seriesStep(start, end, step);
    decimals = std::clamp<int16_t>(decimals, 0, kMaxReformatDecimals);
    const int32_t column = doc->selColumn1;
    if (column < 0 || column >= kMaxTableColumns) return 0;
    int32_t n = 12;
    if (numbers) {
        n = seriesLength(start, end, step);
        if (n < 0) {
            alertMessage(ids::table::tableTooLarge);
            return 0;
        }
    }
    if (n == 0) return 1;
    beginTableEdit(doc);
    doc->flags |= tableflag::modified;
    setTablePointer(1);
    int16_t ok = recordCellRange(doc, 1, column, n, column);
    if (!ok) alertMessage(ids::graph::outOfMemory);
    if (ok) {
        RecordingPause pause(doc);
        CellFittingScope fitting(doc);
        double x = start;
        char text[kNumberTextSize];
        for (int32_t line = 1; line <= n && ok; ++line) {
            if (numbers) {
                seriesText(text, x, decimals, decimalPoint);
                x += step;
                ok = setCellText(doc, line, column, text, 0);
            } else {
                copyResString(ids::table::firstMonthName + static_cast<StringId>(line - 1), text, sizeof text);
                ok = setCellText(doc, line, column, text, 0);
            }
        }
    }
    recordRedrawAll(doc);
    endTableEdit(doc, ids::table::fillingSeries);
    requestScrollRangeUpdate(doc);
    invalidateTableArea(doc, nullptr);
    setTablePointer(0);
    return ok;
}

int16_t reformatNumbersWith(TableDocument* doc, int16_t decimals, int16_t round, int16_t pad, int16_t comma) {
    decimals = std::clamp<int16_t>(decimals, 0, kMaxReformatDecimals);
    if (doc->lineCount < 2 || doc->columnCount < 2) return 1;
    int32_t line1 = std::min(doc->selLine1, doc->selLine2), line2 = std::max(doc->selLine1, doc->selLine2);
    int32_t column1 = std::min(doc->selColumn1, doc->selColumn2), column2 = std::max(doc->selColumn1, doc->selColumn2);
    if (line1 == line2 && column1 == column2) {
        line1 = column1 = 1;
        line2 = doc->lineCount - 1;
        column2 = doc->columnCount - 1;
    }
    line1 = std::max(line1, 0), column1 = std::max(column1, 0);
    line2 = std::min(line2, doc->lineCount - 1), column2 = std::min(column2, doc->columnCount - 1);
    if (line1 > line2 || column1 > column2) return 1;
    setTablePointer(1);
    doc->flags |= tableflag::modified;
    beginTableEdit(doc);
    int16_t ok = recordCellRange(doc, line1, column1, line2, column2);
    if (!ok) alertMessage(ids::graph::outOfMemory);
    if (ok) {
        RecordingPause pause(doc);
        CellFittingScope fitting(doc);
        std::vector<char> buffer;
        for (int32_t c = column1; c <= column2 && ok; ++c) {
            if (doc->columnRecords[c].hasFormat) continue;
            int32_t line = line1;
            for (const char* text = nextFilledCell(doc->cells[c], &line); text && line <= line2 && ok;
                 text = nextFilledCell(doc->cells[c], &line)) {
                char* plain = markupToPlainText(text);
                const char* number = plain ? plain : text;
                if (startsWithNumber(number)) {
                    // Room for the decimals, a separator, padding and a
                    // terminator beyond the text.
                    const size_t length = std::strlen(number);
                    try {
                        buffer.assign(length + kMaxReformatDecimals + 16, 0);
                    } catch (const std::bad_alloc&) {
                        ok = 0;
                    }
                    if (ok) {
                        std::memcpy(buffer.data(), number, length);
                        formatNumberText(buffer.data(), decimals, round, pad, comma, 0);
                        ok = setCellText(doc, line, c, buffer.data(), 0);
                    }
                    if (!ok) alertMessage(ids::graph::outOfMemory);
                }
                if (plain && plain != text) freeMem(plain);
                ++line;
            }
        }
    }
    endTableEdit(doc, ids::table::reformatting);
    requestScrollRangeUpdate(doc);
    invalidateTableArea(doc, nullptr);
    setTablePointer(0);
    return ok;
}

namespace {

// Records the heights of lines first..last (their records go when the
// table shrinks).
bool recordLineHeights(TableDocument* doc, int32_t first, int32_t last) {
    for (int32_t l = first; l <= last; ++l) {
        UndoBytesWriter w;
        w.putInt32(l);
        w.putInt32(lineHeight(doc, l));
        if (!recordUndoEntry(doc, tableundo::lineHeight, w.bytes.data(), w.size())) return false;
    }
    return true;
}

bool recordColumnRecordsOf(TableDocument* doc, int32_t first, int32_t last) {
    for (int32_t c = first; c <= last; ++c) {
        const ColumnRecord record = doc->columnRecords[c];
        if (!setColumnRecord(doc, c, record)) return false;
    }
    return true;
}

// A cell block of the rectangle with no texts: its replay empties the
// rectangle (and records what it held).
bool recordEmptyBlock(TableDocument* doc, int32_t lines, int32_t columns) {
    UndoBytesWriter w;
    for (const int32_t v : {0, 0, lines, columns, 0}) w.putInt32(v);
    return recordUndoEntry(doc, tableundo::cellBlock, w.bytes.data(), w.size()) != 0;
}

bool recordSize(TableDocument* doc, int32_t lines, int32_t columns) {
    UndoBytesWriter w;
    w.putInt32(lines);
    w.putInt32(columns);
    return recordUndoEntry(doc, tableundo::tableSize, w.bytes.data(), w.size()) != 0;
}

// The transposed table, made beside the table before it changes.
struct TransposedTable {
    std::vector<CellColumn> cells;
    std::vector<ColumnRecord> columnRecords;
    std::vector<LineRecord> lineRecords;
};

// Fills `out` with the table of columns x lines: line and column records stay
// with their places (as far as both shapes have them; new places get the
// default sizes), the text of line i, column j goes to line j, column i.
// Throws std::bad_alloc. False when the new places' edges would pass 32 bits.
bool makeTransposed(const TableDocument* doc, TransposedTable* out) {
    const int32_t lines = doc->lineCount, columns = doc->columnCount;
    // Column records of the new columns 0..lines-1, line records of the new
    // lines 0..columns-1.
    out->columnRecords.reserve(static_cast<size_t>(lines));
    int64_t edge = 0;
    for (int32_t k = 0; k < lines; ++k) {
        if (k < columns) {
            out->columnRecords.push_back(doc->columnRecords[k]);
            edge = doc->columnRecords[k].rightEdge;
            continue;
        }
        edge += doc->defaultColumnWidth;
        if (edge > INT32_MAX) return false;
        ColumnRecord record;
        record.rightEdge = static_cast<int32_t>(edge);
        out->columnRecords.push_back(std::move(record));
    }
    out->lineRecords.reserve(static_cast<size_t>(columns));
    edge = 0;
    for (int32_t k = 0; k < columns; ++k) {
        if (k < lines) {
            out->lineRecords.push_back(doc->lineRecords[k]);
            edge = doc->lineRecords[k].bottomEdge;
            continue;
        }
        edge += doc->defaultLineHeight;
        if (edge > INT32_MAX) return false;
        out->lineRecords.push_back(LineRecord{static_cast<int32_t>(edge), 1});
    }
    // The texts are copied in the order of the old columns, so that each new
    // column takes its cells in rising lines.
    out->cells.resize(static_cast<size_t>(lines));
    for (int32_t c = 0; c < columns; ++c) {
        int32_t line = 0;
        for (const char* text = nextFilledCell(doc->cells[c], &line); text && line < lines;
             text = nextFilledCell(doc->cells[c], &line)) {
            storeCellBytes(out->cells[static_cast<size_t>(line)], c, text, static_cast<int32_t>(std::strlen(text)));
            ++line;
        }
    }
    return true;
}

// Gives back the entries an edit gathered after the first `kept`.
void dropEntriesAfter(TableDocument* doc, int32_t kept) {
    DynArray& list = doc->undoEntries;
    while (list.count > kept) {
        freeMem(static_cast<TableUndoEntry*>(list.data)[list.count - 1].data);
        --list.count;
    }
}

} // namespace

int16_t transposeTable(TableDocument* doc) {
    const int32_t lines = doc->lineCount, columns = doc->columnCount;
    setTablePointer(1);
    beginTableEdit(doc);
    const int32_t gathered = doc->undoEntries.count;
    // Everything that can fail comes first, the table unchanged: the new
    // table is made beside it and the undo entries are recorded. Only then
    // is the new table swapped in, which cannot fail.
    TransposedTable next;
    int16_t ok = 1;
    try {
        if (!makeTransposed(doc, &next)) {
            alertMessage(ids::table::tableTooLarge);
            ok = 0;
        }
    } catch (const std::bad_alloc&) {
        alertMessage(ids::graph::outOfMemory);
        ok = 0;
    }
    if (ok && lines > 0 && columns > 0) {
        // Oldest first: the size, the records and the cells the command
        // replaces; then the new shape's rectangle as empty and the size the
        // command leaves. An undo (newest first) empties the new rectangle,
        // which grows the table to hold both shapes while the old cells and
        // records go back, and sizes it back last; the redo it records holds
        // the new cells.
        try {
            ok = recordTableSize(doc) && recordLineHeights(doc, 0, lines - 1) &&
                 recordColumnRecordsOf(doc, 0, columns - 1) && recordCellRange(doc, 0, 0, lines - 1, columns - 1) &&
                 recordEmptyBlock(doc, columns, lines) && recordSize(doc, columns, lines) && recordRedrawAll(doc);
        } catch (const std::bad_alloc&) {
            ok = 0;
        }
        if (!ok) alertMessage(ids::graph::outOfMemory);
    }
    if (!ok) {
        dropEntriesAfter(doc, gathered);
        endTableEdit(doc, kNoUndoStep);
        setTablePointer(0);
        return 0;
    }
    doc->cells.swap(next.cells);
    doc->columnRecords.swap(next.columnRecords);
    doc->lineRecords.swap(next.lineRecords);
    doc->lineCount = columns;
    doc->columnCount = lines;
    doc->selLine2 = doc->selLine1;
    doc->selColumn2 = doc->selColumn1;
    doc->flags |= tableflag::modified;
    if (doc->flags & tableflag::autoSize) {
        try {
            sizeTableToCells(doc); // its only allocation comes before it changes anything
        } catch (const std::bad_alloc&) {}
    }
    endTableEdit(doc, ids::table::columnWidth);
    requestScrollRangeUpdate(doc);
    invalidateTableArea(doc, nullptr);
    setTablePointer(0);
    return 1;
}
