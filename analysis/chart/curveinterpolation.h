// The interpolated curves of a curve: a cubic spline with flat ends, a
// smoothing spline or Akima's interpolation, drawn densely enough to look
// smooth on the page and, with the chart's result table, written as a
// table of values at x values the user chooses or at the chart's rows.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

namespace analysis {

// The smoothing spline's piece i at x: A[i+1] + t(B[i+1] + t(C[i+1] +
// t D[i+1])), t = x - X[i] (the coefficient arrays of smoothingSpline).
double evalSmoothingSpline(int32_t i, double x, const double* X, const double* A, const double* B, const double* C,
                           const double* D);

// Draws the interpolated curve of curve `curve` (numbers above 32 fold)
// through x[1..n], y[1..n] (strictly ascending x for the cubic spline and
// Akima; `weights` the standard deviations of the smoothing spline, or
// null) at depth z, and writes its table. Nonzero when the polyline drew
// something; 0 for fewer than 4 points (message 0x0EA10028), lack of memory
// or a failed smoothing spline (the chart's resultWriteFailed set), and a
// floating-point failure (message 0x0EA1002F; what was drawn stays).
int16_t interpolateCurve(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                         const double* y, const double* weights, int32_t n, int32_t z);

} // namespace analysis
