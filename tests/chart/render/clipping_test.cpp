// Clipping of segments, curve pushes, polygons and lines inside polygons.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "chart/render/clipping.h"
#include "renderfixture.h"
#include "tests/support/allocfail.h"

namespace {

// The y axis points up here, so top (10) is larger than bottom (0).
constexpr int32_t kBox[4] = {0, 100, 10, 0}; // left, right, top, bottom

TEST(Clipping, SegmentsAgainstTheBox) {
    struct Case {
        int32_t x1, y1, x2, y2;
        // Result codes as the table uses them: 0 means both ends were already inside, 1 that one
        // end moved, 2 that both moved, and 3 that nothing of the segment lies in the box.
        int16_t result;
        // Expected ends after the call. For result 3 they equal the input, so a rejected segment
        // must keep its coordinates.
        int32_t wx1, wy1, wx2, wy2;
    };
    const Case cases[] = {
        {-10, 5, 110, 5, 2, 0, 5, 100, 5},       // across, both ends moved
        {110, 5, -10, 5, 2, 100, 5, 0, 5},       // the same reversed
        {50, 5, 50, 20, 1, 50, 5, 50, 10},       // one end above the top
        {50, 20, 50, 5, 1, 50, 10, 50, 5},       // entering from above
        {0, 5, 100, 10, 0, 0, 5, 100, 10},       // ends on the border are inside
        {-10, 20, 110, 20, 3, -10, 20, 110, 20}, // above the box
        {-10, -5, -1, 30, 3, -10, -5, -1, 30},   // left of the box
        {50, -10, 50, 30, 2, 50, 0, 50, 10},     // vertical across
    };
    for (const Case& c : cases) {
        // The clipper moves the ends in place through pointers, so it gets copies and the table
        // stays constant.
        int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        EXPECT_EQ(clipSegmentToBox(&x1, &y1, &x2, &y2, kBox), c.result) << c.x1 << "," << c.y1;
        EXPECT_EQ(x1, c.wx1) << c.x1 << "," << c.y1;
        EXPECT_EQ(y1, c.wy1) << c.x1 << "," << c.y1;
        EXPECT_EQ(x2, c.wx2) << c.x1 << "," << c.y1;
        EXPECT_EQ(y2, c.wy2) << c.x1 << "," << c.y1;
    }
}

TEST(Clipping, CrossingsAndSmallHelpers) {
    int32_t cx = 0, cy = 0;
    // The return value names the edge that was hit: 1 top, 2 bottom, 4 right, and 0 when the
    // segment meets no edge.
    EXPECT_EQ(findBoxCrossing(&cx, &cy, 50, 5, 50, 50, kBox), 1);
    EXPECT_EQ(cy, 10);
    EXPECT_EQ(findBoxCrossing(&cx, &cy, 50, 5, 50, -50, kBox), 2);
    EXPECT_EQ(findBoxCrossing(&cx, &cy, 50, 5, 200, 5, kBox), 4);
    EXPECT_EQ(cx, 100);
    EXPECT_EQ(findBoxCrossing(&cx, &cy, 200, 50, 300, 50, kBox), 0);
    EXPECT_EQ(crossHorizontalEdge(&cx, &cy, 0, 0, 10, 10, 0, 10, 5), 1);
    EXPECT_EQ(cx, 5);
    // The diagonal reaches y 5 at x 5, but this edge only spans x 6 to 10, so there is no
    // crossing.
    EXPECT_EQ(crossHorizontalEdge(&cx, &cy, 0, 0, 10, 10, 6, 10, 5), 0);
    EXPECT_EQ(crossVerticalEdge(&cx, &cy, 0, 0, 10, 10, 0, 10, 3), 1);
    EXPECT_EQ(cy, 3);
    EXPECT_EQ(clampToRange(-5, 0, 10), 0);
    EXPECT_EQ(clampToRange(15, 0, 10), 10);
    EXPECT_EQ(clampToRange(5, 0, 10), 5);
    int32_t x = 0, y = 0;
    EXPECT_EQ(intersectSegments(&x, &y, 0, 0, 10, 10, 0, 10, 10, 0), 1);
    EXPECT_EQ(x, 5);
    // The carrying lines y = x and y = 5 - x meet at (2.5, 2.5), beyond the ends of both short
    // segments. The segment test therefore fails, while the line test on the same input succeeds.
    EXPECT_EQ(intersectSegments(&x, &y, 0, 0, 1, 1, 5, 0, 6, -1), 0);
    EXPECT_EQ(intersectLinesAt(&x, &y, 0, 0, 1, 1, 5, 0, 6, -1), 1);
}

TEST(Clipping, PushesStartANewLineWhereTheCurveReenters) {
    RenderChartPtr chart = makeRenderChart();
    Chart* c = chart.get();
    setAttributes(c, &c->slots[1].line2, nullptr);
    // In, out above, back in: the second line starts at the entry point.
    const int32_t path[][2] = {{10, 5}, {20, 5}, {30, 20}, {40, 20}, {50, 5}, {60, 5}};
    // State carried from one push to the next, telling whether the curve was last inside the box.
    // It must start at 0 and live outside the loop.
    int16_t inside = 0;
    int32_t px = path[0][0], py = path[0][1];
    for (const auto& p : path) {
        int32_t x = p[0], y = p[1];
        pushClipped(c, px, py, 0, &x, &y, 7, kBox, &inside);
        // The next segment starts from the original point, not from x and y, which were handed
        // over by pointer. Starting from a clipped point would change the slope and so the next
        // crossing.
        px = p[0];
        py = p[1];
    }
    // This last push comes before the primitives are read; its zero coordinates appear in neither
    // line.
    pushPolygonPoint(c, 0, 0, 0, 2);
    const std::vector<EmittedPrimitive> lines = drawnPrimitives(c);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].points.size(), 3u);
    EXPECT_EQ(lines[0].points[2].y, 10); // left at the top
    // From (20,5) to (30,20) the curve reaches y 10 at x 23.3 but y 11 at x 24, and 24 is what
    // gets stored.
    EXPECT_EQ(lines[0].points[2].x, 24); // crossing found one unit outside
    ASSERT_EQ(lines[1].points.size(), 3u);
    // Same rule on the way back: from (40,20) to (50,5) y 11 is met at x 46, while y 10 would give
    // 46.7.
    EXPECT_EQ(lines[1].points[0].x, 46); // entry point on the top
    EXPECT_EQ(lines[1].points[0].y, 10);
    EXPECT_EQ(lines[1].points[0].z, 7);
    EXPECT_EQ(lines[1].points[2].x, 60);
}

TEST(Clipping, PointInPolygonCountsAVertexOnce) {
    // A triangle whose apex lies on the vertical through the point.
    const int32_t triangle[] = {0, 0, 10, 10, 20, 0, 0, 0};
    // The size argument counts integers, two per vertex. The ray runs upwards from the point and
    // meets only the apex, which must count as one crossing, not one for each adjoining edge.
    EXPECT_EQ(pointInPolygon(triangle, 8, 10, 5), 1);
    EXPECT_EQ(pointInPolygon(triangle, 8, 10, -5), 0); // ray through the apex and the base
    EXPECT_EQ(pointInPolygon(triangle, 8, 30, 5), 0);
    EXPECT_EQ(pointInPolygon(triangle, 8, 5, 1), 1);
    // No closing edge is implied: below the open outline the ray meets one
    // edge only.
    EXPECT_EQ(pointInPolygon(triangle, 8, 5, -1), 0);
    const int32_t open[] = {0, 0, 10, 10, 20, 0};
    EXPECT_EQ(pointInPolygon(open, 6, 5, -1), 1);
}

TEST(Clipping, PointsOnALineAgreeWithPointInPolygon) {
    // Small random polygons (many vertices and edges on the test lines),
    // open and closed, on vertical and horizontal lines.
    std::mt19937 random(55);
    std::uniform_int_distribution<int32_t> coordinate(-3, 12);
    int64_t compared = 0, insideCount = 0;
    for (int round = 0; round < 20000; ++round) {
        // 2 to 13 vertices, so degenerate two-point outlines are covered too.
        const int32_t vertices = 2 + static_cast<int32_t>(random() % 12);
        std::vector<int32_t> polygon;
        for (int32_t v = 0; v < vertices; ++v) {
            polygon.push_back(coordinate(random));
            polygon.push_back(coordinate(random));
        }
        if (random() % 2) {
            polygon.push_back(polygon[0]);
            polygon.push_back(polygon[1]);
        }
        const auto count = static_cast<int32_t>(polygon.size());
        const int16_t vertical = static_cast<int16_t>(random() % 2);
        const int32_t level = coordinate(random);
        std::vector<int32_t> positions;
        // Runs past the vertex range of -3 to 12 on both sides, so each line also has points
        // clearly outside.
        for (int32_t p = -5; p <= 15; ++p) positions.push_back(p);
        positions.push_back(6000000);
        positions.push_back(6000001);
        std::vector<int16_t> inside(positions.size());
        ASSERT_EQ(testPointsOnLine(polygon.data(), count, vertical, level, positions.data(),
                                   static_cast<int32_t>(positions.size()), inside.data()),
                  1);
        for (size_t i = 0; i < positions.size(); ++i) {
            const int32_t x = vertical ? level : positions[i], y = vertical ? positions[i] : level;
            // The single-point test serves as the reference for the batch result.
            ASSERT_EQ(inside[i], pointInPolygon(polygon.data(), count, x, y))
                << "round " << round << " at " << x << "," << y << " " << ::testing::PrintToString(polygon);
            ++compared;
            insideCount += inside[i];
        }
    }
    // Guards against an empty success: with 23 positions in each of 20000 rounds, more than 23000
    // of the 460000 points must be inside, so two functions that always return 0 would not pass.
    EXPECT_GT(insideCount, compared / 20);
}

TEST(Clipping, LineInsideACShapedPolygonDrawsTheArmsOnly) {
    RenderChartPtr chart = makeRenderChart();
    Chart* c = chart.get();
    const LineStyleEntry line{{0, 0, 0, 0}, 1, 0x0800};
    setAttributeRecord(c, &line);
    // A C open to the right: arms at y 0..10 and 30..40, back at x 0..10.
    const int32_t shape[] = {0, 0, 50, 0, 50, 10, 10, 10, 10, 30, 50, 30, 50, 40, 0, 40, 0, 0};
    // The vertical at x 30 crosses the outline at y 0, 10, 30 and 40. Pairing these gives the two
    // arms and leaves the gap between them undrawn.
    int32_t x1 = 30, y1 = -10, x2 = 30, y2 = 50;
    EXPECT_EQ(drawLineInsidePolygon(c, &x1, &y1, &x2, &y2, shape, 18, 0), 1);
    const std::vector<EmittedPrimitive> lines = drawnPrimitives(c);
    ASSERT_EQ(lines.size(), 2u);
    // Orders the two ends, so the check does not depend on the direction in which a piece was
    // drawn.
    auto span = [](const EmittedPrimitive& p) {
        return std::pair(std::min(p.points[0].y, p.points[1].y), std::max(p.points[0].y, p.points[1].y));
    };
    EXPECT_EQ(span(lines[0]), std::pair(0, 10));
    EXPECT_EQ(span(lines[1]), std::pair(30, 40));
    // A line that misses the polygon.
    x1 = x2 = 80;
    // x 80 lies right of the shape's largest x, 50, so nothing is drawn and the result is 0.
    EXPECT_EQ(drawLineInsidePolygon(c, &x1, &y1, &x2, &y2, shape, 18, 0), 0);
}

TEST(Clipping, PolygonsAgainstTheBox) {
    RenderChartPtr chart = makeRenderChart();
    Point* out = nullptr;
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int32_t count = -1;
    const Point outside[] = {{200, 200}, {300, 200}, {300, 300}};
    // A polygon wholly outside is a success with no points, not a failure. The caller releases the
    // output with freeMem after each successful call.
    ASSERT_EQ(clipPolygonToBox(chart.get(), outside, 3, &out, &count, kBox), 1);
    EXPECT_EQ(count, 0);
    freeMem(out);
    const Point across[] = {{-50, -50}, {150, -50}, {150, 60}, {-50, 60}};
    ASSERT_EQ(clipPolygonToBox(chart.get(), across, 4, &out, &count, kBox), 1);
    // The polygon covers the whole box, so at least its four corners plus the repeated first point
    // must come back.
    ASSERT_GE(count, 5);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_GE(out[i].x, 0);
        EXPECT_LE(out[i].x, 100);
        EXPECT_GE(out[i].y, 0);
        EXPECT_LE(out[i].y, 10);
    }
    EXPECT_EQ(out[0], out[count - 1]);
    freeMem(out);
    // A comb that crosses the box many times keeps every tooth; its clipped
    // outline has more points than the comb itself.
    std::vector<Point> comb;
    // Each tooth rises from y -20 to 40, through both the bottom and the top of the box. Every tip
    // and every valley is cut into two points, about 80 in all against 42 in the input, so the
    // output cannot be sized by the input count.
    for (int32_t t = 0; t < 20; ++t) {
        comb.push_back({t * 5, -20});
        comb.push_back({t * 5 + 2, 40});
    }
    comb.push_back({100, -40});
    comb.push_back({0, -40});
    ASSERT_EQ(clipPolygonToBox(chart.get(), comb.data(), static_cast<int32_t>(comb.size()), &out, &count, kBox), 1);
    EXPECT_GT(count, static_cast<int32_t>(comb.size()));
    freeMem(out);
    // Lack of memory.
    failAllocation(1);
    EXPECT_EQ(clipPolygonToBox(chart.get(), across, 4, &out, &count, kBox), 0);
    failAllocation(0);
    // Before the failed call this pointer still held the released comb outline, so the null must
    // come from the call itself, and there is nothing left to free.
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
}

TEST(Clipping, QuadsInTheBoxAndMappedPoints) {
    RenderChartPtr chart = makeRenderChart();
    Chart* c = chart.get();
    FillStyleEntry fill{};
    fill.kind = 1;
    setAttributes(c, &c->slots[1].line2, &fill);
    // Four corners as x, y, z triples. The quad reaches past the left and bottom edges, so its
    // first corner (-10,-10) ends up at (0,0).
    const int32_t inBox[12] = {-10, -10, 0, 50, -10, 0, 50, 5, 0, -10, 5, 0};
    EXPECT_EQ(emitQuadInBox(c, inBox, kBox), 1);
    const int32_t away[12] = {200, 200, 0, 300, 200, 0, 300, 300, 0, 200, 300, 0};
    EXPECT_EQ(emitQuadInBox(c, away, kBox), 0);
    // Read after both calls, so a single primitive also shows that the quad outside emitted
    // nothing.
    const std::vector<EmittedPrimitive> quads = drawnPrimitives(c);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].points[0].x, 0);
    EXPECT_EQ(quads[0].points[0].y, 0);

    const double x[] = {3, 1, kMissingValue, 20};
    const double y[] = {3, 1, 1, 1};
    int32_t out[8] = {};
    int32_t count = 0;
    EXPECT_EQ(appendMappedPoints(c, x, y, 3, &c->axes[0], &c->axes[3], 0, out, &count), 1);
    // The count is in integers, two per point, so 4 means that two points were kept.
    EXPECT_EQ(count, 4);
    // 10000 and 200000 stand in the same 1 to 20 ratio as the x entries on either side of the
    // missing value.
    EXPECT_EQ(out[0], 10000);
    EXPECT_EQ(out[2], 200000);
}

} // namespace
