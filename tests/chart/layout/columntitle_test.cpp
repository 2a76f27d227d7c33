// Axis titles taken over from column names.
#include "chart/layout/columntitle.h"

#include <gtest/gtest.h>

#include <string>

#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "tests/support/allocfail.h"

namespace {

// Starts each test with an axis and a chart that both allow the title to be taken over, and with
// "Old" as the title to be replaced. The title text is owned by the fixture and freed in TearDown.
class ColumnTitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        chart.stateFlags = chartstate::namesFromColumns;
        axis = &chart.axes[3];
        axis->flags = kAxisTitleFromColumns;
        setString(&axis->titleText, "Old");
    }
    void TearDown() override { freeMem(axis->titleText); }
    // Gives a null title a text of its own, since a std::string must not be built from a null
    // pointer.
    std::string title() const { return axis->titleText ? axis->titleText : "(null)"; }

    Chart chart{};
    ChartAxis* axis = nullptr;
};

// Three conditions must hold together: the axis flag, the chart flag and a name that is not null.
// Each row after the first breaks one of them.
TEST_F(ColumnTitleTest, TheTitleFollowsOnlyWhenAxisAndChartLetIt) {
    struct Case {
        uint32_t axisFlags;
        uint32_t chartState;
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {kAxisTitleFromColumns, chartstate::namesFromColumns, "Volts", "Volts"},
        {0, chartstate::namesFromColumns, "Volts", "Old"},
        {kAxisTitleFromColumns, 0, "Volts", "Old"},
        {kAxisTitleFromColumns, chartstate::namesFromColumns, nullptr, "Old"},
    };
    for (const Case& c : cases) {
        // The first case replaces the title, so it is put back before each case.
        setString(&axis->titleText, "Old");
        axis->flags = c.axisFlags;
        chart.stateFlags = c.chartState;
        setAxisTitleFromColumn(&chart, c.name, axis);
        EXPECT_EQ(title(), c.title) << (c.name ? c.name : "null") << " " << c.axisFlags << " " << c.chartState;
    }
}

// 0x20 stands for the font override, 0x40 for size and 0x80 for colour. The call sets 0x20 even
// for a name without a font tag, so 0x40 becomes 0x60. The size tag in the first case stays
// because 0x40 is not set.
TEST_F(ColumnTitleTest, TheTitleStyleDecidesWhichTagsStay) {
    struct Case {
        int16_t styleFlags;
        const char* name;
        const char* title;
        int16_t flagsAfter;
    };
    const Case cases[] = {
        // Layout tags always go; a single font tag goes too, and the style's
        // font rules.
        {0, "/fo{Times}U in /p{14}V/ac", "U in /p{14}V", 0x20},
        {0, "/l{1200}plain", "plain", 0x20},
        // Size and colour tags go where the style overrides them.
        {0x40, "/p{14}U/p{10}", "U", 0x60},
        {0x80, "/c{255,0,0}red", "red", 0xA0},
        // Two font tags: the font override is cleared and both stay.
        {0x20, "/fo{Times}a/fo{Arial}b", "/fo{Times}a/fo{Arial}b", 0},
    };
    for (const Case& c : cases) {
        axis->titleStyle.flags = c.styleFlags;
        setAxisTitleFromColumn(&chart, c.name, axis);
        EXPECT_EQ(title(), c.title) << c.name;
        EXPECT_EQ(axis->titleStyle.flags, c.flagsAfter) << c.name;
    }
}

TEST_F(ColumnTitleTest, LackOfMemoryKeepsTheTitleAndMarksTheChart) {
    // Set only now, because the setString call in SetUp has to succeed.
    failAllocation(1);
    setAxisTitleFromColumn(&chart, "Volts", axis);
    failAllocation(0);
    EXPECT_EQ(title(), "Old");
    EXPECT_TRUE(chart.stateFlags & chartstate::error);
}

} // namespace
