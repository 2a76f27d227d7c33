// Changing the kind of a chart: a cancelled set-up leaves the chart as it
// was with undo on and off; a confirmed change is one transaction step.
#include <gtest/gtest.h>

#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/kindsetup.h"
#include "tests/chart/model/chartfixture.h"
#include "tests/chart/model/recalc_world.h"

namespace {

// Runs changeChartKind on one placed chart with doubles for the kind panel and the chart
// transaction, once with the document's undo flag set and once with it clear. The panel double
// returns the answer and subtype that a test has put in two globals; the transaction double counts
// its calls in gLog, which the tests read to see whether a change went through a transaction.
// These globals outlive a test, so the fixture resets them before it builds the chart.
int16_t gPanelAnswer = 1;
int16_t gPanelSubtype = 0;
int16_t answerPanel(KindPanelRequest* request) {
    // A subtype of 0 leaves the request's own choice alone. The choice is written whatever the
    // answer, so a cancelled panel can still have changed its choices.
    if (gPanelSubtype) request->choices->subtype = gPanelSubtype;
    return gPanelAnswer;
}
constexpr KindPanelOps kPanels{.runKindPanel = answerPanel};

// The transaction double: a deep copy to work on; a commit puts it in the
// chart's place (one recorded step), a drop releases it.
struct TransactionLog {
    int begun = 0;
    int committed = 0;
    int dropped = 0;
};
TransactionLog gLog;
int16_t beginChange(ChartTransaction* t) {
    ++gLog.begun;
    t->working = cloneChart(t->chart, nullptr);
    // A failed copy is reported as 0, so no transaction starts without a working chart.
    return t->working ? 1 : 0;
}
int16_t commitChange(ChartTransaction* t, int16_t step) {
    // A step of -1 means drop: the working copy goes and the chart itself is not touched.
    if (step == -1) {
        ++gLog.dropped;
        freeChart(t->working, 1);
        return 1;
    }
    ++gLog.committed;
    // The contents change places, not the addresses. The chart keeps its pointer, and the working
    // record now holds the old contents, which the next line frees.
    swapCharts(t->chart, t->working);
    freeChart(t->working, 1);
    return 1;
}
constexpr ChartDialogOps kDialogs{.beginChartChange = beginChange, .commitChartChange = commitChange};

class ChangeKind : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        resetKindChoices();
        setKindPanelOps(&kPanels);
        setChartDialogOps(&kDialogs);
        gLog = {};
        gPanelAnswer = 1;
        gPanelSubtype = 0;
        world.document()->undoEnabled = GetParam() ? 1 : 0;
        chart = world.newChart(2, 3, "bars");
        chart->stateFlags = 0x8000 | 0x2;
        world.placeChart(chart, Rect{0, 0, 100, 100});
    }
    void TearDown() override {
        // The installed tables are global; without this reset they would still be in force for the
        // test that expects no transaction.
        setKindPanelOps(nullptr);
        setChartDialogOps(nullptr);
    }
    RecalcWorld world;
    Chart* chart = nullptr;
};

TEST_P(ChangeKind, CancelledSetupLeavesTheChartAsItWas) {
    std::vector<CopiedBlock> before = listOwnedBlocks(chart);
    const Chart copy = *chart;
    gPanelAnswer = 0;
    gPanelSubtype = 5;
    const int16_t result = changeChartKind(world.window(), chart, 3);
    // The return value follows the undo setting here, so the unchanged chart has to be checked by
    // its fields.
    EXPECT_EQ(result, GetParam() ? 0 : 1);
    EXPECT_EQ(chart->kind, 2);
    EXPECT_EQ(chart->subtype, 3);
    EXPECT_EQ(chart->stateFlags, copy.stateFlags);
    EXPECT_EQ(chart->kindFlags, copy.kindFlags);
    // The same blocks: nothing was exchanged or released.
    std::vector<CopiedBlock> after = listOwnedBlocks(chart);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(*before[i].slot, *after[i].slot) << i;
    EXPECT_EQ(gLog.committed, 0);
    EXPECT_EQ(gLog.dropped, GetParam() ? 1 : 0);
    EXPECT_TRUE(world.computed().empty());
}

TEST_P(ChangeKind, ConfirmedChangeTakesTheNewKind) {
    gPanelSubtype = 2;
    ASSERT_EQ(changeChartKind(world.window(), chart, 3), 1);
    EXPECT_EQ(chart->kind, 3);
    EXPECT_EQ(chart->subtype, 2);
    EXPECT_EQ(gLog.begun, GetParam() ? 1 : 0);
    EXPECT_EQ(gLog.committed, GetParam() ? 1 : 0);
    ASSERT_EQ(world.document()->charts.count, 1);
    // The document must still list the same address, since the change replaces contents only.
    EXPECT_EQ(getArrayPtr(&world.document()->charts, 0), chart);
}

TEST_P(ChangeKind, KindWithoutSetupCountsAsCancelled) {
    // The panel would answer 1 here, so the outcome does not come from a cancelled panel.
    EXPECT_EQ(changeChartKind(world.window(), chart, 9), GetParam() ? 0 : 1);
    EXPECT_EQ(chart->kind, 2);
    EXPECT_EQ(gLog.committed, 0);
}

INSTANTIATE_TEST_SUITE_P(UndoOnAndOff, ChangeKind, ::testing::Bool());

TEST(ChangeKindWithoutDialogs, UndoOnWithoutTransactionDoesNothing) {
    RecalcWorld world;
    // Undo asks for a transaction, but this test installs no dialog table, so the change must stop
    // with 0.
    world.document()->undoEnabled = 1;
    setKindPanelOps(&kPanels);
    Chart* chart = world.newChart(1, 1, "line");
    world.placeChart(chart, Rect{0, 0, 10, 10});
    EXPECT_EQ(changeChartKind(world.window(), chart, 2), 0);
    EXPECT_EQ(chart->kind, 1);
    setKindPanelOps(nullptr);
}

} // namespace
