// Freehand tool.
#include "graph/editor/tools/freehandtool.h"

#include <cstdlib>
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
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Records a mouse drag as a polyline. startFreehand fills the one global state and installs
// freehandToolHandler over the view's own handler; each mouse move then goes to
// trackFreehandToolPointer, which draws ink and records points, until the button release stores
// the stroke or Esc, a hide query or lack of memory cancels it. Both endings go through
// finishStroke and releaseTool. A non-null tool.document marks the tool as running, and
// releaseTool clears it so that the next stroke can start.
constexpr int16_t kFreehandToolCrossPointer = 9;
constexpr int16_t kOverpaint = 1;       // the ink stays until the view repaints
constexpr int32_t kFirstCapacity = 512; // points
constexpr int32_t kGrowth = 128;        // points
// An open polyline holds at most this many points.
constexpr int32_t kMaxPoints = 16383;

// points[count] is always a copy of the last recorded point.
struct FreehandToolState {
    GraphDocument* document;
    int32_t originX, originY;
    // The latest snapped pointer position, which may not be among the points yet; finishStroke
    // adds it.
    int32_t lastX, lastY;
    std::vector<Point> points;
    int32_t inkX1, inkY1, inkX2, inkY2;
    int32_t minExtent;
    int32_t count;
};
// Global: the running stroke (the captured pointer allows one).
FreehandToolState tool{};

void drawInkSegment(Vgc* vgc, const Point segment[2]) {
    setLineAttr(vgc, kOutlineViewPen);
    drawPolyline(vgc, 2, segment);
}

// Appends the last pointer position when it is not the last point; the
// stroke's bounds. The number of points.
int32_t finishStroke(FreehandToolState* state, Rect* bounds) {
    const Point last{state->lastX, state->lastY};
    if (state->points[size_t(state->count - 1)] != last) {
        // There is room without growing: count is at most size() - 1 between events, because the
        // tracking grows the buffer before it writes its two slots.
        state->points[size_t(state->count)] = last;
        ++state->count;
    }
    getPointsBounds(bounds, state->count, state->points.data());
    return state->count;
}

void releaseTool() {
    tool.points = {};
    tool.document = nullptr;
    setPointer(pointershape::arrow);
}

// The bounds are needed although nothing is stored: the ink was painted over the view and goes
// only when that area is repainted.
void cancelStroke(GraphDocument* d) {
    if (d->viewWindow) endToolTracking(d->viewWindow, 1);
    Rect bounds{};
    finishStroke(&tool, &bounds);
    invalidateDocRect(d, bounds);
    releaseTool();
}

void storeStroke(GraphDocument* d) {
    if (d->viewWindow) endToolTracking(d->viewWindow, 0);
    Rect bounds{};
    const int32_t n = finishStroke(&tool, &bounds);
    // Both extents must exceed the minimum: with 20, a stroke of 21 by 20 is dropped.
    if (tool.minExtent < bounds.w && tool.minExtent < bounds.h) {
        std::vector<Point> thinned;
        const Point* kept = tool.points.data();
        int32_t keptCount = n;
        try {
            thinned.resize(tool.points.size());
            keptCount = thinStroke(tool.points.data(), thinned.data(), n, n);
            kept = thinned.data();
        } catch (const std::bad_alloc&) {
            // Stored unthinned.
        }
        // params carries the number of coordinates in 16 bits: 2 * 16383 = 32766 still fits, one
        // point more would give 32768 and overflow.
        if (keptCount > kMaxPoints) keptCount = kMaxPoints;
        d->defaultLine.packed = static_cast<uint16_t>((d->defaultLine.packed & ~linebits::lineModeMask) |
                                                      linebits::pack(0, 0, 0, linemode::drawn));
        ElementFillAttr fill{};
        copyFillAttributes(&fill, &d->defaultFill);
        fill.kind = 0;
        const FreehandParams params{reinterpret_cast<const int32_t*>(kept), static_cast<int16_t>(2 * keptCount),
                                    &d->defaultLine, &fill, nullptr};
        GraphElement* e = createElement(elementtype::openPolyline, d, &params);
        if (e) {
            recordElementCreated(d, countRecords(d->elements, 1));
            Rect b{};
            Rect changed = bounds;
            extendRect(&changed, *getElementBounds(e, &b));
            invalidateDocRect(d, changed);
            d->modified = 1;
            // The marks are dealt with before the deselection, while the old selection is still
            // there to tell where they are.
            drawSelectionMarks(d, 0);
            deselectAll(d);
            selectElement(d, e, 1);
        }
    }
    // The ink goes in every case.
    invalidateDocRect(d, bounds);
    // kept may point into tool.points, so the buffer is released only after the element has been
    // created.
    releaseTool();
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
}

// False when the buffer could not grow (the stroke has ended).
bool trackFreehandToolPointer(GraphDocument* d, const QplMouseEvent* ev) {
    // Recording writes at count and count + 1, so both slots must exist. With 512 slots, count 510
    // still passes; 511 is greater than 510 and grows the buffer to 640.
    if (tool.count > static_cast<int32_t>(tool.points.size()) - 2) {
        if (static_cast<int32_t>(tool.points.size()) >= kMaxPoints + 1) {
            // Full: the pointer still moves, nothing more is recorded.
            tool.count = static_cast<int32_t>(tool.points.size()) - 2;
        } else {
            try {
                tool.points.resize(tool.points.size() + kGrowth);
            } catch (const std::bad_alloc&) {
                showMessage(ids::graph::outOfMemory, 1);
                cancelStroke(d);
                return false;
            }
        }
    }
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    snapToGrid(d, &p.x, &p.y, tool.originX, tool.originY);
    // The segment's start moves up to the old end even when nothing is drawn; the end moves only
    // with a new segment. Small steps add up this way: from an ink end at x 100, a pointer at 101
    // draws nothing, and at 102 a segment from 100 to 102.
    tool.inkX1 = tool.inkX2;
    tool.inkY1 = tool.inkY2;
    if (std::abs(tool.inkX1 - p.x) > 1 || std::abs(tool.inkY1 - p.y) > 1) {
        tool.inkX2 = p.x;
        tool.inkY2 = p.y;
        if (Vgc* vgc = d->viewVgc) {
            vgc->drawMode = kOverpaint;
            const Point segment[2] = {{tool.inkX1, tool.inkY1}, {tool.inkX2, tool.inkY2}};
            drawInkSegment(vgc, segment);
        }
    }
    const Point pending = tool.points[size_t(tool.count)];
    if (std::abs(p.x - pending.x) > 2 && std::abs(p.y - pending.y) > 2) {
        // The point recorded is the pointer position of the event before this one; p itself goes
        // only into lastX and lastY below. The second write restores the copy at points[count]
        // once count has advanced.
        tool.points[size_t(tool.count)] = {tool.lastX, tool.lastY};
        tool.points[size_t(tool.count + 1)] = {tool.lastX, tool.lastY};
        ++tool.count;
    }
    tool.lastX = p.x;
    tool.lastY = p.y;
    showPointerPosition(d, p.x, p.y, 0);
    return true;
}

int32_t freehandToolHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = tool.document;
    if (!d) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackFreehandToolPointer(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (ev->button == 1 && !ev->down) storeStroke(d);
            return 1;
        }
        case qplmsg::key: {
            const auto* key = reinterpret_cast<const QplKeyEvent*>(mp1);
            if (key->kind == qplkey::named && key->code == qplkey::esc) cancelStroke(d);
            return 1;
        }
        // The stroke ends before the view's own handler sees the query, so no stroke is running
        // when that handler answers.
        case qplmsg::hideQuery: cancelStroke(d); return view->handler ? view->handler(view, msg, mp1, mp2) : 1;
        case qplmsg::paint: {
            const int32_t result = view->handler ? view->handler(view, msg, mp1, mp2) : 0;
            waitForDrawing(d);
            setVisibleArea(d, view->view);
            return result;
        }
        default: return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    }
}

} // namespace

int16_t startFreehand(GraphDocument* d, int16_t, int32_t x, int32_t y, int32_t minimumSize) {
    if (tool.document || !d->viewWindow) return 0;
    tool = FreehandToolState{};
    try {
        tool.points.resize(kFirstCapacity);
    } catch (const std::bad_alloc&) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    // Set only after the buffer exists, so a failed allocation leaves the tool idle and the next
    // start possible.
    tool.document = d;
    tool.originX = d->pageX;
    tool.originY = d->pageY;
    snapToGrid(d, &x, &y, tool.originX, tool.originY);
    tool.lastX = tool.inkX2 = x;
    tool.lastY = tool.inkY2 = y;
    // One point and its copy, as the tracking expects: count is 1 and points[1] repeats points[0].
    tool.points[0] = tool.points[1] = {x, y};
    tool.count = 1;
    tool.minExtent = minimumSize;
    setPointer(kFreehandToolCrossPointer);
    setOverrideHandler(d->viewWindow, freehandToolHandler);
    setWindowCapture(d->viewWindow, 1);
    return 1;
}
