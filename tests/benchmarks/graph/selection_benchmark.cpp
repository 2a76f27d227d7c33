// Selecting and arranging on a page of 10,000 rectangles in 100 groups (a
// row of 100 each): a full repaint of the view, a hit test, selecting
// everything with a rubber band, and moving everything with its undo. Each
// run checks its answer.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "graph/editor/arrange.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/grouping.h"
#include "graph/editor/hittest.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/selection.h"
#include "graph/editor/tools/editorstart.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/win/system.h"
#include "platform/win/test.h"

namespace {

constexpr int32_t kRows = 100;
constexpr int32_t kColumns = 100;
constexpr int32_t kCellW = 2100, kCellH = 2970;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// A shown A4 window at zoom 1 holding the rectangles, row by row, each row
// a group.
struct ManyElements {
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    QplWindow* view = nullptr;

    ManyElements() {
        ::unsetenv("DISPLAY");
        ::setenv("CUPS_SERVER", "/nonexistent/qavo/cups.sock", 1);
        win::initWindowSystem(win::PresenterKind::headless, 1300, 1300);
        installScreenDriver();
        initVgcDrivers();
        initWindowLibrary("qavo-graph-benchmark");
        openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
        initGraphEditor();
        frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        d = graphDocumentOf(frame);
        view = d->viewWindow;
        setSelectionMarkOps(d, &kPointerSelectionMarks);
        d->undoEnabled = 1;
        enableUndo(frame, 1);
        setUndoLimits(frame, 0, 1 << 30);
        Rect client{10, 10, 0, 0};
        Rect frameRect{10, 10, 1200, 1200};
        calcFrameRect(frame, &frameRect, &client, 1);
        setWindowRect(frame, &client);
        zoomGraph(view, zoomkind::fitPage, 0);
        win::test::processPending();
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = 1;
        fill.colour = {0, 0, 255, 0};
        for (int32_t row = 0; row < kRows; ++row) {
            deselectAll(d);
            for (int32_t column = 0; column < kColumns; ++column) {
                const int32_t x = d->pageX + column * kCellW + 300, y = d->pageY + row * kCellH + 400;
                const RectParams p{x, y, x + 1500, y + 2000, &line, &fill, nullptr};
                setElementSelected(d, createElement(elementtype::rectangle, d, &p), 1);
            }
            groupSelection(d);
        }
        deselectAll(d);
        clearUndoList(frame);
        win::test::processPending();
    }
    ~ManyElements() {
        d->modified = 0;
        destroyWindow(frame);
        termWindowLibrary();
        closeResLib();
        shutdownVgcDrivers();
    }
    // The document point of a rectangle's middle.
    Point middle(int32_t row, int32_t column) const {
        return {d->pageX + column * kCellW + 1050, d->pageY + row * kCellH + 1400};
    }
};

void repaintManyElements(benchmark::State& state) {
    ManyElements page;
    const Point p = page.middle(50, 50);
    int32_t px = 0, py = 0;
    page.d->viewVgc->toLogical.point(&page.d->viewVgc->toLogical, p.x, p.y, &px, &py);
    for (auto _ : state) {
        invalidateWindow(page.view, nullptr);
        win::test::processPending();
        state.PauseTiming();
        const gpi::Colour c =
            win::test::desktopPixel(win::test::toDesktop(page.view->clientHwnd, {px, page.view->client.h - 1 - py}));
        if ((c & 0xFFFFFF) == 0xFFFFFF) state.SkipWithError("the middle rectangle was not drawn");
        state.ResumeTiming();
    }
}
BENCHMARK(repaintManyElements)->Unit(benchmark::kMillisecond);

void hitTestManyElements(benchmark::State& state) {
    ManyElements page;
    // The first rectangle of the list lies deepest: the search passes all.
    const Point p = page.middle(0, 0);
    GraphElement* expected = static_cast<GraphElement*>(getRecord(page.d->elements, 1));
    for (auto _ : state) {
        GraphElement* e = hitTestElements(page.d, p.x, p.y, nullptr, 0);
        if (e != expected) state.SkipWithError("the wrong element was hit");
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(hitTestManyElements)->Unit(benchmark::kMicrosecond);

void rubberBandSelectAll(benchmark::State& state) {
    ManyElements page;
    RubberBand band{};
    band.rect = {page.d->pageX, page.d->pageY, page.d->pageWidth, page.d->pageHeight};
    for (auto _ : state) {
        selectInRect(page.d, &band, nullptr, 0);
        state.PauseTiming();
        const auto* last = static_cast<GraphElement*>(getRecord(page.d->elements, 50));
        if (page.d->selectedCount != kRows || !(last->flags & elementflag::memberSelected))
            state.SkipWithError("not every group was selected");
        deselectAll(page.d);
        state.ResumeTiming();
    }
}
BENCHMARK(rubberBandSelectAll)->Unit(benchmark::kMillisecond);

void moveAllAndUndo(benchmark::State& state) {
    ManyElements page;
    selectAll(page.d, 1);
    const auto* first = reinterpret_cast<const RectElement*>(getRecord(page.d->elements, 1));
    const int32_t x0 = first->xMin;
    for (auto _ : state) {
        moveSelectionBy(page.d, 1000, -500);
        if (first->xMin != x0 + 1000) state.SkipWithError("the move did not reach the elements");
        undoStep(page.frame);
        if (first->xMin != x0) state.SkipWithError("the undo did not restore the elements");
        state.PauseTiming();
        clearUndoList(page.frame);
        state.ResumeTiming();
    }
}
BENCHMARK(moveAllAndUndo)->Unit(benchmark::kMillisecond);

} // namespace
