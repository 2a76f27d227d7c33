// Recalculating the formula column S1*S2+S3 over the most lines a table
// holds (999,999 below the title line), with undo recorded as a table window
// records it. The benchmark checks every result.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "table/formularecalc.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/tableundo.h"

namespace {

constexpr int32_t kLines = kMaxTableLines - 1;

// The window's undo list keeps nothing: each step is released at once.
int16_t dropUndoStep(TableDocument* doc, void* record, StringId, int16_t) {
    freeTableUndoStep(doc, static_cast<TableUndoStep*>(record));
    return 1;
}
constexpr TableWindowOps kBenchOps{.pushUndoEntry = dropUndoStep};

double valueOf(int32_t line, int32_t column) { return (line % 1000) * 0.25 + column; }

TableDocument* filledTable() {
    TableDocument* doc = newTableDocument();
    if (!doc || !resizeTable(doc, kLines + 1, 5)) std::abort();
    char text[32];
    for (int32_t line = 1; line <= kLines; ++line)
        for (int32_t column = 1; column <= 3; ++column) {
            const int n = std::snprintf(text, sizeof text, "%.2f", valueOf(line, column));
            putCellText(doc, line, column, text, n);
        }
    doc->columnRecords[4].formula = "S1*S2+S3";
    doc->columnRecords[4].formulaFirstLine = 1;
    doc->columnRecords[4].formulaLastLine = 0; // to the end of the data
    return doc;
}

bool resultsAreRight(const TableDocument* doc) {
    for (int32_t line = 1; line <= kLines; ++line) {
        const double want = valueOf(line, 1) * valueOf(line, 2) + valueOf(line, 3);
        if (std::fabs(std::strtod(getCellText(doc, line, 4), nullptr) - want) > 0.005) return false;
    }
    return true;
}

void BM_RecalculateColumn(benchmark::State& state) {
    setTableWindowOps(&kBenchOps);
    TableDocument* doc = filledTable();
    static int windowStandIn = 0;
    doc->window = reinterpret_cast<QplWindow*>(&windowStandIn);
    switchTableUndo(doc, 1);
    for (auto _ : state) recalcColumns(doc, 4);
    if (!resultsAreRight(doc)) state.SkipWithError("a result is wrong");
    state.SetItemsProcessed(state.iterations() * kLines);
    doc->window = nullptr;
    deleteTableDocument(doc);
    setTableWindowOps(nullptr);
}

} // namespace

BENCHMARK(BM_RecalculateColumn)->Unit(benchmark::kMillisecond);
