// What the table model asks of the window that shows a table and of the
// program around it: one table of operations, installed by the table window
// module at start-up (tests install recorders). The model calls it only
// through the wrappers below, which supply the default of an empty slot.
// Every slot gets the document; the window that shows it is the document's
// `window`, and for a document without window (the clipboard table) the
// window's slots (redraw, scroll range, undo list, layout) are not called.
#pragma once
#include <cstdint>
#include <string>

#include "framework/base/rect.h"
#include "framework/base/stringid.h"

struct TableDocument;
struct ImportOptions;

// Parts of the window that the model redraws (tableAreaRect): a cell, a
// line, a column's header, the role band of a column's header, the column
// headers and data right of a column's left edge, the line headers and data
// below a line's top edge.
enum class TableArea : int16_t { cell, line, columnHeader, columnRoleBand, columnsFrom, linesFrom };

struct TableWindowOps {
    // Schedules a redraw of a client rectangle of the document's window, or
    // of the whole client for null. Empty: nothing is redrawn.
    void (*invalidate)(TableDocument* doc, const Rect* area);
    // The client rectangle of a part of the table; 0 when the view cannot
    // say. Empty: 0, so the whole client is redrawn instead.
    int16_t (*areaRect)(const TableDocument* doc, TableArea area, int32_t line, int32_t column, Rect* out);
    // Updates the window's scroll range after the table's size changed.
    // Empty: nothing.
    void (*updateScrollRange)(TableDocument* doc);
    // Lays out a rich cell text in the table's cell style without wrapping
    // (the text engine, in the document's context); 1 with width and height
    // in pixels, 0 on failure. Empty: 0, so the plain width is used.
    int16_t (*measureMarkup)(const TableDocument* doc, const char* markup, int32_t* width, int32_t* height);
    // Sets the mouse pointer (0 arrow, 1 wait). Empty: nothing.
    void (*setPointer)(int16_t shape);
    // The window's undo list: puts a step record at its front (1), or 0 when
    // the list cannot grow. Empty: 0, so the step is not made and its
    // entries stay gathered in the document.
    int16_t (*pushUndoEntry)(TableDocument* doc, void* record, StringId menuText, int16_t newAction);
    // Releases every entry of the window's undo list. Empty: nothing.
    void (*clearUndoList)(TableDocument* doc);
    // Memory held by the records of the window's undo list. Empty: nothing.
    void (*addUndoBytes)(TableDocument* doc, int32_t bytes);
    void (*subUndoBytes)(TableDocument* doc, int32_t bytes);
    // Recomputes the view's layout metrics after the table font changed.
    // Empty: nothing, the metrics stay.
    void (*relayout)(TableDocument* doc);
    // Publishes a document's colour model as the program's current one.
    // Empty: nothing.
    void (*setColourModel)(int16_t model);
    // Imports a file into the document's table under the options (the table
    // import): with redraw the window is repainted, with ownEditGroup the
    // import is one undoable edit, with label the imported columns are
    // finished (titles from the file name, cursor, roles); clipboard marks
    // data pasted from the clipboard, whose work file has no name of its own
    // and never labels a column. Empty: nothing is imported, the table
    // stays as it was (0).
    int16_t (*importTableFile)(TableDocument* doc, const char* path, const char* optionString, ImportOptions* options,
                               int16_t redraw, int16_t ownEditGroup, int16_t label, int16_t clipboard);
    // Inserts the cells of a table document (QTF) at the cursor, as one
    // undoable edit with ownEditGroup; repaints with redraw. Empty: the
    // filled cells are copied in at the cursor by the window's own drop.
    int16_t (*insertTableFile)(TableDocument* doc, const char* path, int16_t redraw, int16_t ownEditGroup);
    // The client rectangle of the document's window in screen pixels, x and y
    // from the top left of the screen. Empty: 0, so a table file records a
    // rectangle of width 0 (the window is then left where it is on reading).
    int16_t (*getClientRect)(const TableDocument* doc, Rect* out);
    // Moves and sizes the window so that its client area is the rectangle
    // (screen pixels from the top left). Empty: nothing.
    void (*setClientRect)(TableDocument* doc, const Rect* area);
    // The screen's width and height in pixels; 0 when unknown. Empty: 0, so
    // a rectangle read from a file is not applied.
    int16_t (*getScreenSize)(int32_t* width, int32_t* height);
    // Adds a saved document's path to the program's recent-file list.
    // Empty: nothing.
    void (*noteRecentFile)(const char* path);
    // Opens a table file (an import option text for foreign files) in a
    // new window with the open flags (bit 1: hidden, never an empty window
    // reused) and answers its document, or null. Empty: the file is read
    // into a new hidden document without window (QTF and older table files
    // read, other files through the import), which destroyTable frees.
    TableDocument* (*openTableWindow)(const char* path, const char* options, int16_t flags);
    // Destroys the window of a document that openTableWindow answered,
    // with its document. Empty: the document is freed.
    void (*destroyTable)(TableDocument* doc);
    // The documents of the open table windows in turn: the first for null,
    // the next after `after`, null at the end. Empty: there are none.
    TableDocument* (*nextOpenTable)(const TableDocument* after);
    // 1 when the document's window belongs to a REXX macro or a pipe
    // session (no questions are asked for it). Empty: 0.
    int16_t (*isRemotelyOwned)(const TableDocument* doc);
    // Shows a formula that does not compile with the caret at `position`.
    // Empty: an error box with the formula, the position and the message.
    void (*showFormulaError)(const char* text, int32_t position, int16_t errorCode);
    // Asks for a column-role pattern (257 bytes, in/out) and its options:
    // from the left, and only the selected columns. 1 when confirmed.
    // Empty: 0, so nothing is applied.
    int16_t (*askRolePattern)(TableDocument* doc, char* pattern, int16_t* fromLeft, int16_t* useSelection);
};

// Installs the operations (kept, not copied); null removes them.
void setTableWindowOps(const TableWindowOps* ops);

void invalidateTableArea(TableDocument* doc, const Rect* area);
int16_t tableAreaRect(const TableDocument* doc, TableArea area, int32_t line, int32_t column, Rect* out);
void requestScrollRangeUpdate(TableDocument* doc);
int16_t measureTableMarkup(const TableDocument* doc, const char* markup, int32_t* width, int32_t* height);
void setTablePointer(int16_t shape);
int16_t pushTableUndoEntry(TableDocument* doc, void* record, StringId menuText, int16_t newAction);
void clearTableUndoList(TableDocument* doc);
void addTableUndoBytes(TableDocument* doc, int32_t bytes);
void subTableUndoBytes(TableDocument* doc, int32_t bytes);
void relayoutTable(TableDocument* doc);
void publishColourModel(int16_t model);
int16_t getTableClientRect(const TableDocument* doc, Rect* out);
void setTableClientRect(TableDocument* doc, const Rect* area);
int16_t getTableScreenSize(int32_t* width, int32_t* height);
void noteRecentTableFile(const char* path);
TableDocument* openTableForLink(const char* path, const char* options, int16_t flags);
void destroyOpenedTable(TableDocument* doc);
TableDocument* nextOpenTable(const TableDocument* after);
int16_t isTableRemotelyOwned(const TableDocument* doc);
// Shows a formula error, or keeps it in the innermost FormulaErrorCatch.
void showFormulaError(const char* text, int32_t position, int16_t errorCode);
// `FormulaErrorCatch`: while one is alive (main thread, in the scope of a
// request of another program), a formula error is kept in it instead of
// shown in a box that would wait for a user who is not there; the first
// error of the scope is kept.
struct FormulaErrorCatch {
    FormulaErrorCatch();
    ~FormulaErrorCatch();
    FormulaErrorCatch(const FormulaErrorCatch&) = delete;
    FormulaErrorCatch& operator=(const FormulaErrorCatch&) = delete;
    int16_t errorCode = 0; // 0: none caught
    int32_t position = 0;
    std::string formula;
    FormulaErrorCatch* outer = nullptr;
};
int16_t askTableRolePattern(TableDocument* doc, char* pattern, int16_t* fromLeft, int16_t* useSelection);
// The insertTableFile slot; -1 when it is empty (the caller inserts itself).
int16_t runTableInsert(TableDocument* doc, const char* path, int16_t redraw, int16_t ownEditGroup);
int16_t runTableImport(TableDocument* doc, const char* path, const char* optionString, ImportOptions* options,
                       int16_t redraw, int16_t ownEditGroup, int16_t label = 0, int16_t clipboard = 0);
