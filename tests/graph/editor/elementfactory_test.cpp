// Creation of every element type from its parameter record through the one
// factory: the new element carries the caller's flags and group number and
// lands at the end of the document's current element list; a refused
// creation leaves the list as it was and keeps nothing.
#include <cstring>
#include <functional>
#include <string>

#include "editing_fixture.h"
#include "graph/editor/tools/texttool.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graphics/imagefile.h"
#include "tests/graph/model/file/testimage.h"
#include "tests/support/allocfail.h"

namespace {

// The attributes and points the records below point at.
struct Inputs {
    ElementLineAttr line{};
    ElementFillAttr fill{};
    MarkerRecord marker{300, 2};
    int32_t coords[8] = {0, 0, 1000, 500, 2000, 0, 3000, 800};
    uint8_t pointFlags[4] = {0, 0, 0, 0};
    std::string name;
};

struct FactoryCase {
    uint8_t type;
    // Fills the record of the type; the document is there for the text
    // defaults.
    std::function<void(GraphDocument*, Inputs&, ElementParams&)> fill;
};

const FactoryCase kCases[] = {
    {elementtype::rectangle,
     [](GraphDocument*, Inputs& in, ElementParams& p) {
         p.rectangle = {100, 200, 3000, 4000, &in.line, &in.fill, in.name.c_str()};
     }},
    {elementtype::roundRect,
     [](GraphDocument*, Inputs& in, ElementParams& p) {
         p.roundRect = {100, 200, 3000, 4000, 250, &in.line, &in.fill, in.name.c_str()};
     }},
    {elementtype::ellipse,
     [](GraphDocument*, Inputs& in, ElementParams& p) {
         p.arc = {5000, 5000, -2000, 1000, 0, 900, 0, &in.line, &in.fill, in.name.c_str()};
     }},
    {elementtype::line,
     [](GraphDocument*, Inputs& in, ElementParams& p) { p.line = {0, 0, 4000, 3000, &in.line, in.name.c_str()}; }},
    {elementtype::openPolyline,
     [](GraphDocument*, Inputs& in, ElementParams& p) {
         p.freehand = {in.coords, 8, &in.line, &in.fill, in.name.c_str()};
     }},
    {elementtype::polyline,
     [](GraphDocument*, Inputs& in, ElementParams& p) {
         p.polyline = {in.coords, in.pointFlags, 8, &in.line, &in.fill, in.name.c_str()};
     }},
    {elementtype::marker,
     [](GraphDocument*, Inputs& in, ElementParams& p) {
         p.marker = {700, 800, 0, &in.marker, &in.line, &in.fill, in.name.c_str()};
     }},
    {elementtype::bitmap,
     [](GraphDocument*, Inputs& in, ElementParams& p) {
         p.bitmap = {0, 0, 4000, 3000, 0, graphtest::makeTestImage(8, 12, 9, 72), in.name.c_str()};
     }},
    {elementtype::text,
     [](GraphDocument* d, Inputs& in, ElementParams& p) {
         p.text = TextParams{};
         defaultTextParams(d, 1000, 1000, 1001, 1001, &p.text);
         p.text.text = "Wert \xc3\xa4\xc3\xb6";
         p.text.textLength = static_cast<int32_t>(std::strlen(p.text.text));
         p.text.autoSize = 1;
         p.text.name = in.name.c_str();
     }},
};

} // namespace

class ElementFactoryTest : public EditingTest {
protected:
    void TearDown() override {
        failAllocation(0);
        EditingTest::TearDown();
    }
    // A bitmap record's image belongs to the caller until an element took it.
    static void releaseUnused(uint8_t type, ElementParams& p, GraphElement* made) {
        if (type == elementtype::bitmap && !made) freeImageData(&p.bitmap.image);
    }
};

TEST_F(ElementFactoryTest, EveryTypeIsMadeFromItsRecordWithTheGivenFlagsGroupAndName) {
    // The name is kept byte for byte, non-ASCII included.
    const std::string name = "Gr\xc3\xb6\xc3\x9f"
                             "e \xce\xbb";
    int16_t group = 1;
    for (const FactoryCase& c : kCases) {
        Inputs in;
        in.line.packed = linebits::pack(0, 0, 1, 1);
        in.fill.kind = 1;
        in.name = name;
        ElementParams p{};
        c.fill(d, in, p);
        const int32_t before = count();
        const uint8_t flags = elementflag::hidden | elementflag::locked;
        GraphElement* e = createGraphObject(d, c.type, &p, group, flags);
        releaseUnused(c.type, p, e);
        ASSERT_NE(e, nullptr) << int(c.type);
        EXPECT_EQ(count(), before + 1) << int(c.type);
        EXPECT_EQ(at(count()), e) << int(c.type);
        EXPECT_EQ(e->type, c.type);
        EXPECT_EQ(e->flags, flags) << int(c.type);
        EXPECT_EQ(e->groupNumber, group) << int(c.type);
        EXPECT_GT(e->bounds.w, 0) << int(c.type);
        char stored[300] = {};
        ASSERT_NE(getElementProperty(e, propertycode::name, stored), 0) << int(c.type);
        EXPECT_EQ(std::string(stored), name) << int(c.type);
        ++group;
    }
}

TEST_F(ElementFactoryTest, TheFlagsAndGroupReplaceWhatTheClassSet) {
    // A new element of the class would be unselected in no group: the
    // factory's zero arguments keep it so, and a selected one stays selected.
    Inputs in;
    ElementParams p{};
    kCases[0].fill(d, in, p);
    GraphElement* plain = createGraphObject(d, elementtype::rectangle, &p, 0, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->flags, 0);
    EXPECT_EQ(plain->groupNumber, 0);
    GraphElement* member = createGraphObject(d, elementtype::rectangle, &p, -3, elementflag::selected);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->groupNumber, -3);
    EXPECT_EQ(member->flags, elementflag::selected);
}

TEST_F(ElementFactoryTest, LandsInWhicheverListIsTheDocumentsCurrentOne) {
    // An import swaps a scratch list in: the new element goes there, the
    // document's own list is untouched.
    Inputs in;
    ElementParams p{};
    kCases[0].fill(d, in, p);
    ASSERT_NE(createGraphObject(d, elementtype::rectangle, &p, 0, 0), nullptr);
    RecordList* own = d->elements;
    RecordList* scratch = newRecordList();
    ASSERT_NE(scratch, nullptr);
    d->elements = scratch;
    GraphElement* e = createGraphObject(d, elementtype::line, &p, 0, 0);
    d->elements = own;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(countRecords(scratch, 1), 1);
    EXPECT_EQ(getRecord(scratch, 1), e);
    EXPECT_EQ(count(), 1);
    freeRecordList(scratch);
}

TEST_F(ElementFactoryTest, UnknownTypesAndMissingRecordsGiveNull) {
    Inputs in;
    ElementParams p{};
    kCases[0].fill(d, in, p);
    for (uint8_t type : {uint8_t(0), uint8_t(1), uint8_t(99), uint8_t(100), uint8_t(255)})
        EXPECT_EQ(createGraphObject(d, type, &p, 0, 0), nullptr) << int(type);
    EXPECT_EQ(createGraphObject(d, elementtype::rectangle, nullptr, 0, 0), nullptr);
    EXPECT_EQ(createGraphObject(nullptr, elementtype::rectangle, &p, 0, 0), nullptr);
    EXPECT_EQ(count(), 0);
}

TEST_F(ElementFactoryTest, ARefusedCreationGivesNullAndLeavesTheListAsItWas) {
    // Every allocation the creation makes is failed in turn until one
    // creation goes through; a leak of a failed attempt fails the
    // sanitizer run.
    for (const FactoryCase& c : kCases) {
        int32_t refused = 0;
        GraphElement* made = nullptr;
        for (int32_t n = 1; n < 200 && !made; ++n) {
            Inputs in;
            in.name = "Kurve";
            ElementParams p{};
            c.fill(d, in, p);
            const int32_t before = count();
            failAllocation(n);
            made = createGraphObject(d, c.type, &p, 7, elementflag::hidden);
            const bool failed = allocationFailed();
            failAllocation(0);
            releaseUnused(c.type, p, made);
            if (!made) {
                EXPECT_TRUE(failed) << int(c.type) << " refused without a failed allocation at " << n;
                EXPECT_EQ(count(), before) << int(c.type) << " at " << n;
                ++refused;
            }
        }
        ASSERT_NE(made, nullptr) << int(c.type);
        EXPECT_EQ(made->groupNumber, 7);
        EXPECT_GE(refused, 1) << int(c.type);
    }
}
