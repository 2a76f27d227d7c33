// Scrolling a table window of 1,000,000 lines x 10 columns down by one page
// and repainting its whole 1600 x 1200 client, on the headless window
// system. Each run checks that the line now at the top of the data area
// shows its own number text in the data and its line number in the header.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "table/tablewindowops.h"
#include "table/window/tableview.h"
#include "table/window/tableviewops.h"

namespace {

// Times a page scroll and full repaint of a table window, drawn on a headless desktop whose pixels
// can be read back. The setup starts the window system, drivers and window library, then opens a
// main window and a table window, attaches the document and fills it. Each timed pass scrolls,
// invalidates the client and lets processPending deliver the paint message to paintOnly. With the
// clock paused, darkIn and pixelOf then look for text pixels in the top line. The teardown
// detaches the view and destroys the window before it deletes the document.
constexpr int32_t kLines = kMaxTableLines;
constexpr int32_t kColumns = 10;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// The first message parameter of a paint carries a pointer to the rectangle to draw. A window with
// no document attached yet reports the paint as not handled.
int32_t paintOnly(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t) {
    if (msg == qplmsg::paint && tableDocumentOf(w)) {
        paintTable(w, *reinterpret_cast<const Rect*>(mp1));
        return 1;
    }
    return 0;
}

// Callers count y down from the top of the client while toDesktop counts up from the bottom: in a
// client 1200 high, y = 0 becomes 1199. The mask keeps the three colour bytes only.
gpi::Colour pixelOf(const QplWindow* w, int32_t x, int32_t y) {
    return win::test::desktopPixel(win::test::toDesktop(w->clientHwnd, {x, w->client.h - 1 - y})) & 0xFFFFFF;
}

// A pixel is dark when all three channels are below 0x60, so 0x505050 counts and pure blue
// 0x0000FF does not. An empty rectangle gives false.
bool darkIn(const QplWindow* w, const Rect& r) {
    for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x) {
            const gpi::Colour c = pixelOf(w, x, y);
            if (((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60) return true;
        }
    return false;
}

void scrollPageAndRepaintMillionLines(benchmark::State& state) {
    ::unsetenv("DISPLAY");
    // The desktop has to be larger than the window placed on it below, which reaches from 20 to
    // 1620 across and from 20 to 1220 the other way, so every client pixel can be read.
    win::initWindowSystem(win::PresenterKind::headless, 1800, 1400);
    installScreenDriver();
    initVgcDrivers();
    initWindowLibrary("qavo-table-window-benchmark");
    openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
    static TableWindowOps ops{};
    fillTableViewOps(&ops);
    setTableWindowOps(&ops);
    tablePreferences = TablePreferences{};
    TableDocument* doc = newTableDocument();
    QplWindow* w = createWindow(nullptr, 0x71, qpltype::document, 2, "Table", paintOnly, nullptr, 0);
    const Rect client{20, 20, 1600, 1200};
    showWindow(w, &client);
    attachTableView(w, doc);
    resizeTable(doc, kLines, kColumns);
    char text[32];
    for (int32_t line = 1; line < kLines; ++line) {
        const int n = std::snprintf(text, sizeof text, "%.4f", line * 0.001);
        for (int32_t column = 1; column < kColumns; ++column) putCellText(doc, line, column, text, n);
    }
    updateTableScrollRange(w);
    invalidateWindow(w, nullptr);
    // Delivers the first paint and other waiting messages before the clock starts.
    win::test::processPending();
    int64_t pages = 0;
    for (auto _ : state) {
        // Goes back to the start when no full page would be left after the next scroll. With pages
        // of 1000 on a canvas of 10000, an offset of 8000 returns to 0 and the scroll below then
        // goes to 1000.
        if (w->scrollY + 2 * w->view.h >= w->canvasHeight) scrollWindow(w, 0, -w->scrollY);
        scrollWindow(w, 0, w->view.h);
        invalidateWindow(w, nullptr);
        win::test::processPending();
        state.PauseTiming();
        // The top line of the data area shows its data and its number.
        const int32_t top = lineAtY(w, w->view.y);
        const Rect cell = cellRect(w, top + 1, 3);
        // The header strip beside the cell, less one pixel row above and below and the last 8
        // pixels before the data area.
        const Rect number{0, cell.y + 1, w->view.x - 8, cell.h - 2};
        // Looks in the right half of the cell: one 100 wide at x = 200 is searched from 250 to
        // 295.
        if (top < 1 || !darkIn(w, Rect{cell.x + cell.w / 2, cell.y + 1, cell.w / 2 - 4, cell.h - 2}))
            state.SkipWithError("the top line shows no data after the scroll");
        if (!darkIn(w, number)) state.SkipWithError("the top line shows no line number");
        ++pages;
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(pages);
    detachTableView(w);
    destroyWindow(w);
    deleteTableDocument(doc);
    setTableWindowOps(nullptr);
    termWindowLibrary();
    closeResLib();
    shutdownVgcDrivers();
}
BENCHMARK(scrollPageAndRepaintMillionLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
