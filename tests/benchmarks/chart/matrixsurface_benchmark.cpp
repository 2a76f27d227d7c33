// A matrix surface of 500 x 500 heights computed whole, as the
// recalculation runs it, in bands between 20 levels with gradients of 4
// steps, seen in a turned view (the depth axis runs to the left, so the
// strips are drawn in two passes from both ends). Each run checks its
// answer outside the timed part: the chart was computed, every band of the
// surface has polygons, and the data store is as it was.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/makediagram.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/columntypecounts.h"
#include "chart/render/kindrendering.h"
#include "chart/render/surfacestrips.h"
#include "computedchart.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"
#include "tools/dump/measuringscreen.h"

namespace {

constexpr int32_t kRows = 500;
constexpr int32_t kColumns = 500;
constexpr int kLevels = 20;

double height(int32_t row, int32_t column) { return 10 * std::sin(row * 0.02) * std::cos(column * 0.015); }

Chart* surfaceChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kRows + 1; // the last row: the depth coordinates
    store.columns = kColumns;
    store.cells = static_cast<double**>(allocMatrix(store.rows + 1, kColumns + 1, sizeof(double)));
    store.rowNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (store.rows + 1)));
    store.rowNames[store.rows] = static_cast<char*>(allocMem(8));
    std::strcpy(store.rowNames[store.rows], "Depth@Z");
    for (int32_t c = 1; c <= kColumns; ++c) {
        store.cells[0][c] = 1;
        store.cells[store.rows][c] = c * 0.5;
        for (int32_t r = 1; r <= kRows; ++r) store.cells[r][c] = height(r, c);
    }
    chart->kindFlags = 0x05;
    chart->layoutMode = 1;
    // Banded before: the slots keep their styles and gradient steps.
    chart->stateFlags = 0x40000;
    chart->previousKindFlags = 0x05;
    chart->previousStateFlags = 0x40000;
    ChartAxis& x = chart->axes[0];
    x.placement = 1;
    x.minimum = 1;
    x.maximum = kRows;
    x.flags |= 0x08;
    ChartAxis& level = chart->axes[5];
    std::string ticks;
    for (int k = 0; k < kLevels; ++k) ticks += std::to_string(-9.5 + k) + " ";
    level.tickListText = static_cast<char*>(allocMem(static_cast<int32_t>(ticks.size() + 1)));
    std::strcpy(level.tickListText, ticks.c_str());
    level.flags |= 0x200;
    for (int k = 0; k <= 32; ++k) {
        setGradientSteps(&chart->slots[k], 4);
        chart->slots[k].fill2.kind = 1;
        chart->slots[k].fill2.colour =
            ColourRecord{static_cast<int16_t>(k * 7), 0, static_cast<int16_t>(255 - k * 7), 0};
    }
    chart->view.angles[0] = 0.3;
    chart->view.angles[1] = 0.9;
    return chart;
}

const char* checkChart(const Chart* chart) {
    int32_t bands[kLevels + 1] = {};
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        const int32_t band = p->elementId - 22;
        if (primitiveKind(p) == primkind::polygon && band >= 0 && band <= kLevels) ++bands[band];
    }
    for (int k = 1; k < kLevels; ++k)
        if (bands[k] == 0) return "a band between two levels has no polygons";
    const ChartDataStore& store = chart->dataStore;
    if (store.rows != kRows + 1 || store.cells[0][1] != 1) return "the data store changed";
    for (int32_t r = 1; r <= kRows; r += 97)
        for (int32_t c = 1; c <= kColumns; c += 89)
            if (store.cells[r][c] != height(r, c)) return "a value of the data store changed";
    return nullptr;
}

void computeBandedSurface500(benchmark::State& state) {
    installChartKindRenderers();
    if (!openMeasuringScreen(nullptr)) {
        state.SkipWithError("no screen context to measure labels on");
        return;
    }
    Chart* chart = surfaceChart();
    beginChartOutput(chart);
    for (auto _ : state) {
        state.PauseTiming();
        endChartOutput(chart);
        beginChartOutput(chart);
        state.ResumeTiming();
        ColumnTypeCounts counts{};
        const int16_t computed = checkChartColumns(chart, &counts, 0) && makeDiagram(nullptr, chart, &counts);
        state.PauseTiming();
        const char* fault =
            computed && !(chart->stateFlags & chartstate::error) ? checkChart(chart) : "the computation failed";
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    releaseComputedChart(chart);
    closeMeasuringScreen();
    setChartKindOps(nullptr);
}

} // namespace

BENCHMARK(computeBandedSurface500)->Unit(benchmark::kMillisecond);
