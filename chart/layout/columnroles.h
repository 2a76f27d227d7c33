// Column roles of a chart: each curve of the layout gets its Y, X, Z and
// deviation columns from the data store, with the axes they are drawn on.
#pragma once
#include <cstdint>

struct Chart;
struct ColumnTypeCounts;

// Option bit of a curve left out of the drawing (a switched-off column).
inline constexpr uint32_t kCurveSwitchedOff = 0x10000000;

// Forward (or backward) search from *cursor for a column of the data set
// and ColumnType, of curve group `ordinal` when that is above 0 (the cursor
// then starts again at 1, or at the last column backwards). 1 with *cursor
// one past the column found and its switch bit OR-ed into *switchFlag; 0
// when none (a cursor run past the last column becomes 0; 0 fails at once).
int16_t findTypedColumn(const Chart* chart, int16_t forward, int32_t* cursor, int16_t dataSet, int16_t ordinal,
                        int16_t* switchFlag, int16_t type);
// Advances the cursor over `count` further columns of the type.
void skipTypedColumns(const Chart* chart, int32_t* cursor, int32_t count, int16_t dataSet, int16_t ordinal,
                      int16_t* switchFlag, int16_t type);
// The curve group that curve `curve` looks for: step x (curve - 1) + 1 for
// charts of version 54 or more, else -1 (any).
int16_t columnOrdinal(const Chart* chart, int32_t curve, int32_t step);
// The largest data set of the columns; -1 without columns.
int16_t highestDataSet(const Chart* chart);
// Gives the curves 1..lastCurve of the data set that lack an X column the
// data set's X column (the last one among them); that column, 0 when none.
int32_t shareDataSetXColumn(Chart* chart, int16_t dataSet, int32_t lastCurve, int16_t switchFlag);
// Curves without an X column take a neighbour's; 0 (debug message) when no
// curve has one.
int16_t fillMissingXCols(Chart* chart);
// Moves *position |count| columns on (count > 0) or back (count < 0) among
// the columns of the curve's data set of the type; 1 with the column reached
// in *position, 0 when they run out or count is 0.
int16_t advanceColumnOfType(const Chart* chart, int32_t curve, int32_t* position, int16_t* switchFlag, int32_t from,
                            int32_t count, int16_t type);
// Assigns the columns and axes of curves 1..layoutCurveCount. 1 on success,
// 0 after a debug message.
int16_t assignColumnRoles(Chart* chart, const ColumnTypeCounts* counts);
