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

#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/render/contourlines.h"
#include "chart/render/contourtrace.h"
#include "chart/render/contourwalk.h"
#include "chart/render/isoplanes.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"
#include "tools/dump/measuringscreen.h"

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

// The same grid traced, then drawn as primitives: filled planes with their
// holes, labels along the lines and Bezier smoothing, every level in its own
// slot (10 cm square, 4 pt labels). Timed: the drawing alone. Checked: every
// level gave a filled plane, and labels and curve points were emitted.
void BM_PlanesLabelsSmoothingThousandGrid(benchmark::State& state) {
    if (!openMeasuringScreen(nullptr)) {
        state.SkipWithError("no screen context to measure labels on");
        return;
    }
    TraceMatrix matrix{};
    fillMatrix(&matrix);
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    for (int32_t k = 1; k <= kLevels; ++k) {
        ChartCurve& slot = chart->slots[k];
        slot.options |= 0x200 | 0x10000; // filled, smoothed
        slot.options5 |= 0x200000;       // outlined, so that the labelled lines are drawn too
        slot.options3 |= 0x1;            // labels
        slot.fill2.kind = 1;
        slot.fill2.colour = ColourRecord{static_cast<int16_t>(10 * k), 100, 200, 0};
        slot.line2.width = 10;
        slot.valueLabels.style.charStyle.font = 1; // the first face of the font table
        slot.valueLabels.style.charStyle.size = 4000;
    }
    int64_t primitives = 0, texts = 0, curved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        beginChartOutput(chart);
        ContourRun run;
        run.matrix = matrix;
        TraceContext& c = run.context;
        c.matrix = &run.matrix;
        c.firstI = 1;
        c.lastI = kSize;
        c.firstJ = 1;
        c.lastJ = kSize;
        c.borderRepeat = 1;
        c.direction = -1;
        c.openLine = -1;
        allocLevelTable(&run.table, kLevels);
        for (int32_t k = 0; k < kLevels; ++k) {
            ContourLevel& level = run.table.levels[k];
            level.traceLevel = (k + 1) * kSpan / (kLevels + 1);
            level.value = level.traceLevel;
            level.mainLevel = 1;
            level.filled = 1;
            level.slot = static_cast<int16_t>(k + 1);
        }
        for (int32_t k = 0; k < kLevels; ++k) {
            clearVisitMarks(&run.matrix);
            traceLevelContours(run.chart.get(), &c, &run.table, k);
        }
        // 32000 trace units over 10 cm (100000 drawing units).
        c.scaleFirst = c.scaleSecond = 100000.0 / 32000;
        c.frameFirst0 = c.frameSecond0 = 0;
        c.frameFirst1 = c.frameSecond1 = static_cast<int32_t>((kSize - 1) * 32 * c.scaleFirst);
        state.ResumeTiming();
        const int16_t drawn = isoPlanesToHeap(chart, &run.table, &c);
        state.PauseTiming();
        const char* fault = !drawn || (chart->stateFlags & chartstate::error) ? "the planes failed" : nullptr;
        primitives = countRecords(chart->primitives, 0);
        texts = 0;
        curved = 0;
        int64_t filled = 0;
        for (int32_t i = 1; i <= primitives; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
            if (primitiveKind(p) == primkind::text) ++texts;
            if (primitiveKind(p) == primkind::polyline && (primitiveDrawFlags(p) & drawflag::filled)) ++filled;
            if (primitiveKind(p) == primkind::polyline && p->pointCount > 0 && (primitivePoints(p)[0].flag & 1))
                ++curved;
        }
        if (!fault && filled < kLevels) fault = "a level without a filled plane";
        if (!fault && texts == 0) fault = "no labels written";
        if (!fault && curved == 0) fault = "no smoothed lines";
        run.matrix = TraceMatrix{};
        endChartOutput(chart);
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    state.counters["primitives"] = static_cast<double>(primitives);
    state.counters["labels"] = static_cast<double>(texts);
    freeArray(&chart->wordList);
    freeArray(&chart->userSymbols);
    freeChart(chart, 1);
    freeTraceMatrix(&matrix);
    closeMeasuringScreen();
}
BENCHMARK(BM_PlanesLabelsSmoothingThousandGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
