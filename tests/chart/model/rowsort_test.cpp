// Row sort of chart data stores and the descending comparator of doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/model/rowsort.h"
#include "chartfixture.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/base/sorting.h"

namespace {

// A store of one value column and one tag column (the row's original number),
// with row names "r<n>".
Chart* chartWithValues(const std::vector<double>& values) {
    // The caller owns the chart and ends with destroyChart, which also has to release the cells
    // and row names filled in here.
    Chart* chart = newDefaultChart();
    ChartDataStore& store = chart->dataStore;
    store.rows = static_cast<int32_t>(values.size());
    store.columns = 2;
    // Rows and columns count from 1. Row 0 holds the column roles and column 0 is unused, so two
    // columns need a width of 3.
    store.cells = static_cast<double**>(allocMatrix(store.rows + 1, 3, sizeof(double)));
    store.rowNames = static_cast<char**>(allocMem((store.rows + 1) * sizeof(char*)));
    store.cells[0][1] = columnY;
    store.cells[0][2] = columnX;
    setString(&store.rowNames[0], "header");
    for (int32_t r = 1; r <= store.rows; ++r) {
        store.cells[r][1] = values[r - 1];
        // The tag moves with its row, so after a sort it still tells which row the values came
        // from.
        store.cells[r][2] = r;
        setString(&store.rowNames[r], ("r" + std::to_string(r)).c_str());
    }
    return chart;
}

std::vector<double> column(const Chart* chart, int32_t c) {
    std::vector<double> out;
    for (int32_t r = 1; r <= chart->dataStore.rows; ++r) out.push_back(chart->dataStore.cells[r][c]);
    return out;
}

// Each row still carries the name it had: "r<tag>".
void expectNamesFollowRows(const Chart* chart) {
    const ChartDataStore& store = chart->dataStore;
    EXPECT_STREQ(store.rowNames[0], "header");
    EXPECT_EQ(store.cells[0][1], columnY);
    // A sort that moved values but not names shows up here: if the row tagged 4 lands in row 1,
    // rowNames[1] has to read "r4".
    for (int32_t r = 1; r <= store.rows; ++r) {
        const std::string expected = "r" + std::to_string(static_cast<int>(store.cells[r][2]));
        EXPECT_EQ(store.rowNames[r], expected) << "row " << r;
    }
}

TEST(SortRowsByColumn, AscendingWithMissingValuesLast) {
    const double m = kMissingValue;
    // kMissingValue is an ordinary double greater than the other values, not a NaN. That is why it
    // ends up last when ascending and why == finds it in the expected list.
    Chart* chart = chartWithValues({5, m, -1, 3, m, 3, 0.5, 12, -7, 2, 9, 4});
    ASSERT_EQ(sortRowsByColumn(chart, 1, 1, chart->dataStore.rows, 1), 1);
    const std::vector<double> expected = {-7, -1, 0.5, 2, 3, 3, 4, 5, 9, 12, m, m};
    EXPECT_EQ(column(chart, 1), expected);
    expectNamesFollowRows(chart);
    destroyChart(chart);
}

TEST(SortRowsByColumn, DescendingWithMissingValuesFirst) {
    const double m = kMissingValue;
    Chart* chart = chartWithValues({1, m, 8, 8, 8, -2, 8, 30, 0, 8, 8});
    // The last argument chooses the direction, 1 ascending and 0 descending. Descending is the
    // exact mirror, so the missing value comes first.
    ASSERT_EQ(sortRowsByColumn(chart, 1, 1, chart->dataStore.rows, 0), 1);
    const std::vector<double> expected = {m, 30, 8, 8, 8, 8, 8, 8, 1, 0, -2};
    EXPECT_EQ(column(chart, 1), expected);
    expectNamesFollowRows(chart); // equal values land in any order, names go along
    destroyChart(chart);
}

TEST(SortRowsByColumn, ManyRowsAgainstStdSort) {
    std::vector<double> values;
    // The remainders run from 0 to 210, so the values lie between -100 and 110. With 428 of them
    // on at most 211 different numbers, many are equal, and every seventh row is missing.
    for (int i = 0; i < 500; ++i) values.push_back(i % 7 == 0 ? kMissingValue : (i * 7919) % 211 - 100.0);
    Chart* chart = chartWithValues(values);
    ASSERT_EQ(sortRowsByColumn(chart, 1, 1, chart->dataStore.rows, 1), 1);
    // std::sort can serve as the reference only because missing values compare like other numbers;
    // a NaN would break its ordering.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(column(chart, 1), values);
    expectNamesFollowRows(chart);
    destroyChart(chart);
}

TEST(SortRowsByColumn, ShortRangesAndBadArgumentsLeaveTheStore) {
    struct Case {
        int32_t column, firstRow, count;
        int result;
    };
    const Case cases[] = {
        {1, 1, 0, 1},  // nothing to sort
        {1, 1, 1, 1},  // one row
        {3, 1, 4, 0},  // column beyond the store
        {-1, 1, 4, 0}, // negative column
        {1, 0, 4, 0},  // row 0 holds the column types
        {1, 2, 4, 0},  // range beyond the last row
    };
    for (const Case& c : cases) {
        // The values start in falling order, so an ascending sort that touched two or more rows
        // would change the column. In the last case rows 2 to 5 are asked for, but the store ends
        // at row 4.
        Chart* chart = chartWithValues({4, 3, 2, 1});
        EXPECT_EQ(sortRowsByColumn(chart, c.column, c.firstRow, c.count, 1), c.result);
        EXPECT_EQ(column(chart, 1), (std::vector<double>{4, 3, 2, 1}));
        expectNamesFollowRows(chart);
        destroyChart(chart);
    }
}

TEST(SortRowsByColumn, PartialRangeAndNoRowNames) {
    Chart* chart = chartWithValues({9, 8, 7, 6, 5});
    ChartDataStore& store = chart->dataStore;
    // Only the names go; the store itself is a member of the chart and stays. The sort then has to
    // cope with rowNames being null.
    freeDataStore(&store, 0, storeparts::rowNames);
    // First row 2 and count 3 cover rows 2 to 4: 8, 7, 6 become 6, 7, 8. Row 5 keeps its 5
    // although it is the smallest value.
    ASSERT_EQ(sortRowsByColumn(chart, 1, 2, 3, 1), 1);
    EXPECT_EQ(column(chart, 1), (std::vector<double>{9, 6, 7, 8, 5}));
    destroyChart(chart);
}

TEST(SortRowsByColumn, TextStoreIsRefused) {
    Chart* chart = newDefaultChart();
    // A count of 0 is answered with 1 in a store of values, so this 0 comes from the kind of store
    // and not from the empty range.
    EXPECT_EQ(sortRowsByColumn(chart, 1, 1, 0, 1), 0);
    destroyChart(chart);
}

TEST(RowComparators, DoublesDescendingTable) {
    const double m = kMissingValue;
    struct Case {
        double x, y;
        int result;
    };
    // The results are compared exactly, not by sign: 1 puts x after y. Both zeros count as equal.
    const Case cases[] = {{1, 2, 1}, {2, 1, -1}, {3, 3, 0}, {m, 5, -1}, {5, m, 1}, {m, m, 0}, {-0.0, 0.0, 0}};
    for (const Case& c : cases) EXPECT_EQ(compareDoublesDescending(&c.x, &c.y), c.result) << c.x << " " << c.y;
}

TEST(RowComparators, DoublesDescendingSortsLargestFirst) {
    double values[] = {3, kMissingValue, -1, 7, 7, 0};
    sortItems(values, 6, sizeof(double), compareDoublesDescending);
    const double expected[] = {kMissingValue, 7, 7, 3, 0, -1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(values[i], expected[i]);
}

} // namespace
