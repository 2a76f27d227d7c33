// The distort tool: its idle handler, the edge (skew) and corner
// (perspective) drags and their undo step.
#include "graph/editor/tools/distorttool.h"

#include <cstring>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/arrange.h"
#include "graph/editor/deletion.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/selectiontool.h"
#include "graph/editor/tools/toolcreation.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Lets the user skew the selected elements by an edge or give them perspective by a corner.
// Between drags idleHandler leaves the messages to the shared selection tool; a press on a handle
// fills the global `drag` and installs dragHandler, which moves only an inverted outline. The
// elements change at the release, when endDrag calls applyEdgeDrag or applyCornerDrag and these go
// through applyDistort. Copies taken before the change become the undo step, and
// distortUndoHandler exchanges them with the elements, so the same data can serve the way back.
constexpr int16_t kDistortToolCrossPointer = 9;
constexpr int16_t kDistortToolHelpPanel = 10610;
constexpr int32_t kCopiesSize = static_cast<int32_t>(sizeof(ElementSelectionCopies));

// Handles 1 to 4 are the edges (top, right, bottom, left), 5 to 8 the
// corners (top-left, top-right, bottom-right, bottom-left).
struct DistortDrag {
    // Null while no drag runs; dragHandler and drawOutline test it before doing anything.
    GraphDocument* document;
    Rect startRect; // the box at the press
    // Corner drags leave this at startRect and work from the shifts alone.
    Rect rect;      // the box as an edge drag resizes it
    // Whether the inverted outline is on the screen now; one draw too many or too few would leave
    // a stray outline behind.
    int16_t drawn;
    int16_t handle;
    Point quad[5]; // the outline's corners, the first again at the end
    // The point that stays in place, from anchorOf.
    int32_t anchorX, anchorY;
    // The sum of the pointer's steps since the press. An edge drag fills just the one that runs
    // along its edge.
    int32_t shiftX, shiftY;
    // The pointer position the next step is measured from, in document coordinates: the press
    // itself at first, then the last snapped position.
    int32_t lastX, lastY;
};

// Global: the running drag (the captured pointer allows one).
DistortDrag drag{};

// Declared here because endDrag, which comes before the definition, puts this handler back.
int32_t idleHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);

int32_t passOnDistortTool(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2, int32_t otherwise) {
    return view->handler ? view->handler(view, msg, mp1, mp2) : otherwise;
}

// Where handle i + 1 is drawn (`hit` 0) or hit (`hit` 1).
void handlePoints(const Rect& b, bool hit, Point out[8]) {
    // The last pixel belongs to the box: x 100 with width 50 gives right 149. Corners are hit one
    // unit further out, at 150, while the edge middles are the same for drawing and hitting.
    const int32_t right = b.x + b.w - 1, bottom = b.y + b.h - 1;
    const int32_t cornerRight = hit ? b.x + b.w : right, cornerBottom = hit ? b.y + b.h : bottom;
    out[0] = {b.x + (b.w >> 1), b.y};
    out[1] = {right, b.y + (b.h >> 1)};
    out[2] = {b.x + (b.w >> 1), bottom};
    out[3] = {b.x, b.y + (b.h >> 1)};
    out[4] = {b.x, b.y};
    out[5] = {cornerRight, b.y};
    out[6] = {cornerRight, cornerBottom};
    out[7] = {b.x, cornerBottom};
}

void drawDistortHandles(GraphDocument* d, intptr_t) {
    if (!d->viewVgc) return;
    Point points[8];
    handlePoints(selectedBox(d, 0), false, points);
    // Inverted, so the same call shows the handles and removes them again. Their places come from
    // the current selection box, which therefore must not change between the two calls.
    beginInvertDraw(d->viewVgc);
    drawHandles(d->viewVgc, 8, points, 1);
}

constexpr SelectionMarkOps kDistortMarks{.drawMarks = drawDistortHandles};

// The handle under the device point, edges first; 0 for none.
int16_t handleAtDistortTool(GraphDocument* d, const Rect& b, int32_t deviceX, int32_t deviceY) {
    Point points[8];
    handlePoints(b, true, points);
    // On a small box the handles overlap, and the lower numbers win, so an edge is taken before a
    // corner.
    for (int16_t i = 0; i < 8; ++i)
        if (hitTestHandle(d->viewVgc, deviceX, deviceY, points[i].x, points[i].y)) return static_cast<int16_t>(i + 1);
    return 0;
}

void drawOutline() {
    GraphDocument* d = drag.document;
    if (!d || !d->viewVgc) return;
    beginInvertDraw(d->viewVgc);
    // Five points close the shape, since the last repeats the first.
    drawPolyline(d->viewVgc, 5, drag.quad);
}

void eraseOutline() {
    if (drag.drawn) drawOutline();
    drag.drawn = 0;
}

// ---- applying ----

int16_t elementsToDistort(GraphDocument*, GraphElement* e) { return isSelectedUnlocked(*e) ? 1 : 0; }

// Exchanges the element at each position with its copy (sizes too); false
// when a record could not be resized.
bool exchangeWithCopies(GraphDocument* d, ElementSelectionCopies* s) {
    std::vector<unsigned char> buffer;
    for (int32_t i = 0; i < s->selection.count; ++i) {
        void* element = getRecord(d->elements, s->selection.positions[i]);
        // The copies are numbered from 1 in the order of the positions, so positions[0] belongs to
        // copy 1.
        void* copy = getRecord(s->copies, i + 1);
        if (!element || !copy) continue;
        const int32_t elementSize = recordDataSize(element), copySize = recordDataSize(copy);
        // The element's bytes are saved before the resize and the copy overwrite them. With an
        // element of 80 bytes and a copy of 120, the element grows to 120 and takes the copy, then
        // the copy's record shrinks to 80 and takes the saved bytes.
        buffer.assign(static_cast<const unsigned char*>(element),
                      static_cast<const unsigned char*>(element) + elementSize);
        // The address of the pointer is passed because resizing may move the record; the copying
        // below must go through the updated pointer.
        if (copySize != elementSize && !resizeRecord(d->elements, &element, copySize)) {
            showMessage(ids::graph::outOfMemory, 1);
            return false;
        }
        std::memcpy(element, copy, static_cast<size_t>(copySize));
        if (copySize != elementSize && !resizeRecord(s->copies, &copy, elementSize)) {
            showMessage(ids::graph::outOfMemory, 1);
            return false;
        }
        std::memcpy(copy, buffer.data(), static_cast<size_t>(elementSize));
    }
    return true;
}

// Records the step when a snapshot was taken and repaints the change.
void finishDistort(GraphDocument* d, ElementSelectionCopies* s, bool snapshot, const Rect& startRect) {
    if (snapshot) {
        // Once recorded, the step keeps the positions, so the local pointer is cleared and freeMem
        // releases the list only when recording failed.
        if (recordUndoWithCopies(d, s, kCopiesSize, distortUndoHandler, 0, ids::grapheditor::undoDistort))
            s->selection.positions = nullptr;
        freeMem(s->selection.positions);
    }
    // The box after the change is joined with the one from the press, so that the place the
    // elements have left is repainted as well.
    Rect area = selectedBox(d, 1);
    extendRect(&area, startRect);
    invalidateDocRect(d, area);
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
}

void applyEdgeDrag(GraphDocument* d, const DistortDrag& done) {
    ElementSelectionCopies s{};
    s.selection.selectionRef = -1;
    // The copies are taken before the resize, so one undo step brings back both the size and the
    // skew.
    const bool snapshot = snapshotSelectionCopies(d, &s, elementsToDistort) != 0;
    Rect rect = done.rect;
    // A drag purely along the edge leaves the box as it was, and then only the skew is applied.
    if (rect.w != done.startRect.w || rect.h != done.startRect.h || rect.x != done.startRect.x ||
        rect.y != done.startRect.y)
        transformSelection(d, done.startRect, &rect, 0);
    // The span has to fit the box the elements have now, after the resize, so it is read again
    // instead of being taken from the drag.
    rect = selectedBox(d, 0);
    DistortParams p{};
    p.anchorX = done.anchorX;
    p.anchorY = done.anchorY;
    // The span is the distance between the first and last position: a width of 50 gives 49,
    // matching the right edge at x + w - 1 used for the anchor.
    p.spanX = rect.w - 1;
    p.spanY = rect.h - 1;
    p.shiftX = done.shiftX;
    p.shiftY = done.shiftY;
    applyDistort(d, &p);
    finishDistort(d, &s, snapshot, done.startRect);
}

void applyCornerDrag(GraphDocument* d, const DistortDrag& done) {
    ElementSelectionCopies s{};
    s.selection.selectionRef = -1;
    const bool snapshot = snapshotSelectionCopies(d, &s, elementsToDistort) != 0;
    // The sign makes anchor minus span land on the dragged corner. For handle 7 with x 100 and
    // width 50 the anchor is at 100 and the span is -49, so 100 + 49 gives 149, the right side.
    const int32_t signX = done.handle == 6 || done.handle == 7 ? -1 : 1;
    const int32_t signY = done.handle == 7 || done.handle == 8 ? -1 : 1;
    DistortParams p{};
    p.perspective = 1;
    p.anchorX = done.anchorX;
    p.anchorY = done.anchorY;
    // This pass carries only the horizontal shift. Both branches of applyDistort write slope,
    // intercept, edgeX2 and edgeY2, so with both shifts in one call the second branch would
    // overwrite the first one's values.
    p.shiftX = done.shiftX;
    p.spanX = signX * (done.startRect.w - 1);
    p.spanY = signY * (done.startRect.h - 1);
    applyDistort(d, &p);
    // The first pass has changed the outline, so the vertical pass takes its spans from the new
    // box.
    const Rect box = selectedBox(d, 1);
    DistortParams second{};
    second.perspective = 1;
    second.anchorX = done.anchorX;
    second.anchorY = done.anchorY;
    second.shiftY = done.shiftY;
    second.spanX = signX * (box.w - 1);
    second.spanY = signY * (box.h - 1);
    applyDistort(d, &second);
    finishDistort(d, &s, snapshot, done.startRect);
}

// ---- the drags ----

void endDrag(QplWindow* view, bool apply) {
    GraphDocument* d = drag.document;
    setWindowCapture(view, 0);
    setOverrideHandler(view, idleHandler);
    // The outline can be erased only while drag.document is still set, because drawOutline does
    // nothing without it.
    eraseOutline();
    // The apply functions work from this copy, so the global can be marked as idle before the
    // question and the changes below.
    const DistortDrag done = drag;
    drag.document = nullptr;
    setPointer(pointershape::arrow);
    // A cancelled drag needs no restoring: until here only the outline has moved, not the
    // elements.
    if (!apply) return;
    // One question before any change: the resize of an edge drag and the
    // two passes of a corner drag all go, or none does.
    if (!confirmChartPartChange(d)) return;
    // The handles are removed while the selection box is still the one they were drawn for; after
    // the distortion they would be inverted at other places.
    drawSelectionMarks(d, 0);
    if (done.handle <= 4)
        applyEdgeDrag(d, done);
    else
        applyCornerDrag(d, done);
}

void trackDrag(GraphDocument* d, const QplMouseEvent* ev) {
    eraseOutline();
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    // The last position serves as the grid origin, and the step is taken after snapping, so the
    // shifts add up to snapped movements.
    snapToGrid(d, &p.x, &p.y, drag.lastX, drag.lastY);
    const int32_t dx = p.x - drag.lastX, dy = p.y - drag.lastY;
    auto moveQuad = [](int i, int32_t mx, int32_t my) {
        drag.quad[i].x += mx;
        drag.quad[i].y += my;
    };
    switch (drag.handle) {
        // Movement across the edge resizes the box and movement along it skews. From y 200 and
        // height 100, a step of 5 and -10 gives y 190, height 110 and shiftX 5; the bottom stays
        // at 299.
        case 1:
            moveQuad(0, dx, dy);
            moveQuad(1, dx, dy);
            drag.rect.y += dy;
            drag.rect.h -= dy;
            drag.shiftX += dx;
            break;
        // The right edge swaps the roles: dx widens the box and dy becomes the skew, with the left
        // side fixed.
        case 2:
            moveQuad(1, dx, dy);
            moveQuad(2, dx, dy);
            drag.rect.w += dx;
            drag.shiftY += dy;
            break;
        case 3:
            moveQuad(2, dx, dy);
            moveQuad(3, dx, dy);
            drag.rect.h += dy;
            drag.shiftX += dx;
            break;
        case 4:
            moveQuad(3, dx, dy);
            moveQuad(0, dx, dy);
            drag.rect.x += dx;
            drag.rect.w -= dx;
            drag.shiftY += dy;
            break;
        default:
            // Handles 5 to 8 stand for corners 0 to 3 of the outline, so handle 7 moves corner 2,
            // the bottom right.
            moveQuad(drag.handle - 5, dx, dy);
            drag.shiftX += dx;
            drag.shiftY += dy;
            break;
    }
    drag.lastX = p.x;
    drag.lastY = p.y;
    // Corner 0 may just have moved, so the closing point is copied again before the outline is
    // drawn.
    drag.quad[4] = drag.quad[0];
    drawOutline();
    drag.drawn = 1;
    showPointerPosition(d, p.x, p.y, 0);
}

int32_t dragHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = drag.document;
    if (!d) return passOnDistortTool(view, msg, mp1, mp2, 0);
    if (!takesToolEvent(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackDrag(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            // Any button event ends the drag, but only the release of button 1 applies it; a press
            // or another button cancels.
            endDrag(view, ev->button == 1 && !ev->down);
            return 1;
        }
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) endDrag(view, false);
            // Other keys are swallowed during a drag, so that no shortcut can change the selection
            // under it.
            return 1;
        case qplmsg::hideQuery: endDrag(view, false); return passOnDistortTool(view, msg, mp1, mp2, 1);
        case qplmsg::paint: return paintUnderFeedback(view, d, msg, mp1, mp2, drag.drawn != 0, drawOutline);
        default: return passOnDistortTool(view, msg, mp1, mp2, 0);
    }
}

// The fixed point of each handle's change.
Point anchorOf(const Rect& b, int16_t handle) {
    // An edge is anchored on the opposite edge and a corner at the opposite corner. The opposite
    // side does not move during the drag, so the anchor taken from the box at the press still
    // holds when the change is applied.
    const int32_t right = b.x + b.w - 1, bottom = b.y + b.h - 1;
    switch (handle) {
        case 1: return {b.x, bottom};
        case 2:
        case 3:
        case 7: return {b.x, b.y};
        case 4:
        case 8: return {right, b.y};
        case 5: return {right, bottom};
        default: return {b.x, bottom}; // 6
    }
}

void startDistortDrag(GraphDocument* d, const Rect& box, int16_t handle, int32_t x, int32_t y) {
    // Clears the shifts and the drawn flag of the previous drag. No outline appears until the
    // first mouse move.
    drag = DistortDrag{};
    drag.document = d;
    drag.startRect = drag.rect = box;
    drag.handle = handle;
    const int32_t right = box.x + box.w - 1, bottom = box.y + box.h - 1;
    drag.quad[0] = {box.x, box.y};
    drag.quad[1] = {right, box.y};
    drag.quad[2] = {right, bottom};
    drag.quad[3] = {box.x, bottom};
    drag.quad[4] = drag.quad[0];
    const Point anchor = anchorOf(box, handle);
    drag.anchorX = anchor.x;
    drag.anchorY = anchor.y;
    drag.lastX = x;
    drag.lastY = y;
    setPointer(kDistortToolCrossPointer);
    setOverrideHandler(d->viewWindow, dragHandler);
    setWindowCapture(d->viewWindow, 1);
}

// ---- idle ----

int16_t distortPress(QplWindow* view, const QplMouseEvent* ev) {
    GraphDocument* d = graphDocumentOf(view);
    const Rect b = selectedBox(d, 0);
    if (ev->button == 1) {
        if (const int16_t handle = handleAtDistortTool(d, b, ev->x, ev->y)) {
            Point p{};
            deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
            startDistortDrag(d, b, handle, p.x, p.y);
            return 1;
        }
    }
    // Presses off the handles, and other buttons, fall through to moving the selection, so the
    // tool can still shift elements around.
    return pressToMoveSelection(d, ev, b);
}

int16_t pointOverDistortHandle(GraphDocument* d, const QplMouseEvent* ev) {
    if (!handleAtDistortTool(d, selectedBox(d, 0), ev->x, ev->y)) return 0;
    setPointer(kDistortToolCrossPointer);
    return 1;
}

constexpr SelectionToolOps kDistortIdle{.press = distortPress, .pointOverHandle = pointOverDistortHandle};

int32_t idleHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    return selectionToolMessage(view, kDistortIdle, kDistortToolHelpPanel, msg, mp1, mp2);
}

} // namespace

void startDistortTool(GraphDocument* d) {
    if (!d || !d->viewWindow) return;
    // The mark functions are installed first, so that the draw that follows shows this tool's
    // eight handles.
    setSelectionMarkOps(d, &kDistortMarks);
    drawSelectionMarks(d, 0);
    setOverrideHandler(d->viewWindow, idleHandler);
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
}

void applyDistort(GraphDocument* d, DistortParams* p) {
    setPointer(pointershape::wait);
    if (p->perspective) {
        if (p->shiftX != 0) {
            // The cast keeps the fraction; dividing the integers would turn small shifts into 0.
            p->ratioX = double(p->shiftX) / p->spanY;
            p->edgeX1 = p->anchorX - p->spanX;
            p->edgeX2 = p->anchorX;
            p->edgeY2 = p->anchorY - p->spanY;
            p->runX = p->spanX;
            // Slope and intercept describe the slanted side as x = slope * y + intercept. With
            // anchor (100, 200), spans -50 and -100 and shiftX 20, the slope is 0.2 and the
            // intercept 150 - 40 = 110: x is 150 at y 200 and 170 at y 300, the dragged corner's
            // new place.
            p->slope = double(p->shiftX) / -p->spanY;
            p->intercept = double(p->anchorX - p->spanX) - p->anchorY * p->slope;
        }
        if (p->shiftY != 0) {
            p->ratioY = double(p->shiftY) / p->spanX;
            p->edgeY1 = p->anchorY - p->spanY;
            p->edgeX2 = p->anchorX - p->spanX;
            p->edgeY2 = p->anchorY;
            p->runY = p->spanY;
            // The same line with the axes exchanged, y = slope * x + intercept. With that anchor
            // and those spans, a shiftY of 30 gives 0.6 and 300 - 60 = 240: y is 300 at x 100 and
            // 330 at x 150.
            p->slope = double(p->shiftY) / -p->spanX;
            p->intercept = double(p->anchorY - p->spanY) - p->anchorX * p->slope;
        }
    }
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        // Deleted records still hold a number in the list and are passed over. The selection test
        // is the one in elementsToDistort, so the elements changed here are those that were copied
        // for undo.
        if (e && !isRecordDeleted(e) && isSelectedUnlocked(*e)) skewElement(d, e, p);
    }
    setPointer(pointershape::arrow);
    d->modified = 1;
    // Group bounds depend on their members, so they are brought up to date after the loop.
    updateSelectedGroupBounds(d, 0);
}

int16_t distortUndoHandler(QplWindow* view, void* data, int16_t mode) {
    GraphDocument* d = graphDocumentOf(view);
    auto* s = static_cast<ElementSelectionCopies*>(data);
    // Comes before the test of the document, so that a step being dropped releases its copies even
    // when the view has none.
    if (releaseDiscardedCopies(d, s, kCopiesSize, mode)) return 1;
    if (!d || !s->copies) return 0;
    setPointer(pointershape::wait);
    Rect area{};
    // The bounds are taken before and after the exchange and joined, so both the old and the new
    // places are repainted.
    unionBoundsAt(d->elements, s->selection.positions, s->selection.count, &area, 1, 1);
    const bool exchanged = exchangeWithCopies(d, s);
    Rect after{};
    unionBoundsAt(d->elements, s->selection.positions, s->selection.count, &after, 1, 1);
    extendRect(&area, after);
    setPointer(pointershape::arrow);
    invalidateDocRect(d, area);
    d->modified = 1;
    // A record that could not take its copy's size: the window drops its
    // list (the message was shown).
    if (!exchanged) return 0;
    // After the exchange the copies hold the state that was just replaced, so the same data is
    // recorded again as the step in the other direction.
    if (mode == 1) recordUndo(d, s, kCopiesSize, distortUndoHandler, 1, ids::grapheditor::undoDistort);
    return 1;
}
