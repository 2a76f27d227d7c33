// The nonlinear fit of a curve in the per-curve pass and its result text:
// goodness of fit over the curve's fit range, the model, the method, the
// parameters with their uncertainties and the statistics block, and with
// the chart's result table the model with its fitted values and the
// parameters as table columns.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

namespace analysis {

// Fits curve `curve` (numbers above 32 fold) to x[1..n], y[1..n] with the
// errors `sigma` (null: unit weights), draws the fitted curve at depth z and
// writes the result text. Nonzero when the fitted curve was drawn; 0 for
// fewer than 3 points (message 0x0EA10028), a failed or cancelled fit or a
// failed text.
int16_t showNonlinearFit(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                         const double* y, const double* sigma, int32_t n, int32_t z);

// Writes the result text of curve `curve`'s fit to x[1..n], y[1..n] after a
// run of `iterations` iterations (0: drawn from a stored result; the line is
// left out). 1 when written or not wanted; 0 when the model does not compile
// (its error shown) or a line or a cell cannot be stored (resultWriteFailed
// set).
int16_t writeNonlinearFitText(Chart* chart, const double* x, const double* y, int32_t n, int32_t curve,
                              int32_t iterations);

} // namespace analysis
