// Row sort of chart data stores.
#include "chart/model/rowsort.h"

#include <utility>

#include "chart/model/chart.h"
#include "framework/base/missingvalue.h"
#include "framework/base/sorting.h"

namespace {

// The column the comparators read; -1 while no sort runs.
// Global: the comparators of the C-style sort take no context, so the column
// they read lives here for the length of one sort (sorts do not nest).
int32_t sortColumn = -1;

int16_t compareValues(double x, double y) {
    if (x < y) return -1;
    if (x == y) return 0;
    return 1;
}

// The sorted items are row pointers, so `row` is the address of one. Valid only while sortColumn
// is set.
double sortValue(const void* row) { return (*static_cast<double* const*>(row))[sortColumn]; }

} // namespace

int16_t compareRowsAscending(const void* a, const void* b) { return compareValues(sortValue(a), sortValue(b)); }

int16_t compareRowsDescending(const void* a, const void* b) {
    return static_cast<int16_t>(-compareValues(sortValue(a), sortValue(b)));
}

int16_t compareDoublesDescending(const void* a, const void* b) {
    return static_cast<int16_t>(-compareValues(*static_cast<const double*>(a), *static_cast<const double*>(b)));
}

void swapStoreRows(int32_t, void* a, void* b, void* data) {
    ChartDataStore& store = static_cast<Chart*>(data)->dataStore;
    double** rowA = static_cast<double**>(a);
    double** rowB = static_cast<double**>(b);
    std::swap(*rowA, *rowB);
    // The slots lie inside store.cells, so their distance from its start is the row number: slot
    // cells + 3 belongs to rowNames[3].
    if (store.rowNames) std::swap(store.rowNames[rowA - store.cells], store.rowNames[rowB - store.cells]);
}

bool areRowsInColumnOrder(const Chart* chart, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    bool missingSeen = false;
    for (int32_t r = 1; r <= s.rows; ++r) {
        const double v = s.cells[r][column];
        if (isMissingValue(v)) {
            missingSeen = true;
            continue;
        }
        // Any value after a missing one breaks the order, so the row before is never missing when
        // it is compared. Equal neighbours pass: 1, 1, missing is in order, while 1, missing, 2 is
        // not.
        if (missingSeen || (r > 1 && v < s.cells[r - 1][column])) return false;
    }
    return true;
}

int sortRowsByColumn(Chart* chart, int32_t column, int32_t firstRow, int32_t rowCount, int ascending) {
    ChartDataStore& store = chart->dataStore;
    if (sortColumn >= 0 || !store.cells) return 0;
    if (column < 0 || column > store.columns || firstRow < 1 || rowCount < 0) return 0;
    // Subtracting avoids overflow in firstRow + rowCount. With 10 rows and firstRow 8, up to 3
    // rows fit.
    if (rowCount > store.rows - firstRow + 1) return 0;
    if (rowCount < 2) return 1;
    sortColumn = column;
    sortItemsWith(store.cells + firstRow, rowCount, sizeof(double*),
                  ascending ? compareRowsAscending : compareRowsDescending, swapStoreRows, 1, chart);
    // Has to be reset, or each later sort would be refused as nested.
    sortColumn = -1;
    return 1;
}
