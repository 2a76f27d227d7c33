// A graph page holding a curve of 1,000,000 points (polylines of 16,383
// points, the most one holds) exported as EPS through the export wrapper, as
// the export command writes it; the argument says whether the TIFF preview is
// put in front. Each run checks its file: Ghostscript renders it, and it
// holds a lineto for every point after each polyline's first.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/files/programdir.h"
#include "graph/editor/graphexport.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/filedevice.h"
#include "io/graphics/exportrenderers.h"
#include "tests/benchmarks/graph/benchwindow.h"

namespace {

constexpr int32_t kPoints = 1000000;
constexpr int32_t kPolylinePoints = 16383;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// A curve that sweeps an A4 page many times (micrometres about the centre),
// cut into polylines that share their end points.
void addCurve(GraphDocument* d) {
    ElementLineAttr line{};
    line.width = 0;
    line.packed = linebits::pack(0, 0, 1, 1);
    ElementFillAttr fill{};
    std::vector<int32_t> coords;
    int32_t made = 0;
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
        createGraphObject(d, elementtype::openPolyline, &p, 0, 0);
        made += n;
    }
}

// The points the file's paths pass through ("x y M" starts a path or a
// stroke piece, "dxk dyk ... dx1 dy1 k R" adds k points, "x y L" one) and
// the count of "M".
struct DrawnPoints {
    int64_t points = 0;
    int64_t starts = 0;
};

DrawnPoints countDrawnPoints(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    DrawnPoints d;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t last = line.rfind(' ');
        if (last == std::string::npos) continue;
        const std::string op = line.substr(last + 1);
        if (op == "M") {
            ++d.starts;
            ++d.points;
        } else if (op == "R") {
            const size_t count = line.rfind(' ', last - 1);
            d.points += std::stoll(line.substr(count == std::string::npos ? 0 : count + 1));
        } else if (op == "L") {
            for (size_t at = line.find(" L"); at != std::string::npos; at = line.find(" L", at + 2)) ++d.points;
        }
    }
    return d;
}

void exportMillionPointCurveAsEps(benchmark::State& state) {
    storeProgramDir();
    const std::filesystem::path dir =
        startGraphBenchmark("qavo-eps-doc", "qavo-eps-doc-", 1024, 768, quietMain, nullptr);
    registerFileDrivers();
    registerGpiDrivers();
    installGraphExportRenderers();
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    addCurve(d);
    const int32_t polylines = countRecords(d->elements, 1);
    // A pipe session's window: the export neither asks before replacing nor
    // shows a box.
    frame->ownerTag = 1;
    const std::string base = (dir / "curve").string(), eps = base + ".EPS";
    const auto withPreview = static_cast<int16_t>(state.range(0));
    for (auto _ : state)
        if (exportPostScript(d, base.c_str(), "EPS", withPreview, 0, 0) != 1) state.SkipWithError("the export failed");
    // Each stroke piece after a polyline's first repeats two points.
    const DrawnPoints drawn = countDrawnPoints(eps);
    if (drawn.points - 2 * (drawn.starts - polylines) != kPoints) state.SkipWithError("the file lacks points");
    const std::string gs = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox '" + eps + "' > /dev/null 2>&1";
    if (std::system(gs.c_str()) != 0) state.SkipWithError("Ghostscript does not render the file");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(eps));
    state.counters["polylines"] = polylines;
    frame->ownerTag = 0;
    removeGraphExportRenderers();
    endGraphBenchmark(frame, d, dir);
}

} // namespace

BENCHMARK(exportMillionPointCurveAsEps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
