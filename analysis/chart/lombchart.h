// The chart of a Lomb periodogram: the data store of a periodogram chart
// replaced, for one computation, by the periodogram of its values and the
// levels of six false-alarm probabilities.
#pragma once
#include <cstdint>

struct Chart;
struct ColumnTypeCounts;

namespace analysis {

// The probabilities whose levels the periodogram chart shows.
inline constexpr double kLombProbabilities[6] = {0.001, 0.005, 0.01, 0.05, 0.1, 0.5};

// Replaces the chart's (working) data store by the periodogram: column 1
// the frequencies (periods with periodUnits), column 2 the powers divided
// by ⌊n/2⌋, columns 3..8 the levels (unless filter option 0x8000), and
// sets the counts of the new columns. Fewer than two valid rows, or all
// abscissae equal, show message 0x0EA1002B and leave the data to be drawn.
// 1, or 0 when memory ran out.
int16_t computeLombChart(Chart* chart, ColumnTypeCounts* counts);

} // namespace analysis
