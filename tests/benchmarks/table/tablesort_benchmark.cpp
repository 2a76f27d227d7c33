// Sorting the lines of a table of 1,000,000 lines x 5 columns by a numeric
// column, as the sort command does it (one table edit, the whole table
// recorded for undo). The benchmark checks the order and that every line's
// cells moved together.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablesort.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"

namespace {

constexpr int32_t kLines = kMaxTableLines - 1;
constexpr int32_t kColumns = 5;
constexpr int32_t kSortColumn = 2;

// The window's undo list keeps nothing: each step is released at once.
int16_t dropUndoStep(TableDocument* doc, void* record, StringId, int16_t) {
    freeTableUndoStep(doc, static_cast<TableUndoStep*>(record));
    return 1;
}
constexpr TableWindowOps kBenchOps{.pushUndoEntry = dropUndoStep};

// A pseudo-random value of a line; the other columns name the line's value
// so that a line that did not move whole shows.
double valueOf(int32_t line) {
    return static_cast<double>((static_cast<uint64_t>(line) * 2654435761u) % 1000003) / 7.0;
}

void fill(TableDocument* doc) {
    char text[32];
    for (int32_t line = 1; line <= kLines; ++line) {
        const int n = std::snprintf(text, sizeof text, "%.3f", valueOf(line));
        for (int32_t column = 0; column < kColumns; ++column) putCellText(doc, line, column, text, n);
    }
}

bool sortedAndWhole(const TableDocument* doc) {
    double previous = -1.0;
    for (int32_t line = 1; line <= kLines; ++line) {
        const char* key = getCellText(doc, line, kSortColumn);
        const double v = std::strtod(key, nullptr);
        if (v < previous) return false;
        previous = v;
        for (int32_t column = 0; column < kColumns; ++column)
            if (std::strcmp(getCellText(doc, line, column), key) != 0) return false;
    }
    return std::strcmp(getCellText(doc, 0, 1), "name") == 0;
}

void BM_SortMillionLinesByNumber(benchmark::State& state) {
    setTableWindowOps(&kBenchOps);
    TableDocument* doc = newTableDocument();
    if (!doc || !resizeTable(doc, kLines + 1, kColumns)) std::abort();
    putCellText(doc, 0, 1, "name", 4);
    static int windowStandIn = 0;
    doc->window = reinterpret_cast<QplWindow*>(&windowStandIn);
    switchTableUndo(doc, 1);
    for (auto _ : state) {
        state.PauseTiming();
        fill(doc);
        state.ResumeTiming();
        sortTableByColumnWith(doc, 1, 1, kSortColumn);
    }
    if (!sortedAndWhole(doc)) state.SkipWithError("the lines are not sorted whole");
    state.SetItemsProcessed(state.iterations() * kLines);
    deleteTableDocument(doc);
    setTableWindowOps(nullptr);
}

} // namespace

BENCHMARK(BM_SortMillionLinesByNumber)->Unit(benchmark::kMillisecond)->Iterations(3);
