// Move and resize drags of the selection.
#include "graph/editor/dragging.h"

#include <cmath>
#include <cstdlib>

#include "framework/windows/canvas.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/arrange.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/hittest.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/vgc.h"

namespace {

// Runs the drags that move or resize the selection, showing an inverted outline until the button
// is released. startMoveDrag and startResizeDrag fill the shared state `move` or `resize` and
// install an override handler that receives the view's messages. While dragging, only the outline
// follows the pointer; endMove and endResize hand the result to the functions that change the
// document. A non-null `document` in a state means that drag is running. The outline has to be
// erased before its box or the view's scroll position changes, because drawing it again at the
// same place is what removes it.
constexpr int32_t kDragTimerMs = 200;
constexpr int16_t kSnapPointer = 15;
constexpr int16_t kCrossPointer = 9;
constexpr int16_t kKeepXPointer = 8;
constexpr int16_t kKeepYPointer = 7;
constexpr int16_t kShiftAlt = qplshift::shift | qplshift::alt;

// The move drag (one per program: the pointer is captured).
struct MoveDrag {
    GraphDocument* document;
    GraphElement* element;
    Rect rect;        // the outline now
    Point origin;     // the selection's corner at the start
    Point step;       // auto-scroll step
    Point last;       // pointer, document units
    int32_t deadZone; // the handle size until passed, then 1
    int16_t rectFlag; // outline as a rectangle
    int16_t moved;
    int16_t drawn;
    int16_t keepSelection; // a release without moving changes no selection
    SnapState snap;
};

// `from` stays the box at the start and `to` is worked out from it anew at each step, so rounding
// does not add up. `grab` is the distance from the handle's point to the press, and `previous` is
// the last point used, after snapping.
struct ResizeDrag {
    GraphDocument* document;
    GraphElement* element;
    Rect from, to;
    Point pointer, previous;
    Point grab;
    Point step;
    int32_t gridStep;
    int16_t fromStart;
    int16_t handle;
    int16_t rectFlag;
    int16_t keep;
    int16_t changed;
    int16_t drawn;
    SnapState snap;
};

// Global: the running drags; only one runs at a time.
MoveDrag move{};
ResizeDrag resize{};

bool hasOutlineOperation(const GraphElement* e) {
    const ElementClass* row = getElementClass(e->type);
    return row && row->drawDragOutline;
}

// ---- move ----

void drawMoveOutline() {
    GraphDocument* d = move.document;
    if (!d->viewVgc) return;
    beginInvertDraw(d->viewVgc);
    if (!move.rectFlag && hasOutlineOperation(move.element)) {
        // The element itself has not moved yet, so the offset counts from the start: origin (100,
        // 50) and outline (130, 40) give (30, -10).
        const int32_t offset[2] = {move.rect.x - move.origin.x, move.rect.y - move.origin.y};
        if (drawElementDragOutline(d, move.element, 1, offset)) return;
    }
    drawTrackingRect(d->viewVgc, move.rect);
}

void toggleMoveOutline(bool on) {
    // Drawing inverts the pixels, so a second call for the same state would undo the first; the
    // flag lets only real changes through.
    if ((move.drawn != 0) == on) return;
    drawMoveOutline();
    move.drawn = on ? 1 : 0;
}

void releaseMove(GraphDocument* d) {
    if (d->viewWindow) {
        setWindowTimer(d->viewWindow, 0);
        setWindowCapture(d->viewWindow, 0);
        setOverrideHandler(d->viewWindow, nullptr);
    }
    snapToElement(d, nullptr, &move.snap);
    setPointer(pointershape::arrow);
}

void snapPointer(GraphDocument* d, Point* p, SnapState* snap, const Point& origin) {
    // A snap to an element wins; the grid is tried only when there is none.
    if (snapToElement(d, p, snap)) {
        setPointer(kSnapPointer);
        return;
    }
    snapToGrid(d, &p->x, &p->y, origin.x, origin.y);
}

void moveTo(GraphDocument* d, const QplMouseEvent* ev) {
    // While the view is to scroll, the outline stays put and the step is kept for the timer. Back
    // inside, the step is cleared, which stops the scrolling.
    if (checkAutoScroll(d, ev->x, ev->y, &move.step.x, &move.step.y)) return;
    move.step = {0, 0};
    const int16_t shift = ev->shift;
    setPointer((shift & kShiftAlt) == kShiftAlt ? kKeepXPointer
               : (shift & qplshift::alt)        ? kKeepYPointer
                                                : pointershape::arrow);
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    snapPointer(d, &p, &move.snap, move.last);
    const int32_t dx = p.x - move.last.x, dy = p.y - move.last.y;
    // Until the pointer is a handle size away in x or y, the press still counts as a click. With a
    // size of 6, (5, -5) is ignored and (6, 0) starts the move. move.last is not updated
    // meanwhile, so small steps add up from the press.
    if (move.deadZone > 1) {
        if (std::abs(dx) < move.deadZone && std::abs(dy) < move.deadZone) return;
        move.deadZone = 1;
    }
    if (dx == 0 && dy == 0) return;
    // The old outline is erased with the old box; changing the box first would leave its image on
    // the screen.
    toggleMoveOutline(false);
    // Shift and Alt together hold x, so the box moves up and down only; Alt alone holds y. Shift
    // alone restricts nothing here.
    if ((shift & kShiftAlt) != kShiftAlt) move.rect.x += dx;
    if ((shift & qplshift::alt) == 0 || (shift & kShiftAlt) == kShiftAlt) move.rect.y += dy;
    snapToGrid(d, &move.rect.x, &move.rect.y, d->pageX, d->pageY);
    move.last = p;
    toggleMoveOutline(true);
    move.moved = 1;
    showPointerPosition(d, move.rect.x, move.rect.y, 0);
}

void endMove(GraphDocument* d, const QplMouseEvent* ev) {
    releaseMove(d);
    toggleMoveOutline(false);
    // The copy lets the drag be marked as over before the document is changed, so isDragActive
    // answers 0 during those calls.
    const MoveDrag done = move;
    move.document = nullptr;
    if (done.moved) {
        const int32_t dx = done.rect.x - done.origin.x, dy = done.rect.y - done.origin.y;
        // Shift is looked at on release, not at the start, so the user can decide between moving
        // and duplicating until the end.
        if (ev->shift & qplshift::shift) {
            drawSelectionMarks(d, 0);
            duplicateSelection(d, dx, dy);
        } else {
            moveSelectionBy(d, dx, dy);
        }
        return;
    }
    // A left click without movement reduces the selection to the pressed element, unless the drag
    // was started with keepSelection.
    if (ev->button == 1 && !done.keepSelection) {
        deselectAll(d);
        selectElement(d, done.element, 1);
    } else {
        drawSelectionMarks(d, 0);
    }
}

void cancelMove(GraphDocument* d) {
    releaseMove(d);
    toggleMoveOutline(false);
    move.document = nullptr;
    drawSelectionMarks(d, 0);
}

void scrollBy(GraphDocument* d, const Point& step, void (*toggle)(bool)) {
    if (!d->viewWindow || (step.x == 0 && step.y == 0)) return;
    // The outline comes off before the pixels scroll and returns after the mapping is refreshed;
    // otherwise a shifted image of it would stay behind.
    toggle(false);
    scrollWindow(d->viewWindow, step.x, step.y);
    refreshViewMapping(d);
    toggle(true);
}

// The view's own handler paints; the outline comes back over it.
int32_t paintUnder(QplWindow* view, GraphDocument* d, int32_t msg, intptr_t mp1, intptr_t mp2, bool drawn,
                   void (*redraw)()) {
    d->marksEnabled = 0;
    const int32_t result = view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    // Drawing still in progress has to finish first, or it could paint over the outline. The
    // outline is then drawn directly rather than toggled, as the drawn flag has not changed.
    waitForDrawing(d);
    d->marksEnabled = 1;
    if (drawn) redraw();
    setVisibleArea(d, view->view);
    return result;
}

int32_t moveHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = move.document;
    if (!d) return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    switch (msg) {
        case qplmsg::mouseMove: moveTo(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (ev->down) return 1;
            // A drag of either button ends on its release; the drag button
            // released without moving is then the view's own click (the
            // context gesture of the same button).
            const bool moved = move.moved != 0;
            endMove(d, ev);
            if (!moved && ev->button != 1 && view->handler) return view->handler(view, msg, mp1, mp2);
            return 1;
        }
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) {
                cancelMove(d);
                return 1;
            }
            return 1;
        // The drag is cancelled before the view's own handler sees the message, so that handler
        // finds no drag running.
        case qplmsg::hideQuery: cancelMove(d); return view->handler ? view->handler(view, msg, mp1, mp2) : 1;
        case qplmsg::destroy:
            // A view that goes while its drag runs takes the drag along.
            releaseMove(d);
            move.document = nullptr;
            return view->handler ? view->handler(view, msg, mp1, mp2) : 1;
        case qplmsg::timer:
            // Each tick repeats the last step, so the view keeps scrolling while the pointer rests
            // and sends no mouse moves.
            if (move.step.x != 0 || move.step.y != 0) {
                snapToElement(d, nullptr, &move.snap);
                scrollBy(d, move.step, toggleMoveOutline);
            }
            return 1;
        case qplmsg::paint: return paintUnder(view, d, msg, mp1, mp2, move.drawn != 0, drawMoveOutline);
        default: return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    }
}

// ---- resize ----

void drawResizeOutline() {
    GraphDocument* d = resize.document;
    if (!d->viewVgc) return;
    beginInvertDraw(d->viewVgc);
    bool rectangle = true;
    if (!resize.rectFlag && hasOutlineOperation(resize.element)) {
        ElementTransform t{};
        // The transform call takes the box by address, so it gets a copy and resize.to stays as it
        // is.
        Rect to = resize.to;
        makeRectTransform(&t, resize.from, &to, resize.keep);
        // The rectangle is left out only if the element drew its own outline and does not ask for
        // the rectangle as well.
        rectangle = !drawElementDragOutline(d, resize.element, 2, &t) ||
                    getElementProperty(resize.element, propertycode::showDragRect, nullptr);
    }
    if (rectangle) drawTrackingRect(d->viewVgc, resize.to);
}

void toggleResizeOutline(bool on) {
    if ((resize.drawn != 0) == on) return;
    drawResizeOutline();
    resize.drawn = on ? 1 : 0;
}

void releaseResize(GraphDocument* d) {
    if (d->viewWindow) {
        setWindowTimer(d->viewWindow, 0);
        setWindowCapture(d->viewWindow, 0);
        setOverrideHandler(d->viewWindow, nullptr);
    }
    snapToElement(d, nullptr, &resize.snap);
    setPointer(pointershape::arrow);
}

// Even handles are the corners: they keep proportions unless Shift is held. Odd handles are the
// sides: they follow the document's keepAspect, and Shift reverses it. Handle 3 with keepAspect 0
// and Shift held gives 1.
int16_t keepsProportions(GraphDocument* d, int16_t handle, int16_t shift) {
    const bool shiftHeld = (shift & qplshift::shift) != 0;
    if (handle % 2 == 0) return shiftHeld ? 0 : 1;
    return (d->keepAspect != 0) != shiftHeld ? 1 : 0;
}

// The handle's point of a box: x for handles 0, 2, 3, 4, 6, 7 and y for 0,
// 1, 2, 4, 5, 6; the other coordinate 0.
Point handlePoint(const Rect& b, int16_t handle) {
    // Right and bottom are the last coordinates inside the box: x 10 and width 5 give 14.
    const int32_t right = b.x + b.w - 1, bottom = b.y + b.h - 1;
    Point p{0, 0};
    if (handle == 0 || handle == 6 || handle == 7) p.x = b.x;
    if (handle == 2 || handle == 3 || handle == 4) p.x = right;
    if (handle == 0 || handle == 1 || handle == 2) p.y = b.y;
    if (handle == 4 || handle == 5 || handle == 6) p.y = bottom;
    return p;
}

void resizeTo(GraphDocument* d, const QplMouseEvent* ev) {
    if (checkAutoScroll(d, ev->x, ev->y, &resize.step.x, &resize.step.y)) return;
    resize.step = {0, 0};
    resize.keep = keepsProportions(d, resize.handle, ev->shift);
    Point pointer{};
    deviceToDocPoint(d, ev->x, ev->y, &pointer.x, &pointer.y);
    Point p{};
    // With a page grid the pointer itself snaps and the grab distance plays no part. Otherwise the
    // distance is taken off, so the edge does not jump to the pointer, and the grid counts from
    // the previous point.
    if (resize.gridStep > 0 && !resize.fromStart) {
        p = pointer;
        snapToGrid(d, &p.x, &p.y, d->pageX, d->pageY);
    } else {
        p = {pointer.x - resize.grab.x, pointer.y - resize.grab.y};
        if (snapToElement(d, &p, &resize.snap)) {
            setPointer(kSnapPointer);
        } else {
            setPointer(kCrossPointer);
            snapToGrid(d, &p.x, &p.y, resize.previous.x, resize.previous.y);
        }
    }
    if (p.x == resize.previous.x && p.y == resize.previous.y) return;
    resize.previous = p;
    toggleResizeOutline(false);
    resize.to = resizeBoxForHandle(resize.from, resize.handle, p.x, p.y, resize.keep);
    toggleResizeOutline(true);
    resize.changed = 1;
    // Pulling an edge past the opposite one makes the size negative, so the status shows its
    // absolute value. With x 100, handle 3 and a point at 80, the width is -19 and 19 is shown.
    showSizeStatus(d, std::abs(resize.to.w), std::abs(resize.to.h));
}

void endResize(GraphDocument* d) {
    releaseResize(d);
    toggleResizeOutline(false);
    const ResizeDrag done = resize;
    resize.document = nullptr;
    const bool sized = done.to.w != done.from.w || done.to.h != done.from.h;
    // A box of unchanged size, or one without width or height, leaves the elements as they were.
    // Negative sizes do go through.
    if (done.changed && sized && done.to.w != 0 && done.to.h != 0) {
        resizeSelection(d, done.from, done.to, done.keep);
        return;
    }
    drawSelectionMarks(d, 0);
}

void cancelResize(GraphDocument* d) {
    releaseResize(d);
    toggleResizeOutline(false);
    resize.to = resize.from;
    resize.document = nullptr;
    drawSelectionMarks(d, 0);
}

int32_t resizeHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = resize.document;
    if (!d) return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    switch (msg) {
        case qplmsg::mouseMove: resizeTo(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            // Only the release of the left button ends the resize; other button messages are
            // swallowed.
            if (!ev->down && ev->button == 1) endResize(d);
            return 1;
        }
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) cancelResize(d);
            return 1;
        case qplmsg::hideQuery: cancelResize(d); return view->handler ? view->handler(view, msg, mp1, mp2) : 1;
        case qplmsg::timer:
            if (resize.step.x != 0 || resize.step.y != 0) {
                snapToElement(d, nullptr, &resize.snap);
                scrollBy(d, resize.step, toggleResizeOutline);
            }
            return 1;
        case qplmsg::paint: return paintUnder(view, d, msg, mp1, mp2, resize.drawn != 0, drawResizeOutline);
        default: return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    }
}

} // namespace

void keepAspectRatio(const Rect& from, Rect* to, int16_t mode) {
    if (to->w == from.w && to->h == from.h) return;
    // A box without width or height has no ratio to keep, and the divisions below need both to be
    // non-zero.
    if (from.w == 0 || from.h == 0) return;
    // The product is formed in double, where it cannot overflow as 32-bit integers could, and is
    // then brought back into the coordinate range.
    auto widthFollows = [&] { to->w = clampCoordinate(double(from.w) * to->h / from.h); };
    auto heightFollows = [&] { to->h = clampCoordinate(double(to->w) / from.w * from.h); };
    if (mode == 1) {
        widthFollows();
    } else if (mode == 2) {
        heightFollows();
    } else {
        // At a corner the side that grew more in proportion leads. From 100 by 50 to 150 by 60 the
        // growth is 0.5 and 0.2, so the height follows and becomes 75.
        const double gw = std::fabs(double(to->w)) / from.w - 1.0;
        const double gh = std::fabs(double(to->h)) / from.h - 1.0;
        if (gw > gh)
            heightFollows();
        else
            widthFollows();
    }
}

// Handles count clockwise from 0 at the top left to 7 at the left side. The edges opposite the
// handle stay in place, and an unknown handle returns the box unchanged.
Rect resizeBoxForHandle(const Rect& from, int16_t handle, int32_t px, int32_t py, int16_t keepProportions) {
    Rect to = from;
    const int32_t right = from.x + from.w - 1, bottom = from.y + from.h - 1;
    int16_t mode = 0;
    bool keepRight = false, keepBottom = false;
    auto fromTop = [&] {
        // The bottom edge stays: y 20 and height 30 with a point at 10 give height 40 from y 10,
        // so the last row is still 49.
        to.h = from.y + from.h - py;
        to.y = py;
        keepBottom = true;
    };
    auto fromLeft = [&] {
        to.w = from.x + from.w - px;
        to.x = px;
        keepRight = true;
    };
    switch (handle) {
        case 0:
            fromLeft();
            fromTop();
            break;
        case 1:
            fromTop();
            mode = 1;
            break;
        case 2:
            to.w = px - from.x + 1;
            fromTop();
            break;
        case 3:
            to.w = px - from.x + 1;
            mode = 2;
            break;
        case 4:
            to.w = px - from.x + 1;
            to.h = py - from.y + 1;
            break;
        case 5:
            to.h = py - from.y + 1;
            mode = 1;
            break;
        case 6:
            fromLeft();
            to.h = py - from.y + 1;
            break;
        case 7:
            fromLeft();
            mode = 2;
            break;
        default: return from;
    }
    if (keepProportions) keepAspectRatio(from, &to, mode);
    // Keeping proportions may have changed the size after the corner was set, so the corner is
    // worked out again from the fixed edge. With right at 109 and a width of 40, x becomes 70.
    if (keepRight) to.x = right - to.w + 1;
    if (keepBottom) to.y = bottom - to.h + 1;
    return to;
}

int16_t isDragActive() { return move.document || resize.document ? 1 : 0; }

void startMoveDrag(GraphDocument* d, GraphElement* element, int16_t x, int16_t y, int16_t keepSelection) {
    if (isDragActive() || !d->viewWindow || !element) return;
    move = MoveDrag{};
    move.document = d;
    move.element = element;
    move.keepSelection = keepSelection;
    // Several elements or a group are shown as one rectangle; only a single plain element may draw
    // its own outline.
    move.rectFlag = d->selectedCount > 1 || isGroupType(element->type) ? 1 : 0;
    if (d->selectedCount == 1) {
        move.rect = element->bounds;
    } else {
        Rect all{0, 0, 0, 0};
        unionSelectedBounds(d->elements, &all, 0);
        move.rect = all;
    }
    // The origin is taken before the corner snaps to the grid, so the snap is part of the final
    // offset. A corner at 103 snapped to 100 already counts as -3 once the drag has moved.
    move.origin = {move.rect.x, move.rect.y};
    showPointerPosition(d, move.rect.x, move.rect.y, 0);
    snapToGrid(d, &move.rect.x, &move.rect.y, d->pageX, d->pageY);
    drawSelectionMarks(d, 0);
    toggleMoveOutline(true);
    deviceToDocPoint(d, x, y, &move.last.x, &move.last.y);
    move.snap.mode = 3;
    snapToElement(d, &move.last, &move.snap);
    move.deadZone = handleSize(d);
    setWindowTimer(d->viewWindow, kDragTimerMs);
    setOverrideHandler(d->viewWindow, moveHandler);
    setWindowCapture(d->viewWindow, 1);
}

void startResizeDrag(GraphDocument* d, GraphElement* element, int16_t x, int16_t y, int16_t handle) {
    if (isDragActive() || !d->viewWindow || !element || handle < 0 || handle > 7) return;
    // The end of the drag resizes the selection, so with nothing selected the grabbed element is
    // selected first.
    if (d->selectedCount == 0) selectElement(d, element, 1);
    resize = ResizeDrag{};
    resize.document = d;
    resize.element = element;
    resize.handle = handle;
    // The box is that of the grabbed element even if several are selected; the others are resized
    // by the same change from `from` to `to`.
    resize.from = resize.to = element->bounds;
    resize.rectFlag = d->selectedCount > 1 || isGroupType(element->type) ? 1 : 0;
    int16_t fromStart = 0;
    getSnapGrid(d, &resize.gridStep, &fromStart);
    resize.fromStart = fromStart;
    resize.keep = keepsProportions(d, handle, 0);
    drawSelectionMarks(d, 0);
    toggleResizeOutline(true);
    Point p{};
    deviceToDocPoint(d, x, y, &p.x, &p.y);
    const Rect& b = resize.from;
    snapToGrid(d, &p.x, &p.y, b.x + b.w - 1, b.y + b.h - 1);
    const Point h = handlePoint(b, handle);
    // The grab distance is kept only for the coordinates the handle controls. For handle 4 with
    // the right edge at 199 and a press at 202 it is 3 in x, so `previous` starts at 199, exactly
    // on the edge.
    if (handle != 1 && handle != 5) resize.grab.x = p.x - h.x;
    if (handle != 3 && handle != 7) resize.grab.y = p.y - h.y;
    resize.previous = {p.x - resize.grab.x, p.y - resize.grab.y};
    resize.snap.mode = 3;
    setPointer(kCrossPointer);
    showSizeStatus(d, b.w, b.h);
    // The handler goes in after the state is complete, because it reads that state from its first
    // message on.
    setOverrideHandler(d->viewWindow, resizeHandler);
    setWindowCapture(d->viewWindow, 1);
}
