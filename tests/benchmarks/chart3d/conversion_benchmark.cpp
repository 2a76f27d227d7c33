// A polyline of 1,000,000 points made into elements of a graph document:
// 489 polylines of at most 2047 points. Each run checks its answer: the
// element count, every run's first point equal to the last of the one
// before, and the last point of the last run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "chart/3d/emittarget.h"
#include "chart/3d/primitiveemit.h"
#include "chart/layout/chartprimitive.h"
#include "chart/model/chart.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elementlist.h"
#include "graph/model/recordlist.h"
#include "tests/benchmarks/graph/benchwindow.h"

namespace {

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

constexpr int32_t kPoints = 1000000;
constexpr int32_t kRuns = (kPoints - 1 + 2045) / 2046; // each run adds 2046 points

void BM_ConvertMillionPointPolyline(benchmark::State& state) {
    const std::filesystem::path dir = startGraphBenchmark("qavo-bench", "qavo-chart3d-", 800, 600, quietMain, nullptr);
    QplWindow* frame = openGraphWindow("", 0, 1, 0, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    auto chart = std::make_unique<Chart>();
    chart->owner = frame;
    chart->originY = 6000000;
    const LineStyleEntry line{{0, 0, 0, 0}, 20, linebits::pack(0, 0, 1, 1)};
    const FillStyleEntry fill{};
    std::vector<std::byte> block(kPrimitiveHeaderSize + sizeof(ChartPoint) * kPoints);
    auto* p = reinterpret_cast<ChartPrimitive*>(block.data());
    p->pointCount = kPoints;
    p->level = 255;
    p->elementId = 22;
    p->attrRecord = &line;
    p->attrData = &fill;
    p->kindAndFlags = primkind::polyline | uint32_t{drawflag::outline} << 4;
    ChartPoint* pt = primitivePoints(p);
    for (int32_t i = 0; i < kPoints; ++i)
        pt[i] = ChartPoint{i * 5, static_cast<int32_t>(int64_t{i} * 7919 % 100000), 0, 0};
    RecordList* own = d->elements;
    for (auto _ : state) {
        RecordList* scratch = newRecordList();
        d->elements = scratch;
        const int16_t ok = emitPrimitive(chart.get(), p);
        state.PauseTiming();
        bool right = ok == 1 && countRecords(scratch, 0) == kRuns;
        Point previousEnd{};
        for (int32_t i = 1; right && i <= kRuns; ++i) {
            auto* e = static_cast<PolylineElement*>(getRecord(scratch, i));
            const Point* q = polylinePoints(e);
            if (i > 1 && (q[0].x != previousEnd.x || q[0].y != previousEnd.y)) right = false;
            previousEnd = q[e->pointCount - 1];
        }
        right = right && previousEnd.x == pt[kPoints - 1].x && previousEnd.y == 6000000 - pt[kPoints - 1].y;
        d->elements = own;
        freeElementList(scratch);
        if (!right) state.SkipWithError("the runs do not give back the polyline");
        state.ResumeTiming();
    }
    endGraphBenchmark(frame, d, dir);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ConvertMillionPointPolyline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
