// 100,000 shaded faces through the 3-D scene: prepareScene3D measures and
// centres them, rotatePrimitives3D turns the list by 30 degrees about x and
// 20 degrees about y, and every face is projected toward the eye and shaded
// (projectPrimitive3D). The faces lie in a grid on one plane, every other
// one wound clockwise and marked to go when seen from the back. Each run
// checks its answer outside the timed part: the clockwise half is dropped,
// every other face carries the shade that the turned plane's normal gives
// under a light far in front, and a corner lies where the turn and the
// projection computed in double put it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/scene3d.h"
#include "chart/layout/scene3dkinds.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"

namespace {

constexpr int32_t kColumns = 400;
constexpr int32_t kRows = 250; // 100,000 faces
constexpr int32_t kSpacing = 2000;
constexpr int32_t kSide = 1000;
constexpr double kAngleX = 30 * std::numbers::pi / 180;
constexpr double kAngleY = 20 * std::numbers::pi / 180;
constexpr double kEye = 60000000; // far: the perspective tilts no face's shade by more than 2

Chart* sceneChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    return chart;
}

void setView(Chart* chart) {
    ChartView& view = chart->view;
    sceneOn(view) = 1;
    shadingOn(view) = 1;
    sceneProjection(view) = projectionkind::central;
    eyeX(view) = 0;
    eyeY(view) = 0;
    eyeDistance(view) = kEye;
    view.angles[0] = kAngleX;
    view.angles[1] = kAngleY;
    view.angles[2] = 0;
    lightPosition(view)[0] = 0;
    lightPosition(view)[1] = 0;
    lightPosition(view)[2] = 1e13;
    shadingPercent(view) = 100;
}

// The grid of faces, the layout's way: a fresh output list.
bool fillFaces(Chart* chart) {
    endChartOutput(chart);
    if (!beginChartOutput(chart)) return false;
    resetExtent3D(&chart->depthExtent);
    for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t c = 0; c < kColumns; ++c) {
            auto* p = static_cast<ChartPrimitive*>(
                appendRecord(chart->primitives, kPrimitiveHeaderSize + 4 * static_cast<int32_t>(sizeof(ChartPoint))));
            if (!p) return false;
            const int32_t x = c * kSpacing, y = r * kSpacing;
            const bool clockwise = (r + c) % 2 == 1;
            p->pointCount = 4;
            p->elementId = 22;
            p->level = 255;
            p->kindAndFlags = primkind::quad | uint32_t{drawflag::cullBackFaces | drawflag::filled} << 4;
            ChartPoint* pt = primitivePoints(p);
            pt[0] = {x, y, 0, 0};
            pt[1] = clockwise ? ChartPoint{x, y + kSide, 0, 0} : ChartPoint{x + kSide, y, 0, 0};
            pt[2] = {x + kSide, y + kSide, 0, 0};
            pt[3] = clockwise ? ChartPoint{x + kSide, y, 0, 0} : ChartPoint{x, y + kSide, 0, 0};
        }
    }
    return true;
}

// The level of a front face: 255 (1 - cos) with cos the z of the turned
// plane's normal, cos 30 cos 20.
int32_t expectedLevel() { return static_cast<int32_t>(std::lround(255 * (1 - std::cos(kAngleX) * std::cos(kAngleY)))); }

// Where the first corner of the first face lands: centred, turned about y
// then x, projected toward the eye.
void expectedFirstCorner(const Chart* chart, double* x, double* y) {
    const double px = -chart->depthWork[0], py = -chart->depthWork[1], pz = 0;
    // About y by b, then about x by a.
    const double x1 = std::cos(kAngleY) * px + std::sin(kAngleY) * pz;
    const double z1 = -std::sin(kAngleY) * px + std::cos(kAngleY) * pz;
    const double y2 = std::cos(kAngleX) * py - std::sin(kAngleX) * z1;
    const double z2 = std::sin(kAngleX) * py + std::cos(kAngleX) * z1;
    *x = kEye * x1 / (kEye - z2);
    *y = kEye * y2 / (kEye - z2);
}

const char* checkScene(Chart* chart) {
    if (chart->stateFlags & chartstate::overflow) return "the scene overflowed";
    const int32_t n = countRecords(chart->primitives, 0);
    if (n != kRows * kColumns) return "faces were lost";
    const int32_t level = expectedLevel();
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        const int32_t r = (i - 1) / kColumns, c = (i - 1) % kColumns;
        const bool clockwise = (r + c) % 2 == 1;
        if (clockwise != (primitiveKind(p) == primkind::none)) return "a face was dropped or kept wrongly";
        if (!clockwise && std::abs(p->level - level) > 2) return "a face has the wrong shade";
    }
    double x = 0, y = 0;
    expectedFirstCorner(chart, &x, &y);
    const ChartPoint& corner = primitivePoints(static_cast<const ChartPrimitive*>(getRecord(chart->primitives, 1)))[0];
    if (std::abs(corner.x - x) > 4 || std::abs(corner.y - y) > 4) return "a corner is out of place";
    return nullptr;
}

void shadeHundredThousandFaces(benchmark::State& state) {
    Chart* chart = sceneChart();
    for (auto _ : state) {
        state.PauseTiming();
        chart->stateFlags = 0;
        setView(chart);
        if (!fillFaces(chart)) {
            state.SkipWithError("no memory for the faces");
            break;
        }
        state.ResumeTiming();
        prepareScene3D(chart);
        const int32_t n = countRecords(chart->primitives, 0);
        rotatePrimitives3D(chart, 1, n);
        for (int32_t i = 1; i <= n; ++i)
            projectPrimitive3D(chart, static_cast<ChartPrimitive*>(getRecord(chart->primitives, i)));
        state.PauseTiming();
        if (const char* fault = checkScene(chart)) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    state.counters["faces"] = kRows * kColumns;
    state.counters["level"] = expectedLevel();
    endChartOutput(chart);
    freeArray(&chart->wordList);
    freeArray(&chart->userSymbols);
    freeChart(chart, 1);
}

} // namespace

BENCHMARK(shadeHundredThousandFaces)->Unit(benchmark::kMillisecond);
