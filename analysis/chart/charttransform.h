// The Fourier transform of a chart's data, shown for one computation in
// place of the data.
#pragma once
#include <cstdint>

struct Chart;

namespace analysis {

// Replaces the real column (the first of ColumnType 1) of the chart's
// (working) store by the real parts of the transform, halved, of its valid
// rows (abscissa, the first column of ColumnType 2 or row numbers, and
// value present), taken in order; the imaginary parts come from the next
// column of ColumnType 1 (a missing cell counts 0). The valid rows must be
// 2^k + 1 (k ≥ 1) on a symmetric abscissa. 1 when the store holds the
// transform; 0 after message 0x0EA100DC or when memory ran out.
int16_t transformChartData(Chart* chart);

} // namespace analysis
