// Ten stacked curves of 3-D blocks over 10,000 categories of a depth chart
// seen turned: the stacked pass draws every segment into a list of its own,
// merges each category's segments bottom first and turns the painter's
// order where the view asks for it. Each run checks what it emitted
// (outside the timed part): five faces per block (four sides and the top),
// every category once with its segments bottom first, the blocks nearest
// the viewer last.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/render/categorybars.h"
#include "computedchart.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"

namespace {

constexpr int32_t kCategories = 10000;
constexpr int32_t kCurves = 10;
constexpr int32_t kFacesPerBlock = 5;
constexpr int32_t kUnit = 100; // drawing units per category

Chart* blockChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kCategories;
    store.columns = kCurves;
    store.cells = static_cast<double**>(allocMatrix(kCategories + 1, kCurves + 1, sizeof(double)));
    for (int32_t r = 1; r <= kCategories; ++r)
        for (int32_t c = 1; c <= kCurves; ++c) store.cells[r][c] = 1.0 + (r * 7 + c * 13) % 10 / 10.0;
    ChartAxis& x = chart->axes[0];
    ChartAxis& y = chart->axes[3];
    x.minimum = 0.5;
    x.maximum = kCategories + 0.5;
    x.length = kCategories * kUnit / 10000.0;
    x.scaleFactor = x.length / kCategories;
    y.minimum = 0;
    y.maximum = 20;
    y.length = 10;
    y.scaleFactor = 0.5;
    for (ChartAxis* a : {&x, &y}) {
        a->originX = a->originY = a->offset = 0;
        a->valueMode = 1;
        a->scaleTransform = 0;
    }
    x.placement = 1;
    y.placement = 4;
    const int32_t box[4] = {0, kCategories * kUnit, 100000, 0};
    for (int i = 0; i < 4; ++i) y.endPoints[i] = x.endPoints[i] = box[i];
    chart->layoutFlags |= baroption::rowCategories;
    chart->kindFlags |= baroption::depthChart;
    chart->view.angles[0] = 0.35;
    chart->view.angles[1] = 0.6;
    chart->curveCount = kCurves;
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    for (int32_t c = 1; c <= kCurves; ++c) {
        ChartCurve& cv = chart->slots[c];
        cv.options = baroption::barCurve | baroption::stackedBars | baroption::blockBars;
        cv.xAxis = 1;
        cv.yAxis = 4;
        cv.xColumn = 0;
        cv.yColumn = c;
        cv.shapeValues[barfield::barWidthPercent] = 80;
        cv.shapeValues[barfield::barDepthPercent] = 80;
        cv.sectionShape = 0;
        cv.cornerCount = 4;
        cv.line1.width = 1;
    }
    return chart;
}

// Whether the output keeps its promises.
const char* checkOutput(Chart* chart) {
    const int32_t n = countRecords(chart->primitives, 0);
    if (n != kCategories * kCurves * kFacesPerBlock) return "a block is missing or drawn twice";
    std::vector<bool> seen(kCategories + 1, false);
    std::vector<int32_t> order;
    for (int32_t i = 1; i <= n; i += kFacesPerBlock * kCurves) {
        // One category: its curves bottom first, each block whole.
        for (int32_t k = 0; k < kFacesPerBlock * kCurves; ++k) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i + k));
            if (p->elementId != 22 + k / kFacesPerBlock) return "a category's segments are not bottom first";
        }
        // The top of the first block lies around its centre.
        const auto* first = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i + kFacesPerBlock - 1));
        int64_t sum = 0;
        for (int32_t q = 0; q < first->pointCount; ++q) sum += primitivePoints(first)[q].x;
        // Category r stands at (r - 0.5) x kUnit.
        const int32_t row = static_cast<int32_t>(sum / first->pointCount / kUnit + 1);
        if (row < 1 || row > kCategories || seen[row]) return "a category is missing or drawn twice";
        seen[row] = true;
        order.push_back(row);
    }
    // Rows 1 .. r - 1, then the last row down to r.
    size_t up = 1;
    while (up < order.size() && order[up] == order[up - 1] + 1) ++up;
    if (up == order.size() || order[up] != kCategories) return "the painter's order did not turn";
    for (size_t i = up + 1; i < order.size(); ++i)
        if (order[i] != order[i - 1] - 1) return "the categories after the turn are out of order";
    return nullptr;
}

void drawStackedBlocks(benchmark::State& state) {
    Chart* chart = blockChart();
    for (auto _ : state) {
        state.PauseTiming();
        endChartOutput(chart);
        beginChartOutput(chart);
        for (int32_t c = 1; c <= kCurves; ++c) chart->slots[c].options5 = 0;
        state.ResumeTiming();
        BarArrays arrays;
        int32_t depth = 0;
        const int16_t drawn =
            buildBarArrays(chart, 1, &arrays) && drawCategoryBars(chart, &chart->axes[0], arrays, &depth, 1);
        state.PauseTiming();
        const char* fault = drawn && !(chart->stateFlags & chartstate::error) ? checkOutput(chart) : "the pass failed";
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    state.counters["primitives"] = static_cast<double>(countRecords(chart->primitives, 0));
    releaseComputedChart(chart);
}

} // namespace

BENCHMARK(drawStackedBlocks)->Unit(benchmark::kMillisecond);
