// Markers in graph files: they round-trip with point, size, symbol,
// attributes and name (size 0 as well); files before 0x41001 get the new
// symbol numbers and white fills; the data length decides the name.
#include <gtest/gtest.h>

#include <string>

#include "graph/model/elementdispatch.h"
#include "graph/model/elements/markerelement.h"
#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"

using namespace graphtest;

namespace {

// Covers markers from both sides of the format. Elements made by addMarker are saved, loaded and
// compared, and one saved record is checked byte by byte. In the other direction, records put
// together by hand, in the current layout with markerData or in an old one inside the test, are
// loaded to see how the reader treats name lengths, symbol numbers and fills. SetUp installs the
// marker class after the base fixture is ready, and the tests rely on it for creating as well as
// reading.
class MarkerFileTest : public GraphFileTest {
protected:
    void SetUp() override {
        GraphFileTest::SetUp();
        installElementClass(elementtype::marker, &kMarkerClass);
    }
};

MarkerElement* asMarker(GraphElement* e) { return reinterpret_cast<MarkerElement*>(e); }

// The line bits are packed with style 2 and mode 1, which the round-trip test reads back through
// getLineFields. The params only point at the locals here, so they must not be kept beyond this
// call.
GraphElement* addMarker(TestDocument& t, int32_t x, int32_t y, int32_t size, int32_t symbol, const char* name) {
    const ElementLineAttr line{{10, 20, 30, 0}, 250, linebits::pack(0, 0, 2, 1)};
    ElementFillAttr fill{};
    fill.kind = 1;
    fill.colour = {200, 100, 50, 0};
    fill.background = {255, 255, 255, 0};
    fill.hatchD = 1;
    const MarkerRecord marker{size, symbol};
    const MarkerParams p{x, y, 0, &marker, &line, &fill, name};
    return kMarkerClass.create(&t.d, &p);
}

// A marker's data in the current layout: point, line, fill, marker, name.
Bytes markerData(int32_t x, int32_t y, int32_t size, int symbol, const std::string& name = "") {
    // The name follows 49 bytes of fixed data: 45 for point, line and fill, three for the size and
    // one for the symbol.
    Bytes b;
    b.coord(x).coord(y);
    colour(b, 0, 0, 0, 255).le16(100 | 0x8000).u8(0x10);
    colour(b, 1, 2, 3, 0);
    colour(b, 255, 255, 255, 0).le16(0).le16(1).le16(120).le16(6).le16(6).le16(0x0101);
    b.coord(size).u8(symbol);
    return b.raw(name);
}

// The list chunk starts with its element count, fixed at 1 here, so this takes exactly one record.
Bytes currentFile(const Bytes& record) {
    return magic().chunk(7, version(0x60002)).chunk(11, Bytes{}.le32(1).raw(record.s));
}

TEST_F(MarkerFileTest, MarkersSurviveWriteAndRead) {
    TestDocument t;
    ASSERT_NE(addMarker(t, -5000, 9000, 1200, 12, "Messpunkt \x84"), nullptr);
    // Size 0 is neither drawn nor outlined but kept.
    ASSERT_NE(addMarker(t, 8388607, -8388608, 0, 3, nullptr), nullptr);
    t.at(2)->flags = elementflag::notPrinted | elementflag::locked;
    TestDocument copy;
    ASSERT_EQ(load(&copy.d, save(&t.d)), 1);
    ASSERT_EQ(copy.count(), 2);
    MarkerElement* m = asMarker(copy.at(1));
    ASSERT_EQ(m->header.type, elementtype::marker);
    EXPECT_EQ(m->x, -5000);
    EXPECT_EQ(m->y, 9000);
    EXPECT_EQ(m->markerSize, 1200);
    EXPECT_EQ(m->markerSymbol, 12);
    EXPECT_EQ(m->line.width, 250);
    EXPECT_EQ(getLineFields(m->line).style, 2);
    EXPECT_EQ(getLineFields(m->line).mode, 1);
    EXPECT_EQ(m->fill.colour.red, 200);
    EXPECT_EQ(m->fill.kind, 1);
    EXPECT_STREQ(markerName(m), "Messpunkt \x84");
    // The box is centred on the point and as wide as the marker: -5000 - 1200 / 2 = -5600, width
    // 1200. The line width is not added.
    EXPECT_EQ(m->header.bounds.x, -5600);
    EXPECT_EQ(m->header.bounds.w, 1200);
    MarkerElement* zero = asMarker(copy.at(2));
    EXPECT_EQ(zero->markerSize, 0);
    EXPECT_EQ(zero->markerSymbol, 3);
    EXPECT_EQ(zero->x, 8388607);
    EXPECT_EQ(zero->y, -8388608);
    EXPECT_EQ(zero->header.flags, elementflag::notPrinted | elementflag::locked);
    EXPECT_EQ(zero->header.nameLength, 0);
    // Equal bytes also cover what the checks above leave out, such as the fill's background.
    EXPECT_EQ(save(&copy.d, "AGAIN.QGF"), save(&t.d, "FIRST.QGF"));
}

TEST_F(MarkerFileTest, TheRecordHasTheDocumentedLayout) {
    TestDocument t;
    // The values are chosen so that each stored byte can be told apart. The symbol 0x0107 does not
    // fit its single byte, and only the low part, 0x07, is expected in the file.
    addMarker(t, 0x123456, -2, 0x10203, 0x0107, "ab");
    const std::string bytes = save(&t.d);
    // The record starts with its header: type, flags, name length, group, data length.
    const std::string header("\x0a\x00\x02\x00\x00\x00\x33\x00\x00\x00", 10);
    // The header's string is built with an explicit length of 10, since its zero bytes would
    // otherwise end it after the first byte. Its data length 0x33 is 51, which is 49 plus the two
    // bytes of "ab".
    const size_t at = bytes.find(header);
    ASSERT_NE(at, std::string::npos);
    const std::string tail = bytes.substr(at, 10 + 49 + 2);
    // substr returns less when the file ends early, so the size is checked before single bytes are
    // indexed.
    ASSERT_EQ(tail.size(), 10u + 49u + 2u);
    EXPECT_EQ(uint8_t(tail[0]), 10);
    EXPECT_EQ(uint8_t(tail[6]), 51) << "the data length is 49 + the name";
    // Coordinates are stored low byte first in three bytes: 0x123456 becomes 56 34 12, and -2
    // becomes fe ff ff.
    EXPECT_EQ(tail.substr(10, 6), std::string("\x56\x34\x12\xfe\xff\xff", 6));
    EXPECT_EQ(tail.substr(10 + 45, 4), std::string("\x03\x02\x01\x07", 4)) << "size as 3 bytes, symbol as 1";
    EXPECT_EQ(tail.substr(10 + 49), "ab");
}

TEST_F(MarkerFileTest, TheDataLengthDecidesTheName) {
    struct Case {
        const char* what;
        const char* stored;  // the name bytes in the data
        int32_t lengthDelta; // added to the true data length
        int16_t result;
        const char* name;
    } cases[] = {
        {"length with the name", "Name", 0, 1, "Name"},
        {"a writer that left the name out: unnamed", "", 0, 1, ""},
        {"neither: the file fails", "Name", -2, 0, nullptr},
    };
    for (const Case& k : cases) {
        Bytes data = markerData(100, 200, 300, 5, k.stored);
        Bytes record;
        // The header is written by hand because its name length stays 4 in each case. The data
        // length is then 53 with the name, 49 without it, and 51 in the last case, which lies
        // between the two and fails the load.
        record.u8(10).u8(0).le16(4).le16(0).le32(int64_t(data.size()) + k.lengthDelta).raw(data.s);
        // A rectangle after the marker shows that the stream stays in step.
        record.raw(element(2, rectData(0, 0, 10, 10)).s);
        const Bytes file = magic().chunk(7, version(0x60002)).chunk(11, Bytes{}.le32(2).raw(record.s));
        TestDocument t;
        EXPECT_EQ(load(&t.d, file.s), k.result) << k.what;
        if (!k.name) continue;
        ASSERT_GE(t.count(), 1) << k.what;
        EXPECT_STREQ(markerName(asMarker(t.at(1))), k.name) << k.what;
        EXPECT_EQ(asMarker(t.at(1))->markerSize, 300) << k.what;
    }
}

TEST_F(MarkerFileTest, OldFilesGetTheNewSymbolNumbersAndWhiteFills) {
    // Several old numbers share a new one and differ only in the fill: 3 and 4 both become 5, but
    // 4 also turns white. 0 and 16 keep their numbers.
    struct Case {
        int oldSymbol, newSymbol;
        bool white;
    } cases[] = {
        {1, 1, false},  {2, 4, true},    {3, 5, false},   {4, 5, true},    {5, 6, false},  {6, 6, true},
        {7, 7, false},  {8, 7, true},    {9, 8, false},   {10, 8, true},   {11, 3, false}, {12, 9, false},
        {13, 4, false}, {14, 11, false}, {15, 12, false}, {16, 16, false}, {0, 0, false},
    };
    for (const Case& k : cases) {
        // A short header, three-byte colours and the oldest fill record.
        Bytes data;
        // In the older unit 9213 stands for 10000 and 921 for 1000, as the checks below expect.
        data.coord(9213).coord(-9213);
        colour(data, 0, 0, 255, 0, false).le16(921).u8(0x10);
        colour(data, 10, 20, 30, 0, false);
        colour(data, 40, 50, 60, 0, false).le16(0).le16(0x0100);
        data.coord(921).u8(k.oldSymbol);
        Bytes list;
        // The old header takes 7 bytes, a type, one 16-bit field and the data length, against 10
        // in the current layout.
        list.le32(1).u8(10).le16(0).le32(int64_t(data.s.size())).raw(data.s);
        const Bytes file = magic().chunk(7, version(0x41000)).chunk(11, list);
        TestDocument t;
        ASSERT_EQ(load(&t.d, file.s), 1) << k.oldSymbol;
        ASSERT_EQ(t.count(), 1);
        MarkerElement* m = asMarker(t.at(1));
        EXPECT_EQ(m->markerSymbol, k.newSymbol) << k.oldSymbol;
        // Without the white rule the fill keeps the record's own 10, 20, 30; both possible results
        // have no black share.
        const ColourRecord expected = k.white ? ColourRecord{255, 255, 255, 0} : ColourRecord{10, 20, 30, 0};
        EXPECT_EQ(m->fill.colour.red, expected.red) << k.oldSymbol;
        EXPECT_EQ(m->fill.colour.blue, expected.blue) << k.oldSymbol;
        EXPECT_EQ(m->fill.colour.black, expected.black) << k.oldSymbol;
        // The older unit converts the point and the size.
        EXPECT_EQ(m->x, 10000);
        EXPECT_EQ(m->y, -10000);
        EXPECT_EQ(m->markerSize, 1000);
    }
    // A current file keeps symbol 4 and its fill.
    TestDocument t;
    // Under the old numbering symbol 4 would turn into 5 with a white fill, so this shows that the
    // conversion depends on the file's version.
    ASSERT_EQ(load(&t.d, currentFile(element(10, markerData(0, 0, 500, 4))).s), 1);
    EXPECT_EQ(asMarker(t.at(1))->markerSymbol, 4);
    EXPECT_EQ(asMarker(t.at(1))->fill.colour.red, 1);
}

} // namespace
