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

constexpr int16_t kCrossPointer = 9;
constexpr int16_t kRadiusHelp = 10601;

struct RadiusEditState {
    GraphDocument* document = nullptr;
    RoundRectElement* element = nullptr;
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int32_t radius = 0;
    int16_t active = 0;       // 0 none, 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right
    int16_t outlineShown = 0; // the changed outline is on the screen
};
// Global: the running radius mode (one view edits at a time).
RadiusEditState* edit = nullptr;

// The circle centres of the four corners in handle order.
std::array<Point, 4> circleCentres(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax, int32_t r) {
    return {Point{xMin + r, yMin + r}, Point{xMax - r, yMin + r}, Point{xMin + r, yMax - r}, Point{xMax - r, yMax - r}};
}

struct Segment {
    Point a, b;
    bool operator==(const Segment& o) const { return (a == o.a && b == o.b) || (a == o.b && b == o.a); }
};

// For each corner the radii from its circle centre to its two sides; where
// corners share a centre they share a radius, which is drawn once.
std::vector<Segment> radiusLines(const RadiusEditState& s) {
    const int32_t r = s.radius;
    const auto c = circleCentres(s.xMin, s.yMin, s.xMax, s.yMax, r);
    const Segment all[8] = {
        {c[0], {s.xMin, c[0].y}}, {c[0], {c[0].x, s.yMin}}, {c[1], {s.xMax, c[1].y}}, {c[1], {c[1].x, s.yMin}},
        {c[2], {s.xMin, c[2].y}}, {c[2], {c[2].x, s.yMax}}, {c[3], {s.xMax, c[3].y}}, {c[3], {c[3].x, s.yMax}},
    };
    std::vector<Segment> out;
    for (const Segment& segment : all)
        if (std::find(out.begin(), out.end(), segment) == out.end()) out.push_back(segment);
    return out;
}

// The handles and their radii, and the outline once the radius changed,
// drawn inverting: a second call erases them.
void drawMarks() {
    Vgc* vgc = edit->document->viewVgc;
    if (!vgc) return;
    beginInvertDraw(vgc);
    setLineAttr(vgc, kNotPrintedPen);
    for (const Segment& s : radiusLines(*edit)) {
        const Point line[2] = {s.a, s.b};
        drawPolyline(vgc, 2, line);
    }
    const std::vector<Point> handles = radiusHandlePoints(edit->xMin, edit->yMin, edit->xMax, edit->yMax, edit->radius);
    // One by one, as the device inverts each: a handle drawn twice would vanish.
    for (const Point& h : handles) drawHandles(vgc, 1, &h, 1);
    if (edit->outlineShown) {
        setLineAttr(vgc, kOutlineViewPen);
        strokeRoundRect(vgc, edit->xMin, edit->yMin, edit->xMax, edit->yMax, edit->radius);
    }
}

void showRadiusStatus() { showStatusText(edit->document, formatRadiusStatus(edit->document, edit->radius).c_str()); }

// The first handle under the device point, 1 to 4, or 0.
int16_t hitRadiusHandle(int32_t deviceX, int32_t deviceY) {
    Vgc* vgc = edit->document->viewVgc;
    if (!vgc) return 0;
    const auto c = circleCentres(edit->xMin, edit->yMin, edit->xMax, edit->yMax, edit->radius);
    for (int16_t i = 0; i < 4; ++i)
        if (hitTestHandle(vgc, deviceX, deviceY, c[size_t(i)].x, c[size_t(i)].y)) return static_cast<int16_t>(i + 1);
    return 0;
}

void applyCornerRadius() {
    GraphDocument* d = edit->document;
    RoundRectElement* r = edit->element;
    Rect before{};
    getElementBounds(&r->header, &before);
    r->radius = edit->radius;
    showElementChange(d, &r->header, before);
}

void endRadiusEditing() {
    GraphDocument* d = edit->document;
    if (d->viewWindow) setVisibleArea(d, d->viewWindow->view);
    drawMarks();
    delete edit;
    edit = nullptr;
}

// Ends the mode and its tracking: to the pointer tool, or with `tool` chosen.
void leaveRadiusEditing(QplWindow* view, bool choose, int16_t tool, int16_t subTool) {
    GraphDocument* d = edit->document;
    GraphElement* e = &edit->element->header;
    setWindowCapture(view, 0);
    endRadiusEditing();
    endHandleModeTracking(view, d, e, choose, tool, subTool);
}

void dragHandle(const QplMouseEvent* ev) {
    GraphDocument* d = edit->document;
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    setPointer(kCrossPointer);
    // Measured inward from the handle's corner.
    const bool left = edit->active == 1 || edit->active == 3, top = edit->active == 1 || edit->active == 2;
    const int32_t dx = left ? p.x - edit->xMin : edit->xMax - p.x;
    const int32_t dy = top ? p.y - edit->yMin : edit->yMax - p.y;
    const int32_t r = clampCornerRadius(std::max(dx, dy), edit->xMin, edit->yMin, edit->xMax, edit->yMax);
    if (r != edit->radius) {
        drawMarks();
        edit->radius = r;
        edit->outlineShown = 1;
        drawMarks();
    }
    showRadiusStatus();
}

void drawMarksIfEditing() {
    if (edit) drawMarks();
}

constexpr HandleModeOps kRadiusHandleMode{
    .drawMarks = drawMarksIfEditing,
    .leave = leaveRadiusEditing,
    .helpPanel = kRadiusHelp,
};

int32_t pressButton(QplWindow* view, const QplMouseEvent* ev) {
    const int16_t hit = hitRadiusHandle(ev->x, ev->y);
    if (!hit) {
        leaveRadiusEditing(view, false, 0, 0);
        return 1;
    }
    edit->active = hit;
    setWindowCapture(view, 1);
    setPointer(kCrossPointer);
    showRadiusStatus();
    return 1;
}

void releaseButton(QplWindow* view) {
    setWindowCapture(view, 0);
    drawMarks();
    edit->active = 0;
    edit->outlineShown = 0;
    applyCornerRadius();
    drawMarks();
}

int32_t radiusEditHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (!edit) return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    GraphDocument* d = edit->document;
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (ev->button != 1) return 1;
            if (ev->down && !edit->active) {
                pressButton(view, ev);
                if (!edit) return 1; // the press ended the mode
            } else if (!ev->down && edit->active) {
                releaseButton(view);
            }
            if (d->frameWindow) updateUndoMenus(d->frameWindow);
            return 1;
        }
        case qplmsg::mouseMove:
            if (edit->active)
                dragHandle(reinterpret_cast<const QplMouseEvent*>(mp1));
            else
                setPointer(pointershape::arrow);
            return 1;
        default: return handleModeMessage(view, d, kRadiusHandleMode, msg, mp1, mp2);
    }
}

} // namespace

int16_t editCornerRadius(GraphDocument* d, GraphElement* e) {
    if (!d || !e || e->type != elementtype::roundRect || !d->viewWindow || edit) return 0;
    auto* state = beginHandleMode<RadiusEditState>(d);
    if (!state) return 0;
    auto* r = reinterpret_cast<RoundRectElement*>(e);
    edit = state;
    edit->document = d;
    edit->element = r;
    edit->xMin = r->xMin;
    edit->yMin = r->yMin;
    edit->xMax = r->xMax;
    edit->yMax = r->yMax;
    // The handles sit where the corners are drawn.
    edit->radius = clampCornerRadius(r->radius, r->xMin, r->yMin, r->xMax, r->yMax);
    drawMarks();
    installHandleMode(d, e, radiusEditHandler);
    return 1;
}

GraphElement* radiusEditElement() { return edit ? &edit->element->header : nullptr; }

int32_t editedCornerRadius() { return edit ? edit->radius : 0; }

std::vector<Point> radiusHandlePoints(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax, int32_t radius) {
    std::vector<Point> out;
    for (const Point& c : circleCentres(xMin, yMin, xMax, yMax, radius))
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    return out;
}

std::string formatRadiusStatus(GraphDocument* d, int32_t radius) {
    char unit[16] = "";
    const double value = docUnitsToUnit(d->unit, radius, unit);
    char text[64];
    std::snprintf(text, sizeof text, "r=%#.4g %s", value, unit);
    return text;
}
