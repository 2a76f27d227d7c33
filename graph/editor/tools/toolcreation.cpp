// What the creation tools share.
#include "graph/editor/tools/toolcreation.h"

#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementlist.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"

// Common steps of the creation tools, from taking an event to selecting the finished element.
// Nothing is kept here between calls: the document, the snap state and the feedback flag all come
// from the caller. Element snapping is tried before the grid, and a finished element is recorded
// for undo before the selection moves to it.
bool takesToolEvent(GraphDocument* d, int32_t msg, intptr_t mp1, intptr_t mp2) {
    return d && filterEventWhileDrawing(d, msg, mp1, mp2);
}

int32_t paintUnderFeedback(QplWindow* view, GraphDocument* d, int32_t msg, intptr_t mp1, intptr_t mp2,
                           bool feedbackDrawn, void (*drawFeedback)()) {
    // The view paints first and its drawing is waited for, because feedback drawn earlier could be
    // painted over.
    const int32_t result = view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    waitForDrawing(d);
    if (feedbackDrawn) drawFeedback();
    setVisibleArea(d, view->view);
    return result;
}

void setDefaultLineDrawn(GraphDocument* d) {
    // Only the line mode bits are replaced; the other fields packed into the same word keep their
    // values.
    d->defaultLine.packed = static_cast<uint16_t>((d->defaultLine.packed & ~linebits::lineModeMask) |
                                                  linebits::pack(0, 0, 0, linemode::drawn));
}

void adoptCreatedElement(GraphDocument* d, GraphElement* e) {
    Rect b{};
    invalidateDocRect(d, *getElementBounds(e, &b));
    recordElementCreated(d, countRecords(d->elements, 1));
    d->modified = 1;
    // The marks are dealt with while the old selection still exists, since deselectAll empties it.
    drawSelectionMarks(d, 0);
    deselectAll(d);
    selectElement(d, e, 1);
}

bool snapToolPoint(GraphDocument* d, Point* p, SnapState* snap, Point gridOrigin) {
    constexpr int16_t kCrossPointer = 9;
    constexpr int16_t kSnapPointer = 15;
    if (snapToElement(d, p, snap)) {
        setPointer(kSnapPointer);
        return true;
    }
    // The grid moves the point only when no element took it, so an element's snap point may lie
    // off the grid.
    snapToGrid(d, &p->x, &p->y, gridOrigin.x, gridOrigin.y);
    setPointer(kCrossPointer);
    return false;
}

Point creationGridOrigin(const GraphDocument* d, Point last) {
    return d->snapFromStart ? last : Point{d->pageX, d->pageY};
}
