// Regular polygons and stars: the computed points, drawing, hit tests and
// snapping on them, the conversion into a polyline by rotation and skew,
// and the polygon and star sub-tools of the rectangle tool.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "editing_fixture.h"
#include "graph/editor/snapping.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elements/polygonelement.h"
#include "graph/model/elements/polylineelement.h"
#include "graphics/vgcdriver.h"
#include "resources/stringids.h"
#include "tests/graphics/recording_driver.h"

namespace {

// The returned count includes the closing point that repeats the first, so a triangle gives 4
// points. The buffer has to hold kMaxPolygonPoints because polygonPoints gets no size to check
// against.
std::vector<Point> pointsOf(const CornerBox& box, PolygonProperties shape) {
    Point buffer[kMaxPolygonPoints];
    const int32_t n = polygonPoints(box, shape, buffer);
    return {buffer, buffer + n};
}

// Adds to the editing fixture a way to create a polygon with fixed line and fill attributes, and a
// way to read the points of a polygon or polyline element alike, so that a shape can be compared
// before and after its conversion.
class PolygonsTest : public EditingTest {
protected:
    // The rectangle may be given by any two opposite corners. The line width of 40 set here is
    // what later tests build on: half of it is the extent 20, and doubled by a transform it
    // becomes 80.
    PolygonElement* addPolygon(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PolygonProperties shape,
                               bool filled = true, const char* name = nullptr) {
        ElementLineAttr line{};
        line.width = 40;
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = filled ? 1 : 0;
        fill.angle = 30;
        // PolygonParams takes the ratio before the rotation, while the braced PolygonProperties in
        // these tests give corners, rotation, ratio, star. {5, 10, 60, 1} is a star of 5 corners,
        // turned by 10, with ratio 60.
        const PolygonParams p{x0,           y0,  x1, y1, &line, &fill, shape.corners, shape.innerRatio, shape.rotation,
                              shape.isStar, name};
        return reinterpret_cast<PolygonElement*>(createElement(elementtype::polygon, d, &p));
    }
    // The type tag decides the cast, as an element may have become a polyline since it was
    // created. The points are returned as a copy, which stays valid when the element is replaced
    // or changed.
    std::vector<Point> pointsOfElement(GraphElement* e) {
        if (e->type == elementtype::polygon) {
            Point buffer[kMaxPolygonPoints];
            const int32_t n = polygonElementPoints(reinterpret_cast<PolygonElement*>(e), buffer);
            return {buffer, buffer + n};
        }
        auto* p = reinterpret_cast<PolylineElement*>(e);
        return {polylinePoints(p), polylinePoints(p) + p->pointCount};
    }
};

// All shapes here lie in a square with centre (5000, 5000) and radius 5000, so the expected
// coordinates follow from plain trigonometry.
TEST_F(PolygonsTest, ThePointsFollowCornersRotationAndRatio) {
    const CornerBox square{0, 0, 10000, 10000};
    // Three corners, rotation 0: the apex at the top centre, closed.
    auto triangle = pointsOf(square, {3, 0, 50, 0});
    ASSERT_EQ(triangle.size(), 4u);
    EXPECT_EQ(triangle[0].x, 5000);
    EXPECT_EQ(triangle[0].y, 0);
    EXPECT_EQ(triangle[3].x, triangle[0].x);
    EXPECT_EQ(triangle[3].y, triangle[0].y);
    // The other two corners mirror each other about the centre line.
    EXPECT_EQ(triangle[1].x + triangle[2].x, 10000);
    EXPECT_EQ(triangle[1].y, triangle[2].y);
    // The lower corners lie 120 degrees from the apex: 5000 - 5000 * cos(120°) = 7500.
    EXPECT_EQ(triangle[1].y, 7500);
    // A star of 5 corners has 11 points; its inner points lie at the ratio.
    auto star = pointsOf(square, {5, 0, 40, 1});
    // Outer and inner points alternate, 2 * 5, and the closing point makes 11.
    ASSERT_EQ(star.size(), 11u);
    EXPECT_EQ(star[0].x, 5000);
    EXPECT_EQ(star[0].y, 0);
    const double inner = std::hypot(star[1].x - 5000.0, star[1].y - 5000.0);
    // 40 percent of the radius 5000 is 2000; the tolerance allows for both coordinates being
    // rounded to whole units.
    EXPECT_NEAR(inner, 2000.0, 1.5);
    // Ratio 100 gives the polygon of twice the corners.
    auto full = pointsOf(square, {6, 15, 100, 1});
    // The 6 inner points lie halfway between the 6 outer ones, hence 30 degrees apart like the
    // corners of a 12-sided polygon. Both shapes need the same rotation for the points to match
    // index by index.
    auto twelve = pointsOf(square, {12, 15, 50, 0});
    ASSERT_EQ(full.size(), twelve.size());
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_NEAR(full[i].x, twelve[i].x, 1) << i;
        EXPECT_NEAR(full[i].y, twelve[i].y, 1) << i;
    }
    // A turn of 90 degrees puts the first corner at the left of the centre,
    // and values out of range are taken at their limits.
    auto turned = pointsOf(square, {4, 90, 50, 0});
    // The first corner moves from (5000, 0) to (10000, 5000), so a positive rotation carries it
    // from the top towards larger x.
    EXPECT_EQ(turned[0].x, 10000);
    EXPECT_EQ(turned[0].y, 5000);
    // A star with the largest number of corners fills the buffer exactly, which is why pointsOf
    // needs no more room whatever the caller asks for. The lower limit is 3 corners: -5 gives 4
    // points.
    EXPECT_EQ(pointsOf(square, {1000, 0, 50, 1}).size(), size_t(kMaxPolygonPoints));
    EXPECT_EQ(pointsOf(square, {-5, 0, 50, 0}).size(), 4u);
}

TEST_F(PolygonsTest, CreationNormalisesAndTheBoundsEncloseThePoints) {
    // Both pairs of coordinates are given in descending order, so left and top have to come from
    // the second corner.
    PolygonElement* p = addPolygon(10000, 8000, 0, -2000, {3, 0, 50, 0}, true, "Dreieck");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->header.type, elementtype::polygon);
    EXPECT_EQ(p->left, 0);
    EXPECT_EQ(p->top, -2000);
    EXPECT_EQ(p->right, 10000);
    EXPECT_EQ(p->bottom, 8000);
    // The triangle does not fill the rectangle: the bounds are the points'.
    const Rect b = p->header.bounds;
    EXPECT_EQ(b.y, -2000);
    // The centre lies at y 3000 and the radius is 5000, so the base is at 3000 + 2500 = 5500. The
    // last unit covered by a Rect is y + h - 1, hence the 1 taken off here and for x below.
    EXPECT_EQ(b.y + b.h - 1, 5500);
    EXPECT_GT(b.x, 0);
    // The left and right edges add up to 10000 only if the bounds are symmetric about the centre
    // line x = 5000.
    EXPECT_EQ(b.x + (b.x + b.w - 1), 10000);
    EXPECT_EQ(p->header.extent, 20);
    EXPECT_STREQ(polygonName(p), "Dreieck");
}

TEST_F(PolygonsTest, RotationAndSkewTurnItIntoAPolylineOfTheSamePoints) {
    // Angle 0 is among the cases because even a rotation that moves nothing has to convert the
    // element.
    for (int16_t angle : {0, 450, 900, 1234}) {
        deselectAll(d);
        PolygonElement* p = addPolygon(0, 0, 8000, 8000, {5, 10, 60, 1});
        // Polygons of earlier rounds stay in the document, so the position of the newest one is
        // noted. The element is fetched again from that position after the rotation, since p may
        // no longer be used as a polygon; this also shows that the conversion keeps its place in
        // the order.
        const int32_t position = count();
        const auto before = pointsOfElement(&p->header);
        Rotation rotation{};
        initRotation(0, 0, angle, &rotation);
        ASSERT_EQ(rotateElement(d, &p->header, &rotation), 1) << angle;
        GraphElement* e = at(position);
        ASSERT_EQ(e->type, elementtype::polyline) << angle;
        auto* polyline = reinterpret_cast<PolylineElement*>(e);
        EXPECT_EQ(polyline->fill.kind, 1);
        EXPECT_EQ(polyline->line.width, 40);
        const auto after = pointsOfElement(e);
        ASSERT_EQ(after.size(), before.size()) << angle;
        for (size_t i = 0; i < before.size(); ++i) {
            int32_t x = before[i].x, y = before[i].y;
            // The comparison is exact: the conversion has to turn the already rounded points with
            // rotatePoint, as computing them anew from the shape could differ by a unit.
            rotatePoint(&x, &y, rotation);
            EXPECT_EQ(after[i].x, x) << angle << " point " << i;
            EXPECT_EQ(after[i].y, y) << angle << " point " << i;
        }
        for (uint8_t i = 0; i < after.size(); ++i) EXPECT_EQ(polylineFlags(polyline)[i], 0);
    }
    PolygonElement* p = addPolygon(0, 0, 8000, 8000, {6, 0, 50, 0});
    DistortParams skew{};
    skew.spanX = skew.spanY = 1000;
    skew.shiftX = 300;
    ASSERT_EQ(skewElement(d, &p->header, &skew), 1);
    EXPECT_EQ(at(count())->type, elementtype::polyline);
    // Six corners and the closing point.
    EXPECT_EQ(reinterpret_cast<PolylineElement*>(at(count()))->pointCount, 7);
}

TEST_F(PolygonsTest, MirrorAndTransformMoveTheRectangleButKeepTheShapeUpright) {
    PolygonElement* p = addPolygon(1000, 1000, 5000, 5000, {3, 0, 50, 0});
    // The y range 1000 to 5000 becomes -5000 to -1000, with top and bottom exchanged so that top
    // stays the smaller one.
    mirrorElement(d, &p->header, 0, 0, 0);
    EXPECT_EQ(p->top, -5000);
    EXPECT_EQ(p->bottom, -1000);
    // The apex stays at the top of the rectangle.
    EXPECT_EQ(pointsOfElement(&p->header)[0].y, -5000);
    ElementTransform t{};
    t.flags = transformflag::scale | transformflag::shift;
    t.dx = 1000;
    t.scaleX = 2.0;
    t.scaleY = -1.0;
    t.scaleLineWidth = 1;
    transformElement(d, &p->header, &t);
    // The shift comes before the scale: (1000 + 1000) * 2 = 4000 and (5000 + 1000) * 2 = 12000. In
    // the other order left would be 3000. In y the factor -1 turns -5000 to -1000 into 1000 to
    // 5000, again put in order.
    EXPECT_EQ(p->left, 4000);
    EXPECT_EQ(p->right, 12000);
    EXPECT_EQ(p->top, 1000);
    EXPECT_EQ(p->bottom, 5000);
    EXPECT_EQ(p->line.width, 80);
}

TEST_F(PolygonsTest, HitsAndSnapsUseTheComputedPoints) {
    const Point c = centre();
    PolygonElement* p = addPolygon(c.x - 20000, c.y - 20000, c.x + 20000, c.y + 20000, {3, 0, 50, 0});
    // At 1000 units below the apex the triangle is less than 600 units wide to either side, so the
    // first point tested, 19000 left of the centre, lies far outside it though within the
    // rectangle.
    const auto points = pointsOfElement(&p->header);
    // Inside the rectangle but outside the triangle: no hit; inside: a hit.
    EXPECT_EQ(hitTestElements(d, c.x - 19000, c.y - 19000, nullptr, 0), nullptr);
    EXPECT_EQ(hitTestElements(d, c.x, c.y, nullptr, 0), &p->header);
    // Unfilled: only the edges.
    p->fill.kind = 0;
    EXPECT_EQ(hitTestElements(d, c.x, c.y, nullptr, 0), nullptr);
    // Ten units below the apex is still within the line of width 40, whereas the centre tested
    // before is 10000 units from the nearest edge.
    EXPECT_EQ(hitTestElements(d, points[0].x, points[0].y + 10, nullptr, 0), &p->header);
    // Snapping: the corner near the point, the centre for mode 4.
    int16_t mode = 1;
    Point q{points[1].x + 30, points[1].y - 30};
    ASSERT_EQ(findSnapElement(d, &q, &mode, 1), &p->header);
    EXPECT_EQ(q.x, points[1].x);
    EXPECT_EQ(q.y, points[1].y);
    mode = 4;
    // The first search moved q onto the corner, so it is set off again to give mode 4 the same
    // start.
    q = {points[1].x + 30, points[1].y - 30};
    ASSERT_EQ(findSnapElement(d, &q, &mode, 1), &p->header);
    // Only x is compared with the middle of the bounds. In y the bounds end at the base, 10000
    // below the centre, so their middle is not that of the rectangle.
    EXPECT_EQ(q.x, p->header.bounds.x + p->header.bounds.w / 2);
}

TEST_F(PolygonsTest, NotPrintedPolygonsAreLeftOutOfPrinting) {
    PolygonElement* p = addPolygon(0, 0, 5000, 5000, {5, 0, 50, 1});
    // The recording driver takes the printer's place because the flag tested here concerns output
    // to a printer; drawing then leaves a list of calls to inspect.
    registerVgcDriver(kDevicePrinter, &kRecordingDriver);
    Vgc* printer = openVgc(kDevicePrinter, 0, nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    setVgcMapping(printer, 0, 0, 25400, 25400);
    recorder.clear();
    drawElement(d, printer, &p->header, nullptr);
    ASSERT_EQ(recorder.callsOf("polyline").size(), 1u);
    EXPECT_EQ(recorder.callsOf("polyline")[0].points.size(), 11u);
    // The filled star gives two calls, one polygon for the area and one polyline for the outline.
    EXPECT_EQ(recorder.callsOf("polygon").size(), 1u);
    recorder.clear();
    p->header.flags = elementflag::notPrinted;
    drawElement(d, printer, &p->header, nullptr);
    EXPECT_TRUE(recorder.calls.empty());
    closeVgc(printer);
}

TEST_F(PolygonsTest, TheDragOutlineIsTheMovedOrResizedShape) {
    PolygonElement* p = addPolygon(0, 0, 6000, 6000, {5, 0, 50, 1});
    registerVgcDriver(kDevicePrinter, &kRecordingDriver);
    Vgc* recording = openVgc(kDevicePrinter, 0, nullptr, nullptr);
    ASSERT_NE(recording, nullptr);
    setVgcMapping(recording, 0, 0, 25400, 25400);
    // The drag outline takes no Vgc but draws on the view's, so the recording one is put there for
    // the two calls. The view's own is put back before the first ASSERT that could leave the test
    // and before the recording one is closed.
    Vgc* view = d->viewVgc;
    d->viewVgc = recording;
    recorder.clear();
    // Kind 1 takes a pair of offsets as its data, kind 2 an ElementTransform; the data pointer has
    // to match the kind.
    const int32_t offset[2] = {1000, -2000};
    EXPECT_EQ(drawElementDragOutline(d, &p->header, 1, offset), 1);
    ElementTransform half{};
    half.flags = transformflag::scale;
    half.scaleX = half.scaleY = 0.5;
    EXPECT_EQ(drawElementDragOutline(d, &p->header, 2, &half), 1);
    d->viewVgc = view;
    // This is a copy, so the recorded outlines survive the clearing of the recorder further down.
    const auto lines = recorder.callsOf("polyline");
    ASSERT_EQ(lines.size(), 2u);
    // Both are the star's 11 points; the element itself stays.
    EXPECT_EQ(lines[0].points.size(), 11u);
    EXPECT_EQ(lines[1].points.size(), 11u);
    EXPECT_EQ(p->left, 0);
    EXPECT_EQ(p->right, 6000);
    // The moved outline is the star of the moved rectangle, drawn alone.
    PolygonElement* moved = addPolygon(1000, -2000, 7000, 4000, {5, 0, 50, 1}, false);
    moved->line.packed = linebits::pack(0, 0, 1, 1);
    recorder.clear();
    drawElement(d, recording, &moved->header, nullptr);
    const auto reference = recorder.callsOf("polyline");
    ASSERT_EQ(reference.size(), 1u);
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(lines[0].points[i].x, reference[0].points[i].x) << i;
        EXPECT_EQ(lines[0].points[i].y, reference[0].points[i].y) << i;
    }
    closeVgc(recording);
}

TEST_F(PolygonsTest, TheMenuOffersStylesAndDimensions) {
    PolygonElement* p = addPolygon(0, 0, 5000, 5000, {5, 0, 50, 1});
    ContextMenuSpec spec{};
    // These entries occupy slots 0 to 2 of the first section. Pass 0 sets slots 0 and 1 in place,
    // and pass 1 adds the geometry entry behind them in slot 3, which makes the count 4.
    for (int i = 0; i < 3; ++i) appendMenuEntry(&spec, 1, 0, 0);
    addElementMenuEntries(d, &p->header, &spec, 0);
    EXPECT_EQ(spec.sections[0][0].id, static_cast<int32_t>(ids::grapheditor::menuLineStyle));
    EXPECT_EQ(spec.sections[0][1].id, static_cast<int32_t>(ids::grapheditor::menuFillPattern));
    addElementMenuEntries(d, &p->header, &spec, 1);
    ASSERT_EQ(spec.sectionCounts[0], 4);
    EXPECT_EQ(spec.sections[0][3].id, static_cast<int32_t>(ids::grapheditor::menuGeometry));
    EXPECT_EQ(sendElementMessage(elementtype::polygon, d, elementmsg::snapMoveOne, &p->header, 0), 1);
    EXPECT_EQ(sendElementMessage(elementtype::polygon, d, elementmsg::snapMoveFour, &p->header, 0), 0);
}

TEST_F(PolygonsTest, TheSubToolsDrawSquaresAlongTheLargerDistance) {
    const Point c = centre();
    // With either kind of snapping on, the corners could jump away from the pointer and the sizes
    // expected below would not hold.
    d->snapToGrid = 0;
    objectSnapping = 0;
    // The page length of one view pixel, which turns the pixel distances of the cases into page
    // units.
    const int32_t step = viewLength(d, 1);
    const win::Point start = onDesktop(c.x, c.y);
    struct Case {
        const char* what;
        int16_t subTool;
        int dx, dy; // desktop pixels from the start (the desktop's y grows upwards)
        int16_t corners, ratio, star;
    } cases[] = {
        {"a polygon dragged up and to the left", 2, -40, 30, 3, 50, 0},
        {"a star dragged left and slightly down", 3, -40, -5, 6, 58, 1},
    };
    for (const Case& k : cases) {
        const int32_t before = count();
        win::test::movePointer(start);
        // The call itself begins the drag, so no button press is simulated, only the move and the
        // release. The pointer must already be at the start.
        ASSERT_EQ(startElementCreation(elementtype::polygon, d, k.subTool, c.x, c.y, 3 * step), 1) << k.what;
        const win::Point end{start.x + k.dx, start.y + k.dy};
        win::test::movePointer(end);
        win::test::releaseButton(end);
        ASSERT_EQ(count(), before + 1) << k.what;
        auto* p = reinterpret_cast<PolygonElement*>(at(count()));
        ASSERT_EQ(p->header.type, elementtype::polygon) << k.what;
        EXPECT_EQ(p->corners, k.corners) << k.what;
        EXPECT_EQ(p->innerRatio, k.ratio) << k.what;
        EXPECT_EQ(p->isStar, k.star) << k.what;
        EXPECT_EQ(p->rotation, 0) << k.what;
        EXPECT_EQ(p->right - p->left, p->bottom - p->top) << k.what << ": a square";
        // Both cases go 40 pixels in x, the larger distance, so the side is 40 steps whatever the
        // distance in y.
        EXPECT_NEAR(p->right - p->left, 40 * step, 2 * step) << k.what;
        // On the desktop the square lies up and to the left of the start.
        const win::Point a = onDesktop(p->left, p->top), b = onDesktop(p->right, p->bottom);
        EXPECT_LE(std::max(a.x, b.x), start.x + 1) << k.what;
        // This holds for the star too, although its pointer ends 5 pixels below the start: the
        // larger distance, -40 in x, is applied with its sign to both directions.
        EXPECT_GE(std::min(a.y, b.y), start.y - 1) << k.what;
        EXPECT_LT(b.y, a.y) << "the page's y grows downwards";
        EXPECT_EQ(p->header.flags & elementflag::selected, elementflag::selected) << k.what;
    }
    // Too small a drag makes nothing; undo takes the two back.
    win::test::movePointer(start);
    // The drag of 2 pixels each way stays below the 3 pixels passed here.
    ASSERT_EQ(startElementCreation(elementtype::polygon, d, 2, c.x, c.y, 3 * step), 1);
    win::test::movePointer({start.x + 2, start.y + 2});
    win::test::releaseButton({start.x + 2, start.y + 2});
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(v->overrideHandler, nullptr);
    // Each creation is one undo step and the drag that was too small left none, so two steps empty
    // the document.
    undoStep(frame);
    undoStep(frame);
    EXPECT_EQ(count(), 0);
    // A global setting, not part of the document, so it is turned on again for the tests that
    // follow.
    objectSnapping = 1;
}

} // namespace
