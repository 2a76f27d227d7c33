// The digitizer tool's handler: reference points, calibration, data points,
// their drags and nudges, and the end of the tool.
#include "graph/editor/tools/digitizertool.h"

#include <cstdio>
#include <memory>
#include <new>

#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/clicklogic.h"
#include "graph/editor/contextmenu.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphtableops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/digitizerstate.h"
#include "graph/editor/tools/modaltoolcommands.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/graphdocument.h"
#include "graphics/draw.h"
#include "resources/stringids.h"

namespace {

// Runs the digitizer as an override handler on the graph view: digitizerHandler takes the messages
// it needs and passes the others to the view's own handler. One DigitizerState, held in
// runningDigitizerTool, carries the points from the calibrating phase, through calibrateTool, into
// the digitizing phase. Marks are drawn by inverting pixels, so a change to a point's position or
// fill has to sit between an erasing draw and a new one. endDigitizerTool frees the state, and a
// failed table write leads there too, so code that may have ended the tool must not touch its
// state reference afterwards.
constexpr int16_t kHelpPanel = 10612;
constexpr int16_t kDigitizerToolPointPointer = 13;
constexpr int16_t kDigitizerToolZoomPointer = 10;
constexpr int16_t kZoomTool = 3;
constexpr int16_t kDigitizerToolZoomRectangleSubTool = 4;
constexpr int16_t kSnapSearch = 3;
constexpr int32_t kMenuOffset = 10;    // pixels right of and below the pointer
constexpr int32_t kMenuPlacement = 20; // runContextMenu's own shift to the right

namespace digitizercommand {
constexpr int32_t calibrate = 1, newSeries = 2, end = 3;
} // namespace digitizercommand

// Global: one digitizer at a time (the tool's data of its view).
std::unique_ptr<DigitizerState> runningDigitizerTool;

// While digitizing, a series is known by its x column, so points of earlier series stay drawn but
// hitDigitizerToolPoint does not find them.
bool isCurrentSeries(const DigitizerState& s, int32_t entry) {
    if (s.phase == digitizerphase::calibrating) return entry < 4;
    return s.entries[entry].column == s.column;
}

// While calibrating the fill is fixed by axis: the X points are filled and the Y points are not.
// While digitizing it follows `selected`, so changing `selected` also changes how two marks are
// drawn.
bool isFilled(const DigitizerState& s, int32_t entry) {
    if (s.phase == digitizerphase::calibrating) return entry == refX1 || entry == refX2;
    return entry == s.selected;
}

void drawMark(const DigitizerState& s, int32_t entry) {
    Vgc* vgc = s.document ? s.document->viewVgc : nullptr;
    if (!vgc || !s.placed[entry]) return;
    // Inverting makes a second call restore the pixels, provided the entry's position and its
    // isFilled answer are the same as in the first call.
    beginInvertDraw(vgc);
    const Point p{s.entries[entry].x, s.entries[entry].y};
    drawHandles(vgc, 1, &p, isFilled(s, entry) ? 1 : 0);
}

// Draws (or, drawn again, erases) every placed point's mark.
void drawDigitizerToolAllMarks(const DigitizerState& s) {
    for (int32_t i = 0; i < s.count; ++i)
        if (s.placed[i]) drawMark(s, i);
}

// The placed point of the current series under a device point, or -1.
int32_t hitDigitizerToolPoint(const DigitizerState& s, int32_t deviceX, int32_t deviceY) {
    Vgc* vgc = s.document->viewVgc;
    // Where marks overlap, the entry with the lowest number wins.
    for (int32_t i = 0; i < s.count; ++i)
        if (s.placed[i] && isCurrentSeries(s, i) &&
            hitTestHandle(vgc, deviceX, deviceY, s.entries[i].x, s.entries[i].y))
            return i;
    return -1;
}

// The page point of a press: one device pixel left of and above the
// pointer, on an element's snap point or snapped to the grid about `origin`.
Point pointerDigitizerToolPoint(DigitizerState& s, const QplMouseEvent* ev, const Point* origin) {
    Point p{};
    deviceToDocPoint(s.document, ev->x - 1, ev->y - 1, &p.x, &p.y);
    int16_t mode = 0;
    if (s.snapToObjects && objectSnapping) {
        // The search works on a copy, so when no element is near, the grid step below still starts
        // from the pointer's own position.
        Point snapped = p;
        if (findSnapElement(s.document, &snapped, &mode, kSnapSearch)) return snapped;
    }
    // A new press passes no origin and the point stands in for it; a drag passes the position the
    // point had before the drag.
    const Point o = origin ? *origin : p;
    snapToGrid(s.document, &p.x, &p.y, o.x, o.y);
    return p;
}

void showStatus(DigitizerState& s, const QplMouseEvent* ev) {
    GraphDocument* d = s.document;
    if (s.phase == digitizerphase::calibrating) {
        static const char* const prompts[5] = {"X1", "X2", "Y1", "Y2", "Return"};
        // Counting down leaves the lowest unplaced entry in `next`. With X1 and Y1 placed, 3 is
        // stored first and then 1, so the prompt is X2; with all four placed it stays 4 and the
        // prompt is Return.
        int16_t next = 4;
        for (int16_t i = 3; i >= 0; --i)
            if (!s.placed[i]) next = i;
        showStatusText(d, prompts[next]);
        return;
    }
    // startDigitizerTool has no mouse event to give. That works because the calibrating branch
    // above returns before it needs one.
    if (!ev) return;
    Point p{};
    deviceToDocPoint(d, ev->x - 1, ev->y - 1, &p.x, &p.y);
    if (!s.calibrated) {
        showPointerPosition(d, p.x, p.y, 0);
        return;
    }
    double x = 0, y = 0;
    pageToData(s.calibration, p, &x, &y);
    char text[80];
    // The # flag keeps trailing zeros, so 2.5 is shown as 2.500 and the text keeps its four
    // significant digits while the pointer moves.
    std::snprintf(text, sizeof text, "x=%#.4g  y=%#.4g", x, y);
    showStatusText(d, text);
}

// The state is gone when this returns, so a caller holding a DigitizerState reference has to
// return without using it again.
void endWithPointerDigitizerTool(QplWindow* view) {
    endDigitizerTool(view);
    endToolTracking(view, 1);
}

// Selects `entry` (its mark and the previous one redrawn) and, while
// digitizing, its table cells.
void selectEntry(DigitizerState& s, int32_t entry) {
    // The fill depends on `selected`, so both marks are erased under the old value and drawn again
    // under the new one. While calibrating the fill does not change and each pair of draws cancels
    // out. Selecting the same entry again draws nothing but still selects its cells.
    const int32_t old = s.selected;
    if (old >= 0 && old != entry) drawMark(s, old);
    if (entry >= 0 && old != entry) drawMark(s, entry);
    s.selected = static_cast<int16_t>(entry);
    if (old >= 0 && old != entry) drawMark(s, old);
    if (entry >= 0 && old != entry) drawMark(s, entry);
    if (s.phase == digitizerphase::digitizing && entry >= 0)
        selectGraphTableCells(s.table, s.entries[entry].line, s.entries[entry].column, 1, 2);
}

// Moves the selected point to `p` with its mark; false when its cells
// could not be rewritten.
bool movePoint(DigitizerState& s, int32_t entry, Point p) {
    // The mark must be erased before the entry's coordinates change, or the inverted pixels at the
    // old place would stay. It is drawn again even when the write failed, so that the screen still
    // matches the entries when the tool's end erases the marks.
    drawMark(s, entry);
    const int16_t written = moveDigitizerPoint(&s, entry, p);
    drawMark(s, entry);
    return written != 0;
}

void calibrateTool(QplWindow* view, DigitizerState& s) {
    // Enter and the menu command both arrive here at any time; the call does nothing until four
    // points are placed, and nothing again once the calibration has succeeded.
    if (!s.allPlaced || s.calibrated) return;
    drawDigitizerToolAllMarks(s);
    if (!runCalibrationDialog(&s)) {
        endDigitizerTool(view);
        endToolTracking(view, 0);
        return;
    }
    Point points[4];
    // The order is that of the entries, X1, X2, Y1, Y2, in page coordinates.
    for (int16_t i = 0; i < 4; ++i) points[i] = {s.entries[i].x, s.entries[i].y};
    if (!calibrate(&s.calibration, points)) {
        // Points that give no calibration leave the tool in the calibrating phase with its marks
        // back, so the user can move a point and press Enter again.
        drawDigitizerToolAllMarks(s);
        return;
    }
    s.calibrated = 1;
    setVisibleArea(s.document, view->view);
    if (!startDigitizing(&s)) {
        endWithPointerDigitizerTool(view);
        return;
    }
    selectGraphTableCells(s.table, 1, 1, 1, 1);
}

void pressPoint(QplWindow* view, DigitizerState& s, const QplMouseEvent* ev) {
    // A press on a point of the current series starts a drag; a press elsewhere places a new
    // point. Hence a new data point cannot be set on top of one in the same series.
    const int32_t hit = hitDigitizerToolPoint(s, ev->x, ev->y);
    if (hit >= 0) {
        setWindowCapture(view, 1);
        selectEntry(s, hit);
        // The saved position has three uses: the grid origin during the drag, the place Escape
        // returns to, and the test in releasePoint that tells a click from a move.
        s.savedPoint = {s.entries[hit].x, s.entries[hit].y};
        s.dragging = 1;
        return;
    }
    const Point p = pointerDigitizerToolPoint(s, ev, nullptr);
    if (s.phase == digitizerphase::calibrating) {
        // Which entry gets placed is decided inside placeReferencePoint, so the whole set is
        // erased and redrawn. With four already placed nothing changes and the two draws cancel
        // out.
        drawDigitizerToolAllMarks(s);
        placeReferencePoint(&s, p);
        drawDigitizerToolAllMarks(s);
        return;
    }
    // Adding a point moves the selection and with it the fill, so the old mark is erased first and
    // comes back unfilled afterwards.
    const int16_t old = s.selected;
    if (old >= 0) drawMark(s, old);
    if (!addDigitizedPoint(&s, p)) {
        endWithPointerDigitizerTool(view);
        return;
    }
    if (old >= 0) drawMark(s, old);
    // When the entries are used up, nothing is placed and the selection stays. Drawing the same
    // mark twice would erase it, so this draw is skipped.
    if (s.selected != old) drawMark(s, s.selected);
}

void releasePoint(DigitizerState& s) {
    // The release after a press that placed a new point stops here, because pressPoint sets
    // `dragging` only when it hit an existing one.
    if (!s.dragging) return;
    s.dragging = 0;
    const int32_t entry = s.selected;
    if (s.phase != digitizerphase::calibrating || entry < 0) return;
    // Only the end position counts: a reference point dragged away and back to exactly where it
    // was is treated as a click too, and may be copied to the other axis.
    if (s.entries[entry].x != s.savedPoint.x || s.entries[entry].y != s.savedPoint.y) return;
    drawDigitizerToolAllMarks(s);
    copyReferencePoint(&s, static_cast<int16_t>(entry));
    drawDigitizerToolAllMarks(s);
}

// The arrow keys: the selected point by a device pixel (ten with Shift);
// with Ctrl the next or previous placed entry.
void arrowDigitizerToolKey(QplWindow* view, DigitizerState& s, const QplKeyEvent* key) {
    if (s.selected < 0) return;
    const bool forward = key->code == qplkey::right || key->code == qplkey::up;
    if (key->shift & qplshift::ctrl) {
        // Ctrl steps by entry number, not by place on the page, and does not look at the series.
        // It stops at either end and at an unplaced entry instead of wrapping round.
        const int32_t next = s.selected + (forward ? 1 : -1);
        if (next >= 0 && next < s.count && s.placed[next]) selectEntry(s, next);
        return;
    }
    const int32_t step = viewLength(s.document, (key->shift & qplshift::shift) ? 10 : 1);
    Point p{s.entries[s.selected].x, s.entries[s.selected].y};
    if (key->code == qplkey::right) p.x += step;
    if (key->code == qplkey::left) p.x -= step;
    // Up on the screen is towards smaller device y.
    int32_t upX = 0, upY = 0, zeroX = 0, zeroY = 0;
    // The page's y direction is found by mapping two device points one pixel apart. If device row
    // 0 maps to y 500 and row 1 to 499, page y grows upwards, upSign is 1 and the Up key adds the
    // step.
    deviceToDocPoint(s.document, 0, 0, &upX, &upY);
    deviceToDocPoint(s.document, 0, 1, &zeroX, &zeroY);
    const int32_t upSign = upY > zeroY ? 1 : -1;
    if (key->code == qplkey::up) p.y += upSign * step;
    if (key->code == qplkey::down) p.y -= upSign * step;
    if (!movePoint(s, s.selected, p)) endWithPointerDigitizerTool(view);
}

// Answers 1 when the key was taken.
int32_t digitizerKey(QplWindow* view, DigitizerState& s, const QplKeyEvent* key) {
    if (isEscapeKey(key)) {
        // Escape works in two stages: during a drag it only puts the point back, rewriting its
        // cells while digitizing, and the tool goes on; without a drag it ends the tool.
        if (s.dragging) {
            s.dragging = 0;
            setWindowCapture(view, 0);
            if (s.selected >= 0 && !movePoint(s, s.selected, s.savedPoint)) endWithPointerDigitizerTool(view);
            return 1;
        }
        endWithPointerDigitizerTool(view);
        return 1;
    }
    // Character keys are taken whether or not they mean something here, so typing does not reach
    // the view's own handler while the tool runs.
    if (key->kind == qplkey::character) {
        if (key->code == 'n' || key->code == 'N') {
            if (s.phase == digitizerphase::digitizing && !startPointSeries(&s)) endWithPointerDigitizerTool(view);
        }
        return 1;
    }
    if (key->kind != qplkey::named) return 0;
    switch (key->code) {
        case qplkey::enter: calibrateTool(view, s); return 1;
        case qplkey::left:
        case qplkey::right:
        case qplkey::up:
        case qplkey::down: arrowDigitizerToolKey(view, s, key); return 1;
        default: return 0;
    }
}

// Serves both the context menu and command messages. An unknown command answers 0, which lets the
// handler pass it on to the view.
int32_t digitizerCommand(QplWindow* view, DigitizerState& s, int32_t command) {
    switch (command) {
        case digitizercommand::calibrate: calibrateTool(view, s); return 1;
        case digitizercommand::newSeries:
            if (s.phase == digitizerphase::digitizing && !startPointSeries(&s)) endWithPointerDigitizerTool(view);
            return 1;
        case digitizercommand::end: endWithPointerDigitizerTool(view); return 1;
        default: return 0;
    }
}

// The context menu 10 pixels right of and below the pointer: calibrate
// (phase 1) or a new series (phase 2), and the end of the tool.
void showDigitizerMenu(QplWindow* view, DigitizerState& s, const QplMouseEvent* ev) {
    ContextMenuSpec spec{};
    int32_t commandAt[kContextMenuEntries] = {};
    auto add = [&](StringId id, int32_t command, bool enabled) {
        // Stored at the index the new entry will get, so the menu's answer can be looked up
        // directly: while calibrating, 0 gives calibrate and 1 gives end.
        commandAt[spec.mainCount] = command;
        // A negated string id marks the entry as disabled.
        appendMenuEntry(&spec, 0, 0, enabled ? static_cast<int32_t>(id) : -static_cast<int32_t>(id));
    };
    if (s.phase == digitizerphase::calibrating)
        add(ids::grapheditor::digitizerCalibrate, digitizercommand::calibrate, s.allPlaced && !s.calibrated);
    else
        add(ids::grapheditor::digitizerNewSeries, digitizercommand::newSeries, true);
    add(ids::grapheditor::digitizerEnd, digitizercommand::end, true);
    // With the pointer at x 100 the call passes 90, and the menu's own shift of 20 brings it to
    // 110. The y position has no such shift and gets the plain offset.
    const int16_t chosen = runContextMenu(view, &spec, ev->x + kMenuOffset - kMenuPlacement, ev->y + kMenuOffset, 0);
    // The tool may have ended while the menu was open. Comparing the addresses finds that out
    // without reading the state, which may already be freed.
    if (chosen < 0 || chosen >= spec.mainCount || runningDigitizerTool.get() != &s) return;
    digitizerCommand(view, s, commandAt[chosen]);
}

void trackDigitizerToolPointer(QplWindow* view, DigitizerState& s, const QplMouseEvent* ev) {
    GraphDocument* d = s.document;
    if (s.dragging && s.selected >= 0) {
        // The point follows each mouse move, and while digitizing its cells are rewritten each
        // time, so the release has nothing left to store.
        const Point p = pointerDigitizerToolPoint(s, ev, &s.savedPoint);
        if (!movePoint(s, s.selected, p)) {
            endWithPointerDigitizerTool(view);
            return;
        }
    }
    if (d->tool == kZoomTool)
        setPointer(kDigitizerToolZoomPointer);
    else if (s.dragging || hitDigitizerToolPoint(s, ev->x, ev->y) >= 0)
        setPointer(kDigitizerToolPointPointer);
    else if (s.allPlaced && !s.calibrated)
        setPointer(pointershape::arrow);
    else
        setPointer(kDigitizerToolPointPointer);
    showStatus(s, ev);
}

int32_t passOnDigitizerTool(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
}

} // namespace

DigitizerState* activeDigitizer() { return runningDigitizerTool.get(); }

void startDigitizerTool(GraphDocument* d) {
    if (!d || !d->viewWindow) return;
    // A run on any document is ended first, through its own view, so that its marks and its
    // override handler go before its state is replaced.
    if (runningDigitizerTool)
        endDigitizerTool(runningDigitizerTool->document ? runningDigitizerTool->document->viewWindow : nullptr);
    drawSelectionMarks(d, 0);
    deselectAll(d);
    askMessage(ids::grapheditor::digitizerNote);
    auto* s = new (std::nothrow) DigitizerState{};
    if (!s) {
        showMessage(ids::graph::outOfMemory, 1);
        return;
    }
    // The state is in place before the handler is installed, because digitizerHandler passes
    // everything on while there is none.
    runningDigitizerTool.reset(s);
    s->document = d;
    setOverrideHandler(d->viewWindow, digitizerHandler);
    showStatus(*s, nullptr);
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
}

void startDigitizerCommand(QplWindow* view) { startDigitizerTool(graphDocumentOf(view)); }

void endDigitizerTool(QplWindow* view) {
    if (!runningDigitizerTool) return;
    DigitizerState& s = *runningDigitizerTool;
    if (view && s.document) setVisibleArea(s.document, view->view);
    // The marks are erased while the entries still exist; the state is freed last because `s`
    // refers to it up to that point.
    drawDigitizerToolAllMarks(s);
    if (view) {
        setWindowCapture(view, 0);
        setOverrideHandler(view, nullptr);
    }
    setPointer(pointershape::arrow);
    runningDigitizerTool.reset();
}

int32_t digitizerHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    DigitizerState* s = runningDigitizerTool.get();
    if (!s || !s->document || s->document->viewWindow != view) return passOnDigitizerTool(view, msg, mp1, mp2);
    GraphDocument* d = s->document;
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove:
            trackDigitizerToolPointer(view, *s, reinterpret_cast<const QplMouseEvent*>(mp1));
            return 1;
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            // Tested before the button number so that a menu click with another button is not
            // passed on below. During a drag the menu stays closed.
            if (!s->dragging && (decodeClickFlags(ev) & clickflag::contextMenu)) {
                showDigitizerMenu(view, *s, ev);
                return 1;
            }
            if (ev->button != 1) return passOnDigitizerTool(view, msg, mp1, mp2);
            // Releases are handled before the zoom tool test, so a drag under way still ends and
            // the capture is given up.
            if (!ev->down) {
                releasePoint(*s);
                setWindowCapture(view, 0);
                return 1;
            }
            if (d->tool == kZoomTool) return passOnDigitizerTool(view, msg, mp1, mp2);
            pressPoint(view, *s, ev);
            // pressPoint may have ended the tool and freed `s`, so the global is read again
            // instead.
            if (runningDigitizerTool) showStatus(*runningDigitizerTool, ev);
            return 1;
        }
        case qplmsg::key: {
            if (digitizerKey(view, *s, reinterpret_cast<const QplKeyEvent*>(mp1))) return 1;
            return passOnDigitizerTool(view, msg, mp1, mp2);
        }
        case qplmsg::command:
            if (digitizerCommand(view, *s, static_cast<int32_t>(mp1))) return 1;
            return passOnDigitizerTool(view, msg, mp1, mp2);
        case qplmsg::commandState: return getModalToolCommandState(view, msg, mp1, mp2);
        case qplmsg::paint: {
            // The picture is painted and finished first, since the marks invert whatever pixels
            // are there; anything drawn later would cover them.
            const int32_t result = passOnDigitizerTool(view, msg, mp1, mp2);
            waitForDrawing(d);
            drawDigitizerToolAllMarks(*s);
            return result;
        }
        case qplmsg::help: showHelpPanel(kHelpPanel); return 1;
        case kToolRequestMessage:
            // Zooming is allowed during digitizing except with the rectangle sub-tool. Any other
            // tool request ends the digitizer before the view handles it.
            if (mp1 == kZoomTool && mp2 != kDigitizerToolZoomRectangleSubTool)
                return passOnDigitizerTool(view, msg, mp1, mp2);
            endDigitizerTool(view);
            return passOnDigitizerTool(view, msg, mp1, mp2);
        case qplmsg::hideQuery:
        case qplmsg::undo:
        case qplmsg::redo:
            // The tool ends before the view acts on the message, so an undo or redo runs without
            // the digitizer's marks and handler in place.
            endDigitizerTool(view);
            endToolTracking(view, 0);
            return passOnDigitizerTool(view, msg, mp1, mp2);
        default: return passOnDigitizerTool(view, msg, mp1, mp2);
    }
}
