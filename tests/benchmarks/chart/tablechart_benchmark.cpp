// Table charts of 28 columns computed whole, as the recalculation runs
// them: a table of 100 rows laid out first from its measured texts, then
// once more keeping the size it found (every text measured and checked
// against its cell again); and a table of 10,000 rows, which no font makes
// fit the 118 cm a table may be high, refused as soon as its measured part
// is higher. Each run checks its answer outside the timed part: every
// column laid out in its slot and every text drawn, or the refusal with its
// message.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/makediagram.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/columntypecounts.h"
#include "chart/render/kindrendering.h"
#include "computedchart.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/measuringscreen.h"

namespace {

constexpr int32_t kColumns = 28;

char* textOf(const char* text) {
    const auto n = static_cast<int32_t>(std::strlen(text) + 1);
    auto* copy = static_cast<char*>(allocMem(n));
    std::memcpy(copy, text, static_cast<size_t>(n));
    return copy;
}

Chart* tableChart(int32_t kRows, int32_t size) {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    ChartDataStore& store = chart->dataStore;
    store.rows = kRows;
    store.columns = kColumns;
    store.textCells = static_cast<char***>(allocMatrix(kRows + 1, kColumns + 1, sizeof(char*)));
    store.rowNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (kRows + 1)));
    store.columnNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (kColumns + 1)));
    store.columnInfo =
        static_cast<ChartColumnInfo*>(allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo)) * kColumns));
    std::memset(store.columnInfo, 0, sizeof(ChartColumnInfo) * kColumns);
    char text[32];
    store.rowNames[0] = nullptr;
    for (int32_t r = 1; r <= kRows; ++r) {
        std::snprintf(text, sizeof text, "Row %d", static_cast<int>(r));
        store.rowNames[r] = textOf(text);
        for (int32_t c = 1; c <= kColumns; ++c) {
            std::snprintf(text, sizeof text, "%d.%02d", static_cast<int>(r * c % 9973), static_cast<int>(c));
            store.textCells[r][c] = textOf(text);
        }
    }
    for (int32_t c = 0; c <= kColumns; ++c) {
        std::snprintf(text, sizeof text, "Column %d", static_cast<int>(c));
        store.columnNames[c] = textOf(text);
    }
    chart->kind = 5;
    chart->subtype = 4;
    chart->kindFlags = 0x200;
    chart->tableLayout.values[0] = chart->tableLayout.values[1] = 0.0005;
    chart->tableLayout.flags = 0x37;
    for (ChartCurve& slot : chart->slots) slot.valueLabels.style.charStyle.size = size;
    return chart;
}

const char* checkChart(const Chart* chart, int32_t kRows) {
    if (chart->slots[30].yColumn != kColumns || !(chart->slots[30].options5 & 0x40))
        return "the last column was not laid out in slot 30";
    int32_t texts = 0;
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i)
        if (primitiveKind(static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i))) == primkind::text)
            ++texts;
    if (texts < kRows * kColumns) return "not every text was drawn";
    return nullptr;
}

// A table of `rows` rows in texts of `size` (1/1000 pt); `fits` whether it
// fits the 118 cm a table may be high (else it is refused with its message
// as soon as the measured part is higher).
void layOutTable(benchmark::State& state, int32_t rows, int32_t size, bool fits) {
    installChartKindRenderers();
    if (!openMeasuringScreen(nullptr)) {
        state.SkipWithError("no screen context to measure the texts on");
        return;
    }
    Chart* chart = tableChart(rows, size);
    beginChartOutput(chart);
    for (auto _ : state) {
        state.PauseTiming();
        chart->axes[3].placement = 0; // a first layout, then one that keeps the size
        clearShownMessages();
        state.ResumeTiming();
        const char* fault = nullptr;
        for (int pass = 0; pass < 2 && !fault; ++pass) {
            state.PauseTiming();
            endChartOutput(chart);
            beginChartOutput(chart);
            state.ResumeTiming();
            ColumnTypeCounts counts{};
            const int16_t computed = makeDiagram(nullptr, chart, &counts);
            state.PauseTiming();
            if (fits)
                fault = !computed                                 ? "the computation failed"
                        : (chart->stateFlags & chartstate::error) ? "the computation set the error bit"
                                                                  : checkChart(chart, rows);
            else
                fault = computed ? "a table too high was drawn"
                        : shownMessageIds() != std::vector<StringId>{ids::analysis::tableTooHigh} ? "no message"
                                                                                                  : nullptr;
            state.ResumeTiming();
            if (!fits) break;
        }
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
    }
    releaseComputedChart(chart);
    closeMeasuringScreen();
    setChartKindOps(nullptr);
}

void layOutTableOf28ColumnsAnd100Rows(benchmark::State& state) { layOutTable(state, 100, 2000, true); }
void refuseTableOf28ColumnsAnd10000Rows(benchmark::State& state) { layOutTable(state, 10'000, 2000, false); }

} // namespace

BENCHMARK(layOutTableOf28ColumnsAnd100Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(refuseTableOf28ColumnsAnd10000Rows)->Unit(benchmark::kMillisecond);
