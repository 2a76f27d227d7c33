// The figure orders of the OS/2 metafile reader on the fixtures of
// tests/fixtures/io/graphics/met (makemet.py there): lines from the current
// position, boxes, arcs, markers, areas, paths, strings and bitmaps as the
// elements of the import's group; long figures, a failed growth of the
// point buffer and damaged orders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/streamfile.h"
#include "graph/model/elements/elementparams.h"
#include "graphics/pixelimage.h"
#include "io/graphics/graphicsimport.h"
#include "io/graphics/metcursor.h"
#include "io/graphics/metimport.h"
#include "io/graphics/metpoints.h"
#include "io/graphics/metsegments.h"
#include "io/graphics/metstate.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace metfigures_test {

std::string fixture(const std::string& name) {
    return (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / "met" / name).string();
}

// A polyline element's points, their types (all 0 for type 8) and attributes.
struct Shape {
    uint8_t type = 0;
    std::vector<Point> points;
    std::vector<uint8_t> types;
    ElementLineAttr line{};
    ElementFillAttr fill{};
    int16_t group = 0;
};

// Twips pictures of 14400 units: page micrometres of a picture point.
constexpr double kFactor = 25400.0 / 1440.0;
Point page(int32_t x, int32_t y) {
    return {static_cast<int32_t>(std::lround(x * kFactor)), static_cast<int32_t>(std::lround((14400 - y) * kFactor))};
}

class MetFiguresTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        clearShownMessages();
    }
    void TearDown() override {
        failAllocation(0);
        clearShownMessages();
        EditingTest::TearDown();
    }
    void clear() {
        while (count() > 0) removeElement(d, at(count()));
    }
    int16_t import(const std::string& name) {
        clear();
        StreamFile stream{};
        if (!openStream(&stream, fixture(name).c_str(), 'r')) return -99;
        const int16_t result = importOs2Metafile(d, &stream, fixture(name).c_str(), importflag::noProgress);
        closeStream(&stream);
        return result;
    }
    // The imported elements before the closing group, which must be last.
    std::vector<GraphElement*> members() {
        std::vector<GraphElement*> out;
        for (int32_t i = 1; i < count(); ++i) out.push_back(at(i));
        EXPECT_EQ(at(count())->type, elementtype::group);
        return out;
    }
    static Shape shape(GraphElement* e) {
        Shape s;
        s.type = e->type;
        s.group = e->groupNumber;
        if (e->type == elementtype::polyline) {
            auto* p = reinterpret_cast<PolylineElement*>(e);
            s.points.assign(polylinePoints(p), polylinePoints(p) + p->pointCount);
            s.types.assign(polylineFlags(p), polylineFlags(p) + p->pointCount);
            s.line = p->line;
            s.fill = p->fill;
        } else if (e->type == elementtype::openPolyline) {
            auto* p = reinterpret_cast<OpenPolylineElement*>(e);
            s.points.assign(openPolylinePoints(p), openPolylinePoints(p) + p->pointCount);
            s.types.assign(s.points.size(), 0);
            s.line = p->line;
            s.fill = p->fill;
        } else {
            ADD_FAILURE() << "element of type " << int{e->type} << " is no polyline";
        }
        return s;
    }
    static std::string text(GraphElement* e) {
        EXPECT_EQ(e->type, elementtype::text);
        const auto* t = reinterpret_cast<const TextElement*>(e);
        return std::string(t->editor.text, static_cast<size_t>(t->editor.length));
    }
};

unsigned lineKind(const Shape& s) { return linebits::lineMode(s.line.packed); }

double distance(Point a, Point b) { return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y); }

TEST_F(MetFiguresTest, LinesRunOnFromTheCurrentPositionAndGivenPositionsStartAfresh) {
    ASSERT_EQ(import("move_polyline.met"), 1);
    std::vector<GraphElement*> e = members();
    ASSERT_EQ(e.size(), 1u);
    Shape s = shape(e[0]);
    EXPECT_EQ(s.group, -1);
    EXPECT_EQ(s.points, (std::vector<Point>{page(100, 100), page(200, 100), page(200, 200), page(100, 200)}));
    EXPECT_EQ(s.line.width, 1);
    EXPECT_EQ(s.fill.kind, 0);

    ASSERT_EQ(import("two_polylines.met"), 1);
    e = members();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(shape(e[0]).points, (std::vector<Point>{page(0, 0), page(1000, 0)}));
    EXPECT_EQ(shape(e[1]).points, (std::vector<Point>{page(1000, 0), page(1000, 1000)}));
    EXPECT_EQ(shape(e[2]).points, (std::vector<Point>{page(5000, 5000), page(6000, 5000)}));
}

TEST_F(MetFiguresTest, BoxesByTheirFlagsAndCornerAxes) {
    ASSERT_EQ(import("boxes.met"), 1);
    const std::vector<GraphElement*> e = members();
    ASSERT_EQ(e.size(), 5u);
    const std::vector<Point> rectangle{page(0, 0), page(1000, 0), page(1000, 500), page(0, 500), page(0, 0)};
    struct Case {
        unsigned line;
        int fill;
    };
    constexpr Case kCases[3] = {{1, 1}, {1, 0}, {0, 1}}; // flags 0x60, 0x20, 0x40
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Shape s = shape(e[static_cast<size_t>(i)]);
        EXPECT_EQ(s.type, elementtype::openPolyline);
        EXPECT_EQ(s.points, rectangle);
        EXPECT_EQ(lineKind(s), kCases[i].line);
        EXPECT_EQ(s.fill.kind != 0, kCases[i].fill != 0);
    }
    // Corner axes of 4000 on a box 500 high: the short sides are half
    // circles (no straight part left), the long sides keep 500 units.
    const Shape round = shape(e[3]);
    ASSERT_EQ(round.type, elementtype::polyline);
    ASSERT_EQ(round.points.size(), 17u);
    EXPECT_EQ(round.points[4], round.points[5]);
    EXPECT_EQ(round.points[12], round.points[13]);
    EXPECT_NEAR(distance(round.points[0], round.points[1]), 500 * kFactor, 20);
    // The current form: from the last box's corner (1000, 500) to (2000, 2000).
    EXPECT_EQ(shape(e[4]).points, (std::vector<Point>{page(1000, 500), page(2000, 500), page(2000, 2000),
                                                      page(1000, 2000), page(1000, 500)}));
}

TEST_F(MetFiguresTest, FullPartialThreePointTiltedAndCollinearArcs) {
    ASSERT_EQ(import("arcs.met"), 1);
    const std::vector<GraphElement*> e = members();
    ASSERT_EQ(e.size(), 5u);
    // A circle of radius 10 units about (1000, 1000).
    const Shape circle = shape(e[0]);
    const Point centre = page(1000, 1000);
    ASSERT_EQ(circle.points.size(), 13u);
    for (size_t i = 0; i < 13; i += 3) EXPECT_NEAR(distance(circle.points[i], centre), 10 * kFactor, 1.5) << i;
    EXPECT_EQ(circle.points.front(), circle.points.back());
    // A quarter of radius 1000 about (2000, 1000), from (3000, 1000)
    // counter-clockwise to (2000, 2000), after a line from the start point.
    const Shape quarter = shape(e[1]);
    EXPECT_EQ(quarter.points.front(), page(3000, 1000));
    EXPECT_NEAR(distance(quarter.points[1], page(3000, 1000)), 0, 2);
    EXPECT_NEAR(distance(quarter.points.back(), page(2000, 2000)), 0, 2);
    EXPECT_EQ(quarter.types[1], kPointBezier);
    // Through (0, 0), (1000, 1000), (2000, 0): a half circle about (1000, 0)
    // whose middle is the top.
    const Shape half = shape(e[2]);
    EXPECT_EQ(half.points.front(), page(0, 0));
    EXPECT_NEAR(distance(half.points.back(), page(2000, 0)), 0, 2);
    for (size_t i = 1; i < half.points.size(); i += 3)
        EXPECT_NEAR(distance(half.points[i], page(1000, 0)), 1000 * kFactor, 2) << i;
    EXPECT_NEAR(distance(half.points[4], page(1000, 1000)), 0, 2);
    // Arc parameters (2, 1; 1, 0) as the matrix (P, R; S, Q) = (2, 1; 0, 1):
    // the unit circle's top (0, 1) goes to (1, 1), its right (1, 0) to (2, 0).
    const Shape tilted = shape(e[3]);
    EXPECT_NEAR(distance(tilted.points[0], page(6000, 6000)), 0, 2);
    EXPECT_NEAR(distance(tilted.points[3], page(7000, 5000)), 0, 2);
    // Three points on a line: the line from the first to the last.
    EXPECT_EQ(shape(e[4]).points, (std::vector<Point>{page(0, 0), page(2000, 2000)}));
}

TEST_F(MetFiguresTest, AMarkerAtTheCurrentPositionAndOneAtEachPoint) {
    ASSERT_EQ(import("markers.met"), 1);
    const std::vector<GraphElement*> e = members();
    ASSERT_EQ(e.size(), 3u);
    const Point expected[3] = {page(100, 100), page(200, 200), page(300, 300)};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(e[i]->type, elementtype::marker);
        const auto* m = reinterpret_cast<const MarkerElement*>(e[i]);
        EXPECT_EQ((Point{m->x, m->y}), expected[i]);
        EXPECT_EQ(m->markerSymbol, 2);
    }
}

TEST_F(MetFiguresTest, AnAreaIsOneFilledElementOfUnjoinedFigures) {
    ASSERT_EQ(import("area.met"), 1);
    std::vector<GraphElement*> e = members();
    ASSERT_EQ(e.size(), 1u);
    const Shape area = shape(e[0]);
    EXPECT_EQ(area.fill.kind, 1);
    EXPECT_EQ(lineKind(area), 1u); // flags 0x40: the boundary drawn
    ASSERT_EQ(area.points.size(), 5u + 13u);
    EXPECT_EQ(area.points[0], page(0, 0));
    EXPECT_EQ(area.types[5] & kPointNewFigure, kPointNewFigure);

    // Close Figure joins each figure's own first point; a text between the
    // figures of an area keeps those gathered before it.
    ASSERT_EQ(import("area_figures.met"), 1);
    e = members();
    ASSERT_EQ(e.size(), 3u);
    const Shape closed = shape(e[0]);
    ASSERT_EQ(closed.points.size(), 8u);
    EXPECT_EQ(closed.points[3], page(0, 0));
    EXPECT_EQ(closed.points[7], page(2000, 2000));
    EXPECT_EQ(lineKind(closed), 0u); // flags 0: no boundary
    EXPECT_EQ(text(e[1]), "T");
    const Shape kept = shape(e[2]);
    ASSERT_EQ(kept.points.size(), 6u);
    EXPECT_EQ(kept.points[0], page(0, 0));
    EXPECT_EQ(kept.types[3], kPointNewFigure);
}

TEST_F(MetFiguresTest, StringsKeep254CharactersAndDoubleTheirSlashes) {
    ASSERT_EQ(import("strings.met"), 1);
    const std::vector<GraphElement*> e = members();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(text(e[0]), std::string(254, 'x'));
    EXPECT_EQ(text(e[1]), std::string(254, 'e'));
    EXPECT_EQ(text(e[2]), "a/b"); // "a//b" in the markup
    EXPECT_EQ(text(e[3]), "move");
    EXPECT_EQ(text(e[4]), "next");
    const auto* moved = reinterpret_cast<const TextElement*>(e[3]);
    const auto* next = reinterpret_cast<const TextElement*>(e[4]);
    // The moving string leaves the current position at its far corner; the
    // next string's box starts its ascent above it.
    EXPECT_EQ(next->box.x, page(2000, 2000).x + moved->box.w);
    EXPECT_GT(moved->box.w, 0);
    // The orders after the long string were read from their own start: the
    // extended string stands at its given position.
    EXPECT_EQ(reinterpret_cast<const TextElement*>(e[1])->box.x, page(500, 500).x);
}

TEST_F(MetFiguresTest, AStrokedPathHasTheStrokeWidthAndIsDrawnOnce) {
    ASSERT_EQ(import("paths.met"), 1);
    const std::vector<GraphElement*> e = members();
    ASSERT_EQ(e.size(), 2u);
    const Shape stroke = shape(e[0]);
    EXPECT_EQ(stroke.points, (std::vector<Point>{page(0, 0), page(1000, 0), page(1000, 1000)}));
    EXPECT_EQ(stroke.line.width, static_cast<int16_t>(std::lround(40 * kFactor)));
    EXPECT_EQ(lineKind(stroke), 1u);
    EXPECT_EQ(stroke.fill.kind, 0);
    const Shape filled = shape(e[1]);
    EXPECT_EQ(filled.points.size(), 4u);
    EXPECT_NE(filled.fill.kind, 0);
}

TEST_F(MetFiguresTest, BitbltDrawsACopyOfThePictureOfItsHandle) {
    ASSERT_EQ(import("bitblt.met"), 1);
    const std::vector<GraphElement*> e = members();
    ASSERT_EQ(e.size(), 1u);
    ASSERT_EQ(e[0]->type, elementtype::bitmap);
    const auto* b = reinterpret_cast<const BitmapElement*>(e[0]);
    EXPECT_EQ(b->image.width, 2);
    EXPECT_EQ(b->image.height, 2);
    EXPECT_EQ(b->placement.x, page(1000, 1000).x);
    EXPECT_EQ(b->placement.y, page(1999, 1999).y);
    EXPECT_EQ(b->placement.w, page(1999, 0).x - page(1000, 0).x + 1);
    // Rows bottom first as the picture keeps them.
    const uint8_t bottom[6] = {7, 8, 9, 10, 11, 12};
    EXPECT_EQ(std::memcmp(b->image.data, bottom, 6), 0);
}

TEST_F(MetFiguresTest, DamagedOrdersEndTheImportAsAFormatError) {
    // Arc parameters with P = 0; a Bitblt of a handle that no picture has.
    for (const char* name : {"bad_arc_parameters.met", "bad_bitblt.met"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(import(name), -1);
        EXPECT_EQ(count(), 0);
        EXPECT_TRUE(shownMessages().empty());
    }
}

TEST_F(MetFiguresTest, LongFiguresAreCutOrSplitSharingTheirJoins) {
    ASSERT_EQ(import("long_figures.met"), 1);
    const std::vector<GraphElement*> e = members();
    ASSERT_EQ(e.size(), 3u);
    // The area of 20000 points is cut to one element's most.
    const Shape area = shape(e[0]);
    EXPECT_EQ(area.points.size(), static_cast<size_t>(kMetMaxElementPoints));
    EXPECT_NE(area.fill.kind, 0);
    // The stroked path goes on in a second element from the first one's end.
    const Shape first = shape(e[1]), second = shape(e[2]);
    EXPECT_EQ(first.points.size(), static_cast<size_t>(kMetMaxElementPoints));
    EXPECT_EQ(first.points.size() + second.points.size(), 20000u + 1u);
    EXPECT_EQ(second.points.front(), first.points.back());
    EXPECT_EQ(second.points.back(), page(19999 % 7000, 19999 / 7000 * 100 + 19999 % 13));
}

// The body of a polyline order of 31 points from (x, 0) on.
std::vector<uint8_t> polylineBody(int32_t x) {
    std::vector<uint8_t> body;
    for (int32_t i = 0; i < 31; ++i) {
        os::putLe32(body, static_cast<uint32_t>(x + i));
        os::putLe32(body, 0);
    }
    return body;
}

TEST_F(MetFiguresTest, AFailedGrowthKeepsThePointsThatFitWithOneMessage) {
    MetImportState s;
    s.document = d;
    setMetStartingAttributes(&s);
    s.pictureHeight = 14400;
    s.xFactor = s.yFactor = 1;
    ASSERT_TRUE(startMetPoints(&s));
    readShortOrder(&s, 0x68, 0x40);
    // 16 orders of 31 points fill 496 of the first 512; the 17th cannot grow
    // the buffer and keeps 16 of its points; later orders grow it again.
    failAllocation(1);
    for (int32_t order = 0; order < 20; ++order) {
        const std::vector<uint8_t> body = polylineBody(order * 31);
        MetCursor in(os::ByteReader(body.data(), body.size()));
        readLongOrder(&s, 0x81, in);
    }
    EXPECT_TRUE(allocationFailed());
    failAllocation(0);
    EXPECT_EQ(s.pointCount, 20 * 31 - 15);
    MetCursor none(os::ByteReader(nullptr, 0));
    readLongOrder(&s, 0x60, none);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(shape(at(1)).points.size(), static_cast<size_t>(20 * 31 - 15));
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::outOfMemory);
    EXPECT_EQ(s.status, metstatus::running);
}

// Reads one long order of 32-bit values.
void oneOrder(MetImportState& s, uint8_t code, const std::vector<int32_t>& values) {
    std::vector<uint8_t> body;
    for (int32_t v : values) os::putLe32(body, static_cast<uint32_t>(v));
    MetCursor in(os::ByteReader(body.data(), body.size()));
    readLongOrder(&s, code, in);
}

// A three-point arc goes through its middle point, also where that point's
// angle is below the first point's; a full arc before any arc parameters
// draws the circle of its multiplier.
TEST_F(MetFiguresTest, ThreePointArcsPassTheirMiddlePointAndArcsHaveDefaultParameters) {
    MetImportState s;
    s.document = d;
    setMetStartingAttributes(&s);
    s.pictureHeight = 14400;
    s.xFactor = s.yFactor = 25400.0 / 1440.0;
    ASSERT_TRUE(startMetPoints(&s));
    // About (5000, 5000) with radius 1000: at 350, 10 and 30 degrees.
    auto onCircle = [](double degrees) {
        const double r = degrees * 3.14159265358979 / 180;
        return std::vector<int32_t>{static_cast<int32_t>(std::lround(5000 + 1000 * std::cos(r))),
                                    static_cast<int32_t>(std::lround(5000 + 1000 * std::sin(r)))};
    };
    std::vector<int32_t> values = onCircle(350);
    for (double a : {10.0, 30.0}) {
        const std::vector<int32_t> p = onCircle(a);
        values.insert(values.end(), p.begin(), p.end());
    }
    oneOrder(s, 0xC6, values);
    oneOrder(s, 0xC7, {8000, 8000, 100 * 65536});
    ASSERT_EQ(count(), 2);
    const Shape arc = shape(at(1));
    // The short way: every point right of the centre, none beyond 40 degrees.
    const Point centre = page(5000, 5000);
    for (const Point& p : arc.points) EXPECT_GT(p.x, centre.x + 700 * kFactor) << p.x;
    const Shape circle = shape(at(2));
    ASSERT_EQ(circle.points.size(), 13u);
    EXPECT_NEAR(distance(circle.points[0], page(8000, 8000)), 100 * kFactor, 2);
}

// Orders of the most extreme values draw within the page's limits and do
// not overflow (the test build stops on any signed overflow).
TEST_F(MetFiguresTest, ExtremeCoordinatesStayWithinTheLimits) {
    MetImportState s;
    s.document = d;
    setMetStartingAttributes(&s);
    s.pictureHeight = 14400;
    s.xFactor = s.yFactor = 17.6;
    ASSERT_TRUE(startMetPoints(&s));
    constexpr int32_t kMax = 2147483647, kMin = -2147483647 - 1;
    struct Order {
        uint8_t code;
        std::vector<int32_t> values;
        std::vector<uint8_t> head; // bytes before the values
    };
    const Order orders[] = {
        {0xC0, {kMin, kMin, kMax, kMax, kMax, kMax}, {0x60, 0}}, // box at, corner axes beyond it
        {0x80, {kMin, kMax, 5, 5}, {0x60, 0}},                   // box from the current position
        {0x22, {1, kMax, kMin, 1}, {}},                          // tilted arc parameters
        {0xC7, {kMax, kMin, kMax}, {}},                          // full arc at
        {0xE3, {kMax, kMax, kMin, kMin, kMax, kMax, kMin}, {}},  // partial arc at
        {0x22, {kMax, kMax, 0, 0}, {}},                          // plain arc parameters
        {0xC7, {kMin, kMax, kMax}, {}},                          // full arc at
        {0xC6, {kMin, kMin, 0, kMax, kMax, kMin}, {}},           // 3-point arc at
        {0xC6, {kMax, kMax, kMax - 1, kMax, kMax, kMax - 1}, {}},
        {0xC1, {kMax, kMax, kMin, kMin}, {}},       // polyline at
        {0xE1, {kMax, kMax}, {127, 127, 127, 127}}, // relative line at
        {0xC2, {kMax, kMin}, {}},                   // marker at
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(int{o.code});
        std::vector<uint8_t> body;
        const bool relative = o.code == 0xE1;
        if (!relative) body = o.head;
        for (int32_t v : o.values) os::putLe32(body, static_cast<uint32_t>(v));
        if (relative) body.insert(body.end(), o.head.begin(), o.head.end());
        MetCursor in(os::ByteReader(body.data(), body.size()));
        readLongOrder(&s, o.code, in);
        EXPECT_EQ(s.status, metstatus::running);
    }
    ASSERT_GT(count(), 8);
    for (int32_t i = 1; i <= count(); ++i) {
        if (at(i)->type == elementtype::marker) continue;
        for (const Point& p : shape(at(i)).points) {
            EXPECT_LE(std::abs(int64_t{p.x}), int64_t{2} * kMetMaxCoordinate) << i;
            EXPECT_LE(std::abs(int64_t{p.y}), int64_t{2} * kMetMaxCoordinate) << i;
        }
    }
}

} // namespace metfigures_test
