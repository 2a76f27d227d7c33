// The extent of a table's selection that a chart copies.
#include <algorithm>

#include "chart/model/chartdatafile.h"
#include "table/cellstore.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablelines.h"

namespace {

bool takesLine(const TableDocument* table, int32_t line, int16_t allColumns) {
    return allColumns || isChosenLineSelected(table, line);
}

// Widens [*first, *last] by the lines of the column that are taken and hold
// a used cell, visiting only the column's filled cells outside the extent.
void widenByColumn(const TableDocument* table, int32_t column, int32_t from, int32_t to, int16_t allColumns,
                   int32_t* first, int32_t* last) {
    const CellColumn& cells = table->cells[column];
    const int32_t topEnd = *first < 0 ? to : std::min(to, *first - 1);
    int32_t line = from;
    for (const char* text = nextFilledCell(cells, &line); text && line <= topEnd;
         ++line, text = nextFilledCell(cells, &line)) {
        if (isTextUsed(text) && takesLine(table, line, allColumns)) {
            *first = line;
            if (*last < 0) *last = line;
            break;
        }
    }
    // Still negative means that neither this column nor an earlier one offered a line, so the
    // search from the bottom would find nothing either.
    if (*first < 0) return;
    const int32_t bottomEnd = std::max(from, *last + 1);
    line = to;
    for (const char* text = previousFilledCell(cells, &line); text && line >= bottomEnd;
         --line, text = line >= 0 ? previousFilledCell(cells, &line) : nullptr) {
        if (isTextUsed(text) && takesLine(table, line, allColumns)) {
            *last = line;
            break;
        }
    }
}

} // namespace

TableRange getTableSelectionRange(const TableDocument* table, int16_t requireUsed, int16_t allColumns,
                                  int16_t withLines) {
    TableRange range{0, -1, -1, -1, -1, 0, 0};
    if (!table) return range;
    int32_t from = 1, to = table->lineCount - 1;
    if (!allColumns) {
        // The two selection ends may come in either order, so they are sorted first and then cut
        // to the table's lines.
        from = std::max(from, std::min(table->selLine1, table->selLine2));
        to = std::min(to, std::max(table->selLine1, table->selLine2));
    }
    for (int32_t column = 1; column < table->columnCount; ++column) {
        if (!allColumns) {
            const ColumnRecord& record = table->columnRecords[column];
            if (!isColumnSelected(table, column) || record.roleKind == 0) continue;
            if (requireUsed && !isColumnUsed(table, column)) continue;
        }
        if (range.firstColumn < 0) range.firstColumn = column;
        range.lastColumn = column;
        range.maxOrdinal = std::max(range.maxOrdinal, table->columnRecords[column].roleOrdinal);
        // Skipped columns can lie between firstColumn and lastColumn, so this count may be smaller
        // than their span.
        ++range.columnCount;
        if (withLines && from <= to)
            widenByColumn(table, column, from, to, allColumns, &range.firstLine, &range.lastLine);
    }
    if (withLines && range.firstLine > 0) {
        for (int32_t line = range.firstLine; line <= range.lastLine; ++line)
            if (isChosenLineSelected(table, line)) ++range.lineCount;
    }
    return range;
}
