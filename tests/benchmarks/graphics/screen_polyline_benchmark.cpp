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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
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

// What the screen driver's stroke does beyond the plain one, each alone on
// the cairo side (screenPolylineCostParts): the clip of the presentation
// space (the whole surface as a rectangle), the box of the path measured
// before the stroke, and the line settings applied before each stroke.
enum CairoExtra { plain = 0, withClip = 1, withPathBox = 2, withLineSettings = 3 };

struct CairoSide {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(image);
    CairoExtra extra = plain;
    explicit CairoSide(CairoExtra e = plain) : extra(e) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        if (extra == withClip) {
            cairo_rectangle(cr, 0, 0, kSize, kSize);
            cairo_clip(cr);
        }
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
        if (extra == withPathBox) {
            double box[4];
            cairo_path_extents(cr, &box[0], &box[1], &box[2], &box[3]);
            benchmark::DoNotOptimize(box);
        }
        if (extra == withLineSettings) {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            cairo_set_dash(cr, nullptr, 0, 0);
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

// The median, smallest and largest of per-iteration ratios, and the load
// average of the minute before.
void putSpread(benchmark::State& state, const std::string& name, std::vector<double> ratios) {
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters[name + "_median"] = ratios[ratios.size() / 2];
    state.counters[name + "_min"] = ratios.front();
    state.counters[name + "_max"] = ratios.back();
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
}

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
    std::vector<double> ratios;
    bool oursFirst = true;
    for (auto _ : state) {
        // The side that goes first turns from iteration to iteration.
        double a = 0, b = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const Clock::time_point start = Clock::now();
            if ((turn == 0) == oursFirst) {
                ours.draw(points);
                a = millisecondsSince(start);
            } else {
                cairo.draw(points);
                b = millisecondsSince(start);
            }
        }
        oursFirst = !oursFirst;
        oursMs += a;
        cairoMs += b;
        ratios.push_back(b > 0 ? a / b : 0);
    }
    state.counters["qavo_ms"] = benchmark::Counter(oursMs, benchmark::Counter::kAvgIterations);
    state.counters["cairo_ms"] = benchmark::Counter(cairoMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = cairoMs > 0 ? oursMs / cairoMs : 0;
    putSpread(state, "ratio", ratios);
}

// The screen driver and plain cairo beside cairo with one of the driver's
// extra steps each, all in one alternating loop: the counters give each
// side's median time of a drawing and its ratio to plain cairo.
void screenPolylineCostParts(benchmark::State& state) {
    const std::vector<Point> points = curve();
    ScreenSide ours;
    CairoSide sides[] = {CairoSide(plain), CairoSide(withClip), CairoSide(withPathBox), CairoSide(withLineSettings)};
    const char* names[] = {"cairo", "clip", "path_box", "line_settings"};
    std::vector<double> times[5], ratios[5];
    int round = 0;
    for (auto _ : state) {
        // The side that goes first turns from round to round.
        for (int turn = 0; turn < 5; ++turn) {
            const int i = (turn + round) % 5;
            const Clock::time_point start = Clock::now();
            if (i == 4)
                ours.draw(points);
            else
                sides[i].draw(points);
            times[i].push_back(millisecondsSince(start));
        }
        for (int i = 1; i < 5; ++i) ratios[i].push_back(times[i].back() / std::max(1e-9, times[0].back()));
        ++round;
    }
    for (int i = 0; i < 5; ++i) {
        const std::string name = i == 4 ? "qavo" : names[i];
        std::sort(times[i].begin(), times[i].end());
        if (!times[i].empty()) state.counters[name + "_ms"] = times[i][times[i].size() / 2];
        if (i) putSpread(state, name, ratios[i]);
    }
}

} // namespace

BENCHMARK(screenPolylineBesideCairo)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(screenPolylineCostParts)->Unit(benchmark::kMillisecond)->Iterations(15);
