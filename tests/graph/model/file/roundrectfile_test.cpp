// Rounded rectangles in graph files: they round-trip with radius, name and
// attributes; records of files before the radius was stored get 0.16 inch.
#include <gtest/gtest.h>

#include <string>

#include "graph/model/elementdispatch.h"
#include "graph/model/elements/roundrectelement.h"
#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"

using namespace graphtest;

namespace {

class RoundRectFileTest : public GraphFileTest {
protected:
    // The base fixture sets up first; the class is then installed so that records of type
    // roundRect are dispatched to kRoundRectClass when they are written and read.
    void SetUp() override {
        GraphFileTest::SetUp();
        installElementClass(elementtype::roundRect, &kRoundRectClass);
    }
};

// The cast is unchecked: the element must already be known to be a rounded rectangle before fields
// past its header are read.
RoundRectElement* asRoundRect(GraphElement* e) { return reinterpret_cast<RoundRectElement*>(e); }

TEST_F(RoundRectFileTest, RoundedRectanglesSurviveWriteAndRead) {
    TestDocument t;
    const ElementLineAttr line{{10, 20, 30, 0}, 250, 0x0811};
    ElementFillAttr fill{};
    fill.kind = 1;
    fill.angle = 30;
    fill.colour = {200, 100, 50, 0};
    // Corners given in the wrong order are stored ordered; the radius as given.
    const RoundRectParams named{5000, 9000, -3000, 1000, 2500, &line, &fill, "Kasten \xc3\xbc"};
    ASSERT_NE(kRoundRectClass.create(&t.d, &named), nullptr);
    const RoundRectParams negative{0, 0, 100, 100, -7, &line, &fill, nullptr};
    ASSERT_NE(kRoundRectClass.create(&t.d, &negative), nullptr);
    TestDocument copy;
    ASSERT_EQ(load(&copy.d, save(&t.d)), 1);
    ASSERT_EQ(copy.count(), 2);
    RoundRectElement* r = asRoundRect(copy.at(1));
    ASSERT_EQ(r->header.type, elementtype::roundRect);
    EXPECT_EQ(r->xMin, -3000);
    EXPECT_EQ(r->yMin, 1000);
    EXPECT_EQ(r->xMax, 5000);
    EXPECT_EQ(r->yMax, 9000);
    EXPECT_EQ(r->radius, 2500);
    EXPECT_EQ(r->line.width, 250);
    EXPECT_EQ(r->fill.angle, 30);
    EXPECT_EQ(r->fill.colour.red, 200);
    EXPECT_STREQ(roundRectName(r), "Kasten \xc3\xbc");
    // The bounds count both edge columns: 5000 - (-3000) + 1 = 8001.
    EXPECT_EQ(r->header.bounds.w, 8001);
    EXPECT_EQ(asRoundRect(copy.at(2))->radius, -7) << "stored as given";
    // Writing the copy must give the same bytes as writing the source, which also covers fields
    // not compared above, such as the packed line bits.
    EXPECT_EQ(save(&copy.d, "AGAIN.QGF"), save(&t.d, "FIRST.QGF"));
}

TEST_F(RoundRectFileTest, RecordsBeforeTheRadiusWasStoredGetAFixedRadius) {
    // A short header (type, group, length) and the oldest attribute layout.
    Bytes data;
    data.coord(0).coord(0).coord(1000).coord(2000);
    colour(data, 0, 0, 255, 0, false).le16(921).u8(0x10);
    colour(data, 10, 20, 30, 0, false);
    colour(data, 40, 50, 60, 0, false).le16(0).le16(0x0305);
    Bytes list;
    // One element: count 1, type 3, group 0, then the data length. Unlike element(), this header
    // has neither a flags byte nor a name length, so the reader has to supply a nameLength of 0.
    list.le32(1).u8(3).le16(0).le32(int64_t(data.s.size())).raw(data.s);
    // The version decides the record layout: 0x41000 is below 0x60000, so the colours above take
    // three bytes each.
    const Bytes file = magic().chunk(7, version(0x41000)).chunk(11, list);
    TestDocument t;
    ASSERT_EQ(load(&t.d, file.s), 1);
    ASSERT_EQ(t.count(), 1);
    RoundRectElement* r = asRoundRect(t.at(1));
    ASSERT_EQ(r->header.type, elementtype::roundRect);
    EXPECT_EQ(r->radius, kOldRoundRectRadius);
    // Lengths are in micrometres: 0.16 x 25400 = 4064.
    EXPECT_EQ(r->radius, 4064) << "0.16 inch";
    EXPECT_EQ(r->header.nameLength, 0);
    EXPECT_GT(r->xMax, r->xMin);
}

} // namespace
