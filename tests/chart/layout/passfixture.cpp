/*
 * Builds chart stores for tests and reads them back as type counts or bit patterns. Column c
 * counts from 1 in the cells, where row 0 holds its type, but its descriptor is columnInfo[c - 1].
 */
#include "passfixture.h"

#include <cstring>

#include "framework/base/memory.h"

ChartPtr makeColumnChart(const std::vector<ColumnSpec>& columns, int32_t rows) {
    const int32_t n = static_cast<int32_t>(columns.size());
    ChartPtr chart = makeChart(rows, n);
    chart->version = kChartRecordVersion;
    ChartDataStore& store = chart->dataStore;
    // One entry more than the columns, so the size is above zero even for an empty list; the spare
    // entry stays zeroed.
    store.columnInfo = static_cast<ChartColumnInfo*>(allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo) * (n + 1))));
    std::memset(store.columnInfo, 0, sizeof(ChartColumnInfo) * (n + 1));
    for (int32_t c = 1; c <= n; ++c) {
        const ColumnSpec& s = columns[c - 1];
        store.cells[0][c] = s.type;
        store.columnInfo[c - 1].dataSet = s.dataSet;
        store.columnInfo[c - 1].curveGroup = s.group;
        store.columnInfo[c - 1].flags = s.flags;
        for (int32_t r = 1; r <= rows; ++r) store.cells[r][c] = 0;
    }
    return chart;
}

// A list shorter than the row leaves the remaining cells unchanged; it must not exceed the store's
// columns.
void setRow(Chart* chart, int32_t row, std::initializer_list<double> values) {
    int32_t c = 1;
    for (double v : values) chart->dataStore.cells[row][c++] = v;
}

void countStoreColumns(const Chart* chart, ColumnTypeCounts* counts) {
    *counts = ColumnTypeCounts{};
    const ChartDataStore& store = chart->dataStore;
    // Without cells the counts stay zero; a type that has no counter is skipped.
    for (int32_t c = 1; store.cells && c <= store.columns; ++c)
        if (int32_t* n = columnTypeCount(counts, static_cast<int32_t>(store.cells[0][c]))) ++*n;
    formColumnTypeTotals(counts);
}

StoreSnapshot snapshotStore(const Chart* chart) {
    StoreSnapshot s;
    const ChartDataStore& store = chart->dataStore;
    for (int32_t r = 0; r <= store.rows; ++r) {
        for (int32_t c = 1; c <= store.columns; ++c) {
            uint64_t bits = 0;
            // Comparing bits lets a NaN equal itself and tells 0.0 from -0.0.
            std::memcpy(&bits, &store.cells[r][c], sizeof bits);
            s.cellBits.push_back(bits);
        }
    }
    for (int32_t c = 0; c < store.columns && store.columnInfo; ++c) s.groups.push_back(store.columnInfo[c].curveGroup);
    return s;
}
