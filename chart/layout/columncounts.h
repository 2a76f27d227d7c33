// The number of data-store columns of each role (ColumnType) in one data set
// of a chart, with the totals and both-sides switches that the column checks
// and the layout passes read; and their sum over the data sets.
#pragma once
#include <cstdint>

struct ChartDataStore;
struct ColumnRoleLimits;

inline constexpr int kColumnTypeCount = 15; // ColumnType 0..14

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

// The count field of a ColumnType; null for type 0 and codes outside 1..14.
int32_t* columnTypeCount(ColumnTypeCounts* counts, int32_t type);
int32_t columnTypeCount(const ColumnTypeCounts* counts, int32_t type);

// Forms yTotal .. zBothSides from the per-type fields. The deviation series
// are (devMinus + devPlus + devPlus2 + devMinus2) / 2 + dev + dev2; when
// devPlus and devMinus differ the larger of them, and then, when devPlus2
// and devMinus2 differ, the larger of those.
void formColumnTypeTotals(ColumnTypeCounts* counts);

// Counts the columns of data set `dataSet` (ChartColumnInfo::dataSet; a
// store without descriptors is one data set 0) by their row-0 code taken to
// the nearest integer. A Z column (type 3, resp. 10) that the limits neither
// keep (keepZ) nor allow (maxZ, resp. maxZ2) loses its role: its row-0 code
// becomes 0 and it is not counted. With checkRows set, a store of more rows
// than limits->rowLimit gives message 0x0EA10025 with the limit and 0 (the
// counts stay zero). Else yTotal + xTotal + devTotal + xDevTotal + zTotal.
int32_t countColumnTypes(ChartDataStore* store, int16_t dataSet, const ColumnRoleLimits* limits,
                         ColumnTypeCounts* counts, int16_t checkRows);

// Adds every field of `counts` to `totals`.
void addColumnTypeCounts(ColumnTypeCounts* totals, const ColumnTypeCounts* counts);
