// The order statistics of one column of a chart's data store: median,
// hinges, notches, fences and percentiles, as box plots and the statistics
// of a table selection show them.
//
// Positions are 1-based into the n valid values sorted ascending,
// x1 <= ... <= xn. q(p) is x[p] for a whole p; for any other p it is the
// mean of the two neighbours x[floor(p)] and x[floor(p) + 1] (the second
// kept at xn). That is not R's quantile(type = 6), which interpolates
// linearly between the neighbours: both agree where p ends in .5 (median
// and hinges, which equal R's fivenum), and differ for the percentiles at
// other fractions.
#pragma once
#include <cstdint>

struct Chart;

struct ColumnStatistics {
    int32_t n;         // valid cells (below kMissingValue; NaN is not valid)
    double median;     // q((n + 1) / 2)
    double lowerHinge; // q(h), h = (floor((n + 1) / 2) + 1) / 2
    double upperHinge; // q(n + 1 - h)
    double spread;     // upperHinge - lowerHinge
    double notchLow;   // median -/+ 1.58 spread / sqrt(n)
    double notchHigh;
    double innerLow; // hinges -/+ 1.5 spread
    double innerHigh;
    double outerLow; // hinges -/+ 3 spread
    double outerHigh;
    double p1, p5, p10, p25, p75, p90, p95, p99; // q(p (n + 1))
    double minimum;                              // x1
    double maximum;                              // xn
    double mean;
    double standardDeviation; // divisor n - 1
};

// q(p) for a 1-based position p into sorted[0..n-1] (n >= 1): sorted[p]
// for a whole p, else the mean of the neighbours floor(p) and floor(p) + 1,
// each index kept within 1..n.
double quantileAt(const double* sorted, int32_t n, double p);

// Fills `out` from the n values of `sorted` (ascending, all valid). The
// order statistics and fences need n > 2 and are kMissingValue otherwise;
// mean and deviation need n >= 2. 1 when n >= 2, else 0.
int16_t computeSortedStatistics(const double* sorted, int32_t n, ColumnStatistics* out);

// The order statistics and fences of computeSortedStatistics alone (mean
// and deviation kMissingValue), for callers that compute the moments their
// own way.
void computeOrderStatistics(const double* sorted, int32_t n, ColumnStatistics* out);

// Reorders the n values so that every place computeSortedStatistics reads
// holds what it would hold in the sorted values: the least and the largest
// value and the neighbours of each quantile's position. O(n): a few
// selections, no sort.
void selectOrderStatistics(double* values, int32_t n);

// The valid values of the column (rows 1..rows) in row order, copied into a
// block of allocMem that the caller frees with freeMem (null when there are
// none). 0 and the chart's error bit when memory ran out, else 1.
int16_t collectColumnValues(Chart* chart, int32_t column, double** values, int32_t* count);

// The valid values of the column (rows 1..rows), sorted ascending into a
// block of allocMem that the caller frees with freeMem (null when there are
// none). The data store is not changed. 0 and the chart's error bit when
// memory ran out, else 1.
int16_t collectSortedColumn(Chart* chart, int32_t column, double** values, int32_t* count);

// computeSortedStatistics over the column's valid values; the store is not
// changed (the order statistics are selected in a copy). A column outside the store
// counts as empty. 0 also when memory ran out (the chart's error bit set).
int16_t computeColumnStatistics(Chart* chart, int32_t column, ColumnStatistics* out);
