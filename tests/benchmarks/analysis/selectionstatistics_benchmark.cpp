// The statistics table and the histogram of a selection of 10 columns of
// 1,000,000 rows, each into a new table window on the headless window
// system, beside R (Rscript) computing the same sums, means, deviations,
// order statistics and class counts of the same data, timed in the same
// run. Each run checks its table: the count, mean and maximum of every
// column, and that the classes count every value.
//
//   analysis_benchmarks --benchmark_filter=Selection --benchmark_repetitions=3
//   analysis_benchmarks --benchmark_filter=BesideNumpy
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/chart/selectionhistogram.h"
#include "analysis/chart/selectionstatistics.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "platform/win/system.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/window/tableview.h"
#include "table/window/tablewindowframe.h"
#include "table/window/tablewindowservices.h"

namespace {

constexpr int32_t kRows = 1000000;
constexpr int32_t kColumns = 10;

// Value of row r (1-based) of column k (1-based): a sine of its own
// frequency, shifted by the column; the same formula in R below.
double valueAt(int32_t r, int32_t k) { return 100.0 * std::sin(r * 0.001 * (k + 1)) + k; }

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

void startWindows() {
    static bool started = false;
    if (started) return;
    started = true;
    ::unsetenv("DISPLAY");
    win::initWindowSystem(win::PresenterKind::headless, 1200, 900);
    installScreenDriver();
    initVgcDrivers();
    initWindowLibrary("qavo-statistics-benchmark");
    openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
    setTableWindowOps(tableWindowServices());
}

Chart* makeChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    ChartDataStore& s = chart->dataStore;
    s.rows = kRows;
    s.columns = kColumns;
    s.cells = static_cast<double**>(allocMatrix(kRows + 1, kColumns + 1, sizeof(double)));
    for (int32_t k = 1; k <= kColumns; ++k) s.cells[0][k] = 1;
    for (int32_t r = 1; r <= kRows; ++r)
        for (int32_t k = 1; k <= kColumns; ++k) s.cells[r][k] = valueAt(r, k);
    return chart;
}

void closeResult(Chart* chart) {
    auto* w = static_cast<QplWindow*>(chart->owner);
    if (!w) return;
    releaseTableDocument(w);
    destroyWindow(w);
    chart->owner = nullptr;
}

// R's time in ms for the same work, or -1 when Rscript cannot run.
double rMilliseconds(bool histogram) {
    const std::string script =
        "n <- 1000000; r <- 1:n; cols <- lapply(1:10, function(k) 100 * sin(r * 0.001 * (k + 1)) + k); "
        "t <- system.time(for (x in cols) { " +
        std::string(histogram ? "b <- range(x); w <- (b[2] - b[1]) / trunc(2 * n^(1/3)); "
                                "h <- hist(x, breaks = seq(b[1], b[2] + w, by = w), right = FALSE, plot = FALSE) "
                              : "s <- sum(x); m <- mean(x); d <- sd(x); f <- fivenum(x); "
                                "q <- quantile(x, c(.01, .05, .1, .25, .75, .9, .95, .99), type = 6); "
                                "g <- exp(mean(log(x[x > 0]))) ") +
        "})[[\"elapsed\"]]; cat(t * 1000)";
    const std::string command = "Rscript -e '" + script + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    double ms = -1;
    if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
    ::pclose(pipe);
    return ms;
}

bool statisticsAreRight(Chart* chart) {
    auto* w = static_cast<QplWindow*>(chart->owner);
    const TableDocument* doc = w ? tableDocumentOf(w) : nullptr;
    if (!doc) return false;
    for (int32_t k = 1; k <= kColumns; ++k) {
        double sum = 0, maximum = -1e300;
        for (int32_t r = 1; r <= kRows; ++r) {
            sum += valueAt(r, k);
            maximum = std::max(maximum, valueAt(r, k));
        }
        const double mean = std::strtod(getCellText(doc, k, 2), nullptr);
        const double shownMaximum = std::strtod(getCellText(doc, k, 20), nullptr);
        if (std::strtod(getCellText(doc, k, 21), nullptr) != kRows) return false;
        if (std::fabs(mean - sum / kRows) > 1e-4 * std::max(1.0, std::fabs(mean))) return false;
        if (std::fabs(shownMaximum - maximum) > 1e-3) return false;
    }
    return true;
}

bool histogramIsRight(Chart* chart) {
    auto* w = static_cast<QplWindow*>(chart->owner);
    const TableDocument* doc = w ? tableDocumentOf(w) : nullptr;
    if (!doc) return false;
    const std::string expected = " n=" + std::to_string(kRows);
    for (int32_t k = 0; k < kColumns; ++k) {
        const std::string header = getCellText(doc, 0, 3 + 4 * k);
        if (header.size() < expected.size() ||
            header.compare(header.size() - expected.size(), expected.size(), expected))
            return false;
    }
    return true;
}

void statisticsOfSelection(benchmark::State& state, bool histogram) {
    startWindows();
    Chart* chart = makeChart();
    bool right = true;
    double ours = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int16_t done = histogram ? analysis::histogramTable(chart, 1) : analysis::statisticsTable(chart, 0);
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        state.PauseTiming();
        right = right && done == 1 && (histogram ? histogramIsRight(chart) : statisticsAreRight(chart));
        closeResult(chart);
        state.ResumeTiming();
    }
    freeChart(chart, 1);
    if (!right) state.SkipWithError("wrong table");
    const double r = rMilliseconds(histogram);
    const double mine = runs ? ours / static_cast<double>(runs) : 0;
    state.counters["qavo_ms"] = mine;
    state.counters["r_ms"] = r;
    if (r > 0) state.counters["ratio_to_r"] = mine / r;
    std::printf("%s: %.0f ms, R %.0f ms, ratio %.2f\n", histogram ? "histogram" : "statistics", mine, r,
                r > 0 ? mine / r : 0.0);
}

void statisticsOfTenMillionValuesSelection(benchmark::State& state) { statisticsOfSelection(state, false); }
void histogramOfTenMillionValuesSelection(benchmark::State& state) { statisticsOfSelection(state, true); }

// The statistics of one column of 1,000,000 rows beside numpy's mean, std
// and quantile of the same values, each timed kRounds times in turns in the
// same run: the median ratio, both ranges and the load are printed. numpy
// also prints the order statistics by this program's rule (the mean of the
// two neighbours of a fractional position p(n + 1)), which the table must
// show, with the mean and the deviation.
constexpr int kRounds = 7;

const char* const kNumpyScript = R"(
import sys, time, numpy as np
x = 100.0 * np.sin(np.arange(1, 1000001) * 0.002) + 1.0
qs = [0.01, 0.05, 0.1, 0.25, 0.5, 0.75, 0.9, 0.95, 0.99]
t0 = time.perf_counter(); m = x.mean(); d = x.std(ddof=1); q = np.quantile(x, qs)
print((time.perf_counter() - t0) * 1000)
s = np.sort(x)
def rule(p):
    w = np.floor(p)
    at = lambda k: s[int(min(max(k, 1), s.size)) - 1]
    return at(w) if p - w < 1e-300 else (at(w) + at(w + 1)) / 2
print(m, d, s[0], s[-1], *[rule(v * (s.size + 1)) for v in qs])
)";

// numpy's time in ms and its values; false when python3 cannot run it.
bool runNumpy(double* ms, std::vector<double>* values) {
    const std::string command = "/usr/bin/python3 -c '" + std::string(kNumpyScript) + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return false;
    values->clear();
    bool ok = std::fscanf(pipe, "%lf", ms) == 1;
    for (double v; ok && std::fscanf(pipe, "%lf", &v) == 1;) values->push_back(v);
    ::pclose(pipe);
    return ok && values->size() == 13;
}

// Whether the table's line shows numpy's values to the five digits a cell shows.
bool agreesWithNumpy(Chart* chart, const std::vector<double>& numpy) {
    auto* w = static_cast<QplWindow*>(chart->owner);
    const TableDocument* doc = w ? tableDocumentOf(w) : nullptr;
    if (!doc) return false;
    // mean, deviation, minimum, maximum, then the percentiles 1 .. 99
    const int32_t cells[] = {2, 3, 19, 20, 13, 14, 15, 10, 9, 11, 16, 17, 18};
    for (size_t k = 0; k < numpy.size(); ++k) {
        const double shown = std::strtod(getCellText(doc, 1, cells[k]), nullptr);
        if (!(std::fabs(shown - numpy[k]) <= 1e-4 * std::max(1.0, std::fabs(numpy[k])))) {
            std::printf("cell %d shows %.17g, numpy %.17g\n", cells[k], shown, numpy[k]);
            return false;
        }
    }
    return true;
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void statisticsOfMillionRowsBesideNumpy(benchmark::State& state) {
    startWindows();
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    ChartDataStore& store = chart->dataStore;
    store.rows = kRows;
    store.columns = 1;
    store.cells = static_cast<double**>(allocMatrix(kRows + 1, 2, sizeof(double)));
    store.cells[0][1] = 1;
    for (int32_t r = 1; r <= kRows; ++r) store.cells[r][1] = 100.0 * std::sin(r * 0.002) + 1.0;
    std::vector<double> ours, numpy, values;
    bool right = true;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            const int16_t done = analysis::statisticsTable(chart, 0);
            ours.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            double ms = 0;
            if (!runNumpy(&ms, &values)) {
                closeResult(chart);
                state.SkipWithError("numpy did not run");
                break;
            }
            numpy.push_back(ms);
            right = right && done == 1 && agreesWithNumpy(chart, values);
            closeResult(chart);
        }
    }
    freeChart(chart, 1);
    if (!right) state.SkipWithError("the table does not show numpy's values");
    if (ours.empty() || numpy.empty()) return;
    double load[3] = {};
    const int loads = ::getloadavg(load, 3);
    const double ratio = medianOf(ours) / medianOf(numpy);
    state.counters["qavo_ms"] = medianOf(ours);
    state.counters["numpy_ms"] = medianOf(numpy);
    state.counters["ratio_to_numpy"] = ratio;
    std::printf("statistics of 1e6 rows: qavo median %.2f ms (%.2f-%.2f), numpy mean+std+quantile median %.2f ms "
                "(%.2f-%.2f), ratio %.2f, load %.2f\n",
                medianOf(ours), *std::min_element(ours.begin(), ours.end()),
                *std::max_element(ours.begin(), ours.end()), medianOf(numpy),
                *std::min_element(numpy.begin(), numpy.end()), *std::max_element(numpy.begin(), numpy.end()), ratio,
                loads > 0 ? load[0] : -1.0);
}

} // namespace

BENCHMARK(statisticsOfMillionRowsBesideNumpy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(statisticsOfTenMillionValuesSelection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(histogramOfTenMillionValuesSelection)->Unit(benchmark::kMillisecond)->Iterations(3);
