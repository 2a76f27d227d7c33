// The editor's table as the element classes reach it, with the defaults of
// empty slots.
#include "graph/model/grapheditorops.h"

#include "graph/model/element.h"
#include "graph/model/graphdocument.h"

namespace {

// Global: the graph editor's table, installed at start-up.
const GraphEditorOps* editorOps = nullptr;

} // namespace

// Each wrapper below reads this pointer anew at every call, so a new or removed table takes effect
// at the next call, and the table must outlive the time it is installed.
void setGraphEditorOps(const GraphEditorOps* ops) { editorOps = ops; }

int16_t startCreationTool(GraphDocument* d, uint8_t type, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    // Both the table and its slot are tested, so a table may fill just some of its slots;
    // zero-initialised slots count as empty.
    if (!editorOps || !editorOps->startCreationTool) return 0;
    return editorOps->startCreationTool(d, type, mode, x, y, minimumSize);
}

int16_t snapEditorPoint(GraphDocument* d, Point* point, const Point* from) {
    if (!editorOps || !editorOps->snapPoint) return 0;
    return editorOps->snapPoint(d, point, from);
}

// The steps are cleared before the table is looked at, so a caller can use dx and dy even when the
// result is 0. Both pointers must therefore be valid.
int16_t checkEditorAutoScroll(GraphDocument* d, int32_t x, int32_t y, int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    if (!editorOps || !editorOps->checkAutoScroll) return 0;
    return editorOps->checkAutoScroll(d, x, y, dx, dy);
}

void showEditorPointerPosition(GraphDocument* d, int32_t x, int32_t y, int16_t devicePoint) {
    // With no result to give back, an empty slot simply drops the call.
    if (editorOps && editorOps->showPointerPosition) editorOps->showPointerPosition(d, x, y, devicePoint);
}

void showEditorSizeStatus(GraphDocument* d, int32_t width, int32_t height) {
    if (editorOps && editorOps->showSizeStatus) editorOps->showSizeStatus(d, width, height);
}

// An installed function takes over the whole job: this returns right after it, so the flag and the
// count are then that function's to keep. The code behind it is the fallback and dereferences both
// d and e.
void selectEditorElement(GraphDocument* d, GraphElement* e, int16_t on) {
    if (editorOps && editorOps->selectElement) {
        editorOps->selectElement(d, e, on);
        return;
    }
    const bool selected = (e->flags & elementflag::selected) != 0;
    // A call that asks for the present state changes nothing. Without this test, selecting the
    // same element twice would count it twice.
    if ((on != 0) == selected) return;
    if (on) {
        // The flag and the count change together, so that selectedCount keeps matching the number
        // of flagged elements.
        e->flags |= elementflag::selected;
        ++d->selectedCount;
    } else {
        // The complement is computed as an int; the cast brings it back to the width of the flags.
        e->flags &= static_cast<uint8_t>(~elementflag::selected);
        // The count stops at 0 even if the element was flagged without having been counted.
        if (d->selectedCount > 0) --d->selectedCount;
    }
}

int16_t editEditorPoints(GraphDocument* d, GraphElement* e, int32_t argument) {
    if (!editorOps || !editorOps->editPoints) return 0;
    return editorOps->editPoints(d, e, argument);
}

int16_t startEditorTextEditing(GraphDocument* d, GraphElement* e, int32_t x, int32_t y) {
    if (!editorOps || !editorOps->startTextEditing) return 0;
    return editorOps->startTextEditing(d, e, x, y);
}

int16_t endEditorTextEditing(GraphDocument* d) {
    if (!editorOps || !editorOps->endTextEditing) return 0;
    return editorOps->endTextEditing(d);
}

int16_t runEditorTextDialog(GraphDocument* d, GraphElement* e, int32_t command) {
    if (!editorOps || !editorOps->runTextDialog) return 0;
    return editorOps->runTextDialog(d, e, command);
}

int16_t editEditorGeometry(GraphDocument* d, GraphElement* e) {
    if (!editorOps || !editorOps->editGeometry) return 0;
    return editorOps->editGeometry(d, e);
}

int16_t runEditorElementDialog(GraphDocument* d, GraphElement* e) {
    if (!editorOps || !editorOps->runElementDialog) return 0;
    return editorOps->runElementDialog(d, e);
}
