// The commands and context menu of chart-part elements on a chart computed
// into a graph window: property panels and when they recompute the chart,
// the curve operations offered, and the switch that shows a registry group
// again with its undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/3d/chartcompute.h"
#include "chart/3d/chartemission.h"
#include "chart/dialogs/partdispatch.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartkey.h"
#include "chart/model/chartpartcommands.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartrecalc.h"
#include "computed_chart.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphwindow.h"
#include "framework/base/memory.h"
#include "graph/editor/toolselect.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elements/chartpartelement.h"
#include "resources/stringids.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/messagebox_double.h"

namespace partcommands_test {

namespace {

constexpr GraphServiceOps kEmittingServices{.chartOutputToElements = emitChartOutput};

// What the dialog doubles saw.
struct PanelLog {
    std::vector<int32_t> partKinds;
    int16_t answer = 1;
    int diagrams = 0;
};
// Global: the log of the running test, reached by the doubles.
PanelLog gLog;

int16_t editElement(QplWindow*, Chart* chart, int16_t, int16_t, int32_t partKind) {
    gLog.partKinds.push_back(partKind);
    if (gLog.answer) chart->legendOption = 77; // the change the panel made
    return gLog.answer;
}
int16_t editElementAlt(QplWindow*, Chart*, int16_t, int16_t, int32_t partKind) {
    gLog.partKinds.push_back(-partKind);
    return gLog.answer;
}
bool offerEveryElement(QplWindow*, Chart*, int16_t, int16_t, int32_t) { return true; }
void runOperation(GraphDocument*, Chart*, int16_t, int32_t) {}
constexpr ChartDialogOps kDialogs{.editChartElement = editElement,
                                  .offersChartElement = offerEveryElement,
                                  .editChartElementAlt = editElementAlt,
                                  .runCurveOperation = runOperation};

// The program's dispatch over editors that record the kind they opened.
int16_t attributeEditor(QplWindow*, Chart*, int16_t, int16_t, int32_t kind) {
    gLog.partKinds.push_back(kind);
    return 0;
}
int16_t axisNotebook(QplWindow*, Chart*, int16_t) {
    gLog.partKinds.push_back(0x200);
    return 0;
}
int16_t valueLabels(QplWindow*, Chart*, int16_t) {
    gLog.partKinds.push_back(0x100);
    return 0;
}
int16_t placement(int16_t*, int16_t*, int16_t*, int16_t*, int16_t*) {
    gLog.partKinds.push_back(0x40);
    return 0;
}
constexpr ChartPartEditors kRecordingEditors{.editPartAttribute = attributeEditor,
                                             .valueLabels = valueLabels,
                                             .axisNotebook = axisNotebook,
                                             .editPlacement = placement};
constexpr ChartDialogOps kProgramDispatch{.editChartElement = editChartElement,
                                          .offersChartElement = offersChartElement};

int16_t countingDiagram(QplWindow* window, Chart* chart, ColumnTypeCounts* counts) {
    ++gLog.diagrams;
    return programChartComputeOps()->makeDiagram(window, chart, counts);
}

int32_t cmd(StringId id) { return static_cast<int32_t>(id); }

class ChartPartCommands : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        gLog = {};
        setGraphServiceOps(&kEmittingServices);
        ops = *programChartComputeOps();
        ops.makeDiagram = countingDiagram;
        setChartComputeOps(&ops);
        setChartDialogOps(&kDialogs);
        savedImmediate = immediateRecalculation;
        immediateRecalculation = 1;
        clearShownMessages();
    }
    void TearDown() override {
        immediateRecalculation = savedImmediate;
        if (chart) removeChartFromGraph(frame, chart);
        fixture.reset();
        setChartDialogOps(nullptr);
        setChartComputeOps(nullptr);
        setGraphServiceOps(nullptr);
        EditingTest::TearDown();
    }
    // The routine chart computed into the window with the group switches.
    void showChart(int16_t switches, bool recompute = true) {
        fixture = std::make_unique<ComputedChart>("diagram-both-y", frame);
        ASSERT_TRUE(fixture->computed());
        chart = fixture->chart();
        ASSERT_EQ(addChartToGraph(frame, chart), 1);
        chart->groupSwitches = switches;
        if (recompute)
            updateCharts(frame, chart, nullptr, nullptr, 1);
        else
            ASSERT_EQ(insertChartOutput(frame, chart, -1, 0), 1); // the output as computed
        gLog.diagrams = 0;
    }
    GraphElement* partOf(int16_t id) { return findChartPartElement(d, chart, id); }
    // A part of curve 1 (element id 22, registry value 3) with the flags;
    // the routine chart's own output registers no curve parts.
    GraphElement* addCurvePart(int32_t flags) {
        const ChartPartParams p{chartKey(chart), flags, 22, 3, -22, ""};
        return createElement(elementtype::chartPart, d, &p);
    }
    GraphElement* partWith(int32_t flags) {
        for (int32_t i = 1; i <= count(); ++i)
            if (const ChartPartElement* p = asChartPart(at(i)); p && (p->partFlags & flags) == flags) return at(i);
        return nullptr;
    }
    static std::vector<int32_t> menuIds(const ContextMenuSpec& menu) {
        std::vector<int32_t> out;
        for (int16_t i = 0; i < menu.mainCount; ++i) out.push_back(menu.main[i].id);
        return out;
    }
    static bool contains(const std::vector<int32_t>& ids, int32_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    ChartComputeOps ops{};
    std::unique_ptr<ComputedChart> fixture;
    Chart* chart = nullptr;
    int16_t savedImmediate = 0;
};

TEST_F(ChartPartCommands, AnalysisPanelNeverRecalculates) {
    showChart(31);
    GraphElement* curve = addCurvePart(0x80);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(handleChartPartCommand(d, curve, cmd(ids::analysis::partAnalysis)), 1);
    ASSERT_EQ(gLog.partKinds.size(), 1u);
    EXPECT_EQ(gLog.partKinds[0], 0x4000000);
    EXPECT_EQ(chart->legendOption, 77);
    EXPECT_EQ(gLog.diagrams, 0);

    // The curve panel recomputes what it changed.
    EXPECT_EQ(handleChartPartCommand(d, curve, cmd(ids::analysis::partCurve)), 1);
    EXPECT_EQ(gLog.partKinds.back(), 0x80);
    EXPECT_EQ(gLog.diagrams, 1);
    // A panel that changed nothing recomputes nothing.
    gLog.answer = 0;
    handleChartPartCommand(d, addCurvePart(0x80), cmd(ids::analysis::partCurve));
    EXPECT_EQ(gLog.partKinds.size(), 3u);
    EXPECT_EQ(gLog.diagrams, 1);
}

// The object palette's Recalc box off: a panel that changed the chart
// still shows its change at once.
TEST_F(ChartPartCommands, WithoutImmediateRecalculationAChangedPanelStillRecalculates) {
    showChart(31);
    immediateRecalculation = 0;
    GraphElement* curve = addCurvePart(0x80 | 0x8);
    ASSERT_NE(curve, nullptr);
    handleChartPartCommand(d, curve, cmd(ids::analysis::partCurve));
    EXPECT_EQ(chart->legendOption, 77);
    EXPECT_EQ(gLog.diagrams, 1);
    // The computation replaced the chart's parts: a part of the new ones.
    curve = addCurvePart(0x80 | 0x8);
    ASSERT_NE(curve, nullptr);
    // Any other command opens the panel with the element's whole flag word.
    const int32_t flags = asChartPart(curve)->partFlags;
    handleChartPartCommand(d, curve, 0x0EA1FFFF);
    EXPECT_EQ(gLog.partKinds.back(), flags);
}

TEST_F(ChartPartCommands, CurveMenuOffersItsPanelAndOperations) {
    showChart(31, false);
    GraphElement* curve = addCurvePart(0x80);
    ASSERT_NE(curve, nullptr);
    ContextMenuSpec menu{};
    addChartPartMenuEntries(d, curve, &menu);
    const std::vector<int32_t> ids = menuIds(menu);
    EXPECT_TRUE(contains(ids, cmd(ids::analysis::partCurve)));
    EXPECT_TRUE(contains(ids, cmd(ids::analysis::commandHeading))) << "the representation submenu";
    // The representation submenu opens with a negative level and holds its
    // operations at the same positive level.
    int32_t level = 0;
    for (int16_t i = 0; i < menu.mainCount; ++i)
        if (menu.main[i].id == cmd(ids::analysis::commandHeading)) level = -menu.main[i].value;
    ASSERT_GT(level, 0);
    int operations = 0;
    for (int16_t i = 0; i < menu.mainCount; ++i)
        if (menu.main[i].value == level) {
            ++operations;
            EXPECT_GE(menu.main[i].id, cmd(ids::analysis::commandLine));
            EXPECT_LT(menu.main[i].id, cmd(ids::analysis::commandIntegrateOn));
        }
    EXPECT_GT(operations, 0);
}

// A command whose dialog slot is empty is shown disabled (its id negated)
// and does nothing; filling the slot enables it.
TEST_F(ChartPartCommands, CommandsWithAnEmptyDialogSlotAreShownDisabled) {
    showChart(31, false);
    GraphElement* curve = addCurvePart(0x80);
    ASSERT_NE(curve, nullptr);
    ChartDialogOps noPanels = kDialogs;
    noPanels.editChartElement = nullptr;
    noPanels.runCurveOperation = nullptr;
    for (const ChartDialogOps* ops : {&kDialogs, static_cast<const ChartDialogOps*>(&noPanels)}) {
        setChartDialogOps(ops);
        ContextMenuSpec menu{};
        addChartPartMenuEntries(d, curve, &menu);
        const std::vector<int32_t> ids = menuIds(menu);
        const bool filled = ops == &kDialogs;
        EXPECT_EQ(contains(ids, cmd(ids::analysis::partCurve)), filled);
        EXPECT_EQ(contains(ids, -cmd(ids::analysis::partCurve)), !filled);
        EXPECT_EQ(contains(ids, cmd(ids::analysis::partViewRotation)), false) << "no 3-D view dialog";
        int operations = 0;
        for (int16_t i = 0; i < menu.mainCount; ++i)
            if (menu.main[i].value > 0 && menu.main[i].id >= cmd(ids::analysis::commandLine) &&
                menu.main[i].id < cmd(ids::analysis::commandIntegrateOn))
                ++operations;
        EXPECT_EQ(operations > 0, filled);
    }
    setChartDialogOps(&kDialogs);
}

// A panel entry is enabled exactly when choosing it opens an editor: the
// dispatch has one for the entry's kind on this part (an empty editor slot,
// or a kind the part's class has no editor for, opens nothing).
TEST_F(ChartPartCommands, APanelEntryIsEnabledExactlyWhenItOpensAnEditor) {
    struct Case {
        const char* what;
        int32_t flags;
        int16_t partClass;
        StringId command;
        bool editors;  // the recording editors installed, else the program's
        int32_t opens; // the kind opened; 0: the entry is disabled
    };
    const Case cases[] = {
        {"axis notebook", 0x200, 4, ids::analysis::partAxis, true, 0x200},
        {"filter left out of the editors", 0x40000, 3, ids::analysis::partErrorBars, true, 0},
        {"symbol sizing of a curve", 0x40, 3, ids::analysis::partLegend, true, 0x40},
        {"symbol sizing of an axis", 0x40, 4, ids::analysis::partLegend, true, 0},
        {"line 2", 0x8, 4, ids::grapheditor::menuLineStyle, true, 0x8},
        {"area panel left out of the editors", 0x4000000, 3, ids::analysis::partAnalysis, true, 0},
        {"second fill", 0x10000, 3, ids::grapheditor::menuFillPattern, true, 0x10000},
        {"value labels not built", 0x80000, 3, ids::analysis::partValueLabels, true, 0},
        {"bit 0x100, which no double click opens", 0x100, 3, ids::analysis::partTitle, true, 0x100},
    };
    showChart(31, false);
    setChartDialogOps(&kProgramDispatch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setChartPartEditors(c.editors ? &kRecordingEditors : nullptr);
        const ChartPartParams p{chartKey(chart), c.flags, partid::firstCurve, c.partClass, -partid::firstCurve, ""};
        GraphElement* part = createElement(elementtype::chartPart, d, &p);
        ASSERT_NE(part, nullptr);
        ContextMenuSpec menu{};
        addChartPartMenuEntries(d, part, &menu);
        const std::vector<int32_t> shown = menuIds(menu);
        const int32_t id = cmd(c.command);
        EXPECT_TRUE(contains(shown, c.opens ? id : -id)) << "enabled " << (c.opens != 0);
        gLog.partKinds.clear();
        handleChartPartCommand(d, part, id);
        EXPECT_EQ(gLog.partKinds, c.opens ? std::vector<int32_t>{c.opens} : std::vector<int32_t>{});
    }
    setChartPartEditors(nullptr);
    setChartDialogOps(&kDialogs);
}

// An axis part offers "Second axis..." (and, on a joined axis, its removal)
// where the chart's kind allows joined axes, as the kind set-up marks it in
// the state word: a 2-D line chart does, the same chart made 3-D does not.
TEST_F(ChartPartCommands, AnAxisOffersAJoinedAxisWhereTheKindAllowsIt) {
    struct Case {
        const char* what;
        bool joins;    // the state word allows joined axes
        int32_t flags; // of the axis part
        bool second;   // "Second axis..." shown
        bool removal;  // "Remove joined axis..." shown
    };
    const Case cases[] = {
        {"2-D chart, main axis", true, 0x200, true, false},
        {"2-D chart, joined axis", true, 0x200 | 0x10000000, true, true},
        {"3-D chart", false, 0x200 | 0x10000000, false, false},
    };
    showChart(31, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chart->stateFlags = c.joins ? (chart->stateFlags | chartstate::joinedFurtherAxes)
                                    : (chart->stateFlags & ~chartstate::joinedFurtherAxes);
        const ChartPartParams p{chartKey(chart), c.flags, 4, 4, -4, ""};
        GraphElement* part = createElement(elementtype::chartPart, d, &p);
        ASSERT_NE(part, nullptr);
        ContextMenuSpec menu{};
        addChartPartMenuEntries(d, part, &menu);
        const std::vector<int32_t> shown = menuIds(menu);
        const auto listed = [&](StringId id) { return contains(shown, cmd(id)) || contains(shown, -cmd(id)); };
        EXPECT_TRUE(listed(ids::analysis::partAxis));
        EXPECT_EQ(listed(ids::analysis::partSecondAxis), c.second);
        EXPECT_EQ(listed(ids::analysis::partAxisSegment), c.removal);
    }
}

TEST_F(ChartPartCommands, SwitchedOffGroupIsShownAgainWithOneUndoStep) {
    showChart(31 & ~0x02);
    EXPECT_EQ(partOf(20000), nullptr) << "the whole-chart group is not drawn";
    // A part of the whole-chart group (its flag 0x1000) that is drawn.
    GraphElement* title = partWith(0x1000);
    ASSERT_NE(title, nullptr);
    const int16_t memberId = asChartPart(title)->partId;
    ASSERT_NE(memberId, 20000);

    ContextMenuSpec menu{};
    addChartPartMenuEntries(d, title, &menu);
    ASSERT_TRUE(contains(menuIds(menu), cmd(ids::analysis::partShowAgain)));

    const int32_t stepsBefore = countUndoSteps(frame);
    EXPECT_EQ(handleChartPartCommand(d, title, cmd(ids::analysis::partShowAgain)), 1);
    EXPECT_TRUE(chart->groupSwitches & 0x02);
    EXPECT_EQ(gLog.diagrams, 1);
    GraphElement* whole = partOf(20000);
    ASSERT_NE(whole, nullptr) << "the group's element after the recomputation";
    EXPECT_TRUE(whole->flags & elementflag::selected);
    EXPECT_EQ(countUndoSteps(frame), stepsBefore + 1);

    // With the switch on, the menu no longer offers it.
    ContextMenuSpec after{};
    addChartPartMenuEntries(d, partOf(memberId), &after);
    EXPECT_FALSE(contains(menuIds(after), cmd(ids::analysis::partShowAgain)));

    undoStep(frame);
    EXPECT_FALSE(chart->groupSwitches & 0x02);
    EXPECT_EQ(partOf(20000), nullptr);
    redoStep(frame);
    EXPECT_TRUE(chart->groupSwitches & 0x02);
}

TEST_F(ChartPartCommands, MenuTitleShowsTheChartNameWithoutTheAutomaticMarker) {
    struct Case {
        const char* name;
        const char* title; // nullptr: the menu has no title line
    };
    const Case cases[] = {
        {"Spektrum \xC3\xBC", "Chart Spektrum \xC3\xBC"},
        {"@Bar chart", "Chart Bar chart"},
        {"@@Zwei", "Chart @Zwei"},
        {"Preis @ Menge", "Chart Preis @ Menge"},
        {"@", nullptr},
        {"", nullptr},
    };
    showChart(31);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freeMem(chart->chartName);
        chart->chartName = nullptr;
        ASSERT_EQ(cloneString(&chart->chartName, c.name, nullptr), 1);
        ContextMenuSpec menu{};
        addChartPartMenuEntries(d, addCurvePart(0x80), &menu);
        EXPECT_STREQ(menu.nameLine, c.title ? c.title : "");
        EXPECT_STREQ(chart->chartName, c.name) << "showing the name never changes it";
    }
}

} // namespace

} // namespace partcommands_test
