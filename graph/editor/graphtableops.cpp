// The graph editor's calls to the table windows, with their empty defaults.
#include "graph/editor/graphtableops.h"

namespace {

// Global: the table window's operations, installed once at start-up.
const GraphTableOps* tableOps = nullptr;

} // namespace

// The pointer is kept for all later calls, so the table it points to must outlive them. Installing
// again replaces the earlier table.
void setGraphTableOps(const GraphTableOps* ops) { tableOps = ops; }

// The installed table is tested before its slot, so a table with some slots empty is allowed: a
// missing slot just gives the default.
TableDocument* openGraphTable() {
    return tableOps && tableOps->openTableWindow ? tableOps->openTableWindow() : nullptr;
}

// Null text is passed on as an empty string, so a slot need not handle null.
int16_t setGraphTableCell(TableDocument* table, int32_t line, int32_t column, const char* text) {
    if (!table || !tableOps || !tableOps->setTableCell) return 0;
    return tableOps->setTableCell(table, line, column, text ? text : "");
}

int16_t setGraphTableRole(TableDocument* table, int32_t column, int16_t role) {
    if (!table || !tableOps || !tableOps->setColumnRole) return 0;
    return tableOps->setColumnRole(table, column, role);
}

int16_t selectGraphTableCells(TableDocument* table, int32_t line, int32_t column, int32_t lines, int32_t columns) {
    if (!table || !tableOps || !tableOps->selectTableCells) return 0;
    return tableOps->selectTableCells(table, line, column, lines, columns);
}

int16_t sizeGraphTable(TableDocument* table, int32_t lines, int32_t columns) {
    if (!table || !tableOps || !tableOps->sizeTable) return 0;
    return tableOps->sizeTable(table, lines, columns);
}

int16_t isGraphTableOpen(const TableDocument* table) {
    if (!table || !tableOps || !tableOps->isTableOpen) return 0;
    return tableOps->isTableOpen(table);
}

// A count of zero or less ends here, before the slot could read `lines`.
int16_t deleteGraphTableLines(TableDocument* table, const int32_t* lines, int32_t count) {
    if (!table || count <= 0 || !tableOps || !tableOps->deleteTableLines) return 0;
    return tableOps->deleteTableLines(table, lines, count);
}

// The slot receives the address of the caller's rectangle, which is never null but is only
// guaranteed to last for the call.
void placeGraphTable(TableDocument* table, const Rect& frame) {
    if (table && tableOps && tableOps->placeTableWindow) tableOps->placeTableWindow(table, &frame);
}
