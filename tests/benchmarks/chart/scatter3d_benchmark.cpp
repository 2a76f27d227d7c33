// A 3-D scatter chart of four sets of 100,000 rows computed whole, as the
// recalculation runs it: markers, drop lines and error bars for every point,
// the axes and the legend. Each run checks its answer outside the timed part:
// every point got its marker, drop line and two error bars, and the data
// store is as it was.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "chart/layout/chartaxes.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/makediagram.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/columntypecounts.h"
#include "chart/render/kindrendering.h"
#include "computedchart.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"
#include "tools/dump/measuringscreen.h"

namespace scatter3d_benchmark {
namespace {

constexpr int32_t kRows = 100'000;
constexpr int32_t kSets = 4;

// Cell of set s (0-based), row r, part 0 X, 1 Y, 2 Z, 3 deviation.
double cellOf(int32_t s, int32_t r, int32_t part) {
    switch (part) {
        case 0: return (r % 997) * 0.1;
        case 1: return 10.0 + s + (r % 991) * 0.05;
        case 2: return (r % 983) * 0.1;
        default: return 0.5 + (r % 7) * 0.1;
    }
}

Chart* scatterChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kRows;
    store.columns = 4 * kSets;
    store.cells = static_cast<double**>(allocMatrix(store.rows + 1, store.columns + 1, sizeof(double)));
    constexpr double kTypes[4] = {2, 1, 3, 4};
    for (int32_t s = 0; s < kSets; ++s)
        for (int32_t part = 0; part < 4; ++part) {
            const int32_t c = 4 * s + part + 1;
            store.cells[0][c] = kTypes[part];
            for (int32_t r = 1; r <= kRows; ++r) store.cells[r][c] = cellOf(s, r, part);
        }
    chart->kind = 4;
    chart->subtype = 7;
    chart->kindFlags = 0x1001;
    chart->previousKindFlags = 0x1001;
    chart->templateCurve.options = 0xC500;
    for (int32_t k = 1; k <= kSets; ++k) {
        chart->slots[k].options = 0xC500; // markers, drop lines, error bars
        chart->slots[k].styleValue = 2000;
        chart->slots[k].line2.width = 10;
        chart->slots[k].line3.width = 10;
    }
    chart->axes[0].originX = chart->axes[0].originY = 2;
    return chart;
}

const char* checkChart(const Chart* chart) {
    int32_t markers = 0, lines = 0;
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        const bool ofSets = p->elementId >= 22 && p->elementId < 22 + kSets;
        const bool ofBars = p->elementId >= 1022 && p->elementId < 1022 + kSets;
        if (primitiveKind(p) == primkind::marker && ofSets) ++markers;
        if (primitiveKind(p) == primkind::line && (ofSets || ofBars)) ++lines;
    }
    if (markers != kSets * kRows) return "not every point got its marker";
    // A drop line and two capped error bars (bar and cap each) per point.
    if (lines < kSets * kRows * 5) return "not every point got its drop line and error bars";
    const ChartDataStore& store = chart->dataStore;
    if (store.rows != kRows || store.columns != 4 * kSets) return "the data store changed";
    for (int32_t s = 0; s < kSets; ++s)
        for (int32_t r = 1; r <= kRows; r += 9973)
            for (int32_t part = 0; part < 4; ++part)
                if (store.cells[r][4 * s + part + 1] != cellOf(s, r, part)) return "a value of the data store changed";
    return nullptr;
}

void drawScatterOfFourHundredThousandPoints(benchmark::State& state) {
    installChartKindRenderers();
    if (!openMeasuringScreen(nullptr)) {
        state.SkipWithError("no screen context to measure labels on");
        return;
    }
    Chart* chart = scatterChart();
    beginChartOutput(chart);
    for (auto _ : state) {
        state.PauseTiming();
        endChartOutput(chart);
        beginChartOutput(chart);
        state.ResumeTiming();
        ColumnTypeCounts counts{};
        counts.y = kSets;
        counts.x = kSets;
        counts.z = kSets;
        counts.dev = kSets;
        const int16_t computed = makeDiagram(nullptr, chart, &counts);
        state.PauseTiming();
        const char* fault = !computed                                 ? "the computation failed"
                            : (chart->stateFlags & chartstate::error) ? "the computation set the error bit"
                                                                      : checkChart(chart);
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    releaseComputedChart(chart);
    closeMeasuringScreen();
    setChartKindOps(nullptr);
    setPolarGridOps(nullptr);
}

} // namespace
} // namespace scatter3d_benchmark

BENCHMARK(scatter3d_benchmark::drawScatterOfFourHundredThousandPoints)->Unit(benchmark::kMillisecond);
