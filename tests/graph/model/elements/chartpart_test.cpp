// The chart-part class: creation with its registration, the tags it draws,
// its properties, the bounds of nested parts, and what a transfer into a
// document makes of a part.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elementlist.h"
#include "graph/model/elementdrop.h"
#include "graph/model/elements/chartpartclassops.h"
#include "graph/model/elements/chartpartdrop.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elementtransform.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "tests/graph/model/file/standinchart.h"
#include "tests/graphics/recording_driver.h"
#include "tests/graphics/vgc_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace {

using graphtest::StandInDocument;

// "Légende" in code page 850.
const char kLegendName[] = "L\x82gende";

// Every test builds its elements through one document with the three element classes installed.
// Group numbers passed in as negative values are links still waiting for a part, positive ones are
// registered numbers, and 0 means top level.
class ChartPartTest : public RecordingVgcTest {
protected:
    void SetUp() override {
        RecordingVgcTest::SetUp();
        installElementClass(elementtype::rectangle, &kRectangleClass);
        installElementClass(elementtype::group, &kGroupClass);
        installElementClass(elementtype::chartPart, &kChartPartClass);
    }
    void TearDown() override {
        // Resets the allocation failure a test may have armed, before the base class tears down,
        // so it can't hit the cleanup or the next test.
        failAllocation(0);
        RecordingVgcTest::TearDown();
    }

    // The link must be negative or creation returns nullptr. A member joins this part when its
    // group argument equals this link and fixGroupsAfterLoad has run; until then the number stays
    // negative.
    GraphElement* part(int32_t key, int16_t id, int16_t kind, int16_t link, const char* name = nullptr,
                       int16_t group = 0) {
        ElementParams p{};
        p.chartPart = ChartPartParams{key, 0x400, id, kind, link, name};
        return createGraphObject(&doc.d, elementtype::chartPart, &p, group, 0);
    }
    // Passing the negative link of a part that doesn't exist yet is allowed, so members can be
    // created before their container.
    GraphElement* rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t group) {
        ElementParams p{};
        p.rectangle = RectParams{x1, y1, x2, y2, &line, &fill, nullptr};
        return createGraphObject(&doc.d, elementtype::rectangle, &p, group, 0);
    }
    // Positions count from 1, so the first element created is at(1).
    GraphElement* at(int32_t position) { return static_cast<GraphElement*>(getRecord(doc.d.elements, position)); }
    int32_t count() { return countRecords(doc.d.elements, 1); }
    // Reads the element through the group layout, so it may be used on groups and chart parts
    // only, not on rectangles.
    static int16_t own(const GraphElement* e) { return reinterpret_cast<const GroupElement*>(e)->ownGroupNumber; }

    StandInDocument doc;
    ElementLineAttr line{{0, 0, 0, 255}, 100, 0x0800}; // drawn
    ElementFillAttr fill{};
};

// A link of zero or above is refused before anything is kept: after three refused calls both the
// element count and the group count are still 0.
TEST_F(ChartPartTest, CreationTakesOnlyANegativeLinkAndRegistersThePart) {
    for (int16_t link : {int16_t(0), int16_t(1), int16_t(20000)})
        EXPECT_EQ(part(7, 20000, 0, link), nullptr) << "link " << link;
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(countGroups(doc.d.elements), 0);

    // With a rectangle in front, the part has to land at position 2, and the rectangle later
    // serves as the element that asChartPart must reject.
    rect(0, 0, 10, 10, 0);
    GraphElement* e = part(7, 22000, 4, -22000, kLegendName);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, at(2)) << "appended at the end of the list";
    const ChartPartElement* p = asChartPart(e);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(e->type, elementtype::chartPart);
    // The 0x400 given by the helper goes to partFlags; the element's common flags stay 0.
    EXPECT_EQ(e->flags, 0);
    EXPECT_EQ(e->groupNumber, 0);
    EXPECT_EQ(e->bounds.x, 0);
    EXPECT_EQ(e->bounds.w, 0);
    EXPECT_EQ(p->chartKey, 7);
    EXPECT_EQ(p->partFlags, 0x400);
    EXPECT_EQ(p->partId, 22000);
    EXPECT_EQ(p->partKind, 4);
    // Creation stores the link unchanged, while the part's own number is assigned separately by
    // the registration. Only the relinking brings the two together.
    EXPECT_EQ(p->group.link, -22000);
    EXPECT_GT(own(e), 0);
    EXPECT_EQ(getGroupElement(doc.d.elements, own(e)), e);
    EXPECT_STREQ(chartPartName(p), kLegendName);
    // The length counts bytes without the terminator: L, one code page 850 byte for the accented
    // letter, then g, e, n, d, e make 7.
    EXPECT_EQ(e->nameLength, 7);
    EXPECT_EQ(asChartPart(at(1)), nullptr) << "a rectangle is no chart part";
}

// Creation has two steps, appending the record and registering the group. When the second fails,
// the first must be undone, or the list would hold a part that no group number leads to.
TEST_F(ChartPartTest, AFailedRegistrationTakesTheRecordOutAgain) {
    rect(0, 0, 10, 10, 0);
    clearShownMessages();
    failAllocation(2); // the record, then the group registry
    EXPECT_EQ(part(7, 20000, 0, -20000), nullptr);
    // Shows that the nullptr came from the armed failure and not from an earlier refusal of the
    // parameters.
    EXPECT_TRUE(allocationFailed());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(countGroups(doc.d.elements), 0);
    EXPECT_EQ(at(1)->type, elementtype::rectangle);
    // The next creation works and takes the first number.
    GraphElement* e = part(7, 20000, 0, -20000);
    ASSERT_NE(e, nullptr);
    // Number 1 is still free, so the failed attempt used up no group number.
    EXPECT_EQ(own(e), 1);
}

TEST_F(ChartPartTest, PropertiesGiveGroupNumbersLinkChartKeyAndName) {
    // The negative key checks that the sign survives the way through the property call, since a
    // key below zero is a legal value for a part.
    GraphElement* named = part(-3, 30001, 4, -30001, kLegendName);
    GraphElement* unnamed = part(41, 20001, 0, -20001, "");
    ASSERT_NE(named, nullptr);
    ASSERT_NE(unnamed, nullptr);
    struct Case {
        GraphElement* e;
        int16_t ownGroup, link;
        int32_t key;
        std::string name;
    };
    const Case cases[] = {
        {named, own(named), -30001, -3, kLegendName},
        {unnamed, own(unnamed), -20001, 41, ""},
    };
    for (const Case& c : cases) {
        int16_t number = 0, link = 0;
        int32_t key = 0;
        char name[300];
        // Filling the buffer with 'x' makes the unnamed case meaningful: an empty name must be
        // answered by writing a terminator, or the comparison with "" would read the filler.
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(getElementProperty(c.e, propertycode::ownGroup, &number), 1);
        EXPECT_EQ(getElementProperty(c.e, propertycode::groupLink, &link), 1);
        EXPECT_EQ(getElementProperty(c.e, propertycode::chartRef, &key), 1);
        EXPECT_EQ(getElementProperty(c.e, propertycode::name, name), 1);
        EXPECT_EQ(number, c.ownGroup);
        EXPECT_EQ(link, c.link);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(std::string(name), c.name);
        // Only asking: the class has them.
        EXPECT_EQ(getElementProperty(c.e, propertycode::chartRef, nullptr), 1);
        // A chart part has no line, fill, text or marker of its own, so these codes answer 0 even
        // when only asked for.
        for (int32_t code : {propertycode::line, propertycode::fill, propertycode::textAttr, propertycode::marker})
            EXPECT_EQ(getElementProperty(c.e, code, nullptr), 0) << code;
    }
}

TEST_F(ChartPartTest, DrawingOnlyTagsTheOutputWithThePart) {
    Vgc* screen = openMapped(kDeviceScreen, kRecordingDriver);
    ASSERT_NE(screen, nullptr);
    // The rectangle waits under -10023 for the inner part, and the inner part waits under -20000
    // for the outer one. fixGroupsAfterLoad replaces both by the registered numbers of the
    // containers.
    rect(0, 0, 100, 100, -10023);
    ASSERT_NE(part(5, 20000, 0, -20000), nullptr);
    ASSERT_NE(part(5, 10023, 3, -10023, nullptr, -20000), nullptr);
    fixGroupsAfterLoad(&doc.d);
    ASSERT_EQ(count(), 3);
    GraphElement* outer = at(2);
    GraphElement* inner = at(3);
    ASSERT_EQ(inner->groupNumber, own(outer)) << "the inner part lies in the outer one";
    // Drops what opening the device and earlier steps recorded, so that the call counts below
    // belong to a single drawElement.
    recorder.clear();
    EXPECT_EQ(drawElement(&doc.d, screen, outer, nullptr), 1);
    ASSERT_EQ(recorder.calls.size(), 1u) << "a top-level part draws nothing but its tag";
    EXPECT_EQ(recorder.calls[0].op, "tagObject");
    // The tag carries the part id, the part kind and the part's own group number, here 20000, 0
    // and the number of the outer part.
    EXPECT_EQ(recorder.calls[0].values, (std::vector<int64_t>{20000, 0, own(outer), 0}));
    recorder.clear();
    EXPECT_EQ(drawElement(&doc.d, screen, inner, nullptr), 1);
    // A nested part first sends the group number of its container as an escape and then its own
    // tag. The rectangle inside it isn't drawn, since drawing a part doesn't descend to its
    // members.
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].op, "escape");
    EXPECT_EQ(recorder.calls[0].values.at(0), kEscapeGroupId);
    EXPECT_EQ(recorder.calls[0].values.at(1), own(outer));
    EXPECT_EQ(recorder.calls[1].op, "tagObject");
    EXPECT_EQ(recorder.calls[1].values, (std::vector<int64_t>{10023, 3, own(inner), 0}));
}

// Parts are made after their members, containers before the parts they hold:
// the relinking joins them and every part's bounds enclose its members,
// nested parts included.
TEST_F(ChartPartTest, RelinkedPartsEncloseTheirMembersAtEveryDepth) {
    // The four rectangles take positions 1 to 4 and the parts 5 to 8. By their corners the curve
    // spans x 1000 to 6000 and y 500 to 2000; the legend's own rectangle widens that to x -400 to
    // 6000 and y 500 to 3500.
    rect(1000, 1000, 2000, 2000, -10023); // curve
    rect(5000, 500, 6000, 800, -10023);   // curve
    rect(-400, 3000, 100, 3500, -22000);  // legend
    rect(0, 0, 300, 300, -20001);         // title, top level
    ASSERT_NE(part(9, 20000, 0, -20000), nullptr);
    ASSERT_NE(part(9, 22000, 0, -22000, nullptr, -20000), nullptr);
    ASSERT_NE(part(9, 10023, 3, -10023, nullptr, -22000), nullptr);
    ASSERT_NE(part(9, 20001, 0, -20001), nullptr);
    fixGroupsAfterLoad(&doc.d);
    ASSERT_EQ(count(), 8);
    GraphElement* whole = at(5);
    GraphElement* legend = at(6);
    GraphElement* curve = at(7);
    GraphElement* title = at(8);
    EXPECT_EQ(at(1)->groupNumber, own(curve));
    EXPECT_EQ(at(2)->groupNumber, own(curve));
    EXPECT_EQ(at(3)->groupNumber, own(legend));
    EXPECT_EQ(at(4)->groupNumber, own(title));
    EXPECT_EQ(curve->groupNumber, own(legend));
    EXPECT_EQ(legend->groupNumber, own(whole));
    EXPECT_EQ(whole->groupNumber, 0);
    EXPECT_EQ(title->groupNumber, 0);
    struct Case {
        GraphElement* e;
        Rect bounds;
    };
    // The expected boxes are built from the stored bounds of the rectangles, not from the corners
    // passed in, so the test doesn't depend on how a rectangle turns its corners into bounds.
    const Rect curveBox = [&] {
        Rect r = at(1)->bounds;
        extendRect(&r, at(2)->bounds);
        return r;
    }();
    Rect legendBox = curveBox;
    extendRect(&legendBox, at(3)->bounds);
    // The whole has no rectangle of its own, so its box must equal the legend's, which already
    // contains the curve. The title is a separate top-level part and must not widen it.
    const Case cases[] = {{curve, curveBox}, {legend, legendBox}, {whole, legendBox}, {title, at(4)->bounds}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.e->bounds.x, c.bounds.x) << asChartPart(c.e)->partId;
        EXPECT_EQ(c.e->bounds.y, c.bounds.y) << asChartPart(c.e)->partId;
        EXPECT_EQ(c.e->bounds.w, c.bounds.w) << asChartPart(c.e)->partId;
        EXPECT_EQ(c.e->bounds.h, c.bounds.h) << asChartPart(c.e)->partId;
    }
    EXPECT_GT(whole->extent, 0) << "the members' outline reaches beyond the bounds";
    // computeBounds of one part alone gives the same.
    whole->bounds = Rect{};
    computeElementBounds(&doc.d, curve);
    computeElementBounds(&doc.d, legend);
    computeElementBounds(&doc.d, whole);
    EXPECT_EQ(whole->bounds.w, legendBox.w);
    EXPECT_EQ(whole->bounds.h, legendBox.h);
}

TEST_F(ChartPartTest, GroupBoundsSurviveACircleOfGroupNumbers) {
    GraphElement* a = part(1, 20000, 0, -20000);
    GraphElement* b = part(1, 22000, 0, -22000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    rect(0, 0, 100, 100, 0);
    // The group numbers are set directly, without relinking: the rectangle lies in a, a lies in b,
    // and b lies in a again. Following the containers without a stop would never end here.
    at(3)->groupNumber = own(a);
    a->groupNumber = own(b);
    b->groupNumber = own(a);
    updateAllGroupBounds(&doc.d);
    // Besides ending, the update must still give a sensible result: a is as wide as its one
    // rectangle, and the circle through b adds nothing.
    EXPECT_EQ(a->bounds.w, at(3)->bounds.w);
}

TEST_F(ChartPartTest, DestroyMarksDeletedAndRemovalFreesTheNumber) {
    GraphElement* e = part(2, 20000, 0, -20000);
    ASSERT_NE(e, nullptr);
    // The number is read before the removal, because it is needed afterwards to show that the
    // lookup no longer finds the part.
    const int16_t number = own(e);
    removeElement(&doc.d, e);
    // The record can still be read after the removal and is only marked, while the count and the
    // group lookup pass over it.
    EXPECT_TRUE(isRecordDeleted(e));
    EXPECT_EQ(getGroupElement(doc.d.elements, number), nullptr);
    EXPECT_EQ(count(), 0);
}

// A part entering a document from another list: kept as a chart part by the
// chart output (0x04), waiting under the negated key for a duplicated chart
// (0x04 | 0x08), a plain group of the same name otherwise; registered under a
// new number in every case.
TEST_F(ChartPartTest, ATransferKeepsTurnsOrDissolvesThePart) {
    struct Case {
        int16_t flags;
        uint8_t type;
        int32_t key;
    };
    // The last row has neither relink nor 0x04, yet the part stays a chart part with key 12. So
    // the absence of 0x04 dissolves a part only when the transfer relinks. With 0x08 added, key 12
    // becomes -12.
    const Case cases[] = {
        {transferflag::move | transferflag::relink | 0x04, elementtype::chartPart, 12},
        {transferflag::relink | 0x04 | 0x08, elementtype::chartPart, -12},
        {transferflag::relink, elementtype::group, 0},
        {transferflag::move, elementtype::chartPart, 12},
    };
    for (const Case& c : cases) {
        StandInDocument target;
        ElementParams group{};
        group.group = GroupParams{-1, nullptr};
        // Occupies number 1 in the target, so a relinked part must be given 2 there, whatever
        // number it had in the source list.
        ASSERT_NE(createGraphObject(&target.d, elementtype::group, &group, 0, 0), nullptr); // number 1
        GraphElement* source = part(12, 22000, 4, -22000, kLegendName);
        ASSERT_NE(source, nullptr);
        // The output relinked: own number in the link, members carry it.
        reinterpret_cast<GroupElement*>(source)->link = own(source);
        // The source part was appended last, so the element count is also its position.
        const int32_t position = count();
        GraphElement* moved = transferElement(&target.d, doc.d.elements, target.d.elements, position, c.flags, -1);
        ASSERT_NE(moved, nullptr) << c.flags;
        EXPECT_EQ(moved->type, c.type) << c.flags;
        if (c.type == elementtype::chartPart) {
            EXPECT_EQ(asChartPart(moved)->chartKey, c.key) << c.flags;
            EXPECT_EQ(asChartPart(moved)->partId, 22000);
            EXPECT_STREQ(chartPartName(asChartPart(moved)), kLegendName);
        } else {
            // The name must survive the change of type, and is read both through the group's
            // accessor and through the property call, which now goes to the group class.
            EXPECT_STREQ(groupName(reinterpret_cast<GroupElement*>(moved)), kLegendName);
            char name[300] = {};
            ASSERT_EQ(getElementProperty(moved, propertycode::name, name), 1);
            EXPECT_STREQ(name, kLegendName);
        }
        // The new number is checked for the relinking rows only; the row that merely moves is
        // checked for type, key, id and name.
        if (c.flags & transferflag::relink) {
            EXPECT_EQ(own(moved), 2) << "registered in the target after its group";
            EXPECT_EQ(getGroupElement(target.d.elements, 2), moved);
        }
        // Empties the source list for the next row, whether or not the transfer took the part out
        // of it.
        clearRecordList(doc.d.elements);
    }
}

} // namespace

namespace {

// What the class asked of the chart modules.
struct ChartCalls {
    // The default makes chart 7 accept data files, so tests that aren't about the chart kind
    // needn't set it.
    uint32_t kindFlags = 0x80;
    // Matters together with kind flag 0x8000: with 0 such a chart accepts a table, with 1 it
    // doesn't.
    int16_t templateFlag = 0;
    int16_t answer = 1; // of symbol loading and panels
    std::vector<int16_t> quadrants;
    std::vector<std::string> symbols;
    std::vector<int32_t> panels; // kind bits
    int32_t letterings = 0;
    int32_t updates = 0;
    std::vector<int16_t> moved; // part ids
};
// Global: the recorder the stand-in table below writes to.
ChartCalls calls;

// The entries are lambdas without captures, since a table of plain function pointers can't carry
// state; that is why they write to a global. The initializers must keep the order in which the
// members are declared.
const ChartPartClassOps kRecordingOps{
    .setPartSymbol = [](GraphDocument*, GraphElement*, const char* path) -> int16_t {
        calls.symbols.emplace_back(path);
        return calls.answer;
    },
    .getChartKindFlags = [](GraphDocument*, int32_t key, uint32_t* flags, int16_t* templateFlag) -> int16_t {
        // The only chart known here has key 7, the key placedPart uses. Any other key answers 0
        // and leaves both outputs untouched.
        if (key != 7) return 0;
        *flags = calls.kindFlags;
        *templateFlag = calls.templateFlag;
        return 1;
    },
    .addDataFile = [](GraphDocument*, int32_t, const char*, int16_t quadrant) -> int16_t {
        calls.quadrants.push_back(quadrant);
        return 1;
    },
    .canTransformPart = [](int16_t, double x, double y) -> int16_t { return x != 0.0 && y != 0.0 ? 1 : 0; },
    .editLettering = [](GraphDocument*, int32_t) -> int16_t {
        ++calls.letterings;
        return calls.answer;
    },
    .editPart = [](GraphDocument*, GraphElement*, int32_t bit) -> int16_t {
        calls.panels.push_back(bit);
        return calls.answer;
    },
    .moveChartPart = [](GraphDocument*, int32_t, int16_t id, int32_t, int32_t) { calls.moved.push_back(id); },
    .updateChart = [](GraphDocument*, int32_t) { ++calls.updates; },
};

// Adds the recording table to the base fixture. The global recorder outlives a test, so it is
// reset in each SetUp, and the table is taken out again in TearDown so that later tests don't call
// into it.
class ChartPartClassTest : public ChartPartTest {
protected:
    void SetUp() override {
        ChartPartTest::SetUp();
        calls = ChartCalls{};
        setChartPartClassOps(&kRecordingOps);
    }
    void TearDown() override {
        setChartPartClassOps(nullptr);
        ChartPartTest::TearDown();
    }
    // The id must be positive, since its negation becomes the link and creation refuses any other
    // sign. The bounds are written directly, which spares the tests creating members and
    // relinking.
    GraphElement* placedPart(int16_t id, int16_t kind, int32_t flags, Rect bounds) {
        ElementParams p{};
        p.chartPart = ChartPartParams{7, flags, id, kind, static_cast<int16_t>(-id), nullptr};
        GraphElement* e = createGraphObject(&doc.d, elementtype::chartPart, &p, 0, 0);
        e->bounds = bounds;
        return e;
    }
    // No element is passed with these messages: the class itself has to find the part from the
    // point in the drop information.
    int32_t send(int32_t message, ElementDropInfo* info) {
        return sendElementMessage(elementtype::chartPart, &doc.d, message, nullptr, reinterpret_cast<intptr_t>(info));
    }
};

// The axes span x 1000 to 3000 and y 1000 to 2000, and the side of their centre decides the
// quadrant. The point 1500, 1200 is below the centre in both values and gives 3; the centre itself
// counts to the upper side in both and gives 2. The point 4000, 3500 lies outside the axes but
// inside the large part, so it is still measured against the axes. The right edge is exclusive:
// 5000, 0 hits no part.
TEST_F(ChartPartClassTest, DropsBesideEveryPartAnswerZeroAndDropsInsideTakeTheQuadrantOfTheAxes) {
    placedPart(20000, 0, 0x20, Rect{0, 0, 5000, 4000});
    placedPart(30001, 4, 0, Rect{1000, 1000, 2000, 1000}); // centre 2000, 1500
    const char* path = "/tmp/Mesures\x82t\x82.qtf";
    struct Drop {
        Point at;
        int16_t quadrant; // 0: beside every part
    };
    for (const Drop& drop :
         {Drop{{1500, 1200}, 3}, Drop{{1500, 1800}, 1}, Drop{{2500, 1200}, 4}, Drop{{2500, 1800}, 2},
          Drop{{2000, 1500}, 2}, Drop{{4000, 3500}, 2}, Drop{{6000, 1000}, 0}, Drop{{-1, 0}, 0}, Drop{{5000, 0}, 0}}) {
        calls.quadrants.clear();
        // The preset area 1, 2, 3, 4 shows whether a message wrote to it: beside all parts it must
        // remain, over a part it must be replaced by the bounds of the axes.
        ElementDropInfo over{nullptr, 0, drop.at, Rect{1, 2, 3, 4}};
        ElementDropInfo dropped{path, 0, drop.at, Rect{}};
        const std::string where = std::to_string(drop.at.x) + "," + std::to_string(drop.at.y);
        if (drop.quadrant == 0) {
            EXPECT_EQ(send(elementmsg::dragOverFile, &over), 0) << where;
            EXPECT_EQ(send(elementmsg::dropTableFile, &dropped), 0) << where;
            EXPECT_EQ(send(elementmsg::dropSymbolFile, &dropped), 0) << where;
            // Unlike dragOverFile, this message answers 1 even beside every part, so its answer
            // alone doesn't say that a part was hit; the unchanged area does.
            EXPECT_EQ(send(elementmsg::dragOverFile2, &over), 1) << where;
            EXPECT_EQ(over.area.x, 1) << "the view's own feedback stays: " << where;
            EXPECT_TRUE(calls.quadrants.empty()) << where;
            continue;
        }
        EXPECT_EQ(send(elementmsg::dragOverFile, &over), 1) << where;
        EXPECT_EQ(over.area.x, 1000) << "the feedback is the chart's axes: " << where;
        EXPECT_EQ(over.area.w, 2000) << where;
        EXPECT_EQ(send(elementmsg::dropTableFile, &dropped), 1) << where;
        ASSERT_EQ(calls.quadrants.size(), 1u) << where;
        EXPECT_EQ(calls.quadrants[0], drop.quadrant) << where;
    }
    EXPECT_TRUE(calls.symbols.empty());
}

TEST_F(ChartPartClassTest, TheChartKindDecidesWhetherADroppedTableIsAdded) {
    placedPart(30001, 4, 0, Rect{1000, 1000, 2000, 1000});
    struct Kind {
        uint32_t flags;
        int16_t templateFlag;
        int16_t accepts;
    };
    // Three outcomes: 1 accepts, 0 doesn't concern itself with the file, -1 refuses. Refusing bits
    // win over accepting ones: 0x80 alone gives 1, but 0x80 with 0x04 gives -1.
    const Kind kinds[] = {{0x80, 0, 1},  {0x10000, 0, 1},      {0x8000, 0, 1},     {0x8000, 1, 0},        {0, 0, 0},
                          {0x04, 0, -1}, {0x80 | 0x04, 0, -1}, {0x2000000, 0, -1}, {0x8000 | 0x40, 1, -1}};
    for (const Kind& k : kinds) {
        calls.kindFlags = k.flags;
        calls.templateFlag = k.templateFlag;
        calls.quadrants.clear();
        EXPECT_EQ(acceptsDataFilesByKind(k.flags, k.templateFlag), k.accepts) << std::hex << k.flags;
        ElementDropInfo over{nullptr, 0, Point{1500, 1200}, Rect{}};
        ElementDropInfo dropped{"/tmp/a.qtf", 0, Point{1500, 1200}, Rect{}};
        EXPECT_EQ(send(elementmsg::dragOverFile, &over), k.accepts == 1 ? 1 : 0) << std::hex << k.flags;
        // A refusing kind takes the file (nothing else imports it) without adding it.
        EXPECT_EQ(send(elementmsg::dropTableFile, &dropped), k.accepts == 0 ? 0 : 1) << std::hex << k.flags;
        // Only an accepting kind reaches addDataFile. With -1 the drop answers 1 although nothing
        // was added, so the answer can't be read as success.
        EXPECT_EQ(calls.quadrants.size(), k.accepts == 1 ? 1u : 0u) << std::hex << k.flags;
    }
    EXPECT_EQ(chartAcceptsDataFiles(&doc.d, 8), 0) << "a chart the document does not hold";
}

TEST_F(ChartPartClassTest, ASymbolFileGoesToTheTopPartOnlyWhenItTakesSymbols) {
    placedPart(10022, 3, 0x20, Rect{0, 0, 5000, 4000});
    placedPart(30001, 4, 0, Rect{1000, 1000, 2000, 1000});
    // The point 1500, 1500 lies in both parts and the one placed later counts as the top. It lacks
    // flag 0x20, so the drop answers 0 and isn't passed on to the part beneath.
    ElementDropInfo onAxis{"/tmp/sym.qgf", 1, Point{1500, 1500}, Rect{}};
    EXPECT_EQ(send(elementmsg::dropSymbolFile, &onAxis), 0) << "the axis part on top takes no symbols";
    // Only the larger part, which has 0x20, contains this point, so the feedback area takes its
    // width of 5000.
    ElementDropInfo onCurve{"/tmp/sym.qgf", 1, Point{4000, 3000}, Rect{}};
    EXPECT_EQ(send(elementmsg::dragOverFile2, &onCurve), 1);
    EXPECT_EQ(onCurve.area.w, 5000);
    EXPECT_EQ(send(elementmsg::dropSymbolFile, &onCurve), 1);
    EXPECT_EQ(calls.symbols, std::vector<std::string>{"/tmp/sym.qgf"});
    EXPECT_EQ(calls.updates, 1);
    calls.answer = 0;
    // The drop is still answered with 1 when loading fails, because the file was taken; only the
    // recalculation depends on the answer of setPartSymbol.
    EXPECT_EQ(send(elementmsg::dropSymbolFile, &onCurve), 1);
    EXPECT_EQ(calls.updates, 1) << "a symbol that did not load recalculates nothing";
}

TEST_F(ChartPartClassTest, MessagesAboutTextsResizingAndMenus) {
    struct TextCase {
        int16_t id;
        int32_t answer;
    };
    // The ids sit at the edges of what counts as a text part: 10021 answers 0 and 10022 does not,
    // 20003 does and 20004 doesn't, 30021 does and 30022 doesn't.
    for (const TextCase& c : {TextCase{10022, 7943}, TextCase{19998, 7943}, TextCase{19999, 0}, TextCase{10021, 0},
                              TextCase{20000, 0}, TextCase{20001, 7943}, TextCase{20003, 7943}, TextCase{20004, 0},
                              TextCase{30001, 7943}, TextCase{30021, 7943}, TextCase{30022, 0}}) {
        GraphElement* e = placedPart(c.id, 0, 0, Rect{});
        EXPECT_EQ(sendElementMessage(elementtype::chartPart, &doc.d, elementmsg::textPartQuery, e, 12), c.answer)
            << c.id;
        // The same part answers 0 for parameter 11, so the result depends on the parameter as well
        // as on the id.
        EXPECT_EQ(sendElementMessage(elementtype::chartPart, &doc.d, elementmsg::textPartQuery, e, 11), 0) << c.id;
    }
    struct ResizeCase {
        int16_t id;
        int16_t scaleSizes;
        double x, y;
        int32_t answer;
    };
    // Each refusal has another cause: a zero factor is turned down by canTransformPart, scaleSizes
    // of 1 is refused despite valid factors, and 20000 is refused for its id, which the recording
    // table doesn't look at.
    for (const ResizeCase& c : {ResizeCase{22000, 0, 2.0, 0.5, 1}, ResizeCase{23100, 0, 0.0, 1.0, 0},
                                ResizeCase{23000, 1, 2.0, 2.0, 0}, ResizeCase{20000, 0, 2.0, 2.0, 0}}) {
        GraphElement* e = placedPart(c.id, 0, 0, Rect{});
        ElementTransform t{};
        t.flags = transformflag::scale;
        t.scaleSizes = c.scaleSizes;
        t.scaleX = c.x;
        t.scaleY = c.y;
        EXPECT_EQ(
            sendElementMessage(elementtype::chartPart, &doc.d, elementmsg::resize, e, reinterpret_cast<intptr_t>(&t)),
            c.answer)
            << c.id << " " << c.x;
    }
    GraphElement* e = placedPart(20000, 0, 0, Rect{});
    EXPECT_EQ(sendElementMessage(elementtype::chartPart, &doc.d, elementmsg::outermostHit, e, 0), 0);
    // This query is about the class as a whole, so it must be answered without an element.
    EXPECT_EQ(sendElementMessage(elementtype::chartPart, &doc.d, elementmsg::hasOwnMenu, nullptr, 0), 1);
}

TEST_F(ChartPartClassTest, EditingOpensThePanelOfTheFirstKindBitInItsOrder) {
    struct Case {
        int16_t id;
        int32_t flags;
        int32_t panel; // 0: none
        int32_t letterings;
    };
    // The order isn't numeric: 0x400 comes before 0x01, and 0x01 before 0x8000000. Some bits open
    // nothing, such as 0x100 on 10022. For 22001 and 23001 the id leads to the lettering, even
    // when 0x80 is set or no flag at all.
    const Case cases[] = {
        {10022, 0x01 | 0x400 | 0x8000000, 0x400, 0},
        {10022, 0x8000000 | 0x01, 0x01, 0},
        {10022, 0x10 | 0x02, 0x02, 0},
        {30001, 0x10000000 | 0x80, 0x80, 0},
        {30001, 0x200 | 0x80, 0x80, 0},
        {10022, 0x100, 0, 0},
        {30001, 0x10000000 | 0x400000, 0x400000, 0},
        {30001, 0x8000000, 0x8000000, 0},
        {20000, 0x04 | 0x08 | 0x20, 0, 0},
        {22001, 0x80, 0, 1},
        {23001, 0, 0, 1},
    };
    for (int16_t answer : {int16_t(1), int16_t(0)}) {
        for (const Case& c : cases) {
            calls = ChartCalls{};
            calls.answer = answer;
            GraphElement* e = placedPart(c.id, 0, c.flags, Rect{});
            // The answer is 1 in every row, including those that open no panel and those where the
            // panel reports no change.
            EXPECT_EQ(editElementProperties(&doc.d, e, 0), 1);
            EXPECT_EQ(calls.panels, c.panel ? std::vector<int32_t>{c.panel} : std::vector<int32_t>{}) << c.id;
            EXPECT_EQ(calls.letterings, c.letterings) << c.id;
            const bool opened = c.panel != 0 || c.letterings != 0;
            // A recalculation needs both an opened panel or lettering and a nonzero answer from
            // it; with answer 0 the count stays 0 for all rows.
            EXPECT_EQ(calls.updates, opened && answer ? 1 : 0) << "recalculated after a change only: " << c.id;
        }
    }
}

TEST_F(ChartPartClassTest, AMoveIsReportedByTheOutermostChartPartOnly) {
    // The link -1 only satisfies creation. The containers are given directly as registered
    // numbers, so no relinking is needed.
    GraphElement* whole = part(7, 20000, 0, -1);
    GraphElement* curve = part(7, 10022, 3, -1, nullptr, own(whole));
    GroupParams g{-1, nullptr};
    GraphElement* userGroup = kGroupClass.create(&doc.d, &g);
    GraphElement* grouped = part(7, 30001, 4, -1, nullptr, own(userGroup));
    for (GraphElement* e : {whole, curve, grouped}) moveElement(&doc.d, e, 10, -20);
    // All three elements are moved, but the curve stays silent because its container is a chart
    // part. The part 30001 lies in a plain group, which doesn't report for it, so it counts as
    // outermost and reports itself.
    EXPECT_EQ(calls.moved, (std::vector<int16_t>{20000, 30001}));
    EXPECT_EQ(curve->bounds.x, 10) << "the bounds move all the same";
    ElementTransform t{};
    t.flags = transformflag::shift;
    t.dx = 5;
    calls.moved.clear();
    transformElement(&doc.d, whole, &t);
    EXPECT_EQ(calls.moved, std::vector<int16_t>{20000});
    // The move by 10 and the shift by 5 add up to 15, so a transform changes the bounds and
    // reports the part just as a move does.
    EXPECT_EQ(whole->bounds.x, 15);
}

} // namespace
