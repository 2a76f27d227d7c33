// High-low charts: the connecting lines of three- and four-value rows, left
// out rows, the walk along a reversed axis, range lines beyond the plot,
// values an axis cannot show, the user's row order, and lack of memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "chart/layout/legendentry.h"
#include "chart/model/chart.h"
#include "chart/render/highlow.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "renderfixture.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace highlow_test {
namespace {

constexpr double M = kMissingValue;
constexpr int16_t kLog10 = scaleLog10;

// Column 1 is X (type 2), columns 2.. the row values (type 1) of curve 1,
// all of one data set. Axes 0..10 on 10 cm: a value v at 10000 v.
RenderChartPtr makeHighLowChart(const std::vector<std::vector<double>>& rows, uint32_t kind, bool withX = true) {
    RenderChartPtr chart = makeRenderChart();
    const int32_t columns = static_cast<int32_t>(rows.empty() ? 4 : rows[0].size());
    ChartDataStore& s = chart->dataStore;
    s.rows = static_cast<int32_t>(rows.size());
    s.columns = columns;
    s.cells = static_cast<double**>(allocMatrix(s.rows + 1, columns + 1, sizeof(double)));
    s.columnInfo = static_cast<ChartColumnInfo*>(allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo)) * columns));
    for (int32_t c = 1; c <= columns; ++c) s.cells[0][c] = c == 1 ? 2 : 1;
    for (size_t r = 0; r < rows.size(); ++r)
        for (int32_t c = 1; c <= columns; ++c) s.cells[r + 1][c] = rows[r][c - 1];
    chart->kindFlags |= kind;
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    chart->curveCount = 1;
    ChartCurve& cv = chart->slots[1];
    cv.xColumn = withX ? 1 : 0;
    cv.yColumn = 2;
    cv.line2.width = 1;
    cv.line3.width = 1;
    cv.legendSymbolWord = 0;
    return chart;
}

int16_t drawCurve(Chart* chart) {
    int32_t depth = 0;
    return drawHighLowCurve(chart, &depth, 1);
}

struct Segment {
    int32_t x1, y1, x2, y2;
    bool operator==(const Segment&) const = default;
};

// Lines of one element, each from its start to its end (lines are stored
// end point first).
std::vector<Segment> linesOf(const Chart* chart, int16_t id) {
    std::vector<Segment> out;
    for (const EmittedPrimitive& p : drawnPrimitives(chart))
        if (p.kind == primkind::line && p.elementId == id)
            out.push_back({p.points[1].x, p.points[1].y, p.points[0].x, p.points[0].y});
    return out;
}

TEST(HighLow, ThreeValueRowsMakeOnePolylineThroughThePoints) {
    // X, point, high, low.
    RenderChartPtr chart = makeHighLowChart({{1, 5, 7, 3}, {2, 6, 8, 4}, {3, 4, 9, 1}}, highlowkind::threeValueRows);
    ASSERT_EQ(drawCurve(chart.get()), 1);
    // The last row's line has no length: nothing is stored for it.
    EXPECT_EQ(linesOf(chart.get(), 22),
              (std::vector<Segment>{{10000, 50000, 20000, 60000}, {20000, 60000, 30000, 40000}}));
    EXPECT_EQ(linesOf(chart.get(), 1022),
              (std::vector<Segment>{
                  {10000, 30000, 10000, 70000}, {20000, 40000, 20000, 80000}, {30000, 10000, 30000, 90000}}));
    EXPECT_TRUE(chart->slots[1].options5 & 0x08);
}

TEST(HighLow, FourValueRowsRunFromTheirPointToTheNextFirstValue) {
    // X, first, point, high, low.
    RenderChartPtr chart =
        makeHighLowChart({{1, 4, 5, 7, 3}, {2, 6, 6.5, 8, 4}, {3, 2, 4, 9, 1}}, highlowkind::fourValueRows);
    ASSERT_EQ(drawCurve(chart.get()), 1);
    EXPECT_EQ(linesOf(chart.get(), 22),
              (std::vector<Segment>{{10000, 50000, 20000, 60000}, {20000, 65000, 30000, 20000}}));
}

TEST(HighLow, ARowWithAMissingValueDisappears) {
    RenderChartPtr chart =
        makeHighLowChart({{1, 5, 7, 3}, {2, 6, M, 4}, {3, 4, 9, 1}, {M, 1, 2, 3}}, highlowkind::threeValueRows);
    ASSERT_EQ(drawCurve(chart.get()), 1);
    EXPECT_EQ(linesOf(chart.get(), 22), (std::vector<Segment>{{10000, 50000, 30000, 40000}}));
    EXPECT_EQ(linesOf(chart.get(), 1022).size(), 2u);
}

TEST(HighLow, AReversedAxisWalksTheRowsBackwards) {
    RenderChartPtr chart = makeHighLowChart({{1, 5, 7, 3}, {2, 6, 8, 4}, {3, 4, 9, 1}}, highlowkind::threeValueRows);
    chart->axes[0].minimum = 10;
    chart->axes[0].maximum = 0;
    chart->axes[0].scaleFactor = -1;
    ASSERT_EQ(drawCurve(chart.get()), 1);
    // Row 3 first; lines still run from row i to row i + 1.
    EXPECT_EQ(linesOf(chart.get(), 22),
              (std::vector<Segment>{{80000, 60000, 70000, 40000}, {90000, 50000, 80000, 60000}}));
    const std::vector<Segment> ranges = linesOf(chart.get(), 1022);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].x1, 70000);
    EXPECT_EQ(ranges[2].x1, 90000);
}

TEST(HighLow, ARangeLineBeyondThePlotIsLeftOut) {
    // X = 12 lies beyond the axis end at 10: its range line goes, the line
    // toward it is cut at the border.
    RenderChartPtr chart = makeHighLowChart({{9, 5, 7, 3}, {12, 6, 8, 4}}, highlowkind::threeValueRows);
    ASSERT_EQ(drawCurve(chart.get()), 1);
    EXPECT_EQ(linesOf(chart.get(), 1022).size(), 1u);
    const std::vector<Segment> lines = linesOf(chart.get(), 22);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x2, 100000);
}

TEST(HighLow, NoAcceptedRowDrawsNothing) {
    for (const auto& rows :
         std::vector<std::vector<std::vector<double>>>{{}, {{1, M, 2, 3}, {2, 5, M, 3}}, {{M, 1, 2, 3}}}) {
        RenderChartPtr chart = makeHighLowChart(rows, highlowkind::threeValueRows);
        EXPECT_EQ(drawCurve(chart.get()), 1);
        EXPECT_TRUE(drawnPrimitives(chart.get()).empty());
        EXPECT_EQ(chart->slots[1].legendSymbolWord, 0u);
        EXPECT_FALSE(chart->stateFlags & chartstate::error);
    }
}

TEST(HighLow, ARowWithAValueTheAxisCannotShowIsLeftOut) {
    // A log value axis cannot show -2: row 2 goes as a row with a missing
    // value would, with one message for the reading; nothing of row 1's
    // values stands in for it.
    RenderChartPtr chart =
        makeHighLowChart({{1, 5, 7, 3}, {2, 6, -2, 4}, {3, 4, 9, 1}, {4, 2, -1, 1}}, highlowkind::threeValueRows);
    chart->axes[3].scaleTransform = kLog10;
    chart->axes[3].minimum = 1;
    chart->axes[3].maximum = 10;
    chart->axes[3].scaleFactor = 10;
    clearShownMessages();
    HighLowRows rows;
    ASSERT_EQ(readHighLowRows(chart.get(), 1, &rows), 1);
    ASSERT_EQ(rows.count, 2);
    EXPECT_EQ(rows.x[1], 1);
    EXPECT_EQ(rows.x[2], 3);
    EXPECT_EQ(rows.at(2, 1), 9);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::analysis::valueOutsideScale}));
    clearShownMessages();
}

TEST(HighLow, RowsAreReadInTheOrderOfXAndTheStoreKeepsItsOwn) {
    const std::vector<std::vector<double>> given = {{3, 4, 9, 1}, {1, 5, 7, 3}, {2, 6, 8, 4}};
    RenderChartPtr chart = makeHighLowChart(given, highlowkind::threeValueRows);
    ASSERT_EQ(drawCurve(chart.get()), 1);
    EXPECT_EQ(linesOf(chart.get(), 22),
              (std::vector<Segment>{{10000, 50000, 20000, 60000}, {20000, 60000, 30000, 40000}}));
    for (size_t r = 0; r < given.size(); ++r)
        for (size_t c = 0; c < given[r].size(); ++c)
            EXPECT_EQ(chart->dataStore.cells[r + 1][c + 1], given[r][c]) << "row " << r + 1;
}

TEST(HighLow, WithoutAnXColumnTheRowNumberIsX) {
    RenderChartPtr chart = makeHighLowChart({{0, 5, 7, 3}, {0, 6, 8, 4}}, highlowkind::threeValueRows, false);
    ASSERT_EQ(drawCurve(chart.get()), 1);
    EXPECT_EQ(linesOf(chart.get(), 22), (std::vector<Segment>{{10000, 50000, 20000, 60000}}));
}

// The X of every range ribbon (a quad standing at one X), in the order drawn.
std::vector<int32_t> rangeRibbonOrder(const Chart* chart) {
    std::vector<int32_t> order;
    for (const EmittedPrimitive& p : drawnPrimitives(chart))
        if (p.kind == primkind::quad && p.points[0].x == p.points[2].x && p.points[0].y != p.points[2].y)
            order.push_back(p.points[0].x);
    return order;
}

TEST(HighLow, RibbonsAreDrawnInPaintersOrderWithTheTurnedRowOnce) {
    std::vector<std::vector<double>> rows;
    for (int x = 1; x <= 9; ++x) rows.push_back({double(x), 5, 7, 3});
    RenderChartPtr chart = makeHighLowChart(rows, highlowkind::threeValueRows | 0x01);
    chart->slots[1].options = 0x1000; // block bars
    chart->slots[1].shapeValues[1] = 0.5;
    chart->slots[1].fill2.kind = 1;
    chart->view.angles[0] = -0.3;
    chart->view.angles[1] = 0.6;
    ASSERT_EQ(drawCurve(chart.get()), 1);
    const std::vector<int32_t> order = rangeRibbonOrder(chart.get());
    // Every row once; from the left up to the row where the order turns,
    // then from the right end back to it.
    ASSERT_EQ(order.size(), 9u);
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const auto peak = std::max_element(order.begin(), order.end());
    EXPECT_TRUE(std::is_sorted(order.begin(), peak + 1));
    EXPECT_TRUE(std::is_sorted(peak, order.end(), std::greater<int32_t>()));
    EXPECT_NE(peak, order.end() - 1) << "the order never turned: " << ::testing::PrintToString(order);
    EXPECT_TRUE(chart->slots[1].legendSymbolWord & 0x10);
}

// Rows that draw nothing in the plane (one row, or every row on one point,
// with no range between high and low: the lines there have no length and
// are not stored) tell the user so, once a command, naming the column by
// its number in the table; a row with a range, a
// line to another point, a ribbon with its depth or a value label shows
// something and says nothing.
TEST(HighLow, RowsThatDrawNothingSaySoOnce) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> rows;
        uint32_t kind;
        bool ribbons, labels;
        bool told;      // the user is told
        size_t strokes; // lines stored
    };
    const uint32_t three = highlowkind::threeValueRows, four = highlowkind::fourValueRows;
    const Case cases[] = {
        {"one row without a range", {{4, 5, 5, 5}}, three, false, false, true, 0},
        {"one row of four equal values", {{4, 5, 5, 5, 5}}, four, false, false, true, 0},
        {"rows on one point", {{4, 5, 5, 5}, {4, 5, 5, 5}, {4, 5, 5, 5}}, three, false, false, true, 0},
        {"one row with a range", {{4, 5, 7, 3}}, three, false, false, false, 1},
        {"equal values along X", {{1, 5, 5, 5}, {2, 5, 5, 5}, {3, 5, 5, 5}}, three, false, false, false, 2},
        {"one row without a range, labelled", {{4, 5, 5, 5}}, three, false, true, false, 0},
        {"one ribbon without a range", {{4, 5, 5, 5}}, three | 0x01, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderChartPtr chart = makeHighLowChart(c.rows, c.kind);
        if (c.ribbons) {
            chart->slots[1].options = 0x1000; // block bars
            chart->slots[1].shapeValues[1] = 0.5;
            chart->slots[1].fill2.kind = 1;
        }
        if (c.labels) chart->slots[1].options3 |= 0x01;
        // The values' first column was copied from the table's column 5:
        // the message names that one, as the user numbers it.
        chart->dataStore.columnInfo[1].sourceColumn = 5;
        clearShownMessages();
        ASSERT_EQ(drawCurve(chart.get()), 1);
        // A second curve of the same command is not told again.
        chart->slots[1].options5 &= ~0x08u;
        ASSERT_EQ(drawCurve(chart.get()), 1);
        EXPECT_EQ(shownMessageIds(),
                  c.told ? std::vector<StringId>{ids::analysis::tooFewPoints} : std::vector<StringId>{});
        if (c.told && !shownMessages().empty())
            EXPECT_EQ(shownMessages().front().args, (std::vector<std::string>{"5", "2"}));
        EXPECT_EQ(linesOf(chart.get(), 22).size() + linesOf(chart.get(), 1022).size(), 2 * c.strokes);
        EXPECT_FALSE(chart->stateFlags & chartstate::error);
        clearShownMessages();
    }
}

TEST(HighLow, AMissingValueColumnFailsTheCurve) {
    // Four-value rows need four value columns; the store has three.
    RenderChartPtr chart = makeHighLowChart({{1, 5, 7, 3}}, highlowkind::fourValueRows);
    EXPECT_EQ(drawCurve(chart.get()), 0);
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
    EXPECT_TRUE(drawnPrimitives(chart.get()).empty());
}

TEST(HighLow, LackOfMemoryFailsTheCurve) {
    for (int32_t n = 1; n <= 20; ++n) {
        RenderChartPtr chart =
            makeHighLowChart({{1, 5, 7, 3}, {2, 6, 8, 4}, {3, 4, 9, 1}}, highlowkind::threeValueRows);
        failAllocation(n);
        const int16_t result = drawCurve(chart.get());
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(result, 1);
            break;
        }
        EXPECT_TRUE(chart->stateFlags & chartstate::error) << n;
    }
}

} // namespace
} // namespace highlow_test
