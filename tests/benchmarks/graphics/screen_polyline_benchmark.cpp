// A 1,000,000-point polyline drawn through the screen driver into a memory
// image, against the same polyline stroked with cairo directly (the yardstick:
// cairo is included here only, as the engine's own baseline).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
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

void screenDriverPolyline(benchmark::State& state) {
    installScreenDriver();
    initVgcDrivers();
    gpi::Surface* surface = gpi::createSurface(kSize, kSize);
    gpi::PresSpace* ps = gpi::openPresSpace(surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, kSize, kSize}));
    Vgc* vgc = openVgc(kDeviceScreen, kScreenOnPresSpace, ps, nullptr);
    setVgcValue(vgc, 3, kSize);
    setVgcValue(vgc, 4, kSize);
    setVgcMapping(vgc, 0, 0, 80, 80); // page units are pixels
    const std::vector<Point> points = curve();
    for (auto _ : state) {
        drawPolyline(vgc, kPoints, points.data());
        benchmark::DoNotOptimize(gpi::surfacePixel(surface, {500, 500}));
    }
    closeVgc(vgc);
    shutdownVgcDrivers();
    gpi::closePresSpace(ps);
    gpi::destroySurface(surface);
}

void cairoPolyline(benchmark::State& state) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(image);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const std::vector<Point> points = curve();
    for (auto _ : state) {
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
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}

} // namespace

BENCHMARK(screenDriverPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(cairoPolyline)->Unit(benchmark::kMillisecond);
