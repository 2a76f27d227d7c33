// Value mapping to drawing coordinates: linear, log and depth axes, points
// beyond the drawing range, polar angles and the way back to values.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/model/drawingcoord.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "framework/base/missingvalue.h"
#include "layoutfixture.h"

namespace {

// Checks the mapping functions against axes built by hand, so expected numbers follow from origin,
// minimum and factor alone. axisOf zeroes an axis, then gives it a span of 10 above its minimum
// and direction 1; each test sets just the origin, offset, box or angle unit it needs. Positions
// are expected in axis units or as integers 10000 times as large. The tests share no state, but
// within a test the output variables and reused axes carry over from one call to the next.
ChartAxis axisOf(int16_t number, int16_t transform, double minimum, double factor) {
    ChartAxis a{};
    a.placement = number;
    a.scaleTransform = transform;
    a.minimum = minimum;
    a.maximum = minimum + 10;
    a.scaleFactor = factor;
    a.renderOption2 = 1;
    return a;
}

TEST(ValueMapping, WorldPositionsAlongTheAxes) {
    ChartPtr chart = makeChart(1, 1);
    ChartAxis x = axisOf(1, 0, 0, 2);
    x.originX = 1.5;
    // 1.5 + (3 - 0) * 2 = 7.5, which is 75000 in drawing units.
    EXPECT_DOUBLE_EQ(axisWorldPosition(chart.get(), 3, &x), 7.5);
    EXPECT_EQ(mapAxisValue(chart.get(), 3, &x), 75000);
    ChartAxis y = axisOf(4, 3, 1, 5);
    y.originY = 2;
    // The log axis measures decades from its minimum: 2 + 5 * (log10(100) - log10(1)) = 12.
    EXPECT_DOUBLE_EQ(axisWorldPosition(chart.get(), 100, &y), 12);
    ChartAxis z = axisOf(20, 0, 0, 1);
    // Both origins are set to values that would show up in the result; the depth position comes
    // from the offset alone, 3 + 1 = 4.
    z.originX = 100;
    z.originY = 200;
    z.offset = 3;
    EXPECT_DOUBLE_EQ(axisWorldPosition(chart.get(), 1, &z), 4);
    EXPECT_EQ(axisWorldPosition(chart.get(), kMissingValue, &x), kMissingValue);
    EXPECT_EQ(mapAxisValue(chart.get(), kMissingValue, &x), kMaxDrawingCoord);
    // A missing value maps to the largest coordinate but must not count as an overflow.
    EXPECT_EQ(chart->stateFlags & chartstate::overflow, 0u);
}

TEST(ValueMapping, PointsBeyondTheRangeArePulledAlongTheirRay) {
    struct Case {
        double x, y, wantX, wantY;
    };
    // The coordinate out of range ends at 214748.36. The other is not reduced in proportion: 100
    // beside 300000 is expected as 600, while 0 stays 0.
    const Case cases[] = {
        {300000, 100, 214748.36, 600}, {100, 300000, 600, 214748.36}, {-300000, 0, -214748.36, 0},
        {0, 500000, 0, 214748.36},     {0, -500000, 0, -214748.36},
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        pullPointIntoRange(&x, &y);
        EXPECT_NEAR(x, c.wantX, 1e-9) << c.x << " " << c.y;
        EXPECT_NEAR(y, c.wantY, 1e-9) << c.x << " " << c.y;
    }
    // Through the pair mapping: the point lands on the drawing range.
    ChartPtr chart = makeChart(1, 1);
    ChartAxis x = axisOf(1, 0, 0, 1), y = axisOf(4, 0, 0, 1);
    int32_t px = 0, py = 0;
    EXPECT_EQ(mapPointToDrawing(chart.get(), 300000, 100, &px, &py, &x, &y, 0), 1);
    // 214748.36 * 10000 still fits an int32_t, whose maximum is 2147483647.
    EXPECT_EQ(px, 2147483600);
    EXPECT_EQ(py, 6000000);
}

TEST(ValueMapping, PairsMissingAndInsideTheBox) {
    ChartPtr chart = makeChart(1, 1);
    ChartAxis x = axisOf(1, 0, 0, 1), y = axisOf(4, 0, 0, 1);
    // The box spans 0 to 100000 across and 0 to 50000 upwards, and is set on the y axis only.
    y.endPoints[0] = 0;
    y.endPoints[1] = 100000;
    y.endPoints[2] = 50000;
    y.endPoints[3] = 0;
    // Recognizable start values show that a refused pair leaves both outputs untouched.
    int32_t px = 7, py = 8;
    EXPECT_EQ(mapPointToDrawing(chart.get(), kMissingValue, 1, &px, &py, &x, &y, 1), 0);
    EXPECT_EQ(px, 7);
    EXPECT_EQ(py, 8);
    // The border counts as inside.
    EXPECT_EQ(mapPointToDrawing(chart.get(), 10, 5, &px, &py, &x, &y, 1), 1);
    EXPECT_EQ(mapPointToDrawing(chart.get(), 10.0001, 5, &px, &py, &x, &y, 1), 0);
    // With the last argument 0 the box is not tested, so the same point is accepted.
    EXPECT_EQ(mapPointToDrawing(chart.get(), 10.0001, 5, &px, &py, &x, &y, 0), 1);
}

TEST(ValueMapping, PolarAngles) {
    ChartPtr chart = makeChart(1, 1);
    ChartAxis angle = axisOf(1, 0, 0, 1);
    angle.valueMode = 0x02; // degrees
    angle.originX = 5;
    angle.originY = 4;
    int32_t px = 0, py = 0;
    polarToDrawing(chart.get(), &px, &py, 20000, 90, &angle);
    EXPECT_EQ(px, 50000);
    EXPECT_EQ(py, 40000 + 20000);
    // Direction -1 with offset 900 tenths: 30 is drawn at 60 degrees.
    angle.renderOption2 = -1;
    angle.renderOption = 900;
    polarToDrawing(chart.get(), &px, &py, 20000, 30, &angle);
    EXPECT_EQ(px, 50000 + static_cast<int32_t>(20000 * std::cos(M_PI / 3)));
    // The product is truncated, not rounded: 17320.508 becomes 17320, so py is 57320.
    EXPECT_EQ(py, 40000 + static_cast<int32_t>(20000 * std::sin(M_PI / 3)));
    // Grads: 100 is upright.
    angle.renderOption2 = 1;
    angle.renderOption = 0;
    angle.valueMode = 0x10;
    polarToDrawing(chart.get(), &px, &py, 20000, 100, &angle);
    EXPECT_EQ(px, 50000);
    EXPECT_EQ(py, 60000);

    ChartAxis radius = axisOf(4, 0, 0, 1);
    // The radius axis starts at the centre's height, so radius 3 at angle 0 lies 30000 to the
    // right of it.
    radius.originY = 4;
    angle.valueMode = 0x02;
    EXPECT_EQ(mapPolarPoint(chart.get(), &px, &py, kMissingValue, 1, &angle, &radius, 0), 0);
    EXPECT_EQ(mapCurvePoint(chart.get(), &px, &py, 0, 3, &angle, &radius, 1), 1);
    EXPECT_EQ(px, 50000 + 30000);
    // Radius 11 exceeds the axis maximum of 10.
    EXPECT_EQ(mapCurvePoint(chart.get(), &px, &py, 0, 11, &angle, &radius, 1), 0);
}

TEST(ValueMapping, PositionsBackToValues) {
    ChartAxis a = axisOf(1, 0, 0, 3);
    double v = 0;
    EXPECT_EQ(axisPositionToValue(&a, 3, 1, &v), 1);
    // The exact comparison needs the result rounded to twelve decimals; a plain 1.0 / 3 would fail
    // it.
    EXPECT_EQ(v, 0.333333333333);
    struct Refused {
        int16_t transform;
        double minimum, position;
    };
    const Refused refused[] = {{3, 1, 1e-301}, {1, 1, -2}, {4, 1, 0}, {5, 0.5, 700}, {0, 0, kMissingValue}};
    for (const Refused& r : refused) {
        ChartAxis b = axisOf(1, r.transform, r.minimum, 1);
        EXPECT_EQ(axisPositionToValue(&b, 1, r.position, &v), 0) << r.transform;
        // A refusal still writes the output: it receives the axis minimum. On the first pass v
        // holds 0.333333333333 from above, so the change to 1 is visible.
        EXPECT_EQ(v, r.minimum);
    }
    ChartAxis log = axisOf(1, 3, 1, 1);
    EXPECT_EQ(axisPositionToValue(&log, 1, 2, &v), 1);
    EXPECT_DOUBLE_EQ(v, 100);
}

} // namespace
