// Point-by-point polyline toolPolylineTool.
#include "graph/editor/tools/polylinetool.h"

#include <new>
#include <vector>

#include "framework/base/alert.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/tools/toolcreation.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kPolylineToolCrossPointer = 9;
// Reserved once at the start; fixPoint adds room in steps of kPolylineToolGrowth when this is used
// up.
constexpr size_t kPolylineToolFirstCapacity = 512; // points
constexpr size_t kPolylineToolGrowth = 64;         // points
// An open polyline holds at most this many points (its coordinate count is
// an int16).
constexpr size_t kPolylineToolMaxPoints = 16383;

// The fixed points, then the moving point.
struct PolylineToolState {
    // Null while no polyline is being drawn; startPolylineTool refuses to start while it is set.
    GraphDocument* document;
    std::vector<Point> points;
    // Set at the start so that the release belonging to the starting press does not fix a second
    // point on top of the first.
    int16_t ignoreRelease;
    SnapState snap;
};
// Global: the running toolPolylineTool (the captured pointer allows one).
PolylineToolState toolPolylineTool{};

// Inverts the segment from point end - 1 to point end, so a second call with the same points
// erases it. Each change to a drawn point therefore needs a call before and a call after. An index
// without a segment is ignored.
void drawSegment(size_t end) {
    GraphDocument* d = toolPolylineTool.document;
    if (!d || !d->viewVgc || end == 0 || end >= toolPolylineTool.points.size()) return;
    Vgc* vgc = d->viewVgc;
    beginInvertDraw(vgc);
    setLineAttr(vgc, kOutlineViewPen);
    const Point segment[2] = {toolPolylineTool.points[end - 1], toolPolylineTool.points[end]};
    drawPolyline(vgc, 2, segment);
}

void drawRubber() {
    for (size_t i = 1; i < toolPolylineTool.points.size(); ++i) drawSegment(i);
}

// An element near the pointer takes precedence; the grid is tried only when no element caught the
// point.
Point snappedPointer(GraphDocument* d, const QplMouseEvent* ev) {
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    if (!snapToElement(d, &p, &toolPolylineTool.snap)) snapToGrid(d, &p.x, &p.y, d->pageX, d->pageY);
    return p;
}

void trackPolylineToolPointer(GraphDocument* d, const QplMouseEvent* ev) {
    const Point p = snappedPointer(d, ev);
    Point& moving = toolPolylineTool.points.back();
    // Erases the last segment at its old end and redraws it at the new one. The comparison spares
    // the two draws when snapping yields the same point again.
    if (p != moving) {
        drawSegment(toolPolylineTool.points.size() - 1);
        moving = p;
        drawSegment(toolPolylineTool.points.size() - 1);
    }
    showPointerPosition(d, p.x, p.y, 0);
}

void finishPolylineTool(GraphDocument* d, bool cancelled) {
    const std::vector<Point> points = std::move(toolPolylineTool.points);
    drawRubber();
    toolPolylineTool.points.clear();
    snapToElement(d, nullptr, &toolPolylineTool.snap);
    setPointer(pointershape::arrow);
    // From here the tool counts as ended and a new one may start; the rest works with `d` and the
    // local copy of the points.
    toolPolylineTool.document = nullptr;
    if (d->viewWindow) endToolTracking(d->viewWindow, cancelled ? 1 : 0);
    // The moving point is dropped.
    const size_t fixed = points.empty() ? 0 : points.size() - 1;
    // A line needs two fixed points. A double click at the very start leaves only the starting
    // point fixed and makes no element. A click at B and a double click at C after a start at A
    // give A, B, C: the first release of the double click fixes C, and the moving point is left
    // out.
    if (!cancelled && fixed >= 2) {
        setDefaultLineDrawn(d);
        ElementFillAttr fill{};
        copyFillAttributes(&fill, &d->defaultFill);
        // Only the copy is changed; the document's default fill keeps its kind.
        fill.kind = 0;
        // The points are passed as a flat run of x, y pairs, hence the count 2 * fixed. With at
        // most 16383 points including the moving one, it reaches 32764 and fits an int16.
        const FreehandParams params{reinterpret_cast<const int32_t*>(points.data()), static_cast<int16_t>(2 * fixed),
                                    &d->defaultLine, &fill, nullptr};
        GraphElement* e = createElement(elementtype::openPolyline, d, &params);
        if (e) adoptCreatedElement(d, e);
    }
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
}

// Fixes the moving point and starts a new one there; false when memory ran
// out (the toolPolylineTool has ended).
bool fixPoint(GraphDocument* d) {
    // At the limit a click fixes nothing, but the tool goes on: the moving point still follows the
    // pointer and can be ended or taken back.
    if (toolPolylineTool.points.size() >= kPolylineToolMaxPoints) return true;
    try {
        if (toolPolylineTool.points.size() == toolPolylineTool.points.capacity())
            toolPolylineTool.points.reserve(toolPolylineTool.points.size() + kPolylineToolGrowth);
        toolPolylineTool.points.push_back(toolPolylineTool.points.back());
    } catch (const std::bad_alloc&) {
        showMessage(ids::graph::outOfMemory, 1);
        finishPolylineTool(d, true);
        return false;
    }
    // The new segment has no length yet. It is drawn all the same, because the next pointer move
    // first inverts it to erase it.
    drawSegment(toolPolylineTool.points.size() - 1);
    return true;
}

void takeBackPoint(GraphDocument* d) {
    // Only the start and the moving point are left, so there is nothing to take back. The tool
    // ends, and with one fixed point no element is made.
    if (toolPolylineTool.points.size() <= 2) {
        finishPolylineTool(d, false);
        return;
    }
    const size_t moving = toolPolylineTool.points.size() - 1;
    // With points A, B and moving M, both B-M and A-B are erased while their ends are still
    // stored. M then takes B's place, and A-M is drawn.
    drawSegment(moving);
    drawSegment(moving - 1);
    toolPolylineTool.points[moving - 1] = toolPolylineTool.points[moving];
    toolPolylineTool.points.pop_back();
    drawSegment(toolPolylineTool.points.size() - 1);
}

// Stands in front of the view's own handler while the tool runs. Pointer and key events end here;
// messages it has no case for go on to that handler.
int32_t polylineToolHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = toolPolylineTool.document;
    if (!takesToolEvent(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackPolylineToolPointer(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (ev->button != 1) return 1;
            // The second press of a double click ends the line at once, so its release no longer
            // reaches this tool.
            if (ev->down && ev->clicks == 2) {
                trackPolylineToolPointer(d, ev);
                finishPolylineTool(d, false);
                return 1;
            }
            // Points are fixed on release, not on press, so the point can still be shifted while
            // the button is held.
            if (!ev->down) {
                if (toolPolylineTool.ignoreRelease) {
                    toolPolylineTool.ignoreRelease = 0;
                    return 1;
                }
                trackPolylineToolPointer(d, ev);
                fixPoint(d);
            }
            return 1;
        }
        case qplmsg::key: {
            const auto* key = reinterpret_cast<const QplKeyEvent*>(mp1);
            if (isEscapeKey(key)) {
                finishPolylineTool(d, true);
            } else if (key->kind == qplkey::named && key->code == qplkey::backspace) {
                takeBackPoint(d);
            }
            return 1;
        }
        // The line is given up before the view's handler gets the query; without such a handler
        // the answer is 1.
        case qplmsg::hideQuery:
            finishPolylineTool(d, true);
            return view->handler ? view->handler(view, msg, mp1, mp2) : 1;
        case qplmsg::paint: return paintUnderFeedback(view, d, msg, mp1, mp2, false, nullptr);
        default: return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    }
}

} // namespace

int16_t startPolylineTool(GraphDocument* d, int16_t, int32_t x, int32_t y, int32_t) {
    if (toolPolylineTool.document || !d->viewWindow) return 0;
    toolPolylineTool = PolylineToolState{};
    try {
        // Reserved before the document is set, so running out of memory here leaves the tool not
        // running.
        toolPolylineTool.points.reserve(kPolylineToolFirstCapacity);
    } catch (const std::bad_alloc&) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    toolPolylineTool.document = d;
    toolPolylineTool.points.push_back({x, y});
    // The start is stored twice: once as the first fixed point, once as the moving point that
    // trackPolylineToolPointer overwrites.
    toolPolylineTool.points.push_back({x, y});
    toolPolylineTool.ignoreRelease = 1;
    toolPolylineTool.snap.mode = 3;
    setPointer(kPolylineToolCrossPointer);
    setOverrideHandler(d->viewWindow, polylineToolHandler);
    setWindowCapture(d->viewWindow, 1);
    // Draws the segment of no length that the first pointer move will erase.
    drawSegment(1);
    return 1;
}
