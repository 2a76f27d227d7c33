// The number of data-store columns of each role (ColumnType) in one data set
// of a chart, with the totals and both-sides switches. The column check
// fills it and the computation reads it; the recalculation of the chart
// model holds one between the two (chart/layout/columncounts.h has the
// operations on it).
#pragma once
#include <cstdint>

// All zero at the start of a count. Field order is the record's.
struct ColumnTypeCounts {
    int32_t y;            // columns of type 1
    int32_t y2;           // type 8
    int32_t yTotal;       // y + y2
    int32_t yBothSides;   // 1 when y and y2 are both nonzero
    int32_t x;            // type 2
    int32_t x2;           // type 9
    int32_t xTotal;       // x + x2
    int32_t xBothSides;   // 1 when x and x2 are both nonzero
    int32_t xDateColumns; // columns of type 2 or 9 holding dates (valueKind 1)
    int32_t dev;          // type 4
    int32_t devMinus;     // type 6
    int32_t devPlus;      // type 5
    int32_t dev2;         // type 11
    int32_t devMinus2;    // type 13
    int32_t devPlus2;     // type 12
    int32_t devTotal;     // deviation series (formColumnTypeTotals)
    int32_t xDev;         // type 7
    int32_t xDev2;        // type 14
    int32_t xDevTotal;    // xDev + xDev2
    int32_t z;            // type 3 (columns that kept their role)
    int32_t z2;           // type 10
    int32_t zTotal;       // z + z2
    int32_t zBothSides;   // 1 when z and z2 are both nonzero
};
