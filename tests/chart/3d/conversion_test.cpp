// Primitives made into elements of a graph window's document: the element
// each kind becomes, long polylines, rectangles, outlines of invisible
// elements, dropped objects, refused elements and bad input.
#include <cmath>
#include <cstring>

#include "chart/3d/droppedobject.h"
#include "chart/3d/emittarget.h"
#include "chart/3d/primitiveemit.h"
#include "chart/3d/primitivestyle.h"
#include "chart/3d/shapeconversion.h"
#include "conversion_fixture.h"
#include "framework/base/memory.h"
#include "graph/model/elements/arcelement.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/elements/markerelement.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/elements/roundrectelement.h"
#include "graph/model/elements/textelement.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"

namespace {

using namespace drawflag;

// Hands hand-built primitives to emitPrimitive and reads back what arrives in the window's
// document. A result of 1 with an unchanged count means there was nothing to draw; 0 means an
// element was refused, and the chart's error bit is then set. Line and fill come from the
// fixture's shared records and curve settings from the chart's slots, so a change made in a test
// also holds for its later primitives. Chart y grows upward from an origin at page y 200000, which
// is why expected positions read 200000 - y.
ChartPoint pt(int32_t x, int32_t y, int16_t flag = 0) { return ChartPoint{x, y, 0, flag}; }

TEST_F(ConversionTest, A4095PointPolylineBecomesThreeJoinedPolylines) {
    std::vector<ChartPoint> points;
    for (int32_t i = 0; i < 4095; ++i) points.push_back(pt(i * 10, (i % 7) * 100, static_cast<int16_t>(i == 5)));
    ChartPrimitive* p = make(primkind::polyline, outline, points);
    ASSERT_EQ(emitPrimitive(chart.get(), p), 1);
    ASSERT_EQ(count(), 3);
    // Neighbouring pieces share their joint point, so the line has no gap: points 0 to 2046, 2046
    // to 4092 and 4092 to 4094. The sizes add up to 4097, the 4095 points plus two repeated
    // joints.
    const int32_t sizes[3] = {2047, 2047, 3};
    const int32_t firsts[3] = {0, 2046, 4092};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* e = elementAt<PolylineElement>(i + 1);
        ASSERT_EQ(e->header.type, elementtype::polyline);
        EXPECT_EQ(e->header.groupNumber, -25);
        ASSERT_EQ(e->pointCount, sizes[i]);
        const Point* q = polylinePoints(e);
        // Page coordinates: y down from the chart's origin.
        EXPECT_EQ(q[0].x, points[firsts[i]].x);
        EXPECT_EQ(q[0].y, 200000 - points[firsts[i]].y);
        EXPECT_EQ(q[sizes[i] - 1].x, points[firsts[i] + sizes[i] - 1].x);
    }
    // Unfilled: the large-fill indicator stays clear.
    EXPECT_EQ(chart->layoutWord & 1, 0);
}

TEST_F(ConversionTest, ASolidFillOverMoreThan2047PointsSetsTheLargeFillIndicator) {
    std::vector<ChartPoint> points;
    for (int32_t i = 0; i < 3000; ++i) points.push_back(pt(i, i % 2 ? 1000 : 0));
    ASSERT_EQ(emitPrimitive(chart.get(), make(primkind::polygon, outline | filled, points)), 1);
    EXPECT_EQ(chart->layoutWord & 1, 1);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(at(1)->type, elementtype::openPolyline);
    // The first piece ends at point 2046 and the second starts there again, leaving points 2046 to
    // 2999, which are 954.
    EXPECT_EQ(elementAt<OpenPolylineElement>(2)->pointCount, 3000 - 2046);
}

TEST_F(ConversionTest, AnAxisAlignedClosedPolygonBecomesARectangleATurnedOneAFreehandLine) {
    const std::vector<ChartPoint> square = {pt(1000, 1000), pt(1000, 5000), pt(8000, 5000), pt(8000, 1000),
                                            pt(1000, 1000)};
    ASSERT_EQ(emitPrimitive(chart.get(), make(primkind::polygon, outline | filled, square)), 1);
    ASSERT_EQ(count(), 1);
    auto* r = elementAt<RectElement>(1);
    ASSERT_EQ(r->header.type, elementtype::rectangle);
    EXPECT_EQ(r->xMin, 1000);
    EXPECT_EQ(r->xMax, 8000);
    // The y axis turns over, so the upper chart edge 5000 gives the smaller page value 195000.
    EXPECT_EQ(r->yMin, 200000 - 5000);
    EXPECT_EQ(r->yMax, 200000 - 1000);
    EXPECT_EQ(r->fill.kind, 1);

    // The upper edge is shifted by 10 units over a height of 4000; even this small slant must keep
    // the polygon from becoming a rectangle. All five points are kept, the repeated first one
    // included.
    const std::vector<ChartPoint> turned = {pt(1000, 1000), pt(1010, 5000), pt(8010, 5000), pt(8000, 1000),
                                            pt(1000, 1000)};
    ASSERT_EQ(emitPrimitive(chart.get(), make(primkind::polygon, outline | filled, turned)), 1);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(at(2)->type, elementtype::openPolyline);
    EXPECT_EQ(elementAt<OpenPolylineElement>(2)->pointCount, 5);
}

TEST_F(ConversionTest, QuadrilateralsBecomeRectanglesOrClosedFreehandLines) {
    // The first two cases walk round the same corners in opposite directions, and both must be
    // recognised as upright. The slanted case has to stay last, because the check after the loop
    // reads the newest element as an open polyline.
    const struct {
        const char* name;
        std::vector<ChartPoint> corners;
        uint8_t type;
    } cases[] = {
        {"upright", {pt(0, 0), pt(0, 900), pt(500, 900), pt(500, 0)}, elementtype::rectangle},
        {"second and fourth exchanged", {pt(0, 0), pt(500, 0), pt(500, 900), pt(0, 900)}, elementtype::rectangle},
        {"slanted", {pt(0, 0), pt(100, 900), pt(600, 900), pt(500, 0)}, elementtype::openPolyline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = count();
        ASSERT_EQ(emitPrimitive(chart.get(), make(primkind::quad, outline | filled, c.corners)), 1);
        ASSERT_EQ(count(), before + 1);
        EXPECT_EQ(at(count())->type, c.type);
    }
    // Four corners went in; the fifth point closes the outline.
    EXPECT_EQ(elementAt<OpenPolylineElement>(count())->pointCount, 5);
}

TEST_F(ConversionTest, AQuadrilateralWithoutOutlineOrFillGetsAnOutlineAndFlag0x10) {
    // With no draw flags the face would be unseen, yet an element is still made. Its fill kind
    // must be 0 although the attached fill record has kind 1, and its flags must equal the
    // invisible flag exactly.
    ChartPrimitive* p = make(primkind::quad, 0, {pt(0, 0), pt(0, 900), pt(500, 900), pt(500, 0)});
    ASSERT_EQ(emitPrimitive(chart.get(), p), 1);
    auto* r = elementAt<RectElement>(1);
    EXPECT_EQ(r->header.flags, kInvisibleElementFlag);
    EXPECT_EQ(linebits::lineMode(r->line.packed), 1u);
    EXPECT_EQ(r->fill.kind, 0);
    // With an outline it stays an ordinary element.
    ASSERT_EQ(emitPrimitive(chart.get(), make(primkind::quad, outline, {pt(0, 0), pt(0, 9), pt(5, 9), pt(5, 0)})), 1);
    EXPECT_EQ(at(2)->flags, 0);
}

TEST_F(ConversionTest, AFilledFaceIsTintedByItsShadeLevel) {
    ChartPrimitive* p = make(primkind::quad, outline | filled, {pt(0, 0), pt(0, 900), pt(500, 900), pt(500, 0)});
    // A lower level moves the colour towards white. Red 100 lies 155 below 255, and 255 - 155 *
    // 128 / 255 is about 177.2, hence 177; green and blue follow in the same way.
    p->level = 128;
    ASSERT_EQ(emitPrimitive(chart.get(), p), 1);
    const ColourRecord c = elementAt<RectElement>(1)->fill.colour;
    EXPECT_EQ(c.red, 177);
    EXPECT_EQ(c.green, 202);
    EXPECT_EQ(c.blue, 227);
    EXPECT_EQ(fill.colour.red, 100); // the chart's record is untouched
}

TEST_F(ConversionTest, LinesWithoutWidthOrShadeMakeNothingAndSucceed) {
    const struct {
        const char* name;
        int16_t width;
        int32_t level;
        int32_t elements;
    } cases[] = {
        {"width 0", 0, 255, 0}, {"negative width", -5, 255, 0}, {"unshaded", 20, -1, 0}, {"drawn", 20, 255, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The primitive points at this shared record, so the new width reaches it without any
        // argument to make(). The last case alone draws, which makes its line element 1 after the
        // loop.
        line.width = c.width;
        const int32_t before = count();
        ChartPrimitive* p = make(primkind::line, outline, {pt(0, 0), pt(1000, 1000)});
        p->level = c.level;
        EXPECT_EQ(emitPrimitive(chart.get(), p), 1);
        EXPECT_EQ(count() - before, c.elements);
    }
    EXPECT_EQ(at(1)->type, elementtype::line);
}

TEST_F(ConversionTest, AMarkerBecomesACurveElementOfItsSizeAndSymbol) {
    // The points are the centre, two opposite corners of the marker's box and, in the x of the
    // fourth, the symbol number. The size is the box's width, 5200 - 4800 = 400. The override
    // colour has to reach both line and fill.
    ChartPrimitive* p =
        make(primkind::marker, overrideColour, {pt(5000, 6000), pt(4800, 5800), pt(5200, 6200), pt(7, 0)});
    p->overrideColour = ColourRecord{200, 10, 10, 0};
    ASSERT_EQ(emitPrimitive(chart.get(), p), 1);
    auto* m = elementAt<MarkerElement>(1);
    ASSERT_EQ(m->header.type, elementtype::marker);
    EXPECT_EQ(m->markerSize, 400);
    EXPECT_EQ(m->markerSymbol, 7);
    EXPECT_EQ(m->fill.colour.red, 200);
    EXPECT_EQ(m->line.colour.red, 200);
}

TEST_F(ConversionTest, EllipsesTakeTheirRadiiAndTurnFromTheirAxisEnds) {
    // Left and right ends with the angles in their flags, lower, upper, centre.
    ChartPrimitive* upright =
        make(primkind::ellipse, outline | filled,
             {pt(0, 5000, 300), pt(4000, 5000, 1200), pt(2000, 4000), pt(2000, 6000), pt(2000, 5000)});
    ASSERT_EQ(emitPrimitive(chart.get(), upright), 1);
    // The radii are half the distances between opposite ends: 4000 / 2 across and (6000 - 4000) /
    // 2 upward. The start and end angles come through unchanged from the flags of the first two
    // points.
    auto* a = elementAt<ArcElement>(1);
    EXPECT_EQ(a->rx, 2000);
    EXPECT_EQ(a->ry, 1000);
    EXPECT_EQ(a->start, 300);
    EXPECT_EQ(a->end, 1200);
    EXPECT_EQ(a->rotation, 0);
    EXPECT_EQ(a->cx, 2000);
    EXPECT_EQ(a->cy, 200000 - 5000);
    // Turned by 30 degrees: right end at 2000 from the centre, upper at 1000.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // Rotates counter-clockwise and rounds to whole units: (2000, 0) becomes (1732, 1000), whose
    // distance from the centre is about 1999.96. The radius of 2000 expected below therefore needs
    // rounding, as cutting off the fraction would give 1999.
    auto turn = [&](double x, double y) {
        return pt(static_cast<int32_t>(std::lround(x * c - y * s)), static_cast<int32_t>(std::lround(x * s + y * c)));
    };
    ChartPrimitive* turned =
        make(primkind::ellipse, outline, {turn(-2000, 0), turn(2000, 0), turn(0, -1000), turn(0, 1000), pt(0, 0)});
    ASSERT_EQ(emitPrimitive(chart.get(), turned), 1);
    auto* b = elementAt<ArcElement>(2);
    // Angles are in tenths of a degree, so 30 degrees read 300.
    EXPECT_EQ(b->rotation, 300);
    EXPECT_EQ(b->rx, 2000);
    EXPECT_EQ(b->ry, 1000);
}

TEST_F(ConversionTest, FramesWithRoundedStyleBecomeRoundedRectangles) {
    // The points form an upright closed polygon, which would otherwise become a plain rectangle.
    // With this one option set, ids 22001 and 23101 are rounded and 23001 is not, so the element
    // id decides whether the option applies.
    chart->valueBoxes[0].option = 2;
    const std::vector<ChartPoint> frame = {pt(0, 0), pt(0, 5000), pt(10000, 5000), pt(10000, 0), pt(0, 0)};
    const struct {
        int16_t id;
        uint8_t type;
    } cases[] = {{22001, elementtype::roundRect}, {23001, elementtype::rectangle}, {23101, elementtype::roundRect}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ChartPrimitive* p = make(primkind::polygon, outline, frame);
        p->elementId = c.id;
        ASSERT_EQ(emitPrimitive(chart.get(), p), 1);
        EXPECT_EQ(at(count())->type, c.type);
    }
    EXPECT_EQ(elementAt<RoundRectElement>(1)->radius, 1000);
}

TEST_F(ConversionTest, ACurveDrawnInSegmentsGivesOneLinePerPair) {
    chart->slots[1].options4 = 0x08;
    ChartPrimitive* p = make(primkind::polyline, outline, {pt(0, 0), pt(100, 100), pt(200, 0), pt(300, 100)});
    p->elementId = 22; // curve 1
    ASSERT_EQ(emitPrimitive(chart.get(), p), 1);
    ASSERT_EQ(count(), 3);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(at(i)->type, elementtype::line);
    EXPECT_FALSE(drawsSeparateSegments(chart.get(), 23));
}

// A part without a picture of its own keeps its outline: a marker, an
// ellipse and a bar alike (a chart is not lost over a missing picture).
TEST_F(ConversionTest, AMissingDroppedObjectLeavesMarkersEllipsesAndBarsInOutline) {
    // Curve 1's drop record names object 0.
    chart->slots[1].shapeWords[2] = 0;
    fill.kind = 1;
    fill.colour = ColourRecord{200, 0, 0, 0};
    // The box from -50 to 50 gives the size 100 checked below. The swap flag asks for the dropped
    // object, and since there is none the marker itself must be drawn.
    ChartPrimitive* marker = make(primkind::marker, swapPicture, {pt(0, 0), pt(-50, -50), pt(50, 50), pt(1, 0)});
    EXPECT_EQ(emitPrimitive(chart.get(), marker), 1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(at(1)->type, elementtype::marker);
    EXPECT_EQ(elementAt<MarkerElement>(1)->markerSize, 100);
    // Drawn as the curve's markers are, with their fill.
    EXPECT_EQ(elementAt<MarkerElement>(1)->fill.kind, 1);
    EXPECT_EQ(elementAt<MarkerElement>(1)->fill.colour.red, 200);
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    // Nothing dropped is the usual case (every legend marker asks): no
    // diagnostic, which in the program's default mode is a box to answer.
    EXPECT_TRUE(shownDebugLines().empty());

    // Unlike the marker, a bar whose object is missing loses its fill, even though the filled flag
    // is set and the fill record has a kind.
    ChartPrimitive* bar =
        make(primkind::quad, outline | filled | swapPicture, {pt(0, 0), pt(0, 900), pt(500, 900), pt(500, 0)});
    EXPECT_EQ(emitPrimitive(chart.get(), bar), 1);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(elementAt<RectElement>(2)->fill.kind, 0); // outline only

    ChartPrimitive* ellipse = make(primkind::ellipse, outline | filled | swapPicture,
                                   {pt(100, 0), pt(100, 0), pt(0, 50), pt(0, 50), pt(0, 0)});
    EXPECT_EQ(emitPrimitive(chart.get(), ellipse), 1);
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(at(3)->type, elementtype::ellipse);

    // Clearing first lets the size check below count the lines of this one emission. The primitive
    // is reused with its swap flag still set, so the lookup runs again under the new id.
    clearDebugLines();
    marker->elementId = 10; // no drop record
    EXPECT_EQ(emitPrimitive(chart.get(), marker), 1);
    EXPECT_EQ(count(), 4);
    ASSERT_EQ(shownDebugLines().size(), 1u);
    EXPECT_EQ(shownDebugLines()[0], "undefined groupNr 10 in swapObject() in 3dhelp");

    // A record naming an object beyond the 34 a chart holds is damaged.
    clearDebugLines();
    // Back to curve 1, which has a drop record; otherwise the lookup would stop at the undefined
    // group and never reach the object number 35.
    marker->elementId = 22;
    chart->slots[1].shapeWords[2] = 35;
    EXPECT_EQ(emitPrimitive(chart.get(), marker), 1);
    EXPECT_EQ(count(), 5);
    ASSERT_EQ(shownDebugLines().size(), 1u);
    EXPECT_EQ(shownDebugLines()[0], "Unallowed index 35 in getDroppedObject() in 3dhelp");
}

TEST_F(ConversionTest, ABarIsTiledWithCopiesOfItsDroppedObject) {
    // The object is square, so a copy stretched to the bar's width of 10001 is also 10001 high.
    // Nine copies take 90009 of the height 100001, and a tenth has to fit into what is left.
    const int16_t number = addSymbol(500, 500);
    ChartCurve& curve = chart->slots[1];
    curve.shapeWords[0] = dropflag::stack;
    curve.shapeWords[1] = 100;
    curve.shapeWords[2] = number;
    // The bar's bounding rectangle is 10001 x 100001.
    ChartPrimitive* bar = make(primkind::quad, outline | filled | swapPicture,
                               {pt(1000, 0), pt(1000, 100000), pt(11000, 100000), pt(11000, 0)});
    ASSERT_EQ(emitPrimitive(chart.get(), bar), 1);
    ASSERT_EQ(count(), 11); // ten copies and the outline
    for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(at(i)->groupNumber, -25);
    // The first copy sits on the bar's foot, the tenth fills the rest.
    const Rect first = at(1)->bounds;
    EXPECT_EQ(first.x, 1000);
    EXPECT_EQ(first.y + first.h, 200000); // the page rectangle's top is at y + h
    EXPECT_NEAR(first.w, 10001, 2);
    // The rest is 100001 - 90009 = 9992 high. The last copy keeps its square shape, so it is also
    // 9992 wide, and it is centred: 1000 + (10001 - 9992) / 2 is about 1005.
    const Rect tenth = at(10)->bounds;
    EXPECT_NEAR(tenth.x, 1005, 2);
    EXPECT_NEAR(tenth.w, 9992, 2);
    EXPECT_EQ(elementAt<RectElement>(11)->fill.kind, 0);

    // Whole copies only: nine.
    curve.shapeWords[0] = dropflag::stack | dropflag::wholeCopiesOnly;
    const int32_t before = count();
    // The bar is reused: nine full copies and the outline make ten new elements, as the shortened
    // tenth copy is left out.
    ASSERT_EQ(emitPrimitive(chart.get(), bar), 1);
    EXPECT_EQ(count() - before, 10);
}

TEST_F(ConversionTest, AnObjectWithoutAreaIsNotPlacedAndTheOutlineStays) {
    auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
    *symbol = UserSymbol{};
    symbol->elements = newRecordList();
    ASSERT_EQ(addUserSymbol(chart.get(), symbol), 1);
    chart->slots[1].shapeWords[0] = dropflag::stack;
    chart->slots[1].shapeWords[1] = 0;
    chart->slots[1].shapeWords[2] = 1;
    ChartPrimitive* bar = make(primkind::quad, outline | swapPicture, {pt(0, 0), pt(0, 900), pt(500, 900), pt(500, 0)});
    // Asked directly, the swap reports 0 for an object with no elements. emitPrimitive still
    // succeeds and adds one element, so a failed swap must not be passed on as a failed emission.
    EXPECT_EQ(swapObject(chart.get(), bar, boundingDropRect(bar, 4)), 0);
    EXPECT_EQ(emitPrimitive(chart.get(), bar), 1);
    EXPECT_EQ(count(), 1);
}

TEST_F(ConversionTest, MarkersTakeTheAspectOfTheirObjectAndAxisPartsTheirOwnRecord) {
    const int16_t wide = addSymbol(2000, 1000);
    chart->slots[1].shapeWords[2] = wide;
    ChartPrimitive* marker =
        make(primkind::marker, swapPicture, {pt(5000, 5000), pt(4500, 4500), pt(5500, 5500), pt(1, 0)});
    ASSERT_EQ(emitPrimitive(chart.get(), marker), 1);
    ASSERT_EQ(count(), 1);
    // The marker's box is 1001 square and the object twice as wide as high, so the copy keeps the
    // full width and about half the height. The count of 1 shows that a placed object replaces the
    // marker.
    EXPECT_NEAR(at(1)->bounds.w, 1001, 2);
    EXPECT_NEAR(at(1)->bounds.h, 501, 2);

    chart->plotGroup = wide; // the drop record of the frame part 30101, aspect not kept
    ChartPrimitive* frameFace =
        make(primkind::quad, outline | swapPicture, {pt(0, 0), pt(0, 999), pt(999, 999), pt(999, 0)});
    // This id takes its object from plotGroup and not from a curve slot. Here the 2:1 object is
    // stretched to the square face of 1000 by 1000, and the outline follows it, so the count rises
    // from 1 to 3.
    frameFace->elementId = 30101;
    ASSERT_EQ(emitPrimitive(chart.get(), frameFace), 1);
    ASSERT_EQ(count(), 3);
    EXPECT_NEAR(at(2)->bounds.w, 1000, 2);
    EXPECT_NEAR(at(2)->bounds.h, 1000, 2);
}

// A text primitive "Label" anchored at (x, y) along the edge to (x + dx, y + dy),
// with a stored angle, a box of 30000 x 5000 and the text colour behind it.
ChartPrimitive* makeText(ConversionTest* test, int32_t x, int32_t y, int32_t dx, int32_t dy, int16_t storedAngle);

TEST_F(ConversionTest, TextsTakeTheirAngleBoxCornerAndOptionsFromTheChart) {
    // The anchor (10000, 20000) lies at page y 180000. A level text has its box corner 5000 above
    // that, at 175000. Turned by 90 degrees, the same offset points left, giving x 5000; at 45
    // degrees it splits into 3535 left and 3535 up.
    const struct {
        const char* name;
        uint32_t kindFlags;
        uint32_t stateFlags;
        int16_t id;
        int32_t dx, dy;
        int16_t angle;
        int16_t chartText, autoSize;
        Rect box;
    } cases[] = {
        // Flat charts take the direction of the first edge; the box's top
        // left corner lies the height above the anchor, turned with it.
        {"flat upright",
         0,
         0,
         30201,
         30000,
         0,
         0,
         textoption::chartText,
         1,
         {10000, 200000 - 20000 - 5000, 30000, 5000}},
        {"flat turned", 0, 0, 5, 0, 30000, 900, 0, 1, {10000 - 5000, 200000 - 20000, 30000, 5000}},
        // A 3-D view keeps the stored angle, unless its axes are exchanged.
        {"3-D stored", 0x01, 0, 23001, 30000, 0, 450, 0, 0, {10000 - 3535, 200000 - 20000 - 3535, 30000, 5000}},
        {"3-D exchanged",
         0x01,
         chartstate::turned,
         30001,
         30000,
         0,
         0,
         textoption::chartText,
         1,
         {10000, 200000 - 20000 - 5000, 30000, 5000}},
        {"framed texts", 0x200, 0, 30001, 30000, 0, 0, textoption::chartText, 0, {10000, 200000 - 25000, 30000, 5000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chart->kindFlags = c.kindFlags;
        chart->stateFlags = c.stateFlags;
        // Every case stores the angle 450, so a result of 0 or 900 proves that the direction of
        // the first edge was used instead.
        ChartPrimitive* p = makeText(this, 10000, 20000, c.dx, c.dy, 450);
        p->elementId = c.id;
        ASSERT_EQ(emitPrimitive(chart.get(), p), 1);
        auto* t = elementAt<TextElement>(count());
        ASSERT_EQ(t->header.type, elementtype::text);
        EXPECT_EQ(t->angle, c.angle);
        EXPECT_EQ(t->textOptions & textoption::chartText, c.chartText);
        EXPECT_EQ(t->autoSize, c.autoSize);
        EXPECT_EQ(t->box.x, c.box.x);
        EXPECT_EQ(t->box.y, c.box.y);
        EXPECT_EQ(t->editor.baseFormat.colour.green, 120);
        EXPECT_EQ(std::string(t->editor.text, size_t(t->editor.length)), "Label");
    }
    // The override colour replaces the text colour, a box fill the frame's
    // fill, a hatched one with its spacing, line widths and forms.
    ChartPrimitive* p = makeText(this, 0, 0, 30000, 0, 0);
    // The draw flags sit above the four kind bits, so a flag added after make() has to be shifted
    // in the same way.
    p->kindAndFlags |= uint32_t{overrideColour} << 4;
    p->overrideColour = ColourRecord{250, 0, 0, 0};
    ChartPoint* q = primitivePoints(p);
    // Points 7 to 10 carry the box fill: style, kind and spacing in point 7, the colour in point
    // 8, and the remaining hatch values in the last member of points 8 to 10.
    q[7] = ChartPoint{0x20, 3, 0, 60};
    q[8] = ChartPoint{1, 2, 3, 12};
    q[9] = ChartPoint{255, 255, 255, 7};
    // Two values share these 16 bits, 2 in the low byte and 200 in the high one. The sum 51202
    // does not fit a signed 16-bit number and is stored negative, so the high byte must be read
    // back as unsigned to give 200.
    q[10] = ChartPoint{0, 0, 0, static_cast<int16_t>(2 | 200 << 8)};
    ASSERT_EQ(emitPrimitive(chart.get(), p), 1);
    auto* t = elementAt<TextElement>(count());
    EXPECT_EQ(t->editor.baseFormat.colour.red, 250);
    EXPECT_EQ(t->fill.kind, 3);
    EXPECT_EQ(t->fill.style, 0x20);
    EXPECT_EQ(t->fill.colour.blue, 3);
    EXPECT_EQ(t->fill.spacing, 60);
    EXPECT_EQ(t->fill.hatchA, 12);
    EXPECT_EQ(t->fill.hatchB, 7);
    EXPECT_EQ(t->fill.hatchC, 2);
    EXPECT_EQ(t->fill.hatchD, 200);
    EXPECT_EQ(t->marginX, 0);
    EXPECT_EQ(t->marginY, 0);
    // The margins of a shown box (P4.z across, P10.z up) frame the text's
    // box from outside; the box itself keeps its place and size.
    p = makeText(this, 0, 0, 30000, 0, 0);
    q = primitivePoints(p);
    q[4].z = 1500;
    q[10].z = 800;
    ASSERT_EQ(emitPrimitive(chart.get(), p), 1);
    t = elementAt<TextElement>(count());
    EXPECT_EQ(t->marginX, 1500);
    EXPECT_EQ(t->marginY, 800);
    EXPECT_EQ(t->box.w, 30000);
    EXPECT_EQ(t->box.h, 5000);
    // The element's bounds have to take in the margin as well, or they would cover less than the
    // frame occupies.
    EXPECT_LE(t->header.bounds.x, t->box.x - 1500);
}

// Fills the eleven points the text conversion reads: the anchor and the edge's end in 0 and 1, the
// box size in 4, the font in 5 and the stored angle in the z of 6. The remaining points stay zero
// except for the x of 7, which the test replaces when it wants a box fill.
ChartPrimitive* makeText(ConversionTest* test, int32_t x, int32_t y, int32_t dx, int32_t dy, int16_t storedAngle) {
    std::vector<ChartPoint> points(11, ChartPoint{});
    points[0] = ChartPoint{x, y, 0, 0};
    points[1] = ChartPoint{x + dx, y + dy, 0, 0};
    points[4] = ChartPoint{30000, 5000, 0, 0};
    points[5] = ChartPoint{getFontIdByName(0, 0, "Nimbus Sans", 0, 0), 12000, 0, 0};
    points[6] = ChartPoint{1, 5000, storedAngle, 0};
    points[7].x = -100000;
    ChartPrimitive* p = test->makeRecord(primkind::text, 0, points);
    // Takes away the fixture's fill record that make() attached, so a fill found in the element
    // comes from the points.
    p->attrData = nullptr;
    p->level = 5;
    char* text = const_cast<char*>(primitiveText(p));
    std::strcpy(text, "Label");
    const ColourRecord green{0, 120, 0, 0};
    // The colour follows the string's terminator: five letters and the null byte put it at offset
    // 6. It is copied bytewise because that address need not be aligned.
    std::memcpy(text + 6, &green, sizeof green);
    return p;
}

// A class row whose create refuses every record.
GraphElement* refuse(GraphDocument*, const void*) { return nullptr; }
const ElementClass kRefusingClass = {.create = refuse};
// Refuses new bitmaps and still releases the pixels of old ones.
int destroyBitmapElement(GraphDocument* d, GraphElement* e) { return kBitmapClass.destroy(d, e); }
const ElementClass kRefusingBitmapClass = {.create = refuse, .destroy = destroyBitmapElement};

// The refusing class is installed before anything is emitted, so the list must stay empty. A
// refused rectangle sets the error bit without showing a message, whereas a refused image also
// shows one.
TEST_F(ConversionTest, ARefusedElementSetsTheOutOfMemoryBitAndStops) {
    installElementClass(elementtype::rectangle, &kRefusingClass);
    ChartPrimitive* p = make(primkind::quad, outline, {pt(0, 0), pt(0, 900), pt(500, 900), pt(500, 0)});
    EXPECT_EQ(emitPrimitive(chart.get(), p), 0);
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(shownMessageIds().empty());
}

// A bitmap element of w x h pixels made in a scratch list, as a renderer
// hands it to the output list.
GraphElement* makeBitmapObject(GraphDocument* d, int32_t w, int32_t h,
                               std::vector<std::unique_ptr<std::byte[]>>* records) {
    PixelImage image{};
    image.version = kImageVersion;
    image.bitsPerPixel = 24;
    image.resolution = 96;
    image.width = w;
    image.height = h;
    // Rows are padded to a multiple of four bytes: 8 pixels need 24 bytes and get 24, while 6
    // pixels would need 18 and get 20.
    image.bytesPerRow = (w * 3 + 3) / 4 * 4;
    image.dataBytes = image.bytesPerRow * h;
    image.data = static_cast<uint8_t*>(allocMem(image.dataBytes));
    std::memset(image.data, 0x80, static_cast<size_t>(image.dataBytes));
    RecordList* own = d->elements;
    RecordList* scratch = newRecordList();
    // createElement adds to the document's current list, so a scratch list keeps the bitmap out of
    // the element count. The document's own list returns before the null check, so a failure
    // cannot leave the scratch list installed.
    d->elements = scratch;
    const BitmapParams params{0, 0, 100, 100, 0, image, ""};
    GraphElement* e = createElement(elementtype::bitmap, d, &params);
    d->elements = own;
    if (!e) return nullptr;
    // The element leaves the scratch list; its record stays with the test,
    // its pixels go with the primitive.
    const auto size = static_cast<size_t>(getRecordSize(scratch, 1));
    records->push_back(std::make_unique<std::byte[]>(size));
    auto* copy = reinterpret_cast<GraphElement*>(records->back().get());
    // The byte copy takes the pixel pointer along. It has to be made before the scratch list is
    // freed, because e points into that list.
    std::memcpy(copy, e, size);
    freeRecordList(scratch);
    return copy;
}

TEST_F(ConversionTest, AnImageMovesItsPixelsIntoABitmapElementAtItsPlace) {
    // The two points are opposite corners, and both ends count: 5000 - 1000 + 1 = 4001 wide and
    // 9000 - 3000 + 1 = 6001 high. The page position comes from the upper edge, 200000 - 9000.
    ChartPrimitive* p = make(primkind::object, 0, {pt(1000, 3000), pt(5000, 9000)});
    p->object = makeBitmapObject(d, 8, 6, &records);
    ASSERT_NE(p->object, nullptr);
    ASSERT_EQ(emitPrimitive(chart.get(), p), 1);
    // The primitive gives up its object once the pixels have moved; a pointer left here would let
    // them be released twice.
    EXPECT_EQ(p->object, nullptr);
    ASSERT_EQ(count(), 1);
    auto* b = elementAt<BitmapElement>(1);
    ASSERT_EQ(b->header.type, elementtype::bitmap);
    EXPECT_EQ(b->placement.x, 1000);
    EXPECT_EQ(b->placement.y, 200000 - 9000);
    EXPECT_EQ(b->placement.w, 4001);
    EXPECT_EQ(b->placement.h, 6001);
    EXPECT_EQ(b->image.width, 8);
    ASSERT_NE(b->image.data, nullptr);

    // A null image places nothing.
    ChartPrimitive* empty = make(primkind::object, 0, {pt(0, 0), pt(10, 10)});
    EXPECT_EQ(emitPrimitive(chart.get(), empty), 1);
    EXPECT_EQ(count(), 1);
}

TEST_F(ConversionTest, ARefusedImageIsReleasedAndReported) {
    ChartPrimitive* p = make(primkind::object, 0, {pt(1000, 3000), pt(5000, 9000)});
    p->object = makeBitmapObject(d, 8, 6, &records);
    ASSERT_NE(p->object, nullptr);
    // The object has to be made before this line, since makeBitmapObject creates its element
    // through the same class table and would get null.
    installElementClass(elementtype::bitmap, &kRefusingBitmapClass);
    EXPECT_EQ(emitPrimitive(chart.get(), p), 0);
    EXPECT_EQ(p->object, nullptr); // released; the sanitizer sees no leak
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::outOfMemory});
}

TEST_F(ConversionTest, EmptyAndOutOfRangePrimitivesNeverCrash) {
    // Runs through the kind numbers 0 to 9 without any points but with all three flags set. Each
    // must succeed and add nothing, so the point count has to be tested before a point is read.
    for (uint32_t kind = 0; kind < 10; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(emitPrimitive(chart.get(), make(kind, outline | filled | swapPicture, {})), 1);
    }
    EXPECT_EQ(count(), 0);
    // Points at the ends of the drawing range, and beyond it.
    const std::vector<ChartPoint> far = {pt(-6000000, -6000000), pt(-6000000, 6000000), pt(6000000, 6000000),
                                         pt(6000000, -6000000)};
    EXPECT_EQ(emitPrimitive(chart.get(), make(primkind::quad, outline | filled, far)), 1);
    EXPECT_EQ(emitPrimitive(chart.get(), make(primkind::polyline, outline, far)), 1);
    EXPECT_EQ(emitPrimitive(chart.get(), make(primkind::line, outline, {pt(-6000000, 6000000), pt(6000000, 0)})), 1);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(elementAt<RectElement>(1)->xMin, -6000000);
    // The lowest chart y turns into the largest page y, and the origin pushes it to 6200000.
    EXPECT_EQ(elementAt<RectElement>(1)->yMax, 200000 + 6000000);
    // A rectangle beyond the drawing range gets no copies.
    chart->slots[1].shapeWords[2] = addSymbol(100, 100);
    // The object has a real area, so the 0 expected next can be put down to the rectangle and not
    // to a missing object. The rectangle holds both ends of the 32-bit range, whose difference no
    // longer fits 32 bits, and must be turned down before any copy is made.
    ChartPrimitive* bar = make(primkind::quad, outline | swapPicture, far);
    EXPECT_EQ(swapObject(chart.get(), bar, DropRect{0, INT32_MIN, 10, INT32_MAX}), 0);
    EXPECT_EQ(count(), 3);
}

} // namespace
