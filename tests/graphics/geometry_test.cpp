// The graphics layer's geometry as tables of cases: rectangles, bounds,
// distances, intersections, point in polygon, clipping against a line,
// rounded rectangles, arcs and flattening, including degenerate inputs.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/geometry.h"

namespace {

// Compares the four fields exactly, so two empty rectangles at different positions are not the
// same.
bool sameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

::testing::AssertionResult rectIs(const Rect& got, const Rect& want) {
    // Reports both rectangles on failure, which a plain true or false from sameRect() would not.
    if (sameRect(got, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.w << ", " << got.h
                                         << ") want (" << want.x << ", " << want.y << ", " << want.w << ", " << want.h
                                         << ")";
}

// Copies the points into a vector so that the count and the contents are compared in one step and
// printed on failure. A count of 0 gives an empty vector.
std::vector<Point> pointsOf(const Point* p, int32_t n) { return std::vector<Point>(p, p + n); }

TEST(GeometryRectTest, ExtendRectReplacesAnEmptyRectAndGrowsToAnEmptyOnesPosition) {
    struct Case {
        Rect a, b, want;
    };
    // A first rectangle with no width or no height is replaced whole. Otherwise the result spans
    // both: edges at 10 and 20 + 5 give a width of 25. An empty second rectangle still counts as a
    // position, so {20, 30, 0, 0} stretches the first to 20 by 30.
    const Case cases[] = {
        {{0, 0, 0, 5}, {10, 10, 5, 5}, {10, 10, 5, 5}},
        {{0, 0, 5, 0}, {3, 4, 0, 0}, {3, 4, 0, 0}}, // even an empty other
        {{0, 0, 10, 10}, {20, 5, 5, 20}, {0, 0, 25, 25}},
        {{0, 0, 10, 10}, {20, 30, 0, 0}, {0, 0, 20, 30}},
        {{5, 5, 10, 10}, {0, 0, 2, 2}, {0, 0, 15, 15}},
        {{-10, -10, 5, 5}, {0, 0, 1, 1}, {-10, -10, 11, 11}},
    };
    for (const Case& c : cases) {
        // extendRect() changes its first argument in place, so the case is copied first.
        Rect r = c.a;
        extendRect(&r, c.b);
        EXPECT_TRUE(rectIs(r, c.want));
    }
}

TEST(GeometryRectTest, OverlapNeedsPositiveAreaAndLeavesTheOutputAloneOtherwise) {
    struct Case {
        Rect a, b;
        int16_t result;
        Rect want;
    };
    // Fills the output beforehand, so a call that returns 0 but writes to it is noticed.
    const Rect untouched = {-99, -99, -99, -99};
    // Far edges lie outside a rectangle: one that ends at x 10 and one that starts there share no
    // area. For the first pair the overlap runs from 5 to 10 both ways, hence a width and height
    // of 5.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, 1, {5, 5, 5, 5}}, {{0, 0, 10, 10}, {2, 2, 3, 3}, 1, {2, 2, 3, 3}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, 0, untouched}, // sharing an edge
        {{0, 0, 10, 10}, {0, 10, 5, 5}, 0, untouched},     {{0, 0, 10, 10}, {20, 5, 5, 20}, 0, untouched},
        {{0, 0, 0, 10}, {0, 0, 10, 10}, 0, untouched}, // empty
    };
    for (const Case& c : cases) {
        Rect out = untouched;
        EXPECT_EQ(overlapRect(&out, c.a, c.b), c.result);
        EXPECT_TRUE(rectIs(out, c.want));
    }
}

TEST(GeometryRectTest, PointInRectExcludesTheFarEdges) {
    const Rect r = {10, 20, 5, 3};
    struct Case {
        int32_t x, y;
        int16_t in;
    };
    // A width of 5 from x 10 covers 10 to 14 and a height of 3 from y 20 covers 20 to 22, so 15
    // and 23 are already outside.
    const Case cases[] = {{10, 20, 1}, {14, 22, 1}, {15, 20, 0}, {10, 23, 0}, {9, 20, 0}, {10, 19, 0}};
    for (const Case& c : cases) EXPECT_EQ(isPointInRect(r, c.x, c.y), c.in) << c.x << "," << c.y;
    // An empty rectangle does not even contain its own corner.
    EXPECT_EQ(isPointInRect(Rect{0, 0, 0, 0}, 0, 0), 0);
}

TEST(GeometryRectTest, OutlinesCornersAndBounds) {
    // Four corners and the first one again, which closes the outline.
    Point outline[5];
    // Corners are the last points inside, not the far edges: 10 + 5 - 1 = 14 and 20 + 3 - 1 = 22.
    // rectToCorners() counts the same way.
    rectToPolygon(Rect{10, 20, 5, 3}, outline);
    EXPECT_EQ(pointsOf(outline, 5), (std::vector<Point>{{10, 20}, {14, 20}, {14, 22}, {10, 22}, {10, 20}}));
    CornerBox box;
    rectToCorners(Rect{10, 20, 5, 3}, &box);
    EXPECT_EQ(box.x0, 10);
    EXPECT_EQ(box.y1, 22);
    Rect r;
    // The corners are given in reverse order and are sorted out. The size counts both ends: 14 -
    // 10 + 1 = 5 and 22 - 20 + 1 = 3, so this undoes rectToCorners().
    cornersToRect(&r, CornerBox{14, 22, 10, 20});
    EXPECT_TRUE(rectIs(r, {10, 20, 5, 3}));
    // Returns the pointer it was given, so a call can stand where a rectangle pointer is wanted.
    EXPECT_EQ(setRect(&r, 1, 2, 3, 4), &r);
    EXPECT_TRUE(rectIs(r, {1, 2, 3, 4}));

    const Point single[1] = {{3, 4}};
    // A single point has a width and height of 1, because bounds include their last point. Below,
    // x from -7 to 3 makes 11 and y from -4 to 10 makes 15.
    getPointsBounds(&r, 1, single);
    EXPECT_TRUE(rectIs(r, {3, 4, 1, 1}));
    const Point several[3] = {{3, -4}, {-7, 10}, {0, 0}};
    getPointsBounds(&r, 3, several);
    EXPECT_TRUE(rectIs(r, {-7, -4, 11, 15}));
    // With a count of 0 the points are not looked at and the result is all zero.
    getPointsBounds(&r, 0, several);
    EXPECT_TRUE(rectIs(r, {0, 0, 0, 0}));
}

TEST(GeometryDistanceTest, ExactAndApproximateDistances) {
    struct Case {
        Point a, b;
        int32_t approx;
        double exact;
    };
    // The approximate values agree with the longer side plus half the shorter one in whole
    // numbers: 4 + 3 / 2 = 5 for {3, 4}, and 2 + 1 = 3 for {2, 2}, where the exact distance is
    // 2.83.
    const Case cases[] = {
        {{0, 0}, {0, 0}, 0, 0},         {{0, 0}, {1, 1}, 1, 1.41421356}, {{5, 5}, {6, 5}, 1, 1},
        {{0, 0}, {0, 7}, 7, 7},         {{0, 0}, {-6, 0}, 6, 6},         {{0, 0}, {3, 4}, 5, 5},
        {{0, 0}, {1, 5}, 5, 5.0990195}, {{0, 0}, {2, 2}, 3, 2.82842712},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(approxDistance(c.a.x, c.a.y, c.b.x, c.b.y), c.approx);
        EXPECT_NEAR(pointDistance(c.a.x, c.a.y, c.b.x, c.b.y), c.exact, 1e-6);
    }
    double ux, uy;
    // The direction runs from the first point to the second, divided by the length: 3 / 5 and 4 /
    // 5. Going from y 5 to y 0 therefore gives -1.
    unitVector(0, 0, 3, 4, &ux, &uy);
    EXPECT_DOUBLE_EQ(ux, 0.6);
    EXPECT_DOUBLE_EQ(uy, 0.8);
    unitVector(5, 5, 5, 0, &ux, &uy);
    EXPECT_DOUBLE_EQ(ux, 0);
    EXPECT_DOUBLE_EQ(uy, -1);
    unitVector(7, 7, 7, 7, &ux, &uy); // a zero-length segment has no direction
    EXPECT_EQ(ux, 0.0);
    EXPECT_EQ(uy, 0.0);
}

TEST(GeometryLineTest, IntersectionsOfInfiniteLines) {
    struct Case {
        const char* name;
        Point a0, a1, b0, b1;
        int16_t result;
        Point at;
    };
    // The lines reach beyond the points that define them, so the second pair meets at {5, 5},
    // outside both segments. Halves are rounded away from zero: y = x / 2 at x 7 is 3.5 and gives
    // 4, and its mirror image gives -4. The last pair meets at {0.75, 0.25}, which becomes {1, 0}.
    // Parallel lines have no answer, even when they coincide.
    const Case cases[] = {
        {"crossing diagonals", {0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, {5, 5}},
        {"beyond both segments", {0, 0}, {1, 1}, {10, 0}, {11, -1}, 1, {5, 5}},
        {"two horizontals", {0, 0}, {10, 0}, {0, 5}, {10, 5}, 0, {}},
        {"parallel diagonals", {0, 0}, {10, 10}, {0, 1}, {10, 11}, 0, {}},
        {"one line twice", {0, 0}, {10, 10}, {20, 20}, {30, 30}, 0, {}},
        {"both vertical", {3, 0}, {3, 10}, {3, 5}, {3, 20}, 0, {}},
        {"first vertical", {3, 0}, {3, 10}, {0, 0}, {10, 5}, 1, {3, 2}},
        {"second vertical", {0, 0}, {10, 5}, {7, -1}, {7, 9}, 1, {7, 4}},
        {"second vertical, negative half", {0, 0}, {10, -5}, {7, -1}, {7, 9}, 1, {7, -4}},
        {"zero-length first counts as vertical", {4, 4}, {4, 4}, {0, 0}, {10, 10}, 1, {4, 4}},
        {"rounded to nearest", {0, 0}, {3, 1}, {0, 1}, {1, 0}, 1, {1, 0}},
    };
    for (const Case& c : cases) {
        Point at = {-1, -1};
        EXPECT_EQ(intersectLines(&at.x, &at.y, c.a0, c.a1, c.b0, c.b1), c.result) << c.name;
        // The point is compared only when an intersection was reported; after a 0 its contents are
        // left unchecked.
        if (c.result) {
            EXPECT_EQ(at, c.at) << c.name;
        }
    }
}

TEST(GeometryLineTest, SmoothControlPointsRunParallelToTheChord) {
    struct Case {
        Point p, m, n, c1, c2;
    };
    // Each control point lies on a line through the middle point, parallel to the chord from
    // previous to next, at a third of the distance to its neighbour. In the second case the
    // neighbours are 3 and 6 away, so the points sit 1 before and 2 after x 3. When previous
    // equals next there is no direction and both fall on the middle point.
    const Case cases[] = {
        {{0, 0}, {10, 10}, {20, 0}, {5, 10}, {15, 10}},
        {{0, 0}, {3, 0}, {9, 0}, {2, 0}, {5, 0}},
        {{4, 4}, {5, 5}, {4, 4}, {4, 4}, {4, 4}}, // previous equals next
        {{0, 0}, {0, 0}, {0, 9}, {0, 0}, {0, 3}}, // zero-length first segment
    };
    for (const Case& c : cases) {
        Point c1, c2;
        smoothControlPoints(c.p, c.m, c.n, &c1, &c2);
        EXPECT_EQ(c1, c.c1);
        EXPECT_EQ(c2, c.c2);
    }
}

TEST(GeometryPolygonTest, PointInPolygonByTheEvenOddRule) {
    const Point square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Point closedSquare[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const Point ring[8] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
    // The mark at index 4 starts a second figure, the hole. Without it the eight points would be
    // one outline.
    const uint8_t ringTypes[8] = {kPointNewFigure, 0, 0, 0, kPointNewFigure, 0, 0, 0};
    const Point notch[8] = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    const Point bowTie[4] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    struct Case {
        const char* name;
        const Point* points;
        const uint8_t* types;
        int32_t count;
        int32_t x, y;
        int16_t in;
    };
    // A point is inside when a line from it to the outside crosses the outline an odd number of
    // times. From the notch at {15, 20} going right it crosses x 20 and x 30, so outside; from the
    // left arm it also crosses x 10, so inside. Points on the outline count as inside. A null type
    // array means one figure, and an outline that is not closed is closed implicitly.
    const Case cases[] = {
        {"inside", square, nullptr, 4, 5, 5, 1},
        {"outside", square, nullptr, 4, 15, 5, 0},
        {"a vertex", square, nullptr, 4, 10, 10, 1},
        {"on the right edge", square, nullptr, 4, 10, 5, 1},
        {"closed outline", closedSquare, nullptr, 5, 5, 5, 1},
        {"in the hole", ring, ringTypes, 8, 10, 10, 0},
        {"between outline and hole", ring, ringTypes, 8, 2, 2, 1},
        {"right of the hole", ring, ringTypes, 8, 17, 10, 1},
        {"in the notch", notch, nullptr, 8, 15, 20, 0},
        {"left arm", notch, nullptr, 8, 5, 20, 1},
        {"right arm", notch, nullptr, 8, 25, 20, 1},
        {"bow tie side", bowTie, nullptr, 4, 2, 5, 1},
        {"bow tie top", bowTie, nullptr, 4, 5, 2, 0},
        {"no points", square, nullptr, 0, 5, 5, 0},
        {"one point", square, nullptr, 1, 0, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(isPointInPolygon(c.x, c.y, c.points, c.types, c.count), c.in) << c.name;
}

// Outlines go in closed, with the first point repeated, and come out closed as well.
TEST(GeometryPolygonTest, ClipAgainstAnAxisParallelLine) {
    const Point square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const Point wedge[4] = {{0, 0}, {10, 3}, {0, 3}, {0, 0}};
    struct Case {
        const char* name;
        const Point* points;
        int32_t count;
        int32_t coordinate;
        int16_t keepUpper, vertical;
        std::vector<Point> want;
    };
    // keepUpper keeps the side with the larger coordinates. The line is compared with x when
    // vertical is 0 and with y when it is 1. The wedge's slanted edge from {0, 0} to {10, 3}
    // reaches 1.5 at x 5, which is rounded to 2. When the first point is cut away, as in the upper
    // part, the result starts at the first crossing.
    const Case cases[] = {
        {"right half", square, 5, 5, 1, 0, {{5, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 0}}},
        {"left half", square, 5, 5, 0, 0, {{0, 0}, {5, 0}, {5, 10}, {0, 10}, {0, 0}}},
        {"upper part", square, 5, 4, 1, 1, {{10, 4}, {10, 10}, {0, 10}, {0, 4}, {10, 4}}},
        {"wholly inside", square, 5, -5, 1, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"wholly outside", square, 5, 20, 1, 0, {}},
        {"crossing rounded", wedge, 4, 5, 0, 0, {{0, 0}, {5, 2}, {5, 3}, {0, 3}, {0, 0}}},
        {"a single point", square, 1, 5, 1, 0, {}},
    };
    for (const Case& c : cases) {
        Point out[16];
        // The count is purely an output, and it is also written when nothing is left, as the rows
        // that want no points show.
        int32_t n = -1;
        clipPolygonToLine(c.points, c.count, out, &n, c.coordinate, c.keepUpper, c.vertical);
        EXPECT_EQ(pointsOf(out, n), c.want) << c.name;
    }
    // A line along an edge leaves a polygon without area, and nothing breaks.
    Point out[16];
    int32_t n = 0;
    clipPolygonToLine(square, 5, out, &n, 10, 1, 0);
    // An ASSERT and not an EXPECT, since the loop below reads as many points as the count says.
    ASSERT_LE(n, 10);
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(out[i].x, 10);
}

TEST(GeometryCurveTest, RoundedRectangles) {
    struct Case {
        const char* name;
        CornerBox box;
        int32_t radius;
        std::vector<Point> want;
    };
    // Control points lie a third of the radius from the corner: 4 for a radius of 12. The radius
    // is limited to half the shorter side, so 100 becomes 10 in a box 40 by 20. A radius of 0
    // still yields all 17 points, many of them equal, so callers can rely on a fixed layout.
    const Case cases[] = {
        {"ordinary",
         {0, 0, 100, 60},
         12,
         {{12, 0},
          {88, 0},
          {96, 0},
          {100, 4},
          {100, 12},
          {100, 48},
          {100, 56},
          {96, 60},
          {88, 60},
          {12, 60},
          {4, 60},
          {0, 56},
          {0, 48},
          {0, 12},
          {0, 4},
          {4, 0},
          {12, 0}}},
        {"stadium from a large radius, corners in any order",
         {40, 20, 0, 0},
         100,
         {{10, 0},
          {30, 0},
          {37, 0},
          {40, 3},
          {40, 10},
          {40, 10},
          {40, 17},
          {37, 20},
          {30, 20},
          {10, 20},
          {3, 20},
          {0, 17},
          {0, 10},
          {0, 10},
          {0, 3},
          {3, 0},
          {10, 0}}},
        {"zero radius",
         {0, 0, 4, 2},
         0,
         {{0, 0},
          {4, 0},
          {4, 0},
          {4, 0},
          {4, 0},
          {4, 2},
          {4, 2},
          {4, 2},
          {4, 2},
          {0, 2},
          {0, 2},
          {0, 2},
          {0, 2},
          {0, 0},
          {0, 0},
          {0, 0},
          {0, 0}}},
    };
    for (const Case& c : cases) {
        Point pts[kRoundRectPoints];
        uint8_t types[kRoundRectPoints];
        int32_t n = 0;
        makeRoundRectPath(c.box, c.radius, pts, types, &n);
        EXPECT_EQ(pointsOf(pts, n), c.want) << c.name;
        // A 1 marks the point where a curve starts, and the two control points and the end follow
        // it. The four corners start at 1, 5, 9 and 13, and point 16 repeats point 0. Point 0 has
        // no mark for a new figure.
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(types[i], (i == 1 || i == 5 || i == 9 || i == 13) ? 1 : 0);
    }
}

TEST(GeometryCurveTest, ArcPaths) {
    struct Case {
        const char* name;
        // Angles are in tenths of a degree, so 3600 is a full turn.
        int32_t cx, cy, rx, ry, start, end, rotation;
        int16_t pie;
        std::vector<Point> want;
        std::vector<uint8_t> types;
    };
    // Measured from the centre, angle 0 is at {rx, 0}, 900 at {0, -ry} and 2700 at {0, ry}. A
    // whole ellipse starts at {0, -ry} and runs the other way round. A quarter takes one curve
    // whose control points are offset by 0.55 of the radius: 33 for 60, 55 for 100. Four quarters
    // make 1 + 4 * 3 = 13 points. A pie adds the centre and the start point.
    const Case cases[] = {
        {"whole circle",
         100,
         200,
         60,
         60,
         0,
         3600,
         0,
         0,
         {{100, 140},
          {133, 140},
          {160, 167},
          {160, 200},
          {160, 233},
          {133, 260},
          {100, 260},
          {67, 260},
          {40, 233},
          {40, 200},
          {40, 167},
          {67, 140},
          {100, 140}},
         {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
        {"whole ellipse twice as wide",
         0,
         0,
         120,
         60,
         0,
         3600,
         0,
         0,
         {{0, -60},
          {66, -60},
          {120, -33},
          {120, 0},
          {120, 33},
          {66, 60},
          {0, 60},
          {-66, 60},
          {-120, 33},
          {-120, 0},
          {-120, -33},
          {-66, -60},
          {0, -60}},
         {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
        {"through zero in two quarters",
         0,
         0,
         100,
         100,
         2700,
         900,
         0,
         0,
         {{0, 100}, {55, 100}, {100, 55}, {100, 0}, {100, -55}, {55, -100}, {0, -100}},
         {1, 0, 0, 1, 0, 0, 0}},
        {"pie closes through the centre",
         10,
         10,
         100,
         100,
         2700,
         900,
         0,
         1,
         {{10, 110}, {65, 110}, {110, 65}, {110, 10}, {110, -45}, {65, -90}, {10, -90}, {10, 10}, {10, 110}},
         {1, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"end angle 0 means a full turn",
         0,
         0,
         100,
         100,
         2700,
         0,
         0,
         0,
         {{0, 100}, {55, 100}, {100, 55}, {100, 0}},
         {1, 0, 0, 0}},
        {"quarter turned (rotatePoint truncates -54.99999 to -54)",
         0,
         0,
         100,
         100,
         0,
         900,
         900,
         0,
         {{0, -100}, {-54, -100}, {-100, -55}, {-100, 0}},
         {1, 0, 0, 0}},
        {"zero radius counts as one",
         5,
         5,
         0,
         0,
         0,
         3600,
         0,
         0,
         {{5, 4}, {6, 4}, {6, 4}, {6, 5}, {6, 6}, {6, 6}, {5, 6}, {4, 6}, {4, 6}, {4, 5}, {4, 4}, {4, 4}, {5, 4}},
         {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Point pts[kArcPathMaxPoints];
        uint8_t types[kArcPathMaxPoints];
        const int32_t n = arcToPath(pts, types, c.cx, c.cy, c.rx, c.ry, c.start, c.end, c.rotation, c.pie);
        EXPECT_EQ(pointsOf(pts, n), c.want) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(types, types + n), c.types) << c.name;
    }
}

TEST(GeometryCurveTest, LongestArcFitsItsBuffer) {
    Point pts[kArcPathMaxPoints];
    uint8_t types[kArcPathMaxPoints];
    // Starting at 100, the turn passes 900, 1800, 2700 and 3600 and ends at 3700, which cuts it
    // into five pieces. They take 1 + 5 * 3 = 16 points, so the arc ends at index 15, before the
    // pie's two.
    const int32_t n = arcToPath(pts, types, 0, 0, 100, 50, 100, 3700, 0, 1);
    EXPECT_EQ(n, 18);           // five pieces and the pie's two closing points
    EXPECT_EQ(pts[0], pts[15]); // a whole turn ends where it began
}

TEST(GeometryFlattenTest, OneCurveAtEachLevel) {
    // All the halvings needed at level 3 give whole numbers with 256, so the expected points are
    // exact.
    const Point curve[4] = {{0, 0}, {0, 256}, {256, 256}, {256, 0}};
    Point out[kMaxFlattenedPoints];
    // At level 2 just the two end points remain.
    EXPECT_EQ(flattenBezier(curve, 2, out), 2);
    EXPECT_EQ(pointsOf(out, 2), (std::vector<Point>{{0, 0}, {256, 0}}));
    // Level 3 halves the curve once and returns the control points of both halves, seven since
    // they share the middle {128, 192}. The halves double with each further level: at level 7
    // there are 32 of them and 32 * 3 + 1 = 97 points.
    ASSERT_EQ(flattenBezier(curve, 3, out), 7);
    EXPECT_EQ(pointsOf(out, 7),
              (std::vector<Point>{{0, 0}, {0, 128}, {64, 192}, {128, 192}, {192, 192}, {256, 128}, {256, 0}}));
    EXPECT_EQ(flattenBezier(curve, 7, out), 97);
    const Point still[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    EXPECT_EQ(flattenBezier(still, 7, out), 1); // equal neighbours are dropped
}

TEST(GeometryFlattenTest, LevelFollowsCapacityAndPercent) {
    struct Case {
        int32_t curves, others, capacity;
        int16_t percent, level;
    };
    // The rows agree with the highest level, up to 7, at which 2 to the power of the level for
    // each curve, plus the other points, stays below the capacity. For one curve and one other
    // point level 7 needs 129, so 130 is enough and 129 is not. The percentage then scales the
    // level, cut to a whole number: 7 * 50 / 100 = 3. Without curves the level stays at 7.
    const Case cases[] = {{1, 1, 200, 100, 7}, {1, 1, 130, 100, 7}, {1, 1, 129, 100, 6}, {1, 1, 10, 100, 3},
                          {1, 1, 4, 100, 1},   {1, 1, 1, 100, 0},   {1, 1, 200, 50, 3},  {0, 5, 6, 100, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(chooseFlattenLevel(c.curves, c.others, c.capacity, c.percent), c.level) << c.capacity;
}

TEST(GeometryFlattenTest, PathsWithFiguresCurvesAndSmallBuffers) {
    const Point lines[5] = {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 20}};
    const uint8_t lineTypes[5] = {kPointNewFigure, 0, 0, kPointNewFigure, 0};
    Point out[200];
    uint8_t types[200];
    // The capacity of the output on the way in and the number of points on the way out, so it must
    // be set again before each call.
    int32_t n = 200;
    // The last argument closes the figures: the start of each is repeated after its last point,
    // which turns 3 + 2 points into 4 + 3. The 2 in the expected types is the mark of a new
    // figure.
    flattenPath(5, lines, lineTypes, &n, out, types, 100, 1);
    EXPECT_EQ(pointsOf(out, n), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {20, 20}, {30, 20}, {20, 20}}));
    EXPECT_EQ(std::vector<uint8_t>(types, types + n), (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0}));

    n = 200;
    flattenPath(5, lines, lineTypes, &n, out, types, 100, 0);
    EXPECT_EQ(n, 5);

    n = 3; // never more than the output holds
    flattenPath(5, lines, lineTypes, &n, out, types, 100, 1);
    EXPECT_EQ(n, 3);

    const Point curve[4] = {{0, 0}, {0, 256}, {256, 256}, {256, 0}};
    // The marks are bits, and one point can both start a figure and start a curve.
    const uint8_t curveTypes[4] = {kPointBezier | kPointNewFigure, 0, 0, 0};
    n = 200;
    flattenPath(4, curve, curveTypes, &n, out, types, 100, 0);
    EXPECT_EQ(n, 97);
    // The curve bit is gone from the output, since what comes out is a plain outline. The mark of
    // the new figure is carried over.
    EXPECT_EQ(types[0], kPointNewFigure);
    // Index 48 is the middle of 97 points and falls exactly on the middle of the curve.
    EXPECT_EQ(out[48], (Point{128, 192}));
    EXPECT_EQ(out[96], (Point{256, 0}));
    // Half the percentage lowers the level from 7 to 3, and that gives the seven points seen
    // above.
    n = 200;
    flattenPath(4, curve, curveTypes, &n, out, types, 50, 0);
    EXPECT_EQ(n, 7);

    // A curve mark without three points after it is a plain point.
    const uint8_t shortTypes[3] = {kPointBezier, 0, 0};
    n = 200;
    flattenPath(3, curve, shortTypes, &n, out, types, 100, 0);
    EXPECT_EQ(pointsOf(out, n), pointsOf(curve, 3));
    // The mark is cleared here too, so a later reader of the output will not look for a curve that
    // is not there.
    EXPECT_EQ(types[0], 0);

    // Two curves in a row, as arcs build them: the joint is kept once.
    Point arc[kArcPathMaxPoints];
    uint8_t arcTypes[kArcPathMaxPoints];
    const int32_t arcCount = arcToPath(arc, arcTypes, 0, 0, 100, 100, 2700, 900, 0, 0);
    n = 200;
    flattenPath(arcCount, arc, arcTypes, &n, out, types, 100, 0);
    // The arc runs from angle 2700 at {0, 100} through {100, 0} to angle 900 at {0, -100}.
    // Flattening must keep both ends exactly.
    EXPECT_EQ(out[0], (Point{0, 100}));
    EXPECT_EQ(out[n - 1], (Point{0, -100}));
    int joints = 0;
    // {100, 0} ends the first curve and starts the second. Kept twice it would leave a segment of
    // zero length in the outline.
    for (int32_t i = 0; i < n; ++i) joints += out[i] == Point{100, 0};
    EXPECT_EQ(joints, 1);
}

} // namespace
