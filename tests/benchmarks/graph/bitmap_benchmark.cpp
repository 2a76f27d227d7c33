// Scrolling a 600 x 600 graph view over a 4000 x 3000 24-bit bitmap
// element that covers an A0 landscape page, at zoom 1 and 0.25: one step of the
// vertical scroll bar, the view repainting what came into sight. Each run
// checks that the uncovered strip shows the image.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "framework/base/memory.h"
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/bitmapelement.h"
#include "graphics/imagefile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "benchwindow.h"
#include "graphics/vgc.h"
#include "platform/win/test.h"

namespace {

constexpr int32_t kImageWidth = 4000, kImageHeight = 3000;
constexpr uint8_t kGrey = 0x80;
constexpr int16_t kA0 = 9; // paper format

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// An even grey, so that any pixel of the image has one colour whatever the
// scaling.
PixelImage greyImage() {
    PixelImage image{};
    image.version = 101;
    image.bitsPerPixel = 24;
    image.resolution = 96;
    image.width = kImageWidth;
    image.height = kImageHeight;
    image.bytesPerRow = kImageWidth * 3;
    image.dataBytes = image.bytesPerRow * kImageHeight;
    image.data = static_cast<uint8_t*>(allocMem(image.dataBytes));
    if (image.data)
        for (int32_t i = 0; i < image.dataBytes; ++i) image.data[i] = kGrey;
    return image;
}

void scrollOverBitmap(benchmark::State& state) {
    const double zoom = state.range(0) / 100.0;
    const bool withBitmap = state.range(1) != 0;
    const std::filesystem::path dir =
        startGraphBenchmark("qavo-graph-benchmark", "qavo-bitmap-benchmark-", 1300, 1300, quietMain, nullptr);
    graphPreferences().paperFormat = 1;
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* view = d->viewWindow;
    Rect client{10, 10, 0, 0};
    Rect frameRect{10, 10, 600, 600};
    calcFrameRect(frame, &frameRect, &client, 1);
    setWindowRect(frame, &client);
    applyPageFormat(d, kA0, d->unit, kLandscape);
    BitmapParams p{d->pageX, d->pageY, d->pageWidth, d->pageHeight, 0, greyImage(), nullptr};
    if (!withBitmap)
        freeImageData(&p.image);
    else if (!p.image.data || !createElement(elementtype::bitmap, d, &p))
        state.SkipWithError("no bitmap");
    d->zoom = zoom;
    setZoom(view, zoomkind::keepScroll, Rect{0, 0, 20, 20}, 0);
    refreshViewMapping(d);
    invalidateWindow(view, nullptr);
    win::test::processPending();
    // The view's middle column, a pixel in the strip each step uncovers.
    const int32_t x = view->client.w / 2;
    int32_t direction = 1;
    int64_t checked = 0;
    bool shown = true;
    for (auto _ : state) {
        const int32_t before = view->scrollY;
        scrollWindow(view, 0, direction * view->lineStepY);
        win::test::processPending();
        state.PauseTiming();
        if (view->scrollY == before) {
            direction = -direction;
        } else {
            // Scrolling down uncovers the bottom rows, up the top rows.
            const int32_t y = direction > 0 ? view->client.h - 2 : 1;
            const gpi::Colour c = win::test::desktopPixel(win::test::toDesktop(view->clientHwnd, {x, y})) & 0xFFFFFF;
            if (withBitmap && c != 0x808080) shown = false;
            ++checked;
        }
        state.ResumeTiming();
    }
    if (!shown) state.SkipWithError("the uncovered strip does not show the image");
    state.counters["checked"] = static_cast<double>(checked);
    endGraphBenchmark(frame, d, dir);
}
BENCHMARK(scrollOverBitmap)
    ->Args({100, 1})
    ->Args({25, 1})
    ->Args({100, 0})
    ->Args({25, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
