// Curve data arrays: the values of one curve taken out of the chart's data
// store into 1-based arrays (element 0 holds the count n, elements 1..n the
// values, kMissingValue a gap), with the row range a curve uses for given X
// limits, the values an axis scale can show, and integration,
// differentiation and compaction of loaded arrays.
//
// Arrays are passed by the address of the caller's pointer; a loader
// allocates (or re-uses) the block, the caller releases it with freeMem. A
// loader that fails releases the arrays of its call and nulls the
// pointers. Lack of memory sets the chart's error bit (0x800).
//
// Curve fields under the names of this code (chartnames.h): optionFlags =
// options, optionFlags2 = options5, filterKind = filterFlags, fitOptions =
// options6, smoothWindow = curveValue, smoothOptions = low byte of
// options4, polyDegree = curveMode, modelNumber = fit->model (0 without a
// fit), parameterCount = fit->termCount, fitFrom / fitTo = shapeValues[6] /
// [7], pointCount = workValue, errorColumn = devColumn, errorColumn2 =
// devMinusColumn, xErrorColumn = devXColumn; the chart's contentFlags =
// layoutFlags.
#pragma once
#include <cstdint>

#include "chart/layout/curveoptions.h"

struct Chart;
struct ChartAxis;
struct ChartCurve;

// ChartCurve::options5: use only the rows inside the X range.
inline constexpr uint32_t kRestrictToXRange = 0x00100000;
// Chart::layoutFlags: row numbers serve as X for every curve.
inline constexpr uint32_t kRowCategories = 0x00200000;

// The number of entries of an array (its element 0).
inline int32_t plotArrayCount(const double* array) { return array ? static_cast<int32_t>(array[0]) : 0; }

int16_t isValidAxisValue(int16_t transform, double value);
// (n + 2) * elementSize zeroed bytes into *array; 0 and the error bit on failure.
int16_t allocPlotArray(Chart* chart, int32_t elementSize, void** array, int32_t n);
// The data-store rows first..last that the curve uses for X limits low and
// high (either order). With restrict clear every row.
void findCurveRowRange(Chart* chart, const ChartCurve* curve, double low, double high, int16_t restrict,
                       int32_t xColumn, int32_t yColumn, int32_t* first, int32_t* last);
// The worker of findCurveRowRange for a curve with an X column: margin
// valid rows beyond each limit.
void findRowRangeByX(Chart* chart, const ChartCurve* curve, int32_t margin, int32_t xColumn, int32_t yColumn,
                     double low, double high, int32_t* first, int32_t* last);
// Rows first..last of a column (a column outside the store: the row
// numbers), or the constant, into *array; values the axis scale cannot
// show become missing and the first is reported once (0x0EA10020).
int16_t loadColumnArray(Chart* chart, const ChartAxis* axis, int32_t column, double** array, int16_t useConstant,
                        double constant, int32_t firstRow, int32_t lastRow);
// Positional load of one curve (the drawing path): every row of its range
// in place, gaps kept as kMissingValue.
int16_t loadCurveRows(Chart* chart, ChartCurve* curve, int32_t** rows, double** x, double** y, int32_t* n);
// Compact load of one curve (analysis, fits, fills): only usable points;
// guards the curve's fit and interpolation options.
int16_t loadCurveArrays(Chart* chart, int32_t columnOverride, int16_t forAnalysis, ChartCurve* curve, int32_t** rows,
                        double** x, double** y, double** deviation, int16_t wantDeviation, double** xDeviation,
                        int16_t wantXDeviation, int32_t* n);
// Running sum of Y over the valid points, continuing the sum of the rows
// before firstRow.
void integrateCurve(Chart* chart, const ChartCurve* curve, const double* x, double* y, int32_t n, int32_t firstRow);
// Central differences in place: -1.0 when n < 3 (nothing done),
// kMissingValue when memory ran out, 0.0 when done.
double differentiateCurve(const double* x, double* y, int32_t n);
// Keeps the entries whose X and Y are valid (with onlyValid; without it
// every entry from the second on) in new arrays that replace the old ones.
int16_t compactCurveArrays(int32_t** rows, double** x, double** y, int32_t* n, int16_t onlyValid);
// a += b where both are valid; 0 when the counts differ.
int16_t addCurveArrays(double* a, const double* b);
