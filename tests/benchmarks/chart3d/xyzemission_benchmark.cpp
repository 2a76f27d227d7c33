// A 1000 x 1000 grid of a smooth field computed by the XYZ chart renderer
// and emitted into a graph document: as a flat chart of filled contours at
// 20 levels, and as a cell map drawn as one bitmap. Each run checks outside
// the timed part that the chart was drawn and became elements: the filled
// levels as polygons, the cell map as one bitmap element of 1000 x 1000
// pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "benchchart.h"
#include "chart/3d/chartemission.h"
#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/model/chartrecalc.h"
#include "chart/render/xyzchart.h"
#include "graph/model/element.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/recordlist.h"
#include "tests/support/messagebox_double.h"
#include "tests/benchmarks/chart/xyzgrid.h"
#include "tools/dump/chartroutine.h"

namespace {

constexpr int32_t kSize = kXyzGridSize;
using BigGrid = XyzBigGrid;

// What the emitted elements show: 1 when they are right.
bool checkElements(RecordList* list, int16_t subtype) {
    const int32_t n = countRecords(list, 1);
    int32_t bitmaps = 0, polygons = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(list, i));
        if (!e) continue;
        if (e->type == elementtype::bitmap) {
            const PixelImage& image = reinterpret_cast<const BitmapElement*>(e)->image;
            if (image.width == kSize && image.height == kSize && image.data) ++bitmaps;
        }
        if (e->type == elementtype::openPolyline || e->type == elementtype::polyline) ++polygons;
    }
    return subtype == 16 ? bitmaps == 1 : polygons >= 20;
}

void computeAndEmit(benchmark::State& state, int16_t subtype) {
    installMessageRecorder();
    BenchChart bench;
    GraphDocument* d = bench.d;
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
    chart->owner = bench.frame;
    chart->originY = 6000000;
    static BigGrid grid;
    // 20 levels over the value range.
    ChartAxis& value = chart->axes[3];
    ChartAxis& level = chart->axes[5];
    value.placement = 4;
    level.minimum = value.minimum = -1.0;
    level.maximum = value.maximum = 1.85;
    level.majorStep = value.majorStep = 0.15;
    level.flags &= ~0x08u;
    RecordList* own = d->elements;
    int32_t elements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        endChartOutput(chart);
        beginChartOutput(chart);
        RecordList* scratch = newRecordList();
        d->elements = scratch;
        state.ResumeTiming();
        const int16_t drawn = drawXyzChart(chart, nullptr, grid.pointers.data(), kSize, kSize + 1, "x", "v", "z", 1, 0);
        const int16_t emitted = drawn ? emitChartPrimitives(chart) : 0;
        state.PauseTiming();
        const bool right = drawn == 1 && emitted == 1 && checkElements(scratch, subtype);
        elements = countRecords(scratch, 1);
        d->elements = own;
        freeElementList(scratch);
        state.ResumeTiming();
        if (!right) {
            state.SkipWithError("the chart was not drawn or did not become its elements");
            break;
        }
    }
    state.counters["elements"] = elements;
    endChartOutput(chart);
    freeRoutineSetup(setup);
}

void BM_FilledContoursComputedAndEmitted(benchmark::State& state) { computeAndEmit(state, 11); }
void BM_BitmapCellMapComputedAndEmitted(benchmark::State& state) { computeAndEmit(state, 16); }

} // namespace

BENCHMARK(BM_FilledContoursComputedAndEmitted)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BitmapCellMapComputedAndEmitted)->Unit(benchmark::kMillisecond)->Iterations(3);
