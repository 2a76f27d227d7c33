// Editing a cell in place: the document's text editor laid over the anchor
// cell, fed with the window's keys, mouse and timer, and its markup stored
// back into the cell as one table edit when the text changed.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct QplWindow;
struct QplKeyEvent;
struct QplMouseEvent;
struct TableDocument;
struct TextFormat;

// Starts editing the cell (line, column), which must be the selection's
// anchor: clear 1 starts with an empty text (a character typed over the
// cell), 0 with the cell's text. 1 when editing runs; 0 when it could not
// start (nothing changed then).
int16_t startCellEdit(QplWindow* window, int32_t line, int32_t column, int16_t clear);
// Ends editing and stores the text into the anchor cell: one undo step
// "Cell text" when the text differs from what the cell held, none
// otherwise. Nothing happens when no cell is edited.
void finishCellEdit(QplWindow* window);
// Ends editing without storing: the cell keeps the text it had, and no
// undo step is made. Nothing happens when no cell is edited.
void cancelCellEdit(QplWindow* window);
// 1 while a cell of the document is edited.
bool isEditingCell(const TableDocument* doc);

// The format in which a cell's text is edited and written: the table's cell
// style, line spacing 0, right-aligned for data cells and left-aligned in
// line 0 and column 0.
void cellEditFormat(const TableDocument* doc, int32_t line, int32_t column, TextFormat* out);

// The editor's share of the window's messages while a cell is edited.
// Paints the editor into the update rectangle.
void paintCellEditor(QplWindow* window, const Rect* update);
// A key the table leaves to the editor: characters in the cell format,
// Ctrl+Enter as a plain Enter, a character the code page lacks refused
// with a message. 1 when the editor took it.
int16_t sendKeyToCellEditor(QplWindow* window, const QplKeyEvent* event);
int16_t sendMouseToCellEditor(QplWindow* window, const QplMouseEvent* event);
int16_t sendMoveToCellEditor(QplWindow* window, const QplMouseEvent* event);
// A character typed that the table's character set (code page 850) lacks:
// nothing is entered, and the user is told why: once while a cell is edited,
// and once between edits.
void tellCharacterNotTyped();
// The editor's timer step (caret blink, auto-scroll of its selection).
void tickCellEditor(QplWindow* window);
