#include "chart/layout/makediagram.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/axischain.h"
#include "chart/layout/axisplacement.h"
#include "chart/layout/axisranges.h"
#include "chart/layout/chartaxes.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/columncounts.h"
#include "chart/layout/columntitle.h"
#include "chart/layout/columnroles.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/curvepasses.h"
#include "chart/layout/dataanalysisops.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/extraaxes.h"
#include "chart/layout/featuremasks.h"
#include "chart/layout/kindpresets.h"
#include "chart/layout/layouterror.h"
#include "chart/layout/legendlayout.h"
#include "chart/layout/prepass.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/rowcurves.h"
#include "chart/layout/stackedvalues.h"
#include "chart/layout/valuematrix.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

constexpr uint32_t kMakeDiagramWithDepth = 0x01;
constexpr uint32_t kOneAxisPerCurve = 0x400;
constexpr uint32_t kPolar = 0x800;
constexpr uint32_t kPowerSpectrum = 0x40000 | 0x80000;
constexpr uint32_t kFourier = 0x100000;
constexpr uint32_t kPeriodogram = 0x02000000;
constexpr int16_t kMakeDiagramPolarModes = 0x1fe;
constexpr uint32_t kPolarGridOption = 0x200;
constexpr uint32_t kStatisticsWindow = 0x2000; // options6 of the template
constexpr uint32_t kPassMark = 0x08;           // options5
constexpr int16_t kChartElement = 20000;

// What a computation changed in the data store, undone on every return.
struct DiagramRun {
    Chart* chart;
    ColumnTypeCounts* counts;
    ChartDataStore* storeBeforeAnalysis; // the store before a periodogram
    ChartDataStore* storeBeforeSpectrum; // the store before a spectrum
    bool stacked;
    int16_t* stackedTypes;
    double* rowFactors;
    bool merged;
    int16_t* mergedTypes;
    bool rowNumbers; // layout flag 0x200000 when the spectrum began
};

bool failWithError(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return false;
}

// A copy of the chart's store in *saved; false with the error bit when
// memory ran out.
bool saveStore(Chart* chart, ChartDataStore** saved) {
    *saved = copyDataStore(nullptr, &chart->dataStore, nullptr, 1);
    return *saved || failWithError(chart);
}

// The saved store takes the place of the chart's (whose contents are
// released); the copy's record is released.
void putStoreBack(Chart* chart, ChartDataStore** saved) {
    if (!*saved) return;
    releaseDataStore(&chart->dataStore, 0);
    chart->dataStore = **saved;
    freeMem(*saved);
    *saved = nullptr;
}

// Undoes the changes to the store, the latest first, so that each undo
// meets the store its change left.
void restoreStore(DiagramRun& run) {
    Chart* chart = run.chart;
    putStoreBack(chart, &run.storeBeforeSpectrum);
    if (run.rowNumbers) chart->layoutFlags |= layoutflag::rowNumbers;
    if (run.merged) restoreTopXColumns(chart, run.counts, &run.mergedTypes);
    if (run.stacked) restoreStackedValues(chart, &run.stackedTypes, &run.rowFactors);
    putStoreBack(chart, &run.storeBeforeAnalysis);
}

// The layout flags, the axes in use and the curve count start at 0.
void clearLayoutWords(Chart* chart) {
    chart->layoutFlags = 0;
    chart->bottomXInUse = chart->topXInUse = 0;
    chart->leftYInUse = chart->rightYInUse = 0;
    chart->zInUse = chart->z2InUse = 0;
    chart->layoutCurveCount = 0;
}

// Curves, stacks and column roles (steps up to the data that a spectrum
// replaces). false when the computation ends; *result is its result.
bool prepareMakeDiagramCurves(DiagramRun& run, int16_t* result) {
    Chart* chart = run.chart;
    *result = 0;
    clearLayoutWords(chart);
    countChartCurves(chart, run.counts);
    chart->curveCount = chart->layoutCurveCount;
    refreshChartFeatures(chart, chart->curveCount);
    if (chart->layoutFlags & layoutflag::stacked) {
        if (!prepareStackedValues(chart, run.counts, run.counts->yTotal, &run.stackedTypes, &run.rowFactors)) {
            // An empty cell has been reported: the chart stays empty.
            *result = (chart->stateFlags & chartstate::error) ? 0 : 1;
            return false;
        }
        run.stacked = true;
    }
    if (chart->kindFlags & kMakeDiagramWithDepth) {
        if (!mergeTopXColumns(chart, run.counts, &run.mergedTypes)) return false;
        run.merged = true;
    }
    if (!countAxesInUse(chart, run.counts) || !assignColumnRoles(chart, run.counts)) return false;
    if (chart->kindFlags & (kPowerSpectrum | kFourier)) {
        if (!saveStore(chart, &run.storeBeforeSpectrum)) return false;
        run.rowNumbers = (chart->layoutFlags & layoutflag::rowNumbers) != 0;
        const int16_t done = (chart->kindFlags & kPowerSpectrum) ? computePowerSpectrum(chart, run.storeBeforeSpectrum)
                                                                 : computeFourierTransform(chart);
        if (!done) return failWithError(chart);
    }
    return true;
}

// The category labels of an axis of row numbers, along the bottom axis's
// chain against the Y side in use. Once: the labels are the same for both
// sides, and a second run would draw each of them again.
void drawRowCategoryLabels(Chart* chart) {
    if (!(chart->layoutFlags & layoutflag::rowNumbers)) return;
    if (!chart->leftYInUse && !chart->rightYInUse) return;
    const bool named = (chart->layoutFlags & (layoutflag::columnsAsValues | layoutflag::columnsAsValues2)) != 0;
    char* const* texts = named && chart->dataStore.columnNames ? chart->dataStore.columnNames + 1 : nullptr;
    drawExtraXAxes(chart, 1, texts);
}

// The passes from the axis ranges to the legend.
int16_t drawDiagram(Chart* chart, ColumnTypeCounts* counts, int16_t rescaleX, int16_t rescaleY) {
    ChartAxis* axes = chart->axes;
    ChartAxis& bottom = axes[0];
    applyKindPresets(chart, rescaleY);
    if (!computeAxisRanges(chart, counts, rescaleX, rescaleY, setAxisTitleFromColumn)) return 0;
    snapToHalfUnits(&bottom, static_cast<int16_t>((chart->layoutFlags & layoutflag::rowNumbers) != 0));
    snapToHalfUnits(&axes[19], static_cast<int16_t>((chart->layoutFlags & layoutflag::noZColumns) != 0));
    const bool depth = (chart->kindFlags & kMakeDiagramWithDepth) != 0;
    if (depth) computeChartDepth(chart, &bottom);
    placeAxes(chart);
    checkAxisScales(chart);
    if (!drawChartAxes(chart)) return 0;

    const double chainOffset = std::max(getAxisChainOffset(axes, &axes[0]), getAxisChainOffset(axes, &axes[1]));
    const double originX = bottom.originX, originY = bottom.originY;
    const bool turned = (chart->stateFlags & chartstate::turned) != 0;
    const int32_t firstCurvePrimitive = turned ? countRecords(chart->primitives, 0) + 1 : 0;
    int32_t depthShift = 0;
    if (depth) {
        setDrawFlags(chart, 4);
        depthShift = -toDrawingCoord(chart, axes[19].length);
    } else {
        setDrawFlags(chart, 0x400);
    }
    if (!drawChartCurves(chart, &bottom, &depthShift)) return 0;
    // Polar charts carry their grid, or without it their axes, below and
    // above the curves.
    if ((bottom.valueMode & kMakeDiagramPolarModes) && (chart->kindFlags & kPolar)) {
        if (chart->templateCurve.options & kPolarGridOption)
            drawPolarGrid(chart);
        else
            drawPolarAxes(chart);
    }
    for (ChartCurve& curve : chart->slots) curve.options5 &= ~kPassMark;
    if (turned && !(chart->stateFlags & chartstate::error))
        rotatePrimitivesAbout(chart, firstCurvePrimitive, originX, originY, chainOffset);
    drawRowCategoryLabels(chart);
    if (!commitAxisObjects(chart, 4, 5) || (chart->stateFlags & chartstate::error)) return 0;
    shiftPolarAxes(chart);
    if ((chart->templateCurve.options6 & kStatisticsWindow) && chart->statisticsText &&
        !showChartStatisticsWindow(chart))
        return 0;
    if (!(chart->kindFlags & kOneAxisPerCurve))
        buildLegend(chart, 1, (chart->layoutFlags & layoutflag::columnsAsValues) ? 2 : chart->curveCount);
    freeMem(chart->statisticsText);
    chart->statisticsText = nullptr;
    setDrawFlags(chart, 4);
    registerElement(chart, kChartElement, 0, 0, 0, 0);
    return 1;
}

// A value that is not finite (minus infinity, not a number: a damaged or
// crafted file holds them) is a missing value to every pass, as plus
// infinity, the marker of an empty cell, already is.
void markNonFiniteCellsMissing(ChartDataStore& store) {
    if (!store.cells) return;
    for (int32_t r = 0; r <= store.rows; ++r)
        for (int32_t c = 0; c <= store.columns; ++c)
            if (!std::isfinite(store.cells[r][c])) store.cells[r][c] = kMissingValue;
}

// The passes and renderers work on a copy of the store: cells a log axis
// cannot show are left out, rows are sorted, analyses replace the data, a
// chart drawn by rows turns it.
// The user's store, its order and its row names stay untouched, in memory
// and in the file; the copy is released on every way out.
class WorkingStore {
public:
    explicit WorkingStore(Chart* chart) : chart_(chart), users_(chart->dataStore) {
        ChartDataStore* copy = copyDataStore(nullptr, &users_, nullptr, 1);
        if (!copy) return;
        chart->dataStore = *copy;
        freeMem(copy);
        markNonFiniteCellsMissing(chart->dataStore);
        ready_ = true;
    }
    WorkingStore(const WorkingStore&) = delete;
    WorkingStore& operator=(const WorkingStore&) = delete;
    ~WorkingStore() {
        if (!ready_) return;
        releaseDataStore(&chart_->dataStore, 0);
        chart_->dataStore = users_;
    }
    bool ready() const { return ready_; }

private:
    Chart* chart_;
    ChartDataStore users_;
    bool ready_ = false;
};

// The computation on the chart's working store.
int16_t computeOnWorkingStore(void* window, Chart* chart, ColumnTypeCounts* counts) {
    const int16_t dispatched = dispatchChartKind(window, chart, counts);
    if (dispatched < kStandardChartKind) return dispatched;

    DiagramRun run{.chart = chart, .counts = counts};
    int16_t result = 0;
    if (chart->kindFlags & kPeriodogram) {
        if (!saveStore(chart, &run.storeBeforeAnalysis)) return 0;
        if (!computePeriodogram(chart, counts)) {
            failWithError(chart);
            restoreStore(run);
            return 0;
        }
    }
    int16_t rescaleX = 0, rescaleY = 0;
    try {
        if (prepareChart(chart, &rescaleX, &rescaleY) && prepareMakeDiagramCurves(run, &result))
            result = drawDiagram(chart, counts, rescaleX, rescaleY);
    } catch (const ChartLayoutError&) {
        // A kernel met what would have trapped (an axis of equal limits).
        showMessage(ids::analysis::floatError, 1);
        failWithError(chart);
        result = 0;
    }
    restoreStore(run);
    return result;
}

} // namespace

int16_t makeDiagram(void* window, Chart* chart, ColumnTypeCounts* counts) {
    setPrimitiveLevel(chart, 255);
    WorkingStore working(chart);
    if (!working.ready()) {
        failWithError(chart);
        return 0;
    }
    if (!arrangeMatrixWorkingStore(chart, counts) || (drawsRowCurves(chart) && !turnStoreToRowCurves(chart))) {
        failWithError(chart);
        return 0;
    }
    return computeOnWorkingStore(window, chart, counts);
}
