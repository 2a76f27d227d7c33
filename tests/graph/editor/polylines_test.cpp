// Polyline and open polyline elements in a graph document: creation and
// names, rotation, drawing, hit tests and snapping on Bezier paths,
// smoothing (checked against a reference computed by python3 on the same
// input), the conversion of rectangles and the thinning of strokes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "editing_fixture.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"
#include "graphics/vgcdriver.h"
#include "tests/graphics/recording_driver.h"

namespace {

// Elements are built through createElement from parameter structs, cast to their concrete type,
// and checked through accessors that reach the points, flags and name stored with them. Several
// operations under test replace the element, so the tests go on with a returned pointer or look
// the element up again by its position in the document instead of keeping the old pointer. A Path
// pairs points with one flag byte each; pathOf reads it from an element and referenceSmoothing
// from the script's output, so both sides of the smoothing test compare as plain vectors. The
// stroke thinning test needs no document and calls its function directly.
struct Path {
    std::vector<Point> points;
    std::vector<uint8_t> flags;
};

// The smoothed path that the reference script computes for `points`.
Path referenceSmoothing(const std::vector<Point>& points) {
    // One "x y" line per point. The text consists only of digits, minus signs, spaces and
    // newlines, so the single quotes in the command pass it through the shell unchanged, line
    // breaks included.
    std::string input;
    for (const Point& p : points) input += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    const std::string command =
        std::string("printf '%s' '") + input + "' | /usr/bin/python3 " + QAVO_FIXTURES + "/graph/smooth_reference.py";
    Path out;
    FILE* pipe = popen(command.c_str(), "r");
    // An empty path is the failure signal: the caller asserts a size of 3n - 2, which is never
    // zero for its inputs. A script that cannot run prints nothing to the pipe and ends the same
    // way.
    if (!pipe) return out;
    std::string text;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    std::istringstream lines(text);
    // The flag is read as an int32_t because extracting into a uint8_t would take a single
    // character instead of a number.
    int32_t x, y, f;
    // Reading stops at the first group that is not three integers, so unexpected output shortens
    // the path and shows up in the size check.
    while (lines >> x >> y >> f) {
        out.points.push_back({x, y});
        out.flags.push_back(uint8_t(f));
    }
    return out;
}

} // namespace

// Both helpers go through createElement, where the type code decides how the untyped parameter
// pointer is read. The code and the struct must therefore match: PolylineParams for polyline,
// FreehandParams for openPolyline.
class PolylinesTest : public EditingTest {
protected:
    // The flags are taken by value because creation may write to the array it is given, as the
    // first test shows; the caller's vector stays as it was. An empty vector stands for no flags
    // at all.
    PolylineElement* addPolyline(const std::vector<Point>& points, std::vector<uint8_t> flags, bool filled = false,
                                 bool lineShown = true, const char* name = nullptr) {
        ElementLineAttr line{};
        line.width = 0;
        line.packed = linebits::pack(0, 0, 1, lineShown ? 1 : 0);
        ElementFillAttr fill{};
        fill.kind = filled ? 1 : 0;
        // Creation reads one flag per point, so the array must be as long as the points.
        if (flags.empty()) flags.assign(points.size(), 0);
        // The cast relies on Point being two adjacent int32_t values. The count is in coordinates,
        // not points: 5 points give 10. As an int16_t it holds at most 16383 points.
        const PolylineParams p{reinterpret_cast<const int32_t*>(points.data()),
                               flags.data(),
                               int16_t(2 * points.size()),
                               &line,
                               &fill,
                               name};
        return reinterpret_cast<PolylineElement*>(createElement(elementtype::polyline, d, &p));
    }
    OpenPolylineElement* addOpen(const std::vector<Point>& points, bool filled = false, bool lineShown = true,
                                 const char* name = nullptr) {
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, lineShown ? 1 : 0);
        ElementFillAttr fill{};
        fill.kind = filled ? 1 : 0;
        // An open polyline has no flag array to pass; the count is again in coordinates.
        const FreehandParams p{reinterpret_cast<const int32_t*>(points.data()), int16_t(2 * points.size()), &line,
                               &fill, name};
        return reinterpret_cast<OpenPolylineElement*>(createElement(elementtype::openPolyline, d, &p));
    }
    // Copies the arrays out, so the result can still be compared after the element has been
    // changed or replaced.
    static Path pathOf(PolylineElement* p) {
        return {{polylinePoints(p), polylinePoints(p) + p->pointCount},
                {polylineFlags(p), polylineFlags(p) + p->pointCount}};
    }
};

TEST_F(PolylinesTest, CreationClearsTheFirstFigureBitAlsoInTheCallersFlags) {
    const std::vector<Point> points{{0, 0}, {1000, 0}, {1000, 2000}};
    // The first point starts a figure anyway, so its newFigure bit is dropped while the bezier bit
    // next to it must survive.
    std::vector<uint8_t> flags{pointflag::newFigure | pointflag::bezier, 0, 0};
    ElementLineAttr line{};
    // The 6 counts coordinates of three points, and the null pointer leaves out the fill.
    const PolylineParams params{
        reinterpret_cast<const int32_t*>(points.data()), flags.data(), 6, &line, nullptr, "Pfad \xc3\xbc"};
    auto* p = reinterpret_cast<PolylineElement*>(createElement(elementtype::polyline, d, &params));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(flags[0], pointflag::bezier);
    EXPECT_EQ(polylineFlags(p)[0], pointflag::bezier);
    EXPECT_EQ(p->pointCount, 3);
    // The name sits right behind the flag bytes padded to an even count.
    EXPECT_EQ(reinterpret_cast<const char*>(p) + 80 + 3 * 8 + 4, polylineName(p));
    EXPECT_STREQ(polylineName(p), "Pfad \xc3\xbc");
    EXPECT_EQ(p->header.bounds.x, 0);
    // Bounds include both end coordinates: x from 0 to 1000 makes a width of 1001.
    EXPECT_EQ(p->header.bounds.w, 1001);
    EXPECT_EQ(p->header.bounds.h, 2001);
    // Renaming moves nothing else.
    GraphElement* renamed = setElementProperty(d, &p->header, propertycode::name, "a much longer name than before");
    ASSERT_NE(renamed, nullptr);
    // The name shares the element's block with the points and flags, so a longer one can need a
    // bigger block. The old pointer is given up for the returned one, and the checks below confirm
    // that points and flags came along.
    p = reinterpret_cast<PolylineElement*>(renamed);
    EXPECT_EQ(polylinePoints(p)[2], (Point{1000, 2000}));
    EXPECT_EQ(polylineFlags(p)[0], pointflag::bezier);
    char name[256];
    ASSERT_EQ(getElementProperty(renamed, propertycode::name, name), 1);
    EXPECT_STREQ(name, "a much longer name than before");
    EXPECT_EQ(getElementProperty(renamed, propertycode::pointEditing, nullptr), 1);
}

TEST_F(PolylinesTest, RotationTurnsThePointsAndTheHatchOfBothKinds) {
    // Rotation angles are in tenths of a degree, hatch angles in whole degrees. 350 + 90 = 440
    // comes back as 80 and 300 + 180 = 480 as 120, while 30 - 90 stays at -60 and is not lifted to
    // 300.
    struct Case {
        int32_t angle;
        int16_t hatch, expectedHatch;
        Point expectedSecond; // (1000, 0) turned about the origin
    } cases[] = {
        {900, 350, 80, {0, -1000}},
        {-900, 30, -60, {0, 1000}},
        {1800, 300, 120, {-1000, 0}},
    };
    for (const Case& k : cases) {
        PolylineElement* p = addPolyline({{0, 0}, {1000, 0}, {1000, 500}}, {});
        OpenPolylineElement* o = addOpen({{0, 0}, {1000, 0}, {1000, 500}});
        p->fill.angle = k.hatch;
        o->fill.angle = k.hatch;
        Rotation rotation{};
        initRotation(0, 0, k.angle, &rotation);
        // Both kinds turn in place, so p and o remain usable afterwards. A rectangle turned by an
        // odd angle behaves differently, as a later test shows.
        EXPECT_EQ(rotateElement(d, &p->header, &rotation), 1);
        EXPECT_EQ(rotateElement(d, &o->header, &rotation), 1);
        EXPECT_EQ(p->fill.angle, k.expectedHatch) << k.angle;
        EXPECT_EQ(o->fill.angle, k.expectedHatch) << k.angle;
        EXPECT_EQ(polylinePoints(p)[1], k.expectedSecond) << k.angle;
        EXPECT_EQ(openPolylinePoints(o)[1], k.expectedSecond) << k.angle;
    }
}

TEST_F(PolylinesTest, HitsFollowFillLineAndOutlineViewOnTheFlattenedPath) {
    // A closed square of two figures: the outer square and, as a second
    // figure, a small square inside it (even-odd: a hole).
    const std::vector<Point> squares{{0, 0},       {20000, 0},    {20000, 20000}, {0, 20000},    {0, 0},
                                     {8000, 8000}, {12000, 8000}, {12000, 12000}, {8000, 12000}, {8000, 8000}};
    std::vector<uint8_t> squareFlags(10, 0);
    // Point 5 is the start of the inner square. Without the bit, a segment would run from (0, 0)
    // to (8000, 8000) and pass through (4000, 4000), where the unfilled cases expect no hit.
    squareFlags[5] = pointflag::newFigure;
    // A cubic arch whose control points lie far above the curve.
    const std::vector<Point> arch{{0, 0}, {0, 30000}, {30000, 30000}, {30000, 0}};
    // The bezier bit sits on the curve's start; the next two points are its controls and the
    // fourth its end. At the middle, y = (3 * 30000 + 3 * 30000) / 8 = 22500 and x = (3 * 30000 +
    // 30000) / 8 = 15000, the point used for the hit on the curve.
    const std::vector<uint8_t> archFlags{pointflag::bezier, 0, 0, 0};
    struct Case {
        const char* what;
        bool bezier, filled, lineShown, outline;
        Point at;
        int expected;
    } cases[] = {
        {"filled, line invisible: inside", false, true, false, false, {4000, 4000}, 1},
        {"filled, line invisible: in the hole", false, true, false, false, {10000, 10000}, 0},
        {"filled, line invisible: outside", false, true, false, false, {25000, 4000}, 0},
        {"unfilled, line invisible: never", false, false, false, false, {0, 10000}, 0},
        {"unfilled, line invisible, outline view: the edge", false, false, false, true, {0, 10000}, 1},
        {"unfilled, line shown: the edge", false, false, true, false, {20000, 10000}, 1},
        {"unfilled, line shown: the inner figure's edge", false, false, true, false, {12000, 10000}, 1},
        {"unfilled, line shown: not inside", false, false, true, false, {4000, 4000}, 0},
        {"no segment leads into the second figure", false, false, true, false, {4000, 4000}, 0},
        {"the curve's middle", true, false, true, false, {15000, 22500}, 1},
        {"the control polygon is not the curve", true, false, true, false, {0, 25000}, 0},
        {"nor the chord of the open curve", true, false, true, false, {15000, 0}, 0},
        {"a filled curve closes along its chord", true, true, false, false, {15000, 0}, 1},
        {"a filled curve is hit inside", true, true, false, false, {15000, 10000}, 1},
    };
    for (const Case& k : cases) {
        PolylineElement* p = k.bezier ? addPolyline(arch, archFlags, k.filled, k.lineShown)
                                      : addPolyline(squares, squareFlags, k.filled, k.lineShown);
        ASSERT_NE(p, nullptr);
        // The outline setting belongs to the view and not to the element, so it is put back after
        // the hit test to keep it out of the next case.
        d->viewVgc->outlineView = k.outline ? 1 : 0;
        EXPECT_EQ(hitTestElementEdge(d, &p->header, 200, k.at.x, k.at.y), k.expected) << k.what;
        d->viewVgc->outlineView = 0;
        // Each case tests a fresh element, so the previous one is removed first.
        removeElement(d, &p->header);
    }
}

TEST_F(PolylinesTest, SnappingTakesSegmentEndsButNeverControlPoints) {
    // The first four points form one curve, with points 1 and 2 as controls; the last point adds a
    // straight segment from (30000, 0).
    PolylineElement* p =
        addPolyline({{0, 0}, {0, 30000}, {30000, 30000}, {30000, 0}, {40000, 0}}, {pointflag::bezier, 0, 0, 0, 0});
    struct Case {
        Point near;
        int found;
        Point expected;
    } cases[] = {
        {{100, 29900}, 0, {100, 29900}}, // beside a control point: nothing
        {{29900, 29900}, 0, {29900, 29900}},
        {{29900, 100}, 1, {30000, 0}}, // the end of the curve
        {{39950, -80}, 1, {40000, 0}}, // the end of the straight segment
    };
    for (const Case& k : cases) {
        // The point is both input and output: a snap overwrites it, and without one it must come
        // back unchanged, which is why the first two cases expect their own input.
        Point point = k.near;
        int16_t mode = 3;
        EXPECT_EQ(findElementSnapPoint(d, &p->header, 300, &point, &mode), k.found) << k.near.x;
        EXPECT_EQ(point, k.expected) << k.near.x;
    }
    // On the curve in segment mode the point lands on the curve itself.
    Point onCurve{15000, 22400};
    int16_t mode = 2;
    ASSERT_EQ(findElementSnapPoint(d, &p->header, 300, &onCurve, &mode), 1);
    EXPECT_NEAR(onCurve.y, 22500, 150);
}

TEST_F(PolylinesTest, SmoothingMatchesTheReferenceComputation) {
    // The inputs cover the shortest path, open paths with negative coordinates, and closed paths,
    // where the first point is repeated at the end.
    const std::vector<std::vector<Point>> inputs{
        {{0, 0}, {3000, 0}},
        {{0, 0}, {10000, 5000}, {20000, -3000}},
        {{-5000, 1200}, {3000, 8000}, {9000, 8100}, {15001, -2999}, {20000, 4000}},
        {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}},
        {{100, 100}, {7777, 2345}, {-3333, 9999}, {100, 100}},
    };
    for (const auto& input : inputs) {
        PolylineElement* p = addPolyline(input, {}, false, true, "glatt");
        ASSERT_EQ(smoothPolyline(d, &p->header), 1);
        // Smoothing reports only success, not a new pointer. The polylines of earlier rounds stay
        // in the document, so the newest one is found at the last position.
        p = reinterpret_cast<PolylineElement*>(at(count()));
        const Path expected = referenceSmoothing(input);
        // Each of the n - 1 segments adds two controls and an end point to the start: 3 points
        // become 1 + 2 * 3 = 7.
        ASSERT_EQ(expected.points.size(), 3 * input.size() - 2);
        const Path got = pathOf(p);
        EXPECT_EQ(got.points, expected.points) << input.size();
        EXPECT_EQ(got.flags, expected.flags) << input.size();
        EXPECT_STREQ(polylineName(p), "glatt");
    }
}

TEST_F(PolylinesTest, SmoothingShapesEndsAndJoints) {
    // Two points: the controls lie on the segment at its thirds.
    PolylineElement* two = addPolyline({{0, 0}, {3000, 600}}, {});
    ASSERT_EQ(smoothPolyline(d, &two->header), 1);
    two = reinterpret_cast<PolylineElement*>(at(count()));
    ASSERT_EQ(two->pointCount, 4);
    EXPECT_EQ(polylinePoints(two)[1], (Point{1000, 200}));
    EXPECT_EQ(polylinePoints(two)[2], (Point{2000, 400}));

    // Closed: the two controls at the closing point are collinear with it
    // and on opposite sides.
    PolylineElement* closed = addPolyline({{0, 0}, {10000, 2000}, {4000, 9000}, {0, 0}}, {});
    ASSERT_EQ(smoothPolyline(d, &closed->header), 1);
    closed = reinterpret_cast<PolylineElement*>(at(count()));
    const int32_t m = closed->pointCount;
    ASSERT_EQ(m, 10);
    // Points 1 and m - 2 are the controls on either side of the closing point. That point is the
    // origin, so their coordinates already are the vectors from it.
    const Point a = polylinePoints(closed)[1], b = polylinePoints(closed)[m - 2];
    const double cross = double(a.x) * b.y - double(a.y) * b.x;
    const double dot = double(a.x) * b.x + double(a.y) * b.y;
    // The cross product divided by both lengths is the sine of the angle between the controls. A
    // limit of 0.01, about half a degree, leaves room for rounding to whole coordinates.
    EXPECT_LT(std::abs(cross), 0.01 * std::hypot(a.x, a.y) * std::hypot(b.x, b.y));
    // Collinear vectors could still point the same way, which would be a cusp; a negative dot
    // product rules that out.
    EXPECT_LT(dot, 0);

    // A path with any flag is left alone, as is a second smoothing.
    PolylineElement* flagged = addPolyline({{0, 0}, {10, 10}, {20, 0}}, {0, pointflag::newFigure, 0});
    ASSERT_EQ(smoothPolyline(d, &flagged->header), 1);
    // Had it been smoothed, the path would have 3 * 3 - 2 = 7 points.
    EXPECT_EQ(reinterpret_cast<PolylineElement*>(at(count()))->pointCount, 3);
    // The first smoothing left curve flags on this path, so the second call has to return success
    // without touching it.
    const Path before = pathOf(closed);
    ASSERT_EQ(smoothPolyline(d, &closed->header), 1);
    EXPECT_EQ(pathOf(closed).points, before.points);
}

TEST_F(PolylinesTest, RectanglesTurnIntoPolylinesForOddAnglesAndSkew) {
    RectElement* r = addRect(0, 0, 4000, 2000, true, 0, "Kasten");
    r->fill.angle = 10;
    Rotation rotation{};
    // 450 is 45 degrees, which no upright rectangle can represent; the hatch turns along, from 10
    // to 55.
    initRotation(2000, 1000, 450, &rotation);
    ASSERT_EQ(rotateElement(d, &r->header, &rotation), 1);
    // The polyline takes the rectangle's position in the document, so it is looked up there and r
    // is not used again.
    auto* p = reinterpret_cast<PolylineElement*>(at(1));
    ASSERT_EQ(p->header.type, elementtype::polyline);
    ASSERT_EQ(p->pointCount, 5);
    // Four corners plus a repeat of the first close the outline.
    EXPECT_EQ(polylinePoints(p)[0], polylinePoints(p)[4]);
    EXPECT_EQ(p->fill.angle, 55);
    EXPECT_EQ(p->fill.kind, 1);
    EXPECT_STREQ(polylineName(p), "Kasten");
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(polylineFlags(p)[i], 0);
    // The corner (0, 0) turned by 45 degrees about the centre.
    const Point c0 = polylinePoints(p)[0];
    // A turn keeps the distance to its centre, here about 2236, and the tolerance of 2 absorbs
    // rounding. An unturned corner would pass this too, hence the next check.
    EXPECT_NEAR(std::hypot(c0.x - 2000, c0.y - 1000), std::hypot(2000, 1000), 2);
    EXPECT_NE(c0, (Point{0, 0}));

    RectElement* s = addRect(0, 0, 1000, 1000);
    DistortParams skew{};
    skew.anchorX = 0;
    skew.anchorY = 0;
    skew.spanX = 1000;
    skew.spanY = 1000;
    skew.shiftX = 500;
    ASSERT_EQ(skewElement(d, &s->header, &skew), 1);
    GraphElement* skewed = at(2);
    EXPECT_EQ(skewed->type, elementtype::polyline);
    EXPECT_EQ(reinterpret_cast<PolylineElement*>(skewed)->pointCount, 5);
}

TEST_F(PolylinesTest, OpenPolylinesFillTheirPolygonButStrokeOpen) {
    OpenPolylineElement* o = addOpen({{0, 0}, {10000, 0}, {10000, 10000}}, true);
    Vgc* vgc = openRecordingVgc(false);
    ASSERT_NE(vgc, nullptr);
    drawElement(d, vgc, &o->header, nullptr);
    const auto strokes = recorder.callsOf("polyline");
    ASSERT_EQ(strokes.size(), 1u);
    // Three points with differing ends show that no closing segment was added to the stroke.
    EXPECT_EQ(strokes[0].points.size(), 3u);
    EXPECT_NE(strokes[0].points.front(), strokes[0].points.back());
    // The fill may reach the driver by either call, but it has to come exactly once.
    EXPECT_EQ(recorder.callsOf("polygon").size() + recorder.callsOf("fillPath").size(), 1u);
    closeRecordingVgc(vgc);
    // Filled: hit inside the triangle, not outside it.
    EXPECT_EQ(hitTestElementEdge(d, &o->header, 100, 8000, 2000), 1);
    // The triangle's slanted side is the line y = x, which is never stroked but still bounds the
    // fill: (8000, 2000) lies on the inner side, (2000, 8000) beyond it.
    EXPECT_EQ(hitTestElementEdge(d, &o->header, 100, 2000, 8000), 0);
    // Unfilled, line invisible: never hit.
    OpenPolylineElement* bare = addOpen({{0, 0}, {10000, 0}}, false, false);
    EXPECT_EQ(hitTestElementEdge(d, &bare->header, 100, 5000, 0), 0);
}

TEST_F(PolylinesTest, OpenPolylinesConvertInPlaceKeepingNameAndAttributes) {
    OpenPolylineElement* o = addOpen({{0, 0}, {10, 20}, {30, 5}}, true, true, "offen");
    o->header.flags = elementflag::locked;
    o->line.width = 77;
    GraphElement* e = &o->header;
    // The conversion gets the address of the pointer and stores the new element there, so
    // everything after it reads e and not o.
    ASSERT_EQ(convertToPolyline(d, &e), 1);
    auto* p = reinterpret_cast<PolylineElement*>(e);
    EXPECT_EQ(p->header.type, elementtype::polyline);
    EXPECT_EQ(p->header.flags, elementflag::locked);
    EXPECT_EQ(p->line.width, 77);
    EXPECT_EQ(p->pointCount, 3);
    EXPECT_EQ(polylinePoints(p)[2], (Point{30, 5}));
    // The open kind is created without flags, so the polyline's flag bytes have to be filled with
    // zeros.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(polylineFlags(p)[i], 0);
    EXPECT_STREQ(polylineName(p), "offen");
    EXPECT_EQ(p->header.bounds.w, 31);
}

TEST(ThinStroke, KeepsEndsAndPointsWhereTheSquaredStepsPassTheThreshold) {
    // The squared lengths of successive steps are added up since the last kept point, and a point
    // is kept once the sum exceeds 5000. Equality is not enough: two steps of 50 make exactly 5000
    // and the point at 100 is dropped, while the third makes 7500 and 150 is kept.
    struct Case {
        std::vector<Point> in;
        // Limits the number of kept points, ends included. In the last case four would stay, so
        // the threshold rises. Keeping 250 takes five steps, a sum of 12500, so the final
        // threshold is at least 10000; a rise to 7500 would have kept 200 instead and also met the
        // limit, so the result depends on how far the threshold is raised.
        int32_t maximum;
        std::vector<Point> kept;
    } cases[] = {
        // Steps of 50: squared 2500 each; the sum passes 5000 at the third step.
        {{{0, 0}, {50, 0}, {100, 0}, {150, 0}, {200, 0}, {250, 0}, {300, 0}, {350, 0}},
         100,
         {{0, 0}, {150, 0}, {300, 0}, {350, 0}}},
        // Small steps never pass: only the ends stay.
        {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 100, {{0, 0}, {30, 0}}},
        // One long step is kept at once.
        {{{0, 0}, {100, 0}, {105, 0}, {110, 0}}, 100, {{0, 0}, {100, 0}, {110, 0}}},
        // Too many kept for the maximum: the threshold rises until they fit.
        {{{0, 0}, {50, 0}, {100, 0}, {150, 0}, {200, 0}, {250, 0}, {300, 0}, {350, 0}},
         3,
         {{0, 0}, {250, 0}, {350, 0}}},
    };
    for (const Case& k : cases) {
        // Thinning may keep every point, so the output starts at the input's size and is cut to
        // the returned count.
        std::vector<Point> out(k.in.size());
        const int32_t n = thinStroke(k.in.data(), out.data(), k.maximum, int32_t(k.in.size()));
        out.resize(size_t(n));
        EXPECT_EQ(out, k.kept) << k.in.size() << " " << k.maximum;
    }
}
