// A shape file of polygons holding 1,000,000 points in all (star-shaped
// rings of 1,000 points, written once by the fixtures' makeshapes.py with pyshp) read into
// a graph window's element list, coordinates kept, the names from the
// attribute table. Each run checks that every ring became an element of its
// 1,001 points and its name. Once per run the benchmark also times pyshp
// reading every shape and its record, and prints the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/files/programdir.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "io/graphics/shapefile.h"
#include "io/graphics/shapeimport.h"
#include "tests/benchmarks/graph/benchwindow.h"

namespace {

constexpr int32_t kPoints = 1000000;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

const char* kPyshpScript = R"(
import sys, time, shapefile
t = time.perf_counter()
n = 0
with shapefile.Reader(sys.argv[1]) as r:
    for s in r.iterShapeRecords():
        n += len(s.shape.points)
print(time.perf_counter() - t, n)
)";

// Seconds pyshp takes and the points it read; a negative time when it
// cannot run.
double timePyshp(const std::filesystem::path& dir, const std::string& path, long* points) {
    const std::string script = (dir / "pyshp_read.py").string(), out = (dir / "pyshp.txt").string();
    std::ofstream(script) << kPyshpScript;
    if (std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + out + "'").c_str()) != 0) return -1;
    double seconds = -1;
    std::ifstream(out) >> seconds >> *points;
    return seconds;
}

void importLargeShapeFile(benchmark::State& state) {
    storeProgramDir();
    const std::filesystem::path dir =
        startGraphBenchmark("qavo-shape-import", "qavo-shape-import-", 1024, 768, quietMain, nullptr);
    const std::string path = (dir / "bench.shp").string();
    const std::string script = std::string(QAVO_FIXTURES) + "/io/graphics/shape/makeshapes.py";
    if (std::system(("/usr/bin/python3 '" + script + "' --bench " + std::to_string(kPoints) + " '" + dir.string() + "'")
                        .c_str()) != 0) {
        state.SkipWithError("the shape file could not be written (pyshp)");
        return;
    }
    long pyshpPoints = 0;
    const double pyshp = timePyshp(dir, path, &pyshpPoints);
    const int32_t rings = static_cast<int32_t>(pyshpPoints / 1001);
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RecordList* own = d->elements;
        d->elements = newRecordList();
        ShapeImportState s;
        ShapeSummary summary;
        summary.minX = summary.minY = 0;
        summary.maxX = summary.maxY = 1000;
        setShapeDefaults(&s, summary, fitShapeUnits(d, summary), 1);
        s.simplify.removeSpikes = s.simplify.removeLoops = false;
        setShapeScale(&s);
        s.line = d->defaultLine;
        s.areaFill = d->defaultFill;
        const ShapeBuffers buffers{&s};
        allocShapeBuffers(&s);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool read = importOneShapeFile(d, &s, path.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        bool all = read && rings > 0 && countRecords(d->elements, 1) == rings;
        for (int32_t i = 1; all && i <= rings; ++i) {
            auto* p = reinterpret_cast<OpenPolylineElement*>(getRecord(d->elements, i));
            all = p->pointCount == 1001 && std::string(openPolylineName(p)) == "poly " + std::to_string(i - 1);
        }
        freeElementList(d->elements);
        d->elements = own;
        state.ResumeTiming();
        if (!all) {
            state.SkipWithError("not every ring became an element of its points and name");
            break;
        }
    }
    const double ours = seconds / static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(pyshpPoints);
    state.counters["qavo_s"] = ours;
    state.counters["pyshp_s"] = pyshp;
    if (pyshp > 0) state.counters["ratio_to_pyshp"] = ours / pyshp;
    std::printf("Shape import: %.3f s, pyshp %.3f s, ratio %.3f\n", ours, pyshp, pyshp > 0 ? ours / pyshp : -1.0);
    endGraphBenchmark(frame, d, dir);
}

} // namespace

BENCHMARK(importLargeShapeFile)->Unit(benchmark::kMillisecond)->Iterations(3);
