// Whole charts emitted into a graph document. A flat chart of 1,000,000
// line primitives: each run checks one element per primitive, in list
// order, the first and the last at their layout positions. A 3-D pie of
// 1,000 sectors whose depth ranges nest (listed front first, the worst
// order for the depth ordering): each run checks every sector's face in
// painter's order, the farthest back first, then from the innermost out.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "benchchart.h"
#include "chart/3d/chartemission.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/scene3dview.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/lineelement.h"
#include "graph/model/recordlist.h"

namespace {

constexpr int32_t kLines = 1000000;
// Sector ids run from 22 to 1021, which fits the 16-bit element id of a primitive.
constexpr int32_t kSectors = 1000;

// Appends one record with room for its points behind the header and leaves the coordinates for the
// caller to fill in. The kind stays in the low four bits and the flags go above them. Only the
// addresses of line and fill are stored, so both entries must outlive the use of the record.
ChartPrimitive* appendPrimitive(RecordList* list, uint32_t kind, uint16_t flags, int32_t points, int16_t id,
                                int32_t level, const LineStyleEntry* line, const FillStyleEntry* fill) {
    auto* p = static_cast<ChartPrimitive*>(
        appendRecord(list, kPrimitiveHeaderSize + points * static_cast<int32_t>(sizeof(ChartPoint))));
    p->pointCount = points;
    p->level = level;
    p->elementId = id;
    p->attrRecord = line;
    p->attrData = fill;
    p->kindAndFlags = kind | uint32_t{flags} << 4;
    return p;
}

// Both benchmarks call this before they build a run, so that each emission starts from the same
// value-initialized view and the same axis links, whatever the run before left in the chart.
void flatView(Chart* chart) {
    chart->view = ChartView{};
    for (ChartAxis& axis : chart->axes) axis.chainPrevious = -1;
}

void BM_EmitFlatChartOfMillionPrimitives(benchmark::State& state) {
    BenchChart bench;
    GraphDocument* d = bench.d;
    Chart* chart = bench.chart.get();
    const LineStyleEntry line{{0, 0, 0, 0}, 20, linebits::pack(0, 0, 1, 1)};
    RecordList* own = d->elements;
    for (auto _ : state) {
        state.PauseTiming();
        flatView(chart);
        chart->kindFlags = 0;
        chart->primitives = newRecordList();
        for (int32_t i = 0; i < kLines; ++i) {
            ChartPrimitive* p = appendPrimitive(chart->primitives, primkind::line, drawflag::outline, 2,
                                                static_cast<int16_t>(22 + i % 100), 255, &line, nullptr);
            primitivePoints(p)[0] = ChartPoint{i % 500000, i / 500000 * 1000, 0, 0};
            primitivePoints(p)[1] = ChartPoint{i % 500000 + 700, i / 500000 * 1000 + 900, 0, 0};
        }
        RecordList* scratch = newRecordList();
        d->elements = scratch;
        state.ResumeTiming();
        const int16_t ok = emitChartPrimitives(chart);
        state.PauseTiming();
        bool right = ok == 1 && countRecords(scratch, 1) == kLines;
        // The count is tested first, so that records 1 and kLines are fetched only when both
        // exist.
        if (right) {
            const auto* first = static_cast<const LineElement*>(getRecord(scratch, 1));
            const auto* last = static_cast<const LineElement*>(getRecord(scratch, kLines));
            // Document y runs against layout y, measured from 6000000: the last line ends at
            // layout y 1900 and must come out at 5998100. An element carries the negated id as its
            // group number, so the last one must show -121.
            right = first->x1 == 0 && first->y1 == 6000000 && first->header.groupNumber == -22 &&
                    last->x1 == (kLines - 1) % 500000 && last->y2 == 6000000 - ((kLines - 1) / 500000 * 1000 + 900) &&
                    last->header.groupNumber == -(22 + (kLines - 1) % 100);
        }
        bench.endRun(own, scratch);
        state.ResumeTiming();
        if (!right) {
            state.SkipWithError("the elements are not the chart's lines in list order");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_EmitFlatChartOfMillionPrimitives)->Unit(benchmark::kMillisecond);

void BM_EmitPieOfThousandSectors(benchmark::State& state) {
    BenchChart bench;
    GraphDocument* d = bench.d;
    Chart* chart = bench.chart.get();
    const LineStyleEntry line{{0, 0, 0, 0}, 20, linebits::pack(0, 0, 1, 1)};
    FillStyleEntry fill{};
    fill.kind = 1;
    RecordList* own = d->elements;
    chart->registryCapacity = kSectors + 1;
    // Entries are filled from index 1, hence one slot more than there are sectors. Entry s + 1
    // holds the id 22 + s, the positive form of the id on that sector's primitives. The table is
    // built once, outside the timed loop, and serves each run.
    chart->registry = static_cast<ElementRegistryEntry*>(
        allocMem((kSectors + 1) * static_cast<int32_t>(sizeof(ElementRegistryEntry))));
    for (int32_t s = 0; s < kSectors; ++s)
        chart->registry[s + 1] = ElementRegistryEntry{20000, static_cast<int16_t>(22 + s), 3, 0};
    chart->registryCount = kSectors;
    for (auto _ : state) {
        state.PauseTiming();
        flatView(chart);
        chart->kindFlags = scenekind::view3D | scenekind::pie;
        chart->primitives = newRecordList();
        for (int32_t s = 0; s < kSectors; ++s) {
            // Two polygons per sector share one id: the one at level -1 carries the nested depth
            // range, the one at level 200 lies flat at depth 0. Together they give the 2,000
            // elements counted below.
            for (int32_t level : {-1, 200}) {
                ChartPrimitive* p =
                    appendPrimitive(chart->primitives, primkind::polygon, drawflag::outline | drawflag::filled, 6,
                                    static_cast<int16_t>(-(22 + s)), level, &line, &fill);
                // A grid of 3 by 2 points, the first row at one depth and the second at the
                // opposite one. Sector 2 spans -20 to 20 and sector 999 spans -9990 to 9990, so
                // each range encloses those of the sectors listed before it; sector 0 has no depth
                // at all.
                for (int32_t k = 0; k < 6; ++k)
                    primitivePoints(p)[k] =
                        ChartPoint{1000 * (k % 3), 1000 * (k / 3), level < 0 ? (k < 3 ? -s : s) * 10 : 0, 0};
            }
        }
        RecordList* scratch = newRecordList();
        d->elements = scratch;
        state.ResumeTiming();
        const int16_t ok = emitChartPrimitives(chart);
        state.PauseTiming();
        // The faces, then the chart parts.
        bool right = ok == 1 && countRecords(scratch, 1) == 2 * kSectors;
        for (int32_t k = 0; right && k < kSectors; ++k) {
            const auto* e = static_cast<const GraphElement*>(getRecord(scratch, k + 1));
            // The expected group numbers begin with -1021, the widest sector, then run -22, -23
            // and on to -1020. The ids given to these primitives are already negative and must
            // come out unchanged, unlike the positive ids of the flat chart.
            right = e->groupNumber == (k == 0 ? -(22 + kSectors - 1) : -(22 + k - 1));
        }
        bench.endRun(own, scratch);
        state.ResumeTiming();
        if (!right) {
            state.SkipWithError("the sectors are not in painter's order");
            break;
        }
    }
    // Allocated in this function and so released here, after the last run; the pointer is cleared
    // because the chart lives on until bench is destroyed.
    freeMem(chart->registry);
    chart->registry = nullptr;
    // Counts sectors, not primitives, of which each sector has two.
    state.SetItemsProcessed(state.iterations() * kSectors);
}
BENCHMARK(BM_EmitPieOfThousandSectors)->Unit(benchmark::kMillisecond);

} // namespace
