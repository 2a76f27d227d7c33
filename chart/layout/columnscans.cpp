// Column scans of a chart's data store.
#include "chart/layout/columnscans.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/layout/dateformatfields.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {

// Reads the cell matrix of a chart's data store, whose row 0 holds the column types and whose rows
// from 1 on hold the values, and derives ranges, moments and date formats from it. The range and
// mean scans pass over cells equal to kMissingValue. The date functions check the column's kind,
// parse its display format into tokens and merge these field by field into the axis's tokens. Bit
// 0x01 of the axis's dateFlags links successive calls: the first matching column sets it, and
// later ones are then recognised without being merged.
constexpr int16_t kDateColumnKind = 1;

bool hasColumn(const ChartDataStore& store, int32_t column) {
    return store.cells && column >= 1 && column <= store.columns;
}

// Row 0 is read after hasColumn has passed, so a null matrix or a column outside 1..columns gives
// false instead of a bad access.
bool columnHasType(const ChartDataStore& store, int32_t column, int16_t type) {
    return hasColumn(store, column) && store.cells[0][column] == type;
}

// Cell columns count from 1 but columnInfo from 0, hence the column - 1. A store without
// columnInfo has no date columns.
bool isDateColumn(const ChartDataStore& store, int32_t column, int16_t type) {
    return columnHasType(store, column, type) && store.columnInfo &&
           store.columnInfo[column - 1].columnKind == kDateColumnKind;
}

} // namespace

int16_t getColumnValueRange(int16_t type, int32_t column, const Chart* chart, double* min, double* max) {
    const ChartDataStore& store = chart->dataStore;
    if (!columnHasType(store, column, type)) return 0;
    // The limits start inverted, so the first value replaces both: cells 4, missing, -2 end with
    // low -2, high 4 and values 2.
    double low = kMissingValue;
    double high = -kMissingValue;
    int32_t values = 0;
    for (int32_t r = 1; r <= store.rows; ++r) {
        const double v = store.cells[r][column];
        if (v == kMissingValue) continue;
        low = std::min(low, v);
        high = std::max(high, v);
        ++values;
    }
    if (values == 0) return 0;
    *min = low;
    *max = high;
    return 1;
}

int16_t getColumnTypeRange(int16_t type, const Chart* chart, double* min, double* max, int16_t quiet) {
    double low = kMissingValue;
    double high = -kMissingValue;
    int16_t any = 0;
    for (int32_t c = 1; chart->dataStore.cells && c <= chart->dataStore.columns; ++c) {
        if (!columnHasType(chart->dataStore, c, type)) continue;
        double a = 0.0, b = 0.0;
        if (getColumnValueRange(type, c, chart, &a, &b)) {
            low = std::min(low, a);
            high = std::max(high, b);
            any = 1;
        } else if (!quiet) {
            showMessage(ids::analysis::columnWithoutValues, 1, tableColumnOf(chart->dataStore, c));
        }
    }
    *max = high == -kMissingValue ? 0.0 : high;
    *min = low == kMissingValue ? 0.0 : low;
    // With a result of 0 both limits were set to 0, so the result is what tells an empty type from
    // a real range of 0 to 0.
    return any;
}

void getColumnMeanStdDev(double* mean, double* deviation, int32_t* count, int32_t n, int32_t column,
                         const Chart* chart) {
    const ChartDataStore& store = chart->dataStore;
    // Two running sums give both moments in one pass: 1, 2, 3 has sum 6 and squares 14, so the
    // variance is (14 - 36 / 3) / 2 = 1. Rounding can push the difference below 0, which the max
    // before the root catches.
    double sum = 0.0, squares = 0.0;
    int32_t k = 0;
    if (hasColumn(store, column)) {
        for (int32_t r = 1; r <= std::min(n, store.rows); ++r) {
            const double v = store.cells[r][column];
            // Written as a negated less-than so that a NaN, for which the comparison is false, is
            // skipped together with the missing marker.
            if (!(v < kMissingValue)) continue;
            sum += v;
            squares += v * v;
            ++k;
        }
    }
    *count = k;
    if (k == 0) {
        *mean = kMissingValue;
        *deviation = kMissingValue;
        return;
    }
    *mean = sum / k;
    // Two values have a spread too: the divisor k - 1 serves from k = 2.
    *deviation = k > 1 ? std::sqrt(std::max(0.0, (squares - sum * sum / k) / (k - 1))) : 0.0;
}

double getColumnMean(const Chart* chart, int32_t column) {
    const ChartDataStore& store = chart->dataStore;
    double sum = 0.0;
    int32_t k = 0;
    for (int32_t r = 1; hasColumn(store, column) && r <= store.rows; ++r) {
        const double v = store.cells[r][column];
        if (v == kMissingValue) continue;
        sum += v;
        ++k;
    }
    return k ? sum / k : kMissingValue;
}

int16_t mergeDateFormatField(const DateToken* columnFormat, DateToken* axisFormat, char letter) {
    int16_t columnKind = 0, columnEnd = 0, axisKind = 0, axisEnd = 0;
    if (!findDateFormatField(columnFormat, &columnKind, &columnEnd, letter)) return 0;
    findDateFormatField(axisFormat, &axisKind, &axisEnd, letter);
    // An axis kind of 0 counts as no field. Column kind 2 replaces axis kind 1, while equal kinds
    // leave the axis as it is; the result is 1 in both cases.
    if (axisKind == 0 || axisKind < columnKind) {
        DateToken field[kDateFormatTokens] = {};
        int16_t length = 0;
        extractDateFormatField(field, &length, columnFormat, letter);
        replaceDateFormatField(axisFormat, field, letter);
    }
    return 1;
}

int16_t classifyDateColumn(const Chart* chart, DateToken* axisFormat, int16_t* dateFlags, int16_t type, int32_t column,
                           int16_t merge) {
    const ChartDataStore& store = chart->dataStore;
    if (!isDateColumn(store, column, type)) return 0;
    if (!merge) return 1;
    *dateFlags |= 0x01;
    const ChartColumnInfo& info = store.columnInfo[column - 1];
    // One byte longer than displayFormat and zero-filled, so the pattern is terminated even when
    // the format fills its whole array.
    char pattern[sizeof info.displayFormat + 1] = {};
    std::memcpy(pattern, info.displayFormat, sizeof info.displayFormat);
    DateToken columnFormat[sizeof pattern + 1] = {};
    parseDateFormat(columnFormat, pattern);
    columnFormat[kDateFormatTokens - 1] = 0;
    DateToken work[kDateFormatTokens] = {};
    std::memcpy(work, axisFormat, sizeof(DateToken) * (kDateFormatTokens - 1));
    int16_t dated = 0;
    // The |= runs the merge for all three letters; a short-circuiting || would stop after the
    // first field found.
    for (char letter : {'D', 'M', 'Y'}) dated |= mergeDateFormatField(columnFormat, work, letter);
    if (dated) *dateFlags |= 0x02;
    for (char letter : {'h', 'm', 's', 'c'}) mergeDateFormatField(columnFormat, work, letter);
    std::memcpy(axisFormat, work, sizeof work);
    return 1;
}

int16_t checkAxisDateColumn(const Chart* chart, ChartAxis* axis, int16_t type, int32_t column) {
    return classifyDateColumn(chart, axis->dateTokens, &axis->dateFlags, type, column,
                              (axis->dateFlags & 0x01) ? 0 : 1);
}

int16_t mergeColumnDateFormat(const Chart* chart, ChartAxis* axis, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (!s.cells || column < 1 || column > s.columns) return 0;
    return checkAxisDateColumn(chart, axis, static_cast<int16_t>(s.cells[0][column]), column);
}

int16_t collectAxisDateFormats(const Chart* chart, ChartAxis* axis, int16_t type, int32_t* count) {
    *count = 0;
    // The first hit sets dateFlags 0x01 if it was clear, so three date columns give a count of 3
    // but one merged format.
    for (int32_t c = 1; c <= chart->dataStore.columns; ++c)
        if (checkAxisDateColumn(chart, axis, type, c)) ++*count;
    return *count > 0 ? 1 : 0;
}

int16_t getColumnDateFormat(const Chart* chart, int32_t column, DateToken* format) {
    std::memset(format, 0, sizeof(DateToken) * kDateFormatTokens);
    const ChartDataStore& store = chart->dataStore;
    // hasColumn must come first, because the argument passed to isDateColumn already reads row 0
    // of that column.
    if (!hasColumn(store, column) || !isDateColumn(store, column, static_cast<int16_t>(store.cells[0][column])))
        return 0;
    const ChartColumnInfo& info = store.columnInfo[column - 1];
    char pattern[sizeof info.displayFormat + 1] = {};
    std::memcpy(pattern, info.displayFormat, sizeof info.displayFormat);
    DateToken parsed[sizeof pattern + 1] = {};
    parseDateFormat(parsed, pattern);
    // The last entry is left out, so the zero from the memset still ends a format that was cut.
    std::memcpy(format, parsed, sizeof(DateToken) * (kDateFormatTokens - 1));
    return 1;
}

int16_t hasDateColumnOfType(const Chart* chart, int16_t type) {
    for (int32_t c = 1; c <= chart->dataStore.columns; ++c)
        if (isDateColumn(chart->dataStore, c, type)) return 1;
    return 0;
}

int32_t getDataColumnIndex(const Chart*, int32_t n) { return n; }
