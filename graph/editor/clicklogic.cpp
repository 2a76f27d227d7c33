// Mouse presses and moves in a graph view, by tool.
#include "graph/editor/clicklogic.h"

#include "framework/resources/systemvalues.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/contextmenu.h"
#include "graph/editor/dragging.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"

namespace {

// System values of getSystemMetric.
constexpr int16_t kMetricDragButton = 6;
// decodeClickFlags splits this value into a button and a click count.
constexpr int16_t kMetricContextAction = 7;
constexpr int16_t kMetricContextKeys = 8;
constexpr int16_t kMetricSelectButton = 9;

constexpr int16_t kClickCrossPointer = 9;
constexpr int16_t kMagnifierPointer = 10;
constexpr int16_t kOutlinedSnapPointer = 13;
constexpr int16_t kFilledSnapPointer = 14;
constexpr int16_t kMoveXPointer = 7;
constexpr int16_t kMoveYPointer = 8;

void clearClickSelection(GraphDocument* d) {
    drawSelectionMarks(d, 0);
    deselectAll(d);
}

// The band starts as an empty rectangle at the press, in document coordinates; selectInRect is
// handed over to do the selecting.
void startBand(GraphDocument* d, int32_t deviceX, int32_t deviceY) {
    int32_t x = 0, y = 0;
    deviceToDocPoint(d, deviceX, deviceY, &x, &y);
    startRubberBand(d, Rect{x, y, 0, 0}, kClickCrossPointer, 0, selectInRect, nullptr);
}

// A type without a class row counts as having no properties to edit.
bool hasEditProperties(const GraphElement* e) {
    const ElementClass* row = getElementClass(e->type);
    return row && row->editProperties;
}

// The pointer shape of a press (and the rubber-band flag it may add).
int16_t pressPointer(GraphDocument* d, int16_t* flags, int16_t shift) {
    if (d->tool == graphtool::pointer) {
        // Sub-tool 0 of the pointer tool turns a select press into a rubber band. Since the flag
        // is added here, this must run before the press is dispatched.
        if ((*flags & clickflag::select) && d->subTool == 0) {
            *flags |= clickflag::rubberBand;
            return kClickCrossPointer;
        }
        if (*flags & clickflag::drag) {
            // The modifiers are compared exactly, so adding Ctrl to Alt gives the plain arrow.
            if (shift == (qplshift::alt | qplshift::shift)) return kMoveYPointer;
            if (shift == qplshift::alt) return kMoveXPointer;
        }
        return pointershape::arrow;
    }
    return toolPointerShape(d);
}

void dispatchPress(GraphDocument* d, int16_t flags, int32_t x, int32_t y) {
    // Can be null, and single slots can be empty; each start is therefore tested before it is
    // called.
    const ToolStartOps* later = getToolStartOps();
    switch (d->tool) {
        case graphtool::zoom:
            // The drag button zooms out: its press starts the rectangle too.
            if (!(flags & (clickflag::select | clickflag::drag))) return;
            // Sub-tool 4 lasts for one press: it is set to -1 afterwards, so the next press starts
            // the ordinary zoom rectangle.
            if (d->subTool == 4) {
                if (!(flags & clickflag::select)) return;
                if (later && later->startPlotZoom) later->startPlotZoom(d, x, y);
                d->subTool = -1;
            } else if (later && later->startZoomRectangle) {
                later->startZoomRectangle(d, x, y);
            }
            return;
        case graphtool::pipette:
            if ((flags & (clickflag::select | clickflag::contextMenu)) && later && later->startPipette)
                later->startPipette(d, flags, x, y);
            return;
        default: break;
    }
    // Events that decode to no flag, such as most button releases, end here.
    if (!flags) return;
    switch (d->tool) {
        case graphtool::pointer: graphMouseClick(d, flags, x, y); return;
        case graphtool::nodeEdit:
        case graphtool::distort:
        case graphtool::rotate:
            if (flags & clickflag::select) toolClick(d, flags, x, y);
            return;
        default:
            if (flags & clickflag::select) {
                // 0 means that the tool creates nothing, and the press is ignored.
                const uint8_t type = creationElementType(d->tool, d->subTool);
                if (type) startCreationAt(d, type, d->subTool, x, y);
            }
            return;
    }
}

} // namespace

// Compares the event with the system's button settings. The tests are independent, so one event
// can carry several flags; toggle and double click always come together with select.
int16_t decodeClickFlags(const QplMouseEvent* e) {
    int16_t flags = 0;
    if (e->button == getSystemMetric(kMetricSelectButton) && e->down) {
        flags |= clickflag::select;
        // Ctrl has to be the only modifier; Ctrl with Shift is a plain select press.
        if (e->shift == qplshift::ctrl) flags |= clickflag::toggle;
        if (e->clicks == 2 && e->shift == 0) flags |= clickflag::doubleClick;
    }
    if (e->button == getSystemMetric(kMetricDragButton) && e->down) flags |= clickflag::drag;
    // The context gesture completes on the release of a click, on the press
    // of a double click.
    const int32_t action = getSystemMetric(kMetricContextAction);
    // Values up to 3 name a button clicked once, higher ones a button clicked twice. So 2 is a
    // single click of button 2, and 5 gives 5 - 3 = 2, a double click of button 2.
    const int32_t button = action > 3 ? action - 3 : action;
    const int16_t clicks = action > 3 ? 2 : 1;
    const bool onTime = clicks == 2 ? e->down != 0 : e->down == 0;
    if (e->button == button && e->clicks == clicks && e->shift == getSystemMetric(kMetricContextKeys) && onTime)
        flags |= clickflag::contextMenu;
    return flags;
}

// Also serves as the test for a creation tool: 0 means that the tool draws no element.
uint8_t creationElementType(int16_t tool, int16_t subTool) {
    switch (tool) {
        case graphtool::rectangle:
            // Sub-tools 2 and 3 share the polygon type; startCreationAt passes the sub-tool on as
            // well, so the two can still be told apart.
            return subTool == 1                   ? elementtype::roundRect
                   : subTool == 2 || subTool == 3 ? elementtype::polygon
                                                  : elementtype::rectangle;
        case graphtool::arc: return subTool == 1 || subTool == 2 ? elementtype::ellipse : elementtype::ellipseTool;
        case graphtool::line: return subTool == 2 ? elementtype::freehandTool : elementtype::line;
        case graphtool::polyline: return elementtype::openPolyline;
        case graphtool::text: return elementtype::text;
        default: return 0;
    }
}

void graphMouseEvent(QplWindow* view, const QplMouseEvent* e) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !e) return;
    // Stands before the bare-window test, so the flag is cleared there too.
    d->nudging = 0;
    if (d->windowFlags & graphflag::bareWindow) return;
    int16_t flags = decodeClickFlags(e);
    // A double click or context click during a drawing or editing tool goes back to the pointer
    // tool first. The steps below read d->tool afresh and so handle the same event as a pointer
    // click.
    if ((flags & (clickflag::doubleClick | clickflag::contextMenu)) && d->tool != graphtool::pointer &&
        d->tool != graphtool::zoom && d->tool != graphtool::pipette)
        selectPointerTool(view);
    setPointer(pressPointer(d, &flags, e->shift));
    dispatchPress(d, flags, e->x, e->y);
    // Ends sub-tool 0 after one press, so the next select press picks elements again. A negative
    // sub-tool also turns on the snap pointers in graphPointerMove.
    if (d->tool == graphtool::pointer && flags) d->subTool = -1;
}

void graphPointerMove(QplWindow* view, const QplMouseEvent* e) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !e) return;
    Point p{};
    deviceToDocPoint(d, e->x, e->y, &p.x, &p.y);
    int16_t shape = toolPointerShape(d);
    const bool creation = creationElementType(d->tool, d->subTool) != 0;
    // Snap points are shown only while the pointer tool is in its normal state or a creation tool
    // is active; otherwise the tool's own shape stays.
    if ((d->tool == graphtool::pointer && d->subTool < 0) || creation) {
        // Passed in as 3 and read back as the kind of snap found: 0 gives the cross, 1 or 3 the
        // filled pointer, 2 the outlined one.
        int16_t mode = 3;
        if (snapElementAt(d, p, &mode))
            shape = mode == 0 ? kClickCrossPointer : (mode & 1) ? kFilledSnapPointer : kOutlinedSnapPointer;
        else
            shape = creation ? kClickCrossPointer : pointershape::arrow;
    }
    (void)kMagnifierPointer;
    setPointer(shape);
    const ToolStartOps* later = getToolStartOps();
    // A nonzero answer means the chart value display took the move, so the position text is left
    // out.
    if (later && later->showChartValues && later->showChartValues(view, e)) return;
    showPointerPosition(d, p.x, p.y, 0);
}

// The order of the tests matters. A double click and a toggle also carry the select flag, so they
// must be dealt with before the plain press at the end, which would start a drag or a band.
int16_t graphMouseClick(GraphDocument* d, int16_t flags, int32_t deviceX, int32_t deviceY) {
    int32_t x = 0, y = 0;
    deviceToDocPoint(d, deviceX, deviceY, &x, &y);
    int16_t handle = -1;
    if (flags & clickflag::doubleClick) {
        GraphElement* e = hitTestAt(d, deviceX, deviceY, &handle, 1);
        // Locked elements and those without properties ignore the double click, and the selection
        // stays as it was.
        if (e && !(e->flags & elementflag::locked) && hasEditProperties(e)) {
            clearClickSelection(d);
            // Where the click was, for classes that start there (texts).
            d->toolPointX = x;
            d->toolPointY = y;
            editElementProperties(d, e, 0);
        }
        return 0;
    }
    if (flags & clickflag::contextMenu) {
        GraphElement* e = hitTestElements(d, x, y, nullptr, 0);
        if (e)
            elementContextMenu(d, e, deviceX, deviceY);
        else
            backgroundContextMenu(d, deviceX, deviceY);
        return 0;
    }
    if (flags & clickflag::toggle) {
        GraphElement* e = hitTestAt(d, deviceX, deviceY, &handle, 1);
        if (e) toggleSelection(d, e);
        return 0;
    }
    // The band starts even on top of an element, as the hit found here is not used.
    if (flags & clickflag::rubberBand) {
        (void)hitTestAt(d, deviceX, deviceY, &handle, 1);
        clearClickSelection(d);
        startBand(d, deviceX, deviceY);
        return 0;
    }
    const auto dx = static_cast<int16_t>(deviceX), dy = static_cast<int16_t>(deviceY);
    // Handle stays below 0 unless a resize handle was hit; the branches below use its sign to
    // choose between resizing and moving.
    GraphElement* e = hitTestAt(d, deviceX, deviceY, &handle, 0);
    // A press inside a selected element's box holds it where its strokes
    // leave gaps (an outline, the spaces of a text).
    if (!e) e = selectedElementAround(d, x, y);
    if (e && (e->flags & elementflag::selected)) {
        // A locked element takes the press without moving, and the selection is kept.
        if (e->flags & elementflag::locked) return 0;
        // Only the select button resizes. The drag button on a handle fits neither branch and does
        // nothing.
        if (handle >= 0 && (flags & clickflag::select)) {
            // A resize drag works on one element, so a larger selection is dropped and only the
            // element under the pointer goes on.
            if (d->selectedCount > 1) clearClickSelection(d);
            startResizeDrag(d, e, dx, dy, handle);
        } else if (handle < 0 && (flags & (clickflag::select | clickflag::drag))) {
            // Either button pressed inside moves the selection once the
            // pointer leaves the dead zone; released there, it is a click.
            // The move drag erases the marks itself.
            startMoveDrag(d, e, dx, dy, (flags & clickflag::drag) ? 0 : 1);
        }
        return 0;
    }
    // Pressing an unselected element replaces the selection with it and can go straight on into a
    // move.
    if (e && (flags & (clickflag::select | clickflag::drag))) {
        if (d->selectedCount > 0) clearClickSelection(d);
        d->lastHitElement = e;
        // Selected with its handles; a move drag erases them as it starts.
        selectElement(d, e, 1);
        // A locked element can be selected this way but not dragged.
        if (!(e->flags & elementflag::locked)) startMoveDrag(d, e, dx, dy, (flags & clickflag::drag) ? 0 : 1);
        return 0;
    }
    // On empty ground only the select button acts, clearing the selection and opening a band; the
    // drag button leaves the selection alone.
    if (!e && (flags & clickflag::select)) {
        if (d->selectedCount > 0) clearClickSelection(d);
        startBand(d, deviceX, deviceY);
    }
    return 0;
}

void startCreationAt(GraphDocument* d, uint8_t type, int16_t subTool, int32_t deviceX, int32_t deviceY) {
    clearClickSelection(d);
    const int32_t tolerance = viewLength(d, 7) / 2;
    Point p{};
    deviceToDocPoint(d, deviceX, deviceY, &p.x, &p.y);
    int16_t mode = 3;
    // Elements take precedence: the grid, counted from the page origin, is tried only when no
    // element is near enough to snap to. Either way p is changed in place and becomes the start
    // point.
    if (!findSnapElement(d, &p, &mode, objectSnapping)) snapToGrid(d, &p.x, &p.y, d->pageX, d->pageY);
    startElementCreation(type, d, subTool, p.x, p.y, tolerance);
}

// Handles a select press of the node, rotate and distort tools. A miss or a locked element does
// nothing and leaves the selection as it was.
void toolClick(GraphDocument* d, int16_t flags, int32_t deviceX, int32_t deviceY) {
    (void)flags;
    int32_t x = 0, y = 0;
    deviceToDocPoint(d, deviceX, deviceY, &x, &y);
    GraphElement* e = hitTestTopLevel(d, x, y, 0);
    if (!e || (e->flags & elementflag::locked)) return;
    const ToolStartOps* later = getToolStartOps();
    switch (d->tool) {
        case graphtool::nodeEdit:
            // Elements with a group number are left out of node editing.
            if (e->groupNumber != 0) return;
            // Node editing opens the element's own properties editor, so the class needs both the
            // point editing property and that editor.
            if (getElementProperty(e, propertycode::pointEditing, nullptr) && hasEditProperties(e)) {
                clearClickSelection(d);
                editElementProperties(d, e, 0);
            }
            return;
        case graphtool::rotate:
        case graphtool::distort:
            // A press on a selected element keeps the whole selection for the tool; a press on any
            // other replaces the selection first.
            if (!(e->flags & elementflag::selected)) {
                clearClickSelection(d);
                selectElement(d, e, 1);
            }
            if (later) {
                auto start = d->tool == graphtool::rotate ? later->startRotateTool : later->startDistortTool;
                // The marks are touched only when the tool can really start, so they stay as they
                // are if the slot is empty.
                if (start) {
                    drawToolSelectionMarks(d, 0);
                    start(d);
                }
            }
            return;
        default: return;
    }
}
