// An object map of 1,000 rows over a page of 10,000 named rectangles (ten
// of each name), coloured in a colour ramp: the chart reads the element
// list once, so the time grows with rows plus elements, not with their
// product. Each run checks its answer outside the timed part: the ten
// rectangles of every name share one fill, the lowest and the highest rows
// differ (blue and red), and the data store is as it was. The ratio printed is the time of one run against the
// same 10,000 elements restyled through the editor's operation on names,
// one setNamedStyle call per name, each of which walks the whole list.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "benchchart.h"
#include "chart/3d/chartcompute.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/emitstate.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartrecalc.h"
#include "chart/render/kindrendering.h"
#include "chart/render/objectmap.h"
#include "framework/base/matrix.h"
#include "framework/base/ownedstring.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/namedelements.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/elementparams.h"

namespace {

constexpr int32_t kRows = 1000;
constexpr int32_t kPerName = 10;

std::string nameOf(int32_t row) { return "region " + std::to_string(row); }
double valueOf(int32_t row) { return (row * 37) % kRows; }

void addShapes(GraphDocument* d) {
    const LineStyleEntry line{{0, 0, 0, 0}, 0, linebits::pack(0, 0, 1, 1)};
    FillStyleEntry fill{};
    fill.kind = 1;
    for (int32_t k = 0; k < kPerName; ++k)
        for (int32_t r = 1; r <= kRows; ++r) {
            const int32_t x = -90000 + (r % 100) * 1800, y = -120000 + (k * 100 + r / 100) * 230;
            const std::string name = nameOf(r);
            const RectParams p{x, y, x + 1500, y + 200, &line, &fill, name.c_str()};
            createElement(elementtype::rectangle, d, &p);
        }
}

void fillChart(Chart* chart) {
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kRows;
    store.columns = 1;
    store.cells = static_cast<double**>(allocMatrix(kRows + 1, 2, sizeof(double)));
    store.cells[0][1] = 1;
    store.rowNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (kRows + 1)));
    store.columnInfo = static_cast<ChartColumnInfo*>(allocMem(sizeof(ChartColumnInfo)));
    store.columnInfo[0].curveGroup = 1;
    for (int32_t r = 1; r <= kRows; ++r) {
        store.cells[r][1] = valueOf(r);
        setString(&store.rowNames[r], nameOf(r).c_str());
    }
    chart->kind = 13;
    chart->subtype = 3;
}

bool sameFill(const FillStyleEntry& a, const FillStyleEntry& b) {
    return a.kind == b.kind && a.colour.red == b.colour.red && a.colour.green == b.colour.green &&
           a.colour.blue == b.colour.blue;
}

const char* checkMap(GraphDocument* d, const Chart* chart) {
    const int32_t n = countRecords(d->elements, 0);
    if (n != kRows * kPerName) return "the page lost or gained elements";
    for (int32_t i = 1; i <= kRows; ++i) {
        FillStyleEntry first{};
        getElementProperty(static_cast<GraphElement*>(getRecord(d->elements, i)), propertycode::fill, &first);
        for (int32_t k = 1; k < kPerName; ++k) {
            FillStyleEntry other{};
            getElementProperty(static_cast<GraphElement*>(getRecord(d->elements, i + k * kRows)), propertycode::fill,
                               &other);
            if (!sameFill(first, other)) return "two elements of one name have different fills";
        }
    }
    // Row 27 holds 999, row 1000 holds 0 (the two ends of the ramp).
    FillStyleEntry high{}, low{};
    getElementProperty(static_cast<GraphElement*>(getRecord(d->elements, 27)), propertycode::fill, &high);
    getElementProperty(static_cast<GraphElement*>(getRecord(d->elements, kRows)), propertycode::fill, &low);
    if (sameFill(high, low) || high.colour.red <= high.colour.blue) return "the classes were not coloured";
    const ChartDataStore& store = chart->dataStore;
    for (int32_t r = 1; r <= kRows; r += 111)
        if (store.cells[r][1] != valueOf(r)) return "the data store changed";
    return nullptr;
}

void BM_ObjectMapOfThousandRowsOverTenThousandElements(benchmark::State& state) {
    BenchChart bench;
    GraphDocument* d = bench.d;
    d->undoEnabled = 0;
    installChartCompute();
    installChartKindRenderers();
    addShapes(d);
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    fillChart(chart);
    chart->owner = bench.frame;
    if (!addChartToGraph(bench.frame, chart)) {
        state.SkipWithError("the chart could not be placed");
        return;
    }
    double mapSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        chart->previousKindFlags = 0; // restyled each run
        chart->stateFlags &= ~chartstate::error;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int16_t ok = recomputeChart(bench.frame, chart);
        mapSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const char* fault = ok ? checkMap(d, chart) : "the computation failed";
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    // The same names restyled through the editor's operation, one call each.
    FillStyleEntry fill{};
    fill.kind = 1;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t r = 1; r <= kRows; ++r) {
        Rect pending{};
        setNamedStyle(d, nameOf(r).c_str(), namedstyle::fill, &fill, &pending);
    }
    const double floorSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0 && floorSeconds > 0)
        std::printf("object map: %.1f ms a run, %.3f x restyling the names one by one with setNamedStyle (%.1f ms)\n",
                    1000 * mapSeconds / static_cast<double>(state.iterations()),
                    mapSeconds / static_cast<double>(state.iterations()) / floorSeconds, 1000 * floorSeconds);
    removeChartFromGraph(bench.frame, chart);
    freeChartParts(bench.frame, chart, chartparts::unplaced);
    setChartKindOps(nullptr);
    setChartComputeOps(nullptr);
}

} // namespace

BENCHMARK(BM_ObjectMapOfThousandRowsOverTenThousandElements)->Unit(benchmark::kMillisecond)->Iterations(3);
