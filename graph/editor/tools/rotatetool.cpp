// The rotate tool: its idle handler, the rotation drag and the pivot drag.
#include "graph/editor/tools/rotatetool.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/rotation.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/selectiontool.h"
#include "graph/editor/tools/toolcreation.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graphics/draw.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// The idle handler waits for a press, and rotatePress then picks a pivot drag, a rotation drag or
// a move of the selection. The first two replace the window's override handler with their own,
// capture the pointer and put the idle handler back at their end. A rotation drag keeps its
// progress in turn and rotates the selection once, at the release, while a pivot drag moves the
// document's toolPointX and toolPointY at each step. Outline, handles and pivot mark are drawn
// inverted: an identical second drawing removes the first, so erase, change and redraw must keep
// that order.
constexpr int16_t kMetricDragButton = 6;
constexpr int16_t kRotateToolCrossPointer = 9;
constexpr int16_t kRotateToolSnapPointer = 15;
constexpr int16_t kRotateToolHelpPanel = 10610;

// The rotation drag (one at a time: the pointer is captured).
struct RotateDrag {
    GraphDocument* document;
    Rect box; // the selection without line widths at the press
    int16_t drawn;
    int32_t pivotX, pivotY;
    int32_t snapX, snapY; // the box's far corner, origin of the grid
    // Tenths of a degree. The delta stays between 0 and 3599 and is a multiple of the angle step.
    int16_t startAngle, angle, delta;
    Rotation rotation; // by delta about the pivot
};

// The pivot drag.
struct PivotDrag {
    GraphDocument* document;
    int16_t drawn;
    Point start;
    Point last;
    SnapState snap;
};

// The stored pivot of a pivot drag's undo step.
struct PivotUndo {
    int32_t x, y;
};
// Used for the allocation and for both sides of the undo size accounting, so what is added equals
// what is released.
constexpr int32_t kPivotUndoSize = static_cast<int32_t>(sizeof(PivotUndo));

// Global: the running drags; the captured pointer allows one of each.
RotateDrag turn{};
PivotDrag pivot{};

// Declared ahead because both drags reinstall it when they end, while its own definition depends
// on the press code that starts them.
int32_t idleRotateToolHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);

// The last argument is the answer when the view has no handler of its own: 1 for a hide query,
// otherwise 0.
int32_t passOnRotateTool(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2, int32_t otherwise) {
    return view->handler ? view->handler(view, msg, mp1, mp2) : otherwise;
}

// A box no wider or no higher than two pixels shows two handles only.
bool isThin(GraphDocument* d, const Rect& b) {
    const int32_t two = viewLength(d, 2);
    return b.w <= two || b.h <= two;
}

// Draws or removes the marks, depending on whether they are already visible. The pivot mark is
// included, so the pivot may not change between a removing call and the call before it.
void drawRotateHandles(GraphDocument* d, intptr_t) {
    Vgc* vgc = d->viewVgc;
    if (!vgc) return;
    const Rect b = selectedBox(d, 0);
    // The last positions inside the box: x 100 with width 50 gives 149.
    const int32_t right = b.x + b.w - 1, bottom = b.y + b.h - 1;
    beginInvertDraw(vgc);
    if (isThin(d, b)) {
        const Point ends[2] = {{b.x, b.y}, {right, bottom}};
        drawHandles(vgc, 2, ends, 0);
    } else {
        const Point corners[4] = {{b.x, b.y}, {right, b.y}, {right, bottom}, {b.x, bottom}};
        drawHandles(vgc, 4, corners, 0);
    }
    drawPivotMark(d);
}

constexpr SelectionMarkOps kRotateMarks{.drawMarks = drawRotateHandles};

// The hit area is a square that includes its low edges and excludes its high ones: with r 70 and
// the pivot at 500, x hits from 430 to 569.
bool onPivot(GraphDocument* d, int32_t x, int32_t y) {
    const int32_t r = viewLength(d, 7);
    return x >= d->toolPointX - r && x < d->toolPointX + r && y >= d->toolPointY - r && y < d->toolPointY + r;
}

// The pointer is passed in device coordinates and the corners in page coordinates, as
// hitTestHandle takes both.
bool onCorner(GraphDocument* d, const Rect& b, int32_t deviceX, int32_t deviceY) {
    const Point corners[4] = {{b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}};
    for (const Point& p : corners)
        if (hitTestHandle(d->viewVgc, deviceX, deviceY, p.x, p.y)) return true;
    return false;
}

// The outline follows from turn.box and turn.rotation alone at a given view scale, so calling this
// before either changes erases the previous one.
void drawRotateToolOutline() {
    GraphDocument* d = turn.document;
    if (!d || !d->viewVgc) return;
    Vgc* vgc = d->viewVgc;
    beginInvertDraw(vgc);
    const Rect& b = turn.box;
    if (isThin(d, b)) {
        Point ends[2] = {{b.x, b.y}, {b.x + b.w, b.y + b.h}};
        for (Point& p : ends) rotatePoint(&p.x, &p.y, turn.rotation);
        drawPolyline(vgc, 2, ends);
        return;
    }
    const int32_t right = b.x + b.w - 1, bottom = b.y + b.h - 1;
    Point outline[5] = {{b.x, b.y}, {right, b.y}, {right, bottom}, {b.x, bottom}, {b.x, b.y}};
    for (Point& p : outline) rotatePoint(&p.x, &p.y, turn.rotation);
    drawPolyline(vgc, 5, outline);
}

void showAngle(GraphDocument* d, int16_t delta) {
    const char* format = getResString(ids::grapheditor::rotationStatus);
    char text[64] = "";
    // The resource string must take one double. A delta of 455 is shown as 45.5 by the fallback
    // format.
    std::snprintf(text, sizeof text, format ? format : "%.1f", delta / 10.0);
    showStatusText(d, text);
}

void endRotateDrag(QplWindow* view, bool apply) {
    GraphDocument* d = turn.document;
    setWindowCapture(view, 0);
    setOverrideHandler(view, idleRotateToolHandler);
    // Has to precede the clearing of turn.document, without which the outline function returns
    // early and leaves the outline on the screen.
    if (turn.drawn) drawRotateToolOutline();
    // The copy keeps angle and pivot for the rotation, which runs after the drag has been closed
    // down.
    const RotateDrag done = turn;
    turn.document = nullptr;
    setPointer(pointershape::arrow);
    // A cancelled drag, or one whose delta is 0, leaves the selection as it was.
    if (apply && done.delta != 0) rotateSelectionUnmarked(d, done.delta, done.pivotX, done.pivotY);
}

void trackRotation(GraphDocument* d, const QplMouseEvent* ev) {
    if (turn.drawn) drawRotateToolOutline();
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    // The press point was snapped to the same grid origin, so returning to that grid point gives a
    // delta of 0.
    snapToGrid(d, &p.x, &p.y, turn.snapX, turn.snapY);
    turn.angle = angleAboutPivot(turn.pivotX, turn.pivotY, p.x, p.y);
    int32_t delta = (turn.angle - turn.startAngle) % 3600;
    // Crossing straight right makes the difference negative: from 3500 to 100 it is -3400, which
    // becomes 200.
    if (delta < 0) delta += 3600;
    // Rounds down to a whole step, which must not be 0: with a step of 150 a delta of 200 becomes
    // 150. A slight clockwise turn of 10 is 3590 here, and a step of 50 makes it 3550.
    delta -= delta % rotationAngleStep();
    turn.delta = static_cast<int16_t>(delta);
    initRotation(turn.pivotX, turn.pivotY, turn.delta, &turn.rotation);
    drawRotateToolOutline();
    turn.drawn = 1;
    showAngle(d, turn.delta);
}

int32_t rotateDragHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = turn.document;
    if (!d) return passOnRotateTool(view, msg, mp1, mp2, 0);
    if (!takesToolEvent(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackRotation(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            // Any button event ends the drag, but only the release of button 1 applies the
            // rotation.
            endRotateDrag(view, ev->button == 1 && !ev->down);
            return 1;
        }
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) endRotateDrag(view, false);
            // Other keys are swallowed too, so none reaches the view's handler during the drag.
            return 1;
        // The rotation is cancelled before the view's handler sees the query.
        case qplmsg::hideQuery: endRotateDrag(view, false); return passOnRotateTool(view, msg, mp1, mp2, 1);
        case qplmsg::paint: return paintUnderFeedback(view, d, msg, mp1, mp2, turn.drawn != 0, drawRotateToolOutline);
        default: return passOnRotateTool(view, msg, mp1, mp2, 0);
    }
}

// The point is a page position; snapping changes only the local copies.
void startRotateDrag(GraphDocument* d, const Rect& box, int32_t x, int32_t y) {
    turn = RotateDrag{};
    turn.document = d;
    turn.box = box;
    turn.pivotX = d->toolPointX;
    turn.pivotY = d->toolPointY;
    // The first outline is drawn through this rotation, so it must be set up for angle 0 before
    // that.
    initRotation(turn.pivotX, turn.pivotY, 0, &turn.rotation);
    turn.snapX = box.x + box.w - 1;
    turn.snapY = box.y + box.h - 1;
    snapToGrid(d, &x, &y, turn.snapX, turn.snapY);
    turn.startAngle = turn.angle = angleAboutPivot(turn.pivotX, turn.pivotY, x, y);
    drawRotateToolOutline();
    turn.drawn = 1;
    setPointer(kRotateToolCrossPointer);
    setOverrideHandler(d->viewWindow, rotateDragHandler);
    setWindowCapture(d->viewWindow, 1);
}

// ---- pivot drag ----

void drawPivotOnly() {
    if (pivot.document) drawPivotMark(pivot.document);
}

// Leaves the pivot and its mark where the last move put them. The document is cleared only after
// the snap call has used it.
void endPivotDrag(QplWindow* view) {
    GraphDocument* d = pivot.document;
    setOverrideHandler(view, idleRotateToolHandler);
    setWindowCapture(view, 0);
    snapToElement(d, nullptr, &pivot.snap);
    pivot.document = nullptr;
    setPointer(pointershape::arrow);
}

void cancelPivotDrag(QplWindow* view) {
    // Read before the drag ends, since endPivotDrag clears pivot.document.
    GraphDocument* d = pivot.document;
    const Point start = pivot.start;
    endPivotDrag(view);
    // Removes the mark at the dragged position; the second call draws it at the restored one.
    drawPivotMark(d);
    d->toolPointX = start.x;
    d->toolPointY = start.y;
    drawPivotMark(d);
}

void trackPivot(GraphDocument* d, const QplMouseEvent* ev) {
    // Erases the mark while toolPointX and toolPointY still hold the old position.
    drawPivotMark(d);
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    if (snapToElement(d, &p, &pivot.snap)) {
        setPointer(kRotateToolSnapPointer);
    } else {
        snapToGrid(d, &p.x, &p.y, pivot.last.x, pivot.last.y);
        setPointer(kRotateToolCrossPointer);
    }
    // The last point starts on the pivot, so the pivot lands exactly on the snapped point: from
    // (100, 200) to (130, 190) it moves by 30 and -10.
    d->toolPointX += p.x - pivot.last.x;
    d->toolPointY += p.y - pivot.last.y;
    drawPivotMark(d);
    pivot.last = p;
    pivot.drawn = 1;
    showPointerPosition(d, d->toolPointX, d->toolPointY, 0);
}

int32_t pivotDragHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = pivot.document;
    if (!d) return passOnRotateTool(view, msg, mp1, mp2, 0);
    if (!takesToolEvent(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackPivot(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        // Press or release of any button ends the drag and keeps the pivot.
        case qplmsg::mouseButton: endPivotDrag(view); return 1;
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) cancelPivotDrag(view);
            return 1;
        case qplmsg::hideQuery: cancelPivotDrag(view); return passOnRotateTool(view, msg, mp1, mp2, 1);
        // The mark is visible throughout the drag, hence the constant true.
        case qplmsg::paint: return paintUnderFeedback(view, d, msg, mp1, mp2, true, drawPivotOnly);
        default: return passOnRotateTool(view, msg, mp1, mp2, 0);
    }
}

// An undo step holding the pivot (x, y); false after abandoning the
// history when memory ran out.
bool recordPivot(GraphDocument* d, int32_t x, int32_t y, int16_t shared) {
    // The undo record owns this block once the push succeeds, and pivotUndoHandler frees it in
    // mode -1. After a failed push it is freed here.
    auto* data = static_cast<PivotUndo*>(allocMem(kPivotUndoSize));
    if (data) {
        *data = {x, y};
        if (pushUndoRecord(d, data, pivotUndoHandler, shared, ids::grapheditor::undoMove)) {
            addUndoSize(d, kPivotUndoSize);
            return true;
        }
        freeMem(data);
    }
    abandonUndo(d, 0);
    return false;
}

void startPivotDrag(GraphDocument* d) {
    // Recorded before the first move, because the drag writes straight into the document. The
    // result is ignored: the drag also runs when the history had to be abandoned.
    if (d->undoEnabled) recordPivot(d, d->toolPointX, d->toolPointY, 0);
    pivot = PivotDrag{};
    pivot.document = d;
    pivot.start = pivot.last = {d->toolPointX, d->toolPointY};
    pivot.snap.mode = 0x103;
    setPointer(kRotateToolCrossPointer);
    setOverrideHandler(d->viewWindow, pivotDragHandler);
    setWindowCapture(d->viewWindow, 1);
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
}

// ---- idle ----

int16_t rotatePress(QplWindow* view, const QplMouseEvent* ev) {
    // Not checked for null, because selectionToolMessage has done so before it calls the press
    // function.
    GraphDocument* d = graphDocumentOf(view);
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    const Rect b = selectedBox(d, 0);
    // The pivot is tested first, so it wins over a corner or the selection beneath it.
    if (ev->button == getSystemMetric(kMetricDragButton) && onPivot(d, p.x, p.y)) {
        startPivotDrag(d);
        return 1;
    }
    if (ev->button == 1 && onCorner(d, b, ev->x, ev->y)) {
        startRotateDrag(d, b, p.x, p.y);
        return 1;
    }
    // A result of 0 means that nobody took the press, and selectionToolMessage then ends the tool.
    return pressToMoveSelection(d, ev, b);
}

// A result of 1 tells the idle code that the pointer shape is already set and must not be
// replaced.
int16_t pointOverRotateHandle(GraphDocument* d, const QplMouseEvent* ev) {
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    if (!onPivot(d, p.x, p.y) && !onCorner(d, selectedBox(d, 0), ev->x, ev->y)) return 0;
    setPointer(kRotateToolCrossPointer);
    return 1;
}

constexpr SelectionToolOps kRotateIdle{.press = rotatePress, .pointOverHandle = pointOverRotateHandle};

int32_t idleRotateToolHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    return selectionToolMessage(view, kRotateIdle, kRotateToolHelpPanel, msg, mp1, mp2);
}

} // namespace

int16_t angleAboutPivot(int32_t px, int32_t py, int32_t x, int32_t y) {
    // Converted to double before subtracting, so distant coordinates cannot overflow.
    const double dx = double(x) - px, dy = double(y) - py;
    int32_t a = 0;
    if (dx != 0)
        a = static_cast<int32_t>(std::lround(std::atan2(dy, dx) * 180.0 / std::numbers::pi * 10.0));
    else
        a = dy > 0 ? 900 : 2700;
    // Turns the downward angle into the counter-clockwise one: dx 10 and dy -10 give -450 and so
    // 450, while straight right gives 0 and so 3600.
    return static_cast<int16_t>(a >= 0 ? 3600 - a : -a);
}

void startRotateTool(GraphDocument* d) {
    if (!d || !d->viewWindow) return;
    int32_t x = 0, y = 0;
    // When no pivot can be derived, the document keeps its present one. This comes before the
    // marks are drawn, since they show the pivot.
    if (pivotOfSelection(d, &x, &y)) {
        d->toolPointX = x;
        d->toolPointY = y;
    }
    setSelectionMarkOps(d, &kRotateMarks);
    drawSelectionMarks(d, 0);
    setOverrideHandler(d->viewWindow, idleRotateToolHandler);
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
}

int16_t pivotUndoHandler(QplWindow* view, void* data, int16_t mode) {
    GraphDocument* d = graphDocumentOf(view);
    auto* stored = static_cast<PivotUndo*>(data);
    // Discarding the step frees its data even when the view has no document.
    if (mode == -1) {
        if (d) releaseUndoSize(d, kPivotUndoSize);
        freeMem(stored);
        return 1;
    }
    if (!d) return 0;
    // Takes the marks off at the old pivot; the same call after the change puts them back at the
    // new one.
    drawSelectionMarks(d, 0);
    const PivotUndo replaced{d->toolPointX, d->toolPointY};
    d->toolPointX = stored->x;
    d->toolPointY = stored->y;
    drawSelectionMarks(d, 0);
    // Mode 1 also stores the replaced pivot as a new step, so the exchange can be reversed; other
    // modes only restore.
    if (mode == 1) recordPivot(d, replaced.x, replaced.y, 1);
    return 1;
}
