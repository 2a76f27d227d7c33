// Repainting a full 1600 x 1200 desktop of 50 overlapping frames, each with
// title bar, system menu, min/max buttons, sizing border, two scroll bars and
// a client that draws a grid, a curve and a line of text.
#include <benchmark/benchmark.h>

#include "platform/gpi/ps.h"
#include "platform/win/frame.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/scrollbar.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "platform/win/window.h"

using namespace win;

namespace {

// Times repainting a desktop covered by 50 overlapping framed windows. repaintDesktop starts the
// headless window system, registers clientProc as a window class and creates the frames with it;
// each pass then invalidates the desktop and handles the waiting messages. Paint messages reach
// clientProc, which draws between beginPaint and endPaint and hands other messages to the default
// procedure.
MsgResult clientProc(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
    if (m != msg::paint) return defWindowProc(h, m, a, b);
    Bounds area;
    gpi::PresSpace* ps = beginPaint(h, &area);
    Bounds r = windowRect(h);
    gpi::setColour(ps, 0xFFFFFF);
    gpi::fillRect(ps, area);
    gpi::setColour(ps, 0xD0D0D0);
    for (int32_t x = 0; x < r.right; x += 40) gpi::drawLine(ps, {x, 0}, {x, r.top - 1});
    for (int32_t y = 0; y < r.top; y += 40) gpi::drawLine(ps, {0, y}, {r.right - 1, y});
    gpi::setColour(ps, 0xC00000);
    gpi::Point curve[32];
    // A fixed zigzag across the full width, the same in each paint: with a width of 310 and a
    // height of 230, point 1 lies at (10, 140), as 37 % 23 is 14.
    for (int i = 0; i < 32; ++i) curve[i] = {i * r.right / 31, (i * 37 % 23) * r.top / 23};
    gpi::drawPolyline(ps, curve);
    gpi::setColour(ps, 0x000000);
    gpi::drawText(ps, {8, r.top - 16}, "Measured values, series 1");
    endPaint(ps);
    return 0;
}

void repaintDesktop(benchmark::State& state) {
    initWindowSystem(PresenterKind::headless, 1600, 1200);
    // The frames below name this class for their clients, so it must be registered first.
    registerClass("benchclient", clientProc, 0, 0);
    for (int i = 0; i < 50; ++i) {
        Hwnd client = 0;
        // Ten frames to a row, five rows: frame 37 stands at (840, 540). Steps of 120 and 180 are
        // smaller than the 500 x 400 frames, so neighbours overlap, and the last one still ends
        // inside the desktop at (1580, 1120).
        Hwnd f = createFrame(
            {.style = ws::visible,
             .flags = fcf::titleBar | fcf::sysMenu | fcf::minMax | fcf::sizeBorder | fcf::vertScroll | fcf::horzScroll,
             .title = "Graph",
             .clientClass = "benchclient",
             .x = (i % 10) * 120,
             .y = (i / 10) * 180,
             .cx = 500,
             .cy = 400},
            &client);
        sendMessage(windowFromId(f, fid::vertScroll), sbm::setScrollBar, 200, makeParam(0, 1000));
        sendMessage(windowFromId(f, fid::vertScroll), sbm::setThumbSize, makeParam(300, 1000), 0);
    }
    // Handles the messages left by creating the windows, so that the first pass does not pay for
    // them.
    win::test::processPending();
    for (auto _ : state) {
        invalidateRect(desktopWindow(), nullptr, true);
        win::test::processPending();
    }
    termWindowSystem();
}

BENCHMARK(repaintDesktop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
