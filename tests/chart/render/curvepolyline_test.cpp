// Curve polylines: the point limit of a primitive, gaps with and without
// the break flag, clipping at the plot box, polar subdivision and the outer
// circle, curve numbers that wrap, and bad data.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/layout/curvedata.h"
#include "chart/render/curvepolyline.h"
#include "framework/base/missingvalue.h"
#include "renderfixture.h"

namespace curvepolyline_test {

namespace {

constexpr double M = kMissingValue;

// A plot array of the values (element 0 the count).
std::vector<double> plotArray(const std::vector<double>& v) {
    std::vector<double> a = {static_cast<double>(v.size())};
    a.insert(a.end(), v.begin(), v.end());
    return a;
}

// Draws the given rows against axes 0 and 3 and passes on the result of drawCurvePolyline, which
// the tests expect to be 1 when there was something to draw and 0 when not. The point count is
// taken from x alone, so y must be at least as long.
int16_t draw(Chart* c, const std::vector<double>& x, const std::vector<double>& y, int16_t breakAtGaps,
             int32_t curve = 1) {
    const std::vector<double> ax = plotArray(x), ay = plotArray(y);
    return drawCurvePolyline(c, &c->axes[0], &c->axes[3], curve, ax.data(), ay.data(), static_cast<int32_t>(x.size()),
                             0, breakAtGaps);
}

TEST(CurvePolyline, LongCurvesSplitAt2038PointsSharingAPoint) {
    RenderChartPtr chart = makeRenderChart();
    std::vector<double> x, y;
    // X runs from 0 to 9.998 and Y stays between 4 and 6, so the curve never leaves the plot box
    // and only the point limit can split it.
    for (int i = 0; i < 5000; ++i) {
        x.push_back(i * 10.0 / 5000);
        y.push_back(5 + std::sin(i * 0.01));
    }
    EXPECT_EQ(draw(chart.get(), x, y, 1), 1);
    const std::vector<EmittedPrimitive> lines = emittedPrimitives(chart.get());
    ASSERT_EQ(lines.size(), 3u);
    // The sizes add up to 5002, which is the 5000 rows plus the two points repeated where one line
    // ends and the next begins. Without the repeats there would be a visible hole at each split.
    EXPECT_EQ(lines[0].points.size(), 2037u);
    EXPECT_EQ(lines[1].points.size(), 2038u);
    EXPECT_EQ(lines[2].points.size(), 927u);
    EXPECT_EQ(lines[1].points.front().x, lines[0].points.back().x);
    EXPECT_EQ(lines[2].points.front().y, lines[1].points.back().y);
    EXPECT_EQ(lines[0].kind, primkind::polygon);
    EXPECT_EQ(lines[0].drawFlags & 0x08, 0);
    EXPECT_EQ(chart->slots[1].legendSymbolWord & legendsample::lineDrawn, 1u);
}

TEST(CurvePolyline, GapsBreakTheLineOnlyWithTheBreakFlag) {
    RenderChartPtr broken = makeRenderChart();
    // Each valid row is cut off from the other, so two primitives of one point are emitted. They
    // count as emitted but not as drawn, and the call still returns 1.
    EXPECT_EQ(draw(broken.get(), {1, 2, 3}, {1, M, 3}, 1), 1);
    const std::vector<EmittedPrimitive> b = emittedPrimitives(broken.get());
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].points.size(), 1u);
    EXPECT_EQ(b[1].points.size(), 1u);
    EXPECT_TRUE(drawnPrimitives(broken.get()).empty());

    RenderChartPtr joined = makeRenderChart();
    // Without the flag the missing row is skipped and its neighbours are joined, from (1, 1) to
    // (3, 3) at 10000 drawing units a unit.
    EXPECT_EQ(draw(joined.get(), {1, 2, 3}, {1, M, 3}, 0), 1);
    const std::vector<EmittedPrimitive> j = drawnPrimitives(joined.get());
    ASSERT_EQ(j.size(), 1u);
    ASSERT_EQ(j[0].points.size(), 2u);
    EXPECT_EQ(j[0].points[0].x, 10000);
    EXPECT_EQ(j[0].points[1].y, 30000);
}

TEST(CurvePolyline, LeavingAndReenteringGivesTwoLines) {
    RenderChartPtr chart = makeRenderChart();
    // The line from (2, 5) to (3, 15) meets the top of the box, Y 10, at X 2.5, and the way back
    // down meets it at X 3.5. These crossings become the end of the first line and the start of
    // the second.
    draw(chart.get(), {1, 2, 3, 4, 5}, {5, 5, 15, 5, 5}, 1);
    const std::vector<EmittedPrimitive> lines = drawnPrimitives(chart.get());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points.back().y, 100000);
    EXPECT_EQ(lines[0].points.back().x, 25000);
    EXPECT_EQ(lines[1].points.front().x, 35000);
    EXPECT_EQ(lines[1].points.front().y, 100000);
    EXPECT_EQ(lines[1].points.back().x, 50000);
}

TEST(CurvePolyline, PolarSegmentsFollowTheCircle) {
    // Radius 4 (2 cm from the centre): the chord from 0 to 77.36 degrees
    // is 2.5 cm long (30 steps); 11.48 degrees make 0.4 cm (one step).
    struct Case {
        double angle;
        size_t points;
    };
    // The extra 0.01 degrees keeps the chord just above 2.5 cm in spite of rounding. The expected
    // points are the steps plus one.
    const Case cases[] = {{2 * std::asin(2.5 / 4) * 180 / M_PI + 0.01, 31}, {11.48, 2}};
    for (const Case& k : cases) {
        RenderChartPtr chart = makePolarChart();
        EXPECT_EQ(draw(chart.get(), {0, k.angle}, {4, 4}, 1), 1);
        const std::vector<EmittedPrimitive> lines = drawnPrimitives(chart.get());
        ASSERT_EQ(lines.size(), 1u) << k.angle;
        EXPECT_EQ(lines[0].points.size(), k.points) << k.angle;
        for (const ChartPoint& p : lines[0].points)
            EXPECT_NEAR(std::hypot(p.x - 50000.0, p.y - 50000.0), 20000, 2) << k.angle;
    }
}

TEST(CurvePolyline, BeyondTheOuterCircleClampedOrBroken) {
    // Radius values 4, 14, 4 at 0, 20, 40 degrees: the middle lies beyond
    // the circle of radius value 10 (5 cm).
    RenderChartPtr clamped = makePolarChart();
    clamped->slots[1].options |= curveoption::polarClamp;
    draw(clamped.get(), {0, 20, 40}, {4, 14, 4}, 1);
    const std::vector<EmittedPrimitive> c = drawnPrimitives(clamped.get());
    ASSERT_EQ(c.size(), 1u);
    double farthest = 0;
    for (const ChartPoint& p : c[0].points) farthest = std::max(farthest, std::hypot(p.x - 50000.0, p.y - 50000.0));
    // Unclamped, the radius value 14 would lie 70000 units out.
    EXPECT_NEAR(farthest, 50000, 2);
    EXPECT_EQ(clamped->slots[1].legendSymbolWord & legendsample::polarClamped, legendsample::polarClamped);

    RenderChartPtr broken = makePolarChart();
    draw(broken.get(), {0, 20, 40}, {4, 14, 4}, 1);
    const std::vector<EmittedPrimitive> b = drawnPrimitives(broken.get());
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(broken->slots[1].legendSymbolWord & legendsample::polarClamped, 0u);
    // The first line ends where the radius passes the circle; the last
    // starts there again.
    const ChartPoint end = b.front().points.back();
    EXPECT_LE(std::hypot(end.x - 50000.0, end.y - 50000.0), 50000);
    // Index 1 is the point after the start of the last line.
    const ChartPoint& secondLast = b.back().points[1];
    EXPECT_LE(std::hypot(secondLast.x - 50000.0, secondLast.y - 50000.0), 50000);
}

TEST(CurvePolyline, PolarLinesKeepThePointLimit) {
    RenderChartPtr chart = makePolarChart();
    std::vector<double> x, y;
    // The rows lie 0.072 degrees apart at a constant radius inside the outer circle, so neither
    // gaps nor the circle break the line.
    for (int i = 0; i < 5000; ++i) {
        x.push_back(i * 360.0 / 5000);
        y.push_back(6);
    }
    EXPECT_EQ(draw(chart.get(), x, y, 1), 1);
    const std::vector<EmittedPrimitive> lines = drawnPrimitives(chart.get());
    // 4999 segments of two points make 9998 points, which do not fit into four primitives of 2038.
    ASSERT_GE(lines.size(), 5u); // two points a segment
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].points.size(), 2038u) << i;
        if (i > 0) {
            EXPECT_EQ(lines[i].points.front().x, lines[i - 1].points.back().x) << i;
        }
    }
}

TEST(CurvePolyline, CurveNumbersWrapAndBadDataDrawsNothing) {
    // Numbers run from 1 to 32 and start over, so a multiple of 32 gives 32 and not 0. Negative
    // numbers count back through the same cycle, where a plain C++ remainder would stay negative.
    EXPECT_EQ(wrapCurveNumber(33), 1);
    EXPECT_EQ(wrapCurveNumber(64), 32);
    EXPECT_EQ(wrapCurveNumber(65), 1);
    EXPECT_EQ(wrapCurveNumber(-1), 31);
    RenderChartPtr chart = makeRenderChart();
    // Curve 33 must leave its mark in slot 1, the slot of the wrapped number.
    EXPECT_EQ(draw(chart.get(), {1, 2}, {3, 4}, 1, 33), 1);
    EXPECT_EQ(chart->slots[1].legendSymbolWord & legendsample::lineDrawn, 1u);
    RenderChartPtr empty = makeRenderChart();
    EXPECT_EQ(draw(empty.get(), {}, {}, 1), 0);
    // Joining across gaps does not help when no row has a value.
    EXPECT_EQ(draw(empty.get(), {M, M}, {M, M}, 0), 0);
    EXPECT_EQ(draw(empty.get(), {5, 5, 5}, {1, 2, 3}, 0), 1); // X all equal: a vertical line
    // Each row has one NaN, so neither makes a complete point.
    EXPECT_EQ(draw(empty.get(), {std::nan(""), 1}, {1, std::nan("")}, 0), 0);
    RenderChartPtr polar = makePolarChart();
    // Only the middle row has both an angle and a radius, and that radius is negative; the huge
    // radius is paired with a missing angle.
    EXPECT_EQ(draw(polar.get(), {M, 10, M}, {M, -5, 1e308}, 1), 0);
}

TEST(CurvePolyline, ClampToAxisType) {
    // Type 3 replaces a value that is too low by the third argument, while type 4 uses 1e-300
    // whatever that argument is. In double arithmetic 1.0 - 1e-300 is exactly 1.0, so type 5 is
    // expected to bring 2 down to 1. Type 0 leaves the value alone.
    EXPECT_EQ(clampToAxisType(3, -2, 0.1), 0.1);
    EXPECT_EQ(clampToAxisType(3, 0.5, 0.1), 0.5);
    EXPECT_EQ(clampToAxisType(4, 0, 0.1), 1e-300);
    EXPECT_EQ(clampToAxisType(5, 2, 0.1), 1.0 - 1e-300);
    EXPECT_EQ(clampToAxisType(0, -2, 0.1), -2);
}

} // namespace

} // namespace curvepolyline_test
