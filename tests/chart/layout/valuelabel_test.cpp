// Value labels at curve points: the interval, the plot box, the label text
// (number, percent, date, text, combined), placement across and along the
// point upright and turned, the bar fit test, older charts' gap, the
// automatic angle, failures; and the geometry of stored text items.
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <string>

#include "chart/layout/chartgeometry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/markupbuild.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/layout/valuelabel.h"
#include "framework/base/memory.h"
#include "framework/resources/dateformat.h"
#include "graph/model/recordlist.h"
#include "outputfixture.h"
#include "tests/support/allocfail.h"
#include "textfixture.h"

namespace {

using namespace labeloption;

class ValueLabelTest : public ChartTextTest {
protected:
    ChartPtr chart = makeOutputChart(6, 1);
    ChartCurve* curve = nullptr;
    ChartAxis* axis = nullptr;
    ChartTextStyle style = textStyle(0, 10000);

    void SetUp() override {
        ChartTextTest::SetUp();
        chart->version = 80;
        curve = &chart->slots[1];
        curve->valueLabels = labelFormat(2);
        curve->valueLabels.style = style;
        curve->options3 = on | value | above;
        curve->labelCountdown = 1;
        curve->labelOffset = 500;
        axis = &chart->axes[axisLeftY - 1];
        axis->endPoints[0] = 0;      // left
        axis->endPoints[1] = 100000; // right
        axis->endPoints[2] = 100000; // top
        axis->endPoints[3] = 0;      // bottom
    }

    int16_t label(int32_t x, int32_t y, double v, uint32_t options = 0, int16_t combine = 0, const char* text = nullptr,
                  int32_t height = 0) {
        return drawValueLabel(chart.get(), x, y, 0, 0, height, axis, v, options, combine, text, style, curve);
    }
    const ChartPrimitive* last() { return getPrimitive(chart.get(), countPrimitives(chart.get())); }
    std::string lastText() { return primitiveText(last()); }
    // The width and height the label text measures.
    void sizeOf(const std::string& text, int32_t* w, int32_t* h) {
        ASSERT_EQ(measureTextExtent(chart.get(), text.c_str(), &style, w, h, 1), 1);
    }
    std::string numberText(double v) {
        char buffer[kNumberMarkupSize];
        formatNumberMarkup(buffer, v, curve->valueLabels, 1);
        return buffer;
    }
};

// A label drawn after its bar stands in the box of the curve's label style,
// not on the bar's fill, and the bar's attributes are current again after
// it.
TEST_F(ValueLabelTest, TheLabelTakesTheBoxOfTheCurvesLabelStyle) {
    const LineStyleEntry barLine = kTestLine;
    const FillStyleEntry barFill = kTestFill;
    setAttributes(chart.get(), &barLine, &barFill);
    ASSERT_EQ(label(50000, 50000, 1.5), 1);
    EXPECT_EQ(last()->attrRecord, &curve->valueLabels.style.frame);
    EXPECT_EQ(last()->attrData, &curve->valueLabels.style.background);
    EXPECT_EQ(chart->currentAttributes, &barLine);
    EXPECT_EQ(chart->currentAttributeData, &barFill);
}

TEST_F(ValueLabelTest, IntervalBorderAndSkippedPoints) {
    curve->labelSkip = 2;
    std::vector<int> labelled;
    for (int call = 1; call <= 8; ++call) {
        if (label(5000, 5000, call)) labelled.push_back(call);
    }
    EXPECT_EQ(labelled, (std::vector<int>{1, 4, 7}));

    // The countdown runs on: call 10 is the next labelled one.
    EXPECT_EQ(label(5000, 5000, 9.0), 0);
    EXPECT_EQ(label(5000, 5000, 10.0), 1);
    curve->labelSkip = 0;
    curve->labelCountdown = 1;
    // Points on the border keep their labels, points just outside lose them.
    EXPECT_EQ(label(100000, 0, 1.0), 1);
    EXPECT_EQ(label(0, 100000, 1.0), 1);
    EXPECT_EQ(label(100001, 50, 1.0), 0);
    EXPECT_EQ(label(50, -1, 1.0), 0);
    // Reversed clip boxes count in either order.
    std::swap(axis->endPoints[0], axis->endPoints[1]);
    EXPECT_EQ(label(100000, 0, 1.0), 1);

    const int32_t before = countPrimitives(chart.get());
    EXPECT_EQ(label(50, 50, kMissingValue), 0);
    EXPECT_EQ(label(50, 50, -kMissingValue), 0);
    EXPECT_EQ(label(50, 50, 1.0, on), 0); // neither value nor text
    curve->valueLabels.decimals = -1;     // labels switched off by the format
    EXPECT_EQ(label(50, 50, 1.0), 0);
    curve->valueLabels.decimals = 2;
    EXPECT_EQ(label(50, 50, 1.0, value | above), 0); // not on
    EXPECT_EQ(label(50, 50, 1.0, on | text), 0);     // a text label without text
    EXPECT_EQ(countPrimitives(chart.get()), before);
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
}

TEST_F(ValueLabelTest, LabelTexts) {
    ASSERT_EQ(label(5000, 5000, 12.5, on | value | percent), 1);
    EXPECT_EQ(lastText(), numberText(12.5) + "/sn/u0%");

    curve->valueLabels.prefix = const_cast<char*>("ca. ");
    curve->valueLabels.suffix = const_cast<char*>(" kg");
    char composed[2048];
    ASSERT_EQ(composeAffixedLabel(composed, sizeof composed, numberText(12.5).c_str(), curve->valueLabels, style), 1);
    ASSERT_EQ(label(5000, 5000, 12.5, on | value), 1);
    EXPECT_EQ(lastText(), std::string(composed));
    EXPECT_NE(lastText().find("ca. "), std::string::npos);

    // Combined: the text, "/sn/u0 ", then prefix, value and suffix.
    ASSERT_EQ(label(5000, 5000, 12.5, on | value | text, 0, "Jan"), 1);
    EXPECT_EQ(lastText(), "Jan/sn/u0 " + std::string(composed));
    ASSERT_EQ(label(5000, 5000, 12.5, on | text, 1, "Jan"), 1);
    EXPECT_EQ(lastText(), "Jan/sn/u0 " + std::string(composed));
    // The text alone.
    ASSERT_EQ(label(5000, 5000, 12.5, on | text, 0, "M\xE4rz"), 1);
    EXPECT_EQ(lastText(), "M\xE4rz");
    curve->valueLabels.prefix = nullptr;
    curve->valueLabels.suffix = nullptr;

    // A date axis writes the date with its slashes doubled.
    axis->dateFlags = 0x03;
    parseDateFormat(axis->dateTokens, "DD/MM/YYYY");
    ASSERT_EQ(label(5000, 5000, 0.0, on | value), 1);
    EXPECT_NE(lastText().find("//"), std::string::npos) << lastText();
}

TEST_F(ValueLabelTest, UprightPlacements) {
    int32_t w, h;
    const int32_t g = curve->labelOffset;
    const int32_t x = 40000, y = 30000;
    struct Case {
        uint32_t options;
        int32_t dx, dy; // of the lower left corner from (x, y), in w, h, g
    };
    sizeOf(numberText(3.0), &w, &h);
    const Case cases[] = {
        {above, -w / 2, g},
        {above2, -w / 2, g},
        {below, -w / 2, -(h + g)},
        {below2, -w / 2, -(h + g)},
        {centred, -w / 2, g - h / 2},
        {inside, -w / 2, g - h / 2},
        {0, -w / 2, 0},
        {above | left, -w / 2 - (w / 2 + g), g},
        {above | right, -w / 2 + g + w / 2, g},
        {atPlotBottom | above, -w / 2, -y + g},
        {atPlotTop, -w / 2, 100000 - h - g - y},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(label(x, y, 3.0, on | value | c.options), 1) << std::hex << c.options;
        const ChartPoint p0 = primitivePoints(last())[0];
        EXPECT_EQ(p0.x, x + c.dx) << std::hex << c.options;
        EXPECT_EQ(p0.y, y + c.dy) << std::hex << c.options;
        // The stored box is the measured size plus the emitter's margin.
        EXPECT_EQ(primitivePoints(last())[4].x, w + 7);
    }
}

TEST_F(ValueLabelTest, TurnedLabelsAndExchangedAxes) {
    int32_t w, h;
    sizeOf(numberText(3.0), &w, &h);
    const int32_t g = curve->labelOffset;
    curve->labelAngle = 900;
    ASSERT_EQ(label(40000, 30000, 3.0, on | value | above), 1);
    // Along the text direction (up) by g, then across by h/2: centred on x.
    ChartPoint p0 = primitivePoints(last())[0];
    EXPECT_EQ(p0.x, 40000 + h / 2);
    EXPECT_EQ(p0.y, 30000 + g);
    EXPECT_EQ(primitivePoints(last())[6].z, 900);
    ASSERT_EQ(label(40000, 30000, 3.0, on | value | below), 1);
    p0 = primitivePoints(last())[0];
    EXPECT_EQ(p0.x, 40000 + h / 2);
    EXPECT_EQ(p0.y, 30000 - g - w);

    // Exchanged axes turn upright labels by 900.
    curve->labelAngle = 0;
    chart->stateFlags |= chartstate::turned;
    ASSERT_EQ(label(40000, 30000, 3.0, on | value | above), 1);
    EXPECT_EQ(primitivePoints(last())[6].z, 900);
}

TEST_F(ValueLabelTest, BarFitDropsLabelsTallerThanTheBar) {
    int32_t w, h;
    sizeOf(numberText(3.0), &w, &h);
    const int32_t g = curve->labelOffset;
    const uint32_t below = on | value | labeloption::below | fitIntoBar;
    EXPECT_EQ(label(40000, 30000, 3.0, below, 0, nullptr, h + g - 1), 0);
    EXPECT_EQ(label(40000, 30000, 3.0, below, 0, nullptr, -(h + g - 1)), 0);
    EXPECT_EQ(label(40000, 30000, 3.0, below, 0, nullptr, h + g), 1);
    // Inside: centred on the point, within half the bar each way.
    curve->labelOffset = 0;
    const uint32_t within = on | value | inside | fitIntoBar;
    EXPECT_EQ(label(40000, 30000, 3.0, within, 0, nullptr, h - 2), 0);
    EXPECT_EQ(label(40000, 30000, 3.0, within, 0, nullptr, h + 2), 1);
    // Without the fit option a tall label stays.
    EXPECT_EQ(label(40000, 30000, 3.0, on | value | labeloption::below, 0, nullptr, 1), 1);
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
}

TEST_F(ValueLabelTest, OlderChartsTakeHalfTheFontHeightAsGap) {
    chart->version = 56;
    chart->templateCurve.options3 = on;
    ASSERT_EQ(label(40000, 30000, 3.0), 1);
    EXPECT_EQ(curve->labelOffset, 1755); // 10 pt x 0.0351 cm / 2
    EXPECT_EQ(chart->templateCurve.labelOffset, 1755);
    // Centred labels keep their gap.
    curve->labelOffset = 9;
    chart->templateCurve.labelOffset = 9;
    ASSERT_EQ(label(40000, 30000, 3.0, on | value | centred), 1);
    EXPECT_EQ(curve->labelOffset, 9);
    chart->version = 57;
    ASSERT_EQ(label(40000, 30000, 3.0), 1);
    EXPECT_EQ(curve->labelOffset, 9);
}

TEST_F(ValueLabelTest, FailuresSetTheErrorBitAndDropTheLabel) {
    curve->valueLabels.prefix = const_cast<char*>("p/");
    bool sawFailure = false;
    for (int n = 1; n < 200; ++n) {
        chart->stateFlags &= ~chartstate::error;
        const int32_t before = countPrimitives(chart.get());
        curve->labelCountdown = 1;
        failAllocation(n);
        const int16_t made = label(40000, 30000, 3.0, on | value | text, 0, "a/b");
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(made, 1);
            break;
        }
        sawFailure = true;
        EXPECT_EQ(made, 0) << n;
        EXPECT_TRUE(chart->stateFlags & chartstate::error) << n;
        EXPECT_EQ(countPrimitives(chart.get()), before) << n;
    }
    EXPECT_TRUE(sawFailure);
    curve->valueLabels.prefix = nullptr;
    // A failed measurement likewise.
    withoutContext();
    chart->stateFlags &= ~chartstate::error;
    curve->labelCountdown = 1;
    EXPECT_EQ(label(40000, 30000, 3.0), 0);
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
}

TEST_F(ValueLabelTest, ChooseLabelAngle) {
    ChartPtr big = makeChart(202, 1);
    ChartCurve* c = &big->slots[1];
    c->options3 = on | value | autoAngle;
    c->yColumn = 1;
    c->valueLabels = labelFormat(2);
    c->valueLabels.style = style;
    // Over 200 rows: 900 without measuring (there is nothing to measure on).
    withoutContext();
    chooseLabelAngle(100, big.get(), axis, c, 202, 1);
    EXPECT_EQ(c->labelAngle, 900);
    EXPECT_FALSE(big->stateFlags & chartstate::error);
    // 200 rows are measured: without a context that fails and keeps the angle.
    c->labelAngle = 0;
    chooseLabelAngle(100, big.get(), axis, c, 201, 1);
    EXPECT_EQ(c->labelAngle, 0);
    EXPECT_TRUE(big->stateFlags & chartstate::error);
    withTestContext();

    // Value labels: the longest text decides.
    for (int32_t row = 1; row <= 6; ++row) chart->dataStore.cells[row][1] = row == 4 ? 123456.0 : 1.0;
    curve->options3 = on | value | autoAngle;
    curve->yColumn = 1;
    int32_t w, h;
    sizeOf(numberText(123456.0), &w, &h);
    chooseLabelAngle(w, chart.get(), axis, curve, 1, 6);
    EXPECT_EQ(curve->labelAngle, 0);
    chooseLabelAngle(w - 1, chart.get(), axis, curve, 6, 1);
    EXPECT_EQ(curve->labelAngle, 900);
    // The interval widens the room.
    curve->labelSkip = 1;
    chooseLabelAngle((w + 1) / 2, chart.get(), axis, curve, 1, 6);
    EXPECT_EQ(curve->labelAngle, 0);
    curve->labelSkip = 0;

    // Text labels measure the row names.
    curve->options3 = on | text | autoAngle;
    sizeOf("r1", &w, &h);
    chooseLabelAngle(w, chart.get(), axis, curve, 1, 6);
    EXPECT_EQ(curve->labelAngle, 0);
    chooseLabelAngle(w - 1, chart.get(), axis, curve, 1, 6);
    EXPECT_EQ(curve->labelAngle, 900);
    // Not without the automatic angle, nor with exchanged axes.
    curve->labelAngle = 450;
    curve->options3 = on | text;
    chooseLabelAngle(1, chart.get(), axis, curve, 1, 6);
    EXPECT_EQ(curve->labelAngle, 450);
    curve->options3 = on | text | autoAngle;
    chart->stateFlags |= chartstate::turned;
    chooseLabelAngle(1, chart.get(), axis, curve, 1, 6);
    EXPECT_EQ(curve->labelAngle, 450);
}

TEST(TextItemGeometry, BoundsRotationsAndLargestItems) {
    int32_t maxX, minX, maxY, minY;
    rotatedBoxBounds(&maxX, &minX, &maxY, &minY, 100, 200, 1000, 300, 1.0, 0.0);
    EXPECT_EQ(minX, -200);
    EXPECT_EQ(maxX, 100);
    EXPECT_EQ(minY, 200);
    EXPECT_EQ(maxY, 1200);

    ItemRotation rotation{};
    initItemRotation(900, 1000, 1000, &rotation);
    int32_t x = 2000, y = 1000;
    rotateItemPoint(&x, &y, &rotation);
    // Turned by the rotation's sense: (dx, dy) = (1000, 0) goes to (0, -1000).
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 0);

    ChartPtr chart = makeOutputChart();
    ChartTextStyle style{};
    style.charStyle.size = 10000;
    ASSERT_EQ(emitText(chart.get(), 0, 0, 0, 300, 100, "a", &style.charStyle, 0, 0, nullptr), 1);
    ASSERT_EQ(emitText(chart.get(), 0, 0, 0, 100, 500, "b", &style.charStyle, 0, 0, nullptr), 1);
    int32_t maxW = 0, widest = 9, maxH = 0, highest = 9;
    findLargestTextItems(chart->primitives, primkind::text, 0, 0, 1, 2, &maxW, &widest, &maxH, &highest);
    EXPECT_EQ(widest, 1);
    EXPECT_EQ(maxW, 307);
    EXPECT_EQ(highest, 2);
    EXPECT_EQ(maxH, 507);
    maxW = 1000;
    findLargestTextItems(chart->primitives, primkind::text, 0, 0, 1, 2, &maxW, &widest, &maxH, &highest);
    EXPECT_EQ(widest, -1);
    findLargestTextItems(chart->primitives, primkind::text, 5, 1, 1, 2, &maxW, &widest, &maxH, &highest);
    EXPECT_EQ(highest, -1);

    auto* text = static_cast<ChartPrimitive*>(getRecord(chart->primitives, 1));
    initItemRotation(-900, 0, 0, &rotation);
    rotateItem(text, &rotation);
    EXPECT_EQ(primitivePoints(text)[6].z, 900);
    translateItemPoints(text, 10, -10);
    int32_t bx = -6000000, by = -6000000, sx = 6000000, sy = 6000000;
    getItemPointBounds(text, &bx, &by, &sx, &sy);
    EXPECT_EQ(sx, 10 - 107);
    EXPECT_EQ(bx, 10);
    EXPECT_EQ(sy, -10);
    EXPECT_EQ(by, 307 - 10);

    ChartAxis axis{};
    axis.minimum = 1;
    axis.maximum = 2;
    swapReversedAxisLimits(&axis);
    EXPECT_EQ(axis.minimum, 1);
    axis.flags = 0x40;
    swapReversedAxisLimits(&axis);
    EXPECT_EQ(axis.minimum, 2);
    EXPECT_EQ(axis.maximum, 1);
}

} // namespace
