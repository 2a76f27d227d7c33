// The undoable chart changes on a graph window that keeps undo: every kind
// of change is one step with its menu text, and undo, redo and undo again
// give the chart byte for byte as it should be; the undo total comes back
// when the steps go (the sanitizer sees every copy freed). The same changes
// with undo off, with immediate recalculation, and with every allocation
// failing in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/snapshotchange.h"
#include "chart/dialogs/wholechartchange.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartpartids.h"
#include "framework/base/ownedstring.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/support/allocfail.h"

namespace {

// What a settings dialog keeps of the chart beside a curve: the statistics
// text (owned) and the render option.
struct StatisticsSettings {
    SettingsChange head;
    char* text;
    int16_t option;
};
int16_t exchangeStatistics(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* s = reinterpret_cast<StatisticsSettings*>(record);
    if (direction == 0) {
        char* copy = nullptr;
        if (!cloneString(&copy, chart->statisticsText, nullptr)) return 0;
        s->text = copy;
        s->option = chart->renderOption;
        return 1;
    }
    std::swap(s->text, chart->statisticsText);
    std::swap(s->option, chart->renderOption);
    return 1;
}
void releaseStatistics(SettingsChange* record) {
    auto* s = reinterpret_cast<StatisticsSettings*>(record);
    freeMem(s->text);
    s->text = nullptr;
}

// The legend block as a snapshot dialog prepares it.
struct LegendState {
    LineStyleEntry frame;
    int16_t option;
};
int16_t applyLegend(void* target, const void* state) {
    auto* c = static_cast<Chart*>(target);
    const auto* s = static_cast<const LegendState*>(state);
    c->legendFrame = s->frame;
    c->legendOption = s->option;
    return 1;
}
void* snapshotLegend(void*, void* target, int32_t* counter, int16_t) {
    auto* s = static_cast<LegendState*>(allocMem(sizeof(LegendState)));
    if (!s) return nullptr;
    *counter += static_cast<int32_t>(sizeof(LegendState));
    const auto* c = static_cast<const Chart*>(target);
    s->frame = c->legendFrame;
    s->option = c->legendOption;
    return s;
}
void freeLegend(void* block, int16_t) { freeMem(block); }

// One kind of change as a dialog makes it on OK. `begun` tells whether the
// change got past its begin.
struct ChangeCase {
    const char* name;
    StringId menuText;
    bool recalculatesUndo; // undo and redo recalculate without the immediate switch
    int16_t (*run)(ChartUndoTest& t, bool& begun);
};

int16_t runDiagramChange(ChartUndoTest& t, bool& begun) {
    setDiagramChangeOps(&kUndoableDiagramChanges);
    Chart* chart = t.chart_();
    DiagramChange change{};
    begun = beginDiagramChange(t.frame_(), &change, t.chartList_()) != 0;
    if (!begun) return 0;
    chart->dataStore.cells[2][2] = -5.5;
    chart->renderOption2 = 9;
    std::swap(chart->titles[0].text, t.preparedText_());
    return commitDiagramChange(t.frame_(), &change, 0);
}

int16_t runCurveChange(ChartUndoTest& t, bool& begun) {
    Chart* chart = t.chart_();
    CurveChange change{};
    begun = beginCurveChange(t.frame_(), &change, chart, &chart->slots[1], 0) != 0;
    if (!begun) return 0;
    ChartCurve* c = workingCurve(&change);
    c->line1.width = 77;
    std::swap(c->legendText, t.preparedText_());
    return commitCurveChange(t.frame_(), &change, 0);
}

int16_t runCurveSetChange(ChartUndoTest& t, bool& begun) {
    Chart* chart = t.chart_();
    CurveChange change{};
    begun = beginCurveChange(t.frame_(), &change, chart, nullptr, 1) != 0;
    if (!begun) return 0;
    workingCurve(&change)->line2.width = 91;
    workingSlot(&change, 2)->line2.width = 92;
    return commitCurveChange(t.frame_(), &change, 0);
}

int16_t runSettingsChange(ChartUndoTest& t, bool& begun) {
    Chart* chart = t.chart_();
    StatisticsSettings s{};
    s.head.recordSize = sizeof s;
    s.head.exchange = exchangeStatistics;
    s.head.release = releaseStatistics;
    begun = beginSettingsChange(t.frame_(), &s.head, chart, &chart->slots[2], 0) != 0;
    if (!begun) return 0;
    std::swap(s.text, t.preparedText_());
    s.option = 7;
    workingCurve(&s.head.curves)->line3.width = 33;
    return commitSettingsChange(t.frame_(), &s.head, 0);
}

// The kind change through the chart model's changeChartKind, with the
// begin watched.
bool gKindBegun = false;
int16_t watchedBeginKind(ChartTransaction* t) {
    gKindBegun = beginKindChange(t) != 0;
    return gKindBegun;
}
constexpr ChartDialogOps kKindChanges{.beginChartChange = watchedBeginKind, .commitChartChange = commitKindChange};

int16_t runKindChange(ChartUndoTest& t, bool& begun) {
    setChartDialogOps(&kKindChanges);
    gKindBegun = false;
    const int16_t result = changeChartKind(t.frame_(), t.chart_(), 2);
    begun = gKindBegun;
    return result;
}

int16_t runCurveStyleCommand(ChartUndoTest& t, bool& begun) {
    begun = true;
    return applyCurveStyleCommand(t.frame_(), t.chart_(), 0, ids::analysis::commandIntegrateOn);
}

int16_t runSnapshotChange(ChartUndoTest& t, bool& begun) {
    Chart* chart = t.chart_();
    int32_t bytes = 0;
    // The state is the dialog's own; a state it could not make still reaches
    // the commit, which reports it.
    auto* state = static_cast<LegendState*>(snapshotLegend(nullptr, chart, &bytes, 1));
    begun = true;
    if (state) {
        state->frame.width = 123;
        state->option = 3;
    }
    if (state && !t.document_()->undoEnabled) {
        // Without undo the dialog writes its state itself.
        applyLegend(chart, state);
        freeLegend(state, 1);
        state = nullptr;
    }
    SnapshotChange change{chart,          chart,      state, applyLegend,
                          snapshotLegend, freeLegend, 0,     ids::grapheditor::undoLineStyle};
    return commitSnapshotChange(t.frame_(), &change, 0);
}

const ChangeCase kChangeCases[] = {
    {"Diagram", ids::grapheditor::undoCharts, true, runDiagramChange},
    {"OneCurve", ids::grapheditor::undoCurveSettings, true, runCurveChange},
    {"CurveSet", ids::grapheditor::undoCurveSettings, true, runCurveSetChange},
    {"Settings", ids::grapheditor::undoCurveSettings, true, runSettingsChange},
    {"Kind", ids::grapheditor::undoChartKind, true, runKindChange},
    {"CurveStyleCommand", ids::grapheditor::undoCurveSettings, true, runCurveStyleCommand},
    {"Snapshot", ids::grapheditor::undoLineStyle, true, runSnapshotChange},
};

class ChartChange : public ChartUndoTest, public ::testing::WithParamInterface<ChangeCase> {
protected:
    int16_t change() {
        bool begun = false;
        if (!prepareText()) return 0;
        return GetParam().run(*this, begun);
    }
};

TEST_P(ChartChange, OneStepThatUndoesAndRedoesByteForByte) {
    const Bytes before = bytes();
    const int32_t total = undoBytes();
    ASSERT_EQ(change(), 1);
    // Computed as the command that made the change computes it.
    updateCharts(frame, chart, nullptr, nullptr, 1);
    const Bytes after = bytes();
    ASSERT_NE(after, before);
    EXPECT_EQ(undoEntries(), 1);
    EXPECT_EQ(frontText(), GetParam().menuText);
    EXPECT_GT(undoBytes(), total);
    EXPECT_TRUE(shownMessageIds().empty());

    chartUndoComputed = 0;
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1) << "after undo";
    EXPECT_EQ(chartUndoComputed > 0, GetParam().recalculatesUndo);
    redoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), after), -1) << "after redo";
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1) << "after the second undo";
    redoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), after), -1) << "after the second redo";
    EXPECT_TRUE(shownMessageIds().empty());

    clearUndoList(frame);
    EXPECT_EQ(undoBytes(), total);
}

// The page shows what the chart record says: undo and redo recompute the
// chart whatever the object palette's Recalc box says.
TEST_P(ChartChange, UndoRecalculatesEveryKindWithoutTheImmediateSwitch) {
    immediateRecalculation = 0;
    ASSERT_EQ(change(), 1);
    chartUndoComputed = 0;
    undoStep(frame);
    EXPECT_GT(chartUndoComputed, 0);
    chartUndoComputed = 0;
    redoStep(frame);
    EXPECT_GT(chartUndoComputed, 0);
}

TEST_P(ChartChange, WithoutUndoChangesTheChartAndRecordsNothing) {
    d->undoEnabled = 0;
    const Bytes before = bytes();
    const int32_t total = undoBytes();
    ASSERT_EQ(change(), 1);
    EXPECT_NE(bytes(), before);
    EXPECT_EQ(undoEntries(), 0);
    EXPECT_EQ(undoBytes(), total);
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_P(ChartChange, LackOfMemoryClearsTheListAndLeavesAFailedBeginUntouched) {
    int failures = 0;
    for (int32_t n = 1; n < 400; ++n) {
        // Each round starts from the same state: a fresh chart with a step
        // made before, which a failure must drop. The state after a change
        // that succeeds is taken on a chart of its own first.
        restart();
        ASSERT_EQ(change(), 1);
        ASSERT_EQ(change(), 1);
        const Bytes after = bytes();
        restart();
        ASSERT_EQ(change(), 1);
        const Bytes before = bytes();
        ASSERT_EQ(undoEntries(), 1);
        clearShownMessages();
        bool begun = false;
        ASSERT_TRUE(prepareText());
        failAllocation(n);
        const int16_t result = GetParam().run(*this, begun);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(result, 1);
            break;
        }
        ++failures;
        const Bytes now = bytes();
        const std::vector<StringId> shown = shownMessageIds();
        const bool abandoned = std::count(shown.begin(), shown.end(), ids::grapheditor::undoAbandoned) == 1;
        // Never half a change: the chart holds the state before or after.
        EXPECT_TRUE(firstDifference(now, before) == -1 || firstDifference(now, after) == -1)
            << "a mixed state after a failure at allocation " << n;
        if (!begun) {
            EXPECT_EQ(result, 0) << n;
            EXPECT_EQ(firstDifference(now, before), -1) << "a failed begin changed the chart at allocation " << n;
            EXPECT_TRUE(abandoned) << n;
            EXPECT_EQ(undoEntries(), 0) << n;
        } else if (undoEntries() != 2) {
            // Not recorded: either the undo-failed message and no list, or
            // a dialog that gave up on its own with the chart as it was.
            const bool gaveUp = result == 0 && undoEntries() == 1 && firstDifference(now, before) == -1;
            EXPECT_TRUE(gaveUp || (abandoned && undoEntries() == 0)) << n;
        }
        freeMem(preparedText);
        preparedText = nullptr;
    }
    EXPECT_GT(failures, 0);
}

TEST_F(ChartUndoTest, AnEmptyDiagramListRecordsNothingAndSaysSo) {
    setDiagramChangeOps(&kUndoableDiagramChanges);
    bool begun = false;
    ASSERT_EQ(runCurveChange(*this, begun), 1);
    DynArray none;
    initArray(&none, sizeof(Chart*));
    DiagramChange change{};
    ASSERT_EQ(beginDiagramChange(frame, &change, &none), 1);
    clearShownMessages();
    EXPECT_EQ(commitDiagramChange(frame, &change, 0), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::undoAbandoned});
    EXPECT_EQ(undoEntries(), 0);
}

TEST_F(ChartUndoTest, ASnapshotStepWithoutStateSaysSoAndStillAnswersOne) {
    bool begun = false;
    ASSERT_EQ(runCurveChange(*this, begun), 1);
    const Bytes before = bytes();
    SnapshotChange change{chart,          chart,      nullptr, applyLegend,
                          snapshotLegend, freeLegend, 0,       ids::grapheditor::undoLineStyle};
    clearShownMessages();
    EXPECT_EQ(commitSnapshotChange(frame, &change, 0), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::undoAbandoned});
    EXPECT_EQ(undoEntries(), 0);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
}

TEST_F(ChartUndoTest, ACurveStyleCommandOnTheTemplateTakesEverySlotInOneStep) {
    const uint32_t before = chart->slots[7].options;
    ASSERT_EQ(applyCurveStyleCommand(frame, chart, 0, ids::analysis::commandIntegrateOn), 1);
    const uint32_t changed = chart->templateCurve.options;
    for (int n = 0; n < kChartSlotCount; ++n) EXPECT_EQ(chart->slots[n].options, changed) << n;
    EXPECT_NE(changed, before);
    EXPECT_EQ(undoEntries(), 1);
    undoStep(frame);
    for (int n = 0; n < kChartSlotCount; ++n) EXPECT_EQ(chart->slots[n].options, before) << n;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChartChange, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace
