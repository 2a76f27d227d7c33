// Chart parts in graph files: the 14 bytes and the name of their data, the
// chart key by the chart's place among the charts written, a name length
// that does not fit the data length, over-long names, and what a reader
// without charts, or a chart record that cannot be read, leaves of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graph/model/elements/chartpartclassops.h"
#include "graph/model/elements/chartpartelement.h"
#include "resources/stringids.h"
#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"

namespace chartpartfile_test {

using namespace graphtest;

namespace {

// "Légende" in code page 850.
const char kLegendName[] = "L\x82gende";

// Lets a chart be identified by its key, which is how a part finds the chart it belongs to. The
// other operations stay null.
const ChartPartClassOps kKeyOps{
    .getChartIdentity = [](const Chart* c) { return c->key; },
};

// Builds a complete file around the elements, with the chart chunks ahead of the element list. By
// default there are none, so a part in such a file names a chart that the file does not hold.
Bytes document(const Bytes& elements, const Bytes& charts = Bytes{}) {
    return magic().chunk(7, version(0x60002)).raw(charts.s).chunk(11, elements).chunk(13, Bytes{}.le16(0).le16(3));
}

// The count comes from the list itself, so these files never announce more or fewer records than
// they hold.
Bytes elementList(std::initializer_list<Bytes> records) {
    Bytes b;
    b.le32(int64_t(records.size()));
    for (const Bytes& r : records) b.raw(r.s);
    return b;
}

// The data of a chart part: key, flags, id, kind, own number, name bytes.
Bytes partData(int32_t key, int32_t flags, int16_t id, int16_t kind, int16_t own, const std::string& name) {
    // The fixed fields take 4 + 4 + 2 + 2 + 2 = 14 bytes. The name follows without a terminator;
    // its length stands in the element header, not here.
    return Bytes{}.le32(key).le32(flags).le16(id).le16(kind).le16(own).raw(name);
}

// Registers the chart part class and the chart operations for each test. The operations are held
// outside the fixture as a pointer, so they are set back to null at the end, before the base
// fixture is torn down.
class ChartPartFileTest : public GraphFileTest {
protected:
    void SetUp() override {
        GraphFileTest::SetUp();
        installElementClass(elementtype::chartPart, &kChartPartClass);
        setChartPartClassOps(&kKeyOps);
    }
    void TearDown() override {
        setChartPartClassOps(nullptr);
        GraphFileTest::TearDown();
    }

    // Creates a part and puts existing elements into it. The members are given by position,
    // counted from 1, and must already be in the document. They can be parts themselves, which is
    // how the whole chart takes in the parts at 3 and 4.
    static GraphElement* addPart(TestDocument& t, int32_t key, int32_t flags, int16_t id, int16_t kind,
                                 const char* name, std::initializer_list<int32_t> members) {
        const ChartPartParams p{key, flags, id, kind, -1, name};
        auto* e = kChartPartClass.create(&t.d, &p);
        auto* g = reinterpret_cast<GroupElement*>(e);
        // The part's link is set to its own number, and the members then carry that same number as
        // their group.
        g->link = g->ownGroupNumber;
        for (int32_t position : members) t.at(position)->groupNumber = g->ownGroupNumber;
        return e;
    }
};

TEST_F(ChartPartFileTest, PartsSurviveWriteAndReadAndWriteTheSameBytesAgain) {
    TestDocument t;
    // This chart is written first only to push the parts' chart to second place, so that a reader
    // that always took the first chart would be caught.
    Chart* other = t.addChart(5);
    other->key = 11;
    Chart* chart = t.addChart(7);
    chart->key = 42;
    t.rect(0, 0, 1000, 1000);
    t.rect(2000, 0, 3000, 500);
    // The rectangles stand at 1 and 2, so the three parts land at 3, 4 and 5. Each is created
    // after its members.
    addPart(t, 42, 0x20 | 0x400, 10022, 3, kLegendName, {1});
    addPart(t, 42, 0x80, 30001, 4, nullptr, {2});
    addPart(t, 42, 0x02, chartpartid::wholeChart, 0, "Chart", {3, 4});
    const std::string bytes = save(&t.d);

    TestDocument read;
    ASSERT_EQ(load(&read.d, bytes), 1);
    EXPECT_TRUE(shownMessages().empty());
    // Must run before the group checks below, which compare the linked numbers. The result equals
    // the number of elements: two rectangles and three parts.
    ASSERT_EQ(fixGroupsAfterLoad(&read.d), 5);
    struct Expected {
        int32_t position;
        int32_t flags;
        int16_t id;
        int16_t kind;
        const char* name;
    };
    // The second chart written has the file key 4: the parts wait under -2,
    // as the chart read from its record does.
    for (const Expected& x : {Expected{3, 0x420, 10022, 3, kLegendName}, Expected{4, 0x80, 30001, 4, ""},
                              Expected{5, 0x02, chartpartid::wholeChart, 0, "Chart"}}) {
        const ChartPartElement* p = asChartPart(read.at(x.position));
        ASSERT_NE(p, nullptr) << x.position;
        EXPECT_EQ(p->chartKey, -2) << x.position;
        EXPECT_EQ(p->partFlags, x.flags) << x.position;
        EXPECT_EQ(p->partId, x.id) << x.position;
        EXPECT_EQ(p->partKind, x.kind) << x.position;
        EXPECT_STREQ(chartPartName(p), x.name) << x.position;
    }
    ASSERT_EQ(read.d.charts.count, 2);
    // The chart array counts from 0, unlike element positions, so index 1 is the second chart.
    EXPECT_EQ(static_cast<Chart*>(getArrayPtr(&read.d.charts, 1))->key, -2);
    // Members found their parts, nested parts their whole chart.
    const int16_t whole = reinterpret_cast<GroupElement*>(read.at(5))->ownGroupNumber;
    EXPECT_EQ(read.at(1)->groupNumber, reinterpret_cast<GroupElement*>(read.at(3))->ownGroupNumber);
    EXPECT_EQ(read.at(2)->groupNumber, reinterpret_cast<GroupElement*>(read.at(4))->ownGroupNumber);
    EXPECT_EQ(read.at(3)->groupNumber, whole);
    EXPECT_EQ(read.at(4)->groupNumber, whole);

    // The bytes match although the key was 42 in the first document and is -2 in this one: the
    // file holds the chart's place, not its key.
    EXPECT_EQ(save(&read.d, "AGAIN.QGF"), bytes);
}

TEST_F(ChartPartFileTest, DataLengthDecidesTheNameAndLongNamesFail) {
    // One character more than the 255 that a name may have.
    const std::string longName(256, 'n');
    struct Case {
        const char* what;
        Bytes element;
        int16_t result;
        const char* name; // of the part read
    };
    // The last argument of element() is the name length in the header. With a length of 5, the
    // data may be 14 + 5 = 19 bytes, or 14, in which case the name is taken as empty. "Kur" gives
    // 17 bytes, which fits neither, so the load fails.
    const Case cases[] = {
        {"14 bytes and the name", element(65, partData(2, 0x20, 10022, 3, 1, "Kurve"), 0, 5), 1, "Kurve"},
        {"a name length the data do not hold is read as 0", element(65, partData(2, 0x20, 10022, 3, 1, ""), 0, 5), 1,
         ""},
        {"a data length fitting neither fails", element(65, partData(2, 0x20, 10022, 3, 1, "Kur"), 0, 5), 0, ""},
        {"255 characters are a name", element(65, partData(2, 0, 20000, 0, 1, std::string(255, 'n')), 0, 255), 1,
         nullptr},
        {"256 characters fail the element", element(65, partData(2, 0, 20000, 0, 1, longName), 0, 256), 0, ""},
    };
    for (const Case& c : cases) {
        clearShownMessages();
        TestDocument t;
        EXPECT_EQ(load(&t.d, document(elementList({c.element})).s), c.result) << c.what;
        // A refused file leaves no part to look at.
        if (!c.result) continue;
        ASSERT_EQ(t.count(), 1) << c.what;
        const ChartPartElement* p = asChartPart(t.at(1));
        ASSERT_NE(p, nullptr) << c.what;
        // The file key 2 names the first chart and is read as -1, just as 4 was read as -2 for the
        // second chart above: halved and negated.
        EXPECT_EQ(p->chartKey, -1) << c.what;
        const std::string name = chartPartName(p);
        // A null name in the table stands for the 255 letters.
        EXPECT_EQ(name, c.name ? std::string(c.name) : std::string(255, 'n')) << c.what;
    }
}

TEST_F(ChartPartFileTest, WithoutChartsOrWithAnUnreadableChartThePartsKeepTheirMembers) {
    // A chart chunk whose record cannot be read (value -1), then a part of
    // it with two members.
    const Bytes unreadable = Bytes{}.chunk(6, Bytes{}.le32(2).le32(-1));
    // The part's own number is 1, and its two members carry it negated, as -1, ahead of the part
    // in the list.
    const Bytes list = elementList({element(2, rectData(0, 0, 10, 10), -1), element(2, rectData(20, 0, 30, 10), -1),
                                    element(65, partData(2, 0x20, 20000, 0, 1, "Whole"), 0, 5)});
    {
        TestDocument t;
        // The last argument 0 switches charts off. The part then becomes an ordinary group, but
        // keeps its name and both members.
        ASSERT_EQ(load(&t.d, document(list, unreadable).s, 0), 1) << "read without charts";
        ASSERT_EQ(fixGroupsAfterLoad(&t.d), 3);
        EXPECT_EQ(t.at(3)->type, elementtype::group);
        EXPECT_STREQ(groupName(reinterpret_cast<GroupElement*>(t.at(3))), "Whole");
        const int16_t own = reinterpret_cast<GroupElement*>(t.at(3))->ownGroupNumber;
        EXPECT_EQ(t.at(1)->groupNumber, own);
        EXPECT_EQ(t.at(2)->groupNumber, own);
    }
    {
        TestDocument t;
        ASSERT_EQ(load(&t.d, document(list, unreadable).s), 1) << "read with charts";
        // The only chart chunk is unreadable, so no chart enters the document; this does not fail
        // the load.
        EXPECT_EQ(t.d.charts.count, 0);
        ASSERT_EQ(fixGroupsAfterLoad(&t.d), 3);
        // With charts on, the element stays a chart part even though its chart is missing, and its
        // members are linked to it as before.
        const ChartPartElement* p = asChartPart(t.at(3));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->chartKey, -1) << "waits for a chart the document does not hold";
        EXPECT_EQ(t.at(1)->groupNumber, p->group.ownGroupNumber);
        EXPECT_EQ(t.at(2)->groupNumber, p->group.ownGroupNumber);
    }
}

} // namespace

} // namespace chartpartfile_test
