// A REXX macro in the started program (headless) that loops 100,000 times
// over QR_WRITECELL and QR_READCELL on a table window: 200,000 calls of the
// program's functions through the interpreter and the dispatcher. The run
// checks its answer: every cell read back holds what was written.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "automation/rexxmacro.h"
#include "framework/windows/window.h"
#include "shell/startup.h"
#include "table/tabledocument.h"
#include "table/window/tableopen.h"
#include "table/window/tablewindowframe.h"

namespace {

constexpr int kLoops = 100000;

std::string lastResult;
void keepResult(const char* title, const char* text) {
    if (std::string(title) == "REXX macro:") lastResult = text;
}
constexpr RexxTerminalOps kKeepResult{.showText = keepResult};

void macroCallsCells(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qavo-rexx-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::unsetenv("DISPLAY");
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    if (startProgram() != 1) {
        state.SkipWithError("the program did not start");
        return;
    }
    setRexxTerminalOps(&kKeepResult);
    const std::string macro = (dir / "cells.qcd").string();
    std::ofstream(macro) << "/* */\nparse arg w\nbad = 0\n"
                            "do i = 1 to "
                         << kLoops
                         << "\n"
                            "  line = i // 100 + 1; column = i % 100 // 10 + 1\n"
                            "  call QR_WRITECELL w, line, column, i\n"
                            "  if QR_READCELL(w, line, column) \\= i then bad = bad + 1\n"
                            "end\nreturn bad\n";
    QplWindow* table = openTableWindow("", "", 0, tableopen::newWindow);
    for (auto _ : state) {
        lastResult.clear();
        if (!table || runRexxMacro(table, macro.c_str()) != 1 || lastResult != "0") {
            state.SkipWithError(("the macro failed: " + lastResult).c_str());
            break;
        }
    }
    state.counters["calls/s"] = benchmark::Counter(2.0 * kLoops, benchmark::Counter::kIsIterationInvariantRate);
    setRexxTerminalOps(nullptr);
    if (table) {
        // The macro's cells are not to be kept: the window goes without asking.
        if (TableDocument* doc = tableDocumentOf(table)) doc->flags &= static_cast<uint8_t>(~tableflag::modified);
        destroyWindow(table);
    }
    endProgram();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(macroCallsCells)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
