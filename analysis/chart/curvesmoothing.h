// Smoothing of a curve's loaded points before its line, area or fit is
// drawn: a Fourier filter and Savitzky-Golay smoothing, or a moving
// average, or 1-2-1 passes; the smoothed points go to the result table as a
// pair of columns.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;

namespace analysis {

// Smooths x[1..n], y[1..n] in place by the curve's settings; the 1-2-1
// passes shorten *n by 2 each and stop while at least three points remain.
// The moving average and Savitzky-Golay store the width they used (odd, at
// most the count) and Savitzky-Golay the whole order (0 .. width - 1).
// Fewer than 5 points: the too-few-points message (4) and 0. 0 also when
// the filter, the smoothing or a result cell failed.
int16_t smoothCurve(Chart* chart, ChartCurve* curve, double* x, double* y, int32_t* n);

// Each of values[1..n] becomes the mean of the values within (width - 1) / 2
// places of it, the window cut at the ends. 1, or 0 when memory ran out
// (values unchanged).
int16_t movingAverageSmooth(double* values, int32_t width, int32_t n);

// The smoothed points as a pair of columns at resultColumn (X, then the
// values under a header that names the smoothing), when the chart writes a
// result table and the curve copies into it; resultColumn moves on by 2.
// 1, also when nothing is written; 0 when a cell cannot be stored.
int16_t writeSmoothedColumns(Chart* chart, const ChartCurve* curve, const double* x, const double* y, int32_t n);

} // namespace analysis
