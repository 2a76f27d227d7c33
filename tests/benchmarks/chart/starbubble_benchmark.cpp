// A filled star chart of 2048 rows by 2048 Y columns in percent mode, and a
// bubble chart of 10,000 bubbles, each computed whole as the recalculation
// runs it. Each run checks its answer outside the timed part: every star or
// bubble was drawn, and the data store is as it was.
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
#include "framework/resources/reslib.h"
#include "graph/model/recordlist.h"
#include "tools/dump/measuringscreen.h"

namespace {

// Both benchmarks run through computeWhole, which takes the chart builder, the expected primitive
// kind and count, and the value function. The builders fill a data store from that function, and
// checkStore calls it again after each run, so no second copy of the data is kept. makeDiagram is
// what is timed; renewing the output list and checking the result happen while the timer is
// paused. The renderers and the measuring screen are set up before the chart is built and taken
// down after it is released.
constexpr int32_t kStarSize = 2048;
constexpr int32_t kBubbles = 10'000;

// Whole numbers from 0 to 100, which a double holds exactly, so checkStore can compare with !=.
// Row 1, column 1 gives (7 + 13) % 101 = 20.
double starValue(int32_t r, int32_t c) { return static_cast<double>((r * 7 + c * 13) % 101); }
// Adding c after the remainder keeps every value at 1 or more: row 997, column 1 gives 3988 % 997
// + 1 = 1.
double bubbleValue(int32_t r, int32_t c) { return static_cast<double>((r * (c + 3)) % 997) + c; }

Chart* newChart(int32_t rows, int32_t columns) {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = rows;
    store.columns = columns;
    // One row and one column more than the data, because values are indexed from 1 and row 0 holds
    // a code for each column.
    store.cells = static_cast<double**>(allocMatrix(rows + 1, columns + 1, sizeof(double)));
    chart->kind = 6;
    chart->axes[0].originX = chart->axes[0].originY = 2;
    chart->axes[0].length = 10;
    chart->axes[3].originX = chart->axes[3].originY = 2;
    chart->axes[3].length = 10;
    return chart;
}

Chart* starChart() {
    Chart* chart = newChart(kStarSize, kStarSize);
    ChartDataStore& store = chart->dataStore;
    // All 2048 columns get code 1, which agrees with the Y count of kStarSize that the benchmark
    // passes on.
    for (int32_t c = 1; c <= kStarSize; ++c) store.cells[0][c] = 1;
    for (int32_t r = 1; r <= kStarSize; ++r)
        for (int32_t c = 1; c <= kStarSize; ++c) store.cells[r][c] = starValue(r, c);
    chart->subtype = 2;
    chart->kindFlags = 0x80;
    chart->renderOption2 = 1;
    chart->templateCurve.options |= 0x200; // filled stars, sorted by the first layout
    for (ChartCurve& slot : chart->slots) {
        slot.options |= 0x200;
        slot.line2.width = 10;
    }
    return chart;
}

Chart* bubbleChart() {
    Chart* chart = newChart(kBubbles, 3);
    ChartDataStore& store = chart->dataStore;
    // Just one column, the second, has code 1; the Y count of 1 passed for this chart must match
    // it.
    store.cells[0][1] = 2;
    store.cells[0][2] = 1;
    store.cells[0][3] = 3;
    for (int32_t r = 1; r <= kBubbles; ++r)
        for (int32_t c = 1; c <= 3; ++c) store.cells[r][c] = bubbleValue(r, c);
    chart->subtype = 3;
    chart->kindFlags = 0x100;
    for (ChartCurve& slot : chart->slots) slot.line2.width = 10;
    return chart;
}

// The stars or bubbles among the primitives: element ids 22 and on (the
// legend's own parts lie beyond them).
int32_t countDrawn(const Chart* chart, uint32_t kind, int32_t expected) {
    // The id range is half open: 2048 stars take ids 22 to 2069, and 10,000 bubbles 22 to 10,021.
    int32_t drawn = 0;
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (primitiveKind(p) == kind && p->elementId >= 22 && p->elementId < 22 + expected) ++drawn;
    }
    return drawn;
}

const char* checkStore(const Chart* chart, int32_t rows, int32_t columns, double (*valueOf)(int32_t, int32_t)) {
    const ChartDataStore& store = chart->dataStore;
    if (store.rows != rows || store.columns != columns) return "the data store changed";
    // A sample keeps the check short: for the stars, 22 rows by 293 columns, 6,446 of some 4.2
    // million values.
    for (int32_t r = 1; r <= rows; r += 97)
        for (int32_t c = 1; c <= columns; c += 7)
            if (store.cells[r][c] != valueOf(r, c)) return "a value of the data store changed";
    return nullptr;
}

void computeWhole(benchmark::State& state, Chart* (*make)(), int16_t y, uint32_t kind, int32_t expected, int32_t rows,
                  int32_t columns, double (*valueOf)(int32_t, int32_t)) {
    // Being static, the library is opened once and shared by both benchmarks; a failed open is
    // remembered too, so the second one is skipped as well.
    static const int16_t library = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB"); // the bubble caption's text
    if (!library) {
        state.SkipWithError("no resource library");
        return;
    }
    installChartKindRenderers();
    if (!openMeasuringScreen(nullptr)) {
        state.SkipWithError("no screen context to measure labels on");
        return;
    }
    Chart* chart = make();
    // Opens a list before the loop, so that the endChartOutput at the start of the first run has
    // one to end, as in later runs.
    beginChartOutput(chart);
    for (auto _ : state) {
        state.PauseTiming();
        endChartOutput(chart);
        beginChartOutput(chart);
        state.ResumeTiming();
        // Built anew for each run, since makeDiagram gets a pointer through which it could change
        // the counts.
        ColumnTypeCounts counts{};
        counts.y = y;
        const int16_t computed = makeDiagram(nullptr, chart, &counts);
        state.PauseTiming();
        // The first failing test names the fault, so the primitives are counted only after a
        // computation that succeeded without the error bit.
        const char* fault = !computed                                       ? "the computation failed"
                            : (chart->stateFlags & chartstate::error)       ? "the computation set the error bit"
                            : countDrawn(chart, kind, expected) != expected ? "not everything was drawn"
                                                                            : checkStore(chart, rows, columns, valueOf);
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    // A run that breaks off with a fault also comes through here, so the chart and the screen are
    // released either way.
    releaseComputedChart(chart);
    closeMeasuringScreen();
    setChartKindOps(nullptr);
    setPolarGridOps(nullptr);
}

void drawFilledStarsInPercentMode(benchmark::State& state) {
    computeWhole(state, starChart, kStarSize, primkind::polygon, kStarSize, kStarSize, kStarSize, starValue);
}

void drawTenThousandBubbles(benchmark::State& state) {
    computeWhole(state, bubbleChart, 1, primkind::ellipse, kBubbles, kBubbles, 3, bubbleValue);
}

} // namespace

BENCHMARK(drawFilledStarsInPercentMode)->Unit(benchmark::kMillisecond);
BENCHMARK(drawTenThousandBubbles)->Unit(benchmark::kMillisecond);
