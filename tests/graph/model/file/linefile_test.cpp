// Lines in graph files: they round-trip with name, flags and attributes, and
// records are read by their length, with or without the name's bytes.
#include <gtest/gtest.h>

#include <string>

#include "graph/model/elementdispatch.h"
#include "graph/model/elements/lineelement.h"
#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"

namespace linefile_test {

using namespace graphtest;

namespace {

// Checks line elements in two ways. One test creates lines through kLineClass, saves and loads
// them, and compares the fields and the bytes of a second save. The other builds records by hand
// with lineData and document, so that the length of the data can disagree with the name length in
// the header. Both need the line class installed, which SetUp does after the base fixture's own
// set-up.
class LineFileTest : public GraphFileTest {
protected:
    void SetUp() override {
        GraphFileTest::SetUp();
        installElementClass(elementtype::line, &kLineClass);
    }
};

LineElement* asLine(GraphElement* e) { return reinterpret_cast<LineElement*>(e); }

// The name goes last and without a length of its own; the reader has to work out from the record's
// data length whether it is there.
Bytes lineData(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& name) {
    Bytes b;
    b.coord(x1).coord(y1).coord(x2).coord(y2);
    colour(b, 0, 0, 0, 255).le16(100).u8(0x10);
    return b.raw(name);
}

Bytes document(const Bytes& record) {
    Bytes list;
    list.le32(1).raw(record.s);
    return magic().chunk(7, version(0x60002)).chunk(11, list).chunk(13, Bytes{}.le16(0).le16(3));
}

TEST_F(LineFileTest, LinesSurviveWriteAndReadWithNamesFlagsAndAttributes) {
    TestDocument t;
    const ElementLineAttr line{{10, 20, 30, 0}, 250, 0x0811};
    const LineParams named{-8000000, 40, 8000000, -40, &line, "Achse \xc3\xa4"};
    ASSERT_NE(kLineClass.create(&t.d, &named), nullptr);
    const LineParams point{7, 7, 7, 7, &line, nullptr};
    GraphElement* second = kLineClass.create(&t.d, &point);
    ASSERT_NE(second, nullptr);
    // LineParams carries no flags, so they are set on the finished element before the save.
    second->flags = elementflag::locked;

    TestDocument copy;
    ASSERT_EQ(load(&copy.d, save(&t.d)), 1);
    ASSERT_EQ(copy.count(), 2);
    LineElement* a = asLine(copy.at(1));
    ASSERT_EQ(a->header.type, elementtype::line);
    EXPECT_EQ(a->x1, -8000000);
    EXPECT_EQ(a->y1, 40);
    EXPECT_EQ(a->x2, 8000000);
    EXPECT_EQ(a->y2, -40);
    EXPECT_EQ(a->line.width, 250);
    EXPECT_EQ(a->line.colour.green, 20);
    EXPECT_STREQ(lineName(a), "Achse \xc3\xa4");
    // Bounds count both end points: 8000000 - (-8000000) + 1 = 16000001 and 40 - (-40) + 1 = 81.
    // The line width of 250 adds nothing.
    EXPECT_EQ(a->header.bounds.w, 16000001);
    EXPECT_EQ(a->header.bounds.h, 81);
    LineElement* b = asLine(copy.at(2));
    EXPECT_EQ(b->header.flags, elementflag::locked);
    EXPECT_EQ(b->header.bounds.w, 1) << "coincident points: width and height 1";
    EXPECT_EQ(b->header.bounds.h, 1);
    EXPECT_STREQ(lineName(b), "");
    EXPECT_EQ(save(&copy.d, "AGAIN.QGF"), save(&t.d, "FIRST.QGF"));
}

TEST_F(LineFileTest, RecordsReadByTheirLengthWithOrWithoutName) {
    // Each header announces a name of 3 bytes, while the data holds 3, 0 or 4. Three is a named
    // line, none an unnamed one, and four matches neither, so the load returns 0.
    struct Case {
        const char* what;
        Bytes file;
        int16_t result;
        const char* name;
    } cases[] = {
        {"a line with its name", document(element(6, lineData(0, 0, 30, 20, "abc"), 0, 3)), 1, "abc"},
        {"a length that counts no name bytes", document(element(6, lineData(0, 0, 30, 20, ""), 0, 3)), 1, ""},
        {"a length that fits neither form", document(element(6, lineData(0, 0, 30, 20, "abcd"), 0, 3)), 0, nullptr},
    };
    for (const Case& k : cases) {
        clearShownMessages();
        TestDocument t;
        EXPECT_EQ(load(&t.d, k.file.s), k.result) << k.what;
        // A failed case has a null name, from which no std::string may be built below.
        if (!k.result) continue;
        ASSERT_EQ(t.count(), 1) << k.what;
        GraphElement* e = t.at(1);
        // The buffer starts as "?" so that an empty name proves the property call wrote to it.
        char name[256] = "?";
        ASSERT_EQ(getElementProperty(e, propertycode::name, name), 1) << k.what;
        EXPECT_STREQ(name, k.name) << k.what;
        EXPECT_EQ(e->nameLength, int16_t(std::string(k.name).size())) << k.what;
        EXPECT_EQ(asLine(e)->x2, 30) << k.what;
        EXPECT_EQ(asLine(e)->y2, 20) << k.what;
    }
}

} // namespace

} // namespace linefile_test
