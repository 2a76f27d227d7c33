// The Fourier filter of one curve of a chart: the whole column filtered,
// the stretch of the loaded points handed back, and the filtered column
// with its settings written to the result table.
#pragma once
#include <cstdint>
#include <string>

struct Chart;
struct ChartCurve;

namespace analysis {

// Filters the curve's values: every row of the chart's store whose X (or
// row number) and Y are present, in row order, by the curve's filter
// record and options; yValues[1..count] receive the stretch that starts at
// the valid row of xValues[1]. The straight line that detrendFirst removes
// is added back; with truncateToPowerOfTwo the values beyond the
// transform length stay as loaded. 1 when filtered or skipped after a
// message (fewer than 4 valid rows, xValues[1] not among them); 0 when
// memory ran out or the result table could not be written, with the
// record back in the user's units and the values unchanged.
int16_t fftFilterCurve(Chart* chart, ChartCurve* curve, const double* xValues, double* yValues, int32_t count);

// The header of the filtered column in the result table: the filter's
// units, the column's name, the window, the detrending and a line per
// filter part with its edges, widths and factors. The curve has a filter.
std::string describeCurveFilter(const Chart* chart, const ChartCurve* curve);

} // namespace analysis
