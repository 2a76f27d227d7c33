// The recalculation driver: recomputes the charts of one graph window one
// after the other, replaces their part elements and repaints what they
// covered before and after.
#include "chart/model/chartrecalc.h"

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/columntypecounts.h"
#include "chart/model/kindchangeparameters.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/pointers.h"
#include "framework/windows/windowlist.h"
#include "graph/model/graphdocument.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

// stateFlags requests that hold for one computation.
constexpr uint32_t kOneComputationRequests = chartstate::takeTableTitles | chartstate::rescaleX | chartstate::rescaleY |
                                             chartstate::rescaleZ | chartstate::namesFromColumns;
// stateFlags of the template road, cleared after a successful computation.
constexpr uint32_t kTemplateRoad = chartstate::refilledFromTemplate | chartstate::rolesFromAddedFile;
constexpr uint32_t kErrors = chartstate::error | chartstate::overflow;
// kindFlags that ask the user for parameters, with their requests.
constexpr uint32_t kSpectrumKind = 0x40000;
constexpr uint32_t kSpectrumKind2 = 0x80000;
constexpr uint32_t kPeriodogramKind = 0x2000000;
constexpr int32_t kSpectrumRequest = 286;
constexpr int32_t kSpectrumRequest2 = 287;
constexpr int32_t kPeriodogramRequest = 288;
// options5 of the slots: the curve writes into the results table.
constexpr uint32_t kResultColumns = 0x1000000;
// layoutWord bit 0: the depth ordering met more points than it handles.
constexpr int16_t kTooManyPoints = 0x01;
constexpr int32_t kDepthOrderLimit = 2048;

Chart* chartAt(const DynArray* list, int32_t i) { return static_cast<Chart*>(getArrayPtr(list, i)); }

bool belongsToDocument(const GraphDocument* d, const Chart* chart) {
    if (!d) return false;
    for (int32_t i = 0; i < d->charts.count; ++i)
        if (chartAt(&d->charts, i) == chart) return true;
    return false;
}

// Marks the document as computing while it lives.
class ComputationMark {
public:
    explicit ComputationMark(GraphDocument* d) : d_(d) {
        if (d_) beginChartComputation(d_);
    }
    ~ComputationMark() {
        if (d_) endChartComputation(d_);
    }
    ComputationMark(const ComputationMark&) = delete;
    ComputationMark& operator=(const ComputationMark&) = delete;

private:
    GraphDocument* d_;
};

// Whether the chart is given up after its computation failed: its first
// computation, and no document holds it yet (a chart read from a file
// belongs to its document like a computed one).
bool isGivenUp(QplWindow* window, const Chart* chart) {
    return chart->previousStateFlags == 0 && !belongsToDocument(chartDocumentOf(window), chart);
}

bool giveUpNewChart(QplWindow* window, Chart* chart, ChartFate* fate) {
    if (!isGivenUp(window, chart)) return false;
    freeChartParts(window, chart, chartparts::unplaced);
    if (fate) *fate = ChartFate::released;
    return true;
}

// A new chart whose computation ended with errors: the errors are reported
// first (by the job, or here without one).
void giveUpAfterReport(QplWindow* window, Chart* chart, ChartFate* fate) {
    if (!isGivenUp(window, chart)) return;
    if (fate) {
        *fate = ChartFate::releaseAfterReport;
        return;
    }
    reportErrorsOf(chart);
    freeChartParts(window, chart, chartparts::unplaced);
}

// The request that asks the user for the chart's parameters; 0 for none.
int32_t parameterRequest(const Chart* chart) {
    if (chart->kindFlags & kSpectrumKind) return kSpectrumRequest;
    if (chart->kindFlags & kSpectrumKind2) return kSpectrumRequest2;
    if (chart->kindFlags & kPeriodogramKind) return kPeriodogramRequest;
    return 0;
}

// The oversampling factor of the periodogram (barFactor, shapeValues[12]) of
// the template and every slot set to 1.
void resetPeriodogramOversampling(Chart* chart) {
    constexpr int kOversampling = 12;
    chart->templateCurve.shapeValues[kOversampling] = 1.0;
    for (ChartCurve& slot : chart->slots) slot.shapeValues[kOversampling] = 1.0;
}

void releasePointBuffer(Chart* chart) {
    freeMem(chart->points);
    chart->points = nullptr;
    chart->pointCount = 0;
    chart->pointCapacity = 0;
}

// The results table shows what the computation wrote; the curves stop
// writing into it.
void finishResultTable(Chart* chart) {
    showChartResultTable(chart->resultTable);
    chart->stateFlags &= ~chartstate::resultsToTable;
    chart->templateCurve.options5 &= ~kResultColumns;
    for (int i = 1; i < kChartSlotCount; ++i) chart->slots[i].options5 &= ~kResultColumns;
    chart->resultTable = nullptr;
}

// What the chart was computed with, for the next derivation.
void rememberComputation(Chart* chart) {
    chart->templateCurve.options2 = chart->templateCurve.options;
    for (ChartCurve& slot : chart->slots) slot.options2 = slot.options;
    chart->previousKindFlags = chart->kindFlags;
    chart->previousStateFlags = chart->stateFlags;
    chart->previousSubtype = chart->subtype;
    chart->previousLayoutMode = chart->layoutMode;
    chart->stateFlags &= ~kTemplateRoad;
}

// The union of the bounds of the listed charts' part groups.
Rect unionChartBounds(GraphDocument* d, const DynArray& charts) {
    Rect area{0, 0, 0, 0};
    if (!d) return area;
    for (int32_t i = 0; i < charts.count; ++i) {
        Rect bounds;
        getChartBounds(d, chartAt(&charts, i), &bounds);
        extendRect(&area, bounds);
    }
    return area;
}

void releaseCompletion(ChartCompletion* completion) { freeMem(completion); }

} // namespace

void updateCharts(QplWindow* window, Chart* chart, const DynArray* list, ChartCompletion* completion, int32_t how) {
    GraphDocument* d = chartDocumentOf(window);
    if (!chart && !list) {
        releaseCompletion(completion);
        return;
    }
    if (isComputingCharts(d)) {
        // A message pumped by a running computation of this document asks
        // for another: the running one holds working copies of its charts'
        // data and half-made output, so this one is refused.
        releaseCompletion(completion);
        soundWarningTone();
        return;
    }
    auto* job = static_cast<ChartRecalcJob*>(allocMem(sizeof(ChartRecalcJob)));
    if (!job) {
        releaseCompletion(completion);
        alertMessage(ids::graph::outOfMemory);
        return;
    }
    job->window = window;
    job->completion = completion;
    job->askParameters = how != kRecomputeKeepingParameters;
    initArray(&job->charts, sizeof(Chart*));
    const bool listed = list ? copyArray(&job->charts, list) != 0 : appendArrayItem(&job->charts, &chart) != 0;
    if (!listed) {
        releaseCompletion(completion);
        freeMem(job);
        alertMessage(ids::graph::outOfMemory);
        return;
    }
    setPointer(pointershape::wait);
    {
        const ComputationMark computing(d);
        Rect area = unionChartBounds(d, job->charts);
        recomputeChartList(job);
        extendRect(&area, unionChartBounds(d, job->charts));
        if (d && area.w > 0 && area.h > 0) invalidateChartArea(d, area);
    }
    freeArray(&job->charts);
    freeMem(job);
    if (window) updateWindowMenus(window);
    setPointer(pointershape::arrow);
}

void recomputeChartList(ChartRecalcJob* job) {
    Chart* afterReport = nullptr;
    for (int32_t i = 0; i < job->charts.count;) {
        ChartFate fate = ChartFate::kept;
        Chart* chart = chartAt(&job->charts, i);
        if (!chart) {
            deleteArrayItem(&job->charts, i);
            continue;
        }
        const int16_t ok = recomputeChart(job->window, chart, &fate, job->askParameters);
        // A released chart is gone: nothing after this may read it.
        if (fate == ChartFate::released)
            deleteArrayItem(&job->charts, i);
        else
            ++i;
        if (fate == ChartFate::releaseAfterReport) afterReport = chart;
        if (!ok) break;
    }
    if (ChartCompletion* completion = job->completion) {
        job->completion = nullptr;
        if (completion->function)
            completion->function(completion->arguments[0], completion->arguments[1], completion->arguments[2],
                                 completion->arguments[3]);
        releaseCompletion(completion);
    }
    reportChartErrors(job);
    if (afterReport) {
        for (int32_t i = 0; i < job->charts.count; ++i)
            if (chartAt(&job->charts, i) == afterReport) {
                deleteArrayItem(&job->charts, i);
                break;
            }
        freeChartParts(job->window, afterReport, chartparts::unplaced);
    }
}

void beginComputationReports(Chart* chart, bool quiet) {
    chart->quietReports = quiet;
    chart->fewPointsReported = false;
}

void endComputationReports(Chart* chart) { chart->quietReports = false; }

int16_t recomputeChart(QplWindow* window, Chart* chart, ChartFate* fate, bool askParameters) {
    if (fate) *fate = ChartFate::kept;
    const bool withKindChange = takeKindChangeParameters(chart);
    deriveKindFlags(chart);
    ColumnTypeCounts counts{};
    GraphDocument* d = chartDocumentOf(window);
    if (!checkChartColumnsFor(chart, &counts)) {
        // A chart that stays keeps no drawing of data it cannot show.
        if (!giveUpNewChart(window, chart, fate) && d) removeChartElements(d, chart);
        return 0;
    }
    if (!initComputation(chart)) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    if (!sizePlaces(chart)) {
        endComputation(chart);
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    if (chart->stateFlags & chartstate::resultsToTable) {
        void* table = openChartResultTable();
        if (!table) {
            endComputation(chart);
            return 0;
        }
        chart->resultTable = table;
        chart->resultColumn = 0;
    }
    // A chart that has just become a periodogram starts without
    // oversampling, before its dialog may choose one.
    if ((chart->kindFlags & kPeriodogramKind) && chart->kindFlags != chart->previousKindFlags)
        resetPeriodogramOversampling(chart);
    if (const int32_t request = askParameters ? parameterRequest(chart) : 0; request != 0) {
        // The parameters of a kind just given go into the kind's own undo
        // step: one undo takes back kind and parameters together.
        const int16_t undo = d ? d->undoEnabled : 0;
        if (withKindChange && d) d->undoEnabled = 0;
        const bool chosen = window && sendWindowMessage(window, request, reinterpret_cast<intptr_t>(chart), 0) != 0;
        if (d) d->undoEnabled = undo;
        if (!chosen) {
            endComputation(chart);
            return 0;
        }
    }
    // The drawing goes only once the parameters are chosen: a cancelled
    // dialog leaves the chart on the page as it was.
    chart->workWord = d ? getEnclosingGroup(d, chart) : 0;
    chart->currentElement = d ? removeChartElements(d, chart) : 0;

    releasePointBuffer(chart);
    // The error bits tell of this computation only.
    chart->stateFlags &= ~kErrors;
    beginComputationReports(chart, !askParameters);
    const int16_t ok = computeDiagram(window, chart, &counts);
    endComputationReports(chart);
    releasePointBuffer(chart);
    chart->version = kChartRecordVersion;
    chart->stateFlags &= ~kOneComputationRequests;

    if (chart->stateFlags & kErrors) {
        endComputation(chart);
        giveUpAfterReport(window, chart, fate);
        return 0;
    }
    if (!ok) {
        endComputation(chart);
        giveUpNewChart(window, chart, fate);
        return 0;
    }
    if (chart->stateFlags & chartstate::resultsToTable) finishResultTable(chart);
    const int16_t built =
        buildChartElements(window, chart, chart->currentElement, static_cast<int16_t>(chart->workWord));
    endComputation(chart);
    if (!built && isGivenUp(window, chart)) {
        // A new chart whose output the document refused belongs to nobody:
        // it is reported and released.
        if (!(chart->stateFlags & kErrors)) chart->stateFlags |= chartstate::error;
        giveUpAfterReport(window, chart, fate);
        return 0;
    }
    rememberComputation(chart);
    return 1;
}

bool asksForParameters(const Chart* chart) { return parameterRequest(chart) != 0; }

void reportChartErrors(ChartRecalcJob* job) {
    for (int32_t i = 0; i < job->charts.count; ++i) reportErrorsOf(chartAt(&job->charts, i));
}

void reportErrorsOf(Chart* chart) {
    if (chart->stateFlags & chartstate::overflow) alertMessage(ids::analysis::coordinateOverflow);
    if (chart->stateFlags & chartstate::error) alertMessage(ids::graph::outOfMemory);
    if (chart->layoutWord & kTooManyPoints) {
        showMessage(ids::analysis::tooManyDepthPoints, 1, kDepthOrderLimit);
        chart->layoutWord &= static_cast<int16_t>(~kTooManyPoints);
    }
}
