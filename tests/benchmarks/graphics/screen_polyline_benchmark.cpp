// A 1,000,000-point polyline drawn through the screen driver into a memory
// image, beside the same polyline stroked with cairo directly (the yardstick:
// cairo is included here only, as the engine's own baseline). Each round
// draws once on each side, the side that goes first turning from round to
// round, and times each drawing by the thread's processor time and by the
// wall clock. The counters give the medians of each side's times
// (qavo_cpu_ms, cairo_cpu_ms, qavo_wall_ms, cairo_wall_ms), the median,
// smallest and largest of the rounds' ratios Qavo / cairo by processor time
// (qavo_cpu_median, _min, _max) and by wall time (qavo_wall_...), and the
// load average before and after. On a busy machine the wall time mostly
// measures the scheduler; the processor time is the figure to compare.
// Before timing, the two images are compared; differing_pixels is printed,
// and above 0.1 % of the image the benchmark reports an error.
//
//   graphics_benchmarks --benchmark_filter=screenPolylineBesideCairo
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "graphics/pointbuffer.h"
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
// before the stroke, the line settings applied before each stroke, and the
// points turned into device points in a buffer of their own.
enum CairoExtra { plain = 0, withClip = 1, withPathBox = 2, withLineSettings = 3, withDevicePoints = 4 };

struct CairoSide {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(image);
    CairoExtra extra = plain;
    const VgcTransform* toDevice = nullptr;
    explicit CairoSide(CairoExtra e = plain, const VgcTransform* t = nullptr) : extra(e), toDevice(t) {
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
        if (extra == withDevicePoints) {
            PointBuffer device(kPoints);
            toDevice->points(toDevice, points.data(), device.data(), kPoints);
            benchmark::DoNotOptimize(device.data()[kPoints / 2]);
        }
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

// The processor time this thread has used, in milliseconds (its work in the
// program and in the system on its behalf, not the time others had).
double threadProcessorMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The page faults this thread has taken (the system's first touches of
// memory, part of the processor time).
double threadPageFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_minflt + u.ru_majflt);
}

// One drawing's time: the thread's processor time and the wall clock's; and
// its page faults.
struct DrawingTime {
    double processorMs = 0;
    double wallMs = 0;
    double pageFaults = 0;
};

template <typename Draw>
DrawingTime timeDrawing(Draw&& draw) {
    const double faultsBefore = threadPageFaults();
    const double processorStart = threadProcessorMs();
    const Clock::time_point wallStart = Clock::now();
    draw();
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - wallStart).count();
    const double processorMs = threadProcessorMs() - processorStart;
    return {processorMs, wallMs, threadPageFaults() - faultsBefore};
}

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median, smallest and largest of per-round ratios as counters.
void putSpread(benchmark::State& state, const std::string& name, const std::vector<double>& ratios) {
    if (ratios.empty()) return;
    state.counters[name + "_median"] = medianOf(ratios);
    state.counters[name + "_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[name + "_max"] = *std::max_element(ratios.begin(), ratios.end());
}

// Each side's rounds: the drawing times and, for all sides but the first,
// the ratios to the first side's time of the same round.
struct SideRounds {
    std::vector<double> processorMs, wallMs, pageFaults, processorRatios, wallRatios;
    void add(DrawingTime t, DrawingTime yardstick, bool isYardstick) {
        processorMs.push_back(t.processorMs);
        wallMs.push_back(t.wallMs);
        pageFaults.push_back(t.pageFaults);
        if (isYardstick) return;
        processorRatios.push_back(t.processorMs / std::max(1e-9, yardstick.processorMs));
        wallRatios.push_back(t.wallMs / std::max(1e-9, yardstick.wallMs));
    }
};

// Under load the wall clock of one thread mostly measures how long the
// scheduler kept it waiting; its own processor time is the figure that
// compares the two drawings, and both are printed.
void putRounds(benchmark::State& state, const std::string& name, const SideRounds& r) {
    state.counters[name + "_cpu_ms"] = medianOf(r.processorMs);
    state.counters[name + "_wall_ms"] = medianOf(r.wallMs);
    state.counters[name + "_faults"] = medianOf(r.pageFaults);
    putSpread(state, name + "_cpu", r.processorRatios);
    putSpread(state, name + "_wall", r.wallRatios);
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
    const double loadBefore = loadAverage();
    SideRounds qavo, plain;
    bool oursFirst = true;
    for (auto _ : state) {
        // One drawing a side in each round; the side that goes first turns.
        DrawingTime a, b;
        if (oursFirst) {
            a = timeDrawing([&] { ours.draw(points); });
            b = timeDrawing([&] { cairo.draw(points); });
        } else {
            b = timeDrawing([&] { cairo.draw(points); });
            a = timeDrawing([&] { ours.draw(points); });
        }
        oursFirst = !oursFirst;
        plain.add(b, b, true);
        qavo.add(a, b, false);
    }
    putRounds(state, "cairo", plain);
    putRounds(state, "qavo", qavo);
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAverage();
}

// The screen driver and plain cairo beside cairo with one of the driver's
// extra steps each, all in one alternating loop: the counters give each
// side's median time of a drawing and its ratios to plain cairo.
void screenPolylineCostParts(benchmark::State& state) {
    const std::vector<Point> points = curve();
    ScreenSide ours;
    CairoSide sides[] = {CairoSide(plain), CairoSide(withClip), CairoSide(withPathBox), CairoSide(withLineSettings),
                         CairoSide(withDevicePoints, &ours.vgc->toDevice)};
    const char* names[] = {"cairo", "clip", "path_box", "line_settings", "device_points"};
    constexpr int kSides = std::size(names) + 1;
    SideRounds rounds[kSides];
    const double loadBefore = loadAverage();
    int round = 0;
    for (auto _ : state) {
        // The side that goes first turns from round to round.
        DrawingTime times[kSides];
        for (int turn = 0; turn < kSides; ++turn) {
            const int i = (turn + round) % kSides;
            times[i] = timeDrawing([&] {
                if (i == kSides - 1)
                    ours.draw(points);
                else
                    sides[i].draw(points);
            });
        }
        for (int i = 0; i < kSides; ++i) rounds[i].add(times[i], times[0], i == 0);
        ++round;
    }
    for (int i = 0; i < kSides; ++i) putRounds(state, i == kSides - 1 ? "qavo" : names[i], rounds[i]);
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAverage();
}

} // namespace

BENCHMARK(screenPolylineBesideCairo)->Unit(benchmark::kMillisecond)->Iterations(31);
BENCHMARK(screenPolylineCostParts)->Unit(benchmark::kMillisecond)->Iterations(15);
