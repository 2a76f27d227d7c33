// Undoable chart changes on a chart whose data store holds 1,000,000 rows
// x 4 columns, in a headless graph window that keeps undo: the begin and
// commit of a change of the whole chart (which copies the chart with its
// store), and of a change of the whole curve set. Each iteration releases
// its step again (outside the timed part).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/wholechartchange.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/diagramchange.h"
#include "framework/base/dynarray.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "platform/win/system.h"
#include "tests/support/messagebox_double.h"

namespace {

// Measures what the begin and commit of an undoable change cost, apart from any recomputation of
// the chart. Both benchmarks construct an UndoWindow, which brings up a headless window system, a
// graph window and one large chart, and takes them down in its destructor. An iteration begins a
// change, edits something so that there is a difference to record, and commits; the undo list is
// then emptied with the clock stopped. The same chart serves all iterations, so its edits add up.
constexpr int32_t kRows = 1000000;
constexpr int32_t kColumns = 4;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }
// The computation itself is not measured.
int16_t computeNothing(QplWindow*, Chart*, ColumnTypeCounts*) { return 1; }
GraphDocument* documentOf(const QplWindow* window) { return graphDocumentOf(window); }
// Kept at namespace scope because setChartComputeOps is given its address; the operations not
// named here stay null.
constexpr ChartComputeOps kNoComputation{.makeDiagram = computeNothing, .documentOf = documentOf};

// Owns the chart and the surroundings it needs. The chart is also entered in the document's list,
// so construction and destruction have to keep that list and the pointer here in step.
struct UndoWindow {
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    Chart* chart = nullptr;

    UndoWindow() {
        ::unsetenv("DISPLAY");
        win::initWindowSystem(win::PresenterKind::headless, 800, 600);
        installScreenDriver();
        initVgcDrivers();
        initWindowLibrary("qavo-chart-undo-benchmark");
        openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        installMessageRecorder();
        createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
        // Both operation tables are set before the graph window opens and reset after it is
        // destroyed, so the window never exists without them.
        setChartComputeOps(&kNoComputation);
        setDiagramChangeOps(&kUndoableDiagramChanges);
        frame = openGraphWindow("", 0, 1, 0, 0, 0, 0);
        d = graphDocumentOf(frame);
        d->undoEnabled = 1;
        chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
        initChart(chart);
        chart->kind = 1;
        chart->curveCount = 4;
        ChartDataStore& store = chart->dataStore;
        store.rows = kRows;
        store.columns = kColumns;
        store.cells = static_cast<double**>(allocMatrix(kRows + 1, kColumns + 1, sizeof(double)));
        store.cells[0][1] = 2;
        for (int32_t c = 2; c <= kColumns; ++c) store.cells[0][c] = 1;
        for (int32_t r = 1; r <= kRows; ++r)
            for (int32_t c = 1; c <= kColumns; ++c) store.cells[r][c] = r * 0.5 + c;
        // Slots 1 to 3 share column 1 as x and take columns 2 to 4 as y; slot 3, for example,
        // reads column 4.
        for (int n = 1; n <= 3; ++n) {
            chart->slots[n].xColumn = 1;
            chart->slots[n].yColumn = n + 1;
        }
        appendArrayItem(&d->charts, &chart);
    }
    ~UndoWindow() {
        // The steps go first, while the window and chart they belong to still exist. The chart
        // then leaves the document's list before it is freed, so that destroyWindow cannot meet a
        // dangling pointer there.
        clearUndoList(frame);
        deleteArrayItem(&d->charts, 0);
        freeArray(&chart->wordList);
        freeArray(&chart->userSymbols);
        freeChart(chart, 1);
        d->modified = 0;
        destroyWindow(frame);
        setDiagramChangeOps(nullptr);
        setChartComputeOps(nullptr);
        termWindowLibrary();
        closeResLib();
        shutdownVgcDrivers();
    }
};

void beginAndCommitDiagramChange(benchmark::State& state) {
    // Built anew on each call of the benchmark function, so the destructor must leave everything
    // ready for another construction.
    UndoWindow w;
    DynArray list;
    initArray(&list, sizeof(Chart*));
    appendArrayItem(&list, &w.chart);
    for (auto _ : state) {
        DiagramChange change{};
        if (!beginDiagramChange(w.frame, &change, &list)) state.SkipWithError("begin failed");
        // Edits the live chart between begin and commit; the first pass raises this cell from 4.5
        // to 5.5. w.chart is used again afterwards, so a commit must leave the chart at the same
        // address.
        w.chart->dataStore.cells[5][2] += 1.0;
        if (!commitDiagramChange(w.frame, &change, 0)) state.SkipWithError("commit failed");
        state.PauseTiming();
        // Without this, steps holding 32 MB of cell values would pile up, and releasing them
        // inside the timed part would distort the result.
        clearUndoList(w.frame);
        state.ResumeTiming();
    }
    freeArray(&list);
}
BENCHMARK(beginAndCommitDiagramChange)->Unit(benchmark::kMillisecond);

void beginAndCommitCurveSetChange(benchmark::State& state) {
    UndoWindow w;
    for (auto _ : state) {
        CurveChange change{};
        if (!beginCurveChange(w.frame, &change, w.chart, nullptr, 1)) state.SkipWithError("begin failed");
        // Here the edits go to the working curves of the change, not to the live chart as above.
        // The loop starts at slot 0, so the whole set differs at commit.
        workingCurve(&change)->line1.width += 1;
        for (int n = 0; n < kChartSlotCount; ++n) workingSlot(&change, n)->line1.width += 1;
        if (!commitCurveChange(w.frame, &change, 0)) state.SkipWithError("commit failed");
        state.PauseTiming();
        clearUndoList(w.frame);
        state.ResumeTiming();
    }
}
BENCHMARK(beginAndCommitCurveSetChange)->Unit(benchmark::kMicrosecond);

} // namespace
