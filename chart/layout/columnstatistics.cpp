// Order statistics of a column.
#include "chart/layout/columnstatistics.h"

#include <algorithm>
#include <cmath>

#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"

// Computes the statistics of a column on a copy of its valid cells. collectColumnValues makes the
// copy, selectOrderStatistics moves the needed ranks into their sorted places, and
// computeSortedStatistics reads them and adds mean and deviation, so the selection has to come
// before the reading. Both steps take their places from quantilePositions, which keeps them in
// agreement. quantileAt turns such a position into a value, clamping it into 1..n and averaging
// two neighbours for a fraction: in 10, 20, 30, 40 position 2.5 gives 25.
double quantileAt(const double* sorted, int32_t n, double p) {
    const double whole = std::floor(p);
    auto at = [&](double pos) {
        const auto i = static_cast<int64_t>(std::clamp(pos, 1.0, static_cast<double>(n)));
        return sorted[i - 1];
    };
    if (p - whole < 1e-300) return at(whole);
    return (at(whole) + at(whole + 1)) / 2.0;
}

namespace {

// The 1-based positions whose quantiles computeSortedStatistics takes, for
// n > 2: median, hinges and the percentiles.
constexpr int kQuantilePositions = 11;
// For n = 10, m is 11: the median sits at 5.5, h = (5 + 1) / 2 = 3 and the upper hinge at 11 - 3 =
// 8. The order is fixed, as computeOrderStatistics reads entries 0 to 2 as median and hinges and 3
// to 10 as percentiles.
void quantilePositions(int32_t n, double* positions) {
    const double m = n + 1.0;
    const double h = (std::floor(m / 2.0) + 1.0) / 2.0;
    const double all[kQuantilePositions] = {m / 2.0,  h,        m - h,    0.01 * m, 0.05 * m, 0.10 * m,
                                            0.25 * m, 0.75 * m, 0.90 * m, 0.95 * m, 0.99 * m};
    for (int k = 0; k < kQuantilePositions; ++k) positions[k] = all[k];
}

// Puts the order statistics of the 0-based ranks[0..count) (ascending, each
// in [lo, hi)) into their places of values[lo..hi): each selection splits
// the range, and the ranks below and above it are selected in the parts. A
// rank next to the one just selected is the least (or largest) value of its
// part: one scan, not a selection.
void selectRanks(double* values, int32_t lo, int32_t hi, const int32_t* ranks, int count) {
    if (count == 0 || hi - lo < 2) return;
    // Starting with the middle rank halves the list of ranks, which keeps the recursion shallow
    // and lets the later selections work on smaller parts.
    const int middle = count / 2;
    const int32_t k = ranks[middle];
    // Afterwards nothing before k is larger than values[k] and nothing behind it is smaller, so
    // the two parts can be treated independently.
    std::nth_element(values + lo, values + k, values + hi);
    const int32_t* below = ranks;
    int belowCount = middle;
    int32_t belowEnd = k;
    // If k - 1 equals lo, the lower part is a single value already in its place; the rank then
    // stays in the list and the recursive call returns at once.
    if (belowCount > 0 && below[belowCount - 1] == k - 1 && k - 1 > lo) {
        std::iter_swap(values + k - 1, std::max_element(values + lo, values + k));
        --belowCount;
        belowEnd = k - 1;
    }
    const int32_t* above = ranks + middle + 1;
    int aboveCount = count - middle - 1;
    int32_t aboveStart = k + 1;
    if (aboveCount > 0 && above[0] == k + 1 && k + 2 < hi) {
        std::iter_swap(values + k + 1, std::min_element(values + k + 1, values + hi));
        ++above;
        --aboveCount;
        aboveStart = k + 2;
    }
    selectRanks(values, lo, belowEnd, below, belowCount);
    selectRanks(values, aboveStart, hi, above, aboveCount);
}

} // namespace

void selectOrderStatistics(double* values, int32_t n) {
    if (n < 2) return;
    // Two neighbours for each of the 11 positions plus the least and the largest value: 24 places.
    int32_t ranks[2 * kQuantilePositions + 2];
    int count = 0;
    ranks[count++] = 0;
    ranks[count++] = n - 1;
    if (n > 2) {
        double positions[kQuantilePositions];
        quantilePositions(n, positions);
        for (double p : positions) {
            const double whole = std::floor(p);
            for (double pos : {whole, whole + 1})
                ranks[count++] = static_cast<int32_t>(std::clamp(pos, 1.0, static_cast<double>(n))) - 1;
        }
    }
    // selectRanks needs ascending, distinct ranks, since a second k would lie outside both parts.
    // Duplicates are common: for n = 3 the position 0.04 gives 0 and 1, both clamped to 1, which
    // is rank 0 and also the minimum.
    std::sort(ranks, ranks + count);
    count = static_cast<int>(std::unique(ranks, ranks + count) - ranks);
    selectRanks(values, 0, n, ranks, count);
}

void computeOrderStatistics(const double* sorted, int32_t n, ColumnStatistics* out) {
    ColumnStatistics& s = *out;
    s = ColumnStatistics{};
    s.n = std::max(n, 0);
    double* order[] = {&s.median,    &s.lowerHinge, &s.upperHinge, &s.spread, &s.notchLow, &s.notchHigh, &s.innerLow,
                       &s.innerHigh, &s.outerLow,   &s.outerHigh,  &s.p1,     &s.p5,       &s.p10,       &s.p25,
                       &s.p75,       &s.p90,        &s.p95,        &s.p99,    &s.minimum,  &s.maximum};
    for (double* v : order) *v = kMissingValue;
    s.mean = s.standardDeviation = kMissingValue;
    if (n > 2) {
        double positions[kQuantilePositions];
        quantilePositions(n, positions);
        s.median = quantileAt(sorted, n, positions[0]);
        s.lowerHinge = quantileAt(sorted, n, positions[1]);
        s.upperHinge = quantileAt(sorted, n, positions[2]);
        s.spread = s.upperHinge - s.lowerHinge;
        // The notch narrows with the root of n: a spread of 5 over 25 values gives 1.58 * 5 / 5 =
        // 1.58 on either side of the median.
        const double notch = 1.58 * s.spread / std::sqrt(static_cast<double>(n));
        s.notchLow = s.median - notch;
        s.notchHigh = s.median + notch;
        s.innerLow = s.lowerHinge - 1.5 * s.spread;
        s.innerHigh = s.upperHinge + 1.5 * s.spread;
        s.outerLow = s.lowerHinge - 3.0 * s.spread;
        s.outerHigh = s.upperHinge + 3.0 * s.spread;
        double* percentiles[] = {&s.p1, &s.p5, &s.p10, &s.p25, &s.p75, &s.p90, &s.p95, &s.p99};
        for (int k = 0; k < 8; ++k) *percentiles[k] = quantileAt(sorted, n, positions[3 + k]);
        s.minimum = sorted[0];
        s.maximum = sorted[n - 1];
    }
}

int16_t computeSortedStatistics(const double* sorted, int32_t n, ColumnStatistics* out) {
    ColumnStatistics s{};
    // Has to run before the moments are stored, because it resets the whole struct and sets mean
    // and deviation to kMissingValue.
    computeOrderStatistics(sorted, n, &s);
    if (n >= 2) {
        // Two passes: the squares of the deviations from the mean, so that a
        // large offset common to all values costs no digits.
        double sum = 0.0;
        for (int32_t i = 0; i < n; ++i) sum += sorted[i];
        s.mean = sum / n;
        double squares = 0.0;
        for (int32_t i = 0; i < n; ++i) squares += (sorted[i] - s.mean) * (sorted[i] - s.mean);
        s.standardDeviation = std::sqrt(std::max(0.0, squares / (n - 1)));
    }
    *out = s;
    return n >= 2 ? 1 : 0;
}

int16_t collectColumnValues(Chart* chart, int32_t column, double** values, int32_t* count) {
    *values = nullptr;
    *count = 0;
    const ChartDataStore& store = chart->dataStore;
    if (!store.cells || column < 1 || column > store.columns || store.rows < 1) return 1;
    // One pass: the block holds every row, the valid values are counted as
    // they are copied.
    if (store.rows > 0x7FFFFFF0 / static_cast<int32_t>(sizeof(double))) {
        // The row limit keeps the byte size below within int32_t; a larger store is reported in
        // the same way as failed memory.
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    auto* block = static_cast<double*>(allocMem(store.rows * static_cast<int32_t>(sizeof(double))));
    if (!block) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    int32_t n = 0;
    for (int32_t r = 1; r <= store.rows; ++r) {
        const double v = store.cells[r][column];
        // The comparison is false for a NaN too, so n counts real values and may end below the
        // number of rows.
        if (v < kMissingValue) block[n++] = v;
    }
    if (n == 0) {
        freeMem(block);
        return 1;
    }
    *values = block;
    *count = n;
    return 1;
}

int16_t collectSortedColumn(Chart* chart, int32_t column, double** values, int32_t* count) {
    if (!collectColumnValues(chart, column, values, count)) return 0;
    if (*values) std::sort(*values, *values + *count);
    return 1;
}

int16_t computeColumnStatistics(Chart* chart, int32_t column, ColumnStatistics* out) {
    double* values = nullptr;
    int32_t n = 0;
    if (!collectColumnValues(chart, column, &values, &n)) {
        // With n = 0 this fills the struct with kMissingValue, so the caller finds defined
        // contents after a failure as well.
        computeSortedStatistics(nullptr, 0, out);
        return 0;
    }
    // values may be null here with n = 0; the selection returns for n below 2 before it touches
    // the array.
    selectOrderStatistics(values, n);
    const int16_t ok = computeSortedStatistics(values, n, out);
    freeMem(values);
    return ok;
}
