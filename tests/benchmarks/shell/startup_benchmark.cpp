// From the program's entry to the first painted graph window, for a graph
// file of 10,000 filled rectangles that cover the page, on the headless
// presenter: the start of every subsystem, the settings, the command line
// loading the file, and the first paint of the window. Each run checks its
// answer: the window's document holds every rectangle and the middle of the
// view shows their fill.
//
// With QAVO_START_FILE set the file is also copied there, for
// tools/bench-startup, which starts the program on it under an X server.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <unistd.h>

#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "platform/win/test.h"
#include "graphics/styleentry.h"
#include "graphics/vgc.h"
#include "platform/win/window.h"
#include "shell/programentry.h"
#include "shell/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kColumns = 100, kRows = 100;
constexpr int32_t kRectangles = kColumns * kRows;
constexpr uint32_t kPage = 0xFFFFFFu; // white
constexpr int16_t kExitCommand = 49;

// The file, written once by the program itself.
struct PageOfRectangles {
    std::filesystem::path dir;
    std::string path;
    bool written = false;
    PageOfRectangles() {
        ::unsetenv("DISPLAY");
        dir = std::filesystem::temp_directory_path() / ("qavo-start-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        path = (dir / "RECTS.QGF").string();
        if (!startProgram()) return;
        QplWindow* maker = openGraphWindow("", 0, 1, 0, -1, 0, 0);
        GraphDocument* d = maker ? graphDocumentOf(maker) : nullptr;
        if (d) {
            ElementLineAttr line{};
            line.packed = linebits::pack(0, 0, 1, 1);
            ElementFillAttr fill{};
            fill.kind = 1;
            fill.colour = {0, 0, 255, 0};
            const int32_t w = d->pageWidth / kColumns, h = d->pageHeight / kRows;
            for (int32_t r = 0; r < kRows; ++r)
                for (int32_t c = 0; c < kColumns; ++c) {
                    const int32_t x = d->pageX + c * w, y = d->pageY + r * h;
                    const RectParams p{x, y, x + w, y + h, &line, &fill, nullptr};
                    createElement(elementtype::rectangle, d, &p);
                }
            written = saveGraphDocument(d, path.c_str(), 1, 0) == 1;
            d->modified = 0;
            destroyWindow(maker);
        }
        endProgram();
    }
    ~PageOfRectangles() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Global: the state of the run in progress, for the hooks of the entry.
struct RunState {
    Clock::time_point start;
    double seconds = 0;
    bool whole = false;
    bool painted = false;
} runState;

int32_t isGraphFrame(QplWindow* w, void*) { return w->type == qpltype::document && w->kindCode == kGraphWindowKind; }

// Whether the view shows the rectangles: the middles of those in the
// corners and the middle of the page, where inside the view, are not white.
bool showsRectangles(GraphDocument* d) {
    if (!d || !d->viewWindow || !d->viewVgc) return false;
    QplWindow* view = d->viewWindow;
    refreshViewMapping(d);
    const int32_t w = d->pageWidth / kColumns, h = d->pageHeight / kRows;
    int32_t inside = 0, filled = 0;
    for (const auto& [row, column] :
         {std::pair{0, 0}, {0, kColumns - 1}, {kRows - 1, 0}, {kRows - 1, kColumns - 1}, {kRows / 2, kColumns / 2}}) {
        int32_t px = 0, py = 0;
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, d->pageX + column * w + w / 2, d->pageY + row * h + h / 2,
                                    &px, &py);
        if (px < 0 || py < 0 || px >= view->client.w || py >= view->client.h) continue;
        ++inside;
        const win::Point at = win::test::toDesktop(view->clientHwnd, {px, view->client.h - 1 - py});
        if ((win::test::peekDesktopPixel(at) & 0xFFFFFFu) != kPage) ++filled;
    }
    return inside > 0 && filled == inside;
}

// A hidden window whose timer looks at the view while the program's loop
// runs, until the rectangles show or a minute has passed; then the exit.
// The time is taken when they show.
int32_t watchHandler(QplWindow* w, int32_t msg, intptr_t, intptr_t) {
    if (msg != qplmsg::timer) return 1;
    QplWindow* frame = findWindow(isGraphFrame, nullptr);
    GraphDocument* d = frame ? graphDocumentOf(frame) : nullptr;
    const double seconds = std::chrono::duration<double>(Clock::now() - runState.start).count();
    runState.painted = showsRectangles(d);
    if (!runState.painted && seconds < 60) return 1;
    runState.seconds = seconds;
    runState.whole = d && countRecords(d->elements, 1) == kRectangles;
    setWindowTimer(w, 0);
    postWindowMessage(getMainWindow(), qplmsg::command, kExitCommand, 0);
    return 1;
}

void watchTheView() {
    QplWindow* watch = createWindow(nullptr, 0, qpltype::document, 99, "watch", watchHandler, nullptr, 0);
    if (watch) setWindowTimer(watch, 1);
}

constexpr ProgramHooks kHooks{.beforeLoop = watchTheView};

void startWithTenThousandRectangles(benchmark::State& state) {
    PageOfRectangles file;
    if (!file.written) {
        state.SkipWithError("the file could not be written");
        return;
    }
    if (const char* copy = std::getenv("QAVO_START_FILE"); copy && *copy) {
        std::error_code failed;
        std::filesystem::copy_file(file.path, copy, std::filesystem::copy_options::overwrite_existing, failed);
        if (failed) state.SkipWithError("the file could not be copied to QAVO_START_FILE");
    }
    std::string name = "qavo", arg = file.path;
    char* argv[] = {name.data(), arg.data(), nullptr};
    for (auto _ : state) {
        runState = RunState{};
        runState.start = Clock::now();
        if (runProgram(2, argv, &kHooks) != 0) state.SkipWithError("the program failed");
        state.SetIterationTime(runState.seconds);
        if (!runState.whole) state.SkipWithError("the window does not hold every rectangle");
        if (!runState.painted) state.SkipWithError("the middle of the view shows no rectangle's fill");
    }
}
BENCHMARK(startWithTenThousandRectangles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
