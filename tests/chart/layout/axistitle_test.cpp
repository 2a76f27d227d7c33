// Axis titles: where the title of a vertical axis stands for each title
// position on either side of the plot, the title of a horizontal axis, the
// depth pass, and a title that cannot be measured.
#include <gtest/gtest.h>

#include <string>

#include "chart/layout/axistitle.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "outputfixture.h"
#include "textfixture.h"

namespace {

// The title is measured once in SetUp, and the tests build their expected anchors from that width
// and height. A test that draws several titles replaces the chart before each one, because
// placed() expects a single primitive and reads it at index 1.
class AxisTitleTest : public ChartTextTest {
protected:
    ChartPtr chart = makeOutputChart();
    ChartAxis axis{};
    char title[16] = "Temperature";
    int32_t w = 0, h = 0;
    const int32_t g = 3510; // 10 pt x 0.0351 cm in drawing units

    void SetUp() override {
        ChartTextTest::SetUp();
        axis.placement = axisLeftY;
        axis.titleText = title;
        axis.titleStyle = textStyle(0, 10000);
        axis.offset = 0.2;
        // Width and height must be positive for the expected positions to tell the cases apart.
        // With w = 0, a title left of the axis line, centred on it or right of it would have the
        // same x.
        ASSERT_EQ(measureTextExtent(chart.get(), title, &axis.titleStyle, &w, &h, 1), 1);
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
    }
    struct Placed {
        int32_t x, y, z;
        int16_t angle;
    };
    // The anchor and angle of the one primitive emitted.
    Placed placed() {
        // EXPECT is used because this function returns a value; the ASSERT macros need a void
        // function.
        EXPECT_EQ(countPrimitives(chart.get()), 1);
        const ChartPrimitive* p = getPrimitive(chart.get(), 1);
        EXPECT_EQ(primitiveKind(p), primkind::text);
        EXPECT_STREQ(primitiveText(p), title);
        const ChartPoint* pt = primitivePoints(p);
        // The first point is the anchor; the z of the seventh point holds the angle, not a depth.
        return {pt[0].x, pt[0].y, pt[0].z, static_cast<int16_t>(pt[6].z)};
    }
};

TEST_F(AxisTitleTest, VerticalAxisPositions) {
    // Axis line at x = 20000 from y = 30000, 100000 long; labels 1500 from
    // the line and 6000 wide.
    const int32_t across = 20000, start = 30000, length = 100000, distance = -1500, extent = 6000;
    struct Case {
        int16_t position;
        bool far;
        int32_t x, y;
        int16_t angle;
    };
    // Positions 0, 1 and 5 stand beside the axis and turned, so w runs along it: the near x is
    // 20000 - 1500 - 6000 - 1755 = 10745, the far x 26255 + h. Positions 10 to 13 lie flat beyond
    // an end of the axis, at y = 133510 or 26490 - h, and there distance and extent do not count.
    const Case cases[] = {
        {0, false, across + distance - extent - g / 2, start + (length - w) / 2, 900},
        {1, false, across + distance - extent - g / 2, start, 900},
        {5, false, across + distance - extent - g / 2, start + length - w, 900},
        {0, true, across + distance + h + extent + g / 2, start + (length - w) / 2, 900},
        {10, false, across - w, start + g + length, 0},
        {10, true, across, start + g + length, 0},
        {11, false, across - w / 2, start + g + length, 0},
        {12, false, across - w, start - g - h, 0},
        {13, true, across - w / 2, start - g - h, 0},
    };
    for (const Case& c : cases) {
        chart = makeOutputChart();
        axis.titleOption = c.position;
        axis.flags = c.far ? 0x02 : 0;
        ASSERT_EQ(drawTitleForAxisAlongY(0, &axis, distance, extent, across, start, length, chart.get(), 0), 1);
        const Placed p = placed();
        EXPECT_EQ(p.x, c.x) << c.position << (c.far ? " far" : " near");
        EXPECT_EQ(p.y, c.y) << c.position << (c.far ? " far" : " near");
        EXPECT_EQ(p.z, 2000) << c.position;
        EXPECT_EQ(p.angle, c.angle) << c.position;
    }
}

TEST_F(AxisTitleTest, DepthPassRaisesOrLowersTheTitle) {
    // The tick length is odd on purpose of the arithmetic: the expected shift is 1000, not 1001.
    axis.tickLength = 1001;
    struct Case {
        int16_t orientation;
        uint32_t flags;
        int32_t z;
    };
    // The base 2000 is the z that a title has outside the depth pass. At orientation 90 the flag
    // 0x80 turns the shift of 1000 from up to down; at -90 the shift equals the distance of 700
    // given in the call.
    const Case cases[] = {{90, 0x80, 2000 - 1000}, {90, 0, 2000 + 1000}, {-90, 0, 2000 + 700}, {0, 0, 2000 + 5000}};
    for (const Case& c : cases) {
        chart = makeOutputChart();
        axis.flags = c.flags;
        ASSERT_EQ(drawTitleForAxisAlongY(c.orientation, &axis, 700, 0, 0, 0, 50000, chart.get(), 1), 1);
        EXPECT_EQ(placed().z, c.z) << c.orientation;
    }
}

TEST_F(AxisTitleTest, HorizontalAxis) {
    axis.placement = axisBottomX;
    const int32_t start = 20000, across = 30000, length = 150000, distance = -1500, extent = 4000;
    struct Case {
        int16_t position;
        uint32_t flags;
        uint32_t kind;
        int16_t depth;
        int32_t x, y;
    };
    // The near y is 30000 - 1500 - 1755 - h - 4000 = 22745 - h, the far y 34255. Kind bits 0x04
    // and 0x1000, and 0x09 but not 0x08 alone, lower the title by another 3510. The last row has
    // the far flag set but belongs to the depth pass, where the title is expected at the near y.
    const Case cases[] = {
        {0, 0, 0, 0, start + (length - w) / 2, distance + across - g / 2 - h - extent},
        {1, 0, 0, 0, start, distance + across - g / 2 - h - extent},
        {2, 0x02, 0, 0, start + length - w, distance + across + g / 2 + extent},
        {0, 0, 0x04, 0, start + (length - w) / 2, distance + across - g / 2 - h - extent - g},
        {0, 0, 0x1000, 0, start + (length - w) / 2, distance + across - g / 2 - h - extent - g},
        {0, 0, 0x08, 0, start + (length - w) / 2, distance + across - g / 2 - h - extent},
        {0, 0, 0x09, 0, start + (length - w) / 2, distance + across - g / 2 - h - extent - g},
        {0, 0x02, 0, 1, start + (length - w) / 2, distance + across - h - extent - g / 2},
    };
    for (const Case& c : cases) {
        chart = makeOutputChart();
        axis.titleOption = c.position;
        axis.flags = c.flags;
        // The kind belongs to the chart, not to the axis, so it has to be set again after each new
        // chart.
        chart->kindFlags = c.kind;
        ASSERT_EQ(drawTitleForAxisAlongX(0, &axis, distance, extent, start, across, length, chart.get(), c.depth), 1);
        const Placed p = placed();
        EXPECT_EQ(p.x, c.x) << c.position << " kind " << c.kind;
        EXPECT_EQ(p.y, c.y) << c.position << " kind " << c.kind;
        EXPECT_EQ(p.angle, 0);
    }
}

// The title stands in its box: the text takes the title style's frame line
// and background as its attributes (the text element draws them), not the
// line and fill of whatever was drawn before it, on either kind of axis.
TEST_F(AxisTitleTest, TheTitleCarriesTheFrameAndBackgroundOfItsBox) {
    axis.titleStyle.frame = LineStyleEntry{ColourRecord{0, 0, 255, 0}, 30, 0x0800};
    axis.titleStyle.background.kind = 1;
    axis.titleStyle.background.colour = ColourRecord{255, 255, 192, 0};
    // Colour, width and last value all differ from the frame above, so attributes left over from
    // an earlier element could not pass for the title's own.
    const LineStyleEntry before{ColourRecord{255, 0, 0, 0}, 100, 0x0810};
    const FillStyleEntry beforeFill{};
    for (int vertical = 0; vertical < 2; ++vertical) {
        chart = makeOutputChart();
        // Set on the new chart before drawing; attributes set on the previous chart would be gone
        // with it.
        setAttributes(chart.get(), &before, &beforeFill);
        axis.titleOption = 0;
        if (vertical)
            ASSERT_EQ(drawTitleForAxisAlongY(0, &axis, 0, 0, 0, 0, 50000, chart.get(), 0), 1);
        else
            ASSERT_EQ(drawTitleForAxisAlongX(0, &axis, 0, 0, 0, 0, 50000, chart.get(), 0), 1);
        // Called for its checks alone: one primitive, of kind text, with the title as its string.
        placed();
        const ChartPrimitive* p = getPrimitive(chart.get(), 1);
        // The addresses are compared, not the contents: the primitive points into the axis's title
        // style, so that style has to outlive the chart's output.
        EXPECT_EQ(p->attrRecord, &axis.titleStyle.frame) << vertical;
        EXPECT_EQ(p->attrData, &axis.titleStyle.background) << vertical;
    }
}

TEST_F(AxisTitleTest, ATitleThatCannotBeMeasuredLeavesNothing) {
    withoutContext();
    // Both functions must answer 0, add no primitive and leave the error state set on the chart.
    EXPECT_EQ(drawTitleForAxisAlongY(0, &axis, 0, 0, 0, 0, 50000, chart.get(), 0), 0);
    EXPECT_EQ(drawTitleForAxisAlongX(0, &axis, 0, 0, 0, 0, 50000, chart.get(), 0), 0);
    EXPECT_EQ(countPrimitives(chart.get()), 0);
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
}

} // namespace
