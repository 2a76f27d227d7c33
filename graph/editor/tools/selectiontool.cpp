// The idle state shared by the distort and rotate tools.
#include "graph/editor/tools/selectiontool.h"

#include "framework/resources/systemvalues.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "graph/editor/dragging.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/toolcreation.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"

namespace {

// Messages that arrive while no drag runs go through selectionToolMessage, and the two functions
// in SelectionToolOps supply what differs between the tools: taking a press and recognising a
// handle. A press that the tool refuses, or a request for another tool, leads to
// leaveSelectionTool, which removes the override handler and switches the selection marks. Marks
// are toggled by drawing them, so each change of tool or state is framed by one call that removes
// them and one that shows them again.
constexpr int16_t kSelectionToolMetricDragButton = 6;
constexpr int16_t kMovePointer = 4;

// The far edges are outside: x 10 with width 5 covers 10 to 14, and a box of width or height 0
// contains nothing.
bool inside(const Rect& b, const Point& p) { return p.x >= b.x && p.x < b.x + b.w && p.y >= b.y && p.y < b.y + b.h; }

// A selected, unlocked top-level element under the page point.
GraphElement* selectedAt(GraphDocument* d, const Point& p) {
    // Only the element the hit test returns is considered; if it is unselected or locked, nothing
    // beneath it is tried.
    GraphElement* e = hitTestTopLevel(d, p.x, p.y, 0);
    return e && (e->flags & elementflag::selected) && !(e->flags & elementflag::locked) ? e : nullptr;
}

void showIdlePointer(GraphDocument* d, const SelectionToolOps& ops, const QplMouseEvent* ev) {
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    showPointerPosition(d, p.x, p.y, 0);
    // The handle function has set its own pointer shape by now. It is called unchecked, so a tool
    // must supply it.
    if (ops.pointOverHandle(d, ev)) return;
    const Rect b = selectedBox(d, 0);
    setPointer(inside(b, p) && selectedAt(d, p) ? kMovePointer : pointershape::arrow);
}

int32_t passOnSelectionTool(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
}

} // namespace

Rect selectedBox(GraphDocument* d, int16_t withExtent) {
    Rect b{0, 0, 0, 0};
    unionSelectedBounds(d->elements, &b, withExtent);
    return b;
}

int16_t pressToMoveSelection(GraphDocument* d, const QplMouseEvent* ev, const Rect& box) {
    if (ev->button != getSystemMetric(kSelectionToolMetricDragButton)) return 0;
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    // Outside the box or over empty space the press is refused, which ends the tool.
    if (!inside(box, p) || !hitTestTopLevel(d, p.x, p.y, 0)) return 0;
    // An unselected or locked element starts no move, yet the press still counts as taken and the
    // tool stays active.
    if (GraphElement* e = selectedAt(d, p)) startMoveDrag(d, e, ev->x, ev->y);
    return 1;
}

void leaveSelectionTool(QplWindow* view, int16_t tool, int16_t subTool) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return;
    // Must run while the old tool's mark functions are still set, as only they can erase what they
    // drew.
    drawSelectionMarks(d, 0);
    setWindowCapture(view, 0);
    setOverrideHandler(view, nullptr);
    // Tool 0 stands for the pointer tool.
    if (tool != 0) {
        setSelectionMarkOps(d, &kPointerSelectionMarks);
        drawSelectionMarks(d, 0);
        selectTool(view, tool, subTool);
        return;
    }
    selectPointerTool(view);
    drawSelectionMarks(d, 0);
}

int32_t selectionToolMessage(QplWindow* view, const SelectionToolOps& ops, int16_t helpPanel, int32_t msg, intptr_t mp1,
                             intptr_t mp2) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !takesToolEvent(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: showIdlePointer(d, ops, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (ev->down && ops.press(view, ev)) return 1;
            // A press the tool does not take ends it and is the pointer's.
            if (ev->down) leaveSelectionTool(view, 0, 0);
            // After leaving, the same press reaches the view's own handler, so the user need not
            // click twice. Releases take this way too.
            return passOnSelectionTool(view, msg, mp1, mp2);
        }
        case qplmsg::key: {
            const auto* key = reinterpret_cast<const QplKeyEvent*>(mp1);
            if (key->kind == qplkey::named && key->code == qplkey::f1) {
                showHelpPanel(helpPanel);
                return 1;
            }
            if (isEscapeKey(key)) {
                // The marks are off while tracking ends and are drawn afresh afterwards.
                drawSelectionMarks(d, 0);
                endToolTracking(view, 1);
                drawSelectionMarks(d, 0);
                return 1;
            }
            return passOnSelectionTool(view, msg, mp1, mp2);
        }
        case kToolRequestMessage:
            leaveSelectionTool(view, static_cast<int16_t>(mp1), static_cast<int16_t>(mp2));
            return 1;
        default: return passOnSelectionTool(view, msg, mp1, mp2);
    }
}
