// Column roles: which columns and axes each curve of the layout gets, on
// stores with several data sets, curve groups and switched-off columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/layout/columncounts.h"
#include "chart/layout/columnroles.h"
#include "passfixture.h"
#include "tests/support/messagebox_double.h"

namespace {

// Both texts are compared in full with the recorded debug line, so a change of wording in the
// layout code has to be made here too.
const char kIndexMessage[] = "Indexes of columns not matching (e.g. X2 and Y3) for this charttype!";
const char kFillMessage[] = "Error no valid XCol found in pmkdiagr fillMissingXCols()";

// Columns count from 1, and an xColumn of 0 means that the curve is drawn over the row numbers. In
// the cases below the left Y axis is 4 and the right one 5, and the bottom X axis is 1 and the top
// one 2.
struct Expected {
    int16_t yAxis;
    int32_t yColumn;
    int16_t xAxis;
    int32_t xColumn;
};

// A refused case leaves the expected list empty, so only its return value and its debug line are
// tested.
struct RoleCase {
    const char* name;
    std::vector<ColumnSpec> columns;
    int32_t curves;
    int16_t version;
    uint32_t kind;
    uint32_t curveOptions;
    int16_t result;
    const char* debugLine; // null: none
    std::vector<Expected> expected;
};

TEST(ColumnRoles, AssignsColumnsAndAxesCurveByCurve) {
    // A spec is role, data set, curve group. Stock curves step by three: with an X in column 1 the
    // Y columns are 2 to 7, so the curves start at 2 and 5. Pairs give their second column, so Y
    // columns 1 to 4 yield 2 and 4, and an X in front shifts these to 3 and 5. The old chart
    // ignores its groups 5 and 9 and takes the Y columns 1 and 3 as they come.
    const RoleCase cases[] = {
        {"fewer Y columns than curves", {{columnY, 0, 1}, {columnY, 0, 2}}, 3, 80, 0, 0, 0, kIndexMessage, {}},
        {"X only on curve 3",
         {{columnY, 0, 1}, {columnY, 0, 2}, {columnY, 0, 3}, {columnX, 0, 3}},
         3,
         80,
         0,
         0,
         1,
         nullptr,
         {{4, 1, 1, 4}, {4, 2, 1, 4}, {4, 3, 1, 4}}},
        {"only the last curve, in the last data set, has X",
         {{columnY, 0, 1}, {columnY, 1, 2}, {columnX, 2, 3}, {columnY, 2, 3}},
         3,
         80,
         0,
         0,
         1,
         nullptr,
         {{4, 1, 1, 3}, {4, 2, 1, 3}, {4, 4, 1, 3}}},
        {"X columns only in another data set",
         {{columnY, 0, 1}, {columnY, 0, 2}, {columnX, 1, 1}},
         2,
         80,
         0,
         0,
         0,
         kFillMessage,
         {}},
        {"no X columns: row numbers",
         {{columnY, 0, 1}, {columnY, 0, 2}},
         2,
         80,
         0,
         0,
         1,
         nullptr,
         {{4, 1, 1, 0}, {4, 2, 1, 0}}},
        {"one Y axis per curve",
         {{columnY, 0, 1}, {columnY, 0, 2}, {columnY, 0, 3}},
         3,
         80,
         0x400,
         0,
         1,
         nullptr,
         {{4, 1, 1, 0}, {5, 2, 1, 0}, {6, 3, 1, 0}}},
        {"right Y and top X", {{columnXTop, 0, 1}, {columnYRight, 0, 1}}, 1, 80, 0, 0, 1, nullptr, {{5, 2, 2, 1}}},
        {"old chart finds columns in order",
         {{columnY, 0, 5}, {columnX, 0, 9}, {columnY, 0, 5}},
         2,
         53,
         0,
         0,
         1,
         nullptr,
         {{4, 1, 1, 2}, {4, 3, 1, 2}}},
        {"stock curves take every third Y column",
         {{columnX, 0, 1},
          {columnY, 0, 1},
          {columnY, 0, 2},
          {columnY, 0, 3},
          {columnY, 0, 4},
          {columnY, 0, 5},
          {columnY, 0, 6}},
         2,
         80,
         0x2000,
         0,
         1,
         nullptr,
         {{4, 2, 1, 1}, {4, 5, 1, 1}}},
        {"pairs take the second column of each pair",
         {{columnY, 0, 1}, {columnY, 0, 2}, {columnY, 0, 3}, {columnY, 0, 4}},
         2,
         80,
         0,
         0x04 | 0x10,
         1,
         nullptr,
         {{4, 2, 1, 0}, {4, 4, 1, 0}}},
        // Bars from a pair of values beside an X column (flat bars with
        // deviation): the pair's curves keep the X column of their data set.
        {"pairs beside one X column",
         {{columnX, 0, 1}, {columnY, 0, 1}, {columnY, 0, 2}, {columnY, 0, 3}, {columnY, 0, 4}},
         2,
         80,
         0x10000,
         0x04 | 0x20,
         1,
         nullptr,
         {{4, 3, 1, 1}, {4, 5, 1, 1}}},
        {"pairs each with an X column of its own",
         {{columnX, 0, 1}, {columnY, 0, 1}, {columnY, 0, 2}, {columnX, 0, 2}, {columnY, 0, 3}, {columnY, 0, 4}},
         2,
         80,
         0x10000,
         0x04 | 0x20,
         1,
         nullptr,
         {{4, 3, 1, 1}, {4, 6, 1, 4}}},
    };
    for (const RoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = makeColumnChart(c.columns);
        chart->version = c.version;
        chart->kindFlags = c.kind;
        chart->layoutCurveCount = c.curves;
        // With stale values in each slot, a case that expects xColumn 0 or xAxis 1 fails if the
        // assignment merely skips the field.
        for (ChartCurve& slot : chart->slots) {
            slot.options = c.curveOptions;
            slot.xColumn = 99; // stale columns of an earlier computation
            slot.xAxis = 2;
        }
        ColumnTypeCounts counts;
        // The counts have to be taken first, because the assignment works from them. The debug
        // lines are cleared after that, so only those of the assignment are compared.
        countStoreColumns(chart.get(), &counts);
        clearDebugLines();
        EXPECT_EQ(assignColumnRoles(chart.get(), &counts), c.result);
        if (c.debugLine) {
            ASSERT_EQ(shownDebugLines().size(), 1u);
            EXPECT_EQ(shownDebugLines()[0], c.debugLine);
        } else {
            EXPECT_TRUE(shownDebugLines().empty());
        }
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i + 1);
            // Slot 0 is not a curve; curve 1 is in slot 1.
            const ChartCurve& curve = chart->slots[i + 1];
            EXPECT_EQ(curve.yAxis, c.expected[i].yAxis);
            EXPECT_EQ(curve.yColumn, c.expected[i].yColumn);
            EXPECT_EQ(curve.xAxis, c.expected[i].xAxis);
            EXPECT_EQ(curve.xColumn, c.expected[i].xColumn);
        }
    }
}

TEST(ColumnRoles, TemplateOptionLetsCurvesGoWithoutColumns) {
    ChartPtr chart = makeColumnChart({{columnY, 0, 1}, {columnY, 0, 2}});
    chart->layoutCurveCount = 3;
    // Two Y columns for three curves are refused with the index message in the table above. This
    // bit in the template, not in a curve's slot, lets them pass.
    chart->templateCurve.options = 0x01000000;
    chart->slots[3].yColumn = 7; // stale
    ColumnTypeCounts counts;
    countStoreColumns(chart.get(), &counts);
    clearDebugLines();
    EXPECT_EQ(assignColumnRoles(chart.get(), &counts), 1);
    EXPECT_TRUE(shownDebugLines().empty());
    EXPECT_EQ(chart->slots[1].yColumn, 1);
    EXPECT_EQ(chart->slots[2].yColumn, 2);
    // The curve without a column gets 0; the stale 7 would point past the two columns of the
    // store.
    EXPECT_EQ(chart->slots[3].yColumn, 0);
}

TEST(ColumnRoles, OldChartWritesCurveGroupsIntoTheColumns) {
    ChartPtr chart = makeColumnChart({{columnX, 0, 7}, {columnY, 0, 7}, {columnY, 0, 7}});
    chart->version = 53;
    chart->layoutCurveCount = 2;
    // A stale data set, which the assignment must put back to 0.
    chart->slots[1].dataSet = 3;
    ColumnTypeCounts counts;
    countStoreColumns(chart.get(), &counts);
    ASSERT_EQ(assignColumnRoles(chart.get(), &counts), 1);
    const ChartColumnInfo* info = chart->dataStore.columnInfo;
    // All three columns came in with group 7. The old chart numbers them by their order within the
    // role, so the second Y gets group 2. The entries count from 0, while the xColumn below counts
    // from 1.
    EXPECT_EQ(info[0].curveGroup, 1); // the one X column
    EXPECT_EQ(info[1].curveGroup, 1);
    EXPECT_EQ(info[2].curveGroup, 2);
    EXPECT_EQ(chart->slots[1].dataSet, 0);
    EXPECT_EQ(chart->slots[2].xColumn, 1);
}

// The fourth number of a spec switches the column off. A switched-off Y takes the whole curve out,
// whereas a switched-off deviation is merely dropped from its curve.
TEST(ColumnRoles, SwitchedOffColumnsLeaveTheCurveOutAndDeviationsUnused) {
    ChartPtr chart = makeColumnChart({{columnX, 0, 1},
                                      {columnY, 0, 1, 1},
                                      {columnY, 0, 2},
                                      {columnYDev, 0, 1},
                                      {columnYDev, 0, 2, 1},
                                      {columnYDevMinus, 0, 2},
                                      {columnZ2, 0, 2}});
    chart->layoutCurveCount = 2;
    ColumnTypeCounts counts;
    countStoreColumns(chart.get(), &counts);
    ASSERT_EQ(assignColumnRoles(chart.get(), &counts), 1);
    const ChartCurve& one = chart->slots[1];
    const ChartCurve& two = chart->slots[2];
    EXPECT_NE(one.options & kCurveSwitchedOff, 0u);
    // The curve that is left out still gets its columns: the deviation of group 1 is column 4.
    EXPECT_EQ(one.devColumn, 4);
    EXPECT_EQ(two.options & kCurveSwitchedOff, 0u);
    EXPECT_EQ(two.yColumn, 3);
    EXPECT_EQ(two.devColumn, 0); // switched off
    EXPECT_EQ(two.devMinusColumn, 6);
    EXPECT_EQ(two.zAxis, axisZ2);
    EXPECT_EQ(two.zColumn, 7);
    // Group 2 has no X column, so the curve takes the one of group 1.
    EXPECT_EQ(two.xColumn, 1);
}

TEST(ColumnRoles, ColumnSearchesAndSteps) {
    ChartPtr chart =
        makeColumnChart({{columnY, 0, 1}, {columnX, 0, 1}, {columnY, 0, 2}, {columnY, 1, 1}, {columnY, 0, 3, 1}});
    int16_t off = 0;
    int32_t cursor = 1;
    // The cursor is left one past the hit: Y in column 1 gives 2 and Y in column 3 gives 4. Column
    // 4 belongs to data set 1 and is skipped, so the next hit is column 5, which sets the
    // switched-off flag. After the last hit the cursor becomes 0, and a search from 0 fails. A
    // group of -1 takes any group.
    ASSERT_EQ(findTypedColumn(chart.get(), 1, &cursor, 0, -1, &off, columnY), 1);
    EXPECT_EQ(cursor, 2);
    ASSERT_EQ(findTypedColumn(chart.get(), 1, &cursor, 0, -1, &off, columnY), 1);
    EXPECT_EQ(cursor, 4);
    ASSERT_EQ(findTypedColumn(chart.get(), 1, &cursor, 0, -1, &off, columnY), 1);
    EXPECT_EQ(cursor, 6);
    EXPECT_EQ(off, 1);
    EXPECT_EQ(findTypedColumn(chart.get(), 1, &cursor, 0, -1, &off, columnY), 0);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(findTypedColumn(chart.get(), 1, &cursor, 0, 2, &off, columnY), 0); // 0 fails at once

    cursor = 5;
    // The cursor stands behind the Y of group 2 in column 3, yet the search finds it and leaves
    // the cursor at 4.
    ASSERT_EQ(findTypedColumn(chart.get(), 1, &cursor, 0, 2, &off, columnY), 1); // a group restarts at 1
    EXPECT_EQ(cursor, 4);

    EXPECT_EQ(highestDataSet(chart.get()), 1);
    EXPECT_EQ(columnOrdinal(chart.get(), 3, 4), 9);
    chart->version = 53;
    EXPECT_EQ(columnOrdinal(chart.get(), 3, 4), -1);

    chart->slots[1].dataSet = 0;
    int32_t position = 0;
    off = 0;
    // Two Y columns on from column 1 within data set 0 is column 5, by way of column 3. A negative
    // step goes backwards, so one back from column 5 is column 3.
    ASSERT_EQ(advanceColumnOfType(chart.get(), 1, &position, &off, 1, 2, columnY), 1);
    EXPECT_EQ(position, 5); // column 4 belongs to data set 1
    EXPECT_EQ(off, 1);
    ASSERT_EQ(advanceColumnOfType(chart.get(), 1, &position, &off, 5, -1, columnY), 1);
    EXPECT_EQ(position, 3);
    // Beyond the last Y column and with a step of 0 the call fails and leaves the position at 3.
    EXPECT_EQ(advanceColumnOfType(chart.get(), 1, &position, &off, 5, 1, columnY), 0);
    EXPECT_EQ(advanceColumnOfType(chart.get(), 1, &position, &off, 1, 0, columnY), 0);
    EXPECT_EQ(position, 3);
}

// Curves before the first known X column take the next one, later gaps take the one before: 0, 0,
// 7, 0, 9, 0 becomes 7, 7, 7, 7, 9, 9. A curve filled from a later one takes over its switched-off
// bit, so curve 1 is off, while curve 4, filled from the curve before it, stays on.
TEST(ColumnRoles, FillMissingXColsTakesTheNeighbours) {
    ChartPtr chart = makeColumnChart({{columnY}});
    chart->layoutCurveCount = 6;
    const int32_t before[] = {0, 0, 0, 7, 0, 9, 0};
    for (int i = 1; i <= 6; ++i) chart->slots[i].xColumn = before[i];
    chart->slots[3].options = kCurveSwitchedOff;
    ASSERT_EQ(fillMissingXCols(chart.get()), 1);
    const int32_t after[] = {0, 7, 7, 7, 7, 9, 9};
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(chart->slots[i].xColumn, after[i]) << i;
    EXPECT_NE(chart->slots[1].options & kCurveSwitchedOff, 0u);
    EXPECT_EQ(chart->slots[4].options & kCurveSwitchedOff, 0u);
}

} // namespace

namespace {

// Thirty thousand data sets of which only the last has a Y column: the
// search moves through them in linear time.
TEST(ColumnRoles, ManyDataSetsStayLinear) {
    // The data set number is an int16_t, so n must not exceed 32768. Starting again at column 1
    // for each data set would cost some 900 million steps. No time is measured, so a slow search
    // shows only as a long run.
    const int32_t n = 30000;
    std::vector<ColumnSpec> columns;
    for (int32_t c = 0; c < n; ++c) columns.push_back({c == n - 1 ? columnY : columnNone, static_cast<int16_t>(c), 1});
    ChartPtr chart = makeColumnChart(columns, 1);
    chart->layoutCurveCount = 1;
    ColumnTypeCounts counts;
    countStoreColumns(chart.get(), &counts);
    ASSERT_EQ(assignColumnRoles(chart.get(), &counts), 1);
    // Columns count from 1 and data sets from 0, so the last column is n and its data set n - 1.
    EXPECT_EQ(chart->slots[1].yColumn, n);
    EXPECT_EQ(chart->slots[1].dataSet, n - 1);
}

} // namespace
