// The chart-part operations the program installs, on charts computed into a
// graph window: the rescale plan and step with their undo, the graph
// window's chart commands on the selected or the only chart, and the
// recalculate command.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/3d/chartcompute.h"
#include "chart/3d/chartemission.h"
#include "chart/3d/chartpartclassfill.h"
#include "chart/3d/chartpartfill.h"
#include "chart/dialogs/partdispatch.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/dialogs/wholechartchange.h"
#include "chart/model/chart.h"
#include "chart/model/chartcommands.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartkey.h"
#include "chart/model/chartpartcommands.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartrescale.h"
#include "chart/model/kindsetup.h"
#include "computed_chart.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/toolselect.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/chartpartclassops.h"
#include "resources/stringids.h"
#include "graph/model/elements/chartpartelement.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/messagebox_double.h"

namespace chartpartops_test {

namespace {

constexpr GraphServiceOps kEmittingServices{.chartOutputToElements = emitChartOutput};

// What the doubles saw.
struct Log {
    int diagrams = 0;
    std::vector<Chart*> titleDialogs;
    int16_t titleAnswer = 0;
};
// Global: the log of the running test, reached by the doubles.
Log gLog;

int16_t countingDiagram(QplWindow* window, Chart* chart, ColumnTypeCounts* counts) {
    ++gLog.diagrams;
    return programChartComputeOps()->makeDiagram(window, chart, counts);
}
int16_t titleDialog(QplWindow*, Chart* chart, int16_t titleId) {
    EXPECT_EQ(titleId, 20001);
    gLog.titleDialogs.push_back(chart);
    return gLog.titleAnswer;
}
constexpr ChartDialogOps kDialogs{.editChartTitle = titleDialog};
constexpr GraphCommandOps kChartCommands{.runChartCommand = runChartCommand};

class ProgramChartParts : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        gLog = {};
        setGraphServiceOps(&kEmittingServices);
        ops = *programChartComputeOps();
        ops.makeDiagram = countingDiagram;
        setChartComputeOps(&ops);
        installChartPartOps();
        setChartDialogOps(&kDialogs);
        setGraphCommandOps(&kChartCommands);
        savedImmediate = immediateRecalculation;
        immediateRecalculation = 1;
        clearShownMessages();
    }
    void TearDown() override {
        immediateRecalculation = savedImmediate;
        for (auto& f : fixtures) removeChartFromGraph(frame, f->chart());
        fixtures.clear();
        setGraphCommandOps(nullptr);
        setChartDialogOps(nullptr);
        setChartPartOps(nullptr);
        setChartComputeOps(nullptr);
        setGraphServiceOps(nullptr);
        EditingTest::TearDown();
    }
    // A routine chart computed into the window with all its part groups.
    Chart* showChart() {
        fixtures.push_back(std::make_unique<ComputedChart>("diagram-both-y", frame));
        EXPECT_TRUE(fixtures.back()->computed());
        Chart* chart = fixtures.back()->chart();
        EXPECT_EQ(addChartToGraph(frame, chart), 1);
        chart->groupSwitches = 31;
        updateCharts(frame, chart, nullptr, nullptr, 1);
        gLog.diagrams = 0;
        return chart;
    }
    GraphElement* partOf(Chart* chart, int16_t id) { return findChartPartElement(d, chart, id); }
    // Every element inside the part (members of members too) has lost 0x02.
    bool membersUnmarked(GraphElement* part) {
        const int16_t own = reinterpret_cast<GroupElement*>(part)->ownGroupNumber;
        for (int32_t i = 1; i <= count(); ++i)
            if (at(i)->groupNumber == own && (at(i)->flags & elementflag::memberSelected)) return false;
        return true;
    }

    ChartComputeOps ops{};
    std::vector<std::unique_ptr<ComputedChart>> fixtures;
    int16_t savedImmediate = 0;
};

TEST_F(ProgramChartParts, ResizeWithoutAChangeOfSizePlansNothing) {
    Chart* chart = showChart();
    GraphElement* whole = partOf(chart, 20000);
    ASSERT_NE(whole, nullptr);
    setElementSelected(d, whole, 1);
    const Rect from = whole->bounds;
    // Moved, same size: nothing to plan, the part stays selected.
    EXPECT_EQ(planChartRescale(d, from, Rect{from.x + 500, from.y - 300, from.w, from.h}, 0), nullptr);
    EXPECT_NE(whole->flags & elementflag::selected, 0);
    // Another size plans the part.
    void* plan = planChartRescale(d, from, Rect{from.x, from.y, from.w * 2, from.h}, 0);
    ASSERT_NE(plan, nullptr);
    const auto* r = static_cast<const ChartRescale*>(plan);
    ASSERT_EQ(r->entries.count, 1);
    const auto* entry = static_cast<const RescaleEntry*>(getArrayItem(&r->entries, 0));
    EXPECT_EQ(entry->chart, chart);
    EXPECT_EQ(entry->partId, 20000);
    EXPECT_EQ(r->undoSize, 68);
    freeChartRescale(plan);
}

TEST_F(ProgramChartParts, PlannedPartIsOutOfTheSelectionUntilTheRescaleSelectsItAgain) {
    Chart* chart = showChart();
    GraphElement* whole = partOf(chart, 20000);
    ASSERT_NE(whole, nullptr);
    selectElement(d, whole, 1);
    ASSERT_FALSE(membersUnmarked(whole));
    const Rect from{whole->bounds.x, whole->bounds.y, 1001, 1001};
    const double ratio = chart->renderRatio;
    const int32_t steps = countUndoSteps(frame);

    void* plan = planChartRescale(d, from, Rect{from.x, from.y, 2001, 1001}, 0);
    ASSERT_NE(plan, nullptr);
    // The element transform that runs now finds neither the part nor its
    // members selected: the chart alone scales them.
    EXPECT_EQ(whole->flags & (elementflag::selected | elementflag::memberSelected), 0);
    EXPECT_EQ(d->selectedCount, 0);
    EXPECT_TRUE(membersUnmarked(whole));

    applyChartRescale(d, plan);
    freeChartRescale(plan);
    EXPECT_DOUBLE_EQ(chart->renderRatio, ratio * 2);
    EXPECT_EQ(gLog.diagrams, 1);
    GraphElement* rebuilt = partOf(chart, 20000);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt->flags & elementflag::selected, 0);
    EXPECT_EQ(d->selectedCount, 1);
    ASSERT_EQ(countUndoSteps(frame), steps + 1);

    undoStep(frame);
    EXPECT_NEAR(chart->renderRatio, ratio, 1e-9);
    redoStep(frame);
    EXPECT_NEAR(chart->renderRatio, ratio * 2, 1e-9);
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(ProgramChartParts, NegativeTargetSizeIsMadePositive) {
    Chart* chart = showChart();
    GraphElement* whole = partOf(chart, 20000);
    ASSERT_NE(whole, nullptr);
    setElementSelected(d, whole, 1);
    const double ratio = chart->renderRatio;
    // Flipped in x: the far edge stays, the chart grows twice as wide.
    void* plan = planChartRescale(d, Rect{0, 0, 1001, 1001}, Rect{5000, 0, -2001, 1001}, 0);
    ASSERT_NE(plan, nullptr);
    applyChartRescale(d, plan);
    freeChartRescale(plan);
    EXPECT_DOUBLE_EQ(chart->renderRatio, ratio * 2);
}

TEST_F(ProgramChartParts, ChartCommandActsOnTheSelectedOrTheOnlyChart) {
    const struct {
        const char* name;
        int charts;
        int selectedChart; // -1: nothing selected
        int32_t result;
        int dialogFor; // -1: the dialog does not open
    } cases[] = {
        {"the only chart", 1, -1, 1, 0},
        {"two charts, none selected", 2, -1, 0, -1},
        {"two charts, the second selected", 2, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& f : fixtures) removeChartFromGraph(frame, f->chart());
        fixtures.clear();
        deselectAll(d);
        gLog = {};
        std::vector<Chart*> charts;
        for (int i = 0; i < c.charts; ++i) charts.push_back(showChart());
        if (c.selectedChart >= 0) setElementSelected(d, partOf(charts[size_t(c.selectedChart)], 20001), 1);
        EXPECT_EQ(sendWindowMessage(v, qplmsg::command, 153, 0), c.result);
        if (c.dialogFor < 0) {
            EXPECT_TRUE(gLog.titleDialogs.empty());
        } else {
            EXPECT_EQ(gLog.titleDialogs, std::vector<Chart*>{charts[size_t(c.dialogFor)]});
        }
        // The dialog changed nothing: nothing is recalculated.
        EXPECT_EQ(gLog.diagrams, 0);
    }
}

TEST_F(ProgramChartParts, ChangedChartIsRecalculatedAndCommand144ChangesNothing) {
    Chart* chart = showChart();
    gLog.titleAnswer = 1;
    EXPECT_EQ(runChartCommand(v, 153), 1);
    EXPECT_EQ(gLog.diagrams, 1);
    // The Recalc box off: the changed chart is recalculated all the same.
    immediateRecalculation = 0;
    EXPECT_EQ(runChartCommand(v, 153), 1);
    EXPECT_EQ(gLog.diagrams, 2);
    immediateRecalculation = 1;

    const int16_t kind = chart->kind;
    const int32_t steps = countUndoSteps(frame);
    gLog = {};
    EXPECT_EQ(runChartCommand(v, 144), 1);
    EXPECT_EQ(chart->kind, kind);
    EXPECT_EQ(gLog.diagrams, 0);
    EXPECT_TRUE(gLog.titleDialogs.empty());
    EXPECT_EQ(countUndoSteps(frame), steps);
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(ProgramChartParts, RecalculateTakesTheSelectedChartsOrAll) {
    Chart* first = showChart();
    showChart();
    EXPECT_EQ(runChartCommand(v, 137), 1);
    EXPECT_EQ(gLog.diagrams, 2);
    gLog = {};
    setElementSelected(d, partOf(first, 20000), 1);
    EXPECT_EQ(runChartCommand(v, 137), 1);
    EXPECT_EQ(gLog.diagrams, 1);
}

TEST_F(ProgramChartParts, ResultsTableCommandFlagsTheChartAndEveryCurve) {
    Chart* chart = showChart();
    immediateRecalculation = 0;
    EXPECT_EQ(runChartCommand(v, 158), 1);
    EXPECT_NE(chart->stateFlags & chartstate::resultsToTable, 0u);
    EXPECT_NE(chart->templateCurve.options5 & 0x1000000u, 0u);
    EXPECT_NE(chart->slots[1].options5 & 0x1000000u, 0u);
    EXPECT_NE(chart->slots[32].options5 & 0x1000000u, 0u);
    EXPECT_EQ(chart->slots[0].options5 & 0x1000000u, 0u);
}

// The settings command (156) is enabled exactly when running it opens
// something: a filled page slot for the chart's family, or the kind panel a
// route bit reopens. With a table of empty slots in place of the program's
// pages, a chart whose settings are a page offers nothing.
std::string gSettingsOpened; // the page or "panel" the command opened
template <char... Name>
int16_t settingsPage(QplWindow*, Chart*, int16_t) {
    static constexpr char name[] = {Name..., '\0'};
    gSettingsOpened = name;
    return 0;
}
constexpr ChartSettingsPages kEveryPage{
    .linePage = settingsPage<'l', 'i', 'n', 'e'>,
    .barPage = settingsPage<'b', 'a', 'r'>,
    .lineVariantPage = settingsPage<'v', 'a', 'r'>,
    .specialPage5 = settingsPage<'s', '5'>,
    .specialPage4 = settingsPage<'s', '4'>,
    .specialPage7 = settingsPage<'s', '7'>,
    .specialPage6 = settingsPage<'s', '6'>,
    .areaPage = settingsPage<'a', 'r', 'e', 'a'>,
    .surfaceNotebook = settingsPage<'n', '1'>,
    .surfaceGridPage = settingsPage<'g', 'r', 'i', 'd'>,
    .surfaceSecondNotebook = settingsPage<'n', '2'>,
    .piePage = settingsPage<'p', 'i', 'e'>,
    .tablePage = settingsPage<'t', 'a', 'b', 'l', 'e'>,
};
constexpr ChartSettingsPages kNoPages{};
int16_t cancelledKindPanel(KindPanelRequest*) {
    gSettingsOpened = "panel";
    return 0;
}
constexpr KindPanelOps kCancelledKindPanel{.runKindPanel = cancelledKindPanel};
constexpr ChartDialogOps kSettingsDialogs{.editChartElement = editChartElement,
                                          .offersChartElement = offersChartElement,
                                          .beginChartChange = beginKindChange,
                                          .commitChartChange = commitKindChange,
                                          .editCurveProperties = editChartSettings,
                                          .offersCurveProperties = offersChartSettings};
constexpr GraphCommandOps kSettingsCommands{.runChartCommand = runChartCommand,
                                            .offersChartCommand = offersChartCommand,
                                            .chartCommandApplies = chartCommandApplies};

// The curve part's "Curve" entry decides by the same routine: enabled
// exactly when choosing it opens the page or panel the command opens.
TEST_F(ProgramChartParts, TheSettingsCommandIsEnabledExactlyWhenAPageOrPanelOpens) {
    constexpr int16_t kSettings = 156;
    struct Case {
        int16_t kind, subtype;
        uint32_t kindFlags; // set after the kind's rules (the table chart's route)
        bool pages;         // every page slot filled
        bool panel;         // a kind panel installed
        const char* opens;  // "" when the command is disabled
    };
    const Case cases[] = {
        {1, 1, 0, false, true, ""},       {1, 1, 0, true, true, "line"},   {2, 1, 0, false, true, ""},
        {2, 1, 0, true, true, "bar"},     {3, 3, 0, false, true, ""},      {3, 3, 0, true, true, "pie"},
        {12, 1, 0, true, false, "var"},   {6, 1, 0, true, false, "s5"},    {6, 7, 0, true, false, "s6"},
        {6, 10, 0, true, false, "s7"},    {4, 5, 0, true, false, "area"},  {4, 9, 0, false, true, ""},
        {4, 9, 0, true, true, "n1"},      {4, 13, 0, true, true, "grid"},  {13, 1, 0, false, true, ""},
        {13, 1, 0, true, true, "n2"},     {5, 0, 0x200, false, true, ""},  {5, 0, 0x200, true, true, "table"},
        {4, 1, 0, false, true, "panel"},  {4, 1, 0, false, false, ""},     {11, 1, 0, false, true, "panel"},
        {11, 2, 0, false, true, "panel"}, {6, 9, 0, false, true, "panel"}, {11, 0, 0, true, true, ""},
    };
    Chart* chart = showChart();
    setChartDialogOps(&kSettingsDialogs);
    setGraphCommandOps(&kSettingsCommands);
    // Curve 1 as a part with the settings bit.
    const ChartPartParams params{chartKey(chart), 0x80, partid::firstCurve, 3, -partid::firstCurve, ""};
    GraphElement* curve = createElement(elementtype::chartPart, d, &params);
    ASSERT_NE(curve, nullptr);
    const auto curveEntry = static_cast<int32_t>(ids::analysis::partCurve);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << "." << c.subtype << (c.pages ? " pages" : "")
                                        << (c.panel ? " panel" : ""));
        chart->kind = c.kind;
        chart->subtype = c.subtype;
        chart->kindFlags = 0;
        chart->previousKindFlags = ~0u;
        if (c.kind == 5) { // the table chart: no family, its route bit
            chart->templateCurve.options5 &= ~settingsbit::familyMask;
            for (ChartCurve& slot : chart->slots) slot.options5 &= ~settingsbit::familyMask;
        } else {
            ASSERT_EQ(deriveKindFlags(chart), 1);
        }
        chart->kindFlags |= c.kindFlags;
        setChartSettingsPages(c.pages ? &kEveryPage : &kNoPages);
        setKindPanelOps(c.panel ? &kCancelledKindPanel : nullptr);
        const bool enabled = (queryGraphCommand(v, kSettings) & cmdstate::enabled) != 0;
        EXPECT_EQ(enabled, *c.opens != 0);
        gSettingsOpened.clear();
        runChartCommand(v, kSettings);
        EXPECT_EQ(gSettingsOpened, c.opens);

        ContextMenuSpec menu{};
        addChartPartMenuEntries(d, curve, &menu);
        int32_t shown = 0;
        for (int16_t i = 0; i < menu.mainCount; ++i)
            if (menu.main[i].id == curveEntry || menu.main[i].id == -curveEntry) shown = menu.main[i].id;
        EXPECT_EQ(shown, *c.opens ? curveEntry : -curveEntry) << "the curve entry";
        gSettingsOpened.clear();
        handleChartPartCommand(d, curve, curveEntry);
        EXPECT_EQ(gSettingsOpened, c.opens) << "the curve entry";
    }
    setChartSettingsPages(nullptr);
    setKindPanelOps(nullptr);
}

// Global: the charts the lettering double saw.
std::vector<Chart*> gLetteringOpened;
int16_t countLettering(QplWindow*, Chart* chart) {
    gLetteringOpened.push_back(chart);
    return 0;
}
constexpr ChartDialogOps kLetteringDialogs{.editChartLettering = countLettering};
constexpr GraphCommandOps kLetteringCommands{.runChartCommand = runChartCommand,
                                             .offersChartCommand = offersChartCommand};

// The lettering command: offered for tables and area charts only when both
// option bytes of the chart have bit 0x04, never for profiles, for the
// other kinds always; never without its dialog. The legend's arrangements
// (0x80 below the chart, 0x100 beside it) share the word but not those
// bits: changing them never switches the command. A double click on the
// legend or the result box opens the dialog too.
TEST_F(ProgramChartParts, TheLetteringCommandFollowsTheKindAndTheOptionBytes) {
    constexpr int16_t kLettering = 154;
    struct Case {
        int16_t kind;
        uint32_t optionBits; // the low half of the legend box's flag word
        bool dialog;
        bool enabled;
    };
    const Case cases[] = {
        {1, 0, true, true},       {2, 0, true, true},        {7, 0x0404, true, false}, {5, 0x0404, true, true},
        {5, 0x0004, true, false}, {5, 0x0400, true, false},  {4, 0x0404, true, true},  {4, 0, true, false},
        {1, 0, false, false},     {4, 0x0404, false, false}, {5, 0x0484, true, true},  {5, 0x0504, true, true},
        {4, 0x0484, true, true},  {4, 0x0584, true, true},   {5, 0x0180, true, false}, {4, 0x0100, true, false},
    };
    Chart* chart = showChart();
    setGraphCommandOps(&kLetteringCommands);
    const int32_t kept = chart->valueBoxes[0].value1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " bits " << std::hex << c.optionBits
                                        << (c.dialog ? "" : " no dialog"));
        setChartDialogOps(c.dialog ? &kLetteringDialogs : nullptr);
        chart->kind = c.kind;
        chart->valueBoxes[0].value1 = static_cast<int32_t>((static_cast<uint32_t>(kept) & ~0xFFFFu) | c.optionBits);
        EXPECT_EQ((queryGraphCommand(v, kLettering) & cmdstate::enabled) != 0, c.enabled);
    }
    chart->kind = 1;
    chart->valueBoxes[0].value1 = kept;
    setChartDialogOps(&kLetteringDialogs);
    gLetteringOpened.clear();
    runChartCommand(v, kLettering);
    EXPECT_EQ(gLetteringOpened, std::vector<Chart*>{chart});
    installChartPartClass();
    for (int16_t id : {22001, 23001}) {
        SCOPED_TRACE(id);
        const ChartPartParams params{chartKey(chart), 0, id, 2, static_cast<int16_t>(-id), ""};
        GraphElement* part = createElement(elementtype::chartPart, d, &params);
        ASSERT_NE(part, nullptr);
        gLetteringOpened.clear();
        editElementProperties(d, part, 0);
        EXPECT_EQ(gLetteringOpened, std::vector<Chart*>{chart});
    }
    setChartPartClassOps(nullptr);
}

} // namespace

} // namespace chartpartops_test
