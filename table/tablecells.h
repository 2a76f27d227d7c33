// The cells of a table: reading, storing with automatic sizing and naming,
// and the used area.
#pragma once
#include <cstdint>

struct QplWindow;
struct TableDocument;

// The text of a cell; the empty text for an empty cell or indices outside
// the table. Never null; valid until the cell changes.
const char* getCellText(QplWindow* window, int32_t line, int32_t column);
const char* readCellText(const TableDocument* doc, int32_t line, int32_t column);

// Stores a copy of `length` bytes (plus a NUL) as the cell's text, growing the
// table when the cell lies outside it; a length of 0 or less empties the
// cell. Returns the new text, or null: for an empty cell, a negative index,
// a failed growth, or lack of memory (alert). Records nothing, sizes nothing.
char* putCellText(TableDocument* doc, int32_t line, int32_t column, const char* bytes, int32_t length);

// The editing entry point: records the old text for undo, stores the new one,
// sizes the column and line to it (automatic sizing) and names the line and
// column when they have no name yet (automatic naming). 1, or 0 on failure
// (negative index, table too large, lack of memory).
int16_t storeCellText(QplWindow* window, int32_t line, int32_t column, const char* bytes, int32_t length,
                      int16_t redraw);
// What the replay of a recorded cell text does: records the current text,
// stores the recorded one and, with automatic sizing, fits the line's height
// to its texts again. Column widths and names are not touched: their own
// undo entries restore them. 1, or 0 on failure.
int16_t restoreCellText(QplWindow* window, int32_t line, int32_t column, const char* bytes, int32_t length);
// storeCellText of a NUL-terminated text; null empties the cell.
int16_t setCellText(QplWindow* window, int32_t line, int32_t column, const char* text, int16_t redraw);
// setCellText of a cell of another (or the same) table.
int16_t copyCellText(QplWindow* window, QplWindow* srcWindow, int32_t line, int32_t column, int32_t srcLine,
                     int32_t srcColumn, int16_t redraw);
// storeCellText of the empty text, without redraw.
int16_t clearCell(QplWindow* window, int32_t line, int32_t column);

// 1 when the cell holds a character other than a blank.
int16_t isCellUsed(QplWindow* window, int32_t line, int32_t column);
int16_t isLineUsed(QplWindow* window, int32_t line);
int16_t isColumnUsed(QplWindow* window, int32_t column);
// Index of the last used line / column plus 1; 0 without used cells.
int32_t usedLineCount(QplWindow* window);
int32_t usedColumnCount(QplWindow* window);
// The same on a document.
bool isTextUsed(const char* text);
int16_t isDocColumnUsed(const TableDocument* doc, int32_t column);
