// Handle mode and dialog of ellipse elements.
#include "graph/editor/tools/arcedit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "framework/base/numfunc.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/tools/handlemode.h"
#include "graph/editor/tools/toolcreation.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/arcelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"

namespace {

constexpr int16_t kCrossPointer = 9;
constexpr int16_t kHandleHelp = 10603;
constexpr int32_t kNoHandle = -1;
constexpr int32_t kStartHandle = 0;
constexpr int32_t kCentreHandle = 1;
constexpr int32_t kEndHandle = 2;

// The mode edits this copy of the geometry. The element itself receives the centre and the angles
// only in applyArcEdit, when the button is released. The radii are set once in editArcHandles and
// stay fixed, because no handle changes them.
struct ArcEditState {
    GraphDocument* document = nullptr;
    ArcElement* element = nullptr;
    int32_t rx = 0, ry = 0;
    int16_t start = 0, end = 0;
    Point handles[3]{}; // start point, centre, end point
    SnapState snap{};
    int32_t active = kNoHandle;
    int16_t rotation = 0;
    Rotation turn{};          // about the centre by the rotation
    int16_t outlineShown = 0; // the dragged outline is on the screen
};
// Global: the running handle mode (one view edits at a time).
ArcEditState* edit = nullptr;

// A reference into the handle array, so assigning to it moves the centre handle, and it needs a
// running mode.
Point& centre() { return edit->handles[kCentreHandle]; }

// The point of an angle on the ellipse, turned with the element.
Point handleAt(int16_t angle) {
    // Angles are tenths of a degree, so 1800 is pi. The sine is subtracted because y grows
    // downwards: with the centre at (0, 0), rx 200, ry 100 and no rotation, angle 900 gives (0,
    // -100), the point above the centre.
    const double t = angle * std::numbers::pi / 1800.0;
    Point p{centre().x + roundToInt(edit->rx * std::cos(t)), centre().y - roundToInt(edit->ry * std::sin(t))};
    if (edit->rotation != 0) rotatePoint(&p.x, &p.y, edit->turn);
    return p;
}

// Needs the centre, the radii and, for a turned element, `turn` to be up to date, since handleAt
// builds on all of them.
void computeArcHandlePoints() {
    edit->handles[kStartHandle] = handleAt(edit->start);
    edit->handles[kEndHandle] = handleAt(edit->end);
}

// While an end is dragged only its handle shows; otherwise all three, or
// two when the ends meet (inverting drawing would erase a second one).
void drawArcHandles(Vgc* vgc) {
    if (edit->active == kStartHandle || edit->active == kEndHandle) {
        drawHandles(vgc, 1, &edit->handles[edit->active], 1);
        return;
    }
    // A whole ellipse from 0 to 3600 has both end handles on one point. The loop then stops after
    // the start and the centre.
    const bool meet = edit->handles[kStartHandle] == edit->handles[kEndHandle];
    for (int32_t i = 0; i < (meet ? 2 : 3); ++i) drawHandles(vgc, 1, &edit->handles[i], 1);
}

void drawArcEditOutline(Vgc* vgc) {
    // The handles lie in the order start, centre, end, so joining the three draws the two radii
    // that close a filled arc to a pie.
    if (edit->element->fill.kind != 0) drawPolyline(vgc, 3, edit->handles);
    drawArc(vgc, centre().x, centre().y, edit->rx, edit->ry, edit->start, edit->end, edit->rotation);
}

// Everything the mode shows, drawn inverting: a second call erases it.
void drawMarks() {
    // Erasing works only while the handles, the angles, `active` and `outlineShown` are as they
    // were at the drawing call. Callers therefore call this once before changing them and once
    // after.
    Vgc* vgc = edit->document->viewVgc;
    if (!vgc) return;
    beginInvertDraw(vgc);
    setLineAttr(vgc, kOutlineViewPen);
    drawArcHandles(vgc);
    if (edit->outlineShown) drawArcEditOutline(vgc);
}

void showArcStatus() {
    GraphDocument* d = edit->document;
    if (edit->active == kCentreHandle) {
        showPointerPosition(d, centre().x, centre().y, 0);
        return;
    }
    const int16_t angle = edit->active == kEndHandle ? edit->end : edit->start;
    showStatusText(d, formatArcStatus(angle, edit->start, edit->end).c_str());
}

// The angle of a dragged end handle, measured on the ellipse squeezed to
// its y radius.
void angleFromHandle() {
    // Inverse of handleAt: undo the rotation, squeeze x by ry / rx so that the ellipse becomes a
    // circle, then take the arc tangent. With rx 200 and ry 100, a pointer 200 right of and 100
    // above the centre gives u = 100, v = 100 and so 450.
    Point p = edit->handles[edit->active];
    if (edit->rotation != 0) {
        Rotation back{};
        // Turning by the rest of the full turn takes the rotation back, so the angle is measured
        // in the element's own axes.
        initRotation(centre().x, centre().y, static_cast<int16_t>(3600 - edit->rotation), &back);
        rotatePoint(&p.x, &p.y, back);
    }
    const double dx = double(p.x) - centre().x;
    // A zero x radius leaves dx unscaled instead of dividing by zero.
    const auto u = static_cast<int64_t>(edit->rx != 0 ? dx * edit->ry / edit->rx : dx);
    const int64_t v = int64_t(centre().y) - p.y;
    double degrees = 0;
    if (u != 0)
        degrees = std::atan2(double(v), double(u)) * 180.0 / std::numbers::pi;
    else
        degrees = v < 1 ? 270 : 90;
    // The arc tangent gives -180 to 180 degrees; adding a turn brings it to 0..3599, so -45
    // degrees becomes 3150. A dragged end therefore becomes 0 and not 3600 when it points along
    // the positive x axis.
    const auto tenths = static_cast<int32_t>(degrees * 10);
    const auto angle = static_cast<int16_t>((tenths + 3600) % 3600);
    if (edit->active == kEndHandle)
        edit->end = angle;
    else
        edit->start = angle;
    // The dragged point usually lies off the curve; recomputing puts the handle back onto the
    // ellipse at the angle found.
    computeArcHandlePoints();
}

void applyArcEdit() {
    GraphDocument* d = edit->document;
    ArcElement* a = edit->element;
    Rect before{};
    // Taken before the fields change, because showElementChange is given the old bounds beside the
    // changed element.
    getElementBounds(&a->header, &before);
    a->cx = centre().x;
    a->cy = centre().y;
    a->start = edit->start;
    a->end = edit->end;
    showElementChange(d, &a->header, before);
}

void eraseSnapMarker() { snapToElement(edit->document, nullptr, &edit->snap); }

void endArcEditing() {
    GraphDocument* d = edit->document;
    if (d->viewWindow) setVisibleArea(d, d->viewWindow->view);
    // Erasing reads the state, so it has to come before the delete. The null pointer afterwards
    // lets editArcHandles start again and makes arcEditHandler pass messages on.
    drawMarks();
    delete edit;
    edit = nullptr;
}

// Ends the mode and its tracking: to the pointer tool, or with `tool` chosen.
void leaveArcEditing(QplWindow* view, bool choose, int16_t tool, int16_t subTool) {
    // Both pointers are taken out of the state first: endArcEditing deletes it, and
    // endHandleModeTracking still needs them.
    GraphDocument* d = edit->document;
    GraphElement* e = &edit->element->header;
    setWindowCapture(view, 0);
    eraseSnapMarker();
    endArcEditing();
    endHandleModeTracking(view, d, e, choose, tool, subTool);
}

// The dragged handle lands on another element's snap point, else on the
// grid from where it was.
void snapHandle(Point* p) {
    GraphDocument* d = edit->document;
    GraphElement* e = &edit->element->header;
    // The edited element counts as selected, so that it is not its own target.
    const uint8_t flags = e->flags;
    e->flags |= elementflag::selected;
    snapToolPoint(d, p, &edit->snap, edit->handles[edit->active]);
    // The whole flag byte is put back, so an element that was already selected stays selected.
    e->flags = flags;
}

void dragHandle(const QplMouseEvent* ev) {
    GraphDocument* d = edit->document;
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    // Snapping starts from the handle's old position, so it runs before anything in the state
    // moves.
    snapHandle(&p);
    drawMarks();
    if (edit->active == kCentreHandle) {
        // The distances are fixed before the loop, because the loop moves the centre they are
        // measured from.
        const int32_t dx = p.x - centre().x, dy = p.y - centre().y;
        for (Point& h : edit->handles) {
            h.x += dx;
            h.y += dy;
        }
        // The rotation is about the centre, so it must follow it; otherwise the next drag of an
        // end would turn its handle about the old place.
        initRotation(centre().x, centre().y, edit->rotation, &edit->turn);
    } else {
        // The raw pointer position is stored only as input for angleFromHandle, which replaces it
        // with a point on the ellipse.
        edit->handles[edit->active] = p;
        angleFromHandle();
    }
    // Set between the two calls: on the first move the erasing call must not draw an outline that
    // was never shown, while the second call has to show it.
    edit->outlineShown = 1;
    drawMarks();
    showArcStatus();
}

int32_t pressButton(QplWindow* view, const QplMouseEvent* ev) {
    GraphDocument* d = edit->document;
    Vgc* vgc = d->viewVgc;
    int32_t hit = kNoHandle;
    // The first hit wins in the order start, centre, end, so where both ends meet the start handle
    // is the one taken. Without a drawing context nothing is hit and the press ends the mode.
    for (int32_t i = 0; i < 3 && hit == kNoHandle; ++i)
        if (vgc && hitTestHandle(vgc, ev->x, ev->y, edit->handles[i].x, edit->handles[i].y)) hit = i;
    if (hit == kNoHandle) {
        leaveArcEditing(view, false, 0, 0);
        return 1;
    }
    // Choosing an end handle hides the others, so the marks are erased under the old `active` and
    // drawn again under the new one.
    drawMarks();
    edit->active = hit;
    drawMarks();
    setWindowCapture(view, 1);
    setPointer(kCrossPointer);
    showArcStatus();
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return 1;
}

int32_t releaseButton(QplWindow* view) {
    GraphDocument* d = edit->document;
    setWindowCapture(view, 0);
    eraseSnapMarker();
    // The marks go while `active` and `outlineShown` still describe what is on the screen. The
    // element is then changed and shown without them, and the last call draws the resting handles.
    // A click without a move takes the same path and writes back unchanged values.
    drawMarks();
    edit->active = kNoHandle;
    edit->outlineShown = 0;
    applyArcEdit();
    drawMarks();
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return 1;
}

void drawMarksIfEditing() {
    if (edit) drawMarks();
}

constexpr HandleModeOps kArcHandleMode{
    .drawMarks = drawMarksIfEditing,
    .leave = leaveArcEditing,
    .helpPanel = kHandleHelp,
};

int32_t arcEditHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    // The handler may still be called after the mode has ended; the message then goes to the
    // window's own handler.
    if (!edit) return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    GraphDocument* d = edit->document;
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (ev->button != 1) return 1;
            // A second press during a drag is swallowed, and so is a release that no handle press
            // came before.
            if (ev->down) return edit->active == kNoHandle ? pressButton(view, ev) : 1;
            return edit->active != kNoHandle ? releaseButton(view) : 1;
        }
        case qplmsg::mouseMove:
            if (edit->active == kNoHandle)
                setPointer(pointershape::arrow);
            else
                dragHandle(reinterpret_cast<const QplMouseEvent*>(mp1));
            return 1;
        default: return handleModeMessage(view, d, kArcHandleMode, msg, mp1, mp2);
    }
}

namespace geometryitem {
constexpr int16_t rx = 4;
constexpr int16_t rxUnit = 5;
constexpr int16_t ry = 7;
constexpr int16_t ryUnit = 8;
constexpr int16_t ok = 9;
constexpr int16_t start = 14;
constexpr int16_t end = 17;
} // namespace geometryitem

constexpr int kArcGeometryTemplate = 1;
constexpr int16_t kArcGeometryHelp = 23506;
constexpr int16_t kFormFlags = 5; // titled, centred

// An entered angle in tenths of a degree within one turn; a negative entry
// counts back from the full turn.
int16_t enteredAngle(double degrees) {
    // Tenths beyond the first decimal are cut off and whole turns removed: 400.25 gives 4002 and
    // then 402, -90 gives -900 and then 2700, and 360 gives 0.
    const double tenths = std::trunc(degrees * 10.0);
    // Tested before the conversion, because turning a NaN or an infinity into an integer is
    // undefined. The remainder is likewise taken as a double, so that a huge entry fits the
    // integer.
    if (!std::isfinite(tenths)) return 0;
    auto angle = static_cast<int32_t>(std::fmod(tenths, 3600.0));
    if (angle < 0) angle += 3600;
    return static_cast<int16_t>(angle);
}

} // namespace

int16_t editArcHandles(GraphDocument* d, GraphElement* e) {
    // Only one mode can run, since its state is a single global; a second start is refused.
    if (!d || !e || e->type != elementtype::ellipse || !d->viewWindow || edit) return 0;
    auto* state = beginHandleMode<ArcEditState>(d);
    if (!state) return 0;
    auto* a = reinterpret_cast<ArcElement*>(e);
    edit = state;
    edit->document = d;
    edit->element = a;
    edit->rx = a->rx;
    edit->ry = a->ry;
    edit->start = a->start;
    edit->end = a->end;
    edit->rotation = a->rotation;
    // centre() works through `edit`, so this must follow its assignment. The centre and the
    // rotation must in turn be set before the handle points are computed.
    centre() = {a->cx, a->cy};
    edit->snap.mode = 3;
    initRotation(a->cx, a->cy, a->rotation, &edit->turn);
    computeArcHandlePoints();
    drawMarks();
    installHandleMode(d, e, arcEditHandler);
    return 1;
}

GraphElement* arcHandleElement() { return edit ? &edit->element->header : nullptr; }

std::string formatArcStatus(int16_t angle, int16_t start, int16_t end) {
    // The added turn keeps the difference positive when the arc passes angle 0: from 2700 to 450
    // it is 1350 tenths, 37.5 per cent. With angle 450 the text reads "w=45.00  37.50%", the #
    // flag keeping the trailing zeros.
    const double share = double((end - start + 3600) % 3600) * 100.0 / 3600.0;
    char text[64];
    std::snprintf(text, sizeof text, "w=%#.4g  %#.4g%%", angle / 10.0, share);
    return text;
}

int16_t arcGeometryDialog(GraphDocument* d, int32_t* rx, int32_t* ry, int16_t* start, int16_t* end) {
    QplForm form{};
    // Answers with the item's own number, which is why the result is compared with the number of
    // the OK item below.
    const QplFormCallback passItems = [](QplForm*, int16_t item) -> int16_t { return item; };
    if (!openForm(&form, "RSCPANEL", kArcGeometryTemplate, passItems, kFormFlags)) return 0;
    form.helpId = kArcGeometryHelp;
    char unit[16] = "";
    getCurrentUnitName(d, unit);
    setFormItemText(&form, geometryitem::rxUnit, unit);
    setFormItemText(&form, geometryitem::ryUnit, unit);
    // Radii travel from page units through centimetres to the document's current unit, and on OK
    // back the same way.
    setFormItemNumber(&form, geometryitem::rx, "%-.5g", cmToCurrentUnit(d, unitsToCm(*rx)));
    setFormItemNumber(&form, geometryitem::ry, "%-.5g", cmToCurrentUnit(d, unitsToCm(*ry)));
    // Whole degrees: the tenths are dropped.
    setFormItemNumber(&form, geometryitem::start, "%-.5g", double(*start / 10));
    setFormItemNumber(&form, geometryitem::end, "%-.5g", double(*end / 10));
    const int16_t result = runForm(&form, geometryitem::start);
    if (result == geometryitem::ok) {
        *start = enteredAngle(getFormItemNumber(&form, geometryitem::start));
        *end = enteredAngle(getFormItemNumber(&form, geometryitem::end));
        // enteredAngle folds 360 to 0. As an end angle that means the full turn, so entries of 0
        // and 360 give 0 to 3600, the whole ellipse, and not an empty arc.
        if (*end == 0) *end = 3600;
        *rx = std::abs(cmToUnits(currentUnitToCm(d, getFormItemNumber(&form, geometryitem::rx))));
        *ry = std::abs(cmToUnits(currentUnitToCm(d, getFormItemNumber(&form, geometryitem::ry))));
    }
    closeForm(&form);
    return result == geometryitem::ok ? 1 : 0;
}

int16_t editArcGeometry(GraphDocument* d, GraphElement* e) {
    if (!d || !e || e->type != elementtype::ellipse) return 0;
    auto* a = reinterpret_cast<ArcElement*>(e);
    // The dialog works on copies, so the element keeps its values until OK.
    int32_t rx = a->rx, ry = a->ry;
    int16_t start = a->start, end = a->end;
    Rect before{};
    getElementBounds(e, &before);
    if (!arcGeometryDialog(d, &rx, &ry, &start, &end)) return 1;
    // Comes after OK and before the first field changes, so a cancelled dialog records nothing.
    recordElementChange(d, e);
    a->rx = rx;
    a->ry = ry;
    a->start = start;
    a->end = end;
    showElementChange(d, e, before);
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return 1;
}
