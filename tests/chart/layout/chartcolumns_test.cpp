// Chart value and column utilities: drawing coordinates and range tests,
// decimals, column lookups, the deviation columns of the Y values, cell
// positions, log-label transforms, cells a log axis cannot show, value lists
// and bar section outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "chart/layout/axisvalues.h"
#include "chart/layout/barsection.h"
#include "chart/layout/chartcolumns.h"
#include "chart/model/drawingcoord.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "layoutfixture.h"
#include "outputfixture.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace {

// A chart whose columns have the given types (rows 1..rows hold 1, 2, ...
// times the column number).
ChartPtr chartWithTypes(const std::vector<int>& types, int32_t rows = 3) {
    ChartPtr chart = makeChart(rows, static_cast<int32_t>(types.size()));
    for (size_t c = 0; c < types.size(); ++c) {
        // Row 0 holds the column types, and columns count from 1, so types[0] goes to column 1.
        // Below it, row 3 of column 2 holds 3 * 2 = 6.
        chart->dataStore.cells[0][c + 1] = types[c];
        for (int32_t r = 1; r <= rows; ++r) chart->dataStore.cells[r][c + 1] = r * double(c + 1);
    }
    return chart;
}

// One unit is 10000 drawing steps, so 1.23456 becomes 12345.6 and rounds to 12346. Reaching the
// limit 214748.36 * 10000 = 2147483600 exactly leaves the overflow bit clear; going past it clamps
// and sets the bit. A NaN ends at the positive limit as an overflow.
TEST(ToDrawingCoord, RoundsAndClampsWithTheOverflowBit) {
    struct Case {
        double value;
        int32_t coord;
        bool overflow;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {1.23456, 12346, false},      {-1.23456, -12346, false},      {300000, 2147483600, true},
        {-300000, -2147483600, true}, {214748.36, 2147483600, false}, {-214748.36, -2147483600, false},
        {nan, 2147483600, true},      {1e300, 2147483600, true},
    };
    for (const Case& c : cases) {
        ChartPtr chart = makeChart(1, 1);
        EXPECT_EQ(toDrawingCoord(chart.get(), c.value), c.coord) << c.value;
        EXPECT_EQ((chart->stateFlags & chartstate::overflow) != 0, c.overflow) << c.value;
        // Cleared so that the last check sees only what the quiet form does to the flags.
        chart->stateFlags = 0;
        EXPECT_EQ(toDrawingCoordQuiet(chart.get(), c.value), c.coord) << c.value;
        EXPECT_EQ(chart->stateFlags, 0u) << "the quiet form leaves the bit " << c.value;
    }
}

// The value comes first and the bounds follow in either order, so 5 lies in 10..0. A range of one
// point contains that point.
TEST(RangeTests, BoundsIncludedInEitherOrder) {
    struct Case {
        double a, b, c;
        bool in;
    };
    const Case cases[] = {{5, 10, 0, true},   {10, 10, 10, true}, {0, 0, 10, true},
                          {-1, 0, 10, false}, {11, 10, 0, false}, {std::nan(""), 0, 10, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(isInRange(c.a, c.b, c.c), c.in) << c.a << " in " << c.b << ".." << c.c;
        // Converting a NaN to int32_t is undefined behaviour, so the integer form skips that case.
        if (!std::isnan(c.a)) {
            EXPECT_EQ(isIntInRange(int32_t(c.a), int32_t(c.b), int32_t(c.c)), c.in) << c.a << " " << c.b << " " << c.c;
        }
    }
    // The first argument picks the direction: 1 accepts a second value equal to or above the
    // third, 0 accepts 4 before 5 but not 6.
    EXPECT_TRUE(isOrdered(1, 5, 5));
    EXPECT_TRUE(isOrdered(1, 6, 5));
    EXPECT_FALSE(isOrdered(1, 4, 5));
    EXPECT_TRUE(isOrdered(0, 4, 5));
    EXPECT_FALSE(isOrdered(0, 6, 5));
}

// Binary noise must not count as digits: 0.1 + 0.2 is stored as 0.30000000000000004 yet has one
// decimal, and 0.9999999999999 passes for a whole number. A NaN and numbers as large as 1e20 give
// 0.
TEST(CountDecimals, DigitsOfTheFraction) {
    struct Case {
        double x;
        int16_t decimals;
    };
    const Case cases[] = {{2.5, 1},    {0.125, 3},       {3, 0},     {0.1 + 0.2, 1},       {-2.75, 2},
                          {0, 0},      {0.00025, 5},     {1e-13, 0}, {0.9999999999999, 0}, {1e20, 0},
                          {-1e300, 0}, {std::nan(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(countDecimals(c.x), c.decimals) << c.x;
}

// The lookups return a column number counted from 1, which leaves 0 to mean that no column has the
// type. With several matches the leftmost wins.
TEST(ColumnLookups, FirstOfTypeCountsAndLists) {
    ChartPtr chart = chartWithTypes({2, 1, 3, 9, 1, 8, 10});
    EXPECT_EQ(findYColumn(chart.get()), 2) << "columns 2 and 5 have type 1";
    EXPECT_EQ(findXColumn(chart.get()), 1);
    EXPECT_EQ(findZColumn(chart.get()), 3);
    EXPECT_EQ(findX2Column(chart.get()), 4);
    EXPECT_EQ(findY2Column(chart.get()), 6);
    EXPECT_EQ(findZ2Column(chart.get()), 7);
    EXPECT_EQ(findColumnOfType(chart.get(), columnYDev), 0);
    EXPECT_EQ(countColumnsOfType(columnY, chart.get()), 2);
    int32_t* list = nullptr;
    // The caller passes in the number of matching columns. The list is filled from index 1 and
    // belongs to the caller, who releases it with freeMem.
    ASSERT_EQ(listColumnsOfType(chart.get(), columnY, 2, &list), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(list[2], 5);
    freeMem(list);
    EXPECT_EQ(listColumnsOfType(chart.get(), columnY, 0, &list), 1);
    EXPECT_EQ(list, nullptr);
    // failAllocation(n) makes the n-th allocation from here fail; 0 switches that off again for
    // the code that follows.
    failAllocation(1);
    EXPECT_EQ(listColumnsOfType(chart.get(), columnY, 2, &list), 0);
    failAllocation(0);
    EXPECT_EQ(list, nullptr);
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
}

// The symmetric columns, or else the plus and the minus columns, must match the number of value
// columns. nS counts the symmetric, nA the minus and nB the plus columns, and they are filled in
// on failure too. A message need not mean failure: a plus column beside a full symmetric set is
// reported, yet the result is 1.
TEST(CollectYDeviationColumns, CountsMustMatchTheYColumns) {
    struct Case {
        const char* what;
        std::vector<int> types;
        int16_t set;
        int16_t result;
        std::vector<StringId> messages;
        int32_t nS, nA, nB;
    };
    const Case cases[] = {
        {"two symmetric for three Y", {1, 1, 1, 4, 4}, 0, 0, {ids::analysis::deviationColumnCount}, 2, 0, 0},
        {"none at all", {1, 1, 1}, 0, 0, {ids::analysis::noDeviationColumns}, 0, 0, 0},
        {"more than Y columns", {1, 5, 5}, 0, 0, {ids::analysis::tooManyDeviationColumns}, 0, 0, 2},
        {"symmetric ones and a plus column",
         {1, 1, 4, 4, 5},
         0,
         1,
         {ids::analysis::deviationsBesideSymmetric},
         2,
         0,
         1},
        {"plus and minus for each", {1, 5, 6, 1, 5, 6}, 0, 1, {}, 0, 2, 2},
        {"a minus column short", {1, 5, 6, 1, 5}, 0, 0, {ids::analysis::deviationColumnCount}, 0, 1, 2},
        {"the right set", {8, 11, 4}, 8, 1, {}, 1, 0, 0},
        {"the left set ignores right columns", {1, 11}, 0, 0, {ids::analysis::noDeviationColumns}, 0, 0, 0},
        // The second Z values take the deviation types of the right set.
        {"the second Z set", {10, 13, 12, 10, 13, 12, 4}, 10, 1, {}, 0, 2, 2},
        {"the second Z set ignores first-set columns", {10, 4}, 10, 0, {ids::analysis::noDeviationColumns}, 0, 0, 0},
        {"the first Z set", {3, 4, 11}, 3, 1, {}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        ChartPtr chart = chartWithTypes(c.types);
        // Set 0 stands for the first Y columns and is translated to columnY; the other sets are
        // themselves the type of their value columns.
        const int16_t yType = c.set == 0 ? static_cast<int16_t>(columnY) : c.set;
        clearShownMessages();
        int32_t nS = -1, nA = -1, nB = -1;
        int32_t *s = nullptr, *a = nullptr, *b = nullptr;
        EXPECT_EQ(collectYDeviationColumns(chart.get(), c.set, countColumnsOfType(yType, chart.get()), &nS, &nA, &nB,
                                           &s, &a, &b),
                  c.result)
            << c.what;
        EXPECT_EQ(shownMessageIds(), c.messages) << c.what;
        EXPECT_EQ(nS, c.nS) << c.what;
        EXPECT_EQ(nA, c.nA) << c.what;
        EXPECT_EQ(nB, c.nB) << c.what;
        // A list exists only after success with a nonzero count. In the first case nS is 2 but the
        // result is 0, so s must be null.
        EXPECT_EQ(s != nullptr, c.result && c.nS > 0) << c.what;
        EXPECT_EQ(a != nullptr, c.result && c.nA > 0) << c.what;
        EXPECT_EQ(b != nullptr, c.result && c.nB > 0) << c.what;
        // Row 0 of the first listed column shows which type was collected: 11 for sets 8 and 10,
        // otherwise 4.
        if (c.result && c.nS > 0) {
            EXPECT_EQ(chart->dataStore.cells[0][s[1]], c.set == 8 || c.set == 10 ? 11 : 4) << c.what;
        }
        freeMem(s);
        freeMem(a);
        freeMem(b);
    }
}

// The lists are made in turn, so a failure can come after an earlier one exists. That pointer must
// be null again, since the result 0 does not tell the caller which lists were made.
TEST(CollectYDeviationColumns, AFailedListFreesTheOthers) {
    ChartPtr chart = chartWithTypes({1, 5, 6});
    int32_t nS, nA, nB;
    int32_t *s = nullptr, *a = nullptr, *b = nullptr;
    failAllocation(2); // the minus list is made, the plus list fails
    EXPECT_EQ(collectYDeviationColumns(chart.get(), 0, 1, &nS, &nA, &nB, &s, &a, &b), 0);
    failAllocation(0);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
}

TEST(WidenRangeByDeviations, TheLargestDeviationOnBothSides) {
    // Column 2 symmetric (values 2, 4, 6), 3 plus (3, 6, 9), 4 minus (4, 8, 12).
    ChartPtr chart = chartWithTypes({1, 4, 5, 6});
    double lower = 10, upper = 20;
    // The three numbers count the symmetric, minus and plus columns. The largest deviation e is 6,
    // and both new bounds are measured from the old upper one: 20 + 6 = 26, while 20 - 6 = 14 is
    // not below 10, so lower stays.
    widenRangeByDeviations(chart.get(), 0, 1, 0, 0, &lower, &upper);
    EXPECT_EQ(lower, 10);
    EXPECT_EQ(upper, 26);
    lower = 18, upper = 20;
    // e is 12 from the minus column, not 9 from the plus column: 20 - 12 = 8 and 20 + 12 = 32.
    widenRangeByDeviations(chart.get(), 0, 0, 1, 1, &lower, &upper);
    EXPECT_EQ(lower, 8) << "the minus columns hold the larger value";
    EXPECT_EQ(upper, 32);
    lower = 18, upper = 20;
    // The minus column is still in the store, but its count is 0, so e is 9: 20 - 9 = 11 and 20 +
    // 9 = 29.
    widenRangeByDeviations(chart.get(), 0, 0, 0, 1, &lower, &upper);
    EXPECT_EQ(lower, 11);
    EXPECT_EQ(upper, 29);
    // Empty plus columns leave e at 0.
    for (int32_t r = 1; r <= 3; ++r) chart->dataStore.cells[r][3] = kMissingValue;
    lower = 18, upper = 20;
    clearShownMessages();
    widenRangeByDeviations(chart.get(), 0, 0, 0, 1, &lower, &upper);
    EXPECT_EQ(lower, 18);
    EXPECT_EQ(upper, 20);
    EXPECT_TRUE(shownMessageIds().empty()) << "messages suppressed";
}

TEST(CellPositions, AlongTheBottomXAndLeftYAxes) {
    ChartPtr chart = chartWithTypes({2, 1}, 3);
    chart->dataStore.cells[2][1] = 0;
    chart->dataStore.cells[3][2] = kMissingValue;
    ChartAxis& x = chart->axes[axisBottomX - 1];
    ChartAxis& y = chart->axes[axisLeftY - 1];
    x.originX = 1.5;
    x.originY = 2.5;
    x.minimum = 0.5;
    y.minimum = 1;
    // The arguments are length per unit, row and column. The distance from the axis minimum is
    // scaled by that length and added to the origin: 0.5 * 2 + 1.5 = 2.5.
    EXPECT_DOUBLE_EQ(cellToXPosition(2, 1, 1, chart.get()), (1 - 0.5) * 2 + 1.5);
    EXPECT_DOUBLE_EQ(cellToYPosition(3, 2, 2, chart.get()), (4 - 1) * 3 + 2.5);
    EXPECT_EQ(cellToYPosition(3, 3, 2, chart.get()), kMissingValue);
    y.scaleTransform = scaleLog10;
    // The minimum is transformed along with the cell, so minimum 1 becomes log10(1) = 0.
    EXPECT_DOUBLE_EQ(cellToYPosition(3, 1, 2, chart.get()), (std::log10(2.0) - 0) * 3 + 2.5);
    x.scaleTransform = scaleLog10;
    clearShownMessages();
    // The cell in row 2 is 0 and has no logarithm, so the position is the missing value and the
    // message carries the row.
    EXPECT_EQ(cellToXPosition(2, 2, 1, chart.get()), kMissingValue);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::valueOutsideScale);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"2"});
    EXPECT_EQ(chart->dataStore.cells[2][1], 0) << "the data stay";
}

// With several bits set, log10 goes before ln and ln before log2. Backward takes the same x, not
// the forward result: for log2, 8 gives 3 forward and 2^8 = 256 backward. The reciprocal is its
// own inverse, and both 10^1000 and 1/0 end as infinity.
TEST(AxisLabelTransforms, TheFirstLabelBitDecides) {
    struct Case {
        uint32_t flags;
        double x, forward, backward;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, 8, 8, 8},
        {axislabel::log10, 1000, 3, std::pow(10.0, 1000)},
        {axislabel::log10 | axislabel::ln, 100, 2, 1e100},
        {axislabel::ln, std::exp(2.0), 2, std::exp(std::exp(2.0))},
        {axislabel::log2, 8, 3, 256},
        {axislabel::ln | axislabel::log2, 1, 0, std::exp(1.0)},
        {axislabel::reciprocal, 4, 0.25, 0.25},
        {axislabel::reciprocal, 0, inf, inf},
    };
    for (const Case& c : cases) {
        ChartAxis axis{};
        axis.flags = c.flags;
        EXPECT_DOUBLE_EQ(transformAxisValue(&axis, c.x), c.forward) << std::hex << c.flags;
        EXPECT_DOUBLE_EQ(untransformAxisValue(&axis, c.x), c.backward) << std::hex << c.flags;
    }
}

// The result is 1 even when cells are cleared. The scale of the left Y axis decides for the Y and
// plus deviation types, while columnNone cells are cleared although that axis is linear.
TEST(CheckColumnsForLogAxis, ZeroCellsOnALogAxisBecomeEmpty) {
    struct Case {
        int16_t transform;
        int16_t type;
        bool cleared;
    };
    const Case cases[] = {{scaleLog10, columnY, true},
                          {scaleLinear, columnY, false},
                          {scaleLn, columnYDevPlus, true},
                          {scaleLinear, columnNone, true}};
    for (const Case& c : cases) {
        ChartPtr chart = chartWithTypes({2, c.type, c.type}, 3);
        chart->axes[axisLeftY - 1].scaleTransform = c.transform;
        chart->dataStore.cells[1][2] = 0;
        chart->dataStore.cells[3][3] = -2;
        chart->dataStore.cells[2][1] = 0; // the X column is not asked for
        clearShownMessages();
        EXPECT_EQ(checkColumnsForLogAxis(chart.get(), c.type), 1);
        EXPECT_EQ(chart->dataStore.cells[1][2] == kMissingValue, c.cleared) << c.transform << " " << c.type;
        EXPECT_EQ(chart->dataStore.cells[3][3] == kMissingValue, c.cleared);
        EXPECT_EQ(chart->dataStore.cells[2][1], 0);
        EXPECT_EQ(chart->dataStore.cells[2][2], 4) << "positive cells stay";
        // Each cleared cell gives one message with its row as the argument, here rows 1 and 3.
        const size_t expected = c.cleared ? 2 : 0;
        ASSERT_EQ(shownMessages().size(), expected);
        if (c.cleared) {
            EXPECT_EQ(shownMessages()[0].id, ids::analysis::valueOutsideScale);
            EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"1"});
            EXPECT_EQ(shownMessages()[1].args, std::vector<std::string>{"3"});
        }
    }
}

TEST(ValueList, GrowsWithZerosAndKeepsItsValuesWhenGrowingFails) {
    ChartPtr chart = makeChart(1, 1);
    ValueList list{};
    // Index 3 in an empty list needs 3 + 1 = 4 items; the ones below it are filled with 0.
    ASSERT_EQ(setValueListItem(chart.get(), &list, 3, 7.5), 1);
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(getValueListItem(&list, 0), 0);
    EXPECT_EQ(getValueListItem(&list, 3), 7.5);
    ASSERT_EQ(setValueListItem(chart.get(), &list, 1, -2), 1);
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(getValueListItem(&list, 1), -2);
    // Index 10 needs a larger block. When there is none, the list must keep its old values and
    // count, so the old block must not be lost before the new one exists.
    failAllocation(1);
    EXPECT_EQ(setValueListItem(chart.get(), &list, 10, 1), 0);
    failAllocation(0);
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(getValueListItem(&list, 3), 7.5);
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
    EXPECT_EQ(setValueListItem(chart.get(), &list, -1, 1), 0);
    clearValueList(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.values, nullptr);
}

std::vector<ChartPoint> outline(const ChartPoint* p, int32_t n) { return std::vector<ChartPoint>(p, p + n); }

// The result is the number of corners. One more point repeats the first to close the polygon,
// except for the odd star below, so four corners fill five points. The box is centred on the
// origin.
TEST(BuildBarSectionOutline, PolygonsThroughTheBox) {
    ChartPtr chart = makeChart(1, 1);
    ChartCurve& curve = chart->slots[3];
    curve.cornerCount = 4;
    curve.sectionShape = 0;
    ChartPoint outer[9] = {}, inner[9] = {};
    ASSERT_EQ(buildBarSectionOutline(chart.get(), 35, outer, inner, 20000, 20000), 4) << "curve 35 wraps to 3";
    const std::vector<ChartPoint> square = {{-10000, 10000, 0, 0},
                                            {-10000, -10000, 0, 0},
                                            {10000, -10000, 0, 0},
                                            {10000, 10000, 0, 0},
                                            {-10000, 10000, 0, 0}};
    EXPECT_EQ(outline(outer, 5), square);

    // Shape 2: the inner outline inset, the inset clamped into the box and
    // written back.
    curve.sectionShape = 2;
    curve.inset = 0.5;
    ASSERT_EQ(buildBarSectionOutline(chart.get(), 3, outer, inner, 20000, 40000), 4);
    // The inset 0.5 is a share of the half width 10000 and moves both coordinates by 5000: -10000
    // + 5000 = -5000 and 20000 - 5000 = 15000.
    EXPECT_EQ(inner[0], (ChartPoint{-5000, 15000, 0, 0}));
    EXPECT_EQ(inner[4], inner[0]);
    curve.inset = 7;
    buildBarSectionOutline(chart.get(), 3, outer, inner, 20000, 40000);
    // The call changes the curve as well as the outlines. At the limit 1 the inset is the full
    // 10000, giving -10000 + 10000 = 0 and 20000 - 10000 = 10000.
    EXPECT_EQ(curve.inset, 1);
    EXPECT_EQ(inner[0], (ChartPoint{0, 10000, 0, 0}));

    // A hexagon lies on the ellipse of the box's halves.
    curve.sectionShape = 0;
    curve.cornerCount = 6;
    ASSERT_EQ(buildBarSectionOutline(chart.get(), 3, outer, inner, 40000, 20000), 6);
    for (int i = 0; i < 6; ++i) {
        // Dividing by the half width and half height turns the ellipse into a unit circle; the
        // tolerance leaves room for rounding to integer coordinates.
        const double ex = outer[i].x / 20000.0, ey = outer[i].y / 10000.0;
        EXPECT_NEAR(ex * ex + ey * ey, 1, 1e-3) << i;
    }
    EXPECT_EQ(outer[6], outer[0]);

    // Shape 3: a star of alternating angles.
    curve.sectionShape = 3;
    curve.cornerCount = 8;
    curve.shapeValues[10] = 50;
    ASSERT_EQ(buildBarSectionOutline(chart.get(), 3, outer, inner, 20000, 20000), 8);
    // Eight corners form four pairs of 360 / 4 = 90 degrees, and the 50 acts as a percentage: 45
    // degrees lie between the first two points.
    const double a = std::atan2(outer[1].y, outer[1].x) - std::atan2(outer[0].y, outer[0].x);
    EXPECT_NEAR(a, 2 * std::acos(-1.0) / 4 * 0.5, 1e-3);
    EXPECT_EQ(outer[8], outer[0]);
    curve.cornerCount = 7; // odd: the last pass writes point 7 itself
    ASSERT_EQ(buildBarSectionOutline(chart.get(), 3, outer, inner, 20000, 20000), 7);
    EXPECT_NE(outer[7], outer[0]);

    // Arrays too short, or too few corners, build nothing.
    curve.sectionShape = 0;
    curve.cornerCount = 8;
    // Eight corners need nine points with the closing one, so a span of 8 is refused.
    EXPECT_EQ(buildBarSectionOutline(chart.get(), 3, std::span<ChartPoint>(outer, 8), {}, 100, 100), 0);
    curve.cornerCount = 0;
    EXPECT_EQ(buildBarSectionOutline(chart.get(), 3, outer, inner, 100, 100), 0);
}

} // namespace
