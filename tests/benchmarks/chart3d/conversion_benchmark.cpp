// Chart primitives made into elements of a graph document. A polyline of
// 1,000,000 points: 489 polylines of at most 2047 points; each run checks
// the element count, every run's first point equal to the last of the one
// before, and the last point of the last run. 100,000 filled faces through
// the 3-D scene (prepared, turned, projected, shaded) into elements; each
// run checks that every face became one element, none darker than the fill
// and the two tilts of the faces shaded apart.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "chart/3d/emittarget.h"
#include "chart/3d/primitiveemit.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/scene3d.h"
#include "chart/layout/scene3dbox.h"
#include "chart/layout/scene3dkinds.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/viewprojection.h"
#include "framework/base/memory.h"
#include "graph/model/elements/openpolyline.h"
#include "chart/model/chart.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elementlist.h"
#include "graph/model/recordlist.h"
#include "benchchart.h"

namespace {

constexpr int32_t kPoints = 1000000;
constexpr int32_t kRuns = (kPoints - 1 + 2045) / 2046; // each run adds 2046 points

void BM_ConvertMillionPointPolyline(benchmark::State& state) {
    BenchChart bench;
    GraphDocument* d = bench.d;
    Chart* chart = bench.chart.get();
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
        const int16_t ok = emitPrimitive(chart, p);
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
        bench.endRun(own, scratch);
        state.ResumeTiming();
        if (!right) {
            state.SkipWithError("the runs do not give back the polyline");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ConvertMillionPointPolyline)->Unit(benchmark::kMillisecond);

constexpr int32_t kFaces = 100000;

// A grid of 400 x 250 small quads tilted alternately toward and away from
// the light, every face facing the viewer.
void appendFaces(RecordList* list, const LineStyleEntry* line, const FillStyleEntry* fill) {
    const int32_t size = kPrimitiveHeaderSize + 4 * static_cast<int32_t>(sizeof(ChartPoint));
    for (int32_t i = 0; i < kFaces; ++i) {
        auto* p = static_cast<ChartPrimitive*>(appendRecord(list, size));
        const int32_t x = (i % 400) * 1000, y = (i / 400) * 1000, dz = (i % 2) ? 400 : -400;
        p->pointCount = 4;
        p->level = 255;
        p->elementId = 22;
        p->attrRecord = line;
        p->attrData = fill;
        p->kindAndFlags = primkind::quad | uint32_t{drawflag::outline | drawflag::filled | drawflag::cullBackFaces}
                                               << 4;
        ChartPoint* q = primitivePoints(p);
        q[0] = ChartPoint{x, y, 0, 0};
        q[1] = ChartPoint{x + 900, y, dz, 0};
        q[2] = ChartPoint{x + 900, y + 900, dz, 0};
        q[3] = ChartPoint{x, y + 900, 0, 0};
    }
}

void BM_ShadeAndConvertFaces(benchmark::State& state) {
    BenchChart bench;
    GraphDocument* d = bench.d;
    Chart* chart = bench.chart.get();
    const LineStyleEntry line{{0, 0, 0, 0}, 20, linebits::pack(0, 0, 1, 1)};
    FillStyleEntry fill{};
    fill.kind = 1;
    fill.colour = ColourRecord{40, 90, 200, 0};
    RecordList* own = d->elements;
    for (auto _ : state) {
        state.PauseTiming();
        chart->primitives = newRecordList();
        appendFaces(chart->primitives, &line, &fill);
        chart->kindFlags = scenekind::view3D;
        clearExtentBox(&sceneBox(chart));
        ChartView& v = chart->view;
        v = ChartView{};
        sceneOn(v) = 1;
        shadingOn(v) = 1;
        sceneProjection(v) = projectionkind::central;
        eyeDistance(v) = 2000000;
        v.angles[0] = 0.3;
        v.angles[1] = -0.2;
        lightPosition(v)[2] = 3000000;
        shadingPercent(v) = 60;
        RecordList* scratch = newRecordList();
        d->elements = scratch;
        state.ResumeTiming();
        prepareScene3D(chart);
        rotatePrimitives3D(chart, 1, kFaces);
        int32_t emitted = 0;
        bool ok = true;
        for (int32_t i = 1; i <= kFaces && ok; ++i) {
            auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
            projectPrimitive3D(chart, p);
            if (primitiveKind(p) == primkind::none) continue;
            ok = emitPrimitive(chart, p) == 1;
            ++emitted;
        }
        state.PauseTiming();
        bool right = ok && emitted == kFaces && countRecords(scratch, 0) == kFaces;
        int16_t lightest = 0, darkest = 255;
        for (int32_t i = 1; right && i <= kFaces; ++i) {
            const auto* e = static_cast<const OpenPolylineElement*>(getRecord(scratch, i));
            lightest = std::max(lightest, e->fill.colour.red);
            darkest = std::min(darkest, e->fill.colour.red);
        }
        // Faces turned toward the light are mixed toward white, the two
        // tilts by different amounts; none is darker than the fill.
        right = right && darkest >= 40 && lightest > darkest;
        bench.endRun(own, scratch);
        state.ResumeTiming();
        if (!right) {
            state.SkipWithError("the faces were not all converted and shaded");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_ShadeAndConvertFaces)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
