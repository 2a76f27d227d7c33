// Scaling axis lengths along chains, one axis by a resize, and the
// saturating integer scaling that every stored size goes through.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "chart/model/axisscaling.h"
#include "chart/model/chart.h"
#include "chart/model/scaledvalues.h"
#include "chartfixture.h"

namespace {

// Each test builds a chart, sets the axis links, flags and sizes it needs directly, runs a scaling
// function and compares the axes with values saved beforehand or worked out from a table. The
// kAxisScaledInPass bit in flags2 ties the functions together: scaleAxisChain and scaleAxisLength
// leave it on what they scaled, while scaleAxisLengths has cleared it by the time it returns.
// Cases in a table each get a chart of their own, so marks and lengths from one cannot leak into
// the next.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Axes 6 to 8 chained as 6 -> 7 -> 8 at the left side (placement 4).
void chainSixToEight(Chart* chart) {
    // Axis numbers count from 1 and array slots from 0, hence n - 1 throughout. Each axis gets its
    // own length and start, so a value written to the wrong axis shows up.
    for (int n : {6, 7, 8}) {
        ChartAxis& axis = chart->axes[n - 1];
        axis.placement = 4;
        axis.length = n;
        axis.chainGap = 0.5;
        axis.originX = 1.0;
        axis.originY = 2.0 * n;
    }
    // Links hold axis numbers, not array indices, and both directions are set. The outer links,
    // before axis 6 and after axis 8, stay as the new chart has them.
    chart->axes[5].chainNext = 7;
    chart->axes[6].chainPrevious = 6;
    chart->axes[6].chainNext = 8;
    chart->axes[7].chainPrevious = 7;
}

// A computed chart with the flags that decide which axes it plots against.
Chart* newChartWith(uint32_t stateFlags, uint32_t kindFlags, int16_t layoutMode) {
    Chart* chart = newComputedChart(1);
    // The flags are assigned rather than added, so a case depends on its own bits and not on those
    // of the new chart.
    chart->stateFlags = stateFlags;
    chart->kindFlags = kindFlags;
    chart->layoutMode = layoutMode;
    return chart;
}

ElementTransform scalingBy(double sx, double sy, int16_t scaleSizes) {
    ElementTransform t{};
    t.flags = 1;
    t.scaleSizes = scaleSizes;
    t.scaleX = sx;
    t.scaleY = sy;
    return t;
}

std::vector<unsigned char> bytesOf(const ChartAxis* axes) {
    // Comparing raw bytes catches a change in any field, marks included. The pointer must be to
    // the first axis, since kChartAxisCount axes are copied from it.
    std::vector<unsigned char> out(sizeof(ChartAxis) * kChartAxisCount);
    std::memcpy(out.data(), axes, out.size());
    return out;
}

TEST(ScaleAxisChain, EveryMemberScalesOnceAndMovesTowardsTheLastAxis) {
    struct Case {
        int n;
        int16_t steps;
    };
    // The result is not the number of axes scaled, which is three each time: it is 2 from the
    // middle axis, with a neighbour on both sides, and 1 from either end.
    for (const Case c : {Case{6, 1}, Case{7, 2}, Case{8, 1}}) {
        SCOPED_TRACE(c.n);
        Chart* chart = newDefaultChart();
        chainSixToEight(chart);
        EXPECT_EQ(scaleAxisChain(chart->axes, &chart->axes[c.n - 1], 0.5, 1), c.steps);
        // Axis 8 is the fixed point wherever the call started: axis 6 moves from 12 to 14, axis 7
        // from 14 to 15, and axis 8 stays at 16.
        for (int n : {6, 7, 8}) {
            const ChartAxis& axis = chart->axes[n - 1];
            EXPECT_DOUBLE_EQ(axis.length, 0.5 * n) << n;
            EXPECT_DOUBLE_EQ(axis.chainGap, 0.25) << n;
            // Starts move halfway towards the start of axis 8 (16 cm).
            EXPECT_DOUBLE_EQ(axis.originY, 16.0 + 0.5 * (2.0 * n - 16.0)) << n;
            EXPECT_DOUBLE_EQ(axis.originX, 1.0) << n;
            EXPECT_TRUE(axis.flags2 & kAxisScaledInPass) << n;
        }
        destroyChart(chart);
    }
}

TEST(ScaleAxisChain, AnAxisInNoChainOrInALoopIsLeftAlone) {
    Chart* chart = newDefaultChart();
    // The placement is the same as in the chained charts, so it is the lack of links that keeps
    // this axis out of a chain.
    chart->axes[5].placement = 4;
    const auto alone = bytesOf(chart->axes);
    EXPECT_EQ(scaleAxisChain(chart->axes, &chart->axes[5], 2.0, 0), 0);
    EXPECT_EQ(bytesOf(chart->axes), alone);
    // A loop read from a damaged file: 6 -> 7 -> 6.
    chart->axes[5].chainNext = 7;
    // The links agree in both directions, so a walk that merely followed them would never come to
    // an end.
    chart->axes[6].chainNext = 6;
    chart->axes[6].chainPrevious = 6;
    chart->axes[5].chainPrevious = 7;
    const auto looped = bytesOf(chart->axes);
    EXPECT_EQ(isAxisInChain(chart->axes, &chart->axes[5]), 0);
    EXPECT_EQ(scaleAxisChain(chart->axes, &chart->axes[5], 2.0, 0), 0);
    EXPECT_EQ(bytesOf(chart->axes), looped);
    // Links outside 1..21 end the chain there.
    chart->axes[5].chainNext = 22;
    // Axis 7 still names axis 6 as its neighbour, but that one-sided link does not put axis 6 in a
    // chain.
    chart->axes[5].chainPrevious = 0;
    EXPECT_EQ(isAxisInChain(chart->axes, &chart->axes[5]), 0);
    destroyChart(chart);
}

TEST(ScaleAxisLengths, SkipsTheExcludedChainAndTheAxesThatMayNotChange) {
    Chart* chart = newComputedChart(1);
    chainSixToEight(chart);
    ChartAxis* axes = chart->axes;
    // Both bits are cleared everywhere first, so that only axes 3 and 5 carry them below.
    for (ChartAxis& axis : chart->axes) axis.flags &= ~0x08002000u;
    axes[1].flags2 |= kAxisKeptInPlace; // axis 2
    axes[2].flags |= 0x08000000;        // axis 3: depth axis
    axes[4].flags |= 0x2000;            // axis 5: an x axis
    std::vector<double> lengths;
    for (const ChartAxis& axis : chart->axes) lengths.push_back(axis.length);

    // The excluded axis is 7, the middle of the chain, which must hold back 6 and 8 as well.
    scaleAxisLengths(axes, &axes[6], 2.0, 1, 0);
    for (int n = 1; n <= kChartAxisCount; ++n) {
        const bool scaled = n == 1 || n == 4 || n == 20 || n == 21;
        EXPECT_DOUBLE_EQ(axes[n - 1].length, lengths[n - 1] * (scaled ? 2.0 : 1.0)) << n;
        // A mark left behind would make a later pass skip the axis.
        EXPECT_FALSE(axes[n - 1].flags2 & kAxisScaledInPass) << n;
    }
    // Without an excluded axis the chain scales once as a whole; with
    // onlyFlagged only the x axes scale.
    scaleAxisLengths(axes, nullptr, 2.0, 0, 1);
    EXPECT_DOUBLE_EQ(axes[4].length, lengths[4] * 2.0);
    // This doubling comes from the first call; axis 1 lacks the 0x2000 bit, so the second call
    // leaves it alone.
    EXPECT_DOUBLE_EQ(axes[0].length, lengths[0] * 2.0);
    scaleAxisLengths(axes, nullptr, 0.5, 1, 0);
    // Scaling the chain again for each of its three members would give an eighth of the length
    // instead of half.
    for (int n : {6, 7, 8}) EXPECT_DOUBLE_EQ(axes[n - 1].length, lengths[n - 1] * 0.5) << n;
    destroyChart(chart);
}

TEST(ScaleAxisLengths, AFactorThatIsNoSizeChangesNothing) {
    for (double factor : {0.0, -1.0, kNaN, kInfinity, -kInfinity}) {
        SCOPED_TRACE(factor);
        Chart* chart = newComputedChart(1);
        chainSixToEight(chart);
        // The whole array is compared because a rejected factor must not leave marks either, not
        // just keep the lengths.
        const auto before = bytesOf(chart->axes);
        scaleAxisLengths(chart->axes, nullptr, factor, 0, 0);
        EXPECT_EQ(bytesOf(chart->axes), before);
        destroyChart(chart);
    }
}

TEST(ScaleAxisLength, XAndYAxesTakeTheirFactorAndATurnedChartExchangesThem) {
    struct Case {
        const char* what;
        uint32_t stateFlags;
        uint32_t kindFlags;
        int16_t layoutMode;
        int n;
        double expected; // factor applied to the length
    };
    // sx = 2, sy = 3.
    const Case cases[] = {
        {"x axis", 0, 0, 1, 1, 2.0},
        {"y axis", 0, 0, 1, 4, 3.0},
        {"turned x axis", 0x8000, 0, 1, 1, 3.0},
        {"turned y axis", 0x8000, 0, 1, 4, 2.0},
        {"axis 20 not plotted against", 0, 0, 1, 20, 1.0},
        {"axis 20 plotted against", 0, 0x4, 0x201, 20, 3.0},
        {"y axis when plotting against 20", 0, 0x4, 0x201, 4, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chart* chart = newChartWith(c.stateFlags, c.kindFlags, c.layoutMode);
        // Lengths follow the factors even with scaleSizes at 0. The factors differ from each other
        // and from 1, so an exchange or a skipped axis is visible.
        const ElementTransform t = scalingBy(2.0, 3.0, 0);
        ChartAxis& axis = chart->axes[c.n - 1];
        const double length = axis.length;
        scaleAxisLength(chart, &axis, t);
        EXPECT_DOUBLE_EQ(axis.length, length * c.expected);
        // An expected factor of 1 stands for an axis that was passed over, which must stay
        // unmarked.
        EXPECT_EQ((axis.flags2 & kAxisScaledInPass) != 0, c.expected != 1.0);
        // Marked axes are not scaled twice in one pass.
        scaleAxisLength(chart, &axis, t);
        EXPECT_DOUBLE_EQ(axis.length, length * c.expected);
        destroyChart(chart);
    }
}

TEST(ScaleAxisTexts, DistancesAcrossTheAxisFollowTheFactorAcrossIt) {
    struct Case {
        const char* what;
        uint32_t stateFlags;
        uint32_t kindFlags;
        int16_t layoutMode;
        int n;
        int16_t titleOption;
        double across; // factor of the tick length
        double extra;  // factor of extraValue
    };
    // sx = 2, sy = 4.
    const Case cases[] = {
        {"x axis", 0, 0, 1, 1, 0, 4.0, 4.0},
        {"turned x axis", 0x8000, 0, 1, 1, 0, 2.0, 2.0},
        {"y axis, title along it", 0, 0, 1, 4, 0, 2.0, 4.0},
        {"y axis, title across it", 0, 0, 1, 4, 10, 2.0, 2.0},
        {"axis 20 plotted against", 0, 0x4, 0x201, 20, 0, 2.0, 4.0},
        {"axis 20 not plotted against", 0, 0, 1, 20, 0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chart* chart = newChartWith(c.stateFlags, c.kindFlags, c.layoutMode);
        ChartAxis& axis = chart->axes[c.n - 1];
        // On the y axis, option 10 switches extraValue from sy to sx, while the tick length keeps
        // to sx.
        axis.titleOption = c.titleOption;
        // With whole factors the products are exact, for example 1001 * 4 = 4004, so these checks
        // do not depend on the rounding rule.
        axis.tickLength = 1001;
        axis.extraValue = 3001;
        axis.marks[2].size2 = 501;
        // Saved before the call, which changes the axis in place.
        const int16_t lineWidth = axis.axisLine.width;
        const int32_t labelSize = axis.labels.style.charStyle.size;
        scaleAxisTexts(nullptr, chart, &axis, {0, 0}, scalingBy(2.0, 4.0, 1));
        EXPECT_EQ(axis.tickLength, std::lround(1001 * c.across));
        EXPECT_EQ(axis.marks[2].size2, std::lround(501 * c.across));
        EXPECT_EQ(axis.extraValue, std::lround(3001 * c.extra));
        // Line widths by sx and label sizes by sy, whatever the direction.
        EXPECT_EQ(axis.axisLine.width, lineWidth * 2);
        // This holds for axis 20 too when it is not plotted against, although its distances then
        // keep their values.
        EXPECT_EQ(axis.labels.style.charStyle.size, labelSize * 4);
        destroyChart(chart);
    }
}

TEST(ScaledValues, IntegersSaturateAndANaNFactorKeepsTheValue) {
    // 2001 * 0.5 is 1000.5: rounding takes halves away from zero, to 1001 or -1001, and truncation
    // drops the fraction on either side of zero.
    EXPECT_EQ(scaleRounded(2001, 0.5), 1001);
    EXPECT_EQ(scaleRounded(-2001, 0.5), -1001);
    EXPECT_EQ(scaleTruncated(2001, 0.5), 1000);
    EXPECT_EQ(scaleTruncated(-2001, 0.5), -1000);
    EXPECT_EQ(scaleRounded(INT32_MAX, 2.0), INT32_MAX);
    EXPECT_EQ(scaleTruncated(INT32_MIN, 2.0), INT32_MIN);
    EXPECT_EQ(scaleTruncated(5, kInfinity), INT32_MAX);
    // The product 60000 does not fit 16 bits and would wrap to a negative width without the limit.
    EXPECT_EQ(scaleWidth(30000, 2.0), INT16_MAX);
    EXPECT_EQ(scaleWidth(-30000, 2.0), INT16_MIN);
    EXPECT_EQ(scaleRounded(77, kNaN), 77);
    EXPECT_EQ(scaleTruncated(77, kNaN), 77);
    EXPECT_EQ(shiftValue(INT32_MIN, -1), INT32_MIN);
    EXPECT_FALSE(isUsableScale(0.0));
    EXPECT_FALSE(isUsableScale(-0.5));
    EXPECT_FALSE(isUsableScale(kNaN));
    // Any tiny positive factor like this one still counts as a size; zero does not.
    EXPECT_TRUE(isUsableScale(1e-9));
}

} // namespace
