// Charts for the layout pass tests: a store whose columns have the given
// roles, data sets, curve groups and switch bits, and a snapshot of a store
// that compares bit for bit.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "chart/layout/columncounts.h"
#include "chart/model/chart.h"
#include "layoutfixture.h"

struct ColumnSpec {
    int16_t type;
    int16_t dataSet = 0;
    int16_t group = 1;
    int16_t flags = 0; // bit 0: the column is switched off
};

// A chart of the current record version with `rows` rows of the columns
// (cells 0).
ChartPtr makeColumnChart(const std::vector<ColumnSpec>& columns, int32_t rows = 3);
// Fills row r (1-based) with the values; kMissingValue for an empty cell.
void setRow(Chart* chart, int32_t row, std::initializer_list<double> values);

// Counts every column of the store by its row-0 type, whatever its data set
// (the counts the layout passes get summed over the data sets).
void countStoreColumns(const Chart* chart, ColumnTypeCounts* counts);

// Row 0 (the types) and every cell, and the descriptors.
struct StoreSnapshot {
    std::vector<uint64_t> cellBits;
    std::vector<int16_t> groups;
    bool operator==(const StoreSnapshot&) const = default;
};
StoreSnapshot snapshotStore(const Chart* chart);
