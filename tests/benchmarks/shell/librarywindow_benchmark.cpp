// Opening a graphics library of 1,000 graph files to its first painted view
// on the headless presenter, and the previews filling in after it. Each run
// checks its answer: the first view lists every file and shows the cells'
// grid, and once filled in every item holds its preview.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/files/chunkfile.h"
#include "framework/files/streamfile.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphprefs.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "platform/win/test.h"
#include "shell/graphicslibraryops.h"
#include "shell/libraries/graphicslibrarywindow.h"
#include "shell/startup.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kFiles = 1000;
constexpr int32_t kPreviewWidth = 148, kPreviewHeight = 136;
constexpr int32_t kOtherChunkBytes = 16000;

// A graph file as the program writes it, as far as the library reads it: the
// preview chunk first, then the rest of the document.
bool writeGraph(const std::string& path) {
    StreamFile s{};
    if (!createStream(&s, path.c_str())) return false;
    ChunkFile file{&s, nullptr, 0, -1, 0};
    bool ok = writeChunkMagic(&file, kGraphFileMagic) && beginChunk(&file, 1);
    PixelImage im{};
    im.version = kImageVersion;
    im.bitsPerPixel = 24;
    im.resolution = 96;
    im.width = kPreviewWidth;
    im.height = kPreviewHeight;
    im.bytesPerRow = (kPreviewWidth * 3 + 3) / 4 * 4;
    im.dataBytes = im.bytesPerRow * kPreviewHeight;
    std::vector<uint8_t> pixels(static_cast<size_t>(im.dataBytes), 0x40);
    im.data = pixels.data();
    ok = ok && writeImage(&s, &im) && endChunk(&file) && beginChunk(&file, 11);
    std::vector<uint8_t> rest(kOtherChunkBytes, 0x11);
    ok = ok && writeBytes(&s, rest.data(), kOtherChunkBytes) && endChunk(&file);
    return closeStream(&s) && ok;
}

void openLibraryOfThousandGraphs(benchmark::State& state) {
    ::unsetenv("DISPLAY");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qavo-library-bench-" + std::to_string(::getpid()));
    const std::filesystem::path folder = dir / "Graphs";
    std::filesystem::create_directories(folder);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    for (int32_t i = 0; i < kFiles; ++i)
        if (!writeGraph((folder / ("G" + std::to_string(10000 + i) + ".QGF")).string())) {
            state.SkipWithError("the graph files could not be written");
            return;
        }
    if (!startProgram()) {
        state.SkipWithError("the program did not start");
        return;
    }
    installGraphicsLibraryWindows();
    graphPreferences().preferenceFlags |= 0x0002;
    // A document window that stays open, so that closing the library does
    // not end the program.
    openGraphWindow("", 0, 1, 1, 0, 0, 0);
    const std::string index = (folder / "Graphs.QGE").string();
    double fillSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The first run creates the library, the others open its index.
        newGraphicsLibrary(folder.c_str(), 0);
        QplWindow* w = findGraphicsLibraryWindow(index.c_str());
        // The previews' timer waits: the first paint is measured alone.
        if (w) setWindowTimer(w, 0);
        win::test::processPending();
        const auto painted = Clock::now();
        GraphicsLibraryView* view = graphicsLibraryViewOf(w);
        if (!view || countLibraryItems(view) != kFiles) {
            state.SkipWithError("the first view does not list every file");
            break;
        }
        // The dotted line along the first cell's right edge is drawn.
        int32_t inked = 0;
        for (int32_t y = 0; y < 40; ++y)
            inked += (win::test::peekDesktopPixel(win::test::toDesktop(w->clientHwnd, {149, w->client.h - 1 - y})) &
                      0xFFFFFFu) != 0xFFFFFFu;
        if (inked < 10) {
            state.SkipWithError("the first view shows no grid");
            break;
        }
        if (libraryItemAt(view, 0)->preview) {
            state.SkipWithError("the previews were read before the first view");
            break;
        }
        fillLibraryPreviews(view, -1);
        win::test::processPending();
        int32_t withPreview = 0;
        for (int32_t i = 0; i < countLibraryItems(view); ++i) withPreview += libraryItemAt(view, i)->preview != nullptr;
        fillSeconds = std::chrono::duration<double>(Clock::now() - painted).count();
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
        destroyWindow(w);
        if (withPreview != kFiles) {
            state.SkipWithError("not every preview was read");
            break;
        }
    }
    state.counters["previews_filled_s"] = fillSeconds;
    setGraphicsLibraryOps(nullptr);
    endProgram();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(openLibraryOfThousandGraphs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
