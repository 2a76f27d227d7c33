// The rows of the links dialog and the role changes of its columns, on a
// hand-made set of linked columns.
#include "chart/dialogs/linkrows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart/model/chart.h"
#include "chart/model/linkset.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"

namespace {

LinkColumn column(int16_t dataSet, int16_t role, int16_t group, const char* header) {
    LinkColumn c{};
    c.dataSet = dataSet;
    c.role = role;
    c.group = group;
    std::snprintf(c.header, sizeof c.header, "%s", header);
    return c;
}

std::string text(StringId id) {
    const char* s = getResString(id);
    return s ? s : "";
}

class LinkRows : public ::testing::Test {
protected:
    void SetUp() override {
        static const int16_t opened = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_TRUE(opened);
        clearShownMessages();
        chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
        chart->dataStore.linkCount = 2;
        chart->dataStore.links = static_cast<DataLink*>(allocMem(2 * sizeof(DataLink)));
        chart->dataStore.links[0].fileName = copy("/data/messung/Reihe \xC3\xA4.v1.qtf");
        chart->dataStore.links[1].fileName = copy("/data/other.qtf");
        set.sources.resize(2);
        set.sources[0].window = reinterpret_cast<QplWindow*>(&token);
    }
    void TearDown() override {
        freeMem(chart->dataStore.links[0].fileName);
        freeMem(chart->dataStore.links[1].fileName);
        freeMem(chart->dataStore.links);
        freeMem(chart);
    }
    static char* copy(const char* s) {
        auto* out = static_cast<char*>(allocMem(static_cast<int32_t>(std::strlen(s) + 1)));
        std::strcpy(out, s);
        return out;
    }
    // The role and group of every merged column, as "role/group".
    std::string roles() const {
        std::string out;
        for (const LinkColumn& c : set.merged) out += std::to_string(c.role) + "/" + std::to_string(c.group) + " ";
        return out;
    }
    Chart* chart = nullptr;
    LinkSet set;
    char token = 0;
};

TEST_F(LinkRows, RowShowsSourceHeaderAndRole) {
    set.merged = {column(0, 2, 1, "Zeit"), column(1, 8, 2, "Druck")};
    const std::string first = formatLinkListRow(chart, &set, 0);
    // A data set with its table: the file name without folder and extension.
    char expected[160];
    const std::string x = text(ids::table::lowerAxisText) + " X1";
    std::snprintf(expected, sizeof expected, "%-30.30s %-30.30s %-7.7s", "Reihe \xC3\xA4.v1", "Zeit", x.c_str());
    EXPECT_EQ(first, expected);
    EXPECT_EQ(set.merged[0].side, 3);
    // Without a table window the whole stored name.
    const std::string second = formatLinkListRow(chart, &set, 1);
    EXPECT_EQ(second.substr(0, 15), "/data/other.qtf");
    EXPECT_EQ(set.merged[1].side, 2);
}

TEST_F(LinkRows, EveryRoleHasItsTextAndSide) {
    const std::string L = text(ids::table::leftAxisText), R = text(ids::table::rightAxisText);
    const std::string B = text(ids::table::lowerAxisText), T = text(ids::table::upperAxisText);
    const std::string dev = text(ids::table::deviationWord), xdev = text(ids::table::xDeviationWord);
    struct Case {
        int16_t role;
        std::string text;
        int16_t side;
    };
    const Case cases[] = {
        {1, L + " Y", 1},
        {2, B + " X", 3},
        {3, L + " Z", 1},
        {4, L + " " + dev, 1},
        {5, L + " " + dev + "+", 1},
        {6, L + " " + dev + "-", 1},
        {7, B + " " + xdev, 3},
        {8, R + " Y", 2},
        {9, T + " X", 4},
        {10, R + " Z", 2},
        {11, R + " " + dev, 2},
        {12, R + " " + dev + "+", 2},
        {13, R + " " + dev + "-", 2},
        {14, T + " " + xdev, 4},
        {0, "", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        set.merged = {column(1, c.role, 0, "h")};
        set.merged[0].side = 7; // role 0 leaves the side as it was
        const std::string row = formatLinkListRow(chart, &set, 0);
        char role[16];
        std::snprintf(role, sizeof role, "%-7.7s", c.text.c_str());
        EXPECT_EQ(row.substr(62), role);
        EXPECT_EQ(set.merged[0].side, c.side);
    }
}

TEST_F(LinkRows, HiddenCurveIsMarked) {
    set.merged = {column(0, 1, 1, "Y"), column(0, 0, 0, "none")};
    set.merged[0].flags = 1;
    set.merged[1].flags = 1;
    EXPECT_NE(formatLinkListRow(chart, &set, 0).find(text(ids::analysis::linkColumnHidden)), std::string::npos);
    EXPECT_EQ(formatLinkListRow(chart, &set, 1).find(text(ids::analysis::linkColumnHidden)), std::string::npos);
}

TEST_F(LinkRows, YToNoneDropsItsCurveAndClosesUpTheGroups) {
    // Data set 0: X1 Y1 dev1, X2 Y2; data set 1: Y3 with X3.
    set.merged = {column(0, 2, 1, "x1"), column(0, 1, 1, "y1"), column(0, 4, 1, "d1"), column(0, 2, 2, "x2"),
                  column(0, 1, 2, "y2"), column(1, 1, 3, "y3"), column(1, 2, 3, "x3")};
    set.merged[1].flags = 1;
    ASSERT_EQ(changeColumnRole(&set, 1, 0), 1);
    EXPECT_EQ(roles(), "0/0 0/0 0/0 2/1 1/1 1/2 2/2 ");
    EXPECT_EQ(set.merged[1].flags & 1, 0);
}

TEST_F(LinkRows, SecondXBesideOneYIsRefused) {
    set.merged = {column(0, 1, 1, "y"), column(0, 2, 1, "x"), column(0, 0, 0, "free")};
    EXPECT_EQ(changeColumnRole(&set, 2, 2), 0);
    ASSERT_EQ(shownMessageIds().size(), 1u);
    EXPECT_EQ(shownMessageIds()[0], ids::analysis::roleMoreThanY);
    EXPECT_EQ(roles(), "1/1 2/1 0/0 ");
    // On the right side it is the same base role: refused as well.
    EXPECT_EQ(changeColumnRole(&set, 2, 9), 0);
    // A second Y is taken, and then the X.
    EXPECT_EQ(changeColumnRole(&set, 2, 1), 1);
    EXPECT_EQ(roles(), "1/1 2/1 1/2 ");
}

TEST_F(LinkRows, NonYRoleJoinsTheDataSetsGroups) {
    // A Z column for a data set without Z takes its smallest Y group; a
    // second one the next Z group.
    set.merged = {column(0, 1, 1, "y1"), column(0, 1, 2, "y2"), column(0, 0, 0, "a"), column(0, 0, 0, "b")};
    ASSERT_EQ(changeColumnRole(&set, 2, 3), 1);
    ASSERT_EQ(changeColumnRole(&set, 3, 3), 1);
    EXPECT_EQ(roles(), "1/1 1/2 3/1 3/2 ");
    // The same base role on the other side changes nothing here.
    EXPECT_EQ(changeColumnRole(&set, 3, 10), 1);
    EXPECT_EQ(set.merged[3].role, 3);
    // Z to none closes the Z groups above it.
    ASSERT_EQ(changeColumnRole(&set, 2, 0), 1);
    EXPECT_EQ(roles(), "1/1 1/2 0/0 3/1 ");
}

TEST_F(LinkRows, NewYGoesAfterTheYGroupsOfItsDataSet) {
    // Data set 1's Y is group 2; a new Y in data set 0 becomes group 2 and
    // pushes every later group up.
    set.merged = {column(0, 1, 1, "y1"), column(0, 0, 0, "new"), column(1, 1, 2, "y2"), column(1, 2, 2, "x2")};
    ASSERT_EQ(changeColumnRole(&set, 1, 1), 1);
    EXPECT_EQ(roles(), "1/1 1/2 1/3 2/3 ");
}

TEST_F(LinkRows, UsedSidesFollowTheRoles) {
    set.merged = {column(0, 1, 1, "y"), column(0, 9, 1, "x top")};
    EXPECT_EQ(collectUsedSides(&set), (1 << 1) | (1 << 4));
    EXPECT_EQ(baseRole(0), 0);
    EXPECT_EQ(baseRole(7), 7);
    EXPECT_EQ(baseRole(14), 7);
}

} // namespace
