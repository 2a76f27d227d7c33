// The cells of a table: reading, storing with automatic sizing and naming,
// and the used area.
#pragma once
#include <cstdint>

struct CellBytes;
struct TableDocument;

// The text of a cell; the empty text for an empty cell, indices outside the
// table or a null document. Never null; valid until the cell changes.
const char* getCellText(const TableDocument* doc, int32_t line, int32_t column);

// Stores a copy of `length` bytes (plus a NUL) as the cell's text, growing the
// table when the cell lies outside it; a length of 0 or less empties the
// cell. Returns the new text, or null: for an empty cell, a negative index,
// a failed growth, or lack of memory (alert). Records nothing, sizes nothing.
char* putCellText(TableDocument* doc, int32_t line, int32_t column, const char* bytes, int32_t length);

// The editing entry point: records the old text for undo, stores the new one,
// sizes the column and line to it (automatic sizing) and names the line and
// column when they have no name yet (automatic naming). 1, or 0 on failure
// (negative index, table too large, lack of memory).
int16_t storeCellText(TableDocument* doc, int32_t line, int32_t column, const char* bytes, int32_t length,
                      int16_t redraw);
// What the replay of a recorded cell text does: records the current text and
// stores the recorded one. Sizes and names are not touched: the undo entries
// of column widths, line heights and name cells restore them exactly. 1, or
// 0 on failure.
int16_t restoreCellText(TableDocument* doc, int32_t line, int32_t column, const char* bytes, int32_t length);
// storeCellText (without redraw) of each cell of a run of one column, in
// order. A run whose lines rise inside the table, with no undo to record
// and automatic sizing (when on) gathered by a bulk fill (CellFittingScope),
// is stored a page at a time and its column named once; any other run goes
// cell by cell. The table comes out as the cell by cell storing leaves it.
// 1, or 0 when a cell could not be stored: the cells before it are stored,
// sized and named (lack of memory alerts).
int16_t storeColumnCells(TableDocument* doc, int32_t column, const CellBytes* cells, int32_t count);
// storeCellText of a NUL-terminated text; null empties the cell.
int16_t setCellText(TableDocument* doc, int32_t line, int32_t column, const char* text, int16_t redraw);
// setCellText of a cell of another (or the same) table.
int16_t copyCellText(TableDocument* doc, const TableDocument* srcDoc, int32_t line, int32_t column, int32_t srcLine,
                     int32_t srcColumn, int16_t redraw);
// storeCellText of the empty text, without redraw.
int16_t clearCell(TableDocument* doc, int32_t line, int32_t column);

// 1 when the text holds a character other than a blank.
bool isTextUsed(const char* text);
// 1 when the cell / any cell of the line or column is used.
int16_t isCellUsed(const TableDocument* doc, int32_t line, int32_t column);
int16_t isLineUsed(const TableDocument* doc, int32_t line);
int16_t isColumnUsed(const TableDocument* doc, int32_t column);
// Index of the last used line / column plus 1; 0 without used cells.
int32_t usedLineCount(const TableDocument* doc);
int32_t usedColumnCount(const TableDocument* doc);
