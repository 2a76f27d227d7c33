// What the chart analyses read of a chart's data store: columns by their
// ColumnType, present cells, work arrays and owned names.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "chart/model/datastore.h"

namespace analysis {

// The first column after `after` whose ColumnType (row 0) is `type`; 0 none.
int32_t findColumnOfType(const ChartDataStore& store, int16_t type, int32_t after = 0);

// A cell that holds a value (not missing, not infinite, a number).
inline bool isPresentValue(double v) { return std::isfinite(v); }

// The cell of row r, column c; the missing value outside the store, and
// the row number for column 0.
double readStoreCell(const ChartDataStore& store, int32_t r, int32_t c);

// The name of column c, or an empty text.
const char* getColumnName(const ChartDataStore& store, int32_t c);

// Replaces the name of column c by a copy of text; false when memory ran out.
bool setColumnName(ChartDataStore& store, int32_t c, const char* text);

// A zeroed work array of `size` doubles; false when memory runs out (the
// allocator's failures that tests inject are met here too).
bool takeWorkArray(std::vector<double>& array, int64_t size);

} // namespace analysis
