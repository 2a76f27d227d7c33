// The number of data-store columns of each ColumnType, summed over the
// chart's data sets, with the totals that the layout passes read.
#pragma once
#include <cstdint>

struct Chart;

inline constexpr int kColumnTypeCount = 15; // ColumnType 0..14

struct ColumnTypeCounts {
    int32_t byType[kColumnTypeCount]; // columns of each ColumnType
    int32_t yTotal;                   // types 1 and 8
    int32_t xTotal;                   // types 2 and 9
    int32_t zTotal;                   // types 3 and 10
    int32_t yDevTotal;                // types 4, 5, 6, 11, 12 and 13
    int32_t xDevTotal;                // types 7 and 14
};

// Counts the row-0 types of the chart's store; codes outside 0..14 are not
// counted.
void countColumnTypes(const Chart* chart, ColumnTypeCounts* counts);
