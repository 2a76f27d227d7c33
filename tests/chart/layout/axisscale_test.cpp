// Axis scale check, scale factor, plot rectangle and axis chains.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/layout/axisscale.h"
#include "chart/layout/layouterror.h"
#include "chart/model/chart.h"
#include "layoutfixture.h"
#include "tests/support/messagebox_double.h"

namespace {

// Every bit of the 0x780000 group is set next to an unrelated bit, 0x0008. A reset must clear the
// group and leave 0x0008 alone, which a test with only one of them could not tell apart.
ChartAxis axisWith(int16_t transform, double minimum, double maximum, double length = 10.0) {
    ChartAxis axis{};
    axis.scaleTransform = transform;
    axis.minimum = minimum;
    axis.maximum = maximum;
    axis.length = length;
    axis.flags = 0x780000 | 0x0008;
    return axis;
}

TEST(CheckAxisScale, ResetsWhatTheTransformCannotShow) {
    struct Case {
        int16_t transform;
        double minimum, maximum;
        bool kept;
    };
    // A zero or negative limit at either end causes the reset in the rows for 1, 3, 4 and 5:
    // transform 3 fails on 0..100 as well as on 1..0. Transforms 0 and -1 keep -5..5, and a NaN
    // minimum under transform 2 is no reason for a reset.
    const Case cases[] = {
        {3, 0.1, 100, true}, {3, 0, 100, false}, {3, -1, 100, false}, {3, 1, 0, false},  {1, 1, -1, false},
        {4, -10, -1, false}, {4, 1, 10, true},   {4, 1, 0, false},    {5, 0, 10, false}, {5, 0.5, 3, true},
        {0, -5, 5, true},    {-1, -5, 5, true},  {2, NAN, 8, true},
    };
    for (const Case& c : cases) {
        // Without this, a message from an earlier row would spoil the exact counts checked below.
        clearShownMessages();
        ChartAxis axis = axisWith(c.transform, c.minimum, c.maximum);
        checkAxisScale(&axis, "L Y");
        EXPECT_EQ(axis.scaleTransform, c.kept ? c.transform : 0) << c.transform << " " << c.minimum;
        EXPECT_EQ(axis.flags, c.kept ? 0x780008u : 0x0008u);
        const std::vector<ShownMessage>& shown = shownMessages();
        if (c.kept) {
            EXPECT_TRUE(shown.empty());
        } else {
            // The ASSERT forms leave the test before shown[0] or args[0] could be read from an
            // empty vector.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].id, 0x0EA10158u);
            EXPECT_EQ(shown[0].beep, 1);
            ASSERT_EQ(shown[0].args.size(), 1u);
            EXPECT_EQ(shown[0].args[0], "L Y");
        }
    }
}

TEST(ComputeAxisScale, FactorSignAndResetWithoutMessage) {
    struct Case {
        int16_t transform;
        double minimum, maximum, length, factor;
        int16_t result;
    };
    // The factor is the length divided by the transformed span, so a reversed axis gets a negative
    // one: 10 / (0 - 5) = -2. Transform 3 takes decades, 12 / (3 - 0) = 4, and transform 4
    // reciprocals, 5 / (1/2 - 1/1) = -10. In the row 3, 0, 5 the minimum has no logarithm, so the
    // result is 0 and the factor the linear 10 / 5 = 2.
    const Case cases[] = {
        {0, 0, 5, 10, 2, 1}, {0, 5, 0, 10, -2, 1}, {3, 1, 1000, 12, 4, 1}, {3, 0, 5, 10, 2, 0}, {4, 1, 2, 5, -10, 1},
    };
    for (const Case& c : cases) {
        clearShownMessages();
        ChartAxis axis = axisWith(c.transform, c.minimum, c.maximum, c.length);
        EXPECT_EQ(computeAxisScale(&axis), c.result);
        EXPECT_NEAR(axis.scaleFactor, c.factor, 1e-12);
        EXPECT_TRUE(shownMessages().empty());
    }
    // Equal limits leave a span of 0 to divide the length by, which must end in an exception and
    // not in an infinite factor.
    ChartAxis flat = axisWith(0, 3, 3);
    EXPECT_THROW(computeAxisScale(&flat), ChartLayoutError);
}

TEST(SetAxisEndCoords, PlotRectangleInDrawingUnits) {
    ChartPtr chart = makeChart(1, 1);
    ChartAxis& vertical = chart->axes[3];
    ChartAxis& horizontal = chart->axes[0];
    vertical.originX = 2;
    vertical.originY = 3;
    vertical.length = 8;
    horizontal.originX = 2;
    horizontal.originY = 3;
    horizontal.length = 12;
    setAxisEndCoords(chart.get(), &vertical, &horizontal);
    // Coordinates are scaled by 10000 and stored as left, right, far y, origin y: 2, 2 + 12, 3 + 8
    // and 3. Each axis supplies the extent in its own direction, so both calls must arrive at the
    // same rectangle.
    EXPECT_EQ(vertical.endPoints[0], 20000);
    EXPECT_EQ(vertical.endPoints[1], 140000);
    EXPECT_EQ(vertical.endPoints[2], 110000);
    EXPECT_EQ(vertical.endPoints[3], 30000);
    setAxisEndCoordsX(chart.get(), &horizontal, &vertical);
    EXPECT_EQ(std::vector<int32_t>(horizontal.endPoints, horizontal.endPoints + 4),
              (std::vector<int32_t>{20000, 140000, 110000, 30000}));
    // A polar angle axis: the rectangle around the centre.
    horizontal.valueMode = 0x02;
    // The origin (2, 3) is now the centre and the vertical length 8 the radius, which gives 2 - 8
    // = -6 and 3 - 8 = -5.
    setAxisEndCoords(chart.get(), &vertical, &horizontal);
    EXPECT_EQ(vertical.endPoints[0], -60000);
    EXPECT_EQ(vertical.endPoints[3], -50000);
    setAxisEndCoordsX(chart.get(), &horizontal, &vertical);
    EXPECT_EQ(horizontal.endPoints[0], -60000);
    EXPECT_EQ(horizontal.endPoints[3], -50000);
    ChartAxis& depth = chart->axes[19];
    depth.offset = 1.5;
    depth.length = 4;
    depth.originY = 3;
    // A marker in the fifth slot: the depth call may write only the first four. Those hold the
    // offset 1.5, then 1.5 - 4 = -2.5, then the vertical pair 11 and 3.
    depth.endPoints[4] = 77;
    setAxisEndCoordsZ(chart.get(), &depth, &vertical);
    EXPECT_EQ(std::vector<int32_t>(depth.endPoints, depth.endPoints + 5),
              (std::vector<int32_t>{15000, -25000, 110000, 30000, 77}));
    EXPECT_EQ(chart->stateFlags & 0x1000, 0u);
    // A length of 1e6 scales to about 1e10, beyond int32_t. The coordinate is held at 2147483600,
    // just under the largest int32_t, and bit 0x1000 of stateFlags records that this happened.
    vertical.length = 1e6;
    setAxisEndCoords(chart.get(), &vertical, &horizontal);
    EXPECT_EQ(vertical.endPoints[2], 2147483600);
    EXPECT_NE(chart->stateFlags & 0x1000, 0u);
}

TEST(CopyFlagBits, AnyBitSetsTheWholeMask) {
    uint32_t target = 0x100;
    const uint32_t source = 0x04;
    // The source has only 0x04 of the mask 0x0C, yet both mask bits are set in the target. Bit
    // 0x100 lies outside the mask and survives both calls.
    copyFlagBits(&target, &source, 0x0C);
    EXPECT_EQ(target, 0x10Cu);
    // Bit 0x01 is not in the mask, so the source counts as having none of it and both mask bits
    // are cleared.
    const uint32_t none = 0x01;
    copyFlagBits(&target, &none, 0x0C);
    EXPECT_EQ(target, 0x100u);
}

// Links the axes numbered in `numbers` into a chain, in order.
void linkChain(ChartAxis* axes, std::initializer_list<int16_t> numbers) {
    int16_t previous = -1;
    for (int16_t n : numbers) {
        axes[n - 1].chainPrevious = previous;
        // Links are axis numbers counted from 1, hence the index previous - 1. This replaces the
        // -1 written as chainNext on the pass before, so only the last axis keeps it as the end
        // mark.
        if (previous > 0) axes[previous - 1].chainNext = n;
        axes[n - 1].chainNext = -1;
        previous = n;
    }
}

TEST(AxisChain, AWalkReachesEveryMember) {
    ChartPtr chart = makeChart(1, 1);
    ChartAxis* axes = chart->axes;
    for (int i = 0; i < kChartAxisCount; ++i) axes[i].chainPrevious = axes[i].chainNext = -1;
    linkChain(axes, {4, 6, 7});
    // The walk starts in the middle, at axis 6, so it has to go back to 4 as well as on to 7. Axis
    // 5 lies between them in the array but is not linked and must stay untouched.
    setAxisChainFlags(axes, &axes[5], 0x08, 1);
    for (int n : {4, 6, 7}) EXPECT_EQ(axes[n - 1].flags2, 0x08u) << n;
    EXPECT_EQ(axes[4].flags2, 0u);
    // Starting at the last member, with 0 as the final argument, clears the bit along the whole
    // chain.
    setAxisChainFlags(axes, &axes[6], 0x08, 0);
    for (int n : {4, 6, 7}) EXPECT_EQ(axes[n - 1].flags2, 0u) << n;
    setAxisChainShift(axes, &axes[3], 500);
    for (int n : {4, 6, 7}) EXPECT_EQ(axes[n - 1].offsetValue, 500) << n;
    setAxisChainLayoutFlags(axes, &axes[5], 0x100, 1);
    for (int n : {4, 6, 7}) EXPECT_EQ(axes[n - 1].flags, 0x100u) << n;
}

TEST(AxisChain, LinksFromAFileCannotLoop) {
    ChartPtr chart = makeChart(1, 1);
    ChartAxis* axes = chart->axes;
    for (int i = 0; i < kChartAxisCount; ++i) axes[i].chainPrevious = axes[i].chainNext = -1;
    // A forward cycle 4 -> 6 -> 4: no chain, only the axis changes.
    axes[3].chainNext = 6;
    axes[5].chainNext = 4;
    setAxisChainFlags(axes, &axes[3], 0x08, 1);
    EXPECT_EQ(axes[3].flags2, 0x08u);
    EXPECT_EQ(axes[5].flags2, 0u);
    // A backward cycle and links outside 1..21.
    axes[3].chainNext = -1;
    axes[5].chainNext = -1;
    // Axes 8 and 9 name each other as predecessor, so a search for the head of the chain would
    // never finish. Only the axis passed in may change.
    axes[7].chainPrevious = 9;
    axes[8].chainPrevious = 8;
    setAxisChainShift(axes, &axes[7], 9);
    EXPECT_EQ(axes[7].offsetValue, 9);
    EXPECT_EQ(axes[8].offsetValue, 0);
    // Used as links, 300 and 0 would index axes[299] and axes[-1]; both must count as no link.
    axes[10].chainNext = 300;
    axes[10].chainPrevious = 0;
    setAxisChainShift(axes, &axes[10], 4);
    EXPECT_EQ(axes[10].offsetValue, 4);
    // Every axis in one chain of 21.
    for (int i = 0; i < kChartAxisCount; ++i) {
        // Index i holds axis number i + 1, so its predecessor is number i and its successor number
        // i + 2.
        axes[i].chainPrevious = static_cast<int16_t>(i == 0 ? -1 : i);
        axes[i].chainNext = static_cast<int16_t>(i == kChartAxisCount - 1 ? -1 : i + 2);
        axes[i].flags2 = 0;
    }
    // A chain of all 21 axes is the longest valid one, so a guard against loops must not cut it
    // short.
    setAxisChainFlags(axes, &axes[10], 0x01, 1);
    for (int i = 0; i < kChartAxisCount; ++i) EXPECT_EQ(axes[i].flags2, 1u) << i;
}

TEST(HasVisibleValueMarker, OnInsideAndDrawn) {
    // The limits run from 10 down to 0, so the inside test has to work on a reversed axis too.
    ChartAxis axis = axisWith(0, 10, 0);
    EXPECT_EQ(hasVisibleValueMarker(&axis), 0);
    // The third slot is used, so a search that stops at the first empty mark would miss it. Kind,
    // position and line width are then met one at a time, and the last change moves the mark
    // outside 0..10.
    axis.marks[2].kind = 1;
    axis.marks[2].position = 5;
    EXPECT_EQ(hasVisibleValueMarker(&axis), 0); // no line
    axis.marks[2].line.width = 1;
    EXPECT_EQ(hasVisibleValueMarker(&axis), 1);
    axis.marks[2].position = 11;
    EXPECT_EQ(hasVisibleValueMarker(&axis), 0);
}

} // namespace
