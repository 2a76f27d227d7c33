// Curve count, layout flags and axes in use, on charts whose stores have
// the columns of each case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/layout/columncounts.h"
#include "chart/layout/curvecount.h"
#include "passfixture.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"

namespace curvecount_test {

namespace {

// Runs charts with chosen column types through the layout counting and checks curve count, layout
// flags, axes in use and messages. The helper expands pairs of type and count in order, so one X
// and three Y give X Y Y Y. Each test fills the column counts from the chart's store before it
// counts curves, and the table test counts curves before axes. The message double is shared by the
// whole process, so it is cleared after set-up and before the calls under test. Column stepping is
// tested alone, on a bare chart without a store.
std::vector<ColumnSpec> columnsOf(std::initializer_list<std::pair<int16_t, int>> runs) {
    std::vector<ColumnSpec> out;
    for (auto [type, n] : runs)
        for (int i = 0; i < n; ++i) out.push_back({type});
    return out;
}

// One table row: the chart's set-up down to curveOptions, then the results. Bits of layoutFlags
// named in neither flagsSet nor flagsClear are not checked, so a row pins only the flags it is
// about.
struct CountCase {
    const char* name;
    std::vector<ColumnSpec> columns;
    uint32_t kind;
    uint32_t state;
    int16_t layoutMode;
    uint32_t curveOptions; // every slot
    int32_t curves;
    uint32_t flagsSet;
    uint32_t flagsClear;
    int32_t bottomX;
    int32_t topX;
    int32_t leftY;
    int32_t rightY;
    int32_t zInUse;
    // 0 marks a refusal, which must come with one message; 1 must come with none.
    int16_t axesResult;
};

TEST(CurveCount, CountsFlagsAndAxesInUse) {
    // The Y and Z results count columns, not curves. With kind 0x2000 a curve takes three columns,
    // so 7 Y columns give 2 curves and leave one over, yet leftY is 7. The bottom X result is 1
    // even in rows without an X column, except in the row that is refused.
    const CountCase cases[] = {
        {"one column a curve, one X", columnsOf({{columnX, 1}, {columnY, 3}}), 0, 0, 1, 0, 3, 0x400000, 0x200000, 1, 0,
         3, 0, 0, 1},
        {"stock kind 0x2000, 7 Y columns: 6 used", columnsOf({{columnY, 7}}), 0x2000, 0, 1, 0, 2, 0x08 | 0x200000, 0, 1,
         0, 7, 0, 0, 1},
        {"stock kind 0x4000, 9 Y columns", columnsOf({{columnY, 9}}), 0x4000, 0, 1, 0, 2, 0x08, 0, 1, 0, 9, 0, 0, 1},
        {"degrees never stack nor bar", columnsOf({{columnX, 1}, {columnY, 2}}), 0, 0, 0x03, 0x08 | 0x04, 2, 0,
         0x01 | 0x02, 1, 0, 2, 0, 0, 1},
        {"radians never stack nor bar", columnsOf({{columnX, 1}, {columnY, 2}}), 0, 0, 0x08, 0x04, 2, 0, 0x01 | 0x02, 1,
         0, 2, 0, 0, 1},
        {"against row numbers", columnsOf({{columnX, 2}, {columnY, 2}}), 0, chartstate::againstRowNumbers, 1, 0, 2,
         0x200000, 0, 1, 0, 2, 0, 0, 1},
        {"3-D without Z columns", columnsOf({{columnX, 1}, {columnY, 2}}), 0x1, 0, 1, 0, 2, 0x400000, 0, 1, 0, 2, 0, 1,
         1},
        {"3-D with Z columns", columnsOf({{columnX, 1}, {columnY, 2}, {columnZ, 2}}), 0x1, 0, 1, 0, 2, 0, 0x400000, 1,
         0, 2, 0, 2, 1},
        {"stacked bars without X stop", columnsOf({{columnY, 3}}), 0, 0, 1, 0x08 | 0x04 | 0x40, 3,
         0x01 | 0x02 | 0x04 | 0x200000, 0, 1, 0, 3, 0, 0, 0},
        {"stacked bars with X on top", columnsOf({{columnXTop, 1}, {columnY, 3}}), 0, 0, 1, 0x08 | 0x04 | 0x40, 3, 0x07,
         0x200000, 0, 1, 3, 0, 0, 1},
        {"stacked lines, more on the right", columnsOf({{columnX, 1}, {columnY, 1}, {columnYRight, 2}}), 0, 0, 1, 0x08,
         3, 0x01, 0x02 | 0x200000, 1, 0, 0, 3, 0, 1},
        {"unstacked bars count rows", columnsOf({{columnX, 1}, {columnY, 2}}), 0, 0, 1, 0x04, 2, 0x02 | 0x200000, 0x04,
         1, 0, 2, 0, 0, 1},
        {"columns as values", columnsOf({{columnX, 1}, {columnY, 2}, {columnYRight, 1}}), 0, 0, 1, 0x04 | 0x400000, 3,
         0x02 | 0x10 | 0x200000, 0, 1, 0, 3, 1, 0, 1},
        {"pairs of Y columns", columnsOf({{columnY, 4}}), 0, 0, 1, 0x04 | 0x10, 2, 0x02, 0, 1, 0, 4, 0, 0, 1},
        {"special kind bit", columnsOf({{columnY, 1}}), 0x20, 0, 1, 0, 1, 0x100000, 0, 1, 0, 1, 0, 0, 1},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = makeColumnChart(c.columns);
        chart->kindFlags = c.kind;
        chart->stateFlags = c.state;
        chart->layoutMode = c.layoutMode;
        // The options go into every slot because the number of curves is only known after the
        // count.
        for (ChartCurve& slot : chart->slots) slot.options = c.curveOptions;
        ColumnTypeCounts counts;
        countStoreColumns(chart.get(), &counts);
        // Anything shown during set-up is dropped, so the checks at the end see only messages of
        // the two calls below.
        clearShownMessages();
        // The curve count succeeds in every row, even the refused one; there it is countAxesInUse
        // that returns 0.
        EXPECT_EQ(countChartCurves(chart.get(), &counts), 1);
        EXPECT_EQ(chart->layoutCurveCount, c.curves);
        EXPECT_EQ(countAxesInUse(chart.get(), &counts), c.axesResult);
        EXPECT_EQ(chart->layoutFlags & c.flagsSet, c.flagsSet) << std::hex << chart->layoutFlags;
        EXPECT_EQ(chart->layoutFlags & c.flagsClear, 0u) << std::hex << chart->layoutFlags;
        EXPECT_EQ(chart->bottomXInUse, c.bottomX);
        EXPECT_EQ(chart->topXInUse, c.topX);
        EXPECT_EQ(chart->leftYInUse, c.leftY);
        EXPECT_EQ(chart->rightYInUse, c.rightY);
        EXPECT_EQ(chart->zInUse, c.zInUse);
        if (c.axesResult == 0) {
            // The assertion stops the test before an empty list could be indexed.
            ASSERT_EQ(shownMessages().size(), 1u);
            EXPECT_EQ(shownMessages()[0].id, ids::analysis::tooFewRoleColumns);
            EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"", "1", "L X"}));
        } else {
            EXPECT_TRUE(shownMessages().empty());
        }
    }
}

// At one column a curve, 40 columns would give 40 curves. The count stops at 32, names that limit
// in its message and still returns 1.
TEST(CurveCount, FortyYColumnsGiveThirtyTwoCurvesAndOneMessage) {
    ChartPtr chart = makeColumnChart(columnsOf({{columnY, 40}}));
    ColumnTypeCounts counts;
    countStoreColumns(chart.get(), &counts);
    clearShownMessages();
    EXPECT_EQ(countChartCurves(chart.get(), &counts), 1);
    EXPECT_EQ(chart->layoutCurveCount, 32);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::tooManyCurves);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"32"});

    // Exactly 32 columns fit without a message.
    ChartPtr exact = makeColumnChart(columnsOf({{columnY, 32}}));
    // The counts object still holds the first chart's 40 columns, so this part relies on
    // countStoreColumns starting over instead of adding to them.
    countStoreColumns(exact.get(), &counts);
    clearShownMessages();
    countChartCurves(exact.get(), &counts);
    EXPECT_EQ(exact->layoutCurveCount, 32);
    EXPECT_TRUE(shownMessages().empty());
}

// The used fields are the running column position, which the function advances through its
// pointer; step is its return value.
struct StepCase {
    uint32_t kind;
    uint32_t options;
    int32_t usedBefore;
    int32_t curvesBefore;
    int32_t usedAfter;
    int32_t step;
};

TEST(CurveCount, ColumnStepTakesTheFirstRuleThatApplies) {
    // Rows with several bits fix the precedence: 0x4000 with options 0x04 and 0x20 advances by 2,
    // not 4, and 0x2000 together with 0x4000 advances by 4, not 3.
    const StepCase cases[] = {
        {0x4000, 0x04 | 0x20, 0, 0, 2, 1}, // a pair of Y columns before the stock kind
        {0x4000, 0, 0, 0, 4, 1},           {0x2000 | 0x4000, 0, 0, 0, 4, 1},
        {0x2000, 0, 0, 0, 3, 1},           {0, 0x01 | 0x10, 0, 0, 2, 1}, // the first curve takes two columns
        {0, 0x01 | 0x10, 2, 1, 3, 1},                                    // later ones one
        {0, 0x01 | 0x20, 5, 2, 7, 2},      {0, 0x01000000, 0, 0, 0, 2},
        {0, 0x01000000, 1, 1, 2, 1},       {0, 0, 7, 7, 8, 1},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << " " << c.options);
        // Everything not set here is zero, so kind, curve count, position and options are the only
        // inputs that vary.
        Chart chart{};
        chart.kindFlags = c.kind;
        chart.layoutCurveCount = c.curvesBefore;
        int32_t used = c.usedBefore;
        EXPECT_EQ(curveColumnStep(&chart, &used, c.options), c.step);
        EXPECT_EQ(used, c.usedAfter);
    }
}

TEST(CurveCount, DeviationFlagsFollowTheColumnsOfEachSide) {
    ChartPtr chart = makeColumnChart(
        {{columnX}, {columnY}, {columnYDev}, {columnYDevMinus}, {columnYRightDevPlus}, {columnXTopDev}});
    // Both option bits are needed in the slots, since the columns alone set no flag, as the second
    // half shows.
    for (ChartCurve& slot : chart->slots) slot.options = 0x400 | 0x800;
    ColumnTypeCounts counts;
    countStoreColumns(chart.get(), &counts);
    countChartCurves(chart.get(), &counts);
    EXPECT_EQ(chart->layoutFlags & 0x2ff80u, 0x80u | 0x100u | 0x400u | 0x1000u | 0x20000u);

    // Without the options the same columns set nothing.
    for (ChartCurve& slot : chart->slots) slot.options = 0;
    // The chart still carries the flags of the first count, so the zero expected below also
    // requires the count to clear old bits rather than only add new ones.
    countChartCurves(chart.get(), &counts);
    EXPECT_EQ(chart->layoutFlags & 0x2ff80u, 0u);
}

} // namespace

} // namespace curvecount_test
