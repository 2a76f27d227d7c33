// The number of data-store columns of each role (ColumnType) in one data set
// of a chart, with the totals and both-sides switches that the column checks
// and the layout passes read; and their sum over the data sets.
#pragma once
#include <cstdint>

#include "chart/model/columntypecounts.h"

struct ChartDataStore;
struct ColumnRoleLimits;

inline constexpr int kColumnTypeCount = 15; // ColumnType 0..14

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
