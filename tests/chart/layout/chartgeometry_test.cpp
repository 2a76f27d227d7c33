// Integer geometry of the chart code.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "chart/layout/chartgeometry.h"

namespace {

TEST(ClipSegmentAtLevel, KeepDropOrCross) {
    struct Case {
        int32_t x1, y1, z1, x2, y2, z2, level;
        int16_t result;
        int32_t x, y, z;
    };
    const Case cases[] = {
        {0, 50, 0, 100, 50, 0, 50, 1, 0, 0, 0},     // lying on the level: kept
        {0, 0, 0, 100, 10, 0, 50, -1, 0, 0, 0},     // below
        {0, 0, 0, 100, 100, 40, 50, 0, 50, 50, 20}, // crossing
        {10, 0, 0, 10, 100, 9, 25, 0, 10, 25, 2},   // vertical: z by y (2.25 rounds to 2)
        {0, 100, 0, 3, 0, 0, 50, 0, 2, 50, 0},      // 1.5 rounds away from zero
        {0, 0, 5, -3, 100, 5, 50, 0, -2, 50, 5},    // -1.5 too; no dz keeps z1
        {-2000000000, 0, 0, 2000000000, 100, 0, 50, 0, 0, 50, 0},
    };
    for (const Case& c : cases) {
        int32_t x = 0, y = 0, z = 0;
        EXPECT_EQ(clipSegmentAtLevel(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2, c.level, &x, &y, &z), c.result);
        if (c.result != 0) continue;
        EXPECT_EQ(x, c.x) << c.x1 << "," << c.y1;
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.z) << c.x1 << "," << c.y1;
    }
}

TEST(PointOrientation, TurnsAndCollinearPoints) {
    struct Case {
        int32_t qx, qy;
        int16_t result;
    };
    // A = (0, 0), B = (10, 0).
    const Case cases[] = {{5, 5, 1}, {5, -5, -1}, {5, 0, 0}, {15, 0, 1}, {-5, 0, -1}, {10, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(pointOrientation(0, 0, 10, 0, c.qx, c.qy), c.result) << c.qx << "," << c.qy;
}

TEST(SegmentsIntersect, CrossTouchOrMiss) {
    struct Case {
        int32_t p1x, p1y, p2x, p2y, q1x, q1y, q2x, q2y;
        int16_t result;
    };
    const Case cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, 1}, // crossing
        {0, 0, 10, 0, 10, 0, 20, 5, 1},  // touching at an end
        {0, 0, 10, 0, 0, 1, 10, 1, 0},   // parallel
        {0, 0, 10, 0, 11, 0, 20, 0, 0},  // collinear apart
        {0, 0, 10, 0, 5, -5, 5, -1, 0},  // short of the line
        {0, 0, 10, 0, 5, -5, 5, 0, 1},   // ending on it
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentsIntersect(c.p1x, c.p1y, c.p2x, c.p2y, c.q1x, c.q1y, c.q2x, c.q2y), c.result)
            << c.q1x << "," << c.q1y;
}

TEST(IntersectSegmentCircle, Cases) {
    struct Case {
        int32_t x1, y1, x2, y2;
        int16_t result;
        int32_t x, y;
    };
    // Centre (100, 200), radius 50.
    const Case cases[] = {
        {100, 100, 100, 300, 1, 100, 250}, // vertical through the centre: cy + r first
        {100, 100, 100, 200, 1, 100, 150}, // cy + r outside the range: cy - r
        {100, 260, 100, 300, 0, 0, 0},     // vertical through the centre, beyond the circle
        {130, 100, 130, 300, 1, 130, 160}, // both ends outside, y1 below the centre: -h
        {130, 200, 130, 300, 1, 130, 240}, // first inside, going up: +h
        {130, 300, 130, 200, 1, 130, 240}, // only the second inside, going down: +h
        {200, 100, 200, 300, 0, 0, 0},     // vertical outside the circle
        {0, 200, 300, 200, 1, 150, 200},   // horizontal through the centre
        {90, 190, 110, 210, 0, 0, 0},      // inside, not vertical: no candidate on the segment
        {0, 0, 10, 10, 0, 0, 0},           // far away
    };
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        EXPECT_EQ(intersectSegmentCircle(100, 200, 50, c.x1, c.y1, c.x2, c.y2, &x, &y), c.result)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        if (c.result) {
            EXPECT_EQ(x, c.x) << c.x1 << "," << c.y1;
            EXPECT_EQ(y, c.y) << c.x1 << "," << c.y1;
        }
    }
}

TEST(Rotation, TenthsAndWholeDegrees) {
    ItemRotation r{};
    initItemRotation(455, 7, 8, &r);
    EXPECT_NEAR(r.sine, std::sin(45.5 * std::numbers::pi / 180), 1e-15);
    EXPECT_NEAR(r.cosine, std::cos(45.5 * std::numbers::pi / 180), 1e-15);
    EXPECT_EQ(r.angle, 455);
    EXPECT_EQ(r.centreX, 7);
    EXPECT_EQ(r.centreY, 8);
    int32_t x = 0, y = 0;
    offsetAlongAngle(100, 100, 1000, &x, &y, 455); // 45 whole degrees
    EXPECT_EQ(x, 807);
    EXPECT_EQ(y, 807);
    offsetAlongAngle(-1, 0, 1, &x, &y, 600); // cos 60 * 1 = 0.5 rounds to 1
    EXPECT_EQ(x, 0);
    int32_t a = 1, b = 2;
    swapInts(&a, &b);
    EXPECT_EQ(a, 2);
    double c = 1.5, d = -2.5;
    swapDoubles(&c, &d);
    EXPECT_EQ(c, -2.5);
}

} // namespace
