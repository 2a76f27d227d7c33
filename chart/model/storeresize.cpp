/*
 * Raises the requested size to at least the present one, then has the copy write its enlarged
 * result into the source store.
 */
#include "chart/model/storeresize.h"

#include <algorithm>

#include "chart/model/chartcopy.h"

int resizeChartDataStore(ChartDataStore* store, int32_t rows, int32_t columns) {
    rows = std::max(rows, store->rows);
    columns = std::max(columns, store->columns);
    if (rows == store->rows && columns == store->columns && store->cells) return 1;
    return copyDataStoreResized(store, rows, columns, store, nullptr, 0, 0) ? 1 : 0;
}
