// The software renderer under load: a dashed wide polyline of 1,000,000
// points and a hatched polygon of 100,000 points, drawn into a driver that
// only counts the primitives it receives.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/areafill.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

namespace {

// Both benchmarks draw through one driver table whose callbacks bump this counter and report
// success, so the time measured is spent in the drawing code and not in producing output. Each
// opens its context with openCounting, sets line or fill attributes directly on it, and zeroes the
// counter at the start of every iteration. The reported figure is therefore the count of the last
// iteration, not a sum.
int64_t primitives = 0;
int64_t clipPathAnswer = 0;
const double kIdentity[6] = {1, 0, 0, 1, 0, 0};

// The lookup by kind finds the table that openCounting registered.
int16_t countOpen(Vgc* vgc, int16_t, void*, void*) {
    vgc->driver = findVgcDriver(vgc->kind);
    return 1;
}
int16_t countClose(Vgc*) { return 1; }
int16_t countPolygon(Vgc*, int32_t, const uint8_t*, const Point*) { return ++primitives, 1; }
// Serves as both drvClipPath and drvFillPath, so a clip path raises the count just as a filled one
// does.
int16_t countPath(Vgc*, int32_t, const uint8_t*, const Point*) { return ++primitives, 1; }
int16_t countPolyline(Vgc*, int32_t, const Point*) { return ++primitives, 1; }
int16_t countBox(Vgc*, Point, Point) { return ++primitives, 1; }
intptr_t answer(Vgc*, int16_t code) {
    switch (code) {
        case kQueryResolutionX:
        case kQueryResolutionY: return 1524;
        // The matrix travels as an address inside the integer result, so the array needs static
        // storage to outlive the call.
        case kQueryMatrix: return reinterpret_cast<intptr_t>(kIdentity);
        case kQueryClipPaths: return clipPathAnswer;
        default: return 0;
    }
}

// A file-like driver: thin lines only, no wide or dashed lines of its own.
const VgcDriver kCountingDriver = {
    .capBase = 1,
    .capLineWidth = 1,
    .capWideLines = 0,
    .capWideDashed = 0,
    .capRoundEnds = 0,
    .capPatternFill = 0,
    .capHatchFill = 0,
    .capRotatedArcs = 0,
    .capPostScript = 0,
    .capSpare = 0,
    .drvOpen = countOpen,
    .drvClose = countClose,
    .drvRegister = nullptr,
    .drvShutdown = nullptr,
    .drvDefineColor = nullptr,
    .drvTagObject = nullptr,
    .drvDefineFont = nullptr,
    .drvClipPath = countPath,
    .drvFillPath = countPath,
    .drvStrokePath = nullptr,
    .drvPolyline = countPolyline,
    .drvPolygon = countPolygon,
    .drvBox = countBox,
    .drvArc = nullptr,
    .drvText = nullptr,
    .drvTextPositioned = nullptr,
    .drvImage = nullptr,
    .drvHandles = nullptr,
    .drvPixels = nullptr,
    .drvQueryKind = nullptr,
    .drvSetKind = nullptr,
    .drvQuery = answer,
    .drvSet = nullptr,
    .drvEscape = nullptr,
};

Vgc* openCounting() {
    initVgcDrivers();
    // openVgc is given only the kind, so the table must be registered under it first.
    registerVgcDriver(kDeviceGem, &kCountingDriver);
    return openVgc(kDeviceGem, 0, nullptr, nullptr);
}

void dashedWidePolyline(benchmark::State& state) {
    Vgc* vgc = openCounting();
    std::vector<Point> points(1000000);
    // A sawtooth: y climbs from 0 to 150 in steps of 25, then drops back. The last x is 999999 *
    // 40 = 39999960, well within int32_t.
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {static_cast<int32_t>(i * 40), static_cast<int32_t>((i % 7) * 25)};
    vgc->line.width = 9;
    vgc->line.style = 2;
    for (auto _ : state) {
        primitives = 0;
        drawPolyline(vgc, static_cast<int32_t>(points.size()), points.data());
    }
    state.counters["primitives"] = static_cast<double>(primitives);
    closeVgc(vgc);
}
BENCHMARK(dashedWidePolyline)->Unit(benchmark::kMillisecond);

// The radius swings between 54000 and 66000 in 50 waves. With n = 100000, point 500 has a * 50 =
// pi / 2, so r = 66000 and the point is (65967, 2073). The first point is not repeated at the end.
std::vector<Point> starPolygon(int32_t n) {
    std::vector<Point> points(n);
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = 60000 + 6000 * std::sin(a * 50);
        points[i] = {static_cast<int32_t>(r * std::cos(a)), static_cast<int32_t>(r * std::sin(a))};
    }
    return points;
}

void hatchedPolygon(benchmark::State& state) {
    // Set before the context is opened, so queries made during opening get the same answer as
    // later ones.
    clipPathAnswer = state.range(0);
    Vgc* vgc = openCounting();
    const std::vector<Point> points = starPolygon(100000);
    // Replaces the whole attribute, so it must precede the single settings below.
    vgc->fill = kDefaultFillAttr;
    vgc->fill.kind = kFillHatch;
    vgc->fill.flags = kFillCrossed | kFillNoBackground;
    vgc->fill.angle = 45;
    vgc->fill.spacing = 600;
    for (auto _ : state) {
        primitives = 0;
        fillPolygon(vgc, static_cast<int32_t>(points.size()), points.data());
    }
    state.counters["primitives"] = static_cast<double>(primitives);
    closeVgc(vgc);
}
BENCHMARK(hatchedPolygon)->Arg(0)->Arg(1)->ArgName("clipPaths")->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so a program can link only one file containing this line.
BENCHMARK_MAIN();
