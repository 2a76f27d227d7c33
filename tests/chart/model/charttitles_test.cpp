// Chart titles taken from a table's titles with every "/" doubled, the
// preferences' default texts standing in for empty ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart/model/chart.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/charttitles.h"
#include "chartfixture.h"
#include "framework/base/ownedstring.h"
#include "table/tabledocument.h"
#include "tests/support/allocfail.h"

namespace {

// Checks how a chart takes over a table's three titles: each slash is doubled, and a default text
// from the preferences replaces an empty title. The fixture gives each test a fresh chart with the
// take-titles bit set and an empty table, and resets the global preferences on both sides. Tests
// fill table, preferences or old chart titles first, then call takeTableTitlesEscaped and read the
// result through title(). One test drives setEscapedText directly on a slot of its own.
class ChartTitlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        chartPreferences = ChartPreferences{};
        chart = newDefaultChart();
        chart->stateFlags |= chartstate::takeTableTitles;
        table = new TableDocument{};
    }
    void TearDown() override {
        // Disarms a failure that a test left pending when it ended early, before the clean-up and
        // the next test run.
        failAllocation(0);
        destroyChart(chart);
        delete table;
        chartPreferences = ChartPreferences{};
    }
    void setTableTitles(const char* a, const char* b, const char* c) {
        const char* titles[3] = {a, b, c};
        // The size limit cuts a title that does not fit the table's fixed buffer, so longer texts
        // can only come in through the preferences.
        for (int i = 0; i < 3; ++i) std::snprintf(table->titles[i], sizeof table->titles[i], "%s", titles[i]);
    }
    void setChartTitles(const char* a, const char* b, const char* c) {
        const char* titles[3] = {a, b, c};
        // A failing ASSERT leaves only this helper; the calling test runs on.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(setString(&chart->titles[i].text, titles[i]), 1);
    }
    // A null text reads as "<null>", so it cannot pass for an empty title.
    std::string title(int i) const { return chart->titles[i].text ? chart->titles[i].text : "<null>"; }

    Chart* chart = nullptr;
    TableDocument* table = nullptr;
};

} // namespace

TEST_F(ChartTitlesTest, TableTitlesAndDefaultTextsAreStoredWithEverySlashDoubled) {
    // The literal is split after \x81 because the hex escape would otherwise swallow the following
    // "be" as further digits.
    setTableTitles("Messung 1/2 \x81"
                   "ber Zeit",
                   "", "//");
    chartPreferences.titleTexts[1] = "Strom/Spannung";
    // Title 2 of the table is not empty, so this default must not show up in the chart.
    chartPreferences.titleTexts[2] = "unused";
    EXPECT_EQ(takeTableTitlesEscaped(chart, table), 1);
    EXPECT_EQ(title(0), "Messung 1//2 \x81"
                        "ber Zeit");
    EXPECT_EQ(title(1), "Strom//Spannung");
    EXPECT_EQ(title(2), "////");
    // The preference itself is left as it was.
    EXPECT_EQ(chartPreferences.titleTexts[1], "Strom/Spannung");
}

TEST_F(ChartTitlesTest, AFullLengthTitleOfSlashesDoublesWhole) {
    std::string slashes(128, '/');
    setTableTitles(slashes.c_str(), "a", "b");
    EXPECT_EQ(takeTableTitlesEscaped(chart, table), 1);
    EXPECT_EQ(title(0), std::string(256, '/'));
    // A default text longer than a table title is not cut either.
    chartPreferences.titleTexts[0] = std::string(600, '/');
    // The empty first title brings in the default of 600 slashes, which doubles to 1200.
    setTableTitles("", "a", "b");
    EXPECT_EQ(takeTableTitlesEscaped(chart, table), 1);
    EXPECT_EQ(title(0), std::string(1200, '/'));
}

TEST_F(ChartTitlesTest, WithoutTheTakeTitlesBitTheChartKeepsItsTitles) {
    setChartTitles("eigener Titel", "zwei", "drei");
    setTableTitles("a/b", "c", "d");
    chart->stateFlags &= ~chartstate::takeTableTitles;
    // Having nothing to take still counts as success, so the answer is 1 and not 0.
    EXPECT_EQ(takeTableTitlesEscaped(chart, table), 1);
    EXPECT_EQ(title(0), "eigener Titel");
    EXPECT_EQ(title(1), "zwei");
    EXPECT_EQ(title(2), "drei");
}

TEST_F(ChartTitlesTest, LackOfMemoryStopsAtTheFirstTitleThatCannotBeStored) {
    struct Case {
        int32_t failingAllocation;
        const char* expected[3];
    };
    // Each title costs one allocation: what came before is stored, the rest
    // keep their old texts.
    const Case cases[] = {
        {1, {"alt 1", "alt 2", "alt 3"}},
        {2, {"neu//1", "alt 2", "alt 3"}},
        {3, {"neu//1", "neu//2", "alt 3"}},
    };
    setTableTitles("neu/1", "neu/2", "neu/3");
    for (const Case& c : cases) {
        // The old titles are restored before the failure is armed, so the count starts with the
        // call under test.
        setChartTitles("alt 1", "alt 2", "alt 3");
        failAllocation(c.failingAllocation);
        EXPECT_EQ(takeTableTitlesEscaped(chart, table), 0) << c.failingAllocation;
        failAllocation(0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(title(i), c.expected[i]) << c.failingAllocation << " " << i;
    }
}

TEST_F(ChartTitlesTest, SetEscapedTextReplacesTheSlotAndTakesNullAsEmpty) {
    char* slot = nullptr;
    ASSERT_EQ(setString(&slot, "old"), 1);
    EXPECT_EQ(setEscapedText(&slot, "/a/"), 1);
    EXPECT_STREQ(slot, "//a//");
    // Null input leaves an empty string in the slot, not a null pointer.
    EXPECT_EQ(setEscapedText(&slot, nullptr), 1);
    EXPECT_STREQ(slot, "");
    // The slot belongs to this test and not to the chart, so TearDown does not cover it.
    setString(&slot, nullptr);
}
