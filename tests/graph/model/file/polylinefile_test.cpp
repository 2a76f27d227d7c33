// Polylines and open polylines in graph files: both classes round-trip with
// names, flags and attributes, also at the 16383-point limit; records of
// older versions without a name read unnamed; impossible coordinate counts
// are rejected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elements/openpolyline.h"
#include "graph/model/elements/polylineelement.h"
#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"

using namespace graphtest;

namespace {

// Tests the two path classes together, since their records differ mainly in the flag byte per
// point that polylines have and open polylines lack. Elements are created, saved and loaded, once
// as a small mixed document and once at the largest point count. Hand-made records from
// polylineData, openData and document then give the reader missing names, wrong lengths, bad
// coordinate counts and a misplaced flag. SetUp installs both classes after the base fixture.
class PolylineFileTest : public GraphFileTest {
protected:
    void SetUp() override {
        GraphFileTest::SetUp();
        installElementClass(elementtype::openPolyline, &kOpenPolylineClass);
        installElementClass(elementtype::polyline, &kPolylineClass);
    }
};

ElementLineAttr testLine() { return ElementLineAttr{{10, 20, 30, 0}, 250, 0x0811}; }
ElementFillAttr testFill() {
    ElementFillAttr fill{};
    fill.kind = 1;
    fill.colour = {200, 100, 50, 0};
    fill.angle = 45;
    return fill;
}

// The count passed on is that of coordinates, two per point, and it is a 16-bit value: 16383
// points give 32766, which just fits below 32767. flags needs one entry per point.
GraphElement* addPolyline(GraphDocument* d, std::vector<int32_t> coords, std::vector<uint8_t> flags, const char* name) {
    const ElementLineAttr line = testLine();
    const ElementFillAttr fill = testFill();
    const PolylineParams p{coords.data(), flags.data(), int16_t(coords.size()), &line, &fill, name};
    return kPolylineClass.create(d, &p);
}

// The cast checks nothing, so a test asserts the element's type or knows it from the record before
// reading fields.
PolylineElement* asPolyline(GraphElement* e) { return reinterpret_cast<PolylineElement*>(e); }

// The data of a polyline record in the current layout.
Bytes polylineData(const std::vector<int32_t>& coords, const std::vector<uint8_t>& flags, const std::string& name,
                   int coordCount) {
    Bytes b;
    // coordCount is passed separately from coords so that a case can announce a count that is odd,
    // negative or too small.
    b.le16(coordCount);
    colour(b, 0, 0, 0, 255).le16(100).u8(0x10);
    colour(b, 1, 2, 3, 0);
    colour(b, 255, 255, 255, 0).le16(45).le16(1).le16(120).le16(6).le16(6).le16(0x0101);
    for (int32_t c : coords) b.coord(c);
    for (uint8_t f : flags) b.u8(f);
    return b.raw(name);
}

// Same order as polylineData, but the name follows the coordinates directly because there are no
// flags.
Bytes openData(const std::vector<int32_t>& coords, const std::string& name, int coordCount) {
    Bytes b;
    b.le16(coordCount);
    colour(b, 0, 0, 0, 255).le16(100).u8(0x10);
    colour(b, 1, 2, 3, 0);
    colour(b, 255, 255, 255, 0).le16(45).le16(1).le16(120).le16(6).le16(6).le16(0x0101);
    for (int32_t c : coords) b.coord(c);
    return b.raw(name);
}

// The element count is taken from the list, so only the records themselves can be wrong.
Bytes document(std::initializer_list<Bytes> records) {
    Bytes list;
    list.le32(int64_t(records.size()));
    for (const Bytes& r : records) list.raw(r.s);
    return magic().chunk(7, version(0x60002)).chunk(11, list).chunk(13, Bytes{}.le16(0).le16(3));
}

TEST_F(PolylineFileTest, BothKindsSurviveWriteAndReadWithFlagsNamesAndAttributes) {
    TestDocument t;
    // A Bezier segment, a straight one and a second figure; odd count, so the
    // name sits behind a padded flag block.
    addPolyline(&t.d, {0, 0, 100, -200, 300, -200, 400, 0, 500, 500, 900, 900, 1000, 1200},
                {pointflag::bezier, 0, 0, 0, 0, pointflag::newFigure, 0}, "Weg \xc3\xa4\xc3\xb6");
    const std::vector<int32_t> open{-8000000, 5, 0, 8000000, 70, 70};
    const ElementLineAttr line = testLine();
    const ElementFillAttr fill = testFill();
    const FreehandParams fp{open.data(), int16_t(open.size()), &line, &fill, nullptr};
    GraphElement* o = kOpenPolylineClass.create(&t.d, &fp);
    ASSERT_NE(o, nullptr);
    // The params have no flags field; the lock is set on the element before saving.
    o->flags = elementflag::locked;

    TestDocument copy;
    ASSERT_EQ(load(&copy.d, save(&t.d)), 1);
    ASSERT_EQ(copy.count(), 2);
    PolylineElement* p = asPolyline(copy.at(1));
    ASSERT_EQ(p->header.type, elementtype::polyline);
    ASSERT_EQ(p->pointCount, 7);
    EXPECT_EQ(polylinePoints(p)[3], (Point{400, 0}));
    EXPECT_EQ(polylinePoints(p)[6], (Point{1000, 1200}));
    const uint8_t expectedFlags[7] = {pointflag::bezier, 0, 0, 0, 0, pointflag::newFigure, 0};
    // Most flags are zero, so both strings are built with an explicit length of 7; as C strings
    // they would end at the first zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(polylineFlags(p)), 7), std::string((const char*)expectedFlags, 7));
    EXPECT_STREQ(polylineName(p), "Weg \xc3\xa4\xc3\xb6");
    // The length counts bytes, not letters: four for "Weg " and two for each of the two UTF-8
    // umlauts.
    EXPECT_EQ(p->header.nameLength, 8);
    EXPECT_EQ(p->line.width, 250);
    EXPECT_EQ(p->fill.angle, 45);
    // x runs from 0 to 1000 and y from -200 to 1200, both ends counted: 1001 by 1401. The -200
    // belongs to the Bezier control points, which count in full although the curve itself only
    // reaches -150.
    EXPECT_EQ(p->header.bounds.w, 1001);
    EXPECT_EQ(p->header.bounds.h, 1401);

    auto* q = reinterpret_cast<OpenPolylineElement*>(copy.at(2));
    ASSERT_EQ(q->header.type, elementtype::openPolyline);
    ASSERT_EQ(q->pointCount, 3);
    EXPECT_EQ(openPolylinePoints(q)[0], (Point{-8000000, 5}));
    EXPECT_EQ(openPolylinePoints(q)[1], (Point{0, 8000000}));
    EXPECT_EQ(q->header.flags, elementflag::locked);
    EXPECT_STREQ(openPolylineName(q), "");
    // The bytes written again are the same.
    EXPECT_EQ(save(&copy.d, "AGAIN.QGF"), save(&t.d, "FIRST.QGF"));
}

TEST_F(PolylineFileTest, AFullPathOf16383PointsRoundTrips) {
    TestDocument t;
    std::vector<int32_t> coords;
    std::vector<uint8_t> flags;
    // Coordinates stay within 24 bits: x ends at 16382 * 37 - 300000 = 306134, and y stays below
    // 100000. At three bytes each, 32766 coordinates take 98298 bytes, so the record is also
    // longer than a 16-bit length could express.
    for (int32_t i = 0; i < kMaxPolylinePoints; ++i) {
        coords.push_back(i * 37 - 300000);
        coords.push_back((i * 7919) % 100000);
        // A Bezier segment uses its start and the three points after it. The last multiple of 3 is
        // 16380, and 16380 + 3 is already past the last index 16382, so that point gets no flag.
        flags.push_back(i % 3 == 0 && i + 3 < kMaxPolylinePoints ? pointflag::bezier : 0);
    }
    ASSERT_NE(addPolyline(&t.d, coords, flags, "long"), nullptr);
    TestDocument copy;
    ASSERT_EQ(load(&copy.d, save(&t.d)), 1);
    PolylineElement* p = asPolyline(copy.at(1));
    ASSERT_EQ(p->pointCount, kMaxPolylinePoints);
    for (int32_t i = 0; i < kMaxPolylinePoints; ++i) {
        ASSERT_EQ(polylinePoints(p)[i], (Point{coords[size_t(2 * i)], coords[size_t(2 * i + 1)]})) << i;
        ASSERT_EQ(polylineFlags(p)[i], flags[size_t(i)]) << i;
    }
    EXPECT_STREQ(polylineName(p), "long");
}

TEST_F(PolylineFileTest, RecordsReadByTheirLengthWithOrWithoutName) {
    const std::vector<int32_t> c{0, 0, 10, 20, 30, 0};
    const std::vector<uint8_t> f{0, 0, 0};
    // The name length in the header is fixed per case while the data holds the full name, none, or
    // one byte too many; the last fits neither form. Counts that are odd, below 2 or negative fail
    // whatever the name, since they give no whole points. The case with five coordinates really
    // stores five, so its count has to be refused for being odd.
    struct Case {
        const char* what;
        Bytes file;
        int16_t result;
        const char* name; // of the first element when read
    } cases[] = {
        {"a polyline with its name", document({element(9, polylineData(c, f, "abc", 6), 0, 3)}), 1, "abc"},
        {"a polyline written without a name by an older version",
         document({element(9, polylineData(c, f, "", 6), 0, 3)}), 1, ""},
        {"an open polyline with its name", document({element(8, openData(c, "xy", 6), 0, 2)}), 1, "xy"},
        {"an open polyline without a name", document({element(8, openData(c, "", 6), 0, 2)}), 1, ""},
        {"an odd coordinate count", document({element(9, polylineData({0, 0, 10, 20, 30}, {0, 0}, "", 5))}), 0,
         nullptr},
        {"a single coordinate", document({element(9, polylineData({7}, {0}, "", 1))}), 0, nullptr},
        {"no coordinates", document({element(9, polylineData({}, {}, "", 0))}), 0, nullptr},
        {"a negative coordinate count", document({element(9, polylineData({}, {}, "", -4))}), 0, nullptr},
        {"an odd count in an open polyline", document({element(8, openData({0, 0, 10}, "", 3))}), 0, nullptr},
        {"one coordinate in an open polyline", document({element(8, openData({0}, "", 1))}), 0, nullptr},
        {"a length that fits neither form", document({element(9, polylineData(c, f, "abcd", 6), 0, 3)}), 0, nullptr},
    };
    for (const Case& k : cases) {
        clearShownMessages();
        TestDocument t;
        EXPECT_EQ(load(&t.d, k.file.s), k.result) << k.what;
        // Failed cases carry a null name and leave no element to check.
        if (!k.result) continue;
        ASSERT_EQ(t.count(), 1) << k.what;
        GraphElement* e = t.at(1);
        char name[256] = "?";
        ASSERT_EQ(getElementProperty(e, propertycode::name, name), 1) << k.what;
        EXPECT_STREQ(name, k.name) << k.what;
        // The element's own name length follows what was found in the data, not what the header
        // announced: 0 for the records without a name.
        EXPECT_EQ(e->nameLength, int16_t(std::string(k.name).size())) << k.what;
        // Either way the points are intact.
        EXPECT_EQ(e->bounds.w, 31) << k.what;
        EXPECT_EQ(e->bounds.h, 21) << k.what;
    }
}

TEST_F(PolylineFileTest, ALoadedFirstPointNeverStartsAFigure) {
    // A damaged file may carry newFigure on the first point: it is dropped.
    TestDocument t;
    // 0x03 sets both flags on the first point. Only newFigure is cleared, as the first point
    // begins a figure anyway, and bezier stays.
    ASSERT_EQ(load(&t.d, document({element(9, polylineData({0, 0, 10, 10}, {0x03, 0}, "", 4))}).s), 1);
    EXPECT_EQ(polylineFlags(asPolyline(t.at(1)))[0], pointflag::bezier);
}

} // namespace
