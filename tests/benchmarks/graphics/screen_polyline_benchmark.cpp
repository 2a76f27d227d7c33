// A 1,000,000-point polyline drawn through the screen driver into a memory
// image, beside the same polyline stroked with cairo directly (the yardstick:
// cairo is included here only, as the engine's own baseline). Each iteration
// runs both sides, so that a busy machine slows both alike: the counters
// qavo_ms and cairo_ms give one drawing on each side and ratio = qavo_ms /
// cairo_ms. Before timing, the two images are compared; differing_pixels is
// printed, and above 0.1 % of the image the benchmark reports an error.
//
//   graphics_benchmarks --benchmark_filter=screenPolylineBesideCairo --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"

namespace {

constexpr int kSize = 1000;
constexpr int32_t kPoints = 1000000;

// A curve that sweeps the image many times, in pixels (y counted down).
std::vector<Point> curve() {
    std::vector<Point> p(kPoints);
    for (int32_t i = 0; i < kPoints; ++i) {
        const double t = i * 0.0005;
        p[static_cast<size_t>(i)] = {static_cast<int32_t>(500 + 450 * std::sin(t * 3.1)),
                                     static_cast<int32_t>(500 + 450 * std::cos(t * 1.7))};
    }
    return p;
}

struct ScreenSide {
    gpi::Surface* surface = gpi::createSurface(kSize, kSize);
    gpi::PresSpace* ps = gpi::openPresSpace(surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, kSize, kSize}));
    Vgc* vgc = nullptr;
    ScreenSide() {
        installScreenDriver();
        initVgcDrivers();
        vgc = openVgc(kDeviceScreen, kScreenOnPresSpace, ps, nullptr);
        setVgcValue(vgc, 3, kSize);
        setVgcValue(vgc, 4, kSize);
        setVgcMapping(vgc, 0, 0, 80, 80); // page units are pixels
    }
    ~ScreenSide() {
        closeVgc(vgc);
        shutdownVgcDrivers();
        gpi::closePresSpace(ps);
        gpi::destroySurface(surface);
    }
    void draw(const std::vector<Point>& points) {
        drawPolyline(vgc, kPoints, points.data());
        benchmark::DoNotOptimize(gpi::surfacePixel(surface, {500, 500}));
    }
    // Whether the pixel at (x, y), counted from the top, is painted.
    bool painted(int x, int y) const { return gpi::surfacePixel(surface, {x, kSize - 1 - y}) != 0xFFFFFF; }
};

struct CairoSide {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(image);
    CairoSide() {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    ~CairoSide() {
        cairo_destroy(cr);
        cairo_surface_destroy(image);
    }
    void draw(const std::vector<Point>& points) {
        cairo_new_path(cr);
        // Pixel centres, bottom-up like the screen driver's device.
        for (int32_t i = 0; i < kPoints; ++i) {
            const Point& p = points[static_cast<size_t>(i)];
            const double x = p.x + 0.5, y = kSize - (kSize - 1 - p.y + 0.5);
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_surface_flush(image);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(image));
    }
    bool painted(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return (v & 0xFFFFFF) != 0xFFFFFF;
    }
};

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void screenPolylineBesideCairo(benchmark::State& state) {
    const std::vector<Point> points = curve();
    ScreenSide ours;
    CairoSide cairo;
    ours.draw(points);
    cairo.draw(points);
    int differing = 0, painted = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            differing += ours.painted(x, y) != cairo.painted(x, y);
            painted += cairo.painted(x, y);
        }
    state.counters["differing_pixels"] = differing;
    if (painted < kSize * kSize / 20 || differing > kSize * kSize / 1000) {
        state.SkipWithError(("the screen driver's polyline differs from cairo's: " + std::to_string(differing) +
                             " of " + std::to_string(painted) + " pixels")
                                .c_str());
        return;
    }
    double oursMs = 0, cairoMs = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        ours.draw(points);
        oursMs += millisecondsSince(start);
        start = Clock::now();
        cairo.draw(points);
        cairoMs += millisecondsSince(start);
    }
    state.counters["qavo_ms"] = benchmark::Counter(oursMs, benchmark::Counter::kAvgIterations);
    state.counters["cairo_ms"] = benchmark::Counter(cairoMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = cairoMs > 0 ? oursMs / cairoMs : 0;
}

} // namespace

BENCHMARK(screenPolylineBesideCairo)->Unit(benchmark::kMillisecond);
