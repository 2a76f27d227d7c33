// Columns of a chart's data store by ColumnType: lookups, counts and lists,
// the deviation columns of the Y values and the widening of a range by them,
// cell positions along the bottom X and left Y axes, and the clean-up of
// cells that a logarithmic axis cannot show.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// The first column 1..count whose type is `type`; 0 when none.
int32_t findColumnOfType(const Chart* chart, int16_t type);
int32_t findYColumn(const Chart* chart);  // type 1
int32_t findY2Column(const Chart* chart); // type 8
int32_t findXColumn(const Chart* chart);  // type 2
int32_t findX2Column(const Chart* chart); // type 9
int32_t findZColumn(const Chart* chart);  // type 3
int32_t findZ2Column(const Chart* chart); // type 10
int32_t countColumnsOfType(int16_t type, const Chart* chart);
// n <= 0: *list stays null, result 1. Else a new list (freeMem) of n + 1
// entries whose entries 1..n are the columns of the type in order (0 where
// fewer exist). A failed allocation sets the chart's error bit: 0.
int16_t listColumnsOfType(Chart* chart, int16_t type, int32_t n, int32_t** list);

// The deviation columns of the values of one set: the secondary sets (8,
// the right Y values, and 10, the second Z values) have the types 11, 13
// and 12, every other set 4, 6 and 5:
// counts and lists (freeMem) of the symmetric, minus and plus columns. None
// at all: message 0x0EA10014, 0. More than yCount of one kind: 0x0EA10015,
// 0. Symmetric columns must number yCount (one-sided ones beside them warn
// with 0x0EA10016); without them minus and plus must both number yCount;
// else 0x0EA1001B, 0. Lists of failed calls are null.
int16_t collectYDeviationColumns(Chart* chart, int16_t set, int32_t yCount, int32_t* symmetricCount,
                                 int32_t* minusCount, int32_t* plusCount, int32_t** symmetric, int32_t** minus,
                                 int32_t** plus);
// Widens lower..upper by the largest deviation: lower = min(lower, upper -
// e), upper += e.
void widenRangeByDeviations(const Chart* chart, int16_t set, int32_t symmetricCount, int32_t minusCount,
                            int32_t plusCount, double* lower, double* upper);
// The error box of a chart without data (0x0EA1000C).
void reportNoData();

// The position of a cell's value along the bottom X (resp. left Y) axis:
// (T(v) - T(lower)) x scale + the plot origin's x (resp. y). kMissingValue
// for an empty cell, and for a value below 1e-300 on a transformed axis
// (message 0x0EA10020 with the row).
double cellToXPosition(double scale, int32_t row, int32_t column, const Chart* chart);
double cellToYPosition(double scale, int32_t row, int32_t column, const Chart* chart);

// The cells below 1e-300 of the column become empty, each with message
// 0x0EA10020 naming its row. 1.
int16_t clearNonPositiveCells(Chart* chart, int32_t column);
// Clears those cells in every column of the type when the type's axis has a
// non-linear scale transform (types without an axis always). 1.
int16_t checkColumnsForLogAxis(Chart* chart, int16_t type);
// Merges the date/time formats of the X (2) and top X (9) columns into the
// axis; a date axis gets bit 0x400.
void mergeXDateFormats(Chart* chart, ChartAxis* axis);
