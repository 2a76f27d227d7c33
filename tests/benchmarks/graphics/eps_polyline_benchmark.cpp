// A 1,000,000-point polyline written as EPS by the PostScript driver. Each
// run checks its file: every point is in it. tools/bench-eps compares the
// file with gnuplot's for the same curve.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/files/programdir.h"
#include "graphics/draw.h"
#include "graphics/drivers/filedevice.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

namespace {

constexpr int32_t kPoints = 1000000;
constexpr int32_t kPage = 254000; // ten inches of micrometres

// A curve that sweeps the page many times (micrometres, y counted down).
std::vector<Point> curve() {
    std::vector<Point> p(kPoints);
    for (int32_t i = 0; i < kPoints; ++i) {
        const double t = i * 0.0005;
        p[static_cast<size_t>(i)] = {static_cast<int32_t>(127000 + 120000 * std::sin(t * 3.1)),
                                     static_cast<int32_t>(127000 + 120000 * std::cos(t * 1.7))};
    }
    return p;
}

std::filesystem::path workDir() {
    const auto dir = std::filesystem::temp_directory_path() / "qavo-eps-benchmark";
    std::filesystem::create_directories(dir);
    return dir;
}

// The points the file's paths pass through, counting the two each stroke
// piece after the first repeats from the one before ("x y M" starts a piece,
// "dxk dyk ... dx1 dy1 k R" adds k points, "x y L" one), or -1 when a line
// does not end with CR LF or is 255 characters or longer.
int64_t countDrawnPoints(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int64_t n = 0, pieces = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line.back() != '\r' || line.size() > 255) return -1;
        line.pop_back();
        const size_t last = line.rfind(' ');
        if (last == std::string::npos) continue;
        const std::string op = line.substr(last + 1);
        if (op == "M") {
            ++pieces;
            ++n;
        } else if (op == "R") {
            const size_t count = line.rfind(' ', last - 1);
            n += std::stoll(line.substr(count == std::string::npos ? 0 : count + 1));
        } else if (op == "L") {
            for (size_t at = line.find(" L"); at != std::string::npos; at = line.find(" L", at + 2)) ++n;
        }
    }
    return pieces ? n - 2 * (pieces - 1) : n;
}

// Global: the points of the running benchmark, for the page's drawing function.
const std::vector<Point>* benchmarkPoints = nullptr;

void drawCurve(Vgc* vgc, void*) {
    LineAttr l{};
    l.style = 1;
    setLineAttr(vgc, l);
    drawPolyline(vgc, kPoints, benchmarkPoints->data());
}

void qavoEpsPolyline(benchmark::State& state) {
    storeProgramDir();
    initVgcDrivers();
    registerFileDrivers();
    const std::vector<Point> points = curve();
    benchmarkPoints = &points;
    const std::string path = (workDir() / "qavo.eps").string();
    VectorPage page{};
    page.unitsPerInch = 25400;
    page.width = page.height = kPage;
    page.bounds = {0, 0, kPage, kPage, {0, 0, kPage, kPage}};
    page.draw = drawCurve;
    PostScriptOptions options{};
    options.eps = 1;
    options.copies = 1;
    for (auto _ : state)
        if (!exportPostScript(path.c_str(), options, page)) state.SkipWithError("the export failed");
    if (countDrawnPoints(path) != kPoints) state.SkipWithError("the file lacks points");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    shutdownVgcDrivers();
}

} // namespace

BENCHMARK(qavoEpsPolyline)->Unit(benchmark::kMillisecond);
