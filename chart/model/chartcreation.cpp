// A new chart from a table selection, placed in a new or a chosen graph
// window; the change of a chart's kind; the statistics of a selection.
#include "chart/model/chartcreation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartkey.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartneighbourops.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/kindchangeparameters.h"
#include "chart/model/kindsetup.h"
#include "chart/model/chartdatacopy.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/filetype.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/statustext.h"
#include "graph/editor/units.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// Computes the chart again while it is fitted to its place: the fitting
// belongs to the change that called for it, so it records no undo step.
void recomputeFittedChart(QplWindow* graph, GraphDocument* d, Chart* chart) {
    const int16_t undo = d->undoEnabled;
    d->undoEnabled = 0;
    updateCharts(graph, chart, nullptr, nullptr, kRecomputeKeepingParameters);
    d->undoEnabled = undo;
}

// Global: the placement of a new chart that waits in a graph view, one per
// view (the override handler finds its request here).
struct WaitingPlacement {
    QplWindow* view;
    NewChartRequest* request;
};
std::vector<WaitingPlacement> gWaiting;
// Global: the charts of chart commands on their way into a document, until
// the graph window has added them (by address; never dereferenced).
std::vector<const Chart*> gNewCharts;

void forgetNewChart(const Chart* chart) {
    for (auto it = gNewCharts.begin(); it != gNewCharts.end(); ++it)
        if (*it == chart) {
            gNewCharts.erase(it);
            return;
        }
}

constexpr int16_t kAllGroupsRegistered = 31;
constexpr int16_t kPlacingPointer = 11;
constexpr int16_t kBandPointer = 9;
constexpr double kObjectX = 1.5; // cm: where the object of kind 13 is put
constexpr double kObjectY = 4.0;

GraphDocument* documentOfGraph(QplWindow* window) { return window ? chartDocumentOf(window) : nullptr; }

bool windowExists(QplWindow* window) { return window && indexOfWindow(window) >= 0; }

void releaseRequest(NewChartRequest* request, bool withChart) {
    if (!request) return;
    if (withChart) freeChartParts(request->graph, request->chart, chartparts::unplaced);
    freeMem(request);
}

NewChartRequest* takeWaiting(QplWindow* view) {
    for (auto it = gWaiting.begin(); it != gWaiting.end(); ++it) {
        if (it->view == view) {
            NewChartRequest* request = it->request;
            gWaiting.erase(it);
            return request;
        }
    }
    return nullptr;
}

void endPlacing(QplWindow* view, bool refresh) {
    NewChartRequest* request = takeWaiting(view);
    releaseRequest(request, true);
    setOverrideHandler(view, nullptr);
    if (refresh) {
        GraphDocument* d = documentOfGraph(view);
        if (d) showStatusText(d, ""); // the hint no longer holds
        if (d && d->frameWindow) updateWindowMenus(d->frameWindow);
        setPointer(pointershape::arrow);
    }
}

// The smallest rectangle that counts as dragged: one pixel of the view.
int32_t minimumDragSize(GraphDocument* d) {
    if (!d->viewVgc) return 1;
    const double pixelsPerUnit = getDevicePixelsPerUnit(d->viewVgc);
    if (!(pixelsPerUnit > 0)) return 1;
    return static_cast<int32_t>(std::ceil(1.0 / pixelsPerUnit));
}

// The view's offsets that turn document units into chart drawing units:
// x from the page's left edge, y up from its bottom edge.
int32_t viewXOffset(const GraphDocument* d) { return -d->pageX; }
int32_t viewHeightOffset(const GraphDocument* d) { return d->pageY + d->pageHeight; }

void bandDone(GraphDocument*, RubberBand* band, void* userData, int16_t) {
    placeNewChart(static_cast<NewChartRequest*>(userData), band->rect);
}

bool holdsChart(const GraphDocument* d, const Chart* chart) {
    for (int32_t i = 0; i < d->charts.count; ++i)
        if (static_cast<const Chart*>(getArrayPtr(&d->charts, i)) == chart) return true;
    return false;
}

// The bits of the legend's option word (the first value box's value1) that
// place it beside the chart or below it.
constexpr uint32_t kLegendBelow = 0x80;
constexpr uint32_t kLegendRight = 0x100;

// How far the legend of the computed chart reaches past the right edge of
// the page's printable area (cm; 0 or less when it does not, or there is no
// legend).
double legendOverPage(const GraphDocument* d, const Chart* chart) {
    const double* legend = chart->valueBoxes[0].values;
    if (!(legend[2] > 0)) return 0;
    const double pageRight = d->printArea[2] > 0 ? d->printArea[0] + d->printArea[2] : unitsToCm(d->pageWidth);
    return legend[0] + legend[2] - pageRight;
}

// The box of everything drawn for the chart on the page, the widths of its
// lines included (document units); false when nothing is.
bool drawnChartBounds(GraphDocument* d, Chart* chart, Rect* out) {
    const int32_t key = chartKey(chart);
    bool any = false;
    const int32_t count = d->elements ? countRecords(d->elements, 1) : 0;
    for (int32_t i = 1; i <= count; ++i) {
        const auto* part = asChartPart(static_cast<const GraphElement*>(getRecord(d->elements, i)));
        if (!part || part->chartKey != key || isRecordDeleted(&part->group.header)) continue;
        Rect b{};
        getElementBounds(&part->group.header, &b);
        if (any)
            unionRect(out, *out, b);
        else
            *out = b;
        any = true;
    }
    return any;
}

// The distance (document units) that brings [low, low + size] inside
// [areaLow, areaLow + areaSize] as far as it can: 0 when it lies inside, the
// start kept inside when it is longer than the area.
int32_t shiftInto(int32_t low, int32_t size, int32_t areaLow, int32_t areaSize) {
    if (low < areaLow) return areaLow - low; // past both ends: the start comes inside
    const int32_t over = low + size - (areaLow + areaSize);
    return over > 0 ? -std::min(over, low - areaLow) : 0;
}

// The room a new chart whose legend stands below it keeps from the bottom
// edge of the printable area when it had to be moved up off that edge
// (document units: 0.5 cm): the legend does not sit on the edge.
constexpr int32_t kBottomRoom = 5000;

// As shiftInto, but a drawing moved up from past the bottom edge (now or in
// an earlier pass, `movedUp`) ends kBottomRoom above it where the area has
// that room; one that never stood past the bottom stays where it is.
int32_t shiftUpWithRoom(int32_t low, int32_t size, int32_t areaLow, int32_t areaSize, bool* movedUp) {
    const int32_t shift = shiftInto(low, size, areaLow, areaSize);
    *movedUp = *movedUp || shift < 0;
    if (!*movedUp || int64_t{size} + kBottomRoom > areaSize) return shift;
    return shiftInto(low, size, areaLow, areaSize - kBottomRoom);
}

} // namespace

void moveChartOntoPage(QplWindow* graph, Chart* chart) {
    GraphDocument* d = graph ? documentOfGraph(graph) : nullptr;
    // A chart without its key has no parts on the page yet (and asking for
    // the key would give it one).
    if (!d || chart->headerValue < 1 || !holdsChart(d, chart)) return;
    Rect area{};
    getPrintAreaUnits(d, &area);
    if (!(area.w > 0 && area.h > 0)) area = Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight};
    // A part placed from the chart's extents may land a little apart after
    // the move: a few passes at most.
    for (int pass = 0; pass < 3; ++pass) {
        Rect drawn{};
        if (!drawnChartBounds(d, chart, &drawn)) return;
        const int32_t dx = shiftInto(drawn.x, drawn.w, area.x, area.w);
        const int32_t dy = shiftInto(drawn.y, drawn.h, area.y, area.h);
        if (dx == 0 && dy == 0) return;
        chart->originX -= dx; // drawing x counts from the page's left edge: x + originX
        chart->originY += dy; // drawing y counts up from the bottom edge: originY - y
        recomputeFittedChart(graph, d, chart);
    }
}

bool measureDrawnChart(QplWindow* graph, Chart* chart, Rect* box) {
    GraphDocument* d = graph ? documentOfGraph(graph) : nullptr;
    if (!d || chart->headerValue < 1 || !holdsChart(d, chart)) return false;
    return drawnChartBounds(d, chart, box);
}

// The rounds of shortening that keep a chart in its frame, the share of
// the frame that each aims at (the drawing does not narrow exactly as its
// axes shorten), and the share below which a drawing that fits is taken as
// shortened too far and lengthened again.
constexpr int kFrameRounds = 8;
constexpr double kFrameShare = 0.995;
constexpr double kFrameFilled = 0.97;
// The shortest share of their length the axes are given: the texts keep
// their size, and a turned scene whose label columns stand on both sides
// needs more than a third's room for them.
constexpr double kShortestAxes = 0.25;

void keepChartInFrame(QplWindow* graph, Chart* chart, const Rect& frame) {
    GraphDocument* d = graph ? documentOfGraph(graph) : nullptr;
    if (!d || chart->headerValue < 1 || !holdsChart(d, chart) || frame.w <= 0 || frame.h <= 0) return;
    const auto recompute = [&] { recomputeFittedChart(graph, d, chart); };
    double lengths[kChartAxisCount];
    for (int i = 0; i < kChartAxisCount; ++i) lengths[i] = chart->axes[i].length;
    const auto scaleAxes = [&](double scale) {
        for (int i = 0; i < kChartAxisCount; ++i)
            if (chart->axes[i].length > 0) chart->axes[i].length = lengths[i] * scale;
        recompute();
    };
    // The texts and the legend keep their size while the axes shorten, and
    // a turned scene's projection changes with its size: the drawing's
    // share of the frame (of its tighter side) is not proportional to the
    // axes' length. Each round takes the length that the last two measures
    // point to, kept between the longest that fitted and the shortest that
    // did not (halfway between them where the measures point outside), to a
    // quarter of the axes' length at most, until the drawing fits and nearly
    // fills the frame.
    Rect drawn{};
    const auto shareOfFrame = [&](const Rect& r) {
        return std::max(static_cast<double>(r.w) / frame.w, static_cast<double>(r.h) / frame.h);
    };
    double scale = 1, lastScale = 0, lastShare = 0;
    double fitting = 0, tooLarge = 0; // 0: none measured yet
    for (int round = 0; round < kFrameRounds; ++round) {
        if (!drawnChartBounds(d, chart, &drawn)) return;
        const double share = shareOfFrame(drawn);
        if (share <= 1) {
            if (scale >= 1 || share >= kFrameFilled) break;
            fitting = scale;
        } else {
            tooLarge = scale;
        }
        const double slope = round > 0 && scale != lastScale ? (share - lastShare) / (scale - lastScale) : 0;
        double next = slope > 0 ? scale - (share - kFrameShare) / slope : scale * kFrameShare / share;
        const double low = fitting > 0 ? fitting : kShortestAxes, high = tooLarge > 0 ? tooLarge : 1;
        if (!(next > low && next < high)) next = fitting == 0 && !(next > low) ? low : (low + high) / 2;
        if (next == scale || (fitting == 0 && scale <= kShortestAxes)) break;
        lastScale = scale;
        lastShare = share;
        scale = next;
        scaleAxes(scale);
    }
    // The drawing ends inside its frame: the longest axes that fitted when
    // the last round did not.
    if (drawnChartBounds(d, chart, &drawn) && shareOfFrame(drawn) > 1 && fitting > 0 && fitting != scale)
        scaleAxes(fitting);
    // Centred on the frame: a part placed from the chart's extents may land
    // a little apart after the move, hence a second pass.
    for (int pass = 0; pass < 2; ++pass) {
        if (!drawnChartBounds(d, chart, &drawn)) return;
        const auto middle = [](int32_t low, int32_t size) { return static_cast<int32_t>(low + int64_t{size} / 2); };
        const int32_t dx = middle(frame.x, frame.w) - middle(drawn.x, drawn.w);
        const int32_t dy = middle(frame.y, frame.h) - middle(drawn.y, drawn.h);
        if (dx == 0 && dy == 0) break;
        chart->originX -= dx; // as moveChartOntoPage moves it
        chart->originY += dy;
        recompute();
    }
    moveChartOntoPage(graph, chart);
}

namespace {

// A new chart in a new window stands where the preferences put it; the
// whole of it is then brought onto the page's printable area. Where its
// legend, placed beside it, reaches past the area, its X axes are
// shortened by as much, to a third of their length and to the legend's
// width at most; a legend too wide for that (long column titles on a
// narrow page) goes below the chart instead, and so does one that later
// rounds would leave wider than the plot. What still stands past an edge
// (the legend below the chart, a pie's labels, the frame lines) moves the
// chart as far as the room on the other side allows (a chart with its
// legend below it up to half a centimetre above the bottom edge, where there
// is room); what still reaches past the right
// edge then shortens the axes. The chart is computed again after each
// change. Its creation stays no undo step of the window.
constexpr int kFitRounds = 4;

void fitChartOnPage(QplWindow* graph, Chart* chart) {
    GraphDocument* d = documentOfGraph(graph);
    if (!d || !holdsChart(d, chart)) return;
    const auto recompute = [&] { recomputeFittedChart(graph, d, chart); };
    // Shortens the pair of axes from `first` by `by` cm, to a third of
    // their length at most; whether either got shorter.
    const auto shorten = [&](double by, int first = 0) {
        bool shortened = false;
        for (ChartAxis* axis : {&chart->axes[first], &chart->axes[first + 1]}) {
            const double length = std::max(axis->length / 3, axis->length - by);
            shortened |= length < axis->length;
            axis->length = length;
        }
        return shortened;
    };
    auto& legendWord = reinterpret_cast<uint32_t&>(chart->valueBoxes[0].value1);
    const auto moveLegendBelow = [&] {
        legendWord = (legendWord & ~kLegendRight) | kLegendBelow;
        chart->valueBoxes[0].workWord = 1; // laid out afresh in its new place
    };
    // The legend beside the chart leaves the plot its share of the width:
    // where X axes shortened by `by` cm would end shorter than the legend
    // is wide (a periodogram's levels of significance), or than a third of
    // their length, the legend goes below the chart instead.
    const auto legendSqueezesPlot = [&](double by) {
        if (!(legendWord & kLegendRight)) return false;
        const double left = chart->axes[0].length - by;
        return left < chart->axes[0].length / 3 || left < chart->valueBoxes[0].values[2];
    };
    const double givenX[2] = {chart->axes[0].length, chart->axes[1].length};
    const double over = legendOverPage(d, chart);
    if (over > 0) {
        if (legendSqueezesPlot(over))
            moveLegendBelow();
        else
            shorten(over);
        recompute();
    }
    Rect area{};
    getPrintAreaUnits(d, &area);
    if (!(area.w > 0 && area.h > 0)) area = Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight};
    // A part placed from the chart's extents (the legend below it) may land
    // a little apart after the move, and a chart in depth does not narrow
    // by as much as its axes shorten (its projection turns with them): a
    // few rounds of moves and shortening at most, each only while it helps.
    Rect drawn{};
    // A chart drawn whole from its value axis (a star, a rose) keeps its
    // width when its X axes shorten: once a round narrowed it by less than
    // half of what it had to, its X axes get their lengths back and its
    // legend goes below it, or, with the legend there already, its value
    // axes shorten instead.
    bool valueAxes = false;
    int32_t lastWidth = -1, lastOver = 0;
    bool movedUp = false; // with the legend below: moved up off the bottom, kept kBottomRoom above it
    for (int round = 0; round < kFitRounds; ++round) {
        for (int pass = 0; pass < 3; ++pass) {
            if (!drawnChartBounds(d, chart, &drawn)) return;
            const int32_t dx = shiftInto(drawn.x, drawn.w, area.x, area.w);
            const int32_t dy = (legendWord & kLegendBelow) ? shiftUpWithRoom(drawn.y, drawn.h, area.y, area.h, &movedUp)
                                                           : shiftInto(drawn.y, drawn.h, area.y, area.h);
            if (dx == 0 && dy == 0) break;
            chart->originX -= dx; // drawing x counts from the page's left edge: x + originX
            chart->originY += dy; // drawing y counts up from the bottom edge: originY - y
            recompute();
        }
        if (!drawnChartBounds(d, chart, &drawn)) return;
        const int32_t still = drawn.x + drawn.w - (area.x + area.w);
        if (still <= 0 && drawn.x >= area.x) return;
        if (!valueAxes && lastWidth >= 0 && lastWidth - drawn.w < lastOver / 2) {
            chart->axes[0].length = givenX[0];
            chart->axes[1].length = givenX[1];
            valueAxes = true;
            if ((legendWord & kLegendRight) && chart->valueBoxes[0].values[2] > 0) {
                moveLegendBelow();
                lastWidth = -1;
                recompute();
                continue;
            }
        }
        // What stands past the right side; after the first round, or with
        // the left side out as well, what stands past either side and a
        // hair more: a view in depth narrows by less than its axes.
        const bool first = round == 0 && drawn.x >= area.x;
        const int32_t over = first ? still : std::max({still, area.x - drawn.x, drawn.w - area.w});
        const double by = first ? unitsToCm(over) : unitsToCm(over) * 1.1 + 0.05;
        if (!valueAxes && legendSqueezesPlot(by)) {
            chart->axes[0].length = givenX[0];
            chart->axes[1].length = givenX[1];
            moveLegendBelow();
            lastWidth = -1;
            recompute();
            continue;
        }
        if (!shorten(by, valueAxes ? 3 : 0)) return; // as short as they may be
        lastWidth = drawn.w;
        lastOver = over;
        recompute();
    }
}

// Copies the data into the chart and computes it; a chart whose copy fails
// is released. A chart in a new window is fitted to its page.
// A graph window opened for a new chart that was refused (its columns did
// not fit the kind, its data could not be copied) is closed again: the user
// keeps the windows he had. A window that holds anything stays.
void closeIfLeftEmpty(QplWindow* graph) {
    GraphDocument* d = windowExists(graph) ? documentOfGraph(graph) : nullptr;
    if (!d || d->charts.count > 0 || (d->elements && countRecords(d->elements, 0) > 0)) return;
    d->modified = 0;
    destroyWindow(graph);
}

bool documentHolds(QplWindow* graph, const Chart* chart) {
    const GraphDocument* d = windowExists(graph) ? documentOfGraph(graph) : nullptr;
    return d && holdsChart(d, chart);
}

// A chart placed by a click in an existing window (at the default lengths)
// is fitted to the page as well: a click near the page's edge must not put
// its legend past it. A dragged rectangle gives the lengths the user chose.
void fillAndCompute(NewChartRequest* request, bool newWindow, bool fit) {
    if (copyTableSelectionToChart("", request->table, request->graph, request->chart, request->dataSetWord)) {
        gNewCharts.push_back(request->chart);
        updateCharts(request->graph, request->chart, nullptr, nullptr, 1);
        forgetNewChart(request->chart); // a chart given up by its computation
        if (fit && documentHolds(request->graph, request->chart))
            fitChartOnPage(request->graph, request->chart);
        else if (newWindow)
            closeIfLeftEmpty(request->graph);
    } else {
        freeChartParts(request->graph, request->chart, chartparts::unplaced);
        if (newWindow) closeIfLeftEmpty(request->graph);
    }
    freeMem(request);
}

} // namespace

int16_t takeNewChartFlag(Chart* chart) {
    for (const Chart* c : gNewCharts)
        if (c == chart) {
            forgetNewChart(chart);
            return 1;
        }
    return 0;
}

NewChartRequest* pendingNewChart(QplWindow* view) {
    for (const WaitingPlacement& w : gWaiting)
        if (w.view == view) return w.request;
    return nullptr;
}

int16_t createChart(QplWindow* table, int16_t kind) {
    char path[1026] = "";
    auto* request = static_cast<NewChartRequest*>(allocMem(sizeof(NewChartRequest)));
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (!request || !chart) {
        alertMessage(ids::graph::outOfMemory);
        freeMem(request);
        freeMem(chart);
        return 1;
    }
    initChart(chart);
    chart->groupSwitches = kAllGroupsRegistered;

    int16_t dataSetWord = 0;
    if (setupChartKind(kind, chart, table, 1, &dataSetWord, path) != 1) {
        freeChartParts(table, chart, chartparts::unplaced | chartparts::fromDocument);
        freeMem(request);
        return 1;
    }
    // The columns without a role take those the chosen kind needs.
    ensureColumnRoles(table, 0, chart);
    const bool chosen = chart->owner != nullptr;
    QplWindow* graph = nullptr;
    if (chosen) {
        GraphDocument* d = documentOfGraph(static_cast<QplWindow*>(chart->owner));
        graph = d ? d->frameWindow : nullptr;
    } else {
        graph = openGraphWindow("", 0, 0, 1, 0, 0, 0);
    }
    GraphDocument* d = documentOfGraph(graph);
    if (!d) {
        freeChartParts(table, chart, chartparts::unplaced | chartparts::fromDocument);
        freeMem(request);
        return 1;
    }
    *request = NewChartRequest{table, graph, chart, dataSetWord};
    chart->owner = graph; // the window the chart's elements go to
    chart->originX = viewXOffset(d);
    chart->originY = viewHeightOffset(d);

    if (kind == 13 && path[0]) {
        const GraphicsImportOps* import = getGraphicsImportOps();
        const bool imported = import && import->importFileAt &&
                              import->importFileAt(graph, path, getFileType(path), kObjectX, kObjectY, 0, 0);
        if (!imported) {
            showMessage(ids::graph::fileCannotOpen, 1, path);
            releaseRequest(request, true);
            if (!chosen) closeIfLeftEmpty(graph);
            return 1;
        }
    }
    if (!chosen) {
        d->undoEnabled = 0;
        fillAndCompute(request, true, true);
        return 1;
    }
    raiseWindow(graph);
    QplWindow* view = d->viewWindow;
    releaseRequest(takeWaiting(view), true); // one placement per view
    gWaiting.push_back(WaitingPlacement{view, request});
    setOverrideHandler(view, newChartPlacementHandler);
    showPlacingHint(d, ids::grapheditor::placeChartHint);
    updateWindowMenus(graph);
    return 1;
}

int32_t newChartPlacementHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = documentOfGraph(view);
    auto ownHandler = [&]() { return view->handler ? view->handler(view, msg, mp1, mp2) : 0; };
    switch (msg) {
        case qplmsg::mouseButton: {
            const auto* ev = reinterpret_cast<const QplMouseEvent*>(mp1);
            if (!d || !ev || ev->button != 1 || !ev->down) return ownHandler();
            int32_t x = 0, y = 0;
            deviceToDocPoint(d, ev->x, ev->y, &x, &y);
            NewChartRequest* request = takeWaiting(view);
            setOverrideHandler(view, nullptr);
            if (d->frameWindow) updateWindowMenus(d->frameWindow);
            startRubberBand(d, Rect{x, y, 0, 0}, kBandPointer, 1, bandDone, request);
            return 1;
        }
        case qplmsg::key: {
            const auto* key = reinterpret_cast<const QplKeyEvent*>(mp1);
            if (key && key->code == qplkey::esc && key->kind == qplkey::named) {
                endPlacing(view, true);
                return 1;
            }
            return ownHandler();
        }
        case qplmsg::hideQuery:
        case qplmsg::destroy: endPlacing(view, false); return ownHandler();
        case qplmsg::mouseMove:
            setPointer(kPlacingPointer);
            if (d) showPlacingHint(d, ids::grapheditor::placeChartHint);
            return 1;
        case qplmsg::commandState: return 0;
        default: return ownHandler();
    }
}

void placeNewChart(NewChartRequest* request, const Rect& rect) {
    if (!request) return;
    Chart* chart = request->chart;
    GraphDocument* d = windowExists(request->graph) ? documentOfGraph(request->graph) : nullptr;
    if (d) showStatusText(d, ""); // placed or given up: the hint no longer holds
    const bool cancelled = (rect.w == -1 && rect.h == -1) || rect.x == -1 || rect.y == -1;
    if (cancelled || !d) {
        releaseRequest(request, true);
        return;
    }
    const bool turned = (chart->stateFlags & chartstate::turned) != 0;
    double xLength = chartPreferences.axisLength;
    double yLength = chartPreferences.otherAxisLength;
    const int32_t minimum = minimumDragSize(d);
    const bool dragged = std::abs(rect.w) > minimum && std::abs(rect.h) > minimum;
    if (dragged) {
        xLength = unitsToCm(std::abs(rect.w));
        yLength = unitsToCm(std::abs(rect.h));
        if (turned) std::swap(xLength, yLength);
    }
    const double left = double(rect.x + viewXOffset(d)) / 10000.0;
    const double top = double(viewHeightOffset(d) - rect.y) / 10000.0;
    const double x0 = left;
    const double y0 = top - (turned ? xLength : yLength);
    for (int i = 0; i < kChartAxisCount; ++i) {
        ChartAxis& axis = chart->axes[i];
        axis.length = (i == 0 || i == 1) ? xLength : yLength;
        axis.originX = turned ? y0 : x0;
        axis.originY = turned ? x0 : y0;
    }
    chart->tableLayout.values[2] = left;
    chart->tableLayout.values[3] = top;
    if (!windowExists(request->table)) {
        releaseRequest(request, true);
        return;
    }
    fillAndCompute(request, false, !dragged);
}

namespace {

// Whether the computed chart's drawing lies whole on the page's printable
// area.
bool standsOnPage(GraphDocument* d, Chart* chart) {
    if (!d || chart->headerValue < 1 || !holdsChart(d, chart)) return false;
    Rect area{};
    getPrintAreaUnits(d, &area);
    if (!(area.w > 0 && area.h > 0)) area = Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight};
    Rect drawn{};
    return drawnChartBounds(d, chart, &drawn) && drawn.x >= area.x && drawn.y >= area.y &&
           drawn.x + drawn.w <= area.x + area.w && drawn.y + drawn.h <= area.y + area.h;
}

// A chart given another kind keeps its axes, but its drawing may take more
// room in that kind (a flat chart's lengths give a chart in depth a wider
// projection and a legend further right): one that stood whole on the page
// is computed and fitted onto it as a new chart of the kind is. The fitting
// is part of the kind's change: its undo brings back the former lengths and
// place with the former kind. A kind that asks for its parameters (a
// spectrum, a periodogram) is not computed before the user has chosen them:
// its dialog would offer what this computation left instead of the
// defaults of a new kind, and a cancelled dialog would leave the chart
// drawn with parameters nobody chose.
void fitChangedChart(QplWindow* graph, Chart* chart, bool wasOnPage) {
    GraphDocument* d = documentOfGraph(graph);
    if (!wasOnPage || !d || !holdsChart(d, chart) || asksForParameters(chart)) return;
    recomputeFittedChart(graph, d, chart);
    if (!standsOnPage(d, chart)) fitChartOnPage(graph, chart);
}

// Chart::kindFlags: the chart is drawn in depth.
constexpr uint32_t kDrawnInDepth = 0x01;
// A pie draws itself in the middle of a square of its X axis's length and
// sizes that axis for it: a chart that stops being a pie has axes of no
// other kind's proportions.
constexpr int16_t kPieKind = 3;

// The rounds in which a chart laid out afresh grows to fill its frame (its
// texts and legend keep their size while its axes lengthen).
constexpr int kFillRounds = 3;

// A chart that goes from a flat kind to one in depth, or back, had its axes
// laid out for the other (a flat chart's X axes shortened to leave its legend
// room, which left a chart in depth a short depth axis with its labels
// crowded): it is laid out as a new chart of its new kind in the frame its
// drawing filled. Its axes take the lengths of a new chart, grow in
// proportion where the frame is larger than the drawing, are fitted onto
// the page as a new chart's are, and the chart is then kept in the frame
// and centred on it. What the user set (titles, texts, colours, fonts,
// scales, the legend's place) stays. Part of the kind's change, as the
// fitting is.
void layOutChangedChart(QplWindow* graph, Chart* chart, bool wasOnPage, const Rect& frame) {
    GraphDocument* d = documentOfGraph(graph);
    if (!d || !holdsChart(d, chart)) return;
    const auto recompute = [&] { recomputeFittedChart(graph, d, chart); };
    for (int i = 0; i < kChartAxisCount; ++i)
        chart->axes[i].length = i < 3 ? chartPreferences.axisLength : chartPreferences.otherAxisLength;
    recompute();
    // A drawing that does not follow its axes (a table) stops the growth.
    Rect last{};
    double grown = 1;
    for (int round = 0; round < kFillRounds; ++round) {
        Rect drawn{};
        if (!drawnChartBounds(d, chart, &drawn) || drawn.w <= 0 || drawn.h <= 0) return;
        if (round > 0 && drawn.w == last.w && drawn.h == last.h) {
            for (ChartAxis& axis : chart->axes) axis.length /= grown;
            recompute();
            break;
        }
        grown = std::min(static_cast<double>(frame.w) / drawn.w, static_cast<double>(frame.h) / drawn.h);
        if (!(grown > 1.01)) break;
        for (ChartAxis& axis : chart->axes) axis.length *= grown;
        last = drawn;
        recompute();
    }
    if (wasOnPage && !standsOnPage(d, chart)) fitChartOnPage(graph, chart);
    keepChartInFrame(graph, chart, frame);
}

// A chart that stops being a pie had its axes sized and placed for the
// square the pie is drawn in (its X axis halved and moved to the square's
// middle): it is laid out as a new chart of its new kind is, where a new
// chart stands on a new page (the preferences' axes, fitted onto the page
// with room for the legend beside it), and that drawing is then kept in the
// frame the pie's drawing filled and centred on it. Part of the kind's
// change, as the fitting is.
void layOutFormerPie(QplWindow* graph, Chart* chart, const Rect& frame) {
    GraphDocument* d = documentOfGraph(graph);
    if (!d || !holdsChart(d, chart)) return;
    for (int i = 0; i < kChartAxisCount; ++i) {
        ChartAxis& axis = chart->axes[i];
        axis.length = i < 3 ? chartPreferences.axisLength : chartPreferences.otherAxisLength;
        axis.originX = chartPreferences.axisOriginX;
        axis.originY = chartPreferences.axisOriginY;
    }
    chart->originX = viewXOffset(d);
    chart->originY = viewHeightOffset(d);
    recomputeFittedChart(graph, d, chart);
    fitChartOnPage(graph, chart);
    keepChartInFrame(graph, chart, frame);
}

} // namespace

int16_t changeChartKind(QplWindow* graph, Chart* chart, int16_t kind) {
    if (!chart) return 0;
    GraphDocument* d = documentOfGraph(graph);
    const bool wasOnPage = standsOnPage(d, chart);
    const bool wasInDepth = (chart->kindFlags & kDrawnInDepth) != 0;
    const bool wasPie = chart->kind == kPieKind;
    Rect frame{};
    const bool framed = measureDrawnChart(graph, chart, &frame) && frame.w > 0 && frame.h > 0;
    const auto layOut = [&] {
        // A kind that asks for its parameters is computed first when they are
        // chosen, not by the layout.
        const bool inDepth = (chart->kindFlags & kDrawnInDepth) != 0;
        if (framed && wasPie && chart->kind != kPieKind && !asksForParameters(chart))
            layOutFormerPie(graph, chart, frame);
        else if (framed && wasInDepth != inDepth && !asksForParameters(chart))
            layOutChangedChart(graph, chart, wasOnPage, frame);
        else
            fitChangedChart(graph, chart, wasOnPage);
    };
    if (d && d->undoEnabled) {
        const ChartDialogOps* dialogs = getChartDialogOps();
        if (!dialogs || !dialogs->beginChartChange || !dialogs->commitChartChange) return 0;
        ChartTransaction transaction{graph, chart, nullptr, nullptr};
        if (!dialogs->beginChartChange(&transaction) || !transaction.working) return 0;
        if (setupChartKind(kind, transaction.working, nullptr, 0, nullptr, nullptr) == 1) {
            const int16_t committed = dialogs->commitChartChange(&transaction, 0);
            if (committed) {
                markKindChangeParameters(chart);
                layOut();
            }
            return committed;
        }
        dialogs->commitChartChange(&transaction, -1);
        return 0;
    }
    Chart* working = cloneChart(chart, nullptr);
    if (!working) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    // The chart takes the working copy's contents only once the exchange is
    // sure; the copy then holds the old contents, which go with it.
    if (setupChartKind(kind, working, nullptr, 0, nullptr, nullptr) != 1 || !swapCharts(chart, working)) {
        freeChart(working, 1);
        return 1;
    }
    freeChart(working, 1);
    layOut();
    return 1;
}

namespace {

enum class StatisticsKind { descriptive, histogram, summary };

// Copies the selection into a scratch chart, runs the statistics on it and
// releases the scratch chart on every path. The statistics' result.
intptr_t runSelectionStatistics(QplWindow* table, StatisticsKind kind) {
    auto* scratch = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (!scratch) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    ensureColumnRoles(table, 0);
    setPointer(pointershape::wait);
    if (!fillDataStoreFromSelection(table, scratch, 1, 0)) {
        freeChartParts(nullptr, scratch, chartparts::unplaced);
        setPointer(pointershape::arrow);
        return 0;
    }
    const int16_t session = table && table->ownerTag > 0 ? 1 : 0;
    const SelectionStatisticsOps* ops = getSelectionStatisticsOps();
    intptr_t result = 0;
    switch (kind) {
        case StatisticsKind::descriptive:
            if (ops && ops->computeDescriptiveStatistics && ops->computeDescriptiveStatistics(scratch, session))
                result = reinterpret_cast<intptr_t>(scratch->owner);
            break;
        case StatisticsKind::histogram:
            if (ops && ops->computeFrequencyDistribution && ops->computeFrequencyDistribution(scratch, session))
                result = reinterpret_cast<intptr_t>(scratch->owner);
            break;
        case StatisticsKind::summary:
            if (ops && ops->computeStatisticsSummary) result = ops->computeStatisticsSummary(table, scratch, session);
            break;
    }
    freeChartParts(nullptr, scratch, chartparts::unplaced);
    setPointer(pointershape::arrow);
    return result;
}

} // namespace

QplWindow* showSelectionStatistics(QplWindow* table) {
    return reinterpret_cast<QplWindow*>(runSelectionStatistics(table, StatisticsKind::descriptive));
}

QplWindow* showSelectionHistogram(QplWindow* table) {
    return reinterpret_cast<QplWindow*>(runSelectionStatistics(table, StatisticsKind::histogram));
}

int16_t selectionStatisticsText(QplWindow* table) {
    return static_cast<int16_t>(runSelectionStatistics(table, StatisticsKind::summary));
}

namespace {
// Global: the installed statistics and graphics import (seams' tables).
const SelectionStatisticsOps* gStatistics = nullptr;
const GraphicsImportOps* gGraphicsImport = nullptr;
} // namespace

void setSelectionStatisticsOps(const SelectionStatisticsOps* ops) { gStatistics = ops; }
bool offersSelectionStatistics() { return gStatistics && gStatistics->computeDescriptiveStatistics; }
bool offersSelectionHistogram() { return gStatistics && gStatistics->computeFrequencyDistribution; }
const SelectionStatisticsOps* getSelectionStatisticsOps() { return gStatistics; }
void setGraphicsImportOps(const GraphicsImportOps* ops) { gGraphicsImport = ops; }
const GraphicsImportOps* getGraphicsImportOps() { return gGraphicsImport; }
