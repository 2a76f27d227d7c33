// The graph window's chart commands.
#include "chart/model/chartcommands.h"

#include "chart/model/chart.h"
#include "chart/model/chartcollect.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/diagramchange.h"
#include "chart/model/kindentries.h"
#include "chart/model/linkedtables.h"
#include "chart/model/linkset.h"
#include "framework/base/dynarray.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/graphdocument.h"
#include "framework/windows/window.h"

namespace {

constexpr int16_t kRecalculate = 137;
constexpr int16_t kSettings = 156;
constexpr int16_t kFirstTitle = 20001;
constexpr uint32_t kResultsRequest = chartstate::resultsToTable;
constexpr uint32_t kCurveResults = 0x1000000; // ChartCurve::options5

// The table is fetched anew for each use and may be null, so callers test both the table and the
// slot before a call.
const ChartDialogOps* dialogs() { return getChartDialogOps(); }

// The charts a command other than 137 takes: those with a selected part,
// else the document's only chart. False (the list emptied) when there is
// neither, or memory ran out.
bool collectCommandCharts(GraphDocument* d, DynArray* charts) {
    if (!collectSelectedCharts(d, charts)) return false;
    if (charts->count > 0) return true;
    // The fallback needs exactly one chart. With three charts and no selected part the collection
    // succeeds, but the count is 3, so the list is freed and the command is refused.
    if (collectCharts(d, charts) && charts->count == 1) return true;
    freeArray(charts);
    return false;
}

// The command on one chart: non-zero when it changed the chart.
int32_t runOnChart(QplWindow* view, Chart* chart, int16_t command) {
    const ChartDialogOps* ops = dialogs();
    // Kind commands are recognised first; a result of 0 means that the command is no kind command
    // and goes on to the switch.
    if (const int16_t kind = kindOfChartCommand(command)) return changeChartKind(view, chart, kind);
    switch (command) {
        case 153: return ops && ops->editChartTitle ? ops->editChartTitle(view, chart, kFirstTitle) : 0;
        case 154: return ops && ops->editChartLettering ? ops->editChartLettering(view, chart) : 0;
        case 155: return ops && ops->editCurveLettering ? ops->editCurveLettering(view, chart, 0) : 0;
        case kSettings: return ops && ops->editCurveProperties ? ops->editCurveProperties(view, chart, 0) : 0;
        case 158: return flagChartCurves(view, chart, 0);
        case 165: return openLinkedTables(view, 0);
        // An unknown command reports no change, so runOnCharts drops the chart from the list and
        // nothing is recalculated for it.
        default: return 0;
    }
}

// The charts re-read from their linked tables and recalculated as one
// undoable change.
int32_t recalculateCharts(QplWindow* view, GraphDocument* d, DynArray* charts) {
    // With no selected part this takes all charts that have parts, unlike the other commands,
    // which accept only a single chart.
    if (charts->count == 0 && !collectCharts(d, charts)) return 0;
    if (charts->count == 0) return 1;
    DiagramChange change{};
    if (!beginDiagramChange(view, &change, charts)) return 0;
    for (int32_t i = 0; i < charts->count; ++i) {
        auto* chart = static_cast<Chart*>(getArrayPtr(charts, i));
        // The fit work words are reset only for a chart whose refresh succeeded. The change is
        // committed in either case, so one chart that fails does not hold back the others.
        if (refreshChartForRecalc(view, chart)) clearFitWorkWords(chart);
    }
    return commitDiagramChange(view, &change, 0);
}

// The command on each chart, its outline shown on the page meanwhile; the
// charts it changed stay in the list.
void runOnCharts(QplWindow* view, GraphDocument* d, DynArray* charts, int16_t command) {
    // The index moves on only past a chart that stays. With charts A, B and C where B is
    // unchanged, B is deleted at index 1, C is then handled at index 1, and A and C remain.
    for (int32_t i = 0; i < charts->count;) {
        auto* chart = static_cast<Chart*>(getArrayPtr(charts, i));
        getChartBounds(d, chart, &d->dragFeedback);
        // No outline is drawn without a view, a drawing context or a rectangle with extent, and
        // getChartBounds leaves an empty rectangle when it finds no bounds.
        const bool shown = d->viewVgc && view && d->dragFeedback.w > 0 && d->dragFeedback.h > 0;
        if (shown) {
            setVisibleArea(d, view->view);
            drawTrackingRect(d->viewVgc, d->dragFeedback);
        }
        const int32_t changed = runOnChart(view, chart, command);
        // The second drawing call pairs with the first, so it depends on the same flag. The view
        // is asked for its document again because the command ran in between.
        if (shown && chartDocumentOf(view) == d) {
            setVisibleArea(d, view->view);
            drawTrackingRect(d->viewVgc, d->dragFeedback);
        }
        if (changed)
            ++i;
        else
            deleteArrayItem(charts, i);
    }
}

} // namespace

int16_t chartKindOfCommand(int16_t command) { return kindOfChartCommand(command); }

bool offersChartCommand(int16_t command) {
    const ChartDialogOps* ops = dialogs();
    switch (command) {
        case 153: return ops && ops->editChartTitle;
        case 154: return ops && ops->editChartLettering;
        case 155: return ops && ops->editCurveLettering;
        case kSettings: return ops && ops->editCurveProperties && ops->offersCurveProperties;
        default: return true;
    }
}

bool chartCommandApplies(QplWindow* view, int16_t command) {
    if (command != kSettings) return true;
    if (!offersChartCommand(command)) return false;
    GraphDocument* d = chartDocumentOf(view);
    if (!d) return false;
    DynArray charts{};
    initArrayStep(&charts, sizeof(Chart*), 4);
    bool applies = false;
    if (collectCommandCharts(d, &charts)) {
        const ChartDialogOps* ops = dialogs();
        // The table needs no null test here, since offersChartCommand has already confirmed it and
        // its offersCurveProperties slot. The loop stops at the first chart that applies.
        for (int32_t i = 0; i < charts.count && !applies; ++i)
            applies = ops->offersCurveProperties(view, static_cast<Chart*>(getArrayPtr(&charts, i)), 0);
    }
    freeArray(&charts);
    return applies;
}

int32_t runChartCommand(QplWindow* view, int16_t command) {
    GraphDocument* d = chartDocumentOf(view);
    if (!d) return 0;
    DynArray charts{};
    initArrayStep(&charts, sizeof(Chart*), 4);
    // Recalculation has its own path because it chooses its charts differently and runs inside a
    // DiagramChange, whose commit gives the result.
    if (command == kRecalculate) {
        const int32_t result = collectSelectedCharts(d, &charts) ? recalculateCharts(view, d, &charts) : 0;
        freeArray(&charts);
        return result;
    }
    if (!collectCommandCharts(d, &charts)) {
        freeArray(&charts);
        return 0;
    }
    runOnCharts(view, d, &charts, command);
    // Only the charts that runOnCharts left in the list are updated; if none changed, the update
    // is skipped and the command still returns 1.
    if (charts.count > 0) updateCharts(view, nullptr, &charts, nullptr, 1);
    freeArray(&charts);
    // Clears the rectangle that runOnCharts left in the document while showing the outlines.
    d->dragFeedback = Rect{0, 0, 0, 0};
    return 1;
}

// The return value 1 makes runOnCharts keep the chart, so the update that follows in
// runChartCommand can act on the request.
int16_t flagChartCurves(QplWindow*, Chart* chart, int16_t curve) {
    if (!chart) return 0;
    chart->stateFlags |= kResultsRequest;
    // Zero or a negative number addresses the template and every slot from 1 up. A number of
    // kChartSlotCount or more marks no curve, though the request on the chart itself is set.
    if (curve <= 0) {
        chart->templateCurve.options5 |= kCurveResults;
        for (int n = 1; n < kChartSlotCount; ++n) chart->slots[n].options5 |= kCurveResults;
    } else if (curve < kChartSlotCount) {
        chart->slots[curve].options5 |= kCurveResults;
    }
    return 1;
}
