// A 1000 x 1000 grid of a smooth field drawn by the XYZ chart renderer as a
// flat contour chart of filled levels (20 levels) and as a cell map coloured
// by level, drawn as one bitmap. The run checks outside the timed part that
// the chart was drawn and gave primitives.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/model/chartrecalc.h"
#include "chart/render/xyzchart.h"
#include "graph/model/element.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/recordlist.h"
#include "tests/support/messagebox_double.h"
#include "tests/benchmarks/chart/xyzgrid.h"
#include "tools/dump/chartroutine.h"

namespace {

constexpr int32_t kSize = kXyzGridSize;
using BigGrid = XyzBigGrid;

void drawGrid(benchmark::State& state, int16_t subtype) {
    installMessageRecorder();
    // The bitmap of the cell map releases its pixels through its class.
    installElementClass(elementtype::bitmap, &kBitmapClass);
    std::string error;
    RoutineSetup* setup = readRoutineFixture(QAVO_SOURCE_DIR "/tests/fixtures/chart/routines/matrix-plain.txt", &error);
    if (!setup) {
        state.SkipWithError(error.c_str());
        return;
    }
    Chart* chart = getSetupChart(setup);
    chart->kind = 4;
    chart->subtype = subtype;
    chart->kindFlags = 0;
    deriveKindFlags(chart);
    static BigGrid grid;
    // 20 levels over the value range.
    ChartAxis& value = chart->axes[3];
    ChartAxis& level = chart->axes[5];
    value.placement = 4;
    level.minimum = value.minimum = -1.0;
    level.maximum = value.maximum = 1.85;
    level.majorStep = value.majorStep = 0.15;
    level.flags &= ~0x08u;
    int16_t result = 0;
    for (auto _ : state) {
        endChartOutput(chart);
        beginChartOutput(chart);
        result = drawXyzChart(chart, nullptr, grid.pointers.data(), kSize, kSize + 1, "x", "v", "z", 1, 0);
        benchmark::DoNotOptimize(result);
    }
    const int32_t primitives = countRecords(chart->primitives, 0);
    if (result != 1 || primitives < (subtype == 16 ? 1 : 20)) state.SkipWithError("the chart was not drawn");
    state.counters["primitives"] = primitives;
    freeRoutineSetup(setup);
}

void FilledContours(benchmark::State& state) { drawGrid(state, 11); }
void CellMapByLevel(benchmark::State& state) { drawGrid(state, 16); }

} // namespace

BENCHMARK(FilledContours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CellMapByLevel)->Unit(benchmark::kMillisecond)->Iterations(3);
