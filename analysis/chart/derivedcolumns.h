// Columns that a curve adds to the chart's result table beside its own:
// the error probability of a periodogram's peaks, and the X values with the
// integrated or differentiated Y values that the curve shows.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ChartCurve;

namespace analysis {

// The false-alarm probability of every periodogram row of the curve's Y
// column into column resultColumn under `header`: with e = exp(-value · S)
// (S = half the number of valid rows, from the template curve) and M = 2 ·
// rows / oversampling, M·e up to 0.01, else 1 - (1 - e)^M. A missing value
// gives an empty cell; an oversampling factor of 0 counts as 1. Afterwards
// S is 0. 1, or 0 when a cell cannot be stored (S kept). The caller moves
// resultColumn on.
int16_t writeErrorProbabilityColumn(Chart* chart, const ChartCurve* curve, const char* header);

// The X values and the integrated or differentiated Y values x[1..n],
// y[1..n] into columns resultColumn and resultColumn + 1, which then moves
// on by 2. 1, or 0 when a cell cannot be stored (resultColumn kept).
int16_t writeDerivativeColumns(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis,
                               const double* x, const double* y, int32_t n);

} // namespace analysis
