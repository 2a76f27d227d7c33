// Copy and paste of 10,000 rectangles in 100 groups: inside a window
// through the internal clipboard, and through the graph stream that other
// windows read. Each run checks its answer.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "benchwindow.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/undolist.h"
#include "graph/editor/deletion.h"
#include "graph/editor/graphclipboard.h"
#include "graph/editor/grouping.h"
#include "graph/editor/internalclipboard.h"
#include "graph/editor/selection.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/recordlist.h"
#include "platform/win/clipboard.h"
#include "platform/win/test.h"

namespace {

constexpr int32_t kGroups = 100;
constexpr int32_t kPerGroup = 100;
// A group is an element of its own beside its 100 members, so the page holds 100 * 101 = 10,100
// elements.
constexpr int32_t kElements = kGroups * (kPerGroup + 1);

// Main window handler that answers 1 to each message and does nothing else.
int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// The page both benchmarks work on. Once constructed, it has its groups built and selected and its
// undo list empty. The destructor shuts the window library down, so a second window must be
// destroyed while this object still lives.
struct ClipboardPage {
    std::filesystem::path dir;
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;

    ClipboardPage() {
        dir = startGraphBenchmark("qavo-clipboard-benchmark", "qavo-clipbench-", 1000, 800, quietMain, nullptr);
        ::setenv("QAVOTMP", dir.c_str(), 1);
        registerGpiDrivers();
        initInternalClipboard();
        frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        d = graphDocumentOf(frame);
        d->undoEnabled = 1;
        enableUndo(frame, 1);
        setUndoLimits(frame, 0, 1 << 30);
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = 1;
        for (int32_t g = 0; g < kGroups; ++g) {
            // Keeps the group made in the round before out of the selection, which groupSelection
            // would otherwise put into the new group as well.
            deselectAll(d);
            for (int32_t i = 0; i < kPerGroup; ++i) {
                // Steps of 2000 across and 2900 down against a size of 1500 by 2000 keep the
                // rectangles from overlapping.
                const int32_t x = d->pageX + i * 2000, y = d->pageY + g * 2900;
                const RectParams p{x, y, x + 1500, y + 2000, &line, &fill, nullptr};
                setElementSelected(d, createElement(elementtype::rectangle, d, &p), 1);
            }
            groupSelection(d);
        }
        // Drops what building the page recorded, so that the first run does not carry those steps
        // along.
        clearUndoList(frame);
        selectAll(d, 1);
    }
    ~ClipboardPage() {
        // The clipboard is let go before endGraphBenchmark, which destroys the window and ends the
        // window library.
        setClipboardOwner(nullptr, 0);
        freeInternalClipboard();
        endGraphBenchmark(frame, d, dir);
        ::unsetenv("QAVOTMP");
    }
    int32_t count() { return countRecords(d->elements, 1); }
    // Takes the pasted set out again without an undo step.
    void dropPasted() {
        // Relies on the paste having left just the pasted groups selected, since deleteSelection
        // takes whatever is selected. Clearing the list afterwards also removes anything the paste
        // itself recorded.
        d->undoEnabled = 0;
        deleteSelection(d);
        d->undoEnabled = 1;
        clearUndoList(frame);
    }
};

void copyAndPasteTenThousand(benchmark::State& state) {
    ClipboardPage page;
    bool right = true;
    for (auto _ : state) {
        // dropPasted deleted the selection of the run before, so the original groups have to be
        // selected anew.
        selectAll(page.d, 1);
        copySelection(page.d, 0);
        pasteElements(page.d, nullptr);
        state.PauseTiming();
        // The originals plus one copy make 20,200 elements in 200 groups. Only the 100 pasted
        // groups may be selected, or dropPasted would delete originals too. A failed run is
        // remembered and reported after the loop.
        if (page.count() != 2 * kElements || countGroups(page.d->elements) != 2 * kGroups ||
            page.d->selectedCount != kGroups)
            right = false;
        page.dropPasted();
        state.ResumeTiming();
    }
    if (!right) state.SkipWithError("the paste did not bring every element and group");
}
BENCHMARK(copyAndPasteTenThousand)->Unit(benchmark::kMillisecond);

void copyThroughGraphStream(benchmark::State& state) {
    ClipboardPage page;
    QplWindow* second = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d2 = graphDocumentOf(second);
    bool right = true;
    for (auto _ : state) {
        selectAll(page.d, 1);
        copySelection(page.d, 0);
        // Another window reads the stream, as a paste of the private format does.
        char path[kMaxPath];
        // The clipboard stays open only while the file's path is fetched; the stream is read after
        // it is closed.
        openClipboard();
        const int16_t got = getClipboardData(path, kGraphClipboardFormat, kClipFile | kClipLengthPrefix);
        closeClipboard();
        StreamFile stream{};
        if (got && openStream(&stream, path, 'r')) {
            readGraphFile(d2, &stream, path, 3);
            closeStream(&stream);
            fixGroupsAfterLoad(d2);
        }
        // The file is deleted even if it could not be opened. If no data came, the document stays
        // empty and the count below fails the run.
        if (got) deleteFile(path);
        state.PauseTiming();
        // The reader gathers the pasted top-level elements in one group more.
        if (countRecords(d2->elements, 1) != kElements + 1 || countGroups(d2->elements) != kGroups + 1) right = false;
        // Empties the second document, since the next run's counts would otherwise include these
        // elements.
        selectAll(d2, 1);
        d2->undoEnabled = 0;
        deleteSelection(d2);
        state.ResumeTiming();
    }
    // Cleared so that the window closes without asking about changes, as endGraphBenchmark does
    // for the first one.
    d2->modified = 0;
    destroyWindow(second);
    if (!right) state.SkipWithError("the stream did not bring every element and group");
}
BENCHMARK(copyThroughGraphStream)->Unit(benchmark::kMillisecond);

} // namespace
