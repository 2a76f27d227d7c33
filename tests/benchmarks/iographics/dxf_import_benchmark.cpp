// A DXF drawing of 100,000 polylines of 20 vertices (132 MB, written once by
// the fixtures' makedxf.py with ezdxf) read into a graph window's element
// list with the step of 0.01 cm. Each run checks that every polyline became
// an element of its 20 points. Once per run the benchmark also times ezdxf
// reading the same file and walking every vertex, and prints the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/recordlist.h"
#include "io/graphics/dxfimport.h"
#include "tests/benchmarks/graph/benchwindow.h"

namespace {

constexpr int32_t kPolylines = 100000;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

const char* kEzdxfScript = R"(
import sys, time, ezdxf
t = time.perf_counter()
doc = ezdxf.readfile(sys.argv[1])
n = 0
for e in doc.modelspace().query("POLYLINE"):
    n += sum(1 for v in e.vertices)
print(time.perf_counter() - t, n)
)";

// Seconds ezdxf takes, or a negative number when it cannot run.
double timeEzdxf(const std::filesystem::path& dir, const std::string& path) {
    const std::string script = (dir / "ezdxf_read.py").string(), out = (dir / "ezdxf.txt").string();
    std::ofstream(script) << kEzdxfScript;
    if (std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + out + "'").c_str()) != 0) return -1;
    double seconds = -1;
    long vertices = 0;
    std::ifstream(out) >> seconds >> vertices;
    return vertices == 20L * kPolylines ? seconds : -1;
}

void importLargeDxf(benchmark::State& state) {
    storeProgramDir();
    const std::filesystem::path dir =
        startGraphBenchmark("qavo-dxf-import", "qavo-dxf-import-", 1024, 768, quietMain, nullptr);
    const std::string path = (dir / "bench.dxf").string();
    const std::string script = std::string(QAVO_FIXTURES) + "/io/graphics/dxf/makedxf.py";
    if (std::system(
            ("/usr/bin/python3 '" + script + "' --bench " + std::to_string(kPolylines) + " '" + dir.string() + "'")
                .c_str()) != 0) {
        state.SkipWithError("the drawing could not be written (ezdxf)");
        return;
    }
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RecordList* own = d->elements;
        d->elements = newRecordList();
        StreamFile stream{};
        openStream(&stream, path.c_str(), 'r');
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int16_t read = readDxfDrawing(d, &stream, 100);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        closeStream(&stream);
        bool all = read == 1 && countRecords(d->elements, 1) == kPolylines;
        for (int32_t i = 1; all && i <= kPolylines; ++i)
            all = reinterpret_cast<OpenPolylineElement*>(getRecord(d->elements, i))->pointCount == 20;
        freeElementList(d->elements);
        d->elements = own;
        state.ResumeTiming();
        if (!all) {
            state.SkipWithError("not every polyline became an element of its 20 points");
            break;
        }
    }
    const double ours = seconds / static_cast<double>(state.iterations());
    const double ezdxf = timeEzdxf(dir, path);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.counters["qavo_s"] = ours;
    state.counters["ezdxf_s"] = ezdxf;
    if (ezdxf > 0) state.counters["ratio_to_ezdxf"] = ours / ezdxf;
    std::printf("DXF import: %.3f s, ezdxf %.3f s, ratio %.3f\n", ours, ezdxf, ezdxf > 0 ? ours / ezdxf : -1.0);
    endGraphBenchmark(frame, d, dir);
}

} // namespace

BENCHMARK(importLargeDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
