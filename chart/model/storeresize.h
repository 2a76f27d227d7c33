// Growing a chart's data store in place for an analysis that needs more
// rows or columns than the data has.
#pragma once
#include <cstdint>

#include "chart/model/datastore.h"

// Grows the store to at least `rows` rows and `columns` columns, keeping its
// cells, names and descriptors; new cells are kMissingValue (row 0:
// ColumnType 0). 1, or 0 with the store unchanged when memory ran out.
int resizeChartDataStore(ChartDataStore* store, int32_t rows, int32_t columns);
