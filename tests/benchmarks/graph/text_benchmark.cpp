// Loading and fully repainting a graph document of 1,000 text elements of
// 200 characters each (several formats per text), the way a user opens the
// file: a new window reads it and paints its view. Each run checks its
// answer: every text is back with its characters and runs, and the view shows
// ink where the texts lie.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "benchwindow.h"
#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graph/editor/graphload.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/tools/editorstart.h"
#include "graph/editor/tools/texttool.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/win/system.h"
#include "platform/win/test.h"

namespace {

constexpr int32_t kTexts = 1000;
constexpr int32_t kColumns = 25;
constexpr int32_t kCharacters = 200;

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }
constexpr GraphServiceOps kLoader{.loadGraphDocument = loadGraphWindowFile};

// The markup of text i: 200 characters (no slash among them), an underlined
// and a red stretch.
std::string markupOf(int32_t i) {
    std::string plain;
    while (plain.size() < kCharacters) plain += "Text " + std::to_string(i) + " lorem ipsum dolor sit amet ";
    plain.resize(kCharacters);
    return plain.substr(0, 20) + "/u1" + plain.substr(20, 40) + "/u0/c{255,0,0,0}" + plain.substr(60, 40) +
           "/c{0,0,0,255}" + plain.substr(100);
}

struct TextDocument {
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    std::filesystem::path dir;
    std::string path;

    TextDocument() {
        dir = startGraphBenchmark("qavo-text-benchmark", "qavo-text-bench-", 1200, 1000, quietMain, &kLoader);
        path = (dir / "TEXTS.QGF").string();
        // Shown: closing the loaded windows never leaves the program without one.
        frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        d = graphDocumentOf(frame);
        const int32_t rows = kTexts / kColumns;
        const int32_t cellW = d->pageWidth / kColumns, cellH = d->pageHeight / rows;
        for (int32_t i = 0; i < kTexts; ++i) {
            const int32_t x = d->pageX + (i % kColumns) * cellW, y = d->pageY + (i / kColumns) * cellH;
            TextParams p{};
            defaultTextParams(d, x, y, x + cellW - 100, y + cellH - 100, &p);
            p.format.size = 3000;
            p.format.lineSpacing = 3000 * 1270 / 2880;
            const std::string markup = markupOf(i);
            p.text = markup.c_str();
            p.textLength = static_cast<int32_t>(markup.size());
            createElement(elementtype::text, d, &p);
        }
    }
    ~TextDocument() { endGraphBenchmark(frame, d, dir); }
};

// Every text of the loaded document has its 200 characters in more than one
// run, and the first text's characters are the ones written.
bool textsWhole(GraphDocument* loaded, const GraphDocument* original) {
    if (countRecords(loaded->elements, 1) != kTexts) return false;
    for (int32_t i = 1; i <= kTexts; ++i) {
        const auto* t = static_cast<const TextElement*>(getRecord(loaded->elements, i));
        if (!t || t->header.type != elementtype::text || t->editor.length != kCharacters || t->editor.runs.count < 2)
            return false;
    }
    const auto* a = static_cast<const TextElement*>(getRecord(loaded->elements, 1));
    const auto* b = static_cast<const TextElement*>(getRecord(original->elements, 1));
    return std::string(a->editor.text, kCharacters) == std::string(b->editor.text, kCharacters);
}

// Pixels that are not white where the text under the middle of the view
// begins (its first line), on the desktop.
int32_t inkInView(GraphDocument* d) {
    QplWindow* view = d->viewWindow;
    Rect visible{};
    const Rect device = view->view;
    d->viewVgc->fromLogical.rect(&d->viewVgc->fromLogical, &device, &visible);
    const int32_t mx = visible.x + visible.w / 2, my = visible.y + visible.h / 2;
    const auto* t = static_cast<const TextElement*>(getRecord(d->elements, 1));
    for (int32_t i = 1; i <= countRecords(d->elements, 0); ++i) {
        const auto* u = static_cast<const TextElement*>(getRecord(d->elements, i));
        const Rect& b = u->box;
        if (mx >= std::min(b.x, b.x + b.w) && mx <= std::max(b.x, b.x + b.w) && my >= std::min(b.y, b.y + b.h) &&
            my <= std::max(b.y, b.y + b.h))
            t = u;
    }
    Point corner{};
    d->viewVgc->toLogical.point(&d->viewVgc->toLogical, t->box.x, t->box.y, &corner.x, &corner.y);
    int32_t ink = 0;
    for (int32_t y = corner.y; y < corner.y + 12; ++y)
        for (int32_t x = corner.x; x < corner.x + 60; ++x) {
            if (x < 0 || y < 0 || x >= view->client.w || y >= view->client.h) continue;
            const gpi::Colour c = win::test::desktopPixel(win::test::toDesktop(view->clientHwnd, {x, y}));
            if ((c & 0xFFFFFF) != 0xFFFFFF) ++ink;
        }
    return ink;
}

void loadAndRepaintThousandTexts(benchmark::State& state) {
    TextDocument doc;
    if (saveGraphDocument(doc.d, doc.path.c_str(), 0, 0) != 1) state.SkipWithError("the save failed");
    // A copy under another name: the window of the saved file stays alone.
    const std::string copy = (doc.dir / "COPY.QGF").string();
    std::filesystem::copy_file(doc.path, copy, std::filesystem::copy_options::overwrite_existing);
    bool whole = true, inked = true;
    for (auto _ : state) {
        QplWindow* other = openGraphWindow(copy.c_str(), 0, 0, 0, 0, 0, 0);
        GraphDocument* loaded = other ? graphDocumentOf(other) : nullptr;
        if (loaded) {
            invalidateWindow(loaded->viewWindow, nullptr);
            win::test::processPending();
        }
        state.PauseTiming();
        if (!loaded || !textsWhole(loaded, doc.d)) whole = false;
        if (loaded && inkInView(loaded) == 0) inked = false;
        if (other && other != doc.frame) destroyWindow(other);
        state.ResumeTiming();
    }
    if (!whole) state.SkipWithError("the loaded texts are not whole");
    if (!inked) state.SkipWithError("the view shows no text");
}
BENCHMARK(loadAndRepaintThousandTexts)->Unit(benchmark::kMillisecond);

} // namespace
