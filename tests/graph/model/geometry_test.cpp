/*
 * Checks the geometry helpers behind graph elements with small numbers that can be worked out by
 * hand: line extents, polyline record layout, skew and perspective distortion, hit tests and
 * snapping. Most tests run a table of cases, and the text in a case is printed when it fails. The
 * helpers change points, snap modes and distortion parameters in place, so the loops work on
 * copies and check what comes back. The later tests build on the earlier ones: a path is hit or
 * snapped to through its segments, and point flags decide which neighbouring points form a
 * segment.
 */
#include "graph/model/elementgeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The colour is the same for every case, so the extents can differ only through the width and the
// packed bits.
ElementLineAttr lineOf(int16_t width, unsigned start, unsigned finish, unsigned style, unsigned mode) {
    return {{0, 0, 0, 255}, width, linebits::pack(start, finish, style, mode)};
}

std::string show(Point p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

} // namespace

// Only mode 1 draws an outline, and any other mode gives 0 whatever the ends are. With mode 1 the
// extent is width >> 1, so 7 gives 3 and -3 gives -2, where a division would give -1. An end of
// style 1 on either side raises it to twice the width, 2 x 7 = 14, while ends of style 2 add
// nothing.
TEST(ElementGeometry, LineExtentByModeEndsAndWidth) {
    struct Case {
        ElementLineAttr line;
        int32_t extent;
        const char* why;
    };
    const Case cases[] = {
        {lineOf(7, 0, 0, 1, 0), 0, "no outline"},
        {lineOf(7, 1, 1, 1, 0), 0, "no outline, wide ends"},
        {lineOf(7, 0, 0, 1, 2), 0, "mode 2 is not mode 1"},
        {lineOf(7, 0, 0, 1, 1), 3, "half the width"},
        {lineOf(7, 1, 0, 1, 1), 14, "start end style 1"},
        {lineOf(7, 0, 1, 1, 1), 14, "finish end style 1"},
        {lineOf(7, 2, 2, 1, 1), 3, "round ends"},
        {lineOf(-3, 0, 0, 1, 1), -2, "arithmetic shift of a negative width"},
        {lineOf(0, 1, 0, 1, 1), 0, "thinnest line"},
    };
    for (const Case& c : cases) EXPECT_EQ(lineExtent(c.line), c.extent) << c.why;
}

// Type 8 takes 80 bytes plus 8 for each point: 80 + 5 x 8 = 120. Type 9 adds one flag byte per
// point, rounded up to an even number: 5 points need 80 + 40 + 6 = 126, and 4 points need 80 + 32
// + 4 = 116. Types without a point list give 0.
TEST(ElementGeometry, PolylineRecordSizes) {
    struct Case {
        int16_t type;
        int32_t n, size;
    };
    const Case cases[] = {{9, 5, 126}, {9, 4, 116}, {8, 5, 120}, {2, 5, 0}, {9, 1, 90}, {8, 0, 80}, {64, 3, 0}};
    for (const Case& c : cases) EXPECT_EQ(computePolylineSize(c.type, c.n), c.size) << c.type << " " << c.n;
}

TEST(ElementGeometry, PointsAndTheirFlagsFollowEachOther) {
    // Room for 3 points and their 3 flag bytes, as in a polyline record.
    struct Layout {
        Point points[3];
        uint8_t flags[4];
    } record{};
    const Point source[3] = {{1, 2}, {3, 4}, {5, 6}};
    const uint8_t flags[3] = {pointflag::bezier, 0, pointflag::newFigure};
    EXPECT_EQ(copyPoints(source, 3, record.points), 3);
    // The flags have no pointer of their own: their place follows from the point array and the
    // count, here 3 x 8 = 24 bytes in. A wrong count would write them over points or past the
    // record. The fourth byte must stay 0 because only 3 flags are copied.
    setPointFlags(record.points, 3, flags);
    EXPECT_EQ(record.points[2], (Point{5, 6}));
    EXPECT_EQ(record.flags[0], 1);
    EXPECT_EQ(record.flags[2], 2);
    EXPECT_EQ(record.flags[3], 0);
}

// Each axis moves by the distance on the other one: x by |y - anchorY| x shiftX / spanY, y by |x -
// anchorX| x shiftY / spanX. For (10, 40) that is 40 x 50 / 200 = 10 and 10 x 30 / 100 = 3. Both
// use the original coordinates; with the moved x of 20, y would become 46. The offset is rounded
// before it is added: 1 + round(-0.5) = 0. One zero span switches off both shifts.
TEST(ElementGeometry, SkewShiftsByTheDistanceFromTheAnchor) {
    struct Case {
        DistortParams params;
        Point in, out;
        const char* why;
    };
    DistortParams base{};
    base.spanX = 100;
    base.spanY = 200;
    base.shiftX = 50;
    base.shiftY = 30;
    DistortParams negative = base;
    negative.shiftX = -50;
    DistortParams anchored = base;
    anchored.anchorX = 1000;
    anchored.anchorY = -500;
    DistortParams noSpanY = base;
    noSpanY.spanY = 0;
    DistortParams noSpanX = base;
    noSpanX.spanX = 0;
    const Case cases[] = {
        {base, {10, 40}, {20, 43}, "both directions"},
        {base, {-10, -40}, {0, -37}, "distances are absolute"},
        {base, {1, 2}, {2, 2}, "0.5 rounds up, 0.3 down"},
        {negative, {1, 2}, {0, 2}, "-0.5 rounds away from zero"},
        {anchored, {1010, -460}, {1020, -457}, "measured from the anchor"},
        {noSpanY, {10, 40}, {10, 40}, "no span: unchanged"},
        {noSpanX, {10, 40}, {10, 40}, "no span: unchanged"},
    };
    for (const Case& c : cases) {
        // The function takes the parameters by a non-const pointer, so each case gets its own
        // copy.
        DistortParams params = c.params;
        Point p = c.in;
        EXPECT_EQ(skewPoints(&params, &p, 1), 1);
        EXPECT_EQ(p, c.out) << c.why << ": " << show(p);
    }
}

TEST(ElementGeometry, PerspectiveCarriesItsScratchValuesFromPointToPoint) {
    DistortParams params{};
    params.spanX = 100;
    params.spanY = 100;
    params.shiftX = 10;
    params.ratioX = 0.01;
    params.runX = 10;
    params.intercept = 4;
    Point points[3] = {{50, 0}, {50, -100}, {50, 50}};
    EXPECT_EQ(perspectivePoints(&params, points, 3), 3);
    EXPECT_EQ(points[0], (Point{50, 0})) << "the anchor row stays";
    EXPECT_EQ(points[1], (Point{49, -100})) << "the far edge: -0.5 rounds away from zero";
    // runY = 0 - 50, scratch = 10 / -50; y = round((4 - 0 + 50 * -0.2) / -0.2) = 30.
    EXPECT_EQ(points[2], (Point{50, 30})) << show(points[2]);
    // After the call the parameters hold the values of the last point, whose original y was 50.
    EXPECT_EQ(params.edgeY1, 50);
    EXPECT_EQ(params.runY, -50);
    EXPECT_DOUBLE_EQ(params.scratch, -0.2);

    // The same through skewPoints with the perspective switch.
    DistortParams again{};
    // The first call has written to params, so the second run starts from a fresh set with the
    // same inputs.
    again.spanX = 100;
    again.spanY = 100;
    again.shiftX = 10;
    again.ratioX = 0.01;
    again.runX = 10;
    again.intercept = 4;
    again.perspective = 1;
    Point p[3] = {{50, 0}, {50, -100}, {50, 50}};
    skewPoints(&again, p, 3);
    EXPECT_EQ(p[1], points[1]);
    EXPECT_EQ(p[2], points[2]);
}

TEST(ElementGeometry, PerspectiveKeepsAPointWhoseQuotientIsUndefined) {
    DistortParams params{};
    params.spanX = 100;
    params.spanY = 100;
    params.shiftX = 10;
    params.ratioX = 0.01;
    params.runX = 10;
    params.edgeY2 = 50; // runY becomes 0 for y = 50
    Point p = {50, 50};
    perspectivePoints(&params, &p, 1);
    EXPECT_EQ(p, (Point{50, 50}));
    DistortParams noSpan = params;
    // At y = 20 runY would be 50 - 20 = 30 and the quotient defined, so it is the zero spanX alone
    // that keeps this point.
    noSpan.spanX = 0;
    Point q = {70, 20};
    perspectivePoints(&noSpan, &q, 1);
    EXPECT_EQ(q, (Point{70, 20}));
}

// A hit has to pass two checks. The point must lie in the box around both ends, grown by the
// tolerance, which rejects (104, 0) although it is exactly on the line's extension. It must also
// be near enough to the line: (50, 45) is 5 / sqrt(2) = 3.54 from the falling diagonal, so
// tolerance 3 misses and 4 hits. The direction of drawing makes no difference.
TEST(ElementGeometry, SegmentHitTest) {
    struct Case {
        Point start, end, point;
        int32_t tolerance;
        int16_t hit;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0}, {100, 0}, {50, 0}, 3, 1, "on a horizontal segment"},
        {{0, 0}, {100, 0}, {50, 2}, 3, 1, "below it"},
        {{0, 0}, {100, 0}, {50, 3}, 3, 1, "last row inside the grown box"},
        {{0, 0}, {100, 0}, {50, 4}, 3, 0, "below the grown box (bottom edge excluded)"},
        {{0, 0}, {100, 0}, {50, -3}, 3, 0, "above: distance 3.49"},
        {{0, 0}, {100, 0}, {103, 0}, 3, 1, "past the end within the tolerance"},
        {{0, 0}, {100, 0}, {104, 0}, 3, 0, "on the extension, outside the grown box"},
        {{0, 0}, {100, 0}, {-3, 0}, 3, 1, "before the start"},
        {{0, 0}, {100, 0}, {-4, 0}, 3, 0, "on the extension before the start"},
        {{0, 0}, {0, 100}, {0, 50}, 3, 1, "on a vertical segment"},
        {{0, 0}, {0, 100}, {2, 50}, 3, 1, "beside it"},
        {{0, 0}, {0, 100}, {0, -2}, 3, 1, "above its start, straight down"},
        {{0, 100}, {100, 0}, {50, 50}, 3, 1, "rising diagonal"},
        {{0, 100}, {100, 0}, {50, 45}, 3, 0, "rising diagonal, 4.24 away"},
        {{0, 100}, {100, 0}, {50, 45}, 5, 1, "rising diagonal, larger tolerance"},
        {{100, 0}, {0, 100}, {50, 50}, 3, 1, "rising diagonal drawn the other way"},
        {{0, 0}, {100, 100}, {50, 45}, 3, 0, "falling diagonal, 3.54 away"},
        {{0, 0}, {100, 100}, {50, 45}, 4, 1, "falling diagonal, larger tolerance"},
        {{100, 100}, {0, 0}, {50, 45}, 4, 1, "falling diagonal drawn the other way"},
    };
    for (const Case& c : cases) EXPECT_EQ(hitTestSegment(c.start, c.end, c.point, c.tolerance), c.hit) << c.why;
}

TEST(ElementGeometry, PolylineHitTestInsideAndOnEdges) {
    // The fifth point repeats the first, which closes the square.
    const Point square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    struct Case {
        Point point;
        int16_t inside, edges, hit;
        const char* why;
    };
    const Case cases[] = {
        {{5, 5}, 1, 0, 1, "inside the closed path"},    {{5, 5}, 0, 1, 0, "far from every edge"},
        {{5, 1}, 0, 1, 1, "near the bottom edge"},      {{20, 20}, 1, 1, 0, "outside"},
        {{11, 5}, 1, 1, 1, "outside but near an edge"}, {{11, 5}, 1, 0, 0, "near an edge, edges not asked"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(polylineHitTest(square, nullptr, 5, 2, c.point, c.inside, c.edges), c.hit) << c.why;

    // No segment leads to a point that starts a new figure.
    const Point two[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    const uint8_t flags[4] = {0, 0, pointflag::newFigure, 0};
    // (15, 0) lies on the stretch from (10, 0) to (20, 0), which the flag on the third point
    // removes; the remaining segments end 5 away, beyond the tolerance of 2. Without flags all
    // points form one figure and the stretch counts. The segment that leaves the new figure's
    // first point is still hit.
    EXPECT_EQ(polylineHitTest(two, flags, 4, 2, {15, 0}, 0, 1), 0);
    EXPECT_EQ(polylineHitTest(two, nullptr, 4, 2, {15, 0}, 0, 1), 1);
    EXPECT_EQ(polylineHitTest(two, flags, 4, 2, {25, 1}, 0, 1), 1);
}

// The axes are compared separately and the limit is included, so (13, 7) snaps with 3 on each axis
// although it is 4.24 away. A snap moves the point and sets the mode to 1; a miss leaves both as
// they were.
TEST(ElementGeometry, SnapToVertexWithinTheToleranceOnBothAxes) {
    struct Case {
        Point point;
        int16_t snapped;
    };
    const Case cases[] = {{{13, 7}, 1}, {{7, 13}, 1}, {{10, 10}, 1}, {{14, 10}, 0}, {{10, 6}, 0}};
    for (const Case& c : cases) {
        Point p = c.point;
        int16_t mode = 2;
        EXPECT_EQ(snapToVertex({10, 10}, &p, 3, &mode), c.snapped) << show(c.point);
        EXPECT_EQ(p, (c.snapped ? Point{10, 10} : c.point));
        EXPECT_EQ(mode, c.snapped ? 1 : 2);
    }
}

// The mode goes in as the kind of snap wanted and comes out as 1 for an end or 2 for a place on
// the segment; when nothing snaps it is unchanged. Fractions divide before they multiply, so three
// quarters of 10 is 3 x (10 / 4) = 6. Quarters are chosen by the nearest of start, middle and end,
// not by the nearest quarter: (2, 0) on a segment of length 8 is as far from 0 as from 4, so it
// goes to the half at (4, 0).
TEST(ElementGeometry, SnapOnSegmentByMode) {
    struct Case {
        int16_t mode;
        Point start, end, point, result;
        int16_t answer, modeAfter;
        const char* why;
    };
    const Case cases[] = {
        {16, {0, 0}, {5, 5}, {9, 9}, {2, 2}, 1, 2, "midpoint, halves truncated"},
        {16, {0, 0}, {-5, -5}, {9, 9}, {-2, -2}, 1, 2, "midpoint truncated toward zero"},
        {32, {0, 0}, {9, 0}, {1, 0}, {3, 0}, 1, 2, "third near the start"},
        {32, {0, 0}, {9, 0}, {8, 0}, {6, 0}, 1, 2, "two thirds near the end"},
        {32, {0, 0}, {8, 0}, {1, 0}, {2, 0}, 1, 2, "8 / 3 truncated"},
        {32, {0, 0}, {8, 0}, {4, 0}, {4, 0}, 1, 2, "a tie takes 2 x (8 / 3), not 16 / 3"},
        {8, {0, 0}, {10, 0}, {3, 1}, {0, 0}, 1, 1, "start strictly nearer"},
        {8, {0, 0}, {10, 0}, {5, 0}, {10, 0}, 1, 1, "a tie takes the end"},
        {64, {0, 0}, {8, 0}, {1, 0}, {2, 0}, 1, 2, "quarter by the start"},
        {64, {0, 0}, {8, 0}, {4, 1}, {4, 0}, 1, 2, "half by the middle"},
        {64, {0, 0}, {10, 0}, {9, 0}, {6, 0}, 1, 2, "3 x (10 / 4) by the end"},
        {64, {0, 0}, {8, 0}, {2, 0}, {4, 0}, 1, 2, "a tie goes to the later candidate"},
        {2, {0, 5}, {10, 5}, {3, 9}, {3, 5}, 1, 2, "perpendicular on a horizontal segment"},
        {2, {5, 0}, {5, 10}, {9, 3}, {5, 3}, 1, 2, "perpendicular on a vertical segment"},
        {2, {4, 4}, {4, 4}, {9, 9}, {4, 4}, 1, 2, "zero length gives the start"},
        {2, {0, 0}, {10, 10}, {10, 0}, {5, 5}, 1, 2, "perpendicular foot"},
        {2, {0, 0}, {10, 5}, {1, 5}, {3, 1}, 1, 2, "foot (2.8, 1.4) rounded"},
        {2, {0, 0}, {2, 2}, {1, 0}, {1, 1}, 1, 2, "foot (0.5, 0.5) rounds away from zero"},
        {2, {0, 0}, {-2, -2}, {-1, 0}, {-1, -1}, 1, 2, "foot (-0.5, -0.5) rounds away from zero"},
        {3, {0, 5}, {10, 5}, {3, 9}, {3, 5}, 1, 2, "bit 1 with bit 0"},
        {4, {0, 0}, {10, 0}, {3, 1}, {3, 1}, 0, 4, "centre mode: no snap"},
        {9, {0, 0}, {10, 0}, {3, 1}, {3, 1}, 0, 9, "vertices and ends together: no snap"},
    };
    for (const Case& c : cases) {
        Point p = c.point;
        int16_t mode = c.mode;
        EXPECT_EQ(snapOnSegment(&p, c.start, c.end, &mode), c.answer) << c.why;
        EXPECT_EQ(p, c.result) << c.why << ": " << show(p);
        EXPECT_EQ(mode, c.modeAfter) << c.why;
    }
}

TEST(ElementGeometry, SnapToSegmentsSkipsSegmentsIntoNewFigures) {
    const Point points[3] = {{0, 0}, {10, 0}, {10, 10}};
    const uint8_t flags[3] = {0, 0, pointflag::newFigure};
    Point p = {11, 5};
    int16_t mode = 2;
    // The vertical segment leads into a new figure and is skipped, and the horizontal one is 5
    // rows away. The miss leaves p and mode alone, so the next call can use them again.
    EXPECT_EQ(snapToSegments(points, flags, 3, &p, 2, &mode), 0);
    EXPECT_EQ(p, (Point{11, 5}));
    EXPECT_EQ(snapToSegments(points, nullptr, 3, &p, 2, &mode), 1);
    EXPECT_EQ(p, (Point{10, 5}));
    // Only segments that the hit test accepts are tried.
    p = {5, 5};
    mode = 2;
    // The point has a perpendicular foot on both segments, but it is 5 away from each and the
    // tolerance is 2.
    EXPECT_EQ(snapToSegments(points, nullptr, 3, &p, 2, &mode), 0);
}

TEST(ElementGeometry, SnapToPathOnVerticesCurvesAndLines) {
    // A cubic from (0, 0) to (30, 0) bulging to y = 22.5, then a line to (60, 0).
    const Point points[5] = {{0, 0}, {0, 30}, {30, 30}, {30, 0}, {60, 0}};
    // The bezier flag on the first point makes the next three its two control points and the
    // curve's end; (60, 0) then follows as a plain line.
    const uint8_t flags[5] = {pointflag::bezier, 0, 0, 0, 0};
    struct Case {
        int16_t mode;
        Point point;
        int16_t answer;
        Point result;
        int16_t modeAfter;
        const char* why;
    };
    // Bit 0 asks for vertices and is tried before bit 1, which asks for segments. With mode 3,
    // (31, 1) therefore goes to (30, 0) and not to its foot at (31, 0), and the mode comes back as
    // 1.
    const Case cases[] = {
        {1, {1, 1}, 1, {0, 0}, 1, "the first point"},
        {1, {29, 2}, 1, {30, 0}, 1, "the curve's end point"},
        {1, {2, 28}, 0, {2, 28}, 1, "control points are not vertices"},
        {1, {58, 1}, 1, {60, 0}, 1, "the line's end"},
        {2, {45, 1}, 1, {45, 0}, 2, "onto the straight segment"},
        {1, {45, 1}, 0, {45, 1}, 1, "mode 1 does not snap onto segments"},
        {8, {40, 1}, 1, {30, 0}, 1, "nearer end of the straight segment"},
        {3, {31, 1}, 1, {30, 0}, 1, "a vertex comes before a segment"},
    };
    for (const Case& c : cases) {
        Point p = c.point;
        int16_t mode = c.mode;
        EXPECT_EQ(snapToPath(points, flags, 5, &p, 3, &mode), c.answer) << c.why;
        EXPECT_EQ(p, c.result) << c.why << ": " << show(p);
        EXPECT_EQ(mode, c.modeAfter) << c.why;
    }
    // Onto the flattened curve near its middle (15, 22.5).
    Point p = {15, 25};
    int16_t mode = 2;
    EXPECT_EQ(snapToPath(points, flags, 5, &p, 3, &mode), 1);
    // The curve is replaced by short chords, so the exact point depends on how it is divided and
    // one unit of play is allowed.
    EXPECT_LE(std::abs(p.x - 15), 1) << show(p);
    // Doubling keeps the 22.5 in whole numbers: |2y - 45| <= 2 accepts y = 22 and y = 23.
    EXPECT_LE(std::abs(p.y * 2 - 45), 2) << show(p);
    EXPECT_EQ(mode, 2);
}
