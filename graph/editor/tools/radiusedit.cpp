// Corner-radius mode of rounded rectangles.
#include "graph/editor/tools/radiusedit.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/statustext.h"
#include "graph/editor/tools/handlemode.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/roundrectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"

namespace {

constexpr int16_t kRadiusEditCrossPointer = 9;
constexpr int16_t kRadiusHelp = 10601;

struct RadiusEditState {
    GraphDocument* document = nullptr;
    RoundRectElement* element = nullptr;
    // The rectangle's limits, copied from the element when the mode starts; handles, radii and
    // drag distances are computed from them.
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // The radius shown at the moment. During a drag it runs ahead of the element, which gets it
    // only in applyCornerRadius.
    int32_t radius = 0;
    int16_t active = 0;       // 0 none, 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right
    int16_t outlineShown = 0; // the changed outline is on the screen
};
// Global: the running radius mode (one view edits at a time).
RadiusEditState* editRadiusEdit = nullptr;

// The circle centres of the four corners in handle order.
std::array<Point, 4> circleCentres(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax, int32_t r) {
    // For a rectangle from 0, 0 to 100, 60 with r = 10 the centres are (10, 10), (90, 10), (10,
    // 50) and (90, 50). The order matches the numbers in `active`, less one.
    return {Point{xMin + r, yMin + r}, Point{xMax - r, yMin + r}, Point{xMin + r, yMax - r}, Point{xMax - r, yMax - r}};
}

struct Segment {
    Point a, b;
    // Direction does not count, since a line drawn from b to a covers the same pixels as one from
    // a to b.
    bool operator==(const Segment& o) const { return (a == o.a && b == o.b) || (a == o.b && b == o.a); }
};

// For each corner the radii from its circle centre to its two sides; where
// corners share a centre they share a radius, which is drawn once.
std::vector<Segment> radiusLines(const RadiusEditState& s) {
    const int32_t r = s.radius;
    const auto c = circleCentres(s.xMin, s.yMin, s.xMax, s.yMax, r);
    // Two lines per corner, one to its vertical and one to its horizontal side. With r = 30 in a
    // 100 by 60 rectangle, corners 1 and 3 share the centre (30, 30) and the line to the left
    // side; corners 2 and 4 likewise share one on the right, so six of the eight lines remain.
    const Segment all[8] = {
        {c[0], {s.xMin, c[0].y}}, {c[0], {c[0].x, s.yMin}}, {c[1], {s.xMax, c[1].y}}, {c[1], {c[1].x, s.yMin}},
        {c[2], {s.xMin, c[2].y}}, {c[2], {c[2].x, s.yMax}}, {c[3], {s.xMax, c[3].y}}, {c[3], {c[3].x, s.yMax}},
    };
    // Duplicates have to go because the lines are drawn inverting: a line drawn twice would
    // disappear.
    std::vector<Segment> out;
    for (const Segment& segment : all)
        if (std::find(out.begin(), out.end(), segment) == out.end()) out.push_back(segment);
    return out;
}

// The handles and their radii, and the outline once the radius changed,
// drawn inverting: a second call erases them.
void drawRadiusEditMarks() {
    Vgc* vgc = editRadiusEdit->document->viewVgc;
    if (!vgc) return;
    beginInvertDraw(vgc);
    setLineAttr(vgc, kNotPrintedPen);
    for (const Segment& s : radiusLines(*editRadiusEdit)) {
        const Point line[2] = {s.a, s.b};
        drawPolyline(vgc, 2, line);
    }
    const std::vector<Point> handles = radiusHandlePoints(
        editRadiusEdit->xMin, editRadiusEdit->yMin, editRadiusEdit->xMax, editRadiusEdit->yMax, editRadiusEdit->radius);
    // One by one, as the device inverts each: a handle drawn twice would vanish.
    for (const Point& h : handles) drawHandles(vgc, 1, &h, 1);
    // The flag and the radius must be the same when erasing as they were when drawing, so callers
    // change them only between an erasing and a drawing call.
    if (editRadiusEdit->outlineShown) {
        setLineAttr(vgc, kOutlineViewPen);
        strokeRoundRect(vgc, editRadiusEdit->xMin, editRadiusEdit->yMin, editRadiusEdit->xMax, editRadiusEdit->yMax,
                        editRadiusEdit->radius);
    }
}

void showRadiusStatus() {
    showStatusText(editRadiusEdit->document,
                   formatRadiusStatus(editRadiusEdit->document, editRadiusEdit->radius).c_str());
}

// The first handle under the device point, 1 to 4, or 0.
int16_t hitRadiusHandle(int32_t deviceX, int32_t deviceY) {
    Vgc* vgc = editRadiusEdit->document->viewVgc;
    if (!vgc) return 0;
    const auto c = circleCentres(editRadiusEdit->xMin, editRadiusEdit->yMin, editRadiusEdit->xMax, editRadiusEdit->yMax,
                                 editRadiusEdit->radius);
    // Where corners share a centre the lowest number wins: a press on the common handle of corners
    // 1 and 3 counts as corner 1.
    for (int16_t i = 0; i < 4; ++i)
        if (hitTestHandle(vgc, deviceX, deviceY, c[size_t(i)].x, c[size_t(i)].y)) return static_cast<int16_t>(i + 1);
    return 0;
}

// Writes the radius into the element. The old bounds are taken first, so that showElementChange
// knows the area covered before.
void applyCornerRadius() {
    GraphDocument* d = editRadiusEdit->document;
    RoundRectElement* r = editRadiusEdit->element;
    Rect before{};
    getElementBounds(&r->header, &before);
    r->radius = editRadiusEdit->radius;
    showElementChange(d, &r->header, before);
}

void endRadiusEditing() {
    GraphDocument* d = editRadiusEdit->document;
    if (d->viewWindow) setVisibleArea(d, d->viewWindow->view);
    // Erases the marks while the state still exists, as drawing reads the rectangle and radius
    // from it.
    drawRadiusEditMarks();
    delete editRadiusEdit;
    // Null is what the handler, the mark drawing of the mode table and the public queries test to
    // see that no mode runs.
    editRadiusEdit = nullptr;
}

// Ends the mode and its tracking: to the pointer tool, or with `tool` chosen.
void leaveRadiusEditing(QplWindow* view, bool choose, int16_t tool, int16_t subTool) {
    // Document and element are copied out first, because endRadiusEditing deletes the state and
    // endHandleModeTracking still needs both.
    GraphDocument* d = editRadiusEdit->document;
    GraphElement* e = &editRadiusEdit->element->header;
    setWindowCapture(view, 0);
    endRadiusEditing();
    endHandleModeTracking(view, d, e, choose, tool, subTool);
}

void dragRadiusEditHandle(const QplMouseEvent* ev) {
    GraphDocument* d = editRadiusEdit->document;
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    setPointer(kRadiusEditCrossPointer);
    // Measured inward from the handle's corner.
    const bool left = editRadiusEdit->active == 1 || editRadiusEdit->active == 3,
               top = editRadiusEdit->active == 1 || editRadiusEdit->active == 2;
    // Distances count as positive toward the inside of the rectangle, and the larger one becomes
    // the radius. Dragging the bottom-right handle of a rectangle ending at 100, 60 to 85, 50
    // gives dx = 15 and dy = 10, so 15 goes into the clamp.
    const int32_t dx = left ? p.x - editRadiusEdit->xMin : editRadiusEdit->xMax - p.x;
    const int32_t dy = top ? p.y - editRadiusEdit->yMin : editRadiusEdit->yMax - p.y;
    const int32_t r = clampCornerRadius(std::max(dx, dy), editRadiusEdit->xMin, editRadiusEdit->yMin,
                                        editRadiusEdit->xMax, editRadiusEdit->yMax);
    if (r != editRadiusEdit->radius) {
        // This call erases with the old radius and old flag; the one below draws with the new
        // ones. On the first change of a drag the outline is thus drawn but not erased, as it was
        // not on the screen yet.
        drawRadiusEditMarks();
        editRadiusEdit->radius = r;
        editRadiusEdit->outlineShown = 1;
        drawRadiusEditMarks();
    }
    showRadiusStatus();
}

// The guard is needed because drawRadiusEditMarks reads the state without a test, while the mode
// table may be used when none exists.
void drawRadiusEditMarksIfEditing() {
    if (editRadiusEdit) drawRadiusEditMarks();
}

// What the shared handle-mode code needs from this mode; radiusEditHandler passes it along with
// the messages it does not treat itself.
constexpr HandleModeOps kRadiusHandleMode{
    .drawMarks = drawRadiusEditMarksIfEditing,
    .leave = leaveRadiusEditing,
    .helpPanel = kRadiusHelp,
};

int32_t pressRadiusEditButton(QplWindow* view, const QplMouseEvent* ev) {
    const int16_t hit = hitRadiusHandle(ev->x, ev->y);
    // A press beside the handles ends the mode. The state is deleted by then, so the caller must
    // test editRadiusEdit before using it again.
    if (!hit) {
        leaveRadiusEditing(view, false, 0, 0);
        return 1;
    }
    // A nonzero handle number is what makes later moves drag and the next release store the
    // radius.
    editRadiusEdit->active = hit;
    setWindowCapture(view, 1);
    setPointer(kRadiusEditCrossPointer);
    showRadiusStatus();
    return 1;
}

void releaseRadiusEditButton(QplWindow* view) {
    setWindowCapture(view, 0);
    // The marks are erased while outlineShown is still set, so the outline goes with them. Only
    // then is the flag cleared, the element changed and the marks drawn again, now without the
    // outline, over the updated picture.
    drawRadiusEditMarks();
    editRadiusEdit->active = 0;
    editRadiusEdit->outlineShown = 0;
    applyCornerRadius();
    drawRadiusEditMarks();
}

int32_t radiusEditHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    // With no mode running the messages go straight to the view's own handler.
    if (!editRadiusEdit) return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    GraphDocument* d = editRadiusEdit->document;
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (ev->button != 1) return 1;
            // Presses during a drag and releases without one change nothing, so each drag has one
            // start and one end.
            if (ev->down && !editRadiusEdit->active) {
                pressRadiusEditButton(view, ev);
                if (!editRadiusEdit) return 1; // the press ended the mode
            } else if (!ev->down && editRadiusEdit->active) {
                releaseRadiusEditButton(view);
            }
            if (d->frameWindow) updateUndoMenus(d->frameWindow);
            return 1;
        }
        case qplmsg::mouseMove:
            // Without a pressed handle a move only sets the arrow pointer; the radius stays as it
            // is.
            if (editRadiusEdit->active)
                dragRadiusEditHandle(reinterpret_cast<const QplMouseEvent*>(mp1));
            else
                setPointer(pointershape::arrow);
            return 1;
        default: return handleModeMessage(view, d, kRadiusHandleMode, msg, mp1, mp2);
    }
}

} // namespace

int16_t editCornerRadius(GraphDocument* d, GraphElement* e) {
    // Refuses a second start while a mode runs, since the one global state would be overwritten
    // with its marks still on the screen.
    if (!d || !e || e->type != elementtype::roundRect || !d->viewWindow || editRadiusEdit) return 0;
    auto* state = beginHandleMode<RadiusEditState>(d);
    if (!state) return 0;
    auto* r = reinterpret_cast<RoundRectElement*>(e);
    // From here the global pointer owns the state, until endRadiusEditing deletes it.
    editRadiusEdit = state;
    editRadiusEdit->document = d;
    editRadiusEdit->element = r;
    editRadiusEdit->xMin = r->xMin;
    editRadiusEdit->yMin = r->yMin;
    editRadiusEdit->xMax = r->xMax;
    editRadiusEdit->yMax = r->yMax;
    // The handles sit where the corners are drawn.
    editRadiusEdit->radius = clampCornerRadius(r->radius, r->xMin, r->yMin, r->xMax, r->yMax);
    // The first drawing of the marks; every later change, and the end of the mode, relies on their
    // being on the screen.
    drawRadiusEditMarks();
    installHandleMode(d, e, radiusEditHandler);
    return 1;
}

GraphElement* radiusEditElement() { return editRadiusEdit ? &editRadiusEdit->element->header : nullptr; }

// During a drag this is the radius under the pointer, which the element does not hold yet; without
// a running mode it is 0.
int32_t editedCornerRadius() { return editRadiusEdit ? editRadiusEdit->radius : 0; }

std::vector<Point> radiusHandlePoints(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax, int32_t radius) {
    // Keeps each centre once, in handle order. With radius 30 a 100 by 60 rectangle has two
    // handles, (30, 30) and (70, 30), and a 60 by 60 square just one.
    std::vector<Point> out;
    for (const Point& c : circleCentres(xMin, yMin, xMax, yMax, radius))
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    return out;
}

std::string formatRadiusStatus(GraphDocument* d, int32_t radius) {
    char unit[16] = "";
    const double value = docUnitsToUnit(d->unit, radius, unit);
    char text[64];
    // Four significant digits, with trailing zeros kept by the # flag: 1.5 is shown as 1.500 and
    // 12 as 12.00, followed by the unit's name.
    std::snprintf(text, sizeof text, "r=%#.4g %s", value, unit);
    return text;
}
