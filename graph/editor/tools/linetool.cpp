// Line creation toolLineTool and the length and angle dialog.
#include "graph/editor/tools/linetool.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/handlemode.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/tools/toolcreation.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"

namespace {

// Creates lines by dragging and edits a line's length and angle in a dialog. startLineTool fills
// the global state and installs lineToolHandler, which has trackLineToolPointer move the end point
// until finishLine creates the element or endTool drops the drag. The feedback line is drawn by
// inverting, and drawing it again with the same end points removes it, so it is erased before they
// change. editLineGeometry does not use that state: it measures a line, runs lineGeometryDialog
// and writes the values back.
constexpr int16_t kLineToolCrossPointer = 9;

namespace linemode3 {
// The bits say which coordinate of the end point may move; the other keeps its start value.
constexpr int16_t vertical = 1;   // bit 0: y follows the pointer
constexpr int16_t horizontal = 2; // bit 1: x follows the pointer
constexpr int16_t free = 3;
} // namespace linemode3

// One creation at a time: the pointer is captured.
struct LineToolState {
    GraphDocument* document;
    int32_t x1, y1, x2, y2;
    // The last snapped pointer position, without the mode's restriction that applies to x2 and y2.
    int32_t lastX, lastY;
    int32_t minimumSize;
    SnapState snap;
    int16_t mode;
    // 1 while the inverted line is on the view; erasing without this check would draw a line
    // instead.
    int16_t drawn;
};
// Global: the running creation (the captured pointer allows one).
LineToolState toolLineTool{};

void drawFeedback() {
    GraphDocument* d = toolLineTool.document;
    if (!d || !d->viewVgc) return;
    Vgc* vgc = d->viewVgc;
    beginInvertDraw(vgc);
    setLineAttr(vgc, kOutlineViewPen);
    const Point segment[2] = {{toolLineTool.x1, toolLineTool.y1}, {toolLineTool.x2, toolLineTool.y2}};
    drawPolyline(vgc, 2, segment);
}

void eraseFeedback() {
    if (toolLineTool.drawn) drawFeedback();
    toolLineTool.drawn = 0;
}

void endTool(GraphDocument* d, int16_t toPointer) {
    // Erasing comes first because drawFeedback does nothing once document is null.
    eraseFeedback();
    snapToElement(d, nullptr, &toolLineTool.snap);
    setPointer(pointershape::arrow);
    // Allows the next startLineTool, which refuses while a document is set.
    toolLineTool.document = nullptr;
    if (d->viewWindow) endToolTracking(d->viewWindow, toPointer);
}

void trackLineToolPointer(GraphDocument* d, const QplMouseEvent* ev) {
    eraseFeedback();
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    snapToolPoint(d, &p, &toolLineTool.snap, creationGridOrigin(d, {toolLineTool.lastX, toolLineTool.lastY}));
    // From (100, 200) with the pointer at (150, 260), horizontal gives the end (150, 200),
    // vertical (100, 260) and free (150, 260).
    if (toolLineTool.mode & linemode3::horizontal) toolLineTool.x2 = p.x;
    if (toolLineTool.mode & linemode3::vertical) toolLineTool.y2 = p.y;
    drawFeedback();
    toolLineTool.drawn = 1;
    toolLineTool.lastX = p.x;
    toolLineTool.lastY = p.y;
    showStatusText(d, formatLineStatus(d, toolLineTool.x1, toolLineTool.y1, toolLineTool.x2, toolLineTool.y2).c_str());
}

void finishLine(GraphDocument* d) {
    // A copy, since endTool gives the global state free for another line.
    const LineToolState done = toolLineTool;
    endTool(d, 0);
    // One extent is enough, because an upright or level line has none in the other direction. With
    // a minimum of 20, a line of 100 by 0 is stored and one of 20 by 20 is not.
    if (std::abs(done.x1 - done.x2) > done.minimumSize || std::abs(done.y1 - done.y2) > done.minimumSize) {
        setDefaultLineDrawn(d);
        const LineParams params{done.x1, done.y1, done.x2, done.y2, &d->defaultLine, nullptr};
        GraphElement* e = createElement(elementtype::line, d, &params);
        if (e) adoptCreatedElement(d, e);
    }
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
}

int32_t lineToolHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = toolLineTool.document;
    if (!takesToolEvent(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackLineToolPointer(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (ev->button == 1 && !ev->down) finishLine(d);
            return 1;
        }
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) endTool(d, 1);
            return 1;
        case qplmsg::hideQuery: endTool(d, 1); return 1;
        case qplmsg::paint: return paintUnderFeedback(view, d, msg, mp1, mp2, toolLineTool.drawn != 0, drawFeedback);
        default: return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    }
}

namespace geometryitemLineTool {
// Item numbers in the form template; the form's result is compared with ok.
constexpr int16_t angle = 2;
constexpr int16_t length = 3;
constexpr int16_t ok = 6;
constexpr int16_t unit = 9;
} // namespace geometryitemLineTool

constexpr int kLineGeometryTemplate = 16;
constexpr int16_t kLineGeometryHelp = 23501;
constexpr int16_t kLineToolFormFlags = 5; // titled, centred

} // namespace

int16_t startLineTool(GraphDocument* d, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    if (toolLineTool.document || !d->viewWindow) return 0;
    toolLineTool = LineToolState{};
    toolLineTool.document = d;
    toolLineTool.x1 = toolLineTool.x2 = toolLineTool.lastX = x;
    toolLineTool.y1 = toolLineTool.y2 = toolLineTool.lastY = y;
    toolLineTool.minimumSize = minimumSize;
    // Mode 0 draws upright lines, 1 level lines, and any other value leaves the direction free.
    toolLineTool.mode = mode == 0 ? linemode3::vertical : mode == 1 ? linemode3::horizontal : linemode3::free;
    toolLineTool.snap.mode = 3;
    setPointer(kLineToolCrossPointer);
    // The handler reads the global state, so it is installed only when that is filled.
    setOverrideHandler(d->viewWindow, lineToolHandler);
    setWindowCapture(d->viewWindow, 1);
    return 1;
}

std::string formatLineStatus(GraphDocument* d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // dy is turned round so that an end with the smaller y has a positive angle: (0, 0) to (100,
    // -100) gives 45 degrees, to (100, 100) gives -45, shown as 315.
    const double dx = double(x2) - x1, dy = double(y1) - y2;
    double angle = 0;
    if (dx == 0)
        angle = dy > 0 ? 90 : 270;
    else
        angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (angle < 0) angle += 360;
    char unit[16] = "";
    const double length = docUnitsToUnit(d->unit, static_cast<int32_t>(std::hypot(dx, dy)), unit);
    char text[96];
    // The # keeps trailing zeros, so 45 degrees reads 45.00.
    std::snprintf(text, sizeof text, "w=%#.4g  l=%#.4g %s", angle, length, unit);
    return text;
}

int16_t lineGeometryDialog(GraphDocument* d, int16_t* angle, int32_t* length) {
    QplForm form{};
    const QplFormCallback passItems = [](QplForm*, int16_t item) -> int16_t { return item; };
    if (!openForm(&form, "RSCPANEL", kLineGeometryTemplate, passItems, kLineToolFormFlags)) return 0;
    form.helpId = kLineGeometryHelp;
    char unit[16] = "";
    getCurrentUnitName(d, unit);
    setFormItemText(&form, geometryitemLineTool::unit, unit);
    // The angle is held in tenths of a degree: 450 appears as 45.
    setFormItemNumber(&form, geometryitemLineTool::angle, "%-.5g", *angle / 10.0);
    setFormItemNumber(&form, geometryitemLineTool::length, "%-.5g", cmToCurrentUnit(d, unitsToCm(*length)));
    const int16_t result = runForm(&form, geometryitemLineTool::length);
    // Both values stay untouched unless OK ended the form. Whole turns are dropped: 370 becomes
    // 3700 tenths and then 100, which is 10 degrees.
    if (result == geometryitemLineTool::ok) {
        // The remainder keeps the entry's sign: -45 degrees stay -450.
        *angle = static_cast<int16_t>(roundToInt(getFormItemNumber(&form, geometryitemLineTool::angle) * 10.0) % 3600);
        *length = cmToUnits(currentUnitToCm(d, getFormItemNumber(&form, geometryitemLineTool::length)));
    }
    closeForm(&form);
    return result == geometryitemLineTool::ok ? 1 : 0;
}

int16_t editLineGeometry(GraphDocument* d, GraphElement* e) {
    if (!d || !e || e->type != elementtype::line) return 0;
    auto* l = reinterpret_cast<LineElement*>(e);
    int32_t length = 0;
    int16_t angle = 0;
    measureLine(l, &length, &angle);
    Rect before{};
    getElementBounds(e, &before);
    // A cancelled dialog still returns 1, as 0 means that the element is not a line. Nothing has
    // been recorded at this point, so cancelling leaves no undo step.
    if (!lineGeometryDialog(d, &angle, &length)) return 1;
    recordElementChange(d, e);
    setLineLengthAngle(l, length, angle);
    showElementChange(d, e, before);
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return 1;
}
