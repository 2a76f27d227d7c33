// The grid of a polar chart: angle ticks around the circle in each unit,
// labels placed beside their points, the radius axis of polar charts only,
// and a circle that ends whatever step it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "chart/render/polargrid.h"
#include "graph/model/recordlist.h"
#include "renderfixture.h"
#include "tests/chart/layout/textfixture.h"

namespace polargrid_test {

// Element ids by which the tests pick primitives out of the output. Tick lines and label texts
// share 30601, so a search has to name the primitive kind as well.
constexpr int16_t kMajorTicks = 30601; // and labels
constexpr int16_t kMinorTicks = 30701;
constexpr int16_t kRadialGrid = 10001;
constexpr int16_t kMinorGrid = 30501;

// The label style: font 0 of the test fonts, 10 pt.
ChartTextStyle angleLabelStyle() {
    ChartTextStyle style{};
    style.charStyle.size = 10000;
    style.charStyle.colour = ColourRecord{0, 0, 0, 255};
    style.charStyle.alignment = 1;
    // Integer arithmetic: 12700000 / 2880 gives 4409, the fraction dropped.
    style.charStyle.lineSpacing = 10000 * 1270 / 2880;
    return style;
}

// A polar chart centred at (5, 5) cm, radius 5 cm, with a visible angle
// axis: major ticks every `step` degrees, labels on, the radial grid on.
RenderChartPtr makeAngleChart(double step, int16_t mode = 0x02) {
    RenderChartPtr chart = makePolarChart();
    ChartAxis& a = chart->axes[0];
    a.valueMode = mode;
    a.majorStep = step;
    // No minor ticks by default. The test that wants them sets 1, which gives four of them beside
    // four major ticks.
    a.minorStep = 0;
    a.tickLength = 2000;
    a.minorTickLength = 1000;
    a.tickLine.width = 1;
    a.minorTickLine.width = 1;
    a.axisLine.width = 1;
    // Turns the radial grid on. The second tick set gets a line width but not this flag, so a test
    // of the minor grid has to set it itself.
    a.tickSets[0].flags = 0x01;
    a.tickSets[0].line.width = 1;
    a.tickSets[0].length = 0;
    a.tickSets[1].line.width = 1;
    a.labels.style = angleLabelStyle();
    // Has to follow the style assignment above, which overwrites the whole style and would reset
    // the flags to 0, leaving the chart without labels.
    a.labels.style.flags = 0x02;
    // Two decimals at most: 90 degrees in radians reads 1.57, while half of pi reads 0.5 and not
    // 0.50.
    a.labels.decimals = 2;
    a.labels.value = 1; // no trailing zeros
    a.labelOption = 0;
    a.labelDistance = 1000;
    chart->layoutMode = 0x02;
    return chart;
}

// Keeps the order of emission, which the tests rely on when they compare the i-th tick with the
// i-th angle. The elements can be moved out because the loop runs over a temporary vector.
std::vector<EmittedPrimitive> withId(const Chart* chart, int16_t id, uint32_t kind) {
    std::vector<EmittedPrimitive> out;
    for (EmittedPrimitive& p : drawnPrimitives(chart))
        if (p.elementId == id && p.kind == kind) out.push_back(std::move(p));
    return out;
}

// Reads the records themselves, since EmittedPrimitive carries no text. Record numbers start at 1,
// and the result keeps the order of emission.
std::vector<std::string> labelTexts(const Chart* chart) {
    std::vector<std::string> out;
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (primitiveKind(p) == primkind::text && p->elementId == kMajorTicks) out.emplace_back(primitiveText(p));
    }
    return out;
}

// The direction (degrees in 0..360) of the outer end of a radial line
// from the centre (50000, 50000).
double directionOf(const EmittedPrimitive& line) {
    // Takes the end farther from the centre, so the result does not depend on which end of the
    // line was stored first.
    const ChartPoint& far = std::hypot(line.points[0].x - 50000.0, line.points[0].y - 50000.0) >
                                    std::hypot(line.points[1].x - 50000.0, line.points[1].y - 50000.0)
                                ? line.points[0]
                                : line.points[1];
    double d = std::atan2(far.y - 50000.0, far.x - 50000.0) * 180.0 / std::numbers::pi;
    // atan2 yields -180..180, so -90 becomes 270. The small tolerance keeps a tick at 0 degrees
    // near 0: an end one unit below the centre line, 50000 units out, gives about -0.001 and must
    // not turn into 359.999.
    if (d < -0.01) d += 360.0;
    return d;
}

class PolarGrid : public ChartTextTest {};

TEST_F(PolarGrid, TwelveTicksOfThirtyDegreesAndNoneAtTheFullCircle) {
    RenderChartPtr chart = makeAngleChart(30);
    // Starts at minus infinity so that the check at the end can only pass once a label has raised
    // it. The value is in centimetres, while the primitives count 10000 units to the centimetre.
    double rightmost = -std::numeric_limits<double>::infinity();
    ASSERT_EQ(drawAngleTicks(chart.get(), &chart->axes[0], 1, 50000, &rightmost), 1);
    const std::vector<EmittedPrimitive> ticks = withId(chart.get(), kMajorTicks, primkind::line);
    ASSERT_EQ(ticks.size(), 12u);
    // Ticks come in the order 0, 30, ..., 330. A thirteenth at 360 would lie on the first and
    // print a second label there.
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(directionOf(ticks[i]), 30.0 * i, 0.01) << i;
    EXPECT_EQ(withId(chart.get(), kRadialGrid, primkind::line).size(), 12u);
    const std::vector<std::string> labels = labelTexts(chart.get());
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels.front(), "0");
    EXPECT_EQ(labels[1], "30");
    EXPECT_EQ(labels.back(), "330");
    EXPECT_GT(rightmost, 10.0); // the label at 0 degrees stands right of the circle
}

TEST_F(PolarGrid, ClockwiseTicksKeepPositiveLabels) {
    RenderChartPtr chart = makeAngleChart(90);
    // makePolarChart sets 1 here; -1 turns the direction of the ticks round while the labels go on
    // counting upwards.
    chart->axes[0].renderOption2 = -1;
    double rightmost = 0;
    ASSERT_EQ(drawAngleTicks(chart.get(), &chart->axes[0], 1, 50000, &rightmost), 1);
    const std::vector<EmittedPrimitive> ticks = withId(chart.get(), kMajorTicks, primkind::line);
    ASSERT_EQ(ticks.size(), 4u);
    // 0, then -90 (below the centre), -180, -270.
    EXPECT_NEAR(directionOf(ticks[1]), 270.0, 0.01);
    EXPECT_NEAR(directionOf(ticks[3]), 90.0, 0.01);
    EXPECT_EQ(labelTexts(chart.get()), (std::vector<std::string>{"0", "90", "180", "270"}));
}

TEST_F(PolarGrid, LabelsInEachUnit) {
    struct Case {
        const char* name;
        int16_t mode;
        int16_t powerNotation;
        double step;
        std::vector<std::string> labels;
    };
    // The step is in degrees whatever the unit: 90 degrees are 100 grads or 1.57 radians, and 45
    // degrees are 45 / 180 = 0.25 of pi. In the pi notation the factor 1 is left out ("Pi") and
    // zero stays a plain "0".
    const Case cases[] = {
        {"degrees", 0x02, 0, 90, {"0", "90", "180", "270"}},
        {"no unit bits read as degrees", 0x00, 0, 90, {"0", "90", "180", "270"}},
        {"grads", 0x10, 0, 90, {"0", "100", "200", "300"}},
        {"radians", 0x08, 0, 90, {"0", "1.57", "3.14", "4.71"}},
        {"multiples of pi",
         0x08,
         1,
         45,
         {"0", "0.25 * Pi", "0.5 * Pi", "0.75 * Pi", "Pi", "1.25 * Pi", "1.5 * Pi", "1.75 * Pi"}},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeAngleChart(c.step, c.mode);
        chart->axes[0].labels.exponentForm = c.powerNotation;
        double rightmost = 0;
        ASSERT_EQ(drawAngleTicks(chart.get(), &chart->axes[0], 1, 50000, &rightmost), 1) << c.name;
        EXPECT_EQ(labelTexts(chart.get()), c.labels) << c.name;
    }
}

// A label beside its point is centred on it in height: y = 50000 - 200 / 2 = 49900. On the right
// its left edge starts at the point, on the left it starts a full width earlier, 20000 - 400 =
// 19600. When the point is less than 60 units from the centre's x, the label is centred in width
// instead and sits a quarter of its height lower, at the bottom another half height.
TEST_F(PolarGrid, LabelsStandBesideTheirPointsAndCentredAtTopAndBottom) {
    struct Case {
        const char* name;
        int32_t px, py;
        int32_t x, y;
    };
    // Centre (50000, 50000), label 400 x 200.
    const Case cases[] = {
        {"right", 80000, 50000, 80000, 49900},
        {"left", 20000, 50000, 19600, 49900},
        {"top, within 60 of the centre's x", 50059, 80000, 50059 - 200, 80000 - 50},
        {"bottom: half a height lower", 49941, 20000, 49941 - 200, 20000 - 50 - 100},
        {"60 off the centre is beside", 50060, 80000, 50060, 79900},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makePolarChart();
        const ChartTextStyle style = angleLabelStyle();
        double rightmost = 0;
        placeAngleLabel(chart.get(), "L", &style, 50000, 50000, c.px, c.py, 400, 200, &rightmost);
        const std::vector<EmittedPrimitive> out = drawnPrimitives(chart.get());
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0].points[0].x, c.x) << c.name;
        EXPECT_EQ(out[0].points[0].y, c.y) << c.name;
        // The right edge of the label in centimetres; for the first case (80000 + 400) / 10000 =
        // 8.04.
        EXPECT_DOUBLE_EQ(rightmost, (c.x + 400) / 10000.0) << c.name;
    }
}

TEST_F(PolarGrid, TickLengthZeroDropsTicksAndMinorGridButNotRadialGridOrLabels) {
    for (int32_t length : {2000, 0}) {
        RenderChartPtr chart = makeAngleChart(90);
        ChartAxis& a = chart->axes[0];
        // Only the major length changes. The minor length stays at 1000, so the minor ticks and
        // their grid vanish through the major length alone.
        a.tickLength = length;
        a.minorStep = 1;
        a.tickSets[1].flags = 0x01;
        double rightmost = 0;
        ASSERT_EQ(drawAngleTicks(chart.get(), &a, 1, 50000, &rightmost), 1);
        const size_t ticks = length ? 4u : 0u;
        EXPECT_EQ(withId(chart.get(), kMajorTicks, primkind::line).size(), ticks) << length;
        EXPECT_EQ(withId(chart.get(), kMinorTicks, primkind::line).size(), ticks) << length;
        EXPECT_EQ(withId(chart.get(), kMinorGrid, primkind::line).size(), ticks) << length;
        EXPECT_EQ(withId(chart.get(), kRadialGrid, primkind::line).size(), 4u) << length;
        EXPECT_EQ(labelTexts(chart.get()).size(), 4u) << length;
    }
}

TEST_F(PolarGrid, TheCircleEndsWhateverTheStep) {
    struct Case {
        const char* name;
        double step;
        size_t ticks;
    };
    // The tick at 0 is drawn before the step is looked at, so even a step that cannot advance
    // leaves one. A step of 1e-9 would need 3.6e11 ticks for the circle and is stopped by
    // kMaxAngleTicks; with 1e6 the second tick already lies past 360.
    const Case cases[] = {
        {"a step of 0 does not advance", 0.0, 1},
        {"NaN does not advance", std::numeric_limits<double>::quiet_NaN(), 1},
        {"a tiny step stops at the tick limit", 1e-9, static_cast<size_t>(kMaxAngleTicks)},
        {"a step beyond the circle", 1e6, 1},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeAngleChart(c.step);
        chart->axes[0].labels.style.flags = 0; // no labels: the ticks alone
        chart->axes[0].tickSets[0].flags = 0;
        double rightmost = 0;
        ASSERT_EQ(drawAngleTicks(chart.get(), &chart->axes[0], 1, 50000, &rightmost), 1) << c.name;
        EXPECT_EQ(withId(chart.get(), kMajorTicks, primkind::line).size(), c.ticks) << c.name;
    }
}

TEST_F(PolarGrid, OnlyPolarChartsGetARadiusAxis) {
    for (int16_t mode : {0x01, 0x02, 0x04, 0x08, 0x10}) {
        RenderChartPtr chart = makeAngleChart(90);
        chart->layoutMode = mode;
        ChartAxis& r = chart->axes[3];
        r.valueMode = mode;
        r.axisLine.width = 1;
        r.tickLine.width = 1;
        r.tickLength = 1000;
        r.majorStep = 2;
        r.flags |= 0x04;
        drawPolarRadiusAxis(&r, 4, chart.get());
        // Compares both ways: 0x01, the mode of the Cartesian fixture, must draw nothing, and the
        // four other modes must draw something.
        EXPECT_EQ(drawnPrimitives(chart.get()).empty(), mode == 0x01) << mode;
        EXPECT_EQ(r.flags & 0x04, 0x04u) << "the mirrored flag is put back";
    }
}

TEST_F(PolarGrid, TheWholeGridEndsWithTheOuterCircle) {
    RenderChartPtr chart = makeAngleChart(90);
    drawPolarGrid(&chart->axes[3], 4, &chart->axes[0], 1, chart.get());
    const std::vector<EmittedPrimitive> out = drawnPrimitives(chart.get());
    ASSERT_FALSE(out.empty());
    // Drawn last, the circle lies over the ends of the grid lines.
    EXPECT_EQ(out.back().kind, primkind::ellipse);
    EXPECT_EQ(out.back().elementId, 1);
    // The shapes-only box of the angle axis is the square around the circle.
    const ExtentBox& square = chart->axes[0].itemExtent;
    EXPECT_EQ(square.minX, 0);
    EXPECT_EQ(square.maxX, 100000);
    EXPECT_EQ(square.minY, 0);
    EXPECT_EQ(square.maxY, 100000);
}

} // namespace polargrid_test
