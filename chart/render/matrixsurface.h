// The matrix surface chart: a table of numbers shown as a surface in an
// oblique 3-D view. Every data row is a position along the X axis, every
// value column a position along the depth axis and every cell the height of
// the surface there. Axis titles may be written into the table as markers:
// "@X" (or "@x") in a column name makes it the X column, "@Z" (with Z value
// columns "@Y") in the last row's name makes that row the depth coordinates
// of the value columns; the text before a marker is the title.
//
// Chart fields under the names of the surface: levelBands = stateFlags
// 0x40000; the level axis is axis 6; the band of level k takes curve slot
// k + 1 (its line2, fill2, gradient steps and level value, surfacestrips.h).
#pragma once
#include <cstdint>

struct Chart;
struct ColumnTypeCounts;

// stateFlags bit: the surface is coloured in bands between the levels.
inline constexpr uint32_t kLevelBands = 0x40000;

// The renderer of kind bits 0x04 (matrix surface) and 0x08 (full 3-D
// surface), on the working store of the computation. Scattered data to be
// gridded and the full 3-D surface go on to the XYZ renderers
// (surfacegridops.h). With stateFlags resultsToTable the data is written
// into the result table afterwards, with the markers that read it back. 1
// when the chart was laid out, 0 when it was refused or failed.
int16_t computeMatrixChart(Chart* chart, ColumnTypeCounts* counts);

// Lays out the matrix surface of `cells` (row 0 the column types, rows
// 1..n data, row n + 1 the depth coordinates when hasCoordinateRow;
// columns 1..m): its four axes, the levels and band styles, the surface and
// the level legend. The titles may be null. 1, or 0 after its message.
int16_t layoutMatrixSurface(Chart* chart, double** cells, int32_t n, int32_t m, const char* xTitle,
                            const char* valueTitle, const char* depthTitle, int16_t xFresh, int16_t valueFresh,
                            int16_t hasCoordinateRow);

// The rows of X column x (rows 1..n, ascending X) inside lo..hi (hi < lo:
// a reversed axis, the range walked from the end). 0 after message
// 0x0EA1001C when there is none.
int16_t findRowRange(double** cells, int32_t x, int32_t n, double lo, double hi, int32_t* first, int32_t* last);
// The value columns (row 0 code `type` among columns 1..m) whose depth
// coordinate (row k) lies inside lo..hi, as ordinals among the value
// columns. 0 after message 0x0EA1001D when there is none.
int16_t findColumnRange(double** cells, int16_t type, int32_t k, int32_t m, double lo, double hi, int32_t* first,
                        int32_t* last);
