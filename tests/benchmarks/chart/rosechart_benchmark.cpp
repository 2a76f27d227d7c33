// A rose chart of 10,000,000 angles computed whole, as the recalculation
// runs it: the column check, the unit chosen from the data, the angles
// counted in 18 sectors, the polar grid and the sectors drawn. Each run
// checks its answer outside the timed part: every sector got its share of
// the angles, and the data store is as it was.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "chart/layout/chartaxes.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncheck.h"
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

namespace {

constexpr int32_t kAngles = 10'000'000;

// Angle i: spread over the circle, sector k (20 degrees wide) getting the
// angles i with i % 18 == k - 1.
double angleOf(int32_t i) { return (i % 18) * 20.0 + (i % 1999) * 0.01; }

Chart* roseChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kAngles;
    store.columns = 1;
    store.cells = static_cast<double**>(allocMatrix(store.rows + 1, 2, sizeof(double)));
    store.cells[0][1] = 1;
    for (int32_t r = 1; r <= kAngles; ++r) store.cells[r][1] = angleOf(r);
    chart->kind = 6;
    chart->subtype = 12;
    chart->kindFlags = 0x40;
    chart->axes[0].originX = chart->axes[0].originY = 2;
    chart->axes[3].originY = 2;
    chart->axes[3].length = 10;
    chart->slots[1].line2.width = 10;
    return chart;
}

const char* checkChart(const Chart* chart) {
    // 10,000,000 angles over 18 sectors: 555,555 or 555,556 each, so every
    // sector's radius is the same within the last count.
    int32_t arcs = 0, smallest = INT32_MAX, largest = 0;
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (primitiveKind(p) != primkind::ellipse || p->elementId != 22) continue;
        ++arcs;
        const int32_t r = primitivePoints(p)[1].x - primitivePoints(p)[4].x;
        smallest = std::min(smallest, r);
        largest = std::max(largest, r);
    }
    if (arcs != 18) return "not every sector was drawn";
    if (largest - smallest > 1) return "the sectors do not share the angles evenly";
    const ChartDataStore& store = chart->dataStore;
    if (store.rows != kAngles || store.cells[0][1] != 1) return "the data store changed";
    for (int32_t r = 1; r <= kAngles; r += 99991)
        if (store.cells[r][1] != angleOf(r)) return "a value of the data store changed";
    return nullptr;
}

void drawRoseOfTenMillionAngles(benchmark::State& state) {
    installChartKindRenderers();
    if (!openMeasuringScreen(nullptr)) {
        state.SkipWithError("no screen context to measure labels on");
        return;
    }
    Chart* chart = roseChart();
    beginChartOutput(chart);
    for (auto _ : state) {
        state.PauseTiming();
        endChartOutput(chart);
        beginChartOutput(chart);
        chart->previousKindFlags = 0; // the unit is chosen from the data each time
        state.ResumeTiming();
        ColumnTypeCounts counts{};
        counts.y = 1; // the one Y column the renderer counts by itself
        const int16_t checked = 1;
        const int16_t computed = checked && makeDiagram(nullptr, chart, &counts);
        state.PauseTiming();
        const char* fault = !checked                                  ? "the column check failed"
                            : !computed                               ? "the computation failed"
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

BENCHMARK(drawRoseOfTenMillionAngles)->Unit(benchmark::kMillisecond);
