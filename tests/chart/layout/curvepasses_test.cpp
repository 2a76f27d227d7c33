// The curve passes: their order, the walks along axis chains, the end
// positions handed between the axes of a pair, and the marks the drawing
// leaves on the curves.
#include "chart/layout/curvepasses.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "chart/layout/curverenderers.h"
#include "chart/layout/elementregistry.h"
#include "chart/model/chart.h"
#include "framework/base/missingvalue.h"
#include "layoutfixture.h"
#include "passfixture.h"

namespace {

// One call of the curve drawing: the curve and the axis pair it was drawn
// on, with both axes' end positions at that moment.
struct DrawnPair {
    int32_t curve;
    // Axis numbers start at 1, so axis n is axes[n - 1].
    int16_t xAxis;
    int16_t yAxis;
    // Copies, because the passes change the end positions again after the call.
    std::array<int32_t, 6> xWords;
    std::array<int32_t, 6> yWords;
};

// The renderer table holds plain functions that cannot carry a fixture, so they record into
// globals, which SetUp resets for each test.
std::vector<DrawnPair> gDrawn;
std::vector<int32_t> gTwoColumn;
// Curve numbers start at 1, so -1 makes no curve fail.
int32_t gFailingCurve = -1;

std::array<int32_t, 6> wordsOf(const ChartAxis& a) {
    return {a.endPoints[0], a.endPoints[1], a.endPoints[2], a.endPoints[3], a.endPoints[4], a.endPoints[5]};
}

// Takes the place of the real curve drawing. It must copy the end positions before it overwrites
// any, or the record would show its own -77 instead of what the passes handed over.
int16_t recordAnalysis(Chart* chart, int32_t*, int32_t n, int16_t* legend, int16_t* element) {
    const ChartCurve& c = chart->slots[n];
    gDrawn.push_back({n, c.xAxis, c.yAxis, wordsOf(chart->axes[c.xAxis - 1]), wordsOf(chart->axes[c.yAxis - 1])});
    // The line's own scribbles on the pair, which the passes undo.
    chart->axes[c.xAxis - 1].endPoints[0] = -77;
    chart->axes[c.yAxis - 1].endPoints[3] = -77;
    *legend = 0;
    *element = 1;
    // The curve is recorded before the failure is returned, so a failing curve still appears in
    // gDrawn.
    return n == gFailingCurve ? 0 : 1;
}

// Keeps its own list, so a test can tell which of the two drawing routes a curve took.
int16_t recordTwoColumn(Chart*, int32_t n, int32_t*) {
    gTwoColumn.push_back(n);
    return 1;
}

// The entries not named here stay empty; the test of a renderer that is not there depends on that.
constexpr CurveRendererOps kRecorder{
    .drawTwoColumnCurve = recordTwoColumn,
    .analyseCurve = recordAnalysis,
};

// Gives each test a fresh chart with three curves, all on axes 1 and 4, and with no axis chained
// to another. Tests change single fields and then call draw.
class CurvePassTest : public ::testing::Test {
protected:
    void SetUp() override {
        gDrawn.clear();
        gTwoColumn.clear();
        gFailingCurve = -1;
        setCurveRendererOps(&kRecorder);
        chart = makeChart(4, 3);
        chart->curveCount = 3;
        chart->layoutMode = 1;
        for (int i = 0; i < kChartAxisCount; ++i) {
            chart->axes[i].placement = static_cast<int16_t>(i + 1);
            // -1 means no neighbour. Tests build a chain by writing the 1-based number of another
            // axis here.
            chart->axes[i].chainPrevious = -1;
            chart->axes[i].chainNext = -1;
            // Each word tells where it came from: axis 4 holds 400 to 405, so a word copied to
            // another axis is recognised by its hundreds.
            for (int w = 0; w < 6; ++w) chart->axes[i].endPoints[w] = (i + 1) * 100 + w;
        }
        for (int n = 1; n <= 3; ++n) {
            ChartCurve& c = chart->slots[n];
            c.options = 0x01;
            c.xAxis = 1;
            c.yAxis = 4;
            c.yColumn = n;
        }
    }
    // The renderer table is global too, so it is taken out again before other tests run.
    void TearDown() override { setCurveRendererOps(nullptr); }
    std::vector<int32_t> drawnCurves() const {
        std::vector<int32_t> out;
        for (const DrawnPair& d : gDrawn) out.push_back(d.curve);
        return out;
    }
    std::vector<int16_t> registeredIds() const {
        std::vector<int16_t> out;
        // Registry entries are counted from 1, so the last one is at registryCount itself.
        for (int i = 1; i <= chart->registryCount; ++i) out.push_back(chart->registry[i].id);
        return out;
    }
    int16_t draw() {
        int32_t depth = 0;
        return drawChartCurves(chart.get(), &chart->axes[0], &depth);
    }

    ChartPtr chart;
};

// Curve n registers under id 21 + n, so drawing 3, 2, 1 registers 24, 23, 22.
TEST_F(CurvePassTest, CurvesAreDrawnFromTheLastToTheFirst) {
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(drawnCurves(), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(registeredIds(), (std::vector<int16_t>{24, 23, 22}));
}

TEST_F(CurvePassTest, ALeftOutCurveDrawsNothing) {
    chart->slots[2].options |= 0x10000000;
    // A leftover value, to show that the word is reset even for a curve that is skipped.
    chart->slots[2].legendSymbolWord = 0x12345;
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(drawnCurves(), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(registeredIds(), (std::vector<int16_t>{24, 22}));
    EXPECT_EQ(chart->slots[2].legendSymbolWord, 0u);
}

// Curve 1 comes after the failing curve 2 and is never reached, yet the chart as a whole still
// reports success.
TEST_F(CurvePassTest, AFailingCurveEndsTheLoopButNotTheChart) {
    gFailingCurve = 2;
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(drawnCurves(), (std::vector<int32_t>{3, 2}));
}

TEST_F(CurvePassTest, ACurveOnATwoAxisChainIsDrawnOncePerSegmentAndKeepsItsFirstAxis) {
    chart->curveCount = 1;
    chart->axes[0].chainPrevious = 6; // the bottom axis continues on axis 6
    chart->axes[5].chainNext = 1;
    ASSERT_EQ(draw(), 1);
    ASSERT_EQ(gDrawn.size(), 2u);
    EXPECT_EQ(gDrawn[0].xAxis, 1);
    EXPECT_EQ(gDrawn[1].xAxis, 6);
    EXPECT_EQ(chart->slots[1].xAxis, 1);
    EXPECT_EQ(chart->slots[1].yAxis, 4);
    EXPECT_TRUE(chart->slots[1].options5 & 0x40000000);
}

TEST_F(CurvePassTest, ACurveOnAChainedYAxisIsDrawnOnEverySegment) {
    chart->curveCount = 1;
    // Only chainPrevious is linked here, and that is enough for the walk to reach axis 7.
    chart->axes[3].chainPrevious = 7;
    ASSERT_EQ(draw(), 1);
    ASSERT_EQ(gDrawn.size(), 2u);
    EXPECT_EQ(gDrawn[0].yAxis, 4);
    EXPECT_EQ(gDrawn[1].yAxis, 7);
    EXPECT_EQ(chart->slots[1].yAxis, 4);
}

TEST_F(CurvePassTest, AChainThatLoopsIsWalkedAFiniteNumberOfTimes) {
    chart->curveCount = 1;
    chart->axes[0].chainPrevious = 6;
    // Axes 1 and 6 now point at each other, so following the links alone would never end; the walk
    // may draw at most once per axis.
    chart->axes[5].chainPrevious = 1;
    ASSERT_EQ(draw(), 1);
    EXPECT_LE(gDrawn.size(), static_cast<size_t>(kChartAxisCount));
    EXPECT_EQ(chart->slots[1].xAxis, 1);
}

// With the fixture's numbers, Y holds 100 and 101 in its first two words during the call and X
// holds 404 and 405 in its last two. Afterwards X is back at 100 to 105, while Y keeps 100 in word
// 0 and has 403, not -77, in word 3.
TEST_F(CurvePassTest, TheAxesOfAPairShareTheirEndPositionsAndTheXAxisGetsItsOwnBack) {
    chart->curveCount = 1;
    const auto xBefore = wordsOf(chart->axes[0]);
    const auto yBefore = wordsOf(chart->axes[3]);
    ASSERT_EQ(draw(), 1);
    ASSERT_EQ(gDrawn.size(), 1u);
    // While drawn: Y takes X's first two words, X takes Y's last two (the
    // origin of a polar chart).
    EXPECT_EQ(gDrawn[0].yWords[0], xBefore[0]);
    EXPECT_EQ(gDrawn[0].yWords[1], xBefore[1]);
    EXPECT_EQ(gDrawn[0].xWords[4], yBefore[4]);
    EXPECT_EQ(gDrawn[0].xWords[5], yBefore[5]);
    // After the curves the X axis is as it was, and the Y axis kept what
    // the pair gave it, not what the drawing wrote.
    EXPECT_EQ(wordsOf(chart->axes[0]), xBefore);
    const auto yAfter = wordsOf(chart->axes[3]);
    EXPECT_EQ(yAfter[3], yBefore[3]);
    EXPECT_EQ(yAfter[4], yBefore[4]);
    EXPECT_EQ(yAfter[0], xBefore[0]);
}

TEST_F(CurvePassTest, ALeadingCurveOfTwoYColumnsIsDrawnFirstAndOnlyOnce) {
    chart->slots[2].options |= 0x10;
    // This bit sends curve 1 to the two-column renderer ahead of the loop. It is cleared once
    // drawn, and the loop then passes curve 1 over, so id 22 is registered first.
    chart->slots[1].options5 = 0x80000;
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(gTwoColumn, (std::vector<int32_t>{1}));
    EXPECT_EQ(drawnCurves(), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(chart->slots[1].options5 & 0x80000, 0u);
    EXPECT_EQ(registeredIds(), (std::vector<int16_t>{22, 24, 23}));
}

TEST_F(CurvePassTest, ARendererThatIsNotThereFailsTheChart) {
    chart->layoutFlags |= 0x01; // stacked curves
    EXPECT_EQ(draw(), 0);
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
    EXPECT_TRUE(gDrawn.empty());
}

TEST_F(CurvePassTest, TheSymbolWordIsCompletedByTheChartKind) {
    struct Case {
        uint32_t kindFlags;
        int16_t layoutMode;
        uint32_t word;
    };
    const Case cases[] = {
        {0, 1, 0x800000 | 0x2000000 | 0x4600000}, // a flat line chart
        {0x1, 1, 0x800000 | 0x4600000},           // drawn with depth
        {0x10, 1, 0x4600000},                     // the kind draws the lines itself
        {0x40000, 1, 0x4600000},                  // a spectrum
        {0, 0, 0x800000 | 0x4600000},             // layout mode without bit 0x01
        {0x800, 1, 0x800000 | 0x2000000 | 0x4600000},
    };
    // All cases share one chart, so each draw finds the word of the case before. The second case
    // must lose the 0x2000000 that the first one set.
    for (const Case& c : cases) {
        chart->kindFlags = c.kindFlags;
        chart->layoutMode = c.layoutMode;
        chart->curveCount = 1;
        ASSERT_EQ(draw(), 1);
        EXPECT_EQ(chart->slots[1].legendSymbolWord, c.word) << std::hex << c.kindFlags << " " << c.layoutMode;
    }
}

// Each of the three curves drawn takes one off the count, from 3 to 0.
TEST_F(CurvePassTest, OneAxisPerCurveCountsTheAxesDownAsCurvesAreDrawn) {
    chart->kindFlags = 0x400;
    chart->leftYInUse = 3;
    ASSERT_EQ(draw(), 1);
    EXPECT_EQ(chart->leftYInUse, 0);
}

TEST_F(CurvePassTest, BarSizesTakeTheLargestValueOfRowsWithAYValue) {
    // Curve 1: bars sized by column 2 (width) and column 3 (depth).
    chart->curveCount = 1;
    ChartCurve& c = chart->slots[1];
    c.options = 0x04 | 0x1000;
    c.yColumn = 1;
    c.zColumn = 2;
    c.devXColumn = 3;
    // Row 1 offers width 4, row 2 offers 9 but has no Y value, and row 3 offers 2, so the maximum
    // is 4. The depths -1 and -3 leave no usable depth, and the curve's depth column is set to 0.
    setRow(chart.get(), 1, {1, 4, -1});
    setRow(chart.get(), 2, {kMissingValue, 9, -1});
    setRow(chart.get(), 3, {1, 2, -3});
    double width = 0, depth = 0;
    barSizeMaxima(chart.get(), &width, &depth);
    EXPECT_EQ(width, 4.0) << "row 2 has no Y value";
    EXPECT_EQ(c.zColumn, 2);
    EXPECT_EQ(c.devXColumn, 0) << "a depth column without a non-negative value is dropped";
}

} // namespace
