// Order statistics of a column.
#include "chart/layout/columnstatistics.h"

#include <algorithm>
#include <cmath>

#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"

double quantileAt(const double* sorted, int32_t n, double p) {
    const double whole = std::floor(p);
    auto at = [&](double pos) {
        const auto i = static_cast<int64_t>(std::clamp(pos, 1.0, static_cast<double>(n)));
        return sorted[i - 1];
    };
    if (p - whole < 1e-300) return at(whole);
    return (at(whole) + at(whole + 1)) / 2.0;
}

int16_t computeSortedStatistics(const double* sorted, int32_t n, ColumnStatistics* out) {
    ColumnStatistics s{};
    s.n = std::max(n, 0);
    double* order[] = {&s.median,    &s.lowerHinge, &s.upperHinge, &s.spread, &s.notchLow, &s.notchHigh, &s.innerLow,
                       &s.innerHigh, &s.outerLow,   &s.outerHigh,  &s.p1,     &s.p5,       &s.p10,       &s.p25,
                       &s.p75,       &s.p90,        &s.p95,        &s.p99,    &s.minimum,  &s.maximum};
    for (double* v : order) *v = kMissingValue;
    s.mean = s.standardDeviation = kMissingValue;
    if (n > 2) {
        const double m = n + 1.0;
        s.median = quantileAt(sorted, n, m / 2.0);
        const double h = (std::floor(m / 2.0) + 1.0) / 2.0;
        s.lowerHinge = quantileAt(sorted, n, h);
        s.upperHinge = quantileAt(sorted, n, m - h);
        s.spread = s.upperHinge - s.lowerHinge;
        const double notch = 1.58 * s.spread / std::sqrt(static_cast<double>(n));
        s.notchLow = s.median - notch;
        s.notchHigh = s.median + notch;
        s.innerLow = s.lowerHinge - 1.5 * s.spread;
        s.innerHigh = s.upperHinge + 1.5 * s.spread;
        s.outerLow = s.lowerHinge - 3.0 * s.spread;
        s.outerHigh = s.upperHinge + 3.0 * s.spread;
        s.p1 = quantileAt(sorted, n, 0.01 * m);
        s.p5 = quantileAt(sorted, n, 0.05 * m);
        s.p10 = quantileAt(sorted, n, 0.10 * m);
        s.p25 = quantileAt(sorted, n, 0.25 * m);
        s.p75 = quantileAt(sorted, n, 0.75 * m);
        s.p90 = quantileAt(sorted, n, 0.90 * m);
        s.p95 = quantileAt(sorted, n, 0.95 * m);
        s.p99 = quantileAt(sorted, n, 0.99 * m);
        s.minimum = sorted[0];
        s.maximum = sorted[n - 1];
    }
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

int16_t collectSortedColumn(Chart* chart, int32_t column, double** values, int32_t* count) {
    *values = nullptr;
    *count = 0;
    const ChartDataStore& store = chart->dataStore;
    if (!store.cells || column < 1 || column > store.columns || store.rows < 1) return 1;
    int32_t n = 0;
    for (int32_t r = 1; r <= store.rows; ++r)
        if (store.cells[r][column] < kMissingValue) ++n;
    if (n == 0) return 1;
    if (n > 0x7FFFFFF0 / static_cast<int32_t>(sizeof(double))) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    auto* block = static_cast<double*>(allocMem(n * static_cast<int32_t>(sizeof(double))));
    if (!block) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    int32_t k = 0;
    for (int32_t r = 1; r <= store.rows; ++r) {
        const double v = store.cells[r][column];
        if (v < kMissingValue) block[k++] = v;
    }
    std::sort(block, block + n);
    *values = block;
    *count = n;
    return 1;
}

int16_t computeColumnStatistics(Chart* chart, int32_t column, ColumnStatistics* out) {
    double* values = nullptr;
    int32_t n = 0;
    if (!collectSortedColumn(chart, column, &values, &n)) {
        computeSortedStatistics(nullptr, 0, out);
        return 0;
    }
    const int16_t ok = computeSortedStatistics(values, n, out);
    freeMem(values);
    return ok;
}
