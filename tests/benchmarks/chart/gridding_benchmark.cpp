// The gridding of 10,000 scattered points onto 200 x 200 and 400 x 400
// nodes, N = 4 in octants: the values of a smooth field at pseudo-random
// places. Each run checks its answer outside the timed part: the grid was
// built, every node lies within the values of the points (a weighted mean
// of them) and the nodes near the middle follow the field. Beside it, in the
// same loop, scipy's griddata (linear) on the same points as a yardstick
// (best of 3 in each iteration): its time, the median of the iterations'
// ratios, their smallest and largest, and the load average.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/layout/griddingrequest.h"
#include "chart/layout/valuematrix.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/render/gridding.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"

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

// scipy's griddata on the same points (best of 3), in seconds; 0 when
// python3 or scipy is missing.
double scipySeconds(int32_t nodes) {
    const std::string command = "/usr/bin/python3 " QAVO_SOURCE_DIR
                                "/tests/fixtures/chart/gridding/griddata_yardstick.py " +
                                std::to_string(nodes) + " 3";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0.0;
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
    double ms = 0.0;
    const bool read = std::sscanf(out.c_str(), "griddata linear: %lf ms", &ms) == 1;
    return pclose(pipe) == 0 && read ? ms / 1000.0 : 0.0;
}

void gridTenThousandPoints(benchmark::State& state) {
    const auto nodes = static_cast<int32_t>(state.range(0));
    Chart* chart = scatteredChart();
    settle(chart, nodes);
    std::chrono::duration<double> gridding{0};
    std::vector<double> ratios, scipy;
    for (auto _ : state) {
        state.PauseTiming();
        freeValueMatrix(&chart->valueMatrix, 0);
        chart->valueMatrix = ValueMatrix{};
        chart->templateCurve.options5 |= kGridScatteredData;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(gridXyzData(chart, nullptr, 0, 0));
        const std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
        gridding += ours;
        state.PauseTiming();
        if (const char* fault = checkGrid(chart, nodes)) {
            state.SkipWithError(fault);
            break;
        }
        if (const double theirs = scipySeconds(nodes); theirs > 0.0) {
            scipy.push_back(theirs);
            ratios.push_back(ours.count() / theirs);
        }
        state.ResumeTiming();
    }
    freeValueMatrix(&chart->valueMatrix, 0);
    freeChart(chart, 1);
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        std::sort(scipy.begin(), scipy.end());
        state.counters["scipy_griddata_s"] = scipy[scipy.size() / 2];
        state.counters["ratio_median"] = ratios[ratios.size() / 2];
        state.counters["ratio_min"] = ratios.front();
        state.counters["ratio_max"] = ratios.back();
    }
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
}
BENCHMARK(gridTenThousandPoints)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
