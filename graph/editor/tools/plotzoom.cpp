// The plot zoom and the chart value display.
#include "graph/editor/tools/plotzoom.h"

#include <algorithm>
#include <cstdio>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/statustext.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kPlotZoomMagnifierPointer = 10;
constexpr int16_t kPlotZoomCrossPointer = 9;
// In view pixels; finishPlotZoom converts it with viewLength before comparing it with the document
// rectangle.
constexpr int32_t kMinimumPixels = 7;
// One matching bit of flag word 1 is enough to refuse. The two masks differ only in bit 0x0008: a
// chart with that bit alone still shows its values but can't be zoomed.
constexpr uint32_t kNotZoomable = 0x0EEB;
constexpr uint32_t kNoValueDisplay = 0x0EE3;
constexpr uint32_t kExchangedAxes = 0x8000;
constexpr int16_t kLastAxis = 21;

// Global: the installed table of the chart modules.
const PlotZoomChartOps* chartPlotZoomOps = nullptr;

// Without an installed table this answers with an empty one, so callers test the single slot and
// never the table pointer.
const PlotZoomChartOps& ops() {
    static constexpr PlotZoomChartOps kNone{};
    return chartPlotZoomOps ? *chartPlotZoomOps : kNone;
}

// Global: one plot-zoom rectangle at a time (the pointer is captured while
// it runs).
struct PlotZoomTracking {
    Rect rect; // press point, extent to the pointer with both ends included
    // 1 while the rectangle is on the screen. Erasing means drawing the same rectangle a second
    // time, so `rect` must not change while this is set.
    int16_t drawn;
    int16_t active;
    GraphDocument* document;
} track{};

// Wrappers with the empty-slot answers.
Chart* chartAt(GraphDocument* d, int32_t x, int32_t y) {
    return ops().findChartAt ? ops().findChartAt(d, x, y) : nullptr;
}
uint32_t chartFlags(const Chart* chart, int16_t which) {
    return ops().getChartFlags ? ops().getChartFlags(chart, which) : 0;
}
bool plotsAgainstZ(const Chart* chart) { return ops().usesAxes20And21 && ops().usesAxes20And21(chart); }
int16_t axisKind(const Chart* chart, int16_t n) { return ops().getAxisKind ? ops().getAxisKind(chart, n) : 0; }
bool isExchanged(const Chart* chart) { return (chartFlags(chart, 2) & kExchangedAxes) != 0; }
void chartPoint(const Chart* chart, int32_t x, int32_t y, double out[2]) {
    out[0] = out[1] = 0;
    if (ops().toChartCoordinates) ops().toChartCoordinates(chart, x, y, &out[0], &out[1]);
}
bool valueAt(const Chart* chart, int16_t n, const double p[2], int16_t exchanged, double* value) {
    return ops().axisValueAtChartPosition && ops().axisValueAtChartPosition(chart, n, p[0], p[1], exchanged, value);
}

// Axes of kinds 1 to 3 run along chart x, the others along chart y; the
// exchanged chart turns both.
int directionOf(int16_t kind, int16_t exchanged) {
    const bool alongX = kind >= 1 && kind <= 3;
    // Kind 2 gives 0 (x) on a plain chart, as true differs from false, and 1 (y) on an exchanged
    // one. Kind 4 gives 1 and 0.
    return alongX != (exchanged != 0) ? 0 : 1;
}

// Limits one coordinate pair (the lower a, the upper b) of the corners to
// the axis's extent in its direction; false when nothing of the interval is
// left (the rectangle misses the axis).
bool clampToAxis(const Chart* chart, int16_t axisNumber, double a[2], double b[2], int16_t exchanged) {
    double start = 0, end = 0;
    if (!ops().getAxisExtent || !ops().getAxisExtent(chart, axisNumber, exchanged, &start, &end)) return false;
    const int i = directionOf(axisKind(chart, axisNumber), exchanged);
    // The extent may come with its start above its end, so it is put in order first. With an
    // extent of 10 to 50, the pair 5 and 30 becomes 10 and 30; the pair 60 and 80 becomes 60 and
    // 50, which is a miss. The corners are changed even then.
    const double low = std::min(start, end), high = std::max(start, end);
    if (a[i] < low) a[i] = low;
    if (b[i] > high) b[i] = high;
    return a[i] < b[i];
}

// Compares pointers only and never reads through `chart`, because an undo record can name a chart
// that has left the document.
bool chartInDocument(const GraphDocument* d, const Chart* chart) {
    for (int32_t i = 0; i < d->charts.count; ++i)
        if (getArrayPtr(&d->charts, i) == chart) return true;
    return false;
}

// The record owns its limits array, which starts empty; freeZoomRecord releases both.
PlotZoomUndo* newZoomRecord(Chart* chart) {
    auto* r = static_cast<PlotZoomUndo*>(allocMem(sizeof(PlotZoomUndo)));
    if (!r) return nullptr;
    r->chart = chart;
    initArray(&r->limits, sizeof(AxisLimits));
    return r;
}

void freeZoomRecord(PlotZoomUndo* r) {
    if (!r) return;
    freeArray(&r->limits);
    freeMem(r);
}

// The opposite step of `r`: its axes with the limits they hold now; null
// when memory ran out.
PlotZoomUndo* currentLimitsOf(const PlotZoomUndo* r) {
    PlotZoomUndo* opposite = newZoomRecord(r->chart);
    if (!opposite) return nullptr;
    // The copy supplies the axis numbers; the loop below then replaces the limits in it with the
    // current ones.
    if (!copyArray(&opposite->limits, &r->limits)) {
        freeMem(opposite);
        return nullptr;
    }
    for (int32_t i = 0; i < opposite->limits.count; ++i) {
        auto* e = static_cast<AxisLimits*>(getArrayItem(&opposite->limits, i));
        if (ops().getAxisLimits) ops().getAxisLimits(r->chart, e->axisNumber, &e->min, &e->max);
    }
    return opposite;
}

void drawPlotZoomRect(GraphDocument* d) {
    if (d->viewVgc) drawTrackingRect(d->viewVgc, track.rect);
}

void erasePlotZoomRect(GraphDocument* d) {
    if (track.drawn) drawPlotZoomRect(d);
    track.drawn = 0;
}

void trackPlotZoomPointer(GraphDocument* d, const QplMouseEvent* ev) {
    // The old rectangle has to go before `rect` changes, or the second drawing would not cover the
    // first.
    erasePlotZoomRect(d);
    int32_t x = 0, y = 0;
    deviceToDocPoint(d, ev->x, ev->y, &x, &y);
    // Both ends count: from 100 to 120 the width is 21, from 100 back to 90 it is -9. The sign
    // stays until normalisedPlotZoomRect.
    track.rect.w = x - track.rect.x + 1;
    track.rect.h = y - track.rect.y + 1;
    drawPlotZoomRect(d);
    track.drawn = 1;
}

// The rectangle from its top-left page corner with a positive size; both
// ends stay included.
Rect normalisedPlotZoomRect(const Rect& r) {
    // With x 100 and width -9 the other end is 100 - 9 - 1 = 90, which gives left 90 and width 11.
    const int32_t x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    const int32_t left = std::min(r.x, x1), right = std::max(r.x, x1);
    const int32_t top = std::min(r.y, y1), bottom = std::max(r.y, y1);
    return {left, top, right - left + 1, bottom - top + 1};
}

void endTracking(QplWindow* view, GraphDocument* d, int16_t toPointer) {
    // Cleared first, so that plotZoomHandler only passes on messages that arrive during the rest
    // of the ending. `rect` keeps its value, which finishPlotZoom still needs.
    track.active = 0;
    erasePlotZoomRect(d);
    endToolTracking(view, toPointer);
}

// Any button event ends the tracking, but only a release goes on to zoom. The rectangle is the one
// of the last pointer move; the position in the event is not read.
void finishPlotZoom(QplWindow* view, GraphDocument* d, const QplMouseEvent* ev) {
    endTracking(view, d, 0);
    if (!ev || ev->down) return;
    const Rect r = normalisedPlotZoomRect(track.rect);
    // The distance between the corners must pass 7 pixels both ways.
    const int32_t m = viewLength(d, kMinimumPixels);
    // The width counts both ends, so the distance is one less: with m at 7, a width of 8 is
    // refused and 9 is accepted.
    if (r.w - 1 > m && r.h - 1 > m) applyPlotZoom(view, r);
}

int32_t passOnPlotZoom(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
}

void formatAxisValue(const Chart* chart, int16_t n, double value, char* text, int32_t size) {
    if (ops().formatAxisDate && ops().formatAxisDate(chart, n, value, text, size)) return;
    // The # flag keeps trailing zeros, so 2.5 becomes 2.50000.
    std::snprintf(text, static_cast<size_t>(size), "%#.6g", value);
}

} // namespace

// Only the pointer is kept, so the table must live as long as it is installed. Null brings back
// the empty answers.
void setPlotZoomChartOps(const PlotZoomChartOps* ops) { chartPlotZoomOps = ops; }

int16_t isPlotZoomActive() { return track.active; }

void startPlotZoom(GraphDocument* d, int32_t deviceX, int32_t deviceY) {
    if (!d || !d->viewWindow || track.active) return;
    // The mapping must be current before the press point is converted with it.
    refreshViewMapping(d);
    QplWindow* view = d->viewWindow;
    // The reset also clears `drawn`, so the first move erases nothing. The state is complete
    // before the handler is installed, as plotZoomHandler checks `document` and `active`.
    track = PlotZoomTracking{};
    deviceToDocPoint(d, deviceX, deviceY, &track.rect.x, &track.rect.y);
    track.rect.w = track.rect.h = 1;
    track.document = d;
    track.active = 1;
    setPointer(kPlotZoomMagnifierPointer);
    setOverrideHandler(view, plotZoomHandler);
    setWindowCapture(view, 1);
}

int32_t plotZoomHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = track.document;
    if (!d || !track.active || d->viewWindow != view) return passOnPlotZoom(view, msg, mp1, mp2);
    // A zero answer from the filter stops the message here; the view's own handler doesn't get it
    // either.
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackPlotZoomPointer(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton: finishPlotZoom(view, d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case kReplayedMouseMessage: {
            auto* ev = reinterpret_cast<QplMouseEvent*>(mp1);
            finishPlotZoom(view, d, ev);
            // A replayed message brings an event that is freed here, unlike the one of a plain
            // mouseButton message. finishPlotZoom still reads it, so the release comes last.
            freeMem(ev);
            return 1;
        }
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) {
                endTracking(view, d, 1);
                return 1;
            }
            break;
        // Ends the tracking but lets the view's own handler answer the query.
        case qplmsg::hideQuery: endTracking(view, d, 1); break;
        case qplmsg::paint: {
            // The view paints first and covers the rectangle. It is then drawn again so that the
            // screen agrees with `drawn`; otherwise the next erase would leave a rectangle behind
            // instead of removing one.
            const int32_t result = passOnPlotZoom(view, msg, mp1, mp2);
            waitForDrawing(d);
            setVisibleArea(d, view->view);
            if (track.drawn) drawPlotZoomRect(d);
            return result;
        }
        default: break;
    }
    return passOnPlotZoom(view, msg, mp1, mp2);
}

// Fills `axes` with the axes a zoom may change and their present limits. A return of 1 can still
// mean an empty list, so the caller checks the count; when memory runs out the array is freed and
// the answer is 0.
int16_t collectZoomAxes(const Chart* chart, DynArray* axes) {
    if (!chart || !axes || (chartFlags(chart, 1) & kNotZoomable)) return 0;
    const bool againstZ = plotsAgainstZ(chart);
    for (int16_t n = 1; n <= kLastAxis; ++n) {
        const int16_t kind = axisKind(chart, n);
        // Kinds 1 to 3 always take part. The second direction is either kinds 4 to 19 or, on a
        // chart against z, kinds 20 and 21, never both; kind 0 is left out.
        const bool taken = (kind >= 1 && kind <= 3) || (kind >= 4 && kind <= 19 && !againstZ) ||
                           ((kind == 20 || kind == 21) && againstZ);
        if (!taken) continue;
        AxisLimits entry{0, 0, n};
        if (ops().getAxisLimits) ops().getAxisLimits(chart, n, &entry.min, &entry.max);
        if (!appendArrayItem(axes, &entry)) {
            showMessage(ids::graph::outOfMemory, 1);
            freeArray(axes);
            return 0;
        }
    }
    return 1;
}

// The cuts add up, since every axis works on the same two corners. Misses are not reported: the
// lower corner can end up at or above the upper one.
void clampToAxes(const DynArray* axes, const Chart* chart, double a[2], double b[2], int16_t exchanged) {
    if (!axes || !chart) return;
    for (int32_t i = 0; i < axes->count; ++i)
        clampToAxis(chart, static_cast<const AxisLimits*>(getArrayItem(axes, i))->axisNumber, a, b, exchanged);
}

// Turns a document rectangle into new limits for each axis of the chart under its centre, then
// lets plotZoomUndoHandler set them. Returns 1 when limits were set, and 0 without a chart, a
// zoomable axis or enough memory.
int16_t applyPlotZoom(QplWindow* view, const Rect& rect) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return 0;
    Chart* chart = chartAt(d, rect.x + rect.w / 2, rect.y + rect.h / 2);
    if (!chart) return 0;
    PlotZoomUndo* zoom = newZoomRecord(chart);
    if (!zoom) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    if (!collectZoomAxes(chart, &zoom->limits) || zoom->limits.count == 0) {
        freeZoomRecord(zoom);
        return 0;
    }
    double a[2], b[2];
    // Page y runs down, so the lower left corner is at y + h. clampToAxis needs the lower
    // coordinates in `a` and the upper ones in `b`.
    chartPoint(chart, rect.x, rect.y + rect.h, a);
    chartPoint(chart, rect.x + rect.w, rect.y, b);
    const int16_t exchanged = isExchanged(chart) ? 1 : 0;
    // Each axis is clamped on its own: a rectangle that misses one axis's
    // extent (reversed or equal limits) leaves that axis as it is, and the
    // others are not cut by it.
    for (int32_t i = zoom->limits.count - 1; i >= 0; --i) {
        // The loop runs from the end because deleteArrayItem moves up the entries behind the
        // deleted one, and those have been handled already.
        auto* e = static_cast<AxisLimits*>(getArrayItem(&zoom->limits, i));
        double lowCorner[2] = {a[0], a[1]}, highCorner[2] = {b[0], b[1]};
        double min = 0, max = 0;
        bool kept = clampToAxis(chart, e->axisNumber, lowCorner, highCorner, exchanged);
        // An exchanged chart runs its axes 1 to 3 from their maximum.
        const bool fromMax = exchanged && axisKind(chart, e->axisNumber) <= 3;
        // Only equal limits are refused; a minimum above the maximum passes, so an axis can keep
        // running in reverse.
        kept = kept && valueAt(chart, e->axisNumber, fromMax ? highCorner : lowCorner, exchanged, &min) &&
               valueAt(chart, e->axisNumber, fromMax ? lowCorner : highCorner, exchanged, &max) && min != max;
        if (kept) {
            e->min = min;
            e->max = max;
        } else {
            deleteArrayItem(&zoom->limits, i);
        }
    }
    int16_t changed = 0;
    if (zoom->limits.count > 0) {
        // Mode 0 does the zoom as a first step: the handler records the old limits as its own
        // record. `zoom` stays owned here and is freed below.
        changed = plotZoomUndoHandler(view, zoom, 0);
        if (d->frameWindow) updateWindowMenus(d->frameWindow);
    }
    freeZoomRecord(zoom);
    return changed;
}

// Serves both the first zoom and the undo list. Mode -1 releases a record, modes 0 and 1 set its
// limits and record the opposite step, and another mode sets them without recording. Except in
// mode -1, this function does not itself free `data`.
int16_t plotZoomUndoHandler(QplWindow* view, void* data, int16_t mode) {
    auto* r = static_cast<PlotZoomUndo*>(data);
    GraphDocument* d = view ? graphDocumentOf(view) : nullptr;
    if (mode == -1) {
        // Gives back the same amount that was added when the record was pushed. The record is
        // freed even when there is no document.
        if (d) releaseUndoSize(d, static_cast<int32_t>(sizeof(PlotZoomUndo)));
        freeZoomRecord(r);
        return 1;
    }
    // A chart that left the document takes no limits.
    if (!d || !r || !r->chart || !chartInDocument(d, r->chart)) return 0;
    const bool recording = d->undoEnabled && (mode == 0 || mode == 1);
    PlotZoomUndo* opposite = nullptr;
    if (recording) {
        // Must come before the limits are set, since it reads those the axes hold now.
        opposite = currentLimitsOf(r);
        if (!opposite) {
            // Nothing changes; the list goes, and `r` with it when it is one
            // of its records.
            abandonUndo(d, 0);
            return 0;
        }
    }
    Chart* chart = r->chart;
    for (int32_t i = 0; i < r->limits.count; ++i) {
        const auto* e = static_cast<const AxisLimits*>(getArrayItem(&r->limits, i));
        if (ops().setAxisLimits) ops().setAxisLimits(chart, e->axisNumber, e->min, e->max);
    }
    d->modified = 1;
    // Without immediate recalculation the new limits are stored and the document is marked as
    // modified, but the chart is not updated here.
    if (immediateRecalculation && ops().updateChart) ops().updateChart(d->viewWindow ? d->viewWindow : view, chart);
    if (recording) {
        // A successful push hands `opposite` to the undo list. After a failed one it is still
        // owned here and is freed; the limits stay set and the answer remains 1. `r` must not be
        // read after abandonUndo, which may have freed it.
        if (pushUndoRecord(d, opposite, plotZoomUndoHandler, mode == 1 ? 1 : 0, ids::grapheditor::undoPlotZoom)) {
            addUndoSize(d, static_cast<int32_t>(sizeof(PlotZoomUndo)));
        } else {
            freeZoomRecord(opposite);
            abandonUndo(d, 0);
        }
    }
    return 1;
}

std::string formatChartValues(GraphDocument* d, int32_t x, int32_t y) {
    if (!d) return {};
    const Chart* chart = chartAt(d, x, y);
    if (!chart || (chartFlags(chart, 1) & kNoValueDisplay)) return {};
    const bool againstZ = plotsAgainstZ(chart);
    // An axis of kind 0 counts as absent: axis 2 then stands in for 1, and axis 5 for 4. A chart
    // against z reads axis 20 instead.
    const int16_t axisA = axisKind(chart, 1) ? 1 : 2;
    const int16_t axisB = againstZ ? 20 : axisKind(chart, 4) ? 4 : 5;
    double p[2];
    chartPoint(chart, x, y, p);
    const int16_t exchanged = isExchanged(chart) ? 1 : 0;
    double valueA = 0, valueB = 0;
    // A failed conversion shows as 0, whatever it may have left in the variable.
    if (!valueAt(chart, axisA, p, exchanged, &valueA)) valueA = 0;
    if (!valueAt(chart, axisB, p, exchanged, &valueB)) valueB = 0;
    char textA[96], textB[96];
    formatAxisValue(chart, axisA, valueA, textA, sizeof textA);
    formatAxisValue(chart, axisB, valueB, textB, sizeof textB);
    // Two texts of at most 95 characters and the 6 fixed ones make 196, plus the end mark. A
    // result looks like x=2.50000  y=10.0000.
    char text[224];
    std::snprintf(text, sizeof text, "x=%s  %s=%s", textA, againstZ ? "z" : "y", textB);
    return text;
}

int16_t showChartValues(QplWindow* view, const QplMouseEvent* ev) {
    GraphDocument* d = view ? graphDocumentOf(view) : nullptr;
    // Only a move with Shift alone and no button down, in a document with
    // charts.
    if (!d || !ev || ev->shift != qplshift::shift || ev->down || d->charts.count == 0) return 0;
    int32_t x = 0, y = 0;
    deviceToDocPoint(d, ev->x, ev->y, &x, &y);
    const std::string text = formatChartValues(d, x, y);
    // No chart under the pointer, or one that shows no values: pointer and status text are left
    // alone.
    if (text.empty()) return 0;
    setPointer(kPlotZoomCrossPointer);
    showStatusText(d, text.c_str());
    return 1;
}
