// Dispatch to the host operations of the table model, with the defaults of
// empty slots.
#include "table/tablehost.h"

namespace {
// The one piece of state behind all wrappers here. setTableHost stores the pointer without copying
// the table, so the installed table must stay alive while it is in use. Each wrapper looks its
// slot up again through host(), so another installation takes effect from the next call.
const TableHost* installed = nullptr;

const TableHost& host() {
    // With nothing installed this table of null slots stands in, so the wrappers need to test only
    // their slot and not the table pointer.
    static const TableHost none{};
    return installed ? *installed : none;
}
} // namespace

void setTableHost(const TableHost* h) { installed = h; }

TableDocument* tableDocumentOf(QplWindow* window) {
    // A null window is answered here without asking the host; the other wrappers pass their window
    // on unchecked.
    return window && host().documentOf ? host().documentOf(window) : nullptr;
}

void invalidateTableArea(QplWindow* window, const Rect* area) {
    if (host().invalidate) host().invalidate(window, area);
}

int16_t tableAreaRect(QplWindow* window, TableArea area, int32_t line, int32_t column, Rect* out) {
    // With an empty slot `out` is not written, so a caller must test the result before it reads
    // the rectangle, as redrawFrom in the table geometry does.
    return host().areaRect ? host().areaRect(window, area, line, column, out) : 0;
}

void requestScrollRangeUpdate(QplWindow* window) {
    if (host().updateScrollRange) host().updateScrollRange(window);
}

int16_t measureTableMarkup(QplWindow* window, const char* markup, int32_t* width, int32_t* height) {
    return host().measureMarkup ? host().measureMarkup(window, markup, width, height) : 0;
}

void setTablePointer(int16_t shape) {
    if (host().setPointer) host().setPointer(shape);
}

int16_t pushTableUndoEntry(QplWindow* window, void* record, StringId menuText, int16_t newAction) {
    return host().pushUndoEntry ? host().pushUndoEntry(window, record, menuText, newAction) : 0;
}

void clearTableUndoList(QplWindow* window) {
    if (host().clearUndoList) host().clearUndoList(window);
}

void addTableUndoBytes(QplWindow* window, int32_t bytes) {
    if (host().addUndoBytes) host().addUndoBytes(window, bytes);
}

void subTableUndoBytes(QplWindow* window, int32_t bytes) {
    if (host().subUndoBytes) host().subUndoBytes(window, bytes);
}

void relayoutTable(QplWindow* window) {
    if (host().relayoutTable) host().relayoutTable(window);
}

void publishColourModel(int16_t model) {
    if (host().setColourModel) host().setColourModel(model);
}

int16_t runTableImport(QplWindow* window, const char* path, const char* optionString,
                       ImportOptions* options, int16_t redraw, int16_t ownEditGroup) {
    return host().importTableFile
               ? host().importTableFile(window, path, optionString, options, redraw, ownEditGroup)
               : 0;
}
