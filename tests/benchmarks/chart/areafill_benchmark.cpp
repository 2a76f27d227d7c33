// Filled areas of long curves: a pair of 10,000-point curves crossing 1,000
// times filled between them (fillCurvePairs: the regions cut at every
// crossing), on an X axis running up (argument 0) and down (1), and three stacked areas of 1,000,000 rows (collected,
// filled as strips, outlined). Each run checks its answer outside the timed part: 1,001 regions alternating between the
// two fills, the regions' areas adding up to the area between the curves; the stacked areas drawn as strips of every
// row interval inside the plot, and the data store as it was.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/render/pairfill.h"
#include "chart/render/stackedareas.h"
#include "computedchart.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"

namespace {

// X in column 1, then one column per curve; axes 1 and 4 over 0..10 on
// 10 cm from (2, 2) cm.
Chart* areaChart(int32_t rows, int32_t curves) {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = rows;
    store.columns = curves + 1;
    store.cells = static_cast<double**>(allocMatrix(rows + 1, curves + 2, sizeof(double)));
    store.columnInfo =
        static_cast<ChartColumnInfo*>(allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo)) * (curves + 2)));
    // No legend: its texts would be measured on a screen.
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    store.cells[0][1] = 2;
    for (int32_t c = 2; c <= curves + 1; ++c) store.cells[0][c] = 1;
    ChartAxis& x = chart->axes[0];
    ChartAxis& y = chart->axes[3];
    for (ChartAxis* a : {&x, &y}) {
        a->minimum = 0;
        a->maximum = 10;
        a->length = 10;
        a->scaleFactor = 1;
        a->originX = a->originY = 2;
        a->valueMode = 1;
        a->scaleTransform = 0;
    }
    x.placement = 1;
    y.placement = 4;
    const int32_t box[4] = {20000, 120000, 120000, 20000};
    for (int i = 0; i < 4; ++i) x.endPoints[i] = y.endPoints[i] = box[i];
    chart->curveCount = curves;
    for (int32_t k = 1; k <= curves; ++k) {
        ChartCurve& c = chart->slots[k];
        c.xAxis = 1;
        c.yAxis = 4;
        c.xColumn = 1;
        c.yColumn = k + 1;
        c.options5 = 0;
        c.line2.width = 100;
    }
    return chart;
}

double polygonArea(const ChartPrimitive* p) {
    const ChartPoint* pt = primitivePoints(p);
    double a = 0;
    for (int32_t i = 0; i < p->pointCount; ++i) {
        const ChartPoint& u = pt[i];
        const ChartPoint& v = pt[(i + 1) % p->pointCount];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return std::fabs(a) / 2;
}

void fillCrossingPair(benchmark::State& state) {
    constexpr int32_t kPoints = 10000;
    constexpr int32_t kCrossings = 1000;
    Chart* chart = areaChart(kPoints, 2);
    // Argument 1: the X axis runs from 10 down to 0, so that x falls along
    // the curves.
    if (state.range(0) == 1) {
        chart->axes[0].minimum = 10;
        chart->axes[0].maximum = 0;
        chart->axes[0].scaleFactor = -1;
    }
    // A against the line y = 5: a wave crossing it kCrossings times.
    double expected = 0;
    for (int32_t r = 1; r <= kPoints; ++r) {
        const double t = (r - 1.0) / (kPoints - 1);
        chart->dataStore.cells[r][1] = 0.5 + 9.0 * t;
        chart->dataStore.cells[r][2] = 5 + 3 * std::sin((t * kCrossings + 0.5) * M_PI);
        chart->dataStore.cells[r][3] = 5;
    }
    for (int32_t r = 1; r < kPoints; ++r) {
        const double d0 = chart->dataStore.cells[r][2] - 5, d1 = chart->dataStore.cells[r + 1][2] - 5;
        const double dx = (chart->dataStore.cells[r + 1][1] - chart->dataStore.cells[r][1]) * 10000;
        const double t = d0 * d1 < 0 ? d0 / (d0 - d1) : 1;
        expected += d0 * d1 < 0 ? (std::fabs(d0) * t + std::fabs(d1) * (1 - t)) / 2 * dx * 10000
                                : std::fabs(d0 + d1) / 2 * dx * 10000;
    }
    int32_t regions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        endChartOutput(chart);
        beginChartOutput(chart);
        for (int32_t k = 1; k <= 2; ++k) chart->slots[k].options5 &= ~0x08u;
        state.ResumeTiming();
        const int16_t ok = fillCurvePairs(chart, 0);
        state.PauseTiming();
        regions = 0;
        double area = 0;
        bool alternating = true;
        const void* last = nullptr;
        const int32_t n = countRecords(chart->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
            if (primitiveKind(p) != primkind::polygon) continue;
            ++regions;
            alternating = alternating && p->attrData != last;
            last = p->attrData;
            area += polygonArea(p);
        }
        const char* fault = nullptr;
        if (!ok || (chart->stateFlags & chartstate::error))
            fault = "the pair was not filled";
        else if (regions != kCrossings + 1 || !alternating)
            fault = regions != kCrossings + 1 ? "a crossing was missed or found twice" : "the regions do not alternate";
        else if (std::fabs(area - expected) > expected * 1e-3)
            fault = "the regions do not cover the area between the curves";
        if (fault) {
            std::fprintf(stderr, "%d regions\n", regions);
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    state.counters["regions"] = regions;
    releaseComputedChart(chart);
}

void drawMillionRowStackedAreas(benchmark::State& state) {
    constexpr int32_t kRows = 1000000;
    constexpr int32_t kCurves = 3;
    Chart* chart = areaChart(kRows, kCurves);
    for (int32_t r = 1; r <= kRows; ++r) {
        const double t = (r - 1.0) / (kRows - 1);
        chart->dataStore.cells[r][1] = 0.5 + 9.0 * t;
        for (int32_t c = 1; c <= kCurves; ++c) chart->dataStore.cells[r][c + 1] = 1 + std::sin(t * 40 * c) * 0.5;
    }
    chart->slots[1].options = chart->slots[2].options = 0x209;
    chart->slots[3].options = 0x009;
    const double probe = chart->dataStore.cells[kRows / 2][3];
    int32_t primitives = 0;
    for (auto _ : state) {
        state.PauseTiming();
        endChartOutput(chart);
        beginChartOutput(chart);
        for (int32_t k = 1; k <= kCurves; ++k) chart->slots[k].options5 &= ~0x08u;
        state.ResumeTiming();
        StackedCurveData data{};
        int32_t depth = 0;
        int16_t ok = collectStackedAreaData(chart, &chart->axes[0], &data);
        if (ok) ok = drawStackedAreas(chart, &chart->axes[0], &data, &depth);
        if (ok) ok = drawStackedOutlines(chart, &chart->axes[0], &data, &depth);
        releaseStackedAreaData(&data);
        state.PauseTiming();
        primitives = countRecords(chart->primitives, 0);
        const char* fault = nullptr;
        if (!ok || (chart->stateFlags & chartstate::error))
            fault = "the stacked areas were not drawn";
        else if (primitives < 2 * (kRows - 1))
            fault = "a row interval has no strip";
        else if (chart->dataStore.cells[kRows / 2][3] != probe)
            fault = "the data store changed";
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    state.counters["primitives"] = primitives;
    releaseComputedChart(chart);
}

} // namespace

BENCHMARK(fillCrossingPair)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(drawMillionRowStackedAreas)->Unit(benchmark::kMillisecond)->Iterations(1);
