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
#include "graph/model/elementlist.h"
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

// Times repaint, hit test, band selection, move and resize on the same kind of page. Each run
// builds its own ManyElements, which starts the headless window system and the editor, opens a
// window with undo on and fills the page by creating, selecting and grouping. Records are read by
// position from 1: a row's 100 rectangles come first and their group follows, so 1 to 100 are the
// first row and 101 is its group. The loops that change the page deselect or undo before the next
// iteration, which therefore starts from the same state.
constexpr int32_t kRows = 100;
constexpr int32_t kColumns = 100;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// A shown A4 window at zoom 1 holding the rectangles, row by row, each row
// a group.
struct ManyElements {
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    QplWindow* view = nullptr;
    int32_t cellW = 0, cellH = 0;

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
        // Undo is switched on in both the document and its frame; the move and resize runs take
        // their changes back through it.
        d->undoEnabled = 1;
        enableUndo(frame, 1);
        setUndoLimits(frame, 0, 1 << 30);
        Rect client{10, 10, 0, 0};
        Rect frameRect{10, 10, 1200, 1200};
        calcFrameRect(frame, &frameRect, &client, 1);
        setWindowRect(frame, &client);
        zoomGraph(view, zoomkind::fitPage, 0);
        win::test::processPending();
        // Whole-number division: up to 99 units at the far edges of the page stay empty.
        cellW = d->pageWidth / kColumns;
        cellH = d->pageHeight / kRows;
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = 1;
        fill.colour = {0, 0, 255, 0};
        for (int32_t row = 0; row < kRows; ++row) {
            // groupSelection works on what is selected, so the previous row has to be deselected
            // first to stay out of the new group.
            deselectAll(d);
            for (int32_t column = 0; column < kColumns; ++column) {
                // Each rectangle takes the middle three quarters of its cell: with cellW 800 it
                // runs from 100 to 700, 200 away from its neighbour, and the point at 400 that
                // middle returns lies inside it.
                const int32_t x = d->pageX + column * cellW + cellW / 8, y = d->pageY + row * cellH + cellH / 8;
                const RectParams p{x, y, x + cellW * 3 / 4, y + cellH * 3 / 4, &line, &fill, nullptr};
                setElementSelected(d, createElement(elementtype::rectangle, d, &p), 1);
            }
            groupSelection(d);
        }
        deselectAll(d);
        // The steps of building the page are dropped, so undoStep meets only the changes of the
        // run itself.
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
        return {d->pageX + column * cellW + cellW / 2, d->pageY + row * cellH + cellH / 2};
    }
};

void repaintManyElements(benchmark::State& state) {
    ManyElements page;
    const Point p = page.middle(50, 50);
    int32_t px = 0, py = 0;
    // Mapped once before the loop, which holds as long as the view is neither scrolled nor zoomed.
    page.d->viewVgc->toLogical.point(&page.d->viewVgc->toLogical, p.x, p.y, &px, &py);
    bool drawn = true;
    for (auto _ : state) {
        invalidateWindow(page.view, nullptr);
        win::test::processPending();
        state.PauseTiming();
        // The row is mirrored: py 0 becomes client.h - 1, the last row of the client area.
        const gpi::Colour c =
            win::test::desktopPixel(win::test::toDesktop(page.view->clientHwnd, {px, page.view->client.h - 1 - py}));
        if ((c & 0xFFFFFF) == 0xFFFFFF) drawn = false;
        state.ResumeTiming();
    }
    if (!drawn) state.SkipWithError("the middle rectangle was not drawn");
}
BENCHMARK(repaintManyElements)->Unit(benchmark::kMillisecond);

void hitTestManyElements(benchmark::State& state) {
    ManyElements page;
    // The first rectangle of the list lies deepest: the search passes all.
    const Point p = page.middle(0, 0);
    // The hit has to be the rectangle itself, not the group at position 101 that it belongs to.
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
    bool allSelected = true;
    for (auto _ : state) {
        selectInRect(page.d, &band, nullptr, 0);
        state.PauseTiming();
        const auto* member = static_cast<GraphElement*>(getRecord(page.d->elements, 50));
        // selectedCount counts a group as one, so 10,000 rectangles give 100. The members carry a
        // flag of their own, checked on record 50, a rectangle inside the first group.
        if (page.d->selectedCount != kRows || !(member->flags & elementflag::memberSelected)) allSelected = false;
        state.counters["selected"] = page.d->selectedCount;
        deselectAll(page.d);
        state.ResumeTiming();
    }
    if (!allSelected) state.SkipWithError("not every group was selected");
}
BENCHMARK(rubberBandSelectAll)->Unit(benchmark::kMillisecond);

void moveAllAndUndo(benchmark::State& state) {
    ManyElements page;
    // Selected once for the whole run: the selection has to outlast each undo, or the next move
    // would not reach the first rectangle and the check on xMin would fail.
    selectAll(page.d, 1);
    const auto* first = reinterpret_cast<const RectElement*>(getRecord(page.d->elements, 1));
    const int32_t x0 = first->xMin;
    bool moved = true;
    for (auto _ : state) {
        moveSelectionBy(page.d, 1000, -500);
        // Read through the pointer taken before the loop, so the move and its undo must change the
        // element in place.
        if (first->xMin != x0 + 1000) moved = false;
        undoStep(page.frame);
        if (first->xMin != x0) moved = false;
        state.PauseTiming();
        // Emptied outside the timing, so the list does not grow with the iterations.
        clearUndoList(page.frame);
        state.ResumeTiming();
    }
    if (!moved) state.SkipWithError("the move or its undo did not reach the elements");
}
BENCHMARK(moveAllAndUndo)->Unit(benchmark::kMillisecond);

void resizeAllAndUndo(benchmark::State& state) {
    ManyElements page;
    selectAll(page.d, 1);
    Rect from{0, 0, 0, 0};
    unionSelectedBounds(page.d->elements, &from, 0);
    // Half the size with the corner x, y kept; odd sizes round down, 1001 to 500.
    const Rect to = {from.x, from.y, from.w / 2, from.h / 2};
    const auto* group = static_cast<const GraphElement*>(getRecord(page.d->elements, 101));
    // A copy, since the bounds behind group change with each resize.
    const Rect before = group->bounds;
    bool resized = true;
    for (auto _ : state) {
        resizeSelection(page.d, from, to, 0);
        // Two units are left for rounding: a group 1000 wide may come out at 502 at most. After
        // the undo, width and x must match exactly.
        if (group->bounds.w > before.w / 2 + 2) resized = false;
        undoStep(page.frame);
        if (group->bounds.w != before.w || group->bounds.x != before.x) resized = false;
        state.PauseTiming();
        clearUndoList(page.frame);
        state.ResumeTiming();
    }
    if (!resized) state.SkipWithError("the groups did not follow the resize or its undo");
}
BENCHMARK(resizeAllAndUndo)->Unit(benchmark::kMillisecond);

} // namespace
