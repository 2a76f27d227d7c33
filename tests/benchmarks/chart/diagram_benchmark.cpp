// The computation of a line chart of four curves over 1,000,000 rows, as the
// recalculation runs it: the column check, then the whole computation.
// Each run checks its answer (outside the timed part): the chart was
// computed, the bottom axis covers the X values, the left axis the Y values
// of all four curves with a tick step, each curve was drawn as a line of
// every row, and the data store is as it was. The curves are drawn by the
// renderers the program installs, and labels are measured on the screen
// context chartdump measures on, so the tick steps are the program's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "analysis/chart/curveanalysis.h"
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

constexpr int32_t kRows = 1000000;
constexpr int32_t kCurves = 4;

double cellValue(int32_t row, int32_t curve) { return curve * 10.0 + std::sin(row * 0.001 * curve); }

Chart* lineChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kRows;
    store.columns = kCurves + 1;
    store.cells = static_cast<double**>(allocMatrix(kRows + 1, kCurves + 2, sizeof(double)));
    store.columnInfo = static_cast<ChartColumnInfo*>(allocMem(sizeof(ChartColumnInfo) * (kCurves + 1)));
    std::memset(store.columnInfo, 0, sizeof(ChartColumnInfo) * (kCurves + 1));
    // The X column belongs to the first curve, Y column c to curve c.
    store.cells[0][1] = columnX;
    store.columnInfo[0].curveGroup = 1;
    for (int32_t c = 1; c <= kCurves; ++c) {
        store.cells[0][c + 1] = columnY;
        store.columnInfo[c].curveGroup = static_cast<int16_t>(c);
    }
    for (int32_t r = 1; r <= kRows; ++r) {
        store.cells[r][1] = r;
        for (int32_t c = 1; c <= kCurves; ++c) store.cells[r][c + 1] = cellValue(r, c);
    }
    for (int32_t c = 1; c <= kCurves; ++c) chart->slots[c].options = 0x100001; // drawn as joined lines
    chart->kind = chartKindLine;
    chart->kindFlags = 0x8000;
    chart->layoutMode = 1;
    return chart;
}

// Whether the computation kept its promises.
const char* checkChart(const Chart* chart) {
    const ChartAxis& x = chart->axes[0];
    const ChartAxis& y = chart->axes[3];
    if (chart->layoutCurveCount != kCurves) return "not every curve was counted";
    if (x.values[0] != 1 || x.values[1] != kRows) return "the bottom axis does not cover the X values";
    if (x.minimum > 1 || x.maximum < kRows) return "the bottom axis limits leave out X values";
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (int32_t r = 1; r <= kRows; ++r) {
        for (int32_t c = 1; c <= kCurves; ++c) {
            low = std::fmin(low, cellValue(r, c));
            high = std::fmax(high, cellValue(r, c));
        }
    }
    if (y.values[0] != low || y.values[1] != high) return "the left axis does not cover the Y values";
    if (!(x.majorStep > 0) || !(y.majorStep > 0)) return "an axis has no tick step";
    // Every curve's line holds every row, in as many pieces as it takes.
    int64_t linePoints[kCurves + 1] = {};
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        const int32_t curve = p->elementId - 21;
        if ((primitiveKind(p) == 5 || primitiveKind(p) == 7) && curve >= 1 && curve <= kCurves)
            linePoints[curve] += p->pointCount;
    }
    for (int32_t c = 1; c <= kCurves; ++c)
        if (linePoints[c] < kRows) return "a curve was not drawn as a line through every row";
    const ChartDataStore& store = chart->dataStore;
    if (store.rows != kRows || store.cells[0][1] != static_cast<double>(columnX)) return "the data store changed";
    for (int32_t r = 1; r <= kRows; r += 9973)
        for (int32_t c = 1; c <= kCurves; ++c)
            if (store.cells[r][c + 1] != cellValue(r, c)) return "a value of the data store changed";
    return nullptr;
}

void computeLineChartOfMillionRows(benchmark::State& state) {
    installCurveRenderers();
    analysis::installCurveAnalysis();
    if (!openMeasuringScreen(nullptr)) {
        state.SkipWithError("no screen context to measure labels on");
        return;
    }
    Chart* chart = lineChart();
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
}

} // namespace

BENCHMARK(computeLineChartOfMillionRows)->Unit(benchmark::kMillisecond);
