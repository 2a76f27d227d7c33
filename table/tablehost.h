// What the table model asks of the window that shows a table and of the
// program around it: one table of operations, installed once by the table
// module (tests install doubles). Every call goes through the wrappers below,
// which supply the default of an empty slot.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "framework/base/stringid.h"

struct QplWindow;
struct TableDocument;
struct ImportOptions;

// Parts of the window that the model redraws (tableAreaRect): a cell, a
// line, a column's header, the role band of a column's header, the column
// headers and data right of a column's left edge, the line headers and data
// below a line's top edge.
enum class TableArea : int16_t { cell, line, columnHeader, columnRoleBand, columnsFrom, linesFrom };

struct TableHost {
    // The document shown by a table window (its user data). Required.
    TableDocument* (*documentOf)(QplWindow* window);
    // Schedules a redraw of a client rectangle, or of the whole client for
    // null. Empty: nothing is redrawn.
    void (*invalidate)(QplWindow* window, const Rect* area);
    // The client rectangle of a part of the table; 0 when the view cannot
    // say. Empty: the whole client is redrawn instead.
    int16_t (*areaRect)(QplWindow* window, TableArea area, int32_t line, int32_t column, Rect* out);
    // Updates the scroll range after the table's size changed. Empty: nothing.
    void (*updateScrollRange)(QplWindow* window);
    // Lays out a rich cell text in the table's cell style without wrapping
    // (the text engine); 1 with width and height in pixels, 0 on failure.
    // Empty: 0, so the plain width is used.
    int16_t (*measureMarkup)(QplWindow* window, const char* markup, int32_t* width, int32_t* height);
    // Sets the mouse pointer (0 arrow, 1 wait). Empty: nothing.
    void (*setPointer)(int16_t shape);
    // The window's undo list: puts a step record at its front (1), or 0 when
    // the list cannot grow. Empty: 0.
    int16_t (*pushUndoEntry)(QplWindow* window, void* record, StringId menuText, int16_t newAction);
    // Releases every entry of the window's undo list. Empty: nothing.
    void (*clearUndoList)(QplWindow* window);
    // Memory held by the window's undo records. Empty: nothing.
    void (*addUndoBytes)(QplWindow* window, int32_t bytes);
    void (*subUndoBytes)(QplWindow* window, int32_t bytes);
    // Recomputes the layout metrics after the table font changed (the view).
    // Empty: nothing.
    void (*relayoutTable)(QplWindow* window);
    // Publishes the document's colour model as the program's current one.
    // Empty: nothing.
    void (*setColourModel)(int16_t model);
    // Imports a file into the window's table under the options (the table
    // import). Empty: 0.
    int16_t (*importTableFile)(QplWindow* window, const char* path, const char* optionString,
                               ImportOptions* options, int16_t redraw, int16_t ownEditGroup);
};

// Installs the host operations (the table keeps the pointer); null removes them.
void setTableHost(const TableHost* host);

TableDocument* tableDocumentOf(QplWindow* window);
void invalidateTableArea(QplWindow* window, const Rect* area);
int16_t tableAreaRect(QplWindow* window, TableArea area, int32_t line, int32_t column, Rect* out);
void requestScrollRangeUpdate(QplWindow* window);
int16_t measureTableMarkup(QplWindow* window, const char* markup, int32_t* width, int32_t* height);
void setTablePointer(int16_t shape);
int16_t pushTableUndoEntry(QplWindow* window, void* record, StringId menuText, int16_t newAction);
void clearTableUndoList(QplWindow* window);
void addTableUndoBytes(QplWindow* window, int32_t bytes);
void subTableUndoBytes(QplWindow* window, int32_t bytes);
void relayoutTable(QplWindow* window);
void publishColourModel(int16_t model);
int16_t runTableImport(QplWindow* window, const char* path, const char* optionString,
                       ImportOptions* options, int16_t redraw, int16_t ownEditGroup);
