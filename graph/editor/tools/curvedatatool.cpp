// The curve data tool's handler: handles, selection, drags, the stretched
// frame, the rubber band, the context menu and the end of the tool.
#include "graph/editor/tools/curvedatatool.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "framework/base/alert.h"
#include "framework/windows/canvas.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/clicklogic.h"
#include "graph/editor/contextmenu.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphtableops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/selection.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/curvedatachartops.h"
#include "graph/editor/tools/curvedatastate.h"
#include "graph/editor/tools/modaltoolcommands.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/graphdocument.h"
#include "graphics/draw.h"
#include "resources/stringids.h"

namespace {

// Runs a modal tool on one graph view: it shows the data points of a curve as handles and turns
// mouse, key and menu input into edits of those points and their table lines. Starting fills a
// state object, draws the marks and installs curveDataHandler, which dispatches each message by
// the drag mode held in the shared state. The marks are drawn by inversion, so a second identical
// draw erases them; a change must therefore sit between an erase with the old state and a draw
// with the new one. Ending destroys the state, so references to it are dead afterwards.
constexpr int16_t kPointPointer = 13;
constexpr int16_t kVerticalEdgePointer = 8; // over the top or bottom edge
constexpr int16_t kSideEdgePointer = 7;     // over the left or right edge
constexpr int16_t kPlainPointer = 9;
constexpr int16_t kZoomPointer = 10;
constexpr int16_t kZoomRectangleSubTool = 4;
constexpr int32_t kMarginPixels = 7;
// Taken off the screen height when the table window is placed, so the table does not reach the
// bottom of the screen.
constexpr int32_t kScreenHeightLess = 16;

namespace curvecommand {
// Starts at 1 because the menu's command array is filled with zeros: an entry that was never set
// matches no command in curveDataCommand.
constexpr int32_t add = 1, remove = 2, end = 3;
} // namespace curvecommand

// Global: one curve data tool at a time (the tool's data of its view).
std::unique_ptr<CurveDataState> running;

// Follows the zoom: the margin is fixed in pixels, so its page length has to be asked for again on
// each use instead of being kept in the state.
int32_t marginOf(const CurveDataState& s) { return viewLength(s.document, kMarginPixels); }

// The state's count includes the spare entry at its end: a count of 4 means points 0 to 2. Before
// the table is filled the count is 0, which must not become -1.
int32_t pointCurveDataToolCount(const CurveDataState& s) { return s.count > 0 ? s.count - 1 : 0; }

// Toggles one handle by inversion. The point's position and flags must be the same at the erasing
// call as at the drawing one, otherwise a stray mark stays on the screen.
void drawPointMark(const CurveDataState& s, int32_t i) {
    Vgc* vgc = s.document ? s.document->viewVgc : nullptr;
    const CurvePoint& p = s.points[i];
    if (!vgc || !isShownPoint(p)) return;
    beginInvertDraw(vgc);
    const Point at{p.x, p.y};
    drawHandles(vgc, 1, &at, (p.flags & curvepoint::selected) ? 1 : 0);
}

// The selection frame, drawn where a stretch starts: the selected points'
// bounds grown by the margin on every side.
Rect drawnFrame(const CurveDataState& s) {
    // With a margin of 7, a frame at (100, 100) of 50 by 40 is drawn at (93, 93) with 64 by 54.
    // hitFrameEdge tests this grown frame, so the edges that can be grabbed are the ones on the
    // screen.
    const int32_t m = marginOf(s);
    return Rect{s.frame.x - m, s.frame.y - m, s.frame.w + 2 * m, s.frame.h + 2 * m};
}

// Below two selected points there is no frame to draw or erase. Since selectedCount decides this,
// it may only change between the erasing and the drawing call.
void drawFrame(const CurveDataState& s) {
    if (s.selectedCount < 2 || !s.document || !s.document->viewVgc) return;
    drawTrackingRect(s.document->viewVgc, drawnFrame(s));
}

// Draws (or, drawn again, erases) every handle and the frame.
void drawAllMarks(const CurveDataState& s) {
    for (int32_t i = 0; i < pointCurveDataToolCount(s); ++i) drawPointMark(s, i);
    drawFrame(s);
}

// Enough for moves and stretches, where unselected handles stay in place and need no redraw.
void drawSelectedMarks(const CurveDataState& s) {
    for (int32_t i = 0; i < pointCurveDataToolCount(s); ++i)
        if (s.points[i].flags & curvepoint::selected) drawPointMark(s, i);
}

// The shown point whose handle lies under the device point, or -1.
int32_t hitPoint(const CurveDataState& s, int32_t deviceX, int32_t deviceY) {
    // Takes the raw device position, not the shifted page point of pointerPoint. Where handles
    // overlap, the point with the lowest index wins.
    Vgc* vgc = s.document->viewVgc;
    for (int32_t i = 0; i < pointCurveDataToolCount(s); ++i) {
        const CurvePoint& p = s.points[i];
        if (isShownPoint(p) && hitTestHandle(vgc, deviceX, deviceY, p.x, p.y)) return i;
    }
    return -1;
}

// The frame edge under a page point: within half the margin of the drawn
// frame's sides, tested top, right, bottom, left.
int16_t hitFrameEdge(const CurveDataState& s, Point p) {
    if (s.selectedCount < 2) return frameedge::none;
    const Rect f = drawnFrame(s);
    // With a margin of 7 the tolerance is 3 by integer division: a top edge drawn at y = 93 is hit
    // from y = 90 to 96. The ranges along the edges grow by the same amount, so corners are hit
    // too, and there the order of the tests decides.
    const int32_t t = marginOf(s) / 2;
    const bool acrossX = p.x >= f.x - t && p.x <= f.x + f.w + t;
    const bool acrossY = p.y >= f.y - t && p.y <= f.y + f.h + t;
    if (acrossX && std::abs(p.y - f.y) <= t) return frameedge::top;
    if (acrossY && std::abs(p.x - (f.x + f.w)) <= t) return frameedge::right;
    if (acrossX && std::abs(p.y - (f.y + f.h)) <= t) return frameedge::bottom;
    if (acrossY && std::abs(p.x - f.x) <= t) return frameedge::left;
    return frameedge::none;
}

// With row numbers one coordinate is fixed, and the edges that would stretch it are disabled: left
// and right normally, top and bottom when the axes are exchanged. The value for no edge counts as
// a side edge here, so callers test for it first.
bool isEdgeDisabled(const CurveDataState& s, int16_t edge) {
    const bool vertical = edge == frameedge::top || edge == frameedge::bottom;
    return s.rowNumbers && vertical == (s.exchanged != 0);
}

// The page point of the pointer: one device pixel left of and above it.
Point pointerPoint(const CurveDataState& s, int32_t deviceX, int32_t deviceY) {
    Point p{};
    deviceToDocPoint(s.document, deviceX - 1, deviceY - 1, &p.x, &p.y);
    return p;
}

void showValuesAt(const CurveDataState& s, Point p) {
    double first = 0, second = 0;
    // Where the position gives no values the status text is left as it was.
    if (!readCurveValuesAt(s.chart, s.curve, p, &first, &second)) return;
    char text[80];
    // The # flag keeps trailing zeros, so 2 is shown as 2.000 and the text keeps four significant
    // digits while the pointer moves. A row number is not shown.
    if (s.rowNumbers)
        std::snprintf(text, sizeof text, "y=%#.4g", second);
    else
        std::snprintf(text, sizeof text, "x=%#.4g  y=%#.4g", first, second);
    showStatusText(s.document, text);
}

// Frees the state. Callers that hold a reference to it must return without touching it again.
void endWithPointer(QplWindow* view) {
    endCurveDataTool(view);
    endToolTracking(view, 1);
}

// Changes the selection with the marks erased before and drawn after.
template <typename Change>
void changeSelection(CurveDataState& s, Change change) {
    // The erase needs the old flags and frame and the second draw the new ones, so the whole
    // change has to happen inside the callable.
    drawAllMarks(s);
    change();
    drawAllMarks(s);
}

void pressSelect(QplWindow* view, CurveDataState& s, const QplMouseEvent* ev) {
    const Point p = pointerPoint(s, ev->x, ev->y);
    const int32_t hit = hitPoint(s, ev->x, ev->y);
    // Kept for the release, which applies the click to this point even if the pointer is over
    // something else by then.
    s.hit = hit;
    if (hit >= 0) {
        setWindowCapture(view, 1);
        const bool extend = (ev->shift & qplshift::ctrl) != 0;
        changeSelection(s, [&] {
            // Pressing a point that is already selected keeps the whole selection, so that a group
            // can be dragged by any of its points. With Ctrl nothing is selected yet either:
            // releaseSelect does the toggling.
            if (!(s.points[hit].flags & curvepoint::selected) && !extend)
                selectOnlyPoint(&s, hit);
            else
                computeSelectionFrame(&s);
        });
        // Stays set until the pointer really moves; it lets the release tell a click from a drag.
        s.clickPending = 1;
        s.dragging = 1;
        s.dragFrom = p;
        return;
    }
    // Handles come before edges, so a point lying on the frame can still be grabbed. A disabled
    // edge falls through and starts a rubber band.
    const int16_t edge = hitFrameEdge(s, p);
    if (edge != frameedge::none && !isEdgeDisabled(s, edge)) {
        setWindowCapture(view, 1);
        s.stretching = 1;
        s.edge = edge;
        return;
    }
    drawFrame(s);
    // The corner stays at the press point; trackBand changes only the size, which turns negative
    // when the pointer goes left of it or to smaller y.
    s.band = Rect{p.x, p.y, 0, 0};
    s.banding = 1;
    setWindowCapture(view, 1);
}

void endBand(QplWindow* view, CurveDataState& s) {
    drawTrackingRect(s.document->viewVgc, normalizedRect(s.band));
    s.banding = 0;
    setWindowCapture(view, 0);
    // The band is small when both sides are below half the margin.
    const int32_t half = marginOf(s) / 2;
    // With a margin of 7 the half is 3: a band of 2 by 2 counts as a click on empty space and only
    // clears the selection, while one of 2 by 40 still selects.
    const Rect band = normalizedRect(s.band);
    changeSelection(s, [&] {
        selectOnlyPoint(&s, -1);
        // Leaves only the lambda, so changeSelection still draws the marks again.
        if (band.w < half && band.h < half) return;
        selectPointsInRect(&s, band);
    });
}

void releaseSelect(QplWindow* view, CurveDataState& s, const QplMouseEvent* ev) {
    // Nothing is left to write here: stretchFrame has already written the points at every move.
    if (s.stretching) {
        s.stretching = 0;
        s.edge = frameedge::none;
        setWindowCapture(view, 0);
        return;
    }
    if (!s.dragging) return;
    setWindowCapture(view, 0);
    s.dragging = 0;
    const int32_t hit = s.hit;
    if (hit < 0) return;
    const bool extend = (ev->shift & qplshift::ctrl) != 0;
    // If one of three selected points is pressed and released without movement, only that point
    // stays selected. After a drag clickPending is 0, so all three stay selected and just the
    // frame is computed again.
    changeSelection(s, [&] {
        if (extend)
            togglePointSelection(&s, hit);
        else if (s.clickPending)
            selectOnlyPoint(&s, hit);
        else
            computeSelectionFrame(&s);
    });
    s.clickPending = 0;
}

// Moves the selected points with their marks and frame; false when a write
// failed.
bool moveWithMarks(CurveDataState& s, int32_t dx, int32_t dy) {
    drawFrame(s);
    drawSelectedMarks(s);
    // The marks are drawn again even when a write fails, because endCurveDataTool erases by
    // drawing once more and needs them on the screen.
    const int16_t written = moveSelectedPoints(&s, dx, dy);
    drawSelectedMarks(s);
    drawFrame(s);
    return written != 0;
}

// The selected points follow the pointer's movement since the press (a
// move that does not move the pointer moves nothing).
void dragPoints(QplWindow* view, CurveDataState& s, const QplMouseEvent* ev) {
    if (s.hit < 0) return;
    const Point p = pointerPoint(s, ev->x, ev->y);
    const int32_t dx = p.x - s.dragFrom.x, dy = p.y - s.dragFrom.y;
    if (dx == 0 && dy == 0) return;
    // Each step is relative to the last one: a pointer going from 100 to 104 to 110 moves the
    // points by 4 and then by 6. Without this update the first 4 would be added twice.
    s.dragFrom = p;
    s.clickPending = 0;
    // On failure the state is freed, so this has to be the last use of it here.
    if (!moveWithMarks(s, dx, dy)) endWithPointer(view);
}

void stretchFrame(QplWindow* view, CurveDataState& s, const QplMouseEvent* ev) {
    double fx = 1, fy = 1;
    Point anchor{};
    // The factors come before any drawing, so a refused stretch leaves the marks untouched and the
    // drag goes on with the next move.
    if (!frameStretchFactors(&s, s.edge, pointerPoint(s, ev->x, ev->y), marginOf(s), &fx, &fy, &anchor)) return;
    drawFrame(s);
    drawSelectedMarks(s);
    const int16_t written = stretchSelectedPoints(&s, fx, fy, anchor);
    drawSelectedMarks(s);
    drawFrame(s);
    if (!written) endWithPointer(view);
}

void trackBand(CurveDataState& s, const QplMouseEvent* ev) {
    Vgc* vgc = s.document->viewVgc;
    // The old band has to be erased before its size changes. Both draws use the normalized
    // rectangle: a band begun at x = 50 with the pointer at 30 has a width of -20 and is drawn
    // from 30 to 50.
    drawTrackingRect(vgc, normalizedRect(s.band));
    const Point p = pointerPoint(s, ev->x, ev->y);
    s.band.w = p.x - s.band.x;
    s.band.h = p.y - s.band.y;
    drawTrackingRect(vgc, normalizedRect(s.band));
}

void trackCurveDataToolPointer(QplWindow* view, CurveDataState& s, const QplMouseEvent* ev) {
    if (s.dragging) {
        dragPoints(view, s, ev);
    } else if (s.stretching) {
        stretchFrame(view, s, ev);
    } else if (s.banding) {
        trackBand(s, ev);
    }
    // A failed write during the drag or stretch has ended the tool and freed the state, so the
    // reference must not be used beyond this point.
    if (!running) return;
    const Point p = pointerPoint(s, ev->x, ev->y);
    if (s.document->tool == graphtool::zoom) {
        setPointer(kZoomPointer);
    } else if (s.stretching) {
        setPointer((s.edge == frameedge::top || s.edge == frameedge::bottom) ? kVerticalEdgePointer : kSideEdgePointer);
    } else if (!s.dragging && !s.banding) {
        const int16_t edge = hitFrameEdge(s, p);
        if (hitPoint(s, ev->x, ev->y) >= 0)
            setPointer(kPointPointer);
        else if (edge == frameedge::top || edge == frameedge::bottom) {
            // Over a disabled edge the pointer shape is left as it was.
            if (!isEdgeDisabled(s, edge)) setPointer(kVerticalEdgePointer);
        } else if (edge != frameedge::none) {
            if (!isEdgeDisabled(s, edge)) setPointer(kSideEdgePointer);
        } else {
            setPointer(kPlainPointer);
        }
    }
    showValuesAt(s, p);
}

void selectCurveDataToolNeighbour(CurveDataState& s, int16_t forward) {
    const int32_t next = neighbourPoint(&s, forward);
    // No point is shown, so there is nothing to select and the selection stays.
    if (next < 0) return;
    changeSelection(s, [&] { selectOnlyPoint(&s, next); });
}

// The arrow keys: the selected points by a device pixel (ten with Shift);
// with Ctrl the next or previous point alone.
void arrowKey(QplWindow* view, CurveDataState& s, const QplKeyEvent* key) {
    const bool forward = key->code == qplkey::right || key->code == qplkey::up;
    if (key->shift & qplshift::ctrl) {
        selectCurveDataToolNeighbour(s, forward ? 1 : 0);
        return;
    }
    if (s.selectedCount == 0) return;
    // The step is a page length, so a key press moves the points by the same distance on the
    // screen at any zoom.
    const int32_t step = viewLength(s.document, (key->shift & qplshift::shift) ? 10 : 1);
    int32_t dx = 0, dy = 0;
    if (key->code == qplkey::right) dx = step;
    if (key->code == qplkey::left) dx = -step;
    // Up on the screen is towards smaller device y.
    int32_t topX = 0, topY = 0, belowX = 0, belowY = 0;
    deviceToDocPoint(s.document, 0, 0, &topX, &topY);
    deviceToDocPoint(s.document, 0, 1, &belowX, &belowY);
    // Finds the direction of page y by comparing two device rows: if row 0 maps to y = 500 and row
    // 1 to 490, page y grows upwards and the Up key adds the step.
    const int32_t upSign = topY > belowY ? 1 : -1;
    if (key->code == qplkey::up) dy = upSign * step;
    if (key->code == qplkey::down) dy = -upSign * step;
    if (!moveWithMarks(s, dx, dy)) endWithPointer(view);
}

// Returns 1 when the key was used; on 0 the handler passes it to the view. After Escape the state
// is gone, and the 1 keeps the caller from going on with it.
int32_t curveDataKey(QplWindow* view, CurveDataState& s, const QplKeyEvent* key) {
    if (isEscapeKey(key)) {
        endWithPointer(view);
        return 1;
    }
    if (key->kind != qplkey::named) return 0;
    switch (key->code) {
        case qplkey::left:
        case qplkey::right:
        case qplkey::up:
        case qplkey::down: arrowKey(view, s, key); return 1;
        default: return 0;
    }
}

void addPoint(QplWindow* view, CurveDataState& s, Point at) {
    // The count includes the spare entry, so a capacity of 5 allows 4 points at most.
    if (s.count >= s.capacity) return;
    drawAllMarks(s);
    const int32_t added = addCurvePoint(&s, at);
    // Runs after a failure too, so that the marks are on the screen when endWithPointer erases
    // them.
    drawAllMarks(s);
    if (added < 0) endWithPointer(view);
}

void deletePoints(QplWindow* view, CurveDataState& s) {
    // All marks are erased first, because the deletion moves later points to lower indices and
    // their old places could not be erased afterwards.
    drawAllMarks(s);
    int32_t next = -1;
    if (!deleteSelectedPoints(&s, &next)) {
        drawAllMarks(s);
        endWithPointer(view);
        return;
    }
    // When no point is left the index is -1, which leaves nothing selected.
    selectOnlyPoint(&s, next);
    drawAllMarks(s);
}

int32_t curveDataCommand(QplWindow* view, CurveDataState& s, int32_t command, Point at) {
    switch (command) {
        case curvecommand::add: addPoint(view, s, at); return 1;
        case curvecommand::remove: deletePoints(view, s); return 1;
        case curvecommand::end: endWithPointer(view); return 1;
        default: return 0;
    }
}

// The context menu at the pointer: add (while a spare entry is left; not
// with row numbers), delete (over a point), end.
void showCurveDataMenu(QplWindow* view, CurveDataState& s, const QplMouseEvent* ev) {
    // Taken before the menu runs, so a new point lands where the menu was opened and not where the
    // pointer is when an entry is chosen.
    const Point at = pointerPoint(s, ev->x, ev->y);
    ContextMenuSpec spec{};
    int32_t commandAt[kContextMenuEntries] = {};
    auto add = [&](StringId id, int32_t command, bool enabled) {
        // Stored before the append, while mainCount is still the index of the new entry. The add
        // entry can be left out, and then index 0 means delete, so a choice must be looked up
        // here. A negative string id makes the entry disabled.
        commandAt[spec.mainCount] = command;
        appendMenuEntry(&spec, 0, 0, enabled ? static_cast<int32_t>(id) : -static_cast<int32_t>(id));
    };
    if (s.count < s.capacity) add(ids::grapheditor::curveDataAdd, curvecommand::add, !s.rowNumbers);
    add(ids::grapheditor::curveDataDelete, curvecommand::remove, hitPoint(s, ev->x, ev->y) >= 0);
    add(ids::grapheditor::curveDataEnd, curvecommand::end, true);
    const int16_t chosen = runContextMenu(view, &spec, ev->x, ev->y, 0);
    // The tool may have ended while the menu was open; comparing the addresses checks this without
    // reading the state.
    if (chosen < 0 || chosen >= spec.mainCount || running.get() != &s) return;
    curveDataCommand(view, s, commandAt[chosen], at);
}

// Calls the view's regular handler, which the tool's override stands in front of; 0 when the view
// has none.
int32_t passOn(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
}

int32_t mouseButton(QplWindow* view, CurveDataState& s, int32_t msg, intptr_t mp1, intptr_t mp2) {
    const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
    // Any button ends a running band.
    if (s.banding) {
        endBand(view, s);
        return 1;
    }
    // No menu during a drag or stretch, since its commands could delete or renumber the points
    // being moved.
    if (!s.dragging && !s.stretching && (decodeClickFlags(ev) & clickflag::contextMenu)) {
        showCurveDataMenu(view, s, ev);
        return 1;
    }
    if (ev->button != 1) return passOn(view, msg, mp1, mp2);
    // Releases come before the zoom test, so a drag or stretch is finished whichever tool is set.
    if (!ev->down) {
        releaseSelect(view, s, ev);
        return 1;
    }
    if (s.document->tool == graphtool::zoom) return passOn(view, msg, mp1, mp2);
    pressSelect(view, s, ev);
    return 1;
}

} // namespace

// The state stays owned by the tool: the pointer is valid only until endCurveDataTool runs.
CurveDataState* activeCurveData() { return running.get(); }

int16_t startCurveDataTool(GraphDocument* d, Chart* chart, int16_t curve) {
    if (!d || !d->viewWindow || !chart) return 0;
    // The state is global, so a running tool is ended on its own view, where its marks and handler
    // are, before a new one starts.
    if (running) endCurveDataTool(running->document ? running->document->viewWindow : nullptr);
    auto* s = new (std::nothrow) CurveDataState{};
    if (!s) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    // Owns the state until the start has succeeded, so every early return frees it and leaves no
    // tool running.
    std::unique_ptr<CurveDataState> state(s);
    CurveDataCurve c{};
    // A refused curve (a source column, an axis that cannot scale) stops
    // the tool before a table opens.
    if (!describeDataCurve(chart, curve, &c)) return 0;
    drawSelectionMarks(d, 0);
    deselectAll(d);
    if (!prepareCurveData(s, chart, curve)) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    s->document = d;
    s->table = openGraphTable();
    if (!s->table) return 0;
    int16_t width = 0, height = 0;
    getWindowSize(nullptr, &width, &height);
    // The left half of the screen: 1920 by 1080 gives the table 960 by 1064. Without a usable size
    // the table stays where it opened.
    if (width > 0 && height > kScreenHeightLess)
        placeGraphTable(s->table, Rect{0, 0, width / 2, height - kScreenHeightLess});
    if (d->frameWindow) raiseWindow(d->frameWindow);
    if (!fillCurveTable(s, c.firstColumn, c.secondColumn)) return 0;
    selectOnlyPoint(s, 0);
    s->frame = Rect{};
    setVisibleArea(d, d->viewWindow->view);
    // The first draw puts the marks on the screen; every later change begins with an erase that
    // relies on it.
    drawAllMarks(*s);
    // Set before the handler is installed, because curveDataHandler passes everything on while
    // there is no running state.
    running = std::move(state);
    setOverrideHandler(d->viewWindow, curveDataHandler);
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
    return 1;
}

void endCurveDataTool(QplWindow* view) {
    // A second call does nothing, so the several paths that end the tool need not know about each
    // other.
    if (!running) return;
    CurveDataState& s = *running;
    if (view && s.document) setVisibleArea(s.document, view->view);
    if (s.banding && s.document && s.document->viewVgc) drawTrackingRect(s.document->viewVgc, normalizedRect(s.band));
    drawAllMarks(s);
    // Without a view only the marks, the pointer and the state are dealt with; capture and handler
    // belong to a window.
    if (view) {
        setWindowCapture(view, 0);
        setOverrideHandler(view, nullptr);
    }
    setPointer(pointershape::arrow);
    // Comes last, because the marks above are erased from this state.
    running.reset();
}

int32_t curveDataHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    CurveDataState* s = running.get();
    if (!s || !s->document || s->document->viewWindow != view) return passOn(view, msg, mp1, mp2);
    // A closed table window ends the tool; the message is handled as usual.
    if (!isGraphTableOpen(s->table)) {
        endCurveDataTool(view);
        endToolTracking(view, 0);
        return passOn(view, msg, mp1, mp2);
    }
    GraphDocument* d = s->document;
    // A message that the filter holds back while the graph is being drawn is dropped with 0 and
    // does not reach the view's handler.
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove:
            trackCurveDataToolPointer(view, *s, reinterpret_cast<const QplMouseEvent*>(mp1));
            return 1;
        case qplmsg::mouseButton: return mouseButton(view, *s, msg, mp1, mp2);
        case qplmsg::key:
            if (curveDataKey(view, *s, reinterpret_cast<const QplKeyEvent*>(mp1))) return 1;
            return passOn(view, msg, mp1, mp2);
        case qplmsg::commandState: return getModalToolCommandState(view, msg, mp1, mp2);
        case qplmsg::paint: {
            // The view paints first and its drawing has to finish before the marks are added, or
            // the picture would cover them. One draw is enough, as the paint has removed the old
            // marks.
            const int32_t result = passOn(view, msg, mp1, mp2);
            waitForDrawing(d);
            drawAllMarks(*s);
            return result;
        }
        case kToolRequestMessage:
            // These zoom requests leave the tool running, with presses passed on by mouseButton
            // while zoom is set. Any other tool request, the zoom rectangle included, ends it
            // first.
            if (mp1 == graphtool::zoom && mp2 != kZoomRectangleSubTool) return passOn(view, msg, mp1, mp2);
            endCurveDataTool(view);
            return passOn(view, msg, mp1, mp2);
        case qplmsg::hideQuery:
        case qplmsg::undo:
        case qplmsg::redo:
            // The tool ends before the view hides or the document steps through its history; the
            // message then goes on to the view.
            endCurveDataTool(view);
            endToolTracking(view, 0);
            return passOn(view, msg, mp1, mp2);
        default: return passOn(view, msg, mp1, mp2);
    }
}
