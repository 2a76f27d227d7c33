// Regular polygons and stars in graph files: the shape, rectangle,
// attributes and name round-trip; a record written without its name reads
// unnamed; shape values out of range are taken at their limits.
#include <gtest/gtest.h>

#include <string>

#include "graph/model/elements/polygonelement.h"
#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"

using namespace graphtest;

namespace {

// Runs regular polygons and stars through a save and a load, then feeds the reader records written
// by hand. The first test creates elements through kPolygonClass and compares shape, rectangle,
// attributes and bytes. The second uses polygonData and fileOf to vary the data length and the
// shape values independently of the header, with a rectangle behind each polygon to show where
// reading goes on. SetUp installs the polygon class that both need.
class PolygonFileTest : public GraphFileTest {
protected:
    void SetUp() override {
        GraphFileTest::SetUp();
        installElementClass(elementtype::polygon, &kPolygonClass);
    }
};

PolygonElement* asPolygon(GraphElement* e) { return reinterpret_cast<PolygonElement*>(e); }

// A polygon's data in the current layout: rectangle, shape, line, fill, name.
Bytes polygonData(int corners, int ratio, int rotation, int star, const std::string& name = "") {
    // The rectangle is fixed and already in order, left, top, right, bottom; only the four shape
    // values and the name vary between cases.
    Bytes b;
    b.coord(-1000).coord(2000).coord(7000).coord(10000);
    b.le16(corners).le16(ratio).le16(rotation).le16(star);
    colour(b, 0, 0, 0, 255).le16(100 | 0x8000).u8(0x10);
    colour(b, 1, 2, 3, 0);
    colour(b, 255, 255, 255, 0).le16(0).le16(1).le16(120).le16(6).le16(6).le16(0x0101);
    return b.raw(name);
}

// count must match the number of records joined in records; nothing here checks it.
Bytes fileOf(const Bytes& records, int count) {
    return magic().chunk(7, version(0x60002)).chunk(11, Bytes{}.le32(count).raw(records.s));
}

TEST_F(PolygonFileTest, PolygonsAndStarsSurviveWriteAndRead) {
    TestDocument t;
    const ElementLineAttr line{{10, 20, 30, 0}, 250, linebits::pack(0, 0, 3, 1)};
    ElementFillAttr fill{};
    fill.kind = 2;
    fill.angle = 45;
    fill.colour = {200, 100, 50, 0};
    fill.hatchD = 1;
    // The corners are given right and bottom first, so the loaded rectangle has to show them
    // sorted: left -3000, top 1000, right 9000, bottom 8000.
    const PolygonParams star{9000, 8000, -3000, 1000, &line, &fill, 7, 35, 110, 1, "Stern \x81"};
    ASSERT_NE(kPolygonClass.create(&t.d, &star), nullptr);
    // 64 corners is the upper limit, so this value must come back unchanged.
    const PolygonParams plain{0, 0, 100, 100, &line, &fill, 64, 100, 0, 0, nullptr};
    ASSERT_NE(kPolygonClass.create(&t.d, &plain), nullptr);
    TestDocument copy;
    ASSERT_EQ(load(&copy.d, save(&t.d)), 1);
    ASSERT_EQ(copy.count(), 2);
    PolygonElement* p = asPolygon(copy.at(1));
    ASSERT_EQ(p->header.type, elementtype::polygon);
    EXPECT_EQ(p->left, -3000);
    EXPECT_EQ(p->top, 1000);
    EXPECT_EQ(p->right, 9000);
    EXPECT_EQ(p->bottom, 8000);
    EXPECT_EQ(p->corners, 7);
    EXPECT_EQ(p->innerRatio, 35);
    EXPECT_EQ(p->rotation, 110);
    EXPECT_EQ(p->isStar, 1);
    EXPECT_EQ(p->line.width, 250);
    EXPECT_EQ(p->fill.kind, 2);
    EXPECT_EQ(p->fill.angle, 45);
    EXPECT_STREQ(polygonName(p), "Stern \x81");
    EXPECT_EQ(asPolygon(copy.at(2))->corners, 64);
    EXPECT_EQ(asPolygon(copy.at(2))->header.nameLength, 0);
    // The record holds no bounds, so the reader has to work them out again and arrive at those of
    // the original element.
    const Rect& b = t.at(1)->bounds;
    EXPECT_EQ(p->header.bounds.x, b.x);
    EXPECT_EQ(p->header.bounds.h, b.h);
    EXPECT_EQ(save(&copy.d, "AGAIN.QGF"), save(&t.d, "FIRST.QGF"));
}

TEST_F(PolygonFileTest, TheDataLengthDecidesTheNameAndShapesAreKeptInRange) {
    // The name counts 5 bytes, as the ü takes two in UTF-8. One byte more than that fits neither
    // form and fails the file. Shape values are clamped, not rejected: corners to 3 to 64, the
    // ratio to at least 1, the rotation to 0 to 120, and a star value of 7 becomes 1. The rotation
    // 400 gives 120, not the 40 that wrapping at 360 would.
    struct Case {
        const char* what;
        Bytes data;
        int nameLength;
        int32_t lengthDelta;
        int16_t result;
        const char* name;
        int16_t corners, ratio, rotation, star;
    } cases[] = {
        {"with its name", polygonData(5, 50, 10, 1, "Fünf"), 5, 0, 1, "Fünf", 5, 50, 10, 1},
        {"written without the name: unnamed", polygonData(5, 50, 10, 1), 5, 0, 1, "", 5, 50, 10, 1},
        {"neither length: the file fails", polygonData(5, 50, 10, 1, "Fünf"), 5, 1, 0, nullptr, 0, 0, 0, 0},
        {"values out of range", polygonData(500, 0, 400, 7), 0, 0, 1, "", 64, 1, 120, 1},
        {"negative values", polygonData(-3, -9, -90, 0), 0, 0, 1, "", 3, 1, 0, 0},
    };
    for (const Case& k : cases) {
        Bytes record;
        // nameLength goes into the header as given, even where the data has no name, so the reader
        // must go by the data length.
        record.u8(13).u8(0).le16(k.nameLength).le16(0).le32(int64_t(k.data.size()) + k.lengthDelta).raw(k.data.s);
        record.raw(element(2, rectData(0, 0, 10, 10)).s);
        TestDocument t;
        EXPECT_EQ(load(&t.d, fileOf(record, 2).s), k.result) << k.what;
        // A failed load has no elements to compare.
        if (!k.name) continue;
        ASSERT_EQ(t.count(), 2) << k.what;
        PolygonElement* p = asPolygon(t.at(1));
        EXPECT_STREQ(polygonName(p), k.name) << k.what;
        EXPECT_EQ(p->corners, k.corners) << k.what;
        EXPECT_EQ(p->innerRatio, k.ratio) << k.what;
        EXPECT_EQ(p->rotation, k.rotation) << k.what;
        EXPECT_EQ(p->isStar, k.star) << k.what;
        EXPECT_EQ(t.at(2)->type, elementtype::rectangle) << k.what << ": the stream stays in step";
    }
}

} // namespace
