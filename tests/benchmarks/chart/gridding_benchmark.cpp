// The gridding of 10,000 scattered points onto 200 x 200 and 400 x 400
// nodes, N = 4 in octants: the values of a smooth field at pseudo-random
// places. Each run checks its answer outside the timed part: the grid was
// built, every node lies within the values of the points (a weighted mean
// of them) and the nodes near the middle follow the field. Beside it, in the
// same loop and going first in every other iteration, two yardsticks on the
// same points and nodes (griddata_yardstick.py): scipy's griddata (linear,
// best of 3) and the inverse-distance octant search written with numpy and
// cKDTree (octants_ckdtree.py). Their grids are checked against ours: the
// octant search's nodes within 0.01 of ours (it reads the octants by
// distance, ours by rectangles of ring steps) and griddata's inside the
// points' hull within 0.1 (a linear surface between them). Printed: the
// medians of the iterations' ratios of processor time (ours / theirs) with
// the smallest and largest, the ratio of wall times, the largest
// differences, the threads that shared our nodes (one, and one per
// processor up to 8) and the load average.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "chart/layout/griddingrequest.h"
#include "chart/layout/valuematrix.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/render/gridding.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "platform/os/thread.h"

namespace {

constexpr int32_t kPoints = 10000;

double field(double x, double z) { return 10 + std::sin(x * 0.05) * std::cos(z * 0.04) + 0.01 * x; }

Chart* scatteredChart() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kPoints;
    store.columns = 3;
    store.cells = static_cast<double**>(allocMatrix(kPoints + 1, 4, sizeof(double)));
    store.cells[0][1] = 2; // the row coordinate
    store.cells[0][2] = 3; // the column coordinate
    store.cells[0][3] = 1; // the value
    uint32_t s = 142;
    const auto next = [&] {
        s = s * 1103515245u + 12345u;
        return static_cast<double>((s >> 8) % 1000000) / 10000.0; // 0 .. 100
    };
    for (int32_t r = 1; r <= kPoints; ++r) {
        const double x = next(), z = next();
        store.cells[r][1] = x;
        store.cells[r][2] = z;
        store.cells[r][3] = field(x, z);
    }
    chart->kindFlags = 0x05;
    return chart;
}

void settle(Chart* chart, int32_t nodes) {
    const ChartDataStore& store = chart->dataStore;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int32_t r = 1; r <= store.rows; ++r)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::fmin(lo[k], store.cells[r][k + 1]);
            hi[k] = std::fmax(hi[k], store.cells[r][k + 1]);
        }
    storeGridSettings(chart, {lo[0], hi[0], lo[1], hi[1], (hi[0] - lo[0]) / (nodes - 1), (hi[1] - lo[1]) / (nodes - 1),
                              2.0, 4, gridsearch::octants});
    chart->stateFlags |= chartstate::valueMatrixValid;
}

const char* checkGrid(const Chart* chart, int32_t nodes) {
    const ValueMatrix& m = chart->valueMatrix;
    if (!m.cells || m.rows != nodes + 1 || m.columns != nodes + 1) return "no grid of the nodes asked for";
    const ChartDataStore& store = chart->dataStore;
    double least = 1e300, most = -1e300;
    for (int32_t r = 1; r <= store.rows; ++r) {
        least = std::fmin(least, store.cells[r][3]);
        most = std::fmax(most, store.cells[r][3]);
    }
    for (int32_t i = 1; i < m.rows; ++i)
        for (int32_t j = 1; j < m.columns; ++j)
            if (!(m.cells[i][j] >= least && m.cells[i][j] <= most)) return "a node lies outside the values";
    for (int32_t i = nodes / 4; i <= 3 * nodes / 4; i += nodes / 8)
        for (int32_t j = nodes / 4; j <= 3 * nodes / 4; j += nodes / 8) {
            const double x = m.cells[i][m.columns], z = m.cells[m.rows][j];
            if (std::fabs(m.cells[i][j] - field(x, z)) > 0.1) return "a node does not follow the field";
        }
    return nullptr;
}

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One run of the yardsticks: their times in seconds (processor, wall) and
// their grids.
struct Yardsticks {
    double griddataCpu = 0, griddataWall = 0, octantsCpu = 0, octantsWall = 0;
    std::vector<double> griddata, octants;
};

std::vector<double> readGrid(const std::string& path, int32_t nodes) {
    std::vector<double> grid(static_cast<size_t>(nodes) * static_cast<size_t>(nodes));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(grid.data()), static_cast<std::streamsize>(grid.size() * sizeof(double))))
        grid.clear();
    std::remove(path.c_str());
    return grid;
}

// False when python3, scipy or the script failed.
bool runYardsticks(int32_t nodes, Yardsticks* y) {
    const std::string prefix = "/tmp/qavo-gridbench-" + std::to_string(getpid());
    const std::string command = "/usr/bin/python3 " QAVO_SOURCE_DIR
                                "/tests/fixtures/chart/gridding/griddata_yardstick.py " +
                                std::to_string(nodes) + " 3 " + prefix;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    // All of its output, a read cut short by a signal taken up again.
    std::string out;
    char line[256];
    for (;;) {
        if (std::fgets(line, sizeof line, pipe)) {
            out += line;
            continue;
        }
        if (std::ferror(pipe) && errno == EINTR) {
            std::clearerr(pipe);
            continue;
        }
        break;
    }
    double gw = 0, gc = 0, ow = 0, oc = 0;
    const bool read =
        std::sscanf(out.c_str(), "griddata linear: %lf ms, cpu %lf ms\noctants ckdtree: %lf ms, cpu %lf ms", &gw, &gc,
                    &ow, &oc) == 4;
    if (pclose(pipe) != 0 || !read) return false;
    *y = {gc / 1000,
          gw / 1000,
          oc / 1000,
          ow / 1000,
          readGrid(prefix + ".griddata", nodes),
          readGrid(prefix + ".octants", nodes)};
    return !y->griddata.empty() && !y->octants.empty();
}

// The largest difference between our nodes and a yardstick's (NaN outside
// griddata's hull left out).
double largestDifference(const Chart* chart, const std::vector<double>& theirs, int32_t nodes) {
    const ValueMatrix& m = chart->valueMatrix;
    double most = 0;
    for (int32_t i = 0; i < nodes; ++i)
        for (int32_t j = 0; j < nodes; ++j) {
            const double t = theirs[static_cast<size_t>(i) * static_cast<size_t>(nodes) + static_cast<size_t>(j)];
            if (!std::isnan(t)) most = std::fmax(most, std::fabs(m.cells[i + 1][j + 1] - t));
        }
    return most;
}

struct Ratios {
    std::vector<double> values;
    void add(double ours, double theirs) {
        if (theirs > 0) values.push_back(ours / theirs);
    }
    void report(benchmark::State& state, const std::string& name) {
        if (values.empty()) return;
        std::sort(values.begin(), values.end());
        state.counters[name + "_median"] = values[values.size() / 2];
        state.counters[name + "_min"] = values.front();
        state.counters[name + "_max"] = values.back();
    }
};

void gridTenThousandPoints(benchmark::State& state) {
    const auto nodes = static_cast<int32_t>(state.range(0));
    const auto threads = static_cast<int32_t>(state.range(1));
    setGriddingThreads(threads);
    Chart* chart = scatteredChart();
    settle(chart, nodes);
    Ratios griddataCpu, griddataWall, octantsCpu, octantsWall;
    double oursCpu = 0, differenceGriddata = 0, differenceOctants = 0;
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freeValueMatrix(&chart->valueMatrix, 0);
        chart->valueMatrix = ValueMatrix{};
        chart->templateCurve.options5 |= kGridScatteredData;
        Yardsticks y;
        const bool yardsticksFirst = iteration++ % 2 == 1;
        bool measured = yardsticksFirst && runYardsticks(nodes, &y);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processorSeconds();
        benchmark::DoNotOptimize(gridXyzData(chart, nullptr, 0, 0));
        const double cpu = processorSeconds() - cpuStart;
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        if (const char* fault = checkGrid(chart, nodes)) {
            state.SkipWithError(fault);
            break;
        }
        if (!yardsticksFirst) measured = runYardsticks(nodes, &y);
        oursCpu += cpu;
        if (measured) {
            differenceGriddata = std::fmax(differenceGriddata, largestDifference(chart, y.griddata, nodes));
            differenceOctants = std::fmax(differenceOctants, largestDifference(chart, y.octants, nodes));
            if (differenceOctants > 0.01 || differenceGriddata > 0.1) {
                state.SkipWithError("a yardstick's grid differs from ours");
                break;
            }
            griddataCpu.add(cpu, y.griddataCpu);
            griddataWall.add(wall.count(), y.griddataWall);
            octantsCpu.add(cpu, y.octantsCpu);
            octantsWall.add(wall.count(), y.octantsWall);
        }
        state.ResumeTiming();
    }
    freeValueMatrix(&chart->valueMatrix, 0);
    freeChart(chart, 1);
    setGriddingThreads(0);
    state.counters["threads"] = threads > 0 ? std::min(threads, 8) : std::min(os::processorCount(), 8);
    state.counters["cpu_s"] = oursCpu / std::max<double>(1, static_cast<double>(state.iterations()));
    griddataCpu.report(state, "griddata_cpu");
    griddataWall.report(state, "griddata_wall");
    octantsCpu.report(state, "octants_cpu");
    octantsWall.report(state, "octants_wall");
    state.counters["differs_griddata"] = differenceGriddata;
    state.counters["differs_octants"] = differenceOctants;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
}
// Nodes, and the threads asked (0: one per processor, at most 8).
BENCHMARK(gridTenThousandPoints)
    ->ArgNames({"nodes", "threads"})
    ->Args({200, 1})
    ->Args({200, 0})
    ->Args({400, 1})
    ->Args({400, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
