// What the graph editor asks of the table windows above it: a new table
// window and the cells, column roles and selection of its table. The name
// table and the digitizer write their rows through it. The table window
// fills the table at start-up; a test installs a recorder.
#pragma once
#include <cstdint>

struct Rect;
struct TableDocument;

// Lines and columns count from 0; line 0 holds the column titles.
struct GraphTableOps {
    // Opens a new, untitled table window; its document, or null. Empty: null.
    TableDocument* (*openTableWindow)();
    // Writes the text of a cell; 1 when written. Empty: 0.
    int16_t (*setTableCell)(TableDocument* table, int32_t line, int32_t column, const char* text);
    // Gives a column a role (the column role codes of the table). Empty: 0.
    int16_t (*setColumnRole)(TableDocument* table, int32_t column, int16_t role);
    // Selects the block of cells from (line, column), lines x columns in
    // size. Empty: 0.
    int16_t (*selectTableCells)(TableDocument* table, int32_t line, int32_t column, int32_t lines, int32_t columns);
    // Sizes the table to `lines` lines and `columns` columns. Empty: 0.
    int16_t (*sizeTable)(TableDocument* table, int32_t lines, int32_t columns);
    // 1 while a table window shows `table` (the pointer is compared, never
    // followed). Empty: 0.
    int16_t (*isTableOpen)(const TableDocument* table);
    // Deletes the lines (ascending) in one edit; the lines below move up.
    // Empty: 0.
    int16_t (*deleteTableLines)(TableDocument* table, const int32_t* lines, int32_t count);
    // Places the table window's frame at `frame` (desktop pixels from the
    // top left). Empty: the window stays where it opened.
    void (*placeTableWindow)(TableDocument* table, const Rect* frame);
};

// Installs `ops` (kept, not copied); null empties every slot.
void setGraphTableOps(const GraphTableOps* ops);

// The wrappers; each answers as its slot's empty default without a table.
TableDocument* openGraphTable();
int16_t setGraphTableCell(TableDocument* table, int32_t line, int32_t column, const char* text);
int16_t setGraphTableRole(TableDocument* table, int32_t column, int16_t role);
int16_t selectGraphTableCells(TableDocument* table, int32_t line, int32_t column, int32_t lines, int32_t columns);
int16_t sizeGraphTable(TableDocument* table, int32_t lines, int32_t columns);
int16_t isGraphTableOpen(const TableDocument* table);
int16_t deleteGraphTableLines(TableDocument* table, const int32_t* lines, int32_t count);
void placeGraphTable(TableDocument* table, const Rect& frame);
