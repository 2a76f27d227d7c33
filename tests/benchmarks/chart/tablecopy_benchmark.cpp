// Copying the selection of a table window of 999,999 lines (the most a table
// holds below its header line) x 4 numeric columns into a chart's data
// store, the way a new chart takes its data. Each run checks the store:
// row count, the role codes and groups, and every value against the number
// its cell was written from.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "chart/model/chart.h"
#include "chart/model/chartdatacopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/datastore.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/windows/window.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "platform/win/system.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "table/tablewindowops.h"
#include "table/window/tableview.h"
#include "table/window/tablewindowframe.h"
#include "table/window/tablewindowservices.h"

namespace {

constexpr int32_t kLines = kMaxTableLines;
constexpr int32_t kColumns = 5; // the label column and four data columns

int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

double valueAt(int32_t line, int32_t column) { return line * 0.25 + column * 1000.0; }

bool storeIsRight(const Chart* chart) {
    const ChartDataStore& store = chart->dataStore;
    if (store.rows != kLines - 1 || store.columns != kColumns - 1) return false;
    static constexpr int kCodes[4] = {1, 2, 1, 1}; // Y1, X1, then Y2 and Y3
    static constexpr int kGroups[4] = {1, 1, 2, 3};
    for (int32_t c = 1; c < kColumns; ++c) {
        if (store.cells[0][c] != kCodes[c - 1] || store.columnInfo[c - 1].curveGroup != kGroups[c - 1]) return false;
        const int32_t source = store.columnInfo[c - 1].sourceColumn;
        for (int32_t r = 1; r <= store.rows; ++r)
            if (store.cells[r][c] != valueAt(r, source)) return false;
    }
    return true;
}

void copyMillionLinesIntoChart(benchmark::State& state) {
    ::unsetenv("DISPLAY");
    win::initWindowSystem(win::PresenterKind::headless, 1800, 1400);
    installScreenDriver();
    initVgcDrivers();
    initWindowLibrary("qavo-chart-copy-benchmark");
    openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
    setTableWindowOps(tableWindowServices());
    tablePreferences = TablePreferences{};
    QplWindow* window = newTableWindow(0, 2, 2);
    TableDocument* table = tableDocumentOf(window);
    resizeTable(table, kLines, kColumns);
    char text[32];
    for (int32_t line = 1; line < kLines; ++line)
        for (int32_t column = 1; column < kColumns; ++column) {
            const int n = std::snprintf(text, sizeof text, "%.2f", valueAt(line, column));
            putCellText(table, line, column, text, n);
        }
    // Column 2 is the X column; 1, 3 and 4 are Y columns.
    const ColumnRoleAssignment roles[] = {{1, 1}, {2, 2}, {3, 1}, {4, 1}};
    setColumnRoles(table, 0, 0, roles, 4, 0);
    selectCells(window, 0, 0, kLines - 1, kColumns - 1, 0, 0);
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    int64_t copies = 0;
    for (auto _ : state) {
        if (!copyTableSelectionToChart("", window, nullptr, chart, 1)) state.SkipWithError("the copy failed");
        state.PauseTiming();
        if (!storeIsRight(chart)) state.SkipWithError("the chart's store does not hold the table's values");
        freeDataStore(&chart->dataStore, 0, storeparts::all);
        ++copies;
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(kLines - 1) * (kColumns - 1);
    state.counters["copies"] = static_cast<double>(copies);
    freeChartTitles(chart);
    freeMem(chart->tableName);
    freeMem(chart);
    releaseTableDocument(window);
    destroyWindow(window);
    setTableWindowOps(nullptr);
    termWindowLibrary();
    closeResLib();
    shutdownVgcDrivers();
}
BENCHMARK(copyMillionLinesIntoChart)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
