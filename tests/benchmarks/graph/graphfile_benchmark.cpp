// Saving and loading a graph document of 100,000 rectangles in 1,000 groups
// of 100, the way the file commands do it (work file, replace, backup; a new
// window reading the file). Each run checks its answer: the saved file
// loads back with every rectangle and group, and the loaded document holds
// them in their groups.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "benchwindow.h"
#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graph/editor/graphload.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/grouping.h"
#include "graph/editor/selection.h"
#include "graph/editor/tools/editorstart.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/win/system.h"
#include "platform/win/test.h"

namespace {

constexpr int32_t kGroups = 1000;
constexpr int32_t kPerGroup = 100;
constexpr int32_t kElements = kGroups * kPerGroup + kGroups;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }
constexpr GraphServiceOps kLoader{.loadGraphDocument = loadGraphWindowFile};

// A document of the rectangles, each group a row of 100, in a window of the
// headless presenter; the file lies in a folder of its own.
struct BigDocument {
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    std::filesystem::path dir;
    std::string path;

    BigDocument() {
        dir = startGraphBenchmark("qavo-qgf-benchmark", "qavo-qgf-bench-", 800, 600, quietMain, &kLoader);
        path = (dir / "BIG.QGF").string();
        graphPreferences().makeBackups = 1;
        frame = openGraphWindow("", 0, 1, 0, 0, 0, 0);
        d = graphDocumentOf(frame);
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = 1;
        fill.colour = {0, 0, 255, 0};
        for (int32_t g = 0; g < kGroups; ++g) {
            deselectAll(d);
            for (int32_t i = 0; i < kPerGroup; ++i) {
                const int32_t x = d->pageX + i * 1900, y = d->pageY + g * 280;
                const RectParams p{x, y, x + 1500, y + 200, &line, &fill, nullptr};
                setElementSelected(d, createElement(elementtype::rectangle, d, &p), 1);
            }
            groupSelection(d);
        }
        deselectAll(d);
    }
    ~BigDocument() { endGraphBenchmark(frame, d, dir); }
    // Opens the file in a new window; whether it holds every rectangle in
    // its group. The window is closed again.
    bool loadsWhole() const {
        QplWindow* other = openGraphWindow(path.c_str(), 0, 0, 0, 0, 0, 0);
        if (!other) return false;
        GraphDocument* loaded = graphDocumentOf(other);
        bool whole = countRecords(loaded->elements, 1) == kElements && countGroups(loaded->elements) == kGroups;
        const auto* member = static_cast<GraphElement*>(getRecord(loaded->elements, kElements - 1));
        const auto* group = static_cast<GroupElement*>(getRecord(loaded->elements, kElements));
        whole = whole && member && group && member->type == elementtype::rectangle &&
                group->header.type == elementtype::group && member->groupNumber == group->ownGroupNumber;
        destroyWindow(other);
        return whole;
    }
};

void saveHundredThousandRectangles(benchmark::State& state) {
    BigDocument doc;
    for (auto _ : state) {
        if (saveGraphDocument(doc.d, doc.path.c_str(), 0, 0) != 1) state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(doc.path));
    if (!doc.loadsWhole()) state.SkipWithError("the saved file does not load back whole");
}
BENCHMARK(saveHundredThousandRectangles)->Unit(benchmark::kMillisecond);

void loadHundredThousandRectangles(benchmark::State& state) {
    BigDocument doc;
    if (saveGraphDocument(doc.d, doc.path.c_str(), 0, 0) != 1) state.SkipWithError("the save failed");
    bool whole = true;
    for (auto _ : state) {
        QplWindow* other = openGraphWindow(doc.path.c_str(), 0, 0, 0, 0, 0, 0);
        state.PauseTiming();
        GraphDocument* loaded = other ? graphDocumentOf(other) : nullptr;
        if (!loaded || countRecords(loaded->elements, 1) != kElements || countGroups(loaded->elements) != kGroups)
            whole = false;
        if (other) destroyWindow(other);
        state.ResumeTiming();
    }
    if (!whole) state.SkipWithError("the loaded document is not whole");
}
BENCHMARK(loadHundredThousandRectangles)->Unit(benchmark::kMillisecond);

} // namespace
