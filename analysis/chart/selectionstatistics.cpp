// The statistics table of a table selection.
#include "analysis/chart/selectionstatistics.h"

#include <cmath>

#include "chart/layout/columnstatistics.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numbers.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"

namespace analysis {

namespace {

constexpr const char* kNotCalculated = "Not calculated";

// What one line of the table shows: the value of each column 1..23, and
// whether it is shown (else "Not calculated").
struct StatisticsLine {
    // Entry 0 stays unused so that the index is the table column.
    double value[kStatisticsColumns + 1] = {};
    bool shown[kStatisticsColumns + 1] = {};
};

// The values of the column and the least n at which each is shown; the
// values are in the order selectOrderStatistics leaves them.
void fillLine(const ColumnStatistics& s, double sum, bool anyValue, const double* sorted, StatisticsLine* line) {
    const int32_t n = s.n;
    // The mean shown is the column sum over n; computeMeanDeviation below contributes the
    // deviation.
    const double mean = n > 0 ? sum / n : 0.0;
    double twoPassMean = 0, deviation = 0;
    // With fewer than 2 values the deviation comes back as kMissingValue; 0 keeps that marker out
    // of the numbers derived from it.
    if (!computeMeanDeviation(sorted, n, &twoPassMean, &deviation)) deviation = 0;
    // A deviation of 2 over 16 values gives 0.5, so the 1.96 limits lie 0.98 to either side of the
    // mean.
    const double se = n > 1 ? deviation / std::sqrt(static_cast<double>(n)) : 0.0;
    struct Column {
        double value;
        int32_t least;
    };
    // The position in this list is the table column and must match the order of the header texts.
    // The least n of an outer percentile is where its tail amounts to one value: 5 % of 20, 1 % of
    // 100. The last two entries are placeholders, filled further down.
    const Column columns[kStatisticsColumns + 1] = {
        {0, 0},
        {sum, 1},
        {mean, 1},
        {deviation, 2},
        {se, 2},
        {mean - 2.05 * se, 2},
        {mean - 1.96 * se, 2},
        {mean + 1.96 * se, 2},
        {mean + 2.05 * se, 2},
        {s.median, 3},
        {s.p25, 3},
        {s.p75, 3},
        {std::fabs(s.p75 - s.p25), 3},
        {s.p1, 100},
        {s.p5, 20},
        {s.p10, 10},
        {s.p90, 10},
        {s.p95, 20},
        {s.p99, 100},
        {n > 0 ? sorted[0] : 0.0, 1},
        {n > 0 ? sorted[n - 1] : 0.0, 1},
        {static_cast<double>(n), 0},
        {0, 0},
        {0, 0},
    };
    for (int32_t c = 1; c <= kStatisticsColumns; ++c) {
        line->value[c] = columns[c].value;
        // With 12 values the 10th and 90th percentiles are shown, while the 5th and 95th, which
        // need 20, are not.
        line->shown[c] = n >= columns[c].least;
    }
    // The sum comes from columnSum, so whether it is shown follows that function's own finding and
    // not n.
    line->shown[1] = anyValue;
    double geometric = -1, harmonic = -1;
    // Both results are -1 when a value is not positive, which leaves the two columns marked as not
    // calculated.
    computeGeometricHarmonic(sorted, n, &geometric, &harmonic);
    line->value[22] = harmonic;
    line->value[23] = geometric;
    line->shown[22] = harmonic > 0;
    line->shown[23] = geometric > 0;
}

int16_t writeColumnLine(TableDocument* table, const Chart* chart, int32_t column) {
    const ChartDataStore& store = chart->dataStore;
    const char* name = store.columnNames && store.columnNames[column] ? store.columnNames[column] : "";
    if (!setCellText(table, column, 0, name, 0)) return 0;
    double* sorted = nullptr;
    int32_t n = 0;
    if (!collectColumnValues(const_cast<Chart*>(chart), column, &sorted, &n)) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    // Must come before computeOrderStatistics and fillLine: the latter reads the minimum and
    // maximum from the two ends of the array.
    selectOrderStatistics(sorted, n);
    // The line's mean and deviation come from fillLine's own passes.
    ColumnStatistics s{};
    computeOrderStatistics(sorted, n, &s);
    double sum = 0;
    const bool anyValue = columnSum(chart, column, &sum) != 0;
    StatisticsLine line;
    fillLine(s, sum, anyValue, sorted, &line);
    // Freed before the cells are written, so the early return in the loop below leaks nothing.
    freeMem(sorted);
    for (int32_t c = 1; c <= kStatisticsColumns; ++c) {
        const int16_t written = line.shown[c] ? writeNumberCell(table, column, c, line.value[c])
                                              : setCellText(table, column, c, kNotCalculated, 0);
        if (!written) return 0;
    }
    return 1;
}

} // namespace

int16_t writeStatisticsHeaders(TableDocument* table) {
    for (int32_t c = 1; c <= kStatisticsColumns; ++c) {
        // The header texts have consecutive ids: column 1 uses statSum, column 23 uses statSum +
        // 22.
        const char* text = getResString(ids::analysis::statSum + static_cast<StringId>(c - 1));
        if (!setCellText(table, 0, c, text ? text : "", 0)) return 0;
    }
    return 1;
}

int16_t writeNumberCell(TableDocument* table, int32_t line, int32_t column, double value) {
    char text[kNumberTextSize];
    formatNumberAuto(text, value, 0, 0);
    return setCellText(table, line, column, text, 0);
}

int16_t columnSum(const Chart* chart, int32_t column, double* sum) {
    const ChartDataStore& store = chart->dataStore;
    *sum = 0;
    if (!store.cells || column < 1 || column > store.columns) return 0;
    // Summed in long double to lose less to rounding over many rows.
    long double total = 0;
    bool any = false;
    for (int32_t r = 1; r <= store.rows; ++r) {
        const double v = store.cells[r][column];
        // The negated comparison skips NaN along with the missing value.
        if (!(v < kMissingValue)) continue;
        total += v;
        any = true;
    }
    *sum = static_cast<double>(total);
    return any ? 1 : 0;
}

int16_t computeMeanDeviation(const double* values, int32_t n, double* mean, double* deviation) {
    // One value has no spread, and the divisor n - 1 below would be 0.
    if (n < 2) {
        *mean = *deviation = kMissingValue;
        return 0;
    }
    long double sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += values[i];
    const double m = static_cast<double>(sum / n);
    // The second pass sums squared distances from the finished mean. For 1, 2, 3, 4 the mean is
    // 2.5, the squares add up to 5 and the deviation is the root of 5 / 3, about 1.29.
    long double squares = 0;
    for (int32_t i = 0; i < n; ++i) squares += (values[i] - m) * (values[i] - m);
    *mean = m;
    *deviation = std::sqrt(static_cast<double>(squares / (n - 1)));
    return 1;
}

// The values 1 and 4 give the geometric mean 2 and the harmonic mean 2 / 1.25 = 1.6.
void computeGeometricHarmonic(const double* values, int32_t n, double* geometric, double* harmonic) {
    *geometric = *harmonic = -1;
    if (n < 1) return;
    long double logs = 0, inverses = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Leaves both results at -1 before a logarithm or inverse of such a value is taken; NaN
        // ends here too.
        if (!(values[i] > 0)) return;
        logs += std::log(values[i]);
        inverses += 1.0 / values[i];
    }
    *geometric = std::exp(static_cast<double>(logs / n));
    *harmonic = static_cast<double>(n / inverses);
}

int16_t statisticsTable(Chart* chart, int16_t) {
    const ChartDataStore& store = chart->dataStore;
    // Tested before the window is opened, so a store too small for statistics leaves no empty
    // table.
    if (store.rows <= 1 || !store.cells) {
        alertMessage(ids::analysis::noChartData);
        return 0;
    }
    QplWindow* window = openTableWindow("", "", 0, tableopen::newWindow);
    TableDocument* table = window ? tableDocumentOf(window) : nullptr;
    if (!table) return 0;
    chart->owner = window;
    if (!writeStatisticsHeaders(table)) return 0;
    // Columns of each type get a line here, unlike in the histogram, which picks the value
    // columns.
    for (int32_t column = 1; column <= store.columns; ++column)
        if (!writeColumnLine(table, chart, column)) return 0;
    // One line more for the header and one column more for the names: 5 store columns make 6 lines
    // by 24 columns.
    resizeTableWindow(table, store.columns + 1, kStatisticsColumns + 1);
    return 1;
}

} // namespace analysis
