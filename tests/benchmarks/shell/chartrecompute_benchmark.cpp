// Recomputing a line chart of 100,000 points on a page of 10,000 other
// elements in the started program (headless), with the repaint of the whole
// view: the chart's elements removed, computed anew, inserted in front of
// the rectangles that follow them in the list, and everything drawn. Each
// run checks its answer: every rectangle stays, and the curve's pieces hold
// each of the chart's points once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "shell/startup.h"
#include "tests/shell/crowdedchart.h"

namespace {

void recomputeCrowdedLineChart(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qavo-recompute-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::unsetenv("DISPLAY");
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    if (startProgram() != 1) {
        state.SkipWithError("the program did not start");
        return;
    }
    crowdedchart::CrowdedPage page;
    if (!crowdedchart::makeCrowdedPage(&page)) state.SkipWithError("the page could not be made");
    for (auto _ : state) {
        if (!page.chart) break;
        crowdedchart::recomputeAndRepaint(&page);
        state.PauseTiming();
        const std::string wrong = crowdedchart::whatIsWrong(&page);
        state.ResumeTiming();
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            break;
        }
    }
    crowdedchart::closeCrowdedPage(&page);
    endProgram();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(recomputeCrowdedLineChart)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
