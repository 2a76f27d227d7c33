// Quarter-arc and ellipse creation tools.
#include "graph/editor/tools/arctool.h"

#include <algorithm>
#include <cstdlib>

#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/tools/toolcreation.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elements/arcelement.h"
#include "graph/model/graphdocument.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

namespace {

constexpr int16_t kArcToolCrossPointer = 9;

// The quarter arc: the press point S is one end, the pointer P the other,
// the centre (Px, Sy).
struct ArcToolState {
    // Set while the tool runs and null otherwise; both start functions test it, so the two tools
    // cannot run together.
    GraphDocument* document;
    int32_t cx, cy, rx, ry;
    // Tenths of a degree; the arc runs from start to end with increasing angle.
    int16_t start, end;
    Point last;  // the grid origin when snapping from the start
    Point press; // S
    // Compared with twice each radius, that is, with the sides of the full ellipse's box.
    int32_t minimumSize;
    SnapState snap;
    int16_t shown; // the feedback is on the screen
    int16_t drawn; // the pointer has moved since the press
    // Keeps the document's default fill for the new arc; otherwise the arc gets no fill.
    int16_t pie;
};
// Global: the running quarter arc (the captured pointer allows one).
ArcToolState arcTool{};

// The ellipse: the anchor is the top-left corner of its box, which grows to
// the right and downwards by the pointer's distances.
struct EllipseToolState {
    // Set while the tool runs, as in ArcToolState.
    GraphDocument* document;
    Point anchor;
    int32_t rx, ry;
    Point last;
    int32_t minimumSize;
    SnapState snap;
    // Serves both as "feedback on the screen" and as "the pointer has moved", because the ellipse
    // is first drawn on the first move.
    int16_t drawn;
    int16_t circle;
};
// Global: the running ellipse (the captured pointer allows one).
EllipseToolState ellipseTool{};

// Inverting, so a second call with the same geometry erases the first. Erase before changing any
// of the centre, radii or angles.
void drawArcFeedback() {
    GraphDocument* d = arcTool.document;
    if (!d || !d->viewVgc) return;
    beginInvertDraw(d->viewVgc);
    setLineAttr(d->viewVgc, kOutlineViewPen);
    drawArc(d->viewVgc, arcTool.cx, arcTool.cy, arcTool.rx, arcTool.ry, arcTool.start, arcTool.end, 0);
}

// Clearing the flag makes a repeated call do nothing; finishArc relies on this when it erases and
// endArcTool then erases again.
void eraseArcFeedback() {
    if (arcTool.shown) drawArcFeedback();
    arcTool.shown = 0;
}

void endArcTool(GraphDocument* d, int16_t toPointer) {
    // Erasing needs the document in the state, so it comes before the pointer is cleared.
    eraseArcFeedback();
    snapToElement(d, nullptr, &arcTool.snap);
    setPointer(pointershape::arrow);
    arcTool.document = nullptr;
    if (d->viewWindow) endToolTracking(d->viewWindow, toPointer);
}

// The quadrant follows the side of S the pointer is on; straight above or
// below S it stays as it was.
void trackArc(GraphDocument* d, const QplMouseEvent* ev) {
    // Must run before the geometry below changes, or the old arc would stay on the screen.
    eraseArcFeedback();
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    snapToolPoint(d, &p, &arcTool.snap, creationGridOrigin(d, arcTool.last));
    arcTool.last = p;
    const Point s = arcTool.press;
    // Only the x of the centre follows the pointer; its y stays at the press point, where the
    // start function put it.
    arcTool.cx = p.x;
    arcTool.rx = std::abs(p.x - s.x);
    arcTool.ry = std::abs(p.y - s.y);
    // Press (100, 100) and pointer (300, 40) give the centre (300, 100), rx 200 and ry 60. The arc
    // from 900 to 1800 then runs from the top of the ellipse, the pointer, to its leftmost point,
    // the press. The other three cases mirror this.
    if (p.x > s.x) {
        arcTool.start = p.y <= s.y ? 900 : 1800;
        arcTool.end = p.y <= s.y ? 1800 : 2700;
    } else if (p.x < s.x) {
        arcTool.start = p.y <= s.y ? 0 : 2700;
        arcTool.end = p.y <= s.y ? 900 : 3600;
    }
    drawArcFeedback();
    arcTool.shown = 1;
    arcTool.drawn = 1;
    showSizeStatus(d, arcTool.rx, arcTool.ry);
}

void finishArc(GraphDocument* d) {
    const ArcToolState done = arcTool;
    // A click without a move ends the tool and creates nothing.
    if (!done.drawn) {
        endArcTool(d, 0);
        return;
    }
    GraphElement* e = nullptr;
    // Both sides must exceed the minimum: with a minimum of 100, a radius of 50 is refused and 51
    // is accepted.
    if (done.minimumSize < 2 * done.rx && done.minimumSize < 2 * done.ry) {
        // A copy, so that dropping the fill for an open arc leaves the document's default
        // untouched.
        ElementFillAttr fill = d->defaultFill;
        if (!done.pie) fill.kind = 0;
        const ArcParams params{done.cx,  done.cy, done.rx,         done.ry, done.start,
                               done.end, 0,       &d->defaultLine, &fill,   nullptr};
        // The inverted outline goes before the element is made, while what lies under it is still
        // what it was drawn on.
        eraseArcFeedback();
        e = createElement(elementtype::ellipse, d, &params);
    }
    // Passes 0 for toPointer when an arc was made, and 1 when the drag was too small or the
    // creation failed.
    endArcTool(d, e ? 0 : 1);
    if (e) adoptCreatedElement(d, e);
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
}

int32_t arcToolHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = arcTool.document;
    if (!takesToolEvent(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackArc(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            // The press happened before this handler was installed, so the release of button 1
            // completes the arc. Other button events are swallowed.
            if (ev->button == 1 && !ev->down) finishArc(d);
            return 1;
        }
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) endArcTool(d, 1);
            return 1;
        // The tool ends and takes its feedback off the screen before the view's own handler sees
        // the message.
        case qplmsg::hideQuery: endArcTool(d, 1); return view->handler ? view->handler(view, msg, mp1, mp2) : 1;
        // Hands over the drawing function and whether the arc is showing, so that painting can
        // take the inverted outline into account.
        case qplmsg::paint: return paintUnderFeedback(view, d, msg, mp1, mp2, arcTool.shown != 0, drawArcFeedback);
        default: return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    }
}

// The anchor is a corner of the box, so the centre moves away from it as the radii grow.
Point ellipseCentre() { return {ellipseTool.anchor.x + ellipseTool.rx, ellipseTool.anchor.y + ellipseTool.ry}; }

void drawEllipseFeedback() {
    GraphDocument* d = ellipseTool.document;
    if (!d || !d->viewVgc) return;
    beginInvertDraw(d->viewVgc);
    setLineAttr(d->viewVgc, kOutlineViewPen);
    const Point c = ellipseCentre();
    drawArc(d->viewVgc, c.x, c.y, ellipseTool.rx, ellipseTool.ry, 0, 3600, 0);
}

void eraseEllipseFeedback() {
    if (ellipseTool.drawn) drawEllipseFeedback();
    ellipseTool.drawn = 0;
}

void endEllipseTool(GraphDocument* d, int16_t toPointer) {
    eraseEllipseFeedback();
    snapToElement(d, nullptr, &ellipseTool.snap);
    setPointer(pointershape::arrow);
    ellipseTool.document = nullptr;
    if (d->viewWindow) endToolTracking(d->viewWindow, toPointer);
}

void trackEllipse(GraphDocument* d, const QplMouseEvent* ev) {
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    snapToolPoint(d, &p, &ellipseTool.snap, creationGridOrigin(d, ellipseTool.last));
    int32_t dx = std::abs(p.x - ellipseTool.anchor.x), dy = std::abs(p.y - ellipseTool.anchor.y);
    // The larger distance serves for both sides: 80 by 50 becomes 80 by 80.
    if (ellipseTool.circle) dx = dy = std::max(dx, dy);
    // The old ellipse is erased with its old radii, so this has to stand before the two
    // assignments.
    eraseEllipseFeedback();
    // The distances are full sides and are halved with the remainder dropped: 81 gives a radius of
    // 40.
    ellipseTool.rx = dx / 2;
    ellipseTool.ry = dy / 2;
    drawEllipseFeedback();
    ellipseTool.last = p;
    ellipseTool.drawn = 1;
    showSizeStatus(d, ellipseTool.rx, ellipseTool.ry);
}

void finishEllipse(GraphDocument* d) {
    // The copy is needed because endEllipseTool clears `drawn`, which the test below still asks
    // for.
    const EllipseToolState done = ellipseTool;
    endEllipseTool(d, 0);
    // A click without a move creates nothing, and both sides must exceed the minimum as in
    // finishArc.
    if (done.drawn && done.minimumSize < 2 * done.rx && done.minimumSize < 2 * done.ry) {
        const ArcParams params{done.anchor.x + done.rx, done.anchor.y + done.ry, done.rx, done.ry, 0, 3600, 0,
                               &d->defaultLine,         &d->defaultFill,         nullptr};
        if (GraphElement* e = createElement(elementtype::ellipse, d, &params)) adoptCreatedElement(d, e);
    }
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
}

int32_t ellipseToolHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = ellipseTool.document;
    if (!takesToolEvent(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackEllipse(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            // Releasing button 1 completes the ellipse; Escape and hiding the view end the tool
            // without making one.
            if (ev->button == 1 && !ev->down) finishEllipse(d);
            return 1;
        }
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) endEllipseTool(d, 1);
            return 1;
        case qplmsg::hideQuery: endEllipseTool(d, 1); return view->handler ? view->handler(view, msg, mp1, mp2) : 1;
        case qplmsg::paint:
            return paintUnderFeedback(view, d, msg, mp1, mp2, ellipseTool.drawn != 0, drawEllipseFeedback);
        default: return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    }
}

} // namespace

int16_t startQuarterArcTool(GraphDocument* d, int16_t subTool, int32_t x, int32_t y, int32_t minimumSize) {
    if (arcTool.document || ellipseTool.document || !d || !d->viewWindow) return 0;
    arcTool = ArcToolState{};
    arcTool.document = d;
    // A first arc of radius 1 whose start, at angle 0, is the press point itself. It is shown at
    // once, but `drawn` stays 0, so a plain click still creates nothing.
    arcTool.cx = x - 1;
    arcTool.cy = y;
    arcTool.rx = arcTool.ry = 1;
    arcTool.start = 0;
    arcTool.end = 900;
    arcTool.last = arcTool.press = {x, y};
    arcTool.minimumSize = minimumSize;
    arcTool.snap.mode = 3;
    arcTool.pie = subTool == 1 ? 1 : 0;
    drawArcFeedback();
    arcTool.shown = 1;
    setPointer(kArcToolCrossPointer);
    // The handler reads the document from the state, so the state is filled before the handler is
    // installed.
    setOverrideHandler(d->viewWindow, arcToolHandler);
    setWindowCapture(d->viewWindow, 1);
    return 1;
}

int16_t startEllipseTool(GraphDocument* d, int16_t subTool, int32_t x, int32_t y, int32_t minimumSize) {
    if (arcTool.document || ellipseTool.document || !d || !d->viewWindow) return 0;
    ellipseTool = EllipseToolState{};
    ellipseTool.document = d;
    ellipseTool.anchor = {x + 1, y + 1};
    // Starting values only; nothing is drawn until trackEllipse has replaced them.
    ellipseTool.rx = ellipseTool.ry = 2;
    ellipseTool.last = {x, y};
    ellipseTool.minimumSize = minimumSize;
    ellipseTool.snap.mode = 3;
    // Sub-tool 0 forces equal radii, the others leave both free.
    ellipseTool.circle = subTool == 0 ? 1 : 0;
    setPointer(kArcToolCrossPointer);
    setOverrideHandler(d->viewWindow, ellipseToolHandler);
    setWindowCapture(d->viewWindow, 1);
    return 1;
}
