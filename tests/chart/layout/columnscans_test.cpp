// Column scans of the data store and the date formats of date columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "chart/layout/columnscans.h"
#include "chart/layout/dateformatfields.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "layoutfixture.h"
#include "tests/support/messagebox_double.h"

namespace {

// Also stands in the expected values, where it means that a column had nothing to compute from.
constexpr double kMissing = kMissingValue;

// A chart whose columns have the given types and rows.
ChartPtr storeChart(const std::vector<int>& types, const std::vector<std::vector<double>>& rows) {
    // Row 0 of the cells holds the type code of each column and the rows from 1 hold the values;
    // both indices are shifted by one. With types {1, 2, 1}, cells[0][2] is 2 and the first value
    // of column 2 sits in cells[1][2].
    ChartPtr chart = makeChart(static_cast<int32_t>(rows.size()), static_cast<int32_t>(types.size()));
    ChartDataStore& s = chart->dataStore;
    // One entry per column, indexed from 0, so column c of the cells belongs to columnInfo[c - 1].
    // setDateColumn relies on this array being there.
    s.columnInfo =
        static_cast<ChartColumnInfo*>(allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo) * types.size())));
    for (size_t c = 0; c < types.size(); ++c) s.cells[0][c + 1] = types[c];
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < types.size(); ++c) s.cells[r + 1][c + 1] = rows[r][c];
    return chart;
}

// The first argument is the wanted type, the second the column counted from 1. Column 1 holds 3,
// -2 and a missing cell, so its range is -2 to 3 and the missing cell enters neither limit.
TEST(ColumnValueRange, TypeAndValues) {
    ChartPtr chart = storeChart({1, 2, 1}, {{3, 1, kMissing}, {-2, 5, kMissing}, {kMissing, -1, kMissing}});
    double lo = 99, hi = 99;
    EXPECT_EQ(getColumnValueRange(1, 1, chart.get(), &lo, &hi), 1);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 3);
    // No column holds 99, so the last two checks show that the calls answering 0 left both limits
    // untouched.
    lo = hi = 99;
    EXPECT_EQ(getColumnValueRange(1, 2, chart.get(), &lo, &hi), 0); // wrong type
    EXPECT_EQ(getColumnValueRange(1, 3, chart.get(), &lo, &hi), 0); // no value
    EXPECT_EQ(getColumnValueRange(1, 4, chart.get(), &lo, &hi), 0); // no such column
    EXPECT_EQ(getColumnValueRange(1, 0, chart.get(), &lo, &hi), 0);
    EXPECT_EQ(lo, 99);
    EXPECT_EQ(hi, 99);
}

// Type 1 belongs to columns 1, 3 and 4. Column 1 gives -2 to 3 and column 4 gives 10, while column
// 2 is passed over for its type. Column 3 has no value and causes the one message, with its column
// number as argument.
TEST(ColumnTypeRange, OverAllColumnsWithOneMessagePerEmptyColumn) {
    ChartPtr chart = storeChart({1, 2, 1, 1}, {{3, 1, kMissing, 10}, {-2, 5, kMissing, kMissing}});
    double lo = 0, hi = 0;
    clearShownMessages();
    EXPECT_EQ(getColumnTypeRange(1, chart.get(), &lo, &hi, 0), 1);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 10);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, 0x0EA10018u);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"3"});

    // When no column of the type has a value both limits become 0, unlike getColumnValueRange,
    // which leaves them alone. A last argument of 1 silences the messages without changing the
    // answer.
    ChartPtr empty = storeChart({3, 3}, {{kMissing, kMissing}});
    clearShownMessages();
    lo = hi = 7;
    EXPECT_EQ(getColumnTypeRange(3, empty.get(), &lo, &hi, 0), 0);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(shownMessages().size(), 2u);
    clearShownMessages();
    EXPECT_EQ(getColumnTypeRange(3, empty.get(), &lo, &hi, 1), 0);
    EXPECT_TRUE(shownMessages().empty());
}

// The deviation divides by count - 1: {1, 3} has mean 2 and squares summing to 2, hence sqrt(2 /
// 1). A single value gives 0. n limits the rows read, not the values counted, so {5, missing, 5}
// with n = 3 has count 2.
TEST(ColumnMeanStdDev, TwoValuesHaveASpread) {
    struct Case {
        std::vector<double> values;
        int32_t n;
        double mean, deviation;
        int32_t count;
    };
    const Case cases[] = {
        {{1, 3}, 2, 2, std::sqrt(2.0), 2},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 8, 5, std::sqrt(32.0 / 7), 8},
        {{5, kMissing, 5}, 3, 5, 0, 2},
        {{4}, 1, 4, 0, 1},
        {{kMissing, kMissing}, 2, kMissing, kMissing, 0},
        {{1, 3, 100}, 2, 2, std::sqrt(2.0), 2}, // rows 1..n only
        {{1, 3}, 50, 2, std::sqrt(2.0), 2},     // n beyond the rows
    };
    for (const Case& c : cases) {
        std::vector<std::vector<double>> rows;
        for (double v : c.values) rows.push_back({v});
        ChartPtr chart = storeChart({1}, rows);
        double mean = 0, deviation = 0;
        int32_t count = -1;
        getColumnMeanStdDev(&mean, &deviation, &count, c.n, 1, chart.get());
        EXPECT_EQ(count, c.count);
        if (c.count == 0) {
            EXPECT_EQ(mean, kMissing);
            EXPECT_EQ(deviation, kMissing);
            continue;
        }
        EXPECT_NEAR(mean, c.mean, 1e-12) << c.values.size();
        EXPECT_NEAR(deviation, c.deviation, 1e-12) << c.values.size();
    }
    ChartPtr chart = storeChart({1}, {{1}, {kMissing}, {4}});
    EXPECT_EQ(getColumnMean(chart.get(), 1), 2.5);
    EXPECT_EQ(getColumnMean(chart.get(), 2), kMissing);
    EXPECT_EQ(getDataColumnIndex(chart.get(), 17), 17);
}

std::string patternOf(const DateToken* tokens) {
    std::string out;
    formatDatePattern(out, tokens);
    return out;
}

// The column counts from 1. strncpy fills the rest of the field with zeros, which ends a format
// shorter than the field.
void setDateColumn(Chart* chart, int32_t column, const char* format) {
    ChartColumnInfo& info = chart->dataStore.columnInfo[column - 1];
    info.columnKind = 1;
    std::strncpy(info.displayFormat, format, sizeof info.displayFormat);
}

// Columns 1 and 2 are date columns of type 2, so the count is 2, yet only the format of column 1
// reaches the axis. Column 4 has type 2 as well but is never made a date column.
TEST(DateColumns, TheFirstDateColumnGivesTheAxisItsFormat) {
    ChartPtr chart = storeChart({2, 2, 1, 2}, {{1, 2, 3, 4}});
    setDateColumn(chart.get(), 1, "DD.MM.YY");
    setDateColumn(chart.get(), 2, "YYYY");
    setDateColumn(chart.get(), 3, "hh:mm");
    ChartAxis& axis = chart->axes[0];
    int32_t count = 0;
    EXPECT_EQ(collectAxisDateFormats(chart.get(), &axis, 2, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(patternOf(axis.dateTokens), "DD.MM.YY");
    EXPECT_EQ(axis.dateFlags, 0x03);
    // The flag is set: no further format is taken, the answer stays.
    EXPECT_EQ(checkAxisDateColumn(chart.get(), &axis, 2, 2), 1);
    EXPECT_EQ(patternOf(axis.dateTokens), "DD.MM.YY");
    EXPECT_EQ(checkAxisDateColumn(chart.get(), &axis, 2, 4), 0);
    EXPECT_EQ(hasDateColumnOfType(chart.get(), 1), 1);
    EXPECT_EQ(hasDateColumnOfType(chart.get(), 3), 0);
    // A time column sets 0x01 only.
    ChartAxis& left = chart->axes[3];
    EXPECT_EQ(collectAxisDateFormats(chart.get(), &left, 1, &count), 1);
    EXPECT_EQ(left.dateFlags, 0x01);
    EXPECT_EQ(patternOf(left.dateTokens), "hh:mm");
}

// The field named by the letter is taken from the column's tokens and the axis tokens are changed
// in place. Case matters: 'm' finds the minutes of "hh:mm", 'M' the month. A letter the column
// lacks gives 0 and leaves the axis as it was.
TEST(DateColumns, MergeKeepsTheLongerField) {
    struct Case {
        const char* column;
        const char* axis;
        char letter;
        int16_t result;
        const char* merged;
    };
    const Case cases[] = {
        {"DD.MM.YYYY", "DD.MM.YY", 'Y', 1, "DD.MM.YYYY"},
        {"DD.MM.YY", "DD.MM.YYYY", 'Y', 1, "DD.MM.YYYY"},
        {"YYYY", "DD.MM.", 'Y', 1, "DD.MM.YYYY"},
        {"MM/YYYY", "YYYY", 'M', 1, "MM/YYYY"},
        {"hh:mm", "DD.MM.YYYY", 'm', 1, "DD.MM.YYYYmm"},
        {"hh:mm", "DD.MM.YYYY", 'D', 0, "DD.MM.YYYY"},
        {"DD.MMM YYYY", "DD.MM.YYYY", 'M', 1, "DD.MMMYYYY"},
    };
    for (const Case& c : cases) {
        DateToken column[64] = {};
        DateToken axis[64] = {};
        parseDateFormat(column, c.column);
        parseDateFormat(axis, c.axis);
        EXPECT_EQ(mergeDateFormatField(column, axis, c.letter), c.result) << c.column << " into " << c.axis;
        EXPECT_EQ(patternOf(axis), c.merged) << c.column << " into " << c.axis;
    }
}

} // namespace
