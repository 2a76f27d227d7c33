// Polylines of the most points a path holds: the hit test of a 16383-point
// path of Bezier segments, one step of its drag outline, and smoothing 5461
// points into 16381. Each run checks its answer: the path is hit on its
// last curve and missed beside it, the outline is drawn, and the smoothed
// path has its 3n - 2 points with every inner node between collinear
// controls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/tools/editorstart.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/win/system.h"

namespace {

// Runs three path operations on a graph window of a headless window system. A PathDocument brings
// up the window system, drivers, libraries and editor, in that order, and opens an empty graph to
// which add appends a polyline. The hit test and outline runs share the points of bezierPath and
// keep one element throughout; the smoothing run adds and removes its element in each iteration,
// outside the timing. Answers gather in a flag, and a wrong one becomes an error of the run after
// the loop.
int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

struct PathDocument {
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;

    PathDocument() {
        ::unsetenv("DISPLAY");
        ::setenv("CUPS_SERVER", "/nonexistent/qavo/cups.sock", 1);
        win::initWindowSystem(win::PresenterKind::headless, 800, 600);
        installScreenDriver();
        initVgcDrivers();
        initWindowLibrary("qavo-polyline-benchmark");
        openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
        initGraphEditor();
        frame = openGraphWindow("", 0, 1, 0, 0, 0, 0);
        d = graphDocumentOf(frame);
    }
    ~PathDocument() {
        d->modified = 0;
        destroyWindow(frame);
        termWindowLibrary();
        closeResLib();
        shutdownVgcDrivers();
    }
    // The points go in as a flat run of int32_t pairs, so Point must stay x then y with nothing
    // between, and flags needs one entry for each point. The count is passed as coordinates in an
    // int16_t: 16383 points give 32766, which fits below 32767, while 16384 points would not.
    GraphElement* add(std::vector<Point>& points, std::vector<uint8_t>& flags) {
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        const PolylineParams p{reinterpret_cast<const int32_t*>(points.data()),
                               flags.data(),
                               static_cast<int16_t>(2 * points.size()),
                               &line,
                               &fill,
                               nullptr};
        return createElement(elementtype::polyline, d, &p);
    }
};

// 5460 arches side by side, then two straight points: 16383 points.
void bezierPath(std::vector<Point>* points, std::vector<uint8_t>* flags) {
    // Arch k starts at (30k, 0), has both controls at height 20000 and ends on the next arch's
    // first point, so three points are stored for each. The bezier flag sits on the start point
    // and the controls carry 0. The last arch ends on the first closing point: 3 * 5460 + 3 =
    // 16383.
    for (int32_t k = 0; k < 5460; ++k) {
        const int32_t x = k * 30;
        points->insert(points->end(), {{x, 0}, {x, 20000}, {x + 30, 20000}});
        flags->insert(flags->end(), {pointflag::bezier, 0, 0});
    }
    points->insert(points->end(), {{5460 * 30, 0}, {5460 * 30 + 1000, 0}, {5460 * 30 + 2000, 0}});
    flags->insert(flags->end(), {0, 0, 0});
}

void hitTestLongBezierPath(benchmark::State& state) {
    PathDocument doc;
    std::vector<Point> points;
    std::vector<uint8_t> flags;
    bezierPath(&points, &flags);
    GraphElement* e = doc.add(points, flags);
    if (!e || reinterpret_cast<PolylineElement*>(e)->pointCount != kMaxPolylinePoints) {
        state.SkipWithError("the path was not created");
        return;
    }
    // The top of the last arch (3/4 of its control height), and beside it.
    const int32_t x = 5459 * 30 + 15, top = 15000;
    bool right = true;
    for (auto _ : state) {
        // An iteration makes two calls, a hit at (163785, 15000) and a miss at y 17000, so the
        // time is for the pair. After a wrong answer the && skips further calls.
        right = right && hitTestElementEdge(doc.d, e, 100, x, top) == 1;
        right = right && hitTestElementEdge(doc.d, e, 100, x, top + 2000) == 0;
    }
    if (!right) state.SkipWithError("the path was not hit on its last arch, or hit beside it");
}
BENCHMARK(hitTestLongBezierPath)->Unit(benchmark::kMicrosecond);

void dragOutlineLongBezierPath(benchmark::State& state) {
    PathDocument doc;
    std::vector<Point> points;
    std::vector<uint8_t> flags;
    bezierPath(&points, &flags);
    GraphElement* e = doc.add(points, flags);
    if (!e) {
        state.SkipWithError("the path was not created");
        return;
    }
    // If the shift reached the element, its second point, a control at y 20000, would read 19500.
    const int32_t shift[2] = {1000, -500};
    bool drawn = true;
    for (auto _ : state) drawn = drawn && drawElementDragOutline(doc.d, e, 1, shift) == 1;
    // The element itself stays where it was.
    if (!drawn || polylinePoints(reinterpret_cast<PolylineElement*>(e))[1].y != 20000)
        state.SkipWithError("no outline drawn, or the element moved");
}
BENCHMARK(dragOutlineLongBezierPath)->Unit(benchmark::kMillisecond);

void smoothFiveThousandPoints(benchmark::State& state) {
    PathDocument doc;
    std::vector<Point> points;
    // The largest count that still fits once smoothed: 5460 segments gain two controls each, 5461
    // + 2 * 5460 = 16381, while 5462 points would need 16384.
    for (int32_t i = 0; i < 5461; ++i)
        points.push_back({i * 40, static_cast<int32_t>(std::lround(20000 * std::sin(i * 0.05)))});
    bool right = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Point> copy = points;
        std::vector<uint8_t> flags(points.size(), 0);
        GraphElement* e = doc.add(copy, flags);
        // The new path is the last record, so the count is its position. The checks fetch it again
        // by that position and do not rely on e after the smoothing.
        const int32_t position = countRecords(doc.d->elements, 1);
        state.ResumeTiming();
        right = right && e && smoothPolyline(doc.d, e) == 1;
        state.PauseTiming();
        auto* p = static_cast<PolylineElement*>(getRecord(doc.d->elements, position));
        right = right && p->pointCount == 3 * 5461 - 2;
        const Point* q = polylinePoints(p);
        // Nodes lie at multiples of 3. The first and last have a control on one side only and are
        // left out, so i runs from 3 to 16377.
        for (int32_t i = 3; right && i + 3 < p->pointCount; i += 3) {
            // Both controls of a node on one line through it.
            const double ax = q[i - 1].x - q[i].x, ay = q[i - 1].y - q[i].y;
            const double bx = q[i + 1].x - q[i].x, by = q[i + 1].y - q[i].y;
            // Zero for exactly collinear offsets. Rounding to whole coordinates leaves a remainder
            // that grows with their lengths, and so does the bound: (13, 100) and (-13, -101) give
            // -13, within about 405.
            const double cross = ax * by - ay * bx;
            right = std::abs(cross) <= 2 * (std::hypot(ax, ay) + std::hypot(bx, by)) && polylineFlags(p)[i] == 1;
        }
        removeElement(doc.d, &p->header);
        compactRecordList(doc.d->elements);
        state.ResumeTiming();
    }
    if (!right) state.SkipWithError("the smoothed path is wrong");
}
BENCHMARK(smoothFiveThousandPoints)->Unit(benchmark::kMillisecond);

} // namespace
