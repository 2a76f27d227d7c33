// The table window's slots of the model's operations, of the graph editor's
// table operations and of the shell.
#include "table/window/tablewindowservices.h"

#include "framework/base/rect.h"
#include "framework/windows/canvas.h"
#include "framework/windows/pointers.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "graph/editor/graphtableops.h"
#include "graph/editor/graphwindow.h"
#include "table/columnroles.h"
#include "table/linesetdeletion.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/window/formulaeditor.h"
#include "table/window/rolepatterndialog.h"
#include "table/window/tablehostops.h"
#include "table/window/tableopen.h"
#include "table/window/tablewindowframe.h"
#include "table/window/tableviewops.h"

namespace {

void setTableWindowPointer(int16_t shape) { setPointer(shape); }

// The record comes back to the handler in the undo, redo and release messages, where undoMessage
// casts it to TableUndoStep. Nothing of another type may be pushed through this slot.
int16_t pushWindowUndoEntry(TableDocument* doc, void* record, StringId menuText, int16_t newAction) {
    return pushUndoEntry(doc->window, UndoEntry{record, menuText}, newAction) ? 1 : 0;
}
void clearWindowUndoList(TableDocument* doc) { clearUndoList(doc->window); }
void addWindowUndoBytes(TableDocument* doc, int32_t bytes) { addUndoBytes(doc->window, bytes); }
void subWindowUndoBytes(TableDocument* doc, int32_t bytes) { subUndoBytes(doc->window, bytes); }

// The program's current colour model is the one its graph windows publish.
void setCurrentColourModel(int16_t model) {
    const GraphServiceOps* ops = getGraphServiceOps();
    // Without installed graph operations, or with this slot empty, the model is simply not passed
    // on.
    if (ops && ops->setCurrentColourModel) ops->setCurrentColourModel(model);
}

// A document window's client rectangle is kept in desktop pixels from the
// top left, as table files store it.
int16_t getWindowClientRect(const TableDocument* doc, Rect* out) {
    *out = doc->window->client;
    // The rectangle is written in either case; 0 tells the caller that it has no area and should
    // not be used.
    return out->w > 0 && out->h > 0 ? 1 : 0;
}
void setWindowClientRect(TableDocument* doc, const Rect* area) { setWindowRect(doc->window, area); }

int16_t getScreenSize(int32_t* width, int32_t* height) {
    int16_t w = 0, h = 0;
    // A null window asks for the size of the screen. The call fills 16-bit values, hence the
    // locals that are widened for the caller.
    getWindowSize(nullptr, &w, &h);
    *width = w;
    *height = h;
    return w > 0 && h > 0 ? 1 : 0;
}

// The window is looked up by path, so the document must already carry this path through
// setTablePath; otherwise a null window is handed on.
void noteRecentFile(const char* path) { addRecentTableFile(findTableWindowByPath(path), path); }

TableDocument* openLinkedTable(const char* path, const char* options, int16_t flags) {
    // A failed opening gives a null window, which tableDocumentOf turns into a null document.
    return tableDocumentOf(openTableWindow(path, options, 0, flags));
}

// A linked table's window is hidden and its document unchanged: both go
// without a question.
void destroyLinkedTable(TableDocument* doc) {
    // The window owns its document and discardTableWindow frees both. Only a document that has no
    // window is deleted directly; doing both would free it twice.
    if (doc->window)
        discardTableWindow(doc->window);
    else
        deleteTableDocument(doc);
}

// Steps through the windows rather than a list of documents, so the order is that of the window
// library.
TableDocument* nextOpenTableDocument(const TableDocument* after) {
    return tableDocumentOf(nextTableWindow(after ? after->window : nullptr));
}

// Windows of macros and pipe sessions are asked no questions.
int16_t isRemotelyOwned(const TableDocument* doc) { return doc->window && doc->window->ownerTag != 0 ? 1 : 0; }

TableDocument* openNewGraphTable() { return tableDocumentOf(openTableWindow("", "", 0, 0)); }

int16_t setGraphTableCellText(TableDocument* table, int32_t line, int32_t column, const char* text) {
    return setCellText(table, line, column, text, 1);
}

// A column beyond the table is made first, as a cell written there would.
int16_t setGraphTableColumnRole(TableDocument* table, int32_t column, int16_t role) {
    if (column < 0 || !growTableToHold(table, 0, column)) return 0;
    requestScrollRangeUpdate(table);
    return setColumnRole(table, column, role, 1);
}

// The block becomes the selection, the table grown to hold it.
int16_t selectGraphTableBlock(TableDocument* table, int32_t line, int32_t column, int32_t lines, int32_t columns) {
    if (line < 0 || column < 0 || lines < 1 || columns < 1) return 0;
    const int32_t lastLine = line + lines - 1, lastColumn = column + columns - 1;
    // The table grows before the selection is touched, so a failure leaves the old selection as it
    // was.
    if (!growTableToHold(table, lastLine, lastColumn)) return 0;
    requestScrollRangeUpdate(table);
    table->selLine1 = line;
    table->selColumn1 = column;
    table->selLine2 = lastLine;
    table->selColumn2 = lastColumn;
    // The selection fields are written directly, so the redraw that shows the new block has to be
    // requested here.
    invalidateTableArea(table, nullptr);
    return 1;
}

int16_t sizeGraphTableTo(TableDocument* table, int32_t lines, int32_t columns) {
    return resizeTableWindow(table, lines, columns);
}

// The pointer is only compared and never followed, so a graph window may ask about a table that
// has been closed since.
int16_t isGraphTableShown(const TableDocument* table) {
    for (QplWindow* w = nextTableWindow(nullptr); w; w = nextTableWindow(w))
        if (tableDocumentOf(w) == table) return 1;
    return 0;
}

int16_t deleteGraphTableLineSet(TableDocument* table, const int32_t* lines, int32_t count) {
    const int16_t done = deleteLineSet(table, lines, count);
    // Requested whether or not the deletion succeeded; the result of the deletion is what the
    // caller gets.
    requestScrollRangeUpdate(table);
    return done;
}

void placeGraphTableFrame(TableDocument* table, const Rect* frame) {
    if (!table->window) return;
    Rect client{};
    // The caller gives the outer frame, while setWindowRect takes the client area, so title bar
    // and borders are taken off first, as in cascadeClient.
    calcFrameRect(table->window, frame, &client, 1);
    setWindowRect(table->window, &client);
}

// Slots not named here are null until tableWindowServices fills them. The designated initializers
// must follow the order in which the structure declares its members.
const TableWindowOps kWindowServices{
    // invalidate, areaRect, updateScrollRange, measureMarkup and relayout
    // belong to the table view (fillTableViewOps).
    .setPointer = setTableWindowPointer,    .pushUndoEntry = pushWindowUndoEntry,
    .clearUndoList = clearWindowUndoList,   .addUndoBytes = addWindowUndoBytes,
    .subUndoBytes = subWindowUndoBytes,     .setColourModel = setCurrentColourModel,
    .getClientRect = getWindowClientRect,   .setClientRect = setWindowClientRect,
    .getScreenSize = getScreenSize,         .noteRecentFile = noteRecentFile,
    .openTableWindow = openLinkedTable,     .destroyTable = destroyLinkedTable,
    .nextOpenTable = nextOpenTableDocument, .isRemotelyOwned = isRemotelyOwned,
    .showFormulaError = runFormulaErrorBox, .askRolePattern = askRolePatternInDialog,
};

} // namespace

// The complete table is built once, on the first call, from a copy of the constant one plus the
// view's slots. Being static it outlives the call, so the pointer may be kept.
const TableWindowOps* tableWindowServices() {
    static const TableWindowOps ops = [] {
        TableWindowOps all = kWindowServices;
        fillTableViewOps(&all);
        return all;
    }();
    return &ops;
}

// The extern declaration in the header gives this constant external linkage; without that include
// it would be private to this source.
const GraphTableOps kGraphTableServices{
    .openTableWindow = openNewGraphTable,
    .setTableCell = setGraphTableCellText,
    .setColumnRole = setGraphTableColumnRole,
    .selectTableCells = selectGraphTableBlock,
    .sizeTable = sizeGraphTableTo,
    .isTableOpen = isGraphTableShown,
    .deleteTableLines = deleteGraphTableLineSet,
    .placeTableWindow = placeGraphTableFrame,
};

int16_t openTableFromShell(const char* path) { return openTableWindow(path, "", 0, 0) ? 1 : 0; }

// The name is the document's own buffer, not a copy: it changes with setTablePath and is invalid
// once the document is deleted.
const char* tableWindowFileName(const QplWindow* window) {
    const TableDocument* doc = tableDocumentOf(window);
    return doc ? doc->path : nullptr;
}
