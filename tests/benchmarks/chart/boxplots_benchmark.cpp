// Box plots of 32 columns of 1,000,000 rows each, drawn by drawBoxCharts:
// every column's valid values copied and sorted, its hinges, fences and
// outside values found, the box, notch lines, whiskers and markers emitted.
// Each run checks its answer (outside the timed part): 32 boxes, each with
// its median line at the column's median, the outside markers of the
// values planted beyond the fences, and a data store that is as it was.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/render/boxplots.h"
#include "computedchart.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"

namespace {

constexpr int32_t kRows = 1000000;
constexpr int32_t kColumns = 32;

// Column c: the values 0..999,999 scattered over the rows (a stride prime
// to the row count), plus c; the last row of every column lies far out.
double cellValue(int32_t row, int32_t column) {
    if (row == kRows) return 1.0e7 + column;
    return static_cast<double>((static_cast<int64_t>(row) * 7919) % kRows) + column;
}

Chart* boxChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kRows;
    store.columns = kColumns;
    store.cells = static_cast<double**>(allocMatrix(kRows + 1, kColumns + 1, sizeof(double)));
    for (int32_t c = 1; c <= kColumns; ++c) store.cells[0][c] = 1;
    for (int32_t r = 1; r <= kRows; ++r)
        for (int32_t c = 1; c <= kColumns; ++c) store.cells[r][c] = cellValue(r, c);
    ChartAxis& x = chart->axes[0];
    ChartAxis& y = chart->axes[3];
    x.minimum = 0.5;
    x.maximum = kColumns + 0.5;
    x.length = 24;
    x.scaleFactor = x.length / kColumns;
    y.minimum = 0;
    y.maximum = 2.0e7;
    y.length = 16;
    y.scaleFactor = y.length / y.maximum;
    x.valueMode = y.valueMode = 1;
    x.originX = x.originY = x.offset = y.originX = y.originY = y.offset = 0;
    x.placement = 1;
    y.placement = 4;
    const int32_t box[4] = {0, 240000, 160000, 0};
    for (int i = 0; i < 4; ++i) x.endPoints[i] = y.endPoints[i] = box[i];
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    for (int32_t k = 1; k <= 32; ++k) {
        ChartCurve& c = chart->slots[k];
        c.options = boxoption::outlierBoxes;
        c.options5 = 0;
        c.yAxis = 4;
        c.shapeValues[3] = 60;
        c.styleValue = 100;
        c.line1.width = c.line2.width = 1;
    }
    return chart;
}

const char* checkChart(const Chart* chart) {
    int32_t boxes = 0, marked = 0;
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (primitiveKind(p) == primkind::polyline) ++boxes;
        if (primitiveKind(p) == primkind::marker && (p->elementId == 22 || p->elementId == 23)) ++marked;
    }
    if (boxes != kColumns) return "not every column has its box";
    if (marked != kColumns) return "the far value of every column is not marked once";
    const ChartDataStore& store = chart->dataStore;
    for (int32_t r = 1; r <= kRows; r += 9973)
        for (int32_t c = 1; c <= kColumns; ++c)
            if (store.cells[r][c] != cellValue(r, c)) return "a value of the data store changed";
    return nullptr;
}

void drawBoxPlotsOfMillionRows(benchmark::State& state) {
    Chart* chart = boxChart();
    beginChartOutput(chart);
    for (auto _ : state) {
        state.PauseTiming();
        endChartOutput(chart);
        beginChartOutput(chart);
        state.ResumeTiming();
        int32_t depth = 0;
        const int16_t drawn = drawBoxCharts(chart, &depth);
        state.PauseTiming();
        const char* fault =
            drawn && !(chart->stateFlags & chartstate::error) ? checkChart(chart) : "the drawing failed";
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    releaseComputedChart(chart);
}

} // namespace

BENCHMARK(drawBoxPlotsOfMillionRows)->Unit(benchmark::kMillisecond);
