// The preview of the 3-D view dialog while a handle is dragged: per move of
// the light handle over a shaded pie, the preview is built anew (the drum's
// 32 wall pieces and its top, turned, projected and shaded) and painted
// into a memory bitmap of the preview's size. Goal: under 5 ms a move, so
// that a drag stays live. Each run checks that the drum's front half of the
// wall and its top were kept and that the picture shows the top's grey.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <numbers>

#include "chart/dialogs/rotateviewdialog.h"
#include "chart/dialogs/viewpreview.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/scene3dwork.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "framework/base/memory.h"
#include "framework/resources/formitem.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"

namespace {

constexpr int32_t kWidth = 260, kHeight = 206;
constexpr double kGoalMs = 5.0;

// A handle image of 16 x 12 pixels, all set.
uint16_t gHandleBits[12] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

Chart* makePie() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    chart->kindFlags |= scenekind::pie | scenekind::view3D;
    getSceneWork(chart)->savedExtent = ExtentBox{10000, 20000, 0, 50000, 80000, 30000};
    ChartView& v = chart->view;
    v.angles[0] = 30 * std::numbers::pi / 180;
    v.angles[1] = -20 * std::numbers::pi / 180;
    shadingPercent(v) = 60;
    lightPosition(v)[2] = 100 * 10000.0;
    return chart;
}

// The grey of the picture's pixel (x, y from the top), or -1 when it is
// not grey.
int32_t greyAt(Vgc* bitmap, int32_t x, int32_t y) {
    BitmapBits bits{};
    if (sendVgcEscape(bitmap, kEscapeReadBits, reinterpret_cast<intptr_t>(&bits)) != 1 || !bits.bits) return -1;
    const int32_t stride = (kWidth * 3 + 3) / 4 * 4;
    const uint8_t* p = bits.bits + size_t(kHeight - 1 - y) * size_t(stride) + size_t(3 * x);
    const int32_t grey = p[0] == p[1] && p[1] == p[2] ? p[0] : -1;
    sendVgcEscape(bitmap, kEscapeFreeBits, 0);
    return grey;
}

void BM_RotateViewDrumPerHandleMove(benchmark::State& state) {
    installScreenDriver();
    initVgcDrivers();
    registerGpiDrivers();
    BitmapDescription description{24, 96, 96, kWidth, kHeight};
    Vgc* bitmap = openVgc(kDeviceMemoryBitmap, 0, nullptr, &description);
    if (!bitmap) {
        state.SkipWithError("no memory bitmap");
        return;
    }
    setVgcMapping(bitmap, 0, 0, 96, 96);
    Chart* chart = makePie();
    ViewDialogState s;
    initViewState(&s, chart, kWidth, kHeight);
    chart->primitives = nullptr;
    QplImageData light{gHandleBits, 2, 12, 0, 0, {255, 0, 0, 0}, {255, 255, 255, 0}, 1};
    QplImageData eye{gHandleBits, 2, 12, 0, 0, {0, 0, 255, 0}, {255, 255, 255, 0}, 1};
    int32_t lightSize[2] = {16, 12}, eyeSize[2] = {16, 12};
    placeViewHandles(&s, lightSize, eyeSize);
    int32_t step = 0, refused = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        s.light.box.x = 20 + step++ % 200;
        lightFromHandle(&s);
        if (!rebuildViewPreview(&s, rotateitem::lightImage)) ++refused;
        placeViewHandles(&s, lightSize, eyeSize);
        paintViewPreview(bitmap, &s, &light, &eye, 0, 0);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                      double(state.iterations() ? state.iterations() : 1);
    int32_t kept = 0;
    for (int32_t i = 1; i <= s.primitiveCount; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (p && primitiveKind(p) != primkind::none) ++kept;
    }
    // The top's middle: the drum stands at the bottom of its box, 3 cm below
    // the preview's centre of a 6 cm extent.
    const int32_t top = greyAt(bitmap, 2 + (kWidth - 4) / 2, (kHeight - 6) / 2 + (kHeight - 6) * 3 / 12 - 4);
    if (refused || s.primitiveCount != 33 || kept != 17 || top < 0 || top == 255)
        state.SkipWithError("the preview is not the drum's front and top");
    state.counters["kept_faces"] = kept;
    state.counters["top_grey"] = top;
    state.counters["ms_per_move"] = ms;
    state.counters["ratio_to_goal"] = ms / kGoalMs;
    freeRecordList(chart->primitives);
    chart->primitives = nullptr;
    freeChart(chart, 1);
    closeVgc(bitmap);
}
BENCHMARK(BM_RotateViewDrumPerHandleMove)->Unit(benchmark::kMillisecond);

} // namespace
