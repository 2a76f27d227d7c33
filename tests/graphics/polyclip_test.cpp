// Intersection of polygons with figures and holes, and clipping of lines to
// paths, checked against the even-odd rule on sample points between the grid.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/geometry.h"
#include "graphics/polyclip.h"
#include "tests/graphics/vgc_fixture.h"

namespace polyclip_test {

namespace {

struct Shape {
    std::vector<Point> points;
    std::vector<uint8_t> types;
    // The view points into the vectors, so it is valid only while the shape lives and its points
    // are not changed. Null types stand for a single figure.
    PathView view() const { return {points.data(), types.empty() ? nullptr : types.data(), int32_t(points.size())}; }
};

// Figures given as point lists; every coordinate is scaled by 4 so that the
// sample points (4i + 1, 4j + 2) never lie on an edge of slope 0, 1 or -1.
Shape shape(std::initializer_list<std::initializer_list<Point>> figures) {
    Shape s;
    for (const auto& figure : figures) {
        bool first = true;
        for (const Point& p : figure) {
            s.points.push_back({p.x * 4, p.y * 4});
            // Only the first point of a figure carries the flag. The outline is not closed here:
            // the edge from the last point back to the first is implied, and a case may also
            // repeat the first point itself.
            s.types.push_back(first ? kPointNewFigure : 0);
            first = false;
        }
    }
    return s;
}

// An empty result may have no point array at all, so the count is checked before the points are
// handed on. All figures are tested together, which makes a figure inside another one a hole.
bool inside(const PathView& p, int32_t x, int32_t y) {
    return p.count > 0 && isPointInPolygon(x, y, p.points, p.types, p.count);
}

// Number of sample points where the result disagrees with A and B.
int mismatches(const Polygon& result, const Shape& a, const Shape& b, int* insideCount) {
    int bad = 0;
    *insideCount = 0;
    const PathView r = {result.points, result.types, result.count};
    // In the units of the case tables this runs from -2 to 23, past the results on all sides, so
    // area that spills out of the intersection is seen too.
    for (int32_t i = -2; i < 24; ++i)
        for (int32_t j = -2; j < 24; ++j) {
            // One sample falls in each unit square of the tables. With x one and y two above a
            // multiple of 4, y - x leaves 1 and x + y leaves 3 when divided by 4, while the
            // diagonals through scaled points need 0.
            const int32_t x = 4 * i + 1, y = 4 * j + 2;
            // The expected answer comes from the two inputs alone, without any clipping: a point
            // belongs to the result exactly when it is inside both.
            const bool want = inside(a.view(), x, y) && inside(b.view(), x, y);
            const bool got = inside(r, x, y);
            bad += want != got;
            *insideCount += got;
        }
    return bad;
}

TEST(PolygonIntersectionTest, CasesAgreeWithTheEvenOddRuleEverywhere) {
    const Shape square = shape({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    struct Case {
        const char* name;
        Shape a;
        Shape b;
        int expectedInside; // sample points inside the result
    };
    // The counts follow from one sample per unit square. The overlapping squares share 5 x 5 = 25.
    // The band across the ring is 4 high and meets 5 columns on each side of the hole, 4 * 10 =
    // 40. In the notch it meets two legs of 6 columns, 4 * 12 = 48. The diamond cuts 8 samples off
    // the corners of the square, 100 - 8 = 92.
    const std::vector<Case> cases = {
        {"overlapping squares", square, shape({{{5, 5}, {15, 5}, {15, 15}, {5, 15}}}), 25},
        {"a inside b", shape({{{2, 2}, {4, 2}, {4, 4}, {2, 4}}}), square, 4},
        {"b inside a", square, shape({{{2, 2}, {4, 2}, {4, 4}, {2, 4}}}), 4},
        {"disjoint", square, shape({{{12, 12}, {15, 12}, {15, 15}, {12, 15}}}), 0},
        {"identical", square, square, 100},
        {"touching along an edge", square, shape({{{10, 0}, {20, 0}, {20, 10}, {10, 10}}}), 0},
        {"sharing a corner only", square, shape({{{10, 10}, {20, 10}, {20, 20}, {10, 20}}}), 0},
        {"collinear points", shape({{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}}}),
         shape({{{5, 5}, {15, 5}, {15, 15}, {5, 15}}}), 25},
        {"closed outline repeating its first point", shape({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}),
         shape({{{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}}}), 25},
        {"band across a ring with a hole",
         shape({{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}}),
         shape({{{-2, 8}, {22, 8}, {22, 12}, {-2, 12}}}), 40},
        {"band across a concave notch",
         shape({{{0, 0}, {20, 0}, {20, 20}, {14, 20}, {14, 6}, {6, 6}, {6, 20}, {0, 20}}}),
         shape({{{-2, 10}, {22, 10}, {22, 14}, {-2, 14}}}), 48},
        {"band across a bow tie", shape({{{0, 0}, {20, 20}, {20, 0}, {0, 20}}}),
         shape({{{-2, 4}, {22, 4}, {22, 8}, {-2, 8}}}), 48},
        {"diamond over a square", square, shape({{{5, -3}, {13, 5}, {5, 13}, {-3, 5}}}), 92},
        {"inside, sharing an edge", square, shape({{{0, 0}, {5, 0}, {5, 10}, {0, 10}}}), 50},
        {"apex on an edge", square, shape({{{2, 14}, {5, 10}, {8, 14}}}), 0},
        {"apex through an edge", square, shape({{{2, 14}, {5, 6}, {8, 14}}}), 7},
        {"covering the hole exactly",
         shape({{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}}),
         shape({{{5, 5}, {15, 5}, {15, 15}, {5, 15}}}), 0},
        {"two figures against two figures",
         shape({{{0, 0}, {8, 0}, {8, 8}, {0, 8}}, {{12, 12}, {20, 12}, {20, 20}, {12, 20}}}),
         shape({{{4, 4}, {16, 4}, {16, 6}, {4, 6}}, {{6, 14}, {14, 14}, {14, 16}, {6, 16}}}), 12},
    };
    for (const Case& c : cases) {
        // The output has to start as a valid empty polygon, since intersectPolygons empties
        // whatever it is given before filling it.
        Polygon result = {nullptr, nullptr, 0};
        // An empty intersection is a success too: disjoint shapes return 1 and leave a count of 0.
        ASSERT_EQ(intersectPolygons(&result, c.a.view(), c.b.view()), 1) << c.name;
        int insideCount = 0;
        EXPECT_EQ(mismatches(result, c.a, c.b, &insideCount), 0) << c.name;
        // The comparison above uses one point test for both sides, so a test that always said
        // "outside" would pass it. The count worked out by hand guards against that.
        EXPECT_EQ(insideCount, c.expectedInside) << c.name;
        for (int32_t i = 0; i < result.count; ++i)
            if (result.types[i] & kPointNewFigure) {
                EXPECT_EQ(result.types[i], kPointNewFigure);
            }
        // The first point must open a figure, or the points up to the next flag would belong to
        // none. An empty result has no first entry to look at.
        if (result.count > 0) {
            EXPECT_EQ(result.types[0], kPointNewFigure) << c.name;
        }
        freePolygon(&result);
    }
}

// Outlines that touch at corners: a band whose edge runs through a vertex
// of the other polygon, corners on corners, shared diagonals. Each pair is
// cut both ways round, since the two polygons are not treated alike.
TEST(PolygonIntersectionTest, PolygonsTouchingAtCorners) {
    const Shape square = shape({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    const Shape triangle = shape({{{0, 0}, {10, 0}, {5, 5}}});
    const Shape diamond = shape({{{5, 0}, {10, 5}, {5, 10}, {0, 5}}});
    struct Case {
        const char* name;
        Shape a;
        Shape b;
        int expectedInside;
    };
    // Samples lie off centre in their unit squares, so a slanted cut need not give the exact area.
    // Half the square has an area of 50 but counts 55, because the ten squares on the diagonal
    // have their sample on the y > x side: 45 + 10. The band below the apex meets rows of 5, 3 and
    // 1 samples, 9 in all.
    const std::vector<Case> cases = {
        {"band above, its edge through the apex", triangle, shape({{{-2, 5}, {12, 5}, {12, 9}, {-2, 9}}}), 0},
        {"band below, its edge through the apex", triangle, shape({{{-2, 2}, {12, 2}, {12, 5}, {-2, 5}}}), 9},
        {"band along the base", triangle, shape({{{-2, 0}, {12, 0}, {12, 2}, {-2, 2}}}), 16},
        {"band edge through two side corners", diamond, shape({{{-2, 5}, {12, 5}, {12, 8}, {-2, 8}}}), 21},
        {"band edge through the top and bottom corners", diamond, shape({{{5, -2}, {12, -2}, {12, 12}, {5, 12}}}), 30},
        {"slanted band from two corners", square, shape({{{10, 0}, {14, 0}, {0, 14}, {0, 10}}}), 30},
        {"diamond on a corner from outside", square, shape({{{10, 10}, {14, 14}, {10, 18}, {6, 14}}}), 0},
        {"diamond over a corner", square, shape({{{10, 6}, {14, 10}, {10, 14}, {6, 10}}}), 6},
        {"triangles tip to tip", shape({{{0, 0}, {10, 0}, {5, 5}}}), shape({{{5, 5}, {10, 10}, {0, 10}}}), 0},
        {"half a square by its diagonal", square, shape({{{0, 0}, {10, 10}, {0, 10}}}), 55},
        {"band corner on the apex", triangle, shape({{{5, 5}, {12, 5}, {12, 9}, {5, 9}}}), 0},
        {"band edge through the apex, across", triangle, shape({{{5, -2}, {7, -2}, {7, 12}, {5, 12}}}), 9},
    };
    for (const Case& c : cases)
        for (const bool swapped : {false, true}) {
            // Only the roles change. The intersection is the same either way, so one expected
            // count serves both orders.
            const Shape& a = swapped ? c.b : c.a;
            const Shape& b = swapped ? c.a : c.b;
            Polygon result = {nullptr, nullptr, 0};
            ASSERT_EQ(intersectPolygons(&result, a.view(), b.view()), 1) << c.name;
            int insideCount = 0;
            EXPECT_EQ(mismatches(result, a, b, &insideCount), 0) << c.name << (swapped ? ", swapped" : "");
            EXPECT_EQ(insideCount, c.expectedInside) << c.name << (swapped ? ", swapped" : "");
            freePolygon(&result);
        }
}

TEST(PolygonIntersectionTest, OverlappingSquaresGiveOneFigure) {
    const Point a[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Point b[4] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    Polygon out = {nullptr, nullptr, 0};
    // Null types make each array one figure, and the points are used unscaled because no samples
    // are taken here.
    ASSERT_EQ(intersectPolygons(&out, PathView{a, nullptr, 4}, PathView{b, nullptr, 4}), 1);
    int figures = 0;
    for (int32_t i = 0; i < out.count; ++i) figures += out.types[i] == kPointNewFigure;
    EXPECT_EQ(figures, 1);
    Rect bounds;
    getPointsBounds(&bounds, out.count, out.points);
    EXPECT_EQ(bounds.x, 5);
    EXPECT_EQ(bounds.y, 5);
    // The width counts both end coordinates: the overlap runs from 5 to 10, and 10 - 5 + 1 = 6.
    EXPECT_EQ(bounds.w, 6);
    EXPECT_EQ(bounds.h, 6);
    // The output is emptied before a second use.
    ASSERT_EQ(intersectPolygons(&out, PathView{a, nullptr, 4}, PathView{a, nullptr, 0}), 1);
    EXPECT_EQ(out.count, 0);
    freePolygon(&out);
}

using ClipLineTest = RecordingVgcTest;

// clipLineToPath draws the visible parts instead of returning them, so they are read back from the
// recorder, one point list per polyline in drawing order. Without a clear between two lines, the
// pieces of both would be returned.
std::vector<std::vector<Point>> pieces() {
    std::vector<std::vector<Point>> out;
    for (const DriverCall& c : recorder.callsOf("polyline")) out.push_back(c.points);
    return out;
}

TEST_F(ClipLineTest, LinePiecesInsidePaths) {
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver);
    const Point ring[8] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
    const uint8_t ringTypes[8] = {kPointNewFigure, 0, 0, 0, kPointNewFigure, 0, 0, 0};
    // At y = 10 the line crosses the outlines at x = 0, 5, 15 and 20. It is inside between the
    // first and second crossing and between the third and fourth; the middle stretch lies in the
    // hole.
    clipLineToPath(vgc, {-5, 10}, {25, 10}, ring, ringTypes, 8);
    EXPECT_EQ(pieces(), (std::vector<std::vector<Point>>{{{0, 10}, {5, 10}}, {{15, 10}, {20, 10}}}));

    recorder.clear();
    clipLineToPath(vgc, {2, 2}, {18, 2}, ring, ringTypes, 8); // both ends inside, nothing crossed
    EXPECT_EQ(pieces(), (std::vector<std::vector<Point>>{{{2, 2}, {18, 2}}}));

    recorder.clear();
    clipLineToPath(vgc, {-5, 30}, {25, 30}, ring, ringTypes, 8); // wholly outside
    EXPECT_TRUE(pieces().empty());

    recorder.clear();
    const Point notch[8] = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    const uint8_t notchTypes[8] = {kPointNewFigure, 0, 0, 0, 0, 0, 0, 0};
    // A single concave figure can split the line as well: at y = 20 the notch is open from x = 10
    // to 20, leaving one piece in each leg.
    clipLineToPath(vgc, {-1, 20}, {31, 20}, notch, notchTypes, 8);
    EXPECT_EQ(pieces(), (std::vector<std::vector<Point>>{{{0, 20}, {10, 20}}, {{20, 20}, {30, 20}}}));
}

TEST_F(ClipLineTest, CurvedPathsAreFlattenedFirst) {
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver);
    Point circle[kArcPathMaxPoints];
    uint8_t types[kArcPathMaxPoints];
    // Describes a full circle of radius 1000 around the origin as a curved path and returns the
    // number of points used in the two arrays.
    const int32_t n = arcToPath(circle, types, 0, 0, 1000, 1000, 0, 3600, 0, 0);
    // The flag is added with |= so that any flag arcToPath has already set on the first point is
    // kept.
    types[0] |= kPointNewFigure;
    clipLineToPath(vgc, {-2000, 0}, {2000, 0}, circle, types, n);
    const auto got = pieces();
    // The pieces are indexed next, so a wrong number has to end the test here.
    ASSERT_EQ(got.size(), 1u);
    // The curve is replaced by short straight lines before clipping, so the crossing may miss the
    // exact radius by a little; 2 units are allowed.
    EXPECT_NEAR(got[0][0].x, -1000, 2);
    EXPECT_NEAR(got[0][1].x, 1000, 2);
}

} // namespace

} // namespace polyclip_test
