// A graph page holding a curve of 1,000,000 points (polylines of 16,383
// points, the most one holds) exported as an OS/2 metafile by the export
// command's dispatcher, then the file imported into a graph window through
// the graphics import dispatcher, as a dropped or opened file is. Each run
// checks that the import holds every point (but neighbours merged on one
// twip): the strokes come back as polylines of at most 16,383 points that
// share their joins. No other
// program reads OS/2 metafiles to compare with.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/programdir.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/filedevice.h"
#include "io/graphics/exportformats.h"
#include "io/graphics/exportrenderers.h"
#include "io/graphics/graphicsimport.h"
#include "tests/benchmarks/graph/benchwindow.h"

namespace {

constexpr int32_t kPoints = 1000000;
constexpr int32_t kPolylinePoints = 16383;
// Neighbours that fall on one twip of the metafile are written once: a few
// points of the curve's turns.
constexpr int32_t kMergedInTwips = 100;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// A curve that sweeps an A4 page many times, cut into polylines that share
// their end points; the number of polylines.
int32_t addMetCurve(GraphDocument* d) {
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 1);
    ElementFillAttr fill{};
    std::vector<int32_t> coords;
    int32_t made = 0, polylines = 0;
    while (made < kPoints) {
        coords.clear();
        const int32_t n = std::min(kPolylinePoints, kPoints - made);
        for (int32_t i = 0; i < n; ++i) {
            const double t = (made + i) * 0.0005;
            coords.push_back(static_cast<int32_t>(90000 * std::sin(t * 3.1)));
            coords.push_back(static_cast<int32_t>(130000 * std::cos(t * 1.7)));
        }
        ElementParams p{};
        p.freehand = {coords.data(), static_cast<int16_t>(2 * n), &line, &fill, nullptr};
        if (createGraphObject(d, elementtype::openPolyline, &p, 0, 0)) ++polylines;
        made += n;
    }
    return polylines;
}

// The points of the imported polylines, each element's first but the
// first's left out when it repeats the end of the one before.
int64_t importedPoints(RecordList* list) {
    int64_t points = 0;
    const Point* last = nullptr;
    const int32_t n = countRecords(list, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(list, i));
        if (e->type != elementtype::openPolyline) continue;
        auto* o = reinterpret_cast<OpenPolylineElement*>(e);
        const Point* p = openPolylinePoints(o);
        points += o->pointCount;
        if (last && p[0].x == last->x && p[0].y == last->y) --points;
        last = p + o->pointCount - 1;
    }
    return points;
}

void importMillionPointMetafile(benchmark::State& state) {
    storeProgramDir();
    const std::filesystem::path dir =
        startGraphBenchmark("qavo-met-import", "qavo-met-import-", 1024, 768, quietMain, nullptr);
    registerFileDrivers();
    registerGpiDrivers();
    installGraphExportRenderers();
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    const int32_t polylines = addMetCurve(d);
    // A pipe session's window: the export neither asks before replacing nor
    // shows a box.
    frame->ownerTag = 1;
    const std::string base = (dir / "curve").string(), met = base + ".MET";
    GraphExportOptions options;
    std::snprintf(options.extension, sizeof options.extension, "MET");
    if (exportByExtension(frame, base.c_str(), options) != 1) state.SkipWithError("the export failed");
    frame->ownerTag = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RecordList* own = d->elements;
        d->elements = newRecordList();
        state.ResumeTiming();
        const int16_t read = importGraphicsIntoDocument(d, met.c_str(), 22, importflag::noProgress);
        state.PauseTiming();
        // The export's strokes repeat each polyline's joins.
        const int64_t points = importedPoints(d->elements);
        state.counters["points"] = static_cast<double>(points);
        freeElementList(d->elements);
        d->elements = own;
        state.ResumeTiming();
        if (read != 1 || points < kPoints - kMergedInTwips || points > kPoints + polylines) {
            state.SkipWithError(("the metafile was not imported whole: " + std::to_string(points) + " points").c_str());
            break;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(met));
    removeGraphExportRenderers();
    endGraphBenchmark(frame, d, dir);
}

// The export alone, for its time beside the import's.
void exportMillionPointCurveAsMet(benchmark::State& state) {
    storeProgramDir();
    const std::filesystem::path dir =
        startGraphBenchmark("qavo-met-export", "qavo-met-export-", 1024, 768, quietMain, nullptr);
    registerFileDrivers();
    registerGpiDrivers();
    installGraphExportRenderers();
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    addMetCurve(d);
    frame->ownerTag = 1;
    const std::string base = (dir / "curve").string(), met = base + ".MET";
    GraphExportOptions options;
    std::snprintf(options.extension, sizeof options.extension, "MET");
    for (auto _ : state)
        if (exportByExtension(frame, base.c_str(), options) != 1) state.SkipWithError("the export failed");
    frame->ownerTag = 0;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(met));
    removeGraphExportRenderers();
    endGraphBenchmark(frame, d, dir);
}

} // namespace

BENCHMARK(exportMillionPointCurveAsMet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importMillionPointMetafile)->Unit(benchmark::kMillisecond)->Iterations(3);
