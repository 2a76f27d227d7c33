// The per-curve analysis of a line chart of 1,000,000 points: smoothed by
// Savitzky-Golay (width 17, order 4) with a marker at every tenth point,
// beside the same chart drawn as a plain line, in the same run. Each run
// checks its answer outside the timed part: the smoothed line holds every
// point, the markers are every tenth point, and the data store is as it
// was.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "analysis/chart/curveanalysis.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/columncounts.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/makediagram.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/render/curverendering.h"
#include "computedchart.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"
#include "tools/dump/measuringscreen.h"

namespace {

constexpr int32_t kPoints = 1000000;
constexpr uint32_t kJoinedLine = 0x100001;
constexpr uint32_t kSavitzkyGolay = 0x80000000;
constexpr uint32_t kMarkers = 0x8000;

double valueAt(int32_t row) { return std::sin(row * 0.0007) + 0.1 * std::sin(row * 0.37); }

Chart* curveChart(bool analysed) {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kPoints;
    store.columns = 2;
    store.cells = static_cast<double**>(allocMatrix(kPoints + 1, 3, sizeof(double)));
    store.columnInfo = static_cast<ChartColumnInfo*>(allocMem(sizeof(ChartColumnInfo) * 2));
    std::memset(store.columnInfo, 0, sizeof(ChartColumnInfo) * 2);
    store.cells[0][1] = columnX;
    store.cells[0][2] = columnY;
    store.columnInfo[0].curveGroup = 1;
    store.columnInfo[1].curveGroup = 1;
    for (int32_t r = 1; r <= kPoints; ++r) {
        store.cells[r][1] = r;
        store.cells[r][2] = valueAt(r);
    }
    ChartCurve& c = chart->slots[1];
    c.options = kJoinedLine;
    if (analysed) {
        c.options |= kSavitzkyGolay | kMarkers;
        c.curveValue = 17;
        setSmoothingParameter(&c, 4);
        c.styleValue = 150;
        c.styleWord = 1;
        c.line1.width = 1;
    }
    chart->kind = chartKindLine;
    chart->kindFlags = 0x8000;
    chart->layoutMode = 1;
    return chart;
}

const char* checkChart(const Chart* chart, bool analysed) {
    int64_t linePoints = 0, markers = 0;
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (p->elementId != 22) continue;
        if (primitiveKind(p) == primkind::polyline || primitiveKind(p) == primkind::polygon)
            linePoints += p->pointCount;
        if (primitiveKind(p) == primkind::marker) ++markers;
    }
    if (linePoints < kPoints) return "the line does not hold every point";
    // Every tenth point, but for the few whose marker would stand on the
    // plot's top or bottom edge (the curve's extremes), which the marker
    // emitter leaves out.
    const int64_t wanted = analysed ? kPoints / 10 : 0;
    if (markers > wanted || markers < wanted - wanted / 1000) {
        static char text[80];
        std::snprintf(text, sizeof text, "%lld markers, not every tenth point", static_cast<long long>(markers));
        return text;
    }
    const ChartDataStore& store = chart->dataStore;
    for (int32_t r = 1; r <= kPoints; r += 997)
        if (store.cells[r][2] != valueAt(r) || store.cells[r][1] != r) return "the data store changed";
    return nullptr;
}

void runCurveChart(benchmark::State& state, bool analysed) {
    installCurveRenderers();
    analysis::installCurveAnalysis();
    if (!openMeasuringScreen(nullptr)) {
        state.SkipWithError("no screen context to measure labels on");
        return;
    }
    Chart* chart = curveChart(analysed);
    beginChartOutput(chart);
    // The first computation gives the new curve the presets of its kind (its
    // marker interval among them); the interval is set afterwards, as the
    // user sets it on a drawn chart.
    ColumnTypeCounts first{};
    if (!checkChartColumns(chart, &first, 0) || !makeDiagram(nullptr, chart, &first)) {
        state.SkipWithError("the first computation failed");
        releaseComputedChart(chart);
        closeMeasuringScreen();
        return;
    }
    if (analysed) setMarkerInterval(&chart->slots[1], 9);
    for (auto _ : state) {
        state.PauseTiming();
        endChartOutput(chart);
        beginChartOutput(chart);
        state.ResumeTiming();
        ColumnTypeCounts counts{};
        const int16_t computed = checkChartColumns(chart, &counts, 0) && makeDiagram(nullptr, chart, &counts);
        state.PauseTiming();
        const char* fault = computed && !(chart->stateFlags & chartstate::error) ? checkChart(chart, analysed)
                                                                                 : "the computation failed";
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    releaseComputedChart(chart);
    closeMeasuringScreen();
}

void smoothedCurveWithMarkersOfMillionPoints(benchmark::State& state) { runCurveChart(state, true); }
void plainLineOfMillionPoints(benchmark::State& state) { runCurveChart(state, false); }

} // namespace

BENCHMARK(smoothedCurveWithMarkersOfMillionPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(plainLineOfMillionPoints)->Unit(benchmark::kMillisecond);
