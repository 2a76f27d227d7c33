// The output layer: what each emitter stores, the emit state it copies, the
// cases where it stores nothing, and the point buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "chart/model/chartparts.h"
#include "framework/base/memory.h"
#include "graph/model/element.h"
#include "graph/model/elementclass.h"
#include "graph/model/recordlist.h"
#include "outputfixture.h"

namespace {

// Commands add up in one word, so their order counts. A low command clears its opposite, while a
// high one clears low bits and stays set itself.
TEST(SetDrawFlags, CommandsSetAndClearTheirTwins) {
    struct Case {
        std::vector<uint16_t> commands;
        uint16_t expected;
    };
    const Case cases[] = {
        {{0x02, 0x01}, 0x01},         // 0x01 clears 0x02
        {{0x01, 0x02}, 0x02},         // 0x02 clears 0x01
        {{0x03, 0x200}, 0x200},       // 0x200 clears both and stays set
        {{0x08, 0x04, 0x800}, 0x804}, // 0x800 clears 0x08 only
        {{0x60, 0x1000}, 0x1000},     // 0x1000 clears 0x20 and 0x40
        {{0x80, 0x10, 0x2000}, 0x2010}, {{0x10, 0x4000}, 0x4000},
        {{0x100, 0x8000}, 0x8000},      {{0x04, 0x400, 0x04}, 0x404}, // a clearing bit stays in the word
    };
    for (const Case& c : cases) {
        // A fresh chart for each row, since flags left by the previous row would mix into the
        // expected word.
        ChartPtr chart = makeOutputChart();
        for (uint16_t command : c.commands) setDrawFlags(chart.get(), command);
        EXPECT_EQ(chart->drawFlags, c.expected) << "after " << c.commands.size() << " commands";
    }
}

TEST(EmitState, EveryStoredPrimitiveCopiesIt) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributes(c, &kTestLine, &kTestFill);
    setPrimitiveLevel(c, 200);
    // 0x09 is 0x01 and 0x08 together, two bits that do not clear each other, so the primitive must
    // show both.
    setDrawFlags(c, 0x09);
    setOverrideColour(c, ColourRecord{1, 2, 3, 4});
    c->currentElementId = 30004;
    // Four corners as x, y, z triples: (0,0,0), (10,0,0), (10,10,0) and (0,10,0). They are stored
    // in the same order with flag 0.
    const int32_t quad[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    ASSERT_EQ(emitQuad(c, quad), 1);
    const ChartPrimitive* p = getPrimitive(c, 1);
    EXPECT_EQ(primitiveKind(p), primkind::quad);
    EXPECT_EQ(primitiveDrawFlags(p), 0x09);
    EXPECT_EQ(p->level, 200);
    EXPECT_EQ(p->elementId, 30004);
    // The primitive holds the addresses of the records, not copies, so line and fill records must
    // outlive the stored output.
    EXPECT_EQ(p->attrRecord, &kTestLine);
    EXPECT_EQ(p->attrData, &kTestFill);
    EXPECT_EQ(p->overrideColour.blue, 3);
    EXPECT_EQ(p->overrideColour.black, 4);
    const std::vector<ChartPoint> expected = {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, 0}};
    EXPECT_EQ(pointsOf(p), expected);
}

TEST(EmitPointPrimitive, ClosedPolygonKeepsCountNAndOnePointPolylineHasKindZero) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributes(c, &kTestLine, nullptr);
    const ChartPoint square[4] = {{0, 0, 0, 0}, {5, 0, 0, 0}, {5, 5, 0, 0}, {0, 5, 0, 0}};
    // The last argument closes the polygon by storing the first point again behind the others. The
    // count stays 4 while the record has room for 5 points, so a reader of the closing point must
    // look one past the count.
    EXPECT_EQ(emitPointPrimitive(c, square, 4, primkind::polygon, 1), 1);
    const ChartPrimitive* polygon = getPrimitive(c, 1);
    EXPECT_EQ(polygon->pointCount, 4);
    EXPECT_EQ(primitiveKind(polygon), primkind::polygon);
    EXPECT_EQ(pointsOf(polygon, 1).back(), square[0]);
    EXPECT_EQ(getRecordSize(c->primitives, 1), kPrimitiveHeaderSize + 5 * static_cast<int32_t>(sizeof(ChartPoint)));

    // A single point makes no polyline, yet a record is stored and its index 2 returned. Code that
    // walks the primitives must therefore expect kind none.
    EXPECT_EQ(emitPointPrimitive(c, square, 1, primkind::polyline, 0), 2);
    EXPECT_EQ(primitiveKind(getPrimitive(c, 2)), primkind::none);
    EXPECT_EQ(getPrimitive(c, 2)->pointCount, 1);
}

TEST(EmitPointPrimitive, NullFillMeansNoFillAndNeedsALine) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    const ChartPoint triangle[3] = {{0, 0, 0, 0}, {5, 0, 0, 0}, {5, 5, 0, 0}};
    // Before any attributes, and after setAttributeRecord with no line: the
    // fill record is null and nothing is drawn.
    EXPECT_EQ(emitPointPrimitive(c, triangle, 3, primkind::polygon, 0), 0);
    setAttributeRecord(c, &kNoLine);
    EXPECT_EQ(emitPointPrimitive(c, triangle, 3, primkind::polygon, 0), 0);
    setAttributes(c, &kNoLine, &kNoFill);
    EXPECT_EQ(emitPointPrimitive(c, triangle, 3, primkind::polygon, 0), 0);
    // One visible part is enough: first a fill without a line, then a line without a fill. Only
    // when both are absent is the polygon refused with 0.
    setAttributes(c, &kNoLine, &kTestFill);
    EXPECT_EQ(emitPointPrimitive(c, triangle, 3, primkind::polygon, 0), 1);
    setAttributeRecord(c, &kTestLine);
    EXPECT_EQ(emitPointPrimitive(c, triangle, 3, primkind::polygon, 0), 2);
    // Setting the line alone also resets the fill to null, so the visible fill set just before
    // does not reach this polygon.
    EXPECT_EQ(getPrimitive(c, 2)->attrData, nullptr);
}

TEST(PointBuffer, FlushStoresAndEmptiesAndGrowsLinearly) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributeRecord(c, &kTestLine);
    const int32_t n = 300000;
    // Operation 1 appends a point and returns 1. 300000 points are far beyond a 16-bit count, and
    // the number is large enough to make growth by copying at each push noticeable.
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(pushPolylinePoint(c, i, i % 7, 0, static_cast<int16_t>(i & 1), 1), 1);
    EXPECT_EQ(pushPolylinePoint(c, 0, 0, 0, 0, 9), 1); // other operations do nothing
    EXPECT_EQ(c->pointCount, n);
    // Operation 2 stores the collected points and returns the index of the new primitive. That is
    // 1 here only because it is the first one, not because 1 means success.
    EXPECT_EQ(pushPolylinePoint(c, 0, 0, 0, 0, 2), 1);
    EXPECT_EQ(c->pointCount, 0);
    const ChartPrimitive* p = getPrimitive(c, 1);
    EXPECT_EQ(primitiveKind(p), primkind::polyline);
    ASSERT_EQ(p->pointCount, n);
    EXPECT_EQ(primitivePoints(p)[n - 1].x, n - 1);
    // The flag pushed was i & 1, and the last i is 299999, which is odd.
    EXPECT_EQ(primitivePoints(p)[n - 1].flag, 1);
    // A polygon flush of an empty buffer stores a record of kind 0.
    EXPECT_EQ(pushPolygonPoint(c, 0, 0, 0, 2), 2);
    EXPECT_EQ(primitiveKind(getPrimitive(c, 2)), primkind::none);
}

TEST(EmitLine, StoresEndFirstAndOwnerIndex) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributes(c, &kTestLine, &kTestFill);
    // A negative segment value leaves 0 in the chart. The accepted 7 then appears as the owner
    // index of the next line.
    setLineSegmentValue(c, -5);
    EXPECT_EQ(c->lineSegmentValue, 0);
    setLineSegmentValue(c, 7);
    emitLine(c, 1, 2, 3, 4, 5, 6);
    const ChartPrimitive* p = getPrimitive(c, 1);
    EXPECT_EQ(primitiveKind(p), primkind::line);
    EXPECT_EQ(p->ownerIndex, 7);
    // The end (4,5,6) comes before the start (1,2,3), so code that reads a stored line must not
    // take its first point as the start.
    const std::vector<ChartPoint> expected = {{4, 5, 6, 0}, {1, 2, 3, 0}};
    EXPECT_EQ(pointsOf(p), expected);
    emitLine(c, 1, 2, 3, 1, 2, 3); // equal ends
    setAttributes(c, &kNoLine, &kTestFill);
    emitLine(c, 0, 0, 0, 9, 9, 9); // no line, the fill is not consulted
    EXPECT_EQ(countPrimitives(c), 1);
}

TEST(EmitLine, AtConvertsAndAboveLevelKeepsTheUpperPart) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributeRecord(c, &kTestLine);
    // Chart coordinates are multiplied by 10000 and rounded, with halves going away from zero:
    // 0.00005 gives 0.5 and becomes 1, and -0.00005 becomes -1.
    emitLineAt(c, 0.00005, 1.0, 0.0, 1.0, -0.00005, 0.0);
    std::vector<ChartPoint> expected = {{10000, -1, 0, 0}, {1, 10000, 0, 0}};
    EXPECT_EQ(pointsOf(getPrimitive(c, 1)), expected);
    // The level is compared with y. From (0,0) to (100,100) the line crosses 50 at (50,50), which
    // replaces the lower end, and the end is still stored first.
    emitLineAboveLevel(c, 0, 0, 0, 100, 100, 0, 50); // first end below
    expected = {{100, 100, 0, 0}, {50, 50, 0, 0}};
    EXPECT_EQ(pointsOf(getPrimitive(c, 2)), expected);
    emitLineAboveLevel(c, 0, 100, 0, 100, 0, 0, 50); // second end below
    expected = {{50, 50, 0, 0}, {0, 100, 0, 0}};
    EXPECT_EQ(pointsOf(getPrimitive(c, 3)), expected);
    emitLineAboveLevel(c, 0, 0, 0, 100, 10, 0, 50); // wholly below
    EXPECT_EQ(countPrimitives(c), 3);
}

TEST(EmitEllipseArc, AnglesReduceIntoOneTurn) {
    struct Case {
        int16_t start, end, storedStart, storedEnd;
    };
    // Angles are tenths of a degree. An end of -900 gains a turn and becomes 2700, and 4500 to
    // 5400 becomes 900 to 1800. An end that reduces to 0 is stored as 3600, so 0 to 0 is a full
    // ellipse and not an empty arc, while a start of 0 remains 0.
    const Case cases[] = {
        {0, -900, 0, 2700},   {0, 0, 0, 3600},      {0, 3600, 0, 3600},      {0, 7200, 0, 3600},
        {-1, 900, 3599, 900}, {-10, 0, 3590, 3600}, {4500, 5400, 900, 1800},
    };
    for (const Case& k : cases) {
        ChartPtr chart = makeOutputChart();
        setAttributes(chart.get(), &kTestLine, &kTestFill);
        ASSERT_EQ(emitEllipseArc(chart.get(), 100, 200, 0, 30, 20, k.start, k.end, 2), 1);
        const std::vector<ChartPoint> pts = pointsOf(getPrimitive(chart.get(), 1));
        ASSERT_EQ(pts.size(), 5u);
        // The angles ride in the flags of the left and right extremes, 100 - 30 and 100 + 30. The
        // last argument, 2, rides in the flag of the point at 200 - 20, and the centre comes last.
        EXPECT_EQ(pts[0], (ChartPoint{70, 200, 0, k.storedStart})) << k.start;
        EXPECT_EQ(pts[1], (ChartPoint{130, 200, 0, k.storedEnd})) << k.end;
        EXPECT_EQ(pts[2], (ChartPoint{100, 180, 0, 2}));
        EXPECT_EQ(pts[3], (ChartPoint{100, 220, 0, 0}));
        EXPECT_EQ(pts[4], (ChartPoint{100, 200, 0, 0}));
    }
    ChartPtr chart = makeOutputChart();
    setAttributes(chart.get(), &kTestLine, &kTestFill);
    // Radii of 0 and -3 give nothing to draw, so the call returns 0 and the next ellipse still
    // gets index 1.
    EXPECT_EQ(emitEllipseArc(chart.get(), 0, 0, 0, 0, -3, 0, 0, 0), 0);
    EXPECT_EQ(emitFullEllipse(chart.get(), 1.0, 1.0, 0.0, 0.5), 1);
    // The right extreme is (1.0 + 0.5) times 10000 = 15000, and its flag holds the full turn of
    // 3600.
    EXPECT_EQ(primitivePoints(getPrimitive(chart.get(), 1))[1], (ChartPoint{15000, 10000, 0, 3600}));
}

TEST(EmitMarker, HalfSizeTruncatedAndSymbolInTheFourthPoint) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributeRecord(c, &kTestLine);
    // The marker does not take over the level: 255 is set here, yet the stored primitive has level
    // 0.
    setPrimitiveLevel(c, 255);
    setMarkerSymbol(c, -3);
    emitMarker(c, 100, 200, 300, 7);
    const ChartPrimitive* p = getPrimitive(c, 1);
    EXPECT_EQ(primitiveKind(p), primkind::marker);
    EXPECT_EQ(p->level, 0);
    // Size 7 halves to 3, which gives corners at 97 and 103 around x 100. The symbol -3 sits in x
    // of the fourth point, which is read as one point beyond the count.
    const std::vector<ChartPoint> expected = {{100, 200, 300, 0}, {97, 197, 297, 0}, {103, 203, 303, 0}, {-3, 0, 0, 0}};
    EXPECT_EQ(pointsOf(p, 1), expected);
    emitMarker(c, 0, 0, 0, 0);
    emitOutlinedMarker(c, 0, 0, 0, 0);
    EXPECT_EQ(countPrimitives(c), 1);
    emitOutlinedMarker(c, 0, 0, 0, 1);
    EXPECT_EQ(primitiveDrawFlags(getPrimitive(c, 2)), drawflag::swapPicture);
    // The outlined form sets its flag only around the store. The chart's own flags must come back
    // to 0, or the next primitive would inherit it.
    EXPECT_EQ(c->drawFlags, 0);
}

TEST(EmitMarker, InRectTestsTheRectangle) {
    // No attributes are set in this test, and accepted markers are stored all the same.
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    const int32_t rect[4] = {0, 100, 0, 100}; // left, right, first y, second y
    struct Case {
        int32_t x, y;
        int16_t result;
    };
    // Result 0 means stored and 1 means refused. In x one unit outside still counts, so -1 and 101
    // pass while -2 fails. In y the edges themselves are refused, so 1 and 99 pass while 0 and 100
    // fail.
    const Case cases[] = {{-1, 50, 0}, {101, 50, 0}, {-2, 50, 1}, {50, 99, 0}, {50, 100, 1}, {50, 1, 0}, {50, 0, 1}};
    int32_t stored = 0;
    for (const Case& k : cases) {
        EXPECT_EQ(emitMarkerInRect(c, k.x, k.y, 0, 5, rect), k.result) << k.x << "," << k.y;
        if (k.result == 0) ++stored;
    }
    EXPECT_EQ(countPrimitives(c), stored);
    // Without a rectangle the marker is refused rather than drawn unclipped, and the outlined form
    // does the same.
    EXPECT_EQ(emitMarkerInRect(c, 50, 50, 0, 5, nullptr), 1);
    EXPECT_EQ(emitOutlinedMarkerInRect(c, 50, 50, 0, 5, nullptr), 1);
    EXPECT_EQ(countPrimitives(c), stored);
}

TEST(EmitRectMarker, NegativeHeightIsTheSamePolygon) {
    ChartPtr a = makeOutputChart();
    ChartPtr b = makeOutputChart();
    setAttributeRecord(a.get(), &kTestLine);
    setAttributeRecord(b.get(), &kTestLine);
    // A height of -30 from y 50 covers 20 to 50, the same area as a height of 30 from y 20. Both
    // must give the same points in the same order, starting and closing at (30,20).
    emitRectMarker(a.get(), 10, 50, 0, 20, -30);
    emitRectMarker(b.get(), 10, 20, 0, 20, 30);
    const ChartPrimitive* p = getPrimitive(a.get(), 1);
    EXPECT_EQ(pointsOf(p, 1), pointsOf(getPrimitive(b.get(), 1), 1));
    EXPECT_EQ(primitiveKind(p), primkind::polygon);
    EXPECT_EQ(primitiveDrawFlags(p), drawflag::swapPicture);
    EXPECT_EQ(a->drawFlags, 0);
    const std::vector<ChartPoint> expected = {
        {30, 20, 0, 0}, {30, 50, 0, 0}, {10, 50, 0, 0}, {10, 20, 0, 0}, {30, 20, 0, 0}};
    EXPECT_EQ(pointsOf(p, 1), expected);
}

TEST(EmitQuad, RectQuadRefusesThinRectanglesAndBoxCountsTheFourthFace) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributes(c, &kTestLine, &kTestFill);
    // A side of 1 or less is refused with 0, and 2 by 2 is stored. The variant in chart units
    // returns -1 instead, for 0.0001 converts to a width of 1.
    EXPECT_EQ(emitRectQuad(c, 0, 0, 0, 1, 50), 0);
    EXPECT_EQ(emitRectQuad(c, 0, 0, 0, 50, -1), 0);
    EXPECT_EQ(emitRectQuadAt(c, 0, 0, 0, 0.0001, 1.0), -1);
    EXPECT_EQ(emitRectQuad(c, 0, 0, 0, 2, 2), 1);
    // The box stores six faces as primitives 2 to 7 but returns 5, the index of the fourth face,
    // which lies in the plane z = 0. Callers must not take the result for the last or the first
    // index.
    EXPECT_EQ(emitBox(c, 0, 0, 0, 10, 20, 30), 5);
    EXPECT_EQ(countPrimitives(c), 7);
    const std::vector<ChartPoint> fourth = {{10, 0, 0, 0}, {10, 20, 0, 0}, {0, 20, 0, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(pointsOf(getPrimitive(c, 5)), fourth);
    setAttributes(c, &kNoLine, &kNoFill);
    // A rectangle large enough but without line and fill gives -1, unlike the 0 for a thin one.
    EXPECT_EQ(emitRectQuad(c, 0, 0, 0, 20, 20), -1);
}

TEST(EmitClippedQuad, TwoCornersBelowGiveAFilledPolygon) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributes(c, &kTestLine, &kTestFill);
    // Corners 0 and 1 below the level 50, 2 and 3 above.
    const int32_t corners[12] = {0, 0, 0, 100, 0, 0, 100, 100, 10, 0, 100, 10};
    // The level cuts along y. The edge from (100,0,0) to (100,100,10) reaches 50 halfway, so z is
    // interpolated to 5 and the new corner is (100,50,5).
    EXPECT_EQ(emitClippedQuad(c, corners, 50, 1), 1);
    const ChartPrimitive* p = getPrimitive(c, 1);
    EXPECT_EQ(primitiveKind(p), primkind::polygon);
    EXPECT_EQ(primitiveDrawFlags(p), drawflag::filled | drawflag::outline);
    // The closing point is part of the count here, unlike in a polygon closed by
    // emitPointPrimitive, so the points are read without an extra one.
    const std::vector<ChartPoint> expected = {
        {100, 50, 5, 0}, {100, 100, 10, 0}, {0, 100, 10, 0}, {0, 50, 5, 0}, {100, 50, 5, 0}};
    EXPECT_EQ(pointsOf(p), expected);
    // The filled and outline flags belong to the stored polygon only. The chart's flags are as
    // before the call.
    EXPECT_EQ(c->drawFlags, 0);
    // Wholly above: the quad itself; wholly below: a record of kind 0.
    EXPECT_EQ(emitClippedQuad(c, corners, 0, 0), 2);
    EXPECT_EQ(primitiveKind(getPrimitive(c, 2)), primkind::quad);
    EXPECT_EQ(emitClippedQuad(c, corners, 500, 0), 3);
    EXPECT_EQ(primitiveKind(getPrimitive(c, 3)), primkind::none);
}

TEST(EmitTrapezoidOutline, WavesAreCubicSegments) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributeRecord(c, &kTestLine);
    // Centred on x 100, the outline is 40 wide at y 0 and 20 wide at y 50, hence 80 to 120 and 90
    // to 110.
    EXPECT_EQ(emitTrapezoidOutline(c, 100, 40, 20, 0, 50, 0, 0, 0), 1);
    std::vector<ChartPoint> plain = {{80, 0, 0, 0}, {120, 0, 0, 0}, {110, 50, 0, 0}, {90, 50, 0, 0}, {80, 0, 0, 0}};
    EXPECT_EQ(pointsOf(getPrimitive(c, 1)), plain);
    EXPECT_EQ(emitTrapezoidOutline(c, 100, 40, 20, 0, 50, 0, 1, 0), 2);
    // The edge at y 0 becomes two cubic segments that meet in its middle at x 100. Each has both
    // control points at its centre, 5 to one side and then 5 to the other. Flag 1 marks the points
    // of the curve up to its end point, which has flag 0 again.
    std::vector<ChartPoint> wave = {{80, 0, 0, 1},   {90, 5, 0, 1},  {90, 5, 0, 1},   {100, 0, 0, 1}, {110, -5, 0, 1},
                                    {110, -5, 0, 1}, {120, 0, 0, 0}, {110, 50, 0, 0}, {90, 50, 0, 0}, {80, 0, 0, 0}};
    EXPECT_EQ(pointsOf(getPrimitive(c, 2)), wave);
}

TEST(EmitText, TurnsByWholeDegreesAndStoresTheTenths) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    CharStyle style{};
    style.font = 3;
    style.size = 12000;
    style.alignment = 2;
    style.lineSpacing = 100;
    const char* text = "/p{12000}Hall\xE9/fo{Courier} 45\xB0";
    // The box is stored 7 units larger each way than asked, so 993 by 93 becomes 1000 by 100. The
    // angle 455 is 45.5 degrees.
    ASSERT_EQ(emitText(c, 1000, 2000, 5, 993, 93, text, &style, 0x20, 455, nullptr), 1);
    const ChartPrimitive* p = getPrimitive(c, 1);
    EXPECT_EQ(primitiveKind(p), primkind::text);
    EXPECT_EQ(p->pointCount, 4);
    // The level of a text primitive holds the length of the text as passed, font tag included. It
    // is therefore longer than the stored text when tags are stripped, and must not be used as the
    // length of that.
    EXPECT_EQ(p->level, static_cast<int32_t>(std::strlen(text)));
    const ChartPoint* pt = primitivePoints(p);
    // 1000 x 100 turned by 45 degrees: 707.1 and 70.7 rounded.
    EXPECT_EQ(pt[1], (ChartPoint{1707, 2707, 5, 0}));
    // From the unrounded values: 1707.1 - 70.7 = 1636.4 and 2707.1 + 70.7 = 2777.8. Adding up
    // rounded steps could drift by a unit.
    EXPECT_EQ(pt[2], (ChartPoint{1636, 2778, 5, 0}));
    EXPECT_EQ(pt[3], (ChartPoint{929, 2071, 5, 0}));
    // The unturned size is kept beside the corners, since it cannot be read back exactly from
    // rounded, turned points.
    EXPECT_EQ(pt[4], (ChartPoint{1000, 100, 0, 0}));
    EXPECT_EQ(pt[5], (ChartPoint{3, 12000, 0, 0}));
    // The corners use 45 whole degrees, but the angle is kept here as 455, so the two differ by
    // half a degree.
    EXPECT_EQ(pt[6], (ChartPoint{2, 100, 455, 0}));
    // No fill was passed, and -100000 stands where the fill style would be.
    EXPECT_EQ(pt[7].x, -100000);
    // Strip flag 0x20 takes the font tag out; the size tag stays.
    EXPECT_STREQ(primitiveText(p), "/p{12000}Hall\xE9 45\xB0");
}

TEST(EmitText, BoxFillAndNothingToStore) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    FillStyleEntry fill = kTestFill;
    fill.style = 0x12;
    fill.angle = 450;
    fill.colour.black = 7;
    fill.background.black = 9;
    // A hatch: its spacing, line widths and forms ride in the points' flags.
    fill.spacing = 150;
    fill.hatchA = 24;
    fill.hatchB = 90;
    fill.hatchC = 2;
    fill.hatchD = 200;
    ASSERT_EQ(emitText(c, 0, 0, 0, 10, 10, "x", nullptr, 0, 0, &fill), 1);
    const ChartPoint* pt = primitivePoints(getPrimitive(c, 1));
    EXPECT_EQ(pt[7], (ChartPoint{0x12, 1, 450, 150}));
    EXPECT_EQ(pt[8], (ChartPoint{255, 0, 0, 24}));
    EXPECT_EQ(pt[9], (ChartPoint{255, 255, 255, 90}));
    // Two forms share one 16-bit flag: 2 in the low byte and 200 in the high byte make 51202,
    // which reads as -14334 when signed. A reader has to mask the bytes instead of shifting the
    // signed value.
    EXPECT_EQ(pt[10], (ChartPoint{7, 9, 0, static_cast<int16_t>(2 | 200 << 8)}));
    // No width, no height, an empty text and a null text each return 1, the same as a stored text.
    // Only the number of primitives tells that nothing was added.
    EXPECT_EQ(emitText(c, 0, 0, 0, 0, 10, "x", nullptr, 0, 0, nullptr), 1);
    EXPECT_EQ(emitText(c, 0, 0, 0, 10, 0, "x", nullptr, 0, 0, nullptr), 1);
    EXPECT_EQ(emitText(c, 0, 0, 0, 10, 10, "", nullptr, 0, 0, nullptr), 1);
    EXPECT_EQ(emitText(c, 0, 0, 0, 10, 10, nullptr, nullptr, 0, 0, nullptr), 1);
    EXPECT_EQ(countPrimitives(c), 1);
}

// A text in a chart text style carries the style's box: its frame and
// background as attributes for that text only, and the margins of a box that
// shows; a box that does not show keeps none.
TEST(EmitStyledText, CarriesTheBoxOfItsStyle) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    // Local copies have addresses of their own, so the checks after the call prove that exactly
    // these two records were put back.
    const LineStyleEntry line = kTestLine;
    const FillStyleEntry fill = kTestFill;
    setAttributes(c, &line, &fill);
    ChartTextStyle style{};
    style.charStyle.size = 12000;
    style.frame.packed = linebits::pack(0, 0, 1, 1);
    style.margin = 1500;
    style.storedValue = 800;
    ASSERT_EQ(emitStyledText(c, 0, 0, 0, 100, 50, "Grenzwert \xC4", &style, 0, 0), 1);
    const ChartPrimitive* p = getPrimitive(c, 1);
    // The primitive points into the caller's style. The style must stay alive as long as the
    // primitive is read, and later changes to it show through.
    EXPECT_EQ(p->attrRecord, &style.frame);
    EXPECT_EQ(p->attrData, &style.background);
    // 100 and 50 grow by the usual 7, and the margin rides in z of the size point.
    EXPECT_EQ(primitivePoints(p)[4], (ChartPoint{107, 57, 1500, 0}));
    EXPECT_EQ(primitivePoints(p)[10].z, 800);
    EXPECT_EQ(c->currentAttributes, &line);
    EXPECT_EQ(c->currentAttributeData, &fill);
    // A filled box without a frame shows too; negative margins are none.
    style.frame.packed = linebits::pack(0, 0, 1, 0);
    style.background.kind = 1;
    style.margin = -5;
    ASSERT_EQ(emitStyledText(c, 0, 0, 0, 100, 50, "x", &style, 0, 0), 1);
    // The margin of -5 becomes 0, while the other stored value of 800 is still passed on because
    // the filled box shows.
    EXPECT_EQ(primitivePoints(getPrimitive(c, 2))[4].z, 0);
    EXPECT_EQ(primitivePoints(getPrimitive(c, 2))[10].z, 800);
    // No frame, no fill: no margins.
    style.background.kind = 0;
    style.margin = 1500;
    ASSERT_EQ(emitStyledText(c, 0, 0, 0, 100, 50, "x", &style, 0, 0), 1);
    EXPECT_EQ(primitivePoints(getPrimitive(c, 3))[4].z, 0);
    EXPECT_EQ(primitivePoints(getPrimitive(c, 3))[10].z, 0);
    EXPECT_EQ(countPrimitives(c), 3);
}

TEST(FitTextBox, AlignsAndRecomputesTheCorners) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributeRecord(c, &kTestLine);
    ASSERT_EQ(emitText(c, 1000, 1000, 0, 93, 43, "x", nullptr, 0, 0, nullptr), 1); // box 100 x 50
    emitLine(c, 0, 0, 0, 1, 1, 1);
    // The failures differ: -1 for a primitive that is no text or an index past the end, -4 for a
    // negative index and -5 for a missing list.
    EXPECT_EQ(fitTextBox(c->primitives, 2, 60, 0, 30, 3), -1); // a line
    EXPECT_EQ(fitTextBox(c->primitives, 9, 60, 0, 30, 3), -1);
    EXPECT_EQ(fitTextBox(c->primitives, -1, 60, 0, 30, 3), -4);
    EXPECT_EQ(fitTextBox(nullptr, 1, 60, 0, 30, 3), -5);
    struct Case {
        int16_t h, v;
        ChartPoint anchor;
        int32_t width, height;
    };
    // Shrinking 100 by 50 to 60 by 30 leaves 40 and 20 spare. Horizontally 1 keeps the anchor, 0
    // moves it by the full 40 and 5 by half. Vertically 2 keeps it, 3 moves it by 20 and 6 by 10.
    // The value 4 leaves that direction's size and anchor alone.
    const Case cases[] = {
        {1, 2, {1000, 1000, 0, 0}, 60, 30},
        {0, 3, {1040, 1020, 0, 0}, 60, 30},
        {5, 6, {1020, 1010, 0, 0}, 60, 30},
        {4, 4, {1000, 1000, 0, 0}, 100, 50},
    };
    for (const Case& k : cases) {
        ChartPtr one = makeOutputChart();
        ASSERT_EQ(emitText(one.get(), 1000, 1000, 0, 93, 43, "x", nullptr, 0, 0, nullptr), 1);
        EXPECT_EQ(fitTextBox(one->primitives, 1, 60, k.h, 30, k.v), 1);
        const ChartPoint* pt = primitivePoints(getPrimitive(one.get(), 1));
        EXPECT_EQ(pt[0], k.anchor) << k.h << "/" << k.v;
        EXPECT_EQ(pt[4].x, k.width);
        EXPECT_EQ(pt[4].y, k.height);
        EXPECT_EQ(pt[2], (ChartPoint{k.anchor.x + k.width, k.anchor.y + k.height, 0, 0}));
    }
}

// A graph element class whose destroy counts and frees.
int gDestroyed = 0;
int destroyTestElement(GraphDocument*, GraphElement* element) {
    ++gDestroyed;
    // The class owns the memory of its element, so destroying must free it with the counterpart of
    // the allocMem call that made it.
    freeMem(element);
    return 1;
}
constexpr uint8_t kTestElementType = 77;
const ElementClass kTestElementClass = [] {
    ElementClass row{};
    row.destroy = destroyTestElement;
    return row;
}();

GraphElement* newTestElement() {
    auto* e = static_cast<GraphElement*>(allocMem(sizeof(GraphElement) + 64));
    // The type selects the class whose destroy function releases the element, so it must match the
    // number the class is installed under.
    e->type = kTestElementType;
    return e;
}

TEST(EmitObjectReference, OwnsItsElementAndReleasesItWhenNotStored) {
    // The class must be installed before an element is emitted, because both ways of releasing one
    // go through it.
    installElementClass(kTestElementType, &kTestElementClass);
    gDestroyed = 0;
    {
        ChartPtr chart = makeOutputChart();
        Chart* c = chart.get();
        setAttributes(c, &kTestLine, &kTestFill);
        setDrawFlags(c, 0x08);
        c->currentElementId = 25;
        // The two corners share one z: (1,2,3) and (4,5,3). From this call on the output owns the
        // element, and the caller must not free it.
        emitObjectReference(c, 1, 2, 3, 4, 5, newTestElement());
        const ChartPrimitive* p = getPrimitive(c, 1);
        EXPECT_EQ(primitiveKind(p), primkind::object);
        // An object reference takes the current element identifier but neither the draw flags nor
        // the attributes, although both are set above.
        EXPECT_EQ(primitiveDrawFlags(p), 0);
        EXPECT_EQ(p->attrRecord, nullptr);
        EXPECT_EQ(p->elementId, 25);
        const std::vector<ChartPoint> expected = {{1, 2, 3, 0}, {4, 5, 3, 0}};
        EXPECT_EQ(pointsOf(p), expected);
        c->stateFlags |= 0x400;
        // Ownership passes even when nothing is stored. The emitter destroys the element at once,
        // otherwise it would leak while measuring.
        emitObjectReference(c, 1, 2, 3, 4, 5, newTestElement());
        EXPECT_EQ(gDestroyed, 1);
        EXPECT_EQ(countPrimitives(c), 1);
    }
    EXPECT_EQ(gDestroyed, 2); // ending the output releases the stored one
}

// Every emitter while the measuring bit is set: nothing stored, no state
// changed but by the setters and the point buffer.
TEST(OutputSuppressed, NothingIsStored) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributes(c, &kTestLine, &kTestFill);
    c->stateFlags |= 0x400;
    const int32_t quad[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const ChartPoint pts[2] = {{0, 0, 0, 0}, {1, 1, 0, 0}};
    emitLine(c, 0, 0, 0, 1, 1, 1);
    // 1e6 times 10000 is 1e10, too large for 32 bits, so a conversion would show up in state bit
    // 0x1000.
    emitLineAt(c, 0, 0, 0, 1e6, 1, 1);
    EXPECT_EQ(c->stateFlags & 0x1000, 0u); // not even converted
    // The result for nothing stored varies by emitter: -1 for quad and box, 0 for points and arc,
    // 1 for text. Callers cannot test for one common value.
    EXPECT_EQ(emitQuad(c, quad), -1);
    EXPECT_EQ(emitPointPrimitive(c, pts, 2, primkind::polyline, 0), 0);
    emitMarker(c, 0, 0, 0, 5);
    EXPECT_EQ(emitEllipseArc(c, 0, 0, 0, 5, 5, 0, 0, 0), 0);
    EXPECT_EQ(emitText(c, 0, 0, 0, 5, 5, "x", nullptr, 0, 0, nullptr), 1);
    EXPECT_EQ(emitBox(c, 0, 0, 0, 5, 5, 5), -1);
    // The point buffer still collects while measuring. The flush then returns 0 and empties it, so
    // no points are left over for the real output.
    EXPECT_EQ(pushPolygonPoint(c, 1, 1, 1, 1), 1);
    EXPECT_EQ(c->pointCount, 1);
    EXPECT_EQ(pushPolygonPoint(c, 0, 0, 0, 2), 0);
    EXPECT_EQ(c->pointCount, 0);
    EXPECT_EQ(countPrimitives(c), 0);
    // Suppressed output is not a failure, so the bit that reports a failed allocation stays clear.
    EXPECT_EQ(c->stateFlags & 0x800, 0u);
}

} // namespace

namespace {

// Shapes at the edge of the drawing range keep their corners inside it
// instead of wrapping around.
TEST(EmitShapes, CornersStayInsideTheDrawingRange) {
    ChartPtr chart = makeOutputChart();
    Chart* c = chart.get();
    setAttributes(c, &kTestLine, &kTestFill);
    // 2147483000 + 10000 exceeds the 32-bit maximum of 2147483647 and would wrap to a negative x.
    // The corner stops at 2147483600 instead, and y stops at -2147483600.
    EXPECT_EQ(emitRectQuad(c, 2147483000, -2147483000, 0, 10000, -10000), 1);
    std::vector<ChartPoint> expected = {{2147483600, -2147483000, 0, 0},
                                        {2147483600, -2147483600, 0, 0},
                                        {2147483000, -2147483600, 0, 0},
                                        {2147483000, -2147483000, 0, 0}};
    EXPECT_EQ(pointsOf(getPrimitive(c, 1)), expected);
    EXPECT_EQ(emitBox(c, 2147483000, 0, 0, 2147483000, 10, 10), 5);
    EXPECT_EQ(primitivePoints(getPrimitive(c, 2))[1].x, 2147483000);
    // The far side would lie at twice 2147483000 and is held at the limit, while the near side
    // keeps its exact place.
    EXPECT_EQ(primitivePoints(getPrimitive(c, 3))[0].x, 2147483600);
    EXPECT_EQ(emitEllipseArc(c, -2147483000, 0, 0, 2147483000, 5, 0, 0, 0), 8);
    EXPECT_EQ(primitivePoints(getPrimitive(c, 8))[0].x, -2147483600);
    // INT32_MIN has no positive counterpart in 32 bits, so turning a negative height around by
    // negating it would overflow. The lower edge must end at the limit.
    emitRectMarker(c, 0, -2147483000, 0, 10, INT32_MIN);
    EXPECT_EQ(primitivePoints(getPrimitive(c, 9))[0].y, -2147483600);
}

} // namespace
