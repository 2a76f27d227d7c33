// Rectangle creation toolRectTool.
#include "graph/editor/tools/recttool.h"

#include <algorithm>
#include <cstdlib>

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
#include "graph/model/elements/polygonelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/elements/roundrectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

namespace {

// A drag becomes a new element by way of one shared state: a start function fills toolRectTool,
// puts rectToolHandler in front of the view window's own handler and captures the pointer. Mouse
// moves then go to trackRectToolPointer, which places the second corner and redraws the preview,
// and the release of button 1 goes to finishRectangle, which creates the element. The preview is
// drawn inverted, so drawing it again from unchanged state removes it; the corners may change only
// while it is off the screen. A null document in the state means that no creation runs.
constexpr int16_t kRectToolCrossPointer = 9;

// One creation at a time: the pointer is captured.
struct RectToolState {
    GraphDocument* document;
    // The first corner stays at the start point; the second follows the pointer and may lie left
    // of it or above it, so sizes are taken with abs.
    int32_t x1, y1, x2, y2;
    int32_t minimumSize;
    int16_t square;
    int16_t rounded; // a rounded rectangle with a fifth of the smaller side as radius
    int16_t polygon; // a regular polygon or star in a square along the larger distance
    PolygonProperties shape;
    // Nonzero while the inverted preview is on the screen; without it an erase could draw a
    // preview instead of removing one.
    int16_t drawn;
    SnapState snap;
};
// Global: the running creation (the captured pointer allows one).
RectToolState toolRectTool{};

// Integer division rounds down: 100 by 43 gives 43 / 5 = 8, and a smaller side under 5 gives 0.
// Preview and created element both use this function, so their radii agree.
int32_t cornerRadius(const RectToolState& t) { return std::min(std::abs(t.x2 - t.x1), std::abs(t.y2 - t.y1)) / 5; }

void drawRectToolFeedback() {
    GraphDocument* d = toolRectTool.document;
    if (!d || !d->viewVgc) return;
    Vgc* vgc = d->viewVgc;
    beginInvertDraw(vgc);
    setLineAttr(vgc, kOutlineViewPen);
    if (toolRectTool.rounded) {
        strokeRoundRect(vgc, toolRectTool.x1, toolRectTool.y1, toolRectTool.x2, toolRectTool.y2,
                        cornerRadius(toolRectTool));
        return;
    }
    if (toolRectTool.polygon) {
        // The drag can run left or up, so the corners are put in order for the box.
        const CornerBox box{std::min(toolRectTool.x1, toolRectTool.x2), std::min(toolRectTool.y1, toolRectTool.y2),
                            std::max(toolRectTool.x1, toolRectTool.x2), std::max(toolRectTool.y1, toolRectTool.y2)};
        Point points[kMaxPolygonPoints];
        // polygonPoints fills the array and returns how many points to draw.
        drawPolyline(vgc, polygonPoints(box, toolRectTool.shape, points), points);
        return;
    }
    // The fifth point repeats the first to close the outline.
    const Point outline[5] = {{toolRectTool.x1, toolRectTool.y1},
                              {toolRectTool.x2, toolRectTool.y1},
                              {toolRectTool.x2, toolRectTool.y2},
                              {toolRectTool.x1, toolRectTool.y2},
                              {toolRectTool.x1, toolRectTool.y1}};
    drawPolyline(vgc, 5, outline);
}

void eraseRectToolFeedback() {
    if (toolRectTool.drawn) drawRectToolFeedback();
    toolRectTool.drawn = 0;
}

// Common end of a finished and a cancelled creation. The preview goes first, because drawing it
// needs the document that is cleared further down.
void endRectToolTool(GraphDocument* d) {
    eraseRectToolFeedback();
    snapToElement(d, nullptr, &toolRectTool.snap);
    setPointer(pointershape::arrow);
    toolRectTool.document = nullptr;
    if (d->viewWindow) endToolTracking(d->viewWindow, 0);
}

void trackRectToolPointer(GraphDocument* d, const QplMouseEvent* ev) {
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    // The grid is used only when no element attracts the point.
    if (!snapToElement(d, &p, &toolRectTool.snap)) snapToGrid(d, &p.x, &p.y, d->pageX, d->pageY);
    // Must happen before x2 and y2 change, or the old preview would stay on the screen.
    eraseRectToolFeedback();
    if (toolRectTool.polygon) {
        // The larger distance with its sign gives both sides.
        const int32_t dx = p.x - toolRectTool.x1, dy = p.y - toolRectTool.y1;
        // From (100, 100) to (130, 50), dx is 30 and dy is -50, so side is -50 and the second
        // corner becomes (50, 50).
        const int32_t side = std::abs(dx) > std::abs(dy) ? dx : dy;
        toolRectTool.x2 = toolRectTool.x1 + side;
        toolRectTool.y2 = toolRectTool.y1 + side;
    } else if (toolRectTool.square) {
        const int32_t dx = p.x - toolRectTool.x1, dy = p.y - toolRectTool.y1;
        // Here the smaller distance counts and each axis keeps its own sign: dx 30 and dy -50 give
        // side 30 and the corner (x1 + 30, y1 - 30).
        const int32_t side = std::abs(dx) < std::abs(dy) ? std::abs(dx) : std::abs(dy);
        toolRectTool.x2 = toolRectTool.x1 + (dx < 0 ? -side : side);
        toolRectTool.y2 = toolRectTool.y1 + (dy < 0 ? -side : side);
    } else {
        toolRectTool.x2 = p.x;
        toolRectTool.y2 = p.y;
    }
    drawRectToolFeedback();
    toolRectTool.drawn = 1;
    showSizeStatus(d, std::abs(toolRectTool.x2 - toolRectTool.x1), std::abs(toolRectTool.y2 - toolRectTool.y1));
}

void finishRectangle(GraphDocument* d) {
    // The tool ends before the element is created, so the creation works from a copy of the state.
    const RectToolState done = toolRectTool;
    endRectToolTool(d);
    // Both sides must be strictly larger: with a minimum of 10, a drag of 10 by 200 creates
    // nothing.
    if (std::abs(done.x2 - done.x1) > done.minimumSize && std::abs(done.y2 - done.y1) > done.minimumSize) {
        GraphElement* e = nullptr;
        if (done.polygon) {
            const PolygonParams params{done.x1,
                                       done.y1,
                                       done.x2,
                                       done.y2,
                                       &d->defaultLine,
                                       &d->defaultFill,
                                       done.shape.corners,
                                       done.shape.innerRatio,
                                       0,
                                       done.shape.isStar,
                                       nullptr};
            e = createElement(elementtype::polygon, d, &params);
        } else if (done.rounded) {
            const RoundRectParams params{done.x1,         done.y1,         done.x2, done.y2, cornerRadius(done),
                                         &d->defaultLine, &d->defaultFill, nullptr};
            e = createElement(elementtype::roundRect, d, &params);
        } else {
            const RectParams params{done.x1, done.y1, done.x2, done.y2, &d->defaultLine, &d->defaultFill, nullptr};
            e = createElement(elementtype::rectangle, d, &params);
        }
        if (e) adoptCreatedElement(d, e);
    }
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
}

int32_t rectToolHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = toolRectTool.document;
    if (!takesToolEvent(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackRectToolPointer(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            // Other button events are swallowed and leave the drag running.
            if (ev->button == 1 && !ev->down) finishRectangle(d);
            return 1;
        }
        case qplmsg::key: {
            const auto* key = reinterpret_cast<const QplKeyEvent*>(mp1);
            if (isEscapeKey(key)) {
                endRectToolTool(d);
                return 1;
            }
            return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
        }
        // The creation is dropped before the view's handler answers; with no such handler the
        // answer is 1.
        case qplmsg::hideQuery: endRectToolTool(d); return view->handler ? view->handler(view, msg, mp1, mp2) : 1;
        case qplmsg::paint:
            return paintUnderFeedback(view, d, msg, mp1, mp2, toolRectTool.drawn != 0, drawRectToolFeedback);
        default: return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    }
}

} // namespace

int16_t startRoundRectTool(GraphDocument* d, int32_t x, int32_t y, int32_t minimumSize) {
    if (!startRectangleTool(d, 1, x, y, minimumSize)) return 0;
    // Set after the start, which resets the whole state and would clear the flag again.
    toolRectTool.rounded = 1;
    return 1;
}

int16_t startPolygonTool(GraphDocument* d, int16_t subTool, int32_t x, int32_t y, int32_t minimumSize) {
    if (!startRectangleTool(d, 1, x, y, minimumSize)) return 0;
    toolRectTool.polygon = 1;
    // Any sub-tool other than 3 gives the triangle.
    toolRectTool.shape = subTool == 3 ? PolygonProperties{6, 0, 58, 1} : PolygonProperties{3, 0, 50, 0};
    return 1;
}

int16_t startRectangleTool(GraphDocument* d, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    // Refusing here leaves a running creation untouched.
    if (toolRectTool.document || !d->viewWindow) return 0;
    toolRectTool = RectToolState{};
    toolRectTool.document = d;
    // Both corners begin at the same point, so a release without movement has size 0 and creates
    // nothing unless minimumSize is negative.
    toolRectTool.x1 = toolRectTool.x2 = x;
    toolRectTool.y1 = toolRectTool.y2 = y;
    toolRectTool.minimumSize = minimumSize;
    toolRectTool.square = mode == 0 ? 1 : 0;
    toolRectTool.snap.mode = 3;
    setPointer(kRectToolCrossPointer);
    setOverrideHandler(d->viewWindow, rectToolHandler);
    setWindowCapture(d->viewWindow, 1);
    return 1;
}
