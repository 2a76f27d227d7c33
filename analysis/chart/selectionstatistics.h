// The descriptive statistics of a table selection: one line of 23 numbers
// per column of a scratch chart's data store, written into a new table
// window.
#pragma once
#include <cstdint>

struct Chart;
struct TableDocument;

namespace analysis {

// Number of statistics columns right of the name column.
inline constexpr int32_t kStatisticsColumns = 23;

// Opens a new table window, leaves it in chart->owner and writes the
// header line and one line per column of the chart's data store; the store
// is not changed. 1, or 0: a store of one data row or less (message
// 0x0EA1000C), no window (no message), a failed cell write (the table's own
// message; the lines written stay). `flag` is not used.
int16_t statisticsTable(Chart* chart, int16_t flag);

// Line 0, columns 1..23: the header texts. 1, or 0 when a cell failed.
int16_t writeStatisticsHeaders(TableDocument* table);
// The value as formatNumberAuto writes it. 1, or 0 when the cell failed.
int16_t writeNumberCell(TableDocument* table, int32_t line, int32_t column, double value);

// The sum of the present values of the column over all rows in *sum (0
// without one); whether any value was present.
int16_t columnSum(const Chart* chart, int32_t column, double* sum);
// Mean and sample standard deviation of n values (two passes); with fewer
// than 2 values both become kMissingValue and the result is 0, else 1.
int16_t computeMeanDeviation(const double* values, int32_t n, double* mean, double* deviation);
// Geometric mean exp(mean(log x)) and harmonic mean n / sum(1/x) of n
// values; both -1 unless n >= 1 and every value is positive.
void computeGeometricHarmonic(const double* values, int32_t n, double* geometric, double* harmonic);

} // namespace analysis
