// A 1000 x 1000 grid of a smooth field with several hills and pits, traced
// at 20 levels and every line of more than 3 points walked for labels, as a
// contour chart computes it. The run checks outside the timed part that the
// levels have lines, that every kept line is closed, and that labels were
// placed. tests/fixtures/chart/contour_reference.py --time times
// scikit-image's find_contours on the same field for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "chart/model/chart.h"
#include "chart/render/contourlines.h"
#include "chart/render/contourtrace.h"
#include "chart/render/contourwalk.h"

namespace {

constexpr int32_t kSize = 1000;
constexpr int32_t kLevels = 20;
constexpr int32_t kSpan = 32000;

// The field of the benchmark, also written out by the reference script:
// sin(x / 60) * cos(y / 90) + exp(-((x - 500)^2 + (y - 400)^2) / 20000) on
// the node indices, scaled onto 0..32000.
double field(int32_t i, int32_t j) {
    const double x = j;
    const double y = i;
    return std::sin(x / 60.0) * std::cos(y / 90.0) +
           std::exp(-((x - 500) * (x - 500) + (y - 400) * (y - 400)) / 20000.0);
}

struct ContourRun {
    TraceMatrix matrix{};
    ContourLevelTable table{};
    TraceContext context{};
    std::unique_ptr<Chart> chart = std::make_unique<Chart>();
    ~ContourRun() {
        freeLevelTable(&table);
        freeTraceMatrix(&matrix);
    }
};

void fillMatrix(TraceMatrix* matrix) {
    allocTraceMatrix(matrix, kSize + 1, kSize + 1);
    double low = 1e300;
    double high = -1e300;
    for (int32_t i = 0; i < kSize; ++i) {
        for (int32_t j = 0; j < kSize; ++j) {
            low = std::min(low, field(i, j));
            high = std::max(high, field(i, j));
        }
    }
    const int32_t width = kSize + 1;
    for (int32_t k = 1; k <= kSize; ++k) {
        matrix->cells[k].value = static_cast<int32_t>(std::lround((k - 1) * 32.0));
        matrix->cells[k * width].value = static_cast<int32_t>(std::lround((k - 1) * 32.0));
    }
    for (int32_t i = 0; i < kSize; ++i) {
        for (int32_t j = 0; j < kSize; ++j) {
            matrix->cells[(i + 1) * width + j + 1].value =
                static_cast<int32_t>(std::lround((field(i, j) - low) / (high - low) * kSpan));
        }
    }
}

void BM_TraceAndLabelThousandGrid(benchmark::State& state) {
    TraceMatrix matrix{};
    fillMatrix(&matrix);
    int64_t lines = 0;
    int64_t labels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ContourRun run;
        run.matrix = matrix;
        TraceContext& c = run.context;
        c.matrix = &run.matrix;
        c.firstI = 1;
        c.lastI = kSize;
        c.firstJ = 1;
        c.lastJ = kSize;
        c.borderRepeat = 1;
        c.frameFirst0 = 0;
        c.frameFirst1 = (kSize - 1) * 32;
        c.frameSecond0 = 0;
        c.frameSecond1 = (kSize - 1) * 32;
        c.labelSpacing = 6000;
        c.labelWidth = 1500;
        c.labelHeight = 400;
        c.labelsOn = 1;
        allocLevelTable(&run.table, kLevels);
        for (int32_t k = 0; k < kLevels; ++k) {
            run.table.levels[k].traceLevel = (k + 1) * kSpan / (kLevels + 1);
            run.table.levels[k].mainLevel = 1;
            run.table.levels[k].filled = 1;
        }
        state.ResumeTiming();
        for (int32_t k = 0; k < kLevels; ++k) {
            clearVisitMarks(&run.matrix);
            traceLevelContours(run.chart.get(), &c, &run.table, k);
        }
        for (int32_t k = 0; k < kLevels; ++k) {
            ContourLevel& level = run.table.levels[k];
            for (int32_t n = 0; n < level.lineCount; ++n) {
                if (level.lines[n].pointCount > 3)
                    walkLinePath(run.chart.get(), &c, &run.table, k, n, &level.lines[n], walkmode::labels);
            }
        }
        state.PauseTiming();
        lines = 0;
        labels = 0;
        for (int32_t k = 0; k < kLevels; ++k) {
            const ContourLevel& level = run.table.levels[k];
            if (level.lineCount == 0) state.SkipWithError("a level without lines");
            for (int32_t n = 0; n < level.lineCount; ++n) {
                const ContourLine& line = level.lines[n];
                if (line.pointCount == 0) continue;
                ++lines;
                labels += line.labelCount;
                if (line.points[0].first != line.points[line.pointCount - 1].first ||
                    line.points[0].second != line.points[line.pointCount - 1].second)
                    state.SkipWithError("an open line");
            }
        }
        if (labels == 0) state.SkipWithError("no labels placed");
        run.matrix = TraceMatrix{}; // the grid is kept for the next run
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["labels"] = static_cast<double>(labels);
    freeTraceMatrix(&matrix);
}
BENCHMARK(BM_TraceAndLabelThousandGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
