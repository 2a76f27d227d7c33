// The snap-move tool: its override handler, the feedback and the move.
#include "graph/editor/tools/snapmovetool.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/arrange.h"
#include "graph/editor/clicklogic.h"
#include "graph/editor/contextmenu.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/positionsize.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/toolcreation.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/element.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/graphdocument.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Moves an element by picking two points: a snap point on it and a target. startSnapMoveTool
// stores a SnapMoveState in runningSnapMoveTool and installs snapMoveHandler over the view's own
// handler; presses then fill points[0] and points[1], and Enter, x, y or the context menu lead to
// applySnapMove. Markers and joining line are drawn by inversion, so a point is changed between
// two calls of drawSnapMoveToolFeedback, the first erasing the old picture. endSnapMoveTool frees
// the state, so a function that has ended the tool must not use its state pointer afterwards.
constexpr int16_t kSnapMoveToolHelpPanel = 10611;
constexpr int16_t kClickKind = 3;
// Indexed by command number minus firstKind: command 1 asks for kind 4, command 5 for kind 64. The
// order must match the entries that showMenu adds.
constexpr int16_t kMenuKinds[] = {4, 8, 16, 32, 64};
constexpr int32_t kSnapMoveToolMenuOffset = 10;    // pixels right of and below the pointer
constexpr int32_t kSnapMoveToolMenuPlacement = 20; // runContextMenu's own shift to the right
constexpr int32_t kQueryEnabledCommand = 97;

namespace shape {
constexpr int16_t none = 9;
constexpr int16_t outlined = 13;
constexpr int16_t filled = 14;
} // namespace shape

namespace command {
// The numbers firstKind to lastKind must stay contiguous, because they index kMenuKinds. 0 is kept
// free: it marks a separator in showMenu's table.
constexpr int16_t firstKind = 1;
constexpr int16_t lastKind = 5;
constexpr int16_t typePosition = 6;
constexpr int16_t horizontally = 7;
constexpr int16_t vertically = 8;
constexpr int16_t both = 9;
} // namespace command

// The joining line: dotted, round ends, inverting.
constexpr LineAttr kJoinPen = {{0, 0, 0, 255}, -1, 2, 0, 7, 0x5555};

// Global: the runningSnapMoveTool tools' data, one per window (a window runs one tool).
std::vector<std::unique_ptr<SnapMoveState>> runningSnapMoveTool;

int32_t snapMoveHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);

// Hands a message to the handler that the override sits on; a view without one answers 0.
int32_t passOnSnapMoveTool(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
}

bool bothSet(const SnapMoveState* s) { return s->isSet[0] && s->isSet[1]; }

// Half the page length of 7 device pixels, raised to the element's line
// width outside outline view.
int32_t snapTolerance(GraphDocument* d, const GraphElement* e) {
    const int32_t t = handleSize(d) / 2;
    const bool outline = d->viewVgc && d->viewVgc->outlineView;
    // Without an element the plain handle tolerance applies. With a half handle of 40 and a line
    // width of 100 the result is 100, in outline view 40.
    return outline || !e ? t : std::max(t, e->extent);
}

// The dotted line from the start point towards the end point; none while
// the points coincide.
void drawJoinLine(SnapMoveState* s) {
    GraphDocument* d = s->document;
    Vgc* vgc = d->viewVgc;
    // Erasing repeats this test, so points and isSet must still hold the values they had when the
    // line was drawn.
    if (!vgc || !bothSet(s) || s->points[0] == s->points[1]) return;
    const Point line[2] = {s->points[0], snapMoveLineEnd(s->points[0], s->points[1], viewLength(d, 9) / 2)};
    beginInvertDraw(vgc);
    setLineAttr(vgc, kJoinPen);
    drawPolyline(vgc, 2, line);
}

// Shows the feedback when it is absent and erases it when it is present. Call it once before
// changing points, filled or isSet and once after; a missing call leaves stale marks behind.
void drawSnapMoveToolFeedback(SnapMoveState* s) {
    GraphDocument* d = s->document;
    if (!d->viewVgc) return;
    for (int i = 0; i < 2; ++i)
        if (s->isSet[i]) drawSnapMarker(d, s->points[i], s->filled[i]);
    drawJoinLine(s);
}

// The set point whose handle lies under the device point (start first), -1.
int16_t handleUnder(SnapMoveState* s, int32_t deviceX, int32_t deviceY) {
    // The start point is tested first, so it wins where the two handles overlap.
    for (int16_t i = 0; i < 2; ++i)
        if (s->isSet[i] && hitTestHandle(s->document->viewVgc, deviceX, deviceY, s->points[i].x, s->points[i].y))
            return i;
    return -1;
}

// The topmost element under the page point whose class has snap points.
GraphElement* snapCandidateAt(GraphDocument* d, Point p) {
    // The topmost element alone decides: when its class has no snap points the answer is null,
    // even if a suitable element lies beneath it.
    GraphElement* e = hitTestElements(d, p.x, p.y, nullptr, 0);
    if (!e) return nullptr;
    const ElementClass* row = getElementClass(e->type);
    return row && row->findSnapPoint ? e : nullptr;
}

bool gridSnapping(const GraphDocument* d) { return d->gridShown == 1 && d->snapToGrid == 1; }

// The page point on the grid with itself as origin, as the end point
// without element.
void setGridPoint(SnapMoveState* s, Point p) {
    snapToGrid(s->document, &p.x, &p.y, p.x, p.y);
    s->points[1] = p;
    s->elements[1] = nullptr;
    s->filled[1] = 0;
    s->isSet[1] = 1;
}

// Destroys the state through its owning pointer, so s dangles once this returns.
void freeState(SnapMoveState* s) {
    std::erase_if(runningSnapMoveTool, [s](const std::unique_ptr<SnapMoveState>& p) { return p.get() == s; });
}

// The feedback has to be erased while the state still exists, so the tool ends before the tracking
// does. toPointer is 1 after Esc or a move, and 0 when another handler goes on with the message.
void endSnapMoveToolTool(QplWindow* view, int16_t toPointer) {
    endSnapMoveTool(view);
    endToolTracking(view, toPointer);
}

// Step 3 of a press: the tool ends and the press is the current tool's.
void replayPress(QplWindow* view, const QplMouseEvent* ev) {
    // The tool ends first, so the posted press finds no snap-move state and cannot be taken as
    // another point of this tool. When the copy below cannot be allocated, the tool has still
    // ended and the press is dropped.
    endSnapMoveToolTool(view, 0);
    auto* copy = static_cast<QplMouseEvent*>(allocMem(static_cast<int32_t>(sizeof(QplMouseEvent))));
    if (!copy) {
        showMessage(ids::graph::outOfMemory, 1);
        return;
    }
    *copy = *ev;
    // The message is handled after this call has returned, when the caller's event may be gone; it
    // therefore carries its own copy, which goes to the receiver.
    postWindowMessage(view, kReplayedMouseMessage, reinterpret_cast<intptr_t>(copy), 0);
}

// Decides in a fixed order: a press on a handle starts a drag, the first free press sets the start
// point, the next one the end point, and a press with both points set ends the tool and is
// replayed.
void pressSnapMoveToolSelect(QplWindow* view, SnapMoveState* s, const QplMouseEvent* ev) {
    GraphDocument* d = s->document;
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    const int16_t handle = handleUnder(s, ev->x, ev->y);
    if (handle >= 0) {
        s->active = handle;
        // Kept for Esc and for a drop that finds no target; both put the point back here.
        s->savedPoint = s->points[handle];
        s->dragging = 1;
        setWindowCapture(view, 1);
        return;
    }
    // The start point must lie on an element, since that element is the one to be moved. The grid
    // is therefore not tried here.
    if (!s->isSet[0]) {
        GraphElement* e = snapCandidateAt(d, p);
        if (e && snapPointOnElement(d, s, e, p, 0, kClickKind)) drawSnapMarker(d, s->points[0], s->filled[0]);
        return;
    }
    if (s->isSet[1]) {
        // The state is freed inside this call, so the function has to return without using s
        // again.
        replayPress(view, ev);
        return;
    }
    if (GraphElement* e = snapCandidateAt(d, p)) {
        // An element under the pointer takes precedence over the grid: if it offers no snap point
        // near the press, no end point is set and the grid is not tried.
        if (!snapPointOnElement(d, s, e, p, 1, kClickKind)) {
            s->elements[1] = nullptr;
            return;
        }
    } else if (gridSnapping(d)) {
        setGridPoint(s, p);
    } else {
        return;
    }
    // Only the end point and the line are new: the start marker stays.
    drawSnapMarker(d, s->points[1], s->filled[1]);
    drawJoinLine(s);
}

void releaseDrag(QplWindow* view, SnapMoveState* s, const QplMouseEvent* ev) {
    GraphDocument* d = s->document;
    setWindowCapture(view, 0);
    // Erases the feedback at the last dragged position, before the point gets its final value.
    drawSnapMoveToolFeedback(s);
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    const int16_t i = s->active;
    GraphElement* e = snapCandidateAt(d, p);
    // The drag itself changed points[i] and nothing else. A failed snap writes nothing either, so
    // restoring the saved point makes it match its old element and marker again.
    if (!(e && snapPointOnElement(d, s, e, p, i, kClickKind))) {
        // The grid is accepted for the end point; a start point dropped away from a snap point
        // returns to where it was.
        if (i == 1 && gridSnapping(d))
            setGridPoint(s, p);
        else
            s->points[i] = s->savedPoint;
    }
    drawSnapMoveToolFeedback(s);
    s->active = -1;
    s->dragging = 0;
}

// Puts the dragged point back between an erase and a redraw. Its element and marker kind were not
// touched during the drag, so they need no restoring.
void cancelDrag(QplWindow* view, SnapMoveState* s) {
    setWindowCapture(view, 0);
    drawSnapMoveToolFeedback(s);
    s->points[s->active] = s->savedPoint;
    drawSnapMoveToolFeedback(s);
    s->active = -1;
    s->dragging = 0;
}

void movePointer(SnapMoveState* s, const QplMouseEvent* ev) {
    GraphDocument* d = s->document;
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    // Shows the raw pointer position; snapping may change p further down.
    showPointerPosition(d, p.x, p.y, 0);
    int16_t mode = kClickKind;
    if (s->dragging) {
        drawSnapMoveToolFeedback(s);
        // Both p and mode go in by address, and the values they hold afterwards are used below: p
        // becomes the dragged point and bit 0 of mode picks the pointer shape, so mode 5 gives the
        // filled one and mode 4 the outlined one.
        const bool found = findSnapElement(d, &p, &mode, objectSnapping) != nullptr;
        setPointer(found ? (mode & 1 ? shape::filled : shape::outlined) : shape::none);
        // This is a preview. The element belonging to the point is looked up when the button is
        // released.
        s->points[s->active] = p;
        drawSnapMoveToolFeedback(s);
        return;
    }
    if (handleUnder(s, ev->x, ev->y) >= 0) {
        setPointer(shape::outlined);
        return;
    }
    // With both points set a press off the handles would end the tool, so the pointer shows the
    // arrow and no snap search is made.
    if (bothSet(s)) {
        setPointer(pointershape::arrow);
        return;
    }
    const bool found = snapElementAt(d, p, &mode) != nullptr;
    setPointer(found ? (mode & 1 ? shape::filled : shape::outlined) : shape::none);
}

// The end point typed in the position dialog.
void typeEndPoint(SnapMoveState* s) {
    // The dialog starts with the present end point. Width and height are filled because the call
    // takes them; their values are not used afterwards.
    int32_t x = s->points[1].x, y = s->points[1].y, w = 1, h = 1;
    if (!editPositionSize(s->document, 0, &x, &y, &w, &h)) return;
    // Erasing waits until the dialog has been confirmed, so a cancelled dialog leaves the feedback
    // as it was.
    drawSnapMoveToolFeedback(s);
    s->points[1] = {x, y};
    // A typed point belongs to no element, so the snap kind commands do nothing for it afterwards.
    s->elements[1] = nullptr;
    s->filled[1] = 0;
    s->isSet[1] = 1;
    drawSnapMoveToolFeedback(s);
}

void runSnapMoveToolCommand(QplWindow* view, SnapMoveState* s, int16_t cmd) {
    if (cmd >= command::firstKind && cmd <= command::lastKind) {
        const int16_t i = s->active;
        // Grid and typed points have no element to ask for another snap point.
        if (i < 0 || !s->elements[i]) return;
        drawSnapMoveToolFeedback(s);
        // Searches from the point's present place with the kind of the menu entry: command 3 takes
        // kMenuKinds[2], which is 16. If nothing is found the point stays and the same feedback is
        // drawn again.
        snapPointOnElement(s->document, s, s->elements[i], s->points[i], i, kMenuKinds[cmd - command::firstKind]);
        drawSnapMoveToolFeedback(s);
        return;
    }
    if (cmd == command::typePosition) {
        typeEndPoint(s);
        return;
    }
    // Turns the command into axis bits: 7 gives 1, 8 gives 2 and 9 gives 3. The state is gone
    // after this call.
    if (cmd >= command::horizontally && cmd <= command::both)
        applySnapMove(view, static_cast<int16_t>(cmd == command::horizontally ? 1
                                                 : cmd == command::vertically ? 2
                                                                              : 3));
}

// Builds the menu for the active point, or with onLine the move commands alone, runs it and
// carries out the choice.
void showMenu(QplWindow* view, SnapMoveState* s, int32_t deviceX, int32_t deviceY, bool onLine) {
    GraphDocument* d = s->document;
    ContextMenuSpec spec{};
    // Runs parallel to the menu entries: the index of an entry leads to its command. Separators
    // leave their place at 0.
    int16_t commandAt[kContextMenuEntries] = {};
    auto add = [&](StringId id, int16_t cmd, bool enabled) {
        commandAt[spec.mainCount] = cmd;
        // A disabled entry is passed as the negated string id.
        appendMenuEntry(&spec, 0, 0, enabled ? static_cast<int32_t>(id) : -static_cast<int32_t>(id));
    };
    auto separator = [&] { appendMenuEntry(&spec, 0, 0, -1); };
    GraphElement* e = s->active >= 0 ? s->elements[s->active] : nullptr;
    if (e && !onLine) {
        add(ids::grapheditor::snapMoveTypeEndPoint, command::typePosition, s->active == 1);
        // The element's class is asked which snap kinds it offers, so the menu leaves out those it
        // does not answer for.
        if (sendElementMessage(e->type, d, elementmsg::snapMoveOne, e, 0))
            add(ids::grapheditor::snapMoveCentre, 1, true);
        if (sendElementMessage(e->type, d, elementmsg::snapMoveFour, e, 0)) {
            separator();
            constexpr StringId kKinds[] = {ids::grapheditor::snapMoveKindA, ids::grapheditor::snapMoveKindB,
                                           ids::grapheditor::snapMoveKindC, ids::grapheditor::snapMoveKindD};
            // Gives the commands 2 to 5, which lead to the kinds 8, 16, 32 and 64.
            for (int16_t i = 0; i < 4; ++i) add(kKinds[i], static_cast<int16_t>(2 + i), true);
        }
        separator();
    }
    const bool both = bothSet(s);
    add(ids::grapheditor::snapMoveHorizontally, command::horizontally, both);
    add(ids::grapheditor::snapMoveVertically, command::vertically, both);
    add(ids::grapheditor::snapMoveBoth, command::both, both);
    // Takes the menu's own shift off in advance: a pointer at x 300 is passed as 290, and the
    // shift of 20 puts the menu at 310.
    const int16_t chosen = runContextMenu(view, &spec, deviceX + kSnapMoveToolMenuOffset - kSnapMoveToolMenuPlacement,
                                          deviceY + kSnapMoveToolMenuOffset, 0);
    // The tool may have ended while the menu was open. The state is looked up again and compared
    // by address before s is used.
    if (chosen >= 0 && commandAt[chosen] != 0 && snapMoveStateOf(d) == s)
        runSnapMoveToolCommand(view, s, commandAt[chosen]);
}

// A handle is tested before the line, because the line starts and ends near the handles. A click
// on neither opens no menu.
void contextClick(QplWindow* view, SnapMoveState* s, const QplMouseEvent* ev) {
    GraphDocument* d = s->document;
    const int16_t handle = handleUnder(s, ev->x, ev->y);
    if (handle >= 0) {
        s->active = handle;
        showMenu(view, s, ev->x, ev->y, false);
        return;
    }
    Point p{};
    deviceToDocPoint(d, ev->x, ev->y, &p.x, &p.y);
    if (bothSet(s) && hitTestSegment(s->points[0], s->points[1], p, snapTolerance(d, nullptr))) {
        s->active = 0;
        showMenu(view, s, ev->x, ev->y, true);
    }
}

int32_t mouseSnapMoveToolButton(QplWindow* view, SnapMoveState* s, const QplMouseEvent* ev) {
    // No menu opens during a drag, so active keeps naming the dragged point until the release.
    if (!s->dragging && (decodeClickFlags(ev) & clickflag::contextMenu)) {
        contextClick(view, s, ev);
        return 1;
    }
    if (ev->button != 1) return 1;
    // A release without a drag is ignored: it belongs to a press that set a point. A second press
    // during a drag is ignored too.
    if (ev->down && !s->dragging)
        pressSnapMoveToolSelect(view, s, ev);
    else if (!ev->down && s->dragging)
        releaseDrag(view, s, ev);
    return 1;
}

int32_t keyPress(QplWindow* view, SnapMoveState* s, const QplKeyEvent* key, intptr_t mp1, intptr_t mp2) {
    if (isEscapeKey(key)) {
        // The first Esc during a drag takes back the drag, and another one ends the tool.
        if (s->dragging)
            cancelDrag(view, s);
        else
            endSnapMoveToolTool(view, 1);
        return 1;
    }
    if (key->kind == qplkey::named) {
        if (key->code == qplkey::enter) {
            // Enter moves along both axes. While a point is missing, applySnapMove just ends the
            // tool.
            applySnapMove(view, 3);
            return 1;
        }
        if (key->code == qplkey::f1) {
            showHelpPanel(kSnapMoveToolHelpPanel);
            return 1;
        }
        return passOnSnapMoveTool(view, qplmsg::key, mp1, mp2);
    }
    if (key->kind == qplkey::character) {
        if (key->code == 'x' || key->code == 'X') applySnapMove(view, 1);
        if (key->code == 'y' || key->code == 'Y') applySnapMove(view, 2);
        // Other characters are consumed as well and do not reach the view's handler.
        return 1;
    }
    return passOnSnapMoveTool(view, qplmsg::key, mp1, mp2);
}

int32_t snapMoveHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = graphDocumentOf(view);
    SnapMoveState* s = d ? snapMoveStateOf(d) : nullptr;
    if (!s) return passOnSnapMoveTool(view, msg, mp1, mp2);
    if (!takesToolEvent(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: movePointer(s, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: return mouseSnapMoveToolButton(view, s, reinterpret_cast<const QplMouseEvent*>(mp1));
        case qplmsg::key: return keyPress(view, s, reinterpret_cast<const QplKeyEvent*>(mp1), mp1, mp2);
        case qplmsg::paint: {
            // The page is painted first and its drawing awaited, since it covers the old feedback.
            // The feedback then goes on top, provided the tool is still running.
            const int32_t result = passOnSnapMoveTool(view, msg, mp1, mp2);
            waitForDrawing(d);
            if (snapMoveStateOf(d) == s) drawSnapMoveToolFeedback(s);
            return result;
        }
        case qplmsg::hideQuery:
        case qplmsg::undo:
        // The state holds plain element pointers, so the tool ends before undo or redo can change
        // the elements behind them.
        case qplmsg::redo: endSnapMoveToolTool(view, 0); return passOnSnapMoveTool(view, msg, mp1, mp2);
        // The window is going away, so the state is released without switching the tool tracking
        // as well.
        case qplmsg::destroy: endSnapMoveTool(view); return passOnSnapMoveTool(view, msg, mp1, mp2);
        case kToolRequestMessage:
            endSnapMoveTool(view);
            endTrackingAndSelectTool(view, static_cast<int16_t>(mp1), static_cast<int16_t>(mp2));
            return 1;
        case qplmsg::help: showHelpPanel(kSnapMoveToolHelpPanel); return 1;
        // Apart from this one query, command states are answered with 0 while the tool runs.
        case qplmsg::commandState: return mp1 == kQueryEnabledCommand ? passOnSnapMoveTool(view, msg, mp1, mp2) : 0;
        default: return passOnSnapMoveTool(view, msg, mp1, mp2);
    }
}

} // namespace

// The returned pointer stays valid while other tools start, because the vector owns the states
// through pointers. It ends with endSnapMoveTool.
SnapMoveState* snapMoveStateOf(const GraphDocument* d) {
    for (const auto& s : runningSnapMoveTool)
        if (s->document == d) return s.get();
    return nullptr;
}

Point snapMoveLineEnd(Point start, Point end, int32_t gap) {
    // Subtracting as doubles keeps distant coordinates from overflowing 32 bits.
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    const double distance = std::hypot(dx, dy);
    if (distance == 0) return start;
    // roundToInt rounds halves away from zero.
    const double stop = distance < gap ? double(roundToInt(distance / 2)) : double(gap);
    // The share of the way that is drawn. With a gap of 10, a distance of 100 gives 0.9 and ends
    // at 90; a distance of 6 stops 3 short, giving 0.5 and ending at 3.
    const double f = (distance - stop) / distance;
    return {start.x + roundToInt(dx * f), start.y + roundToInt(dy * f)};
}

int16_t snapPointOnElement(GraphDocument* d, SnapMoveState* s, GraphElement* e, Point point, int16_t index,
                           int16_t kind) {
    if (!e || index < 0 || index > 1) return 0;
    const ElementClass* row = getElementClass(e->type);
    if (!row || !row->findSnapPoint) return 0;
    int16_t mode = kind;
    // Works on copies of the point and the kind. A failed search returns before the state is
    // written, which releaseDrag relies on.
    if (!findElementSnapPoint(d, e, snapTolerance(d, e), &point, &mode)) return 0;
    s->points[index] = point;
    s->elements[index] = e;
    s->filled[index] = static_cast<int16_t>(mode & 1);
    s->isSet[index] = 1;
    return 1;
}

void startSnapMoveTool(GraphDocument* d) {
    if (!d || !d->viewWindow) return;
    QplWindow* view = d->viewWindow;
    setVisibleArea(d, view->view);
    auto* existing = snapMoveStateOf(d);
    // Ends a tool already running in this document, so that the lookup by document finds one state
    // at most.
    if (existing) endSnapMoveTool(view);
    std::unique_ptr<SnapMoveState> s(new (std::nothrow) SnapMoveState{});
    if (!s) {
        showMessage(ids::graph::outOfMemory, 1);
        return;
    }
    // The marks are taken off before the selection they stand for is cleared.
    drawSelectionMarks(d, 0);
    deselectAll(d);
    s->document = d;
    // Zero would name the start point, so the cleared state needs -1 here.
    s->active = -1;
    runningSnapMoveTool.push_back(std::move(s));
    // The state is in the list by now; without it the handler would pass its messages on.
    setOverrideHandler(view, snapMoveHandler);
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
}

void endSnapMoveTool(QplWindow* view) {
    GraphDocument* d = graphDocumentOf(view);
    SnapMoveState* s = d ? snapMoveStateOf(d) : nullptr;
    // Without a running tool nothing happens, so a repeated call does no harm.
    if (!s) return;
    if (d->viewWindow) setVisibleArea(d, d->viewWindow->view);
    if (s->dragging) setWindowCapture(view, 0);
    // Drawing once more erases the feedback. It needs the state, which is therefore freed last.
    drawSnapMoveToolFeedback(s);
    setPointer(pointershape::arrow);
    freeState(s);
}

void applySnapMove(QplWindow* view, int16_t axes) {
    GraphDocument* d = graphDocumentOf(view);
    SnapMoveState* s = d ? snapMoveStateOf(d) : nullptr;
    if (!s) return;
    if (!bothSet(s) || !s->elements[0]) {
        endSnapMoveToolTool(view, 1);
        return;
    }
    // The offsets and the group are read before the tool ends, because ending it frees s. With
    // axes 1 and the points (100, 50) and (180, 90), dx is 80 and dy 0.
    const int32_t dx = axes & 1 ? s->points[1].x - s->points[0].x : 0;
    const int32_t dy = axes & 2 ? s->points[1].y - s->points[0].y : 0;
    // An element inside groups moves together with its outermost group.
    GraphElement* top = outermostGroup(d, s->elements[0], 0);
    endSnapMoveToolTool(view, 1);
    deselectAll(d);
    selectElement(d, top, 1);
    moveSelectionBy(d, dx, dy);
}
