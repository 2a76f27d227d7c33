// A full repaint of a 1600 x 1200 graph view of an A4 page at zoom 4 with
// rulers and a 1 mm grid, on the headless window system. Each run checks
// that the grid and the rulers were drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/win/system.h"
#include "platform/win/test.h"

namespace {

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

gpi::Colour pixelOf(QplWindow* view, int32_t x, int32_t y) {
    return win::test::desktopPixel(win::test::toDesktop(view->clientHwnd, {x, view->client.h - 1 - y})) & 0xFFFFFF;
}

void repaintGraphView(benchmark::State& state) {
    ::unsetenv("DISPLAY");
    ::setenv("CUPS_SERVER", "/nonexistent/qavo/cups.sock", 1);
    win::initWindowSystem(win::PresenterKind::headless, 1700, 1300);
    installScreenDriver();
    initVgcDrivers();
    initWindowLibrary("qavo-graph-benchmark");
    openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
    graphPreferences().paperFormat = 1;
    graphPreferences().unit = 0; // mm
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* view = d->viewWindow;
    // A view of 1600 x 1200 with the rulers.
    Rect client{10, 10, 0, 0};
    Rect frameRect{10, 10, 1600, 1200};
    calcFrameRect(frame, &frameRect, &client, 1);
    client.w = 1600 + 24;
    client.h = 1200 + 24;
    setWindowRect(frame, &client);
    win::test::processPending();
    toggleRulers(view);
    d->gridShown = 1;
    d->gridStepX = d->gridStepY = 0.1;
    d->zoom = 4.0;
    setZoom(view, zoomkind::keepScroll, Rect{0, 0, 20, 20}, 0);
    view->scrollX = 400;
    view->scrollY = 600;
    refreshViewMapping(d);
    win::test::processPending();
    int64_t checkedDots = 0;
    for (auto _ : state) {
        invalidateWindow(view, nullptr);
        win::test::processPending();
        // The grid point nearest the view's middle is a black dot, the ruler
        // strip carries ticks.
        state.PauseTiming();
        Vgc* vgc = d->viewVgc;
        int32_t mx = 0, my = 0;
        vgc->fromLogical.point(&vgc->fromLogical, view->view.x + 800, view->view.y + 600, &mx, &my);
        const int32_t gx = d->pageX + ((mx - d->pageX) / 1000) * 1000, gy = d->pageY + ((my - d->pageY) / 1000) * 1000;
        int32_t px = 0, py = 0;
        vgc->toLogical.point(&vgc->toLogical, gx, gy, &px, &py);
        if (pixelOf(view, px, py) != 0) state.SkipWithError("no grid dot at a grid point");
        int ticks = 0;
        for (int32_t x = 30; x < 1600; ++x)
            if (pixelOf(view, x, 20) == 0) ++ticks;
        if (ticks < 100) state.SkipWithError("the ruler has too few ticks");
        ++checkedDots;
        state.ResumeTiming();
    }
    state.counters["checked"] = static_cast<double>(checkedDots);
    termWindowLibrary();
    closeResLib();
    shutdownVgcDrivers();
}
BENCHMARK(repaintGraphView)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
