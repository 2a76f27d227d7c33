// Offered means working, in the started program: every command a menu of
// the main window, a table window, a graph window or a chart part shows
// enabled reaches a filled operation slot, and every pipe request either
// reaches one or answers "not built" (-1). The check reads the slots from
// the command tables of the windows, the chart-part commands and the pipe
// server; a slot emptied on purpose is found. Beside it the commands whose
// slots were found empty or unfilled: statistics and histogram, open at
// start, text exchange, the colour model the views publish and the 3-D view
// of chart parts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chartscenario.h"

#include "automation/pipechartops.h"
#include "automation/pipecommands.h"
#include "automation/pipeprotocol.h"
#include "automation/pipeserver.h"
#include "chart/layout/chartkinds.h"
#include "chart/dialogs/partsymbols.h"
#include "chart/dialogs/rotateviewdialog.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/layout/curverenderers.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcreation.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartneighbourops.h"
#include "chart/model/chartpartcommands.h"
#include "chart/model/kindsetup.h"
#include "chart/render/kindrendering.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/windows/undolist.h"
#include "graph/model/file/usersymbol.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "framework/windows/windowstate.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/graphdrop.h"
#include "graph/model/elementlist.h"
#include "graph/model/recordlist.h"
#include "shell/commandline.h"
#include "shell/fileopening.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/units.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/vgc.h"
#include "platform/win/test.h"
#include "resources/stringids.h"
#include "shell/maincommands.h"
#include "shell/programsettings.h"
#include "shell/recentfilecommands.h"
#include "shell/recentfiles.h"
#include "shell/startup.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/window/tablecommandops.h"
#include "table/window/tablemenus.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "tests/views/dialog_fixture.h"
#include "tests/support/messagebox_double.h"

namespace offeredcommands_test {

namespace fs = std::filesystem;

namespace {

constexpr int16_t kStatistics = 83, kTests = 84, kHistogram = 85, kReopen = 161, kTextExchange = 166;
constexpr int16_t kColourModelCommand = 88;

// One command seen enabled: where, which.
struct Offered {
    std::string where;
    int32_t id;
    // 1 filled, 0 empty, -1 no table knows the command.
    int16_t (*reach)(int32_t id);
};

int16_t reachOfMainWindow(int32_t id) {
    const auto command = static_cast<int16_t>(id);
    if (const int16_t main = offersMainCommand(command); main >= 0) return main;
    // The recent-file commands run the list's own operations.
    if ((command >= kRecentFileItem && command < kRecentFileItem + kRecentFileCount) || command == kReopenItem ||
        command == kClearReopenMarks)
        return 1;
    return -1;
}
int16_t reachOfGraphWindow(int32_t id) {
    const int16_t own = offersGraphCommand(static_cast<int16_t>(id));
    return own >= 0 ? own : reachOfMainWindow(id);
}
int16_t reachOfTableWindow(int32_t id) {
    const int16_t own = offersTableCommand(static_cast<int16_t>(id));
    return own >= 0 ? own : reachOfMainWindow(id);
}
int16_t reachOfChartPart(int32_t id) { return offersChartPartCommand(id) ? 1 : 0; }

// The enabled commands of a window's menu, as the menu shows them.
void collectMenu(QplWindow* w, const std::string& where, int16_t (*reach)(int32_t), std::vector<Offered>* out) {
    for (int32_t i = 0; i < w->menuCommands.count; ++i) {
        const int16_t id = *static_cast<int16_t*>(getArrayItem(&w->menuCommands, i));
        if (askCommandState(w, id) & cmdstate::enabled) out->push_back({where, id, reach});
    }
}
// The enabled commands of a chart part's context menu (submenu titles are
// no commands).
void collectPartMenu(GraphDocument* d, GraphElement* part, std::vector<Offered>* out) {
    ContextMenuSpec spec{};
    addChartPartMenuEntries(d, part, &spec);
    for (int16_t i = 0; i < spec.mainCount; ++i)
        if (spec.main[i].id > 0 && spec.main[i].value >= 0)
            out->push_back({"chart part menu", spec.main[i].id, reachOfChartPart});
}

// The commands among `offered` whose operation slot is empty, one line each.
std::string emptySlots(const std::vector<Offered>& offered) {
    std::ostringstream out;
    for (const Offered& o : offered) {
        const int16_t reach = o.reach(o.id);
        if (reach == 1) continue;
        out << o.where << ": command " << o.id << (reach == 0 ? " enabled with an empty slot" : " in no command table")
            << "\n";
    }
    return out.str();
}

// The pipe requests that are neither built nor answered "not built".
std::string unbuiltPipeAnswers(QplWindow* table) {
    std::ostringstream out;
    constexpr int32_t kSession = 77;
    const int32_t handle = giveWindowToSession(table, kSession);
    for (int16_t request = 2; request <= pipecmd::last; ++request) {
        if (isPipeRequestBuilt(request)) continue;
        std::vector<uint8_t> payload(64, 0);
        std::memcpy(payload.data(), &kSession, 4); // little-endian hosts only run these tests
        std::memcpy(payload.data() + 4, &handle, 4);
        PipeCommandCall call;
        call.sessionId = kSession;
        call.payload.bytes = payload;
        dispatchPipeCommand(request, call);
        int32_t code = 0;
        if (call.reply.size() >= 4) std::memcpy(&code, call.reply.data(), 4);
        if (code != pipereply::failed) out << "pipe request " << request << " not built but answered " << code << "\n";
    }
    table->ownerTag = 0;
    return out.str();
}

int16_t statisticsDouble(Chart* scratch, int16_t) {
    scratch->owner = nullptr;
    return 1;
}
constexpr SelectionStatisticsOps kDescriptiveOnly{.computeDescriptiveStatistics = statisticsDouble};

void press(QplForm* form, int16_t item) {
    win::Hwnd h = formItemWindow(form, item);
    ASSERT_NE(h, 0u) << "item " << item;
    win::sendMessage(h, win::bm::click, 0, 0);
}

class OfferedCommands : public ::testing::Test {
protected:
    fs::path settings = fs::temp_directory_path() / ("qavo-offered-" + std::to_string(std::random_device{}()));
    QplWindow* table = nullptr;
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    Chart* chart = nullptr;

    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        graphPreferences().preferenceFlags |= kHintsShown;
        setKindPanelOps(&chartscenario::kConfirmingPanel);
        TableDocument* doc = newTableDocument();
        ASSERT_NE(doc, nullptr);
        setCellText(doc, 0, 1, "Zeit", 0);
        setCellText(doc, 0, 2, "Weg", 0);
        for (int line = 1; line <= 6; ++line) {
            setCellText(doc, line, 1, std::to_string(line).c_str(), 0);
            setCellText(doc, line, 2, std::to_string(line * line).c_str(), 0);
        }
        setColumnRole(doc, 1, 2, 0); // X
        setColumnRole(doc, 2, 1, 0); // Y
        fs::create_directories(settings);
        const std::string tablePath = (settings / "messung.qtf").string();
        const int16_t written = writeTableFile(doc, tablePath.c_str());
        deleteTableDocument(doc);
        ASSERT_EQ(written, 1);
        table = openTableWindow(tablePath.c_str(), nullptr, 0, 0);
        ASSERT_NE(table, nullptr);
        addRecentFile(table, tablePath.c_str());
        selectCells(table, 1, 1, 6, 2, 0, 0);
        win::test::processPending();
        tableWindowCommand(table, chartscenario::kLineChartCommand, 0);
        win::test::processPending();
        frame = chartscenario::lastWindow(chartscenario::isGraphFrame);
        ASSERT_NE(frame, nullptr);
        d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1);
        chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        // The graph has a file, in the recent-file list.
        const std::string graphPath = (settings / "kurve.qgf").string();
        setGraphFileName(frame, graphPath.c_str());
        ASSERT_EQ(saveGraphDocument(d, graphPath.c_str(), 0, 0), 1);
        if (findRecentFile(graphPath.c_str()) < 0) addRecentFile(frame, graphPath.c_str());
        ASSERT_GE(findRecentFile(graphPath.c_str()), 0);
        selectCells(table, 1, 1, 6, 2, 0, 0);
        win::test::processPending();
        clearShownMessages();
    }
    void TearDown() override {
        clearShownMessages();
        setMessageAnswer(0);
        setSelectionStatisticsOps(nullptr);
        chartscenario::closeDocumentWindows();
        endProgram();
        std::error_code ignored;
        fs::remove_all(settings, ignored);
    }
    GraphElement* part(int16_t partId) { return findChartPartElement(d, chart, partId); }

    // What every menu of the program shows enabled.
    std::vector<Offered> collectOffered() {
        std::vector<Offered> offered;
        collectMenu(getMainWindow(), "main window", reachOfMainWindow, &offered);
        collectMenu(table, "table window", reachOfTableWindow, &offered);
        collectMenu(frame, "graph window", reachOfGraphWindow, &offered);
        for (int16_t id : {chartpartid::wholeChart, int16_t{22}})
            if (GraphElement* p = part(id)) collectPartMenu(d, p, &offered);
        return offered;
    }
    bool partMenuEntry(int32_t id, bool* enabledOut, int16_t partId = chartpartid::wholeChart) {
        ContextMenuSpec spec{};
        addChartPartMenuEntries(d, part(partId), &spec);
        for (int16_t i = 0; i < spec.mainCount; ++i) {
            if (spec.main[i].id == id || spec.main[i].id == -id) {
                *enabledOut = spec.main[i].id > 0;
                return true;
            }
        }
        return false;
    }
};

} // namespace

// The rule itself: every enabled command of the menus reaches a filled slot,
// every pipe request is built or answers "not built".
TEST_F(OfferedCommands, EveryEnabledCommandAndPipeRequestReachesAFilledSlot) {
    const std::vector<Offered> offered = collectOffered();
    ASSERT_GT(offered.size(), 20u) << "the menus were read";
    EXPECT_EQ(emptySlots(offered), "");
    EXPECT_EQ(unbuiltPipeAnswers(table), "");
}

// The check finds a slot emptied after the menus showed its command
// enabled: one slot of each seam, through the seam's set function.
TEST_F(OfferedCommands, TheCheckReportsAnEmptiedSlot) {
    struct Case {
        const char* what;
        std::function<void()> empty;
        std::function<void()> restore;
        const char* expected;
    };
    const GraphCommandOps* graphOps = getGraphCommandOps();
    ASSERT_NE(graphOps, nullptr);
    GraphCommandOps noExport = *graphOps;
    noExport.exportGraph = nullptr;
    const ChartDialogOps* dialogs = getChartDialogOps();
    ASSERT_NE(dialogs, nullptr);
    ChartDialogOps noCurveData = *dialogs;
    noCurveData.runCurveDataTool = nullptr;
    const TableCommandOps& tableOps = getTableCommandOps();
    TableCommandOps noExchange = tableOps;
    noExchange.textExchangeSettings = nullptr;
    const Case cases[] = {
        {"graph export", [&] { setGraphCommandOps(&noExport); }, [&] { setGraphCommandOps(graphOps); },
         "graph window: command 32 enabled with an empty slot"},
        {"curve data tool", [&] { setChartDialogOps(&noCurveData); }, [&] { setChartDialogOps(dialogs); },
         "chart part menu: command"},
        {"table text exchange", [&] { setTableCommandOps(&noExchange); }, [&] { setTableCommandOps(&tableOps); },
         "table window: command 166 enabled with an empty slot"},
    };
    for (const Case& c : cases) {
        const std::vector<Offered> offered = collectOffered();
        ASSERT_EQ(emptySlots(offered), "") << c.what;
        c.empty();
        const std::string found = emptySlots(offered);
        c.restore();
        EXPECT_NE(found.find(c.expected), std::string::npos) << c.what << ": " << found;
        // Emptied before the menus are read, the command is disabled.
        c.empty();
        EXPECT_EQ(emptySlots(collectOffered()), "") << c.what;
        c.restore();
    }
    // A pipe request whose slot is emptied answers "not built".
    const PipeChartOps* pipeOps = &getPipeChartOps();
    PipeChartOps noTemplate = *pipeOps;
    noTemplate.createChartsFromTemplate = nullptr;
    EXPECT_TRUE(isPipeRequestBuilt(pipecmd::useStyleSheet));
    setPipeChartOps(&noTemplate);
    EXPECT_FALSE(isPipeRequestBuilt(pipecmd::useStyleSheet));
    EXPECT_EQ(unbuiltPipeAnswers(table), "");
    setPipeChartOps(pipeOps);
}

// Statistics, tests and histogram are offered while their computation is
// there: the program installs it; without it the commands are disabled and
// the pipe answers their requests "not built".
TEST_F(OfferedCommands, StatisticsAndHistogramFollowTheirSlots) {
    ASSERT_NE(getSelectionStatisticsOps(), nullptr);
    EXPECT_EQ(getTableCommandState(table, kStatistics), 1);
    EXPECT_EQ(getTableCommandState(table, kTests), 1);
    EXPECT_EQ(getTableCommandState(table, kHistogram), 1);
    EXPECT_TRUE(isPipeRequestBuilt(pipecmd::statistics));
    EXPECT_TRUE(isPipeRequestBuilt(pipecmd::histogram));
    const SelectionStatisticsOps* installed = getSelectionStatisticsOps();
    setSelectionStatisticsOps(nullptr);
    EXPECT_EQ(getTableCommandState(table, kStatistics), 0);
    EXPECT_EQ(getTableCommandState(table, kTests), 0);
    EXPECT_EQ(getTableCommandState(table, kHistogram), 0);
    EXPECT_FALSE(isPipeRequestBuilt(pipecmd::statistics));
    EXPECT_FALSE(isPipeRequestBuilt(pipecmd::histogram));
    EXPECT_EQ(unbuiltPipeAnswers(table), "");
    setSelectionStatisticsOps(&kDescriptiveOnly);
    EXPECT_EQ(getTableCommandState(table, kStatistics), 1);
    EXPECT_EQ(getTableCommandState(table, kTests), 0);
    EXPECT_EQ(getTableCommandState(table, kHistogram), 0);
    EXPECT_TRUE(isPipeRequestBuilt(pipecmd::statistics));
    EXPECT_FALSE(isPipeRequestBuilt(pipecmd::histogram));
    setSelectionStatisticsOps(installed);
}

// Open at start in the graph and the table window flips the file's mark in
// the recent-file list; the text exchange command edits the program's
// exchange options.
TEST_F(OfferedCommands, OpenAtStartAndTextExchangeWork) {
    const std::string graphPath = d->fileName;
    const std::string tablePath = tableDocumentOf(table)->path;
    for (const auto& [window, path] : {std::pair{frame, graphPath}, std::pair{table, tablePath}}) {
        int16_t flags = 0;
        ASSERT_EQ(getRecentFileFlags(path.c_str(), &flags), 1) << path;
        const int16_t before = flags & recentflag::reopen;
        EXPECT_TRUE(askCommandState(window, kReopen) & cmdstate::enabled) << path;
        if (window == frame)
            runGraphCommand(d->viewWindow, kReopen);
        else
            tableWindowCommand(table, kReopen, 0);
        ASSERT_EQ(getRecentFileFlags(path.c_str(), &flags), 1);
        EXPECT_NE(flags & recentflag::reopen, before) << path << ": the mark flipped";
    }
    EXPECT_EQ(getTableCommandState(table, kTextExchange), 1);
    programSettings.exchangeOptions.separator = 9;
    runScripted({[](QplForm* f) {
                     press(f, 7); // the character field
                     setFormItemText(f, 8, ";");
                 },
                 [](QplForm* f) { press(f, 14); }},
                [&] { return tableWindowCommand(table, kTextExchange, 0); });
    EXPECT_EQ(programSettings.exchangeOptions.separator, ';');
}

// The colour model of the view that handles a message becomes the program's
// current one, which the colour model command starts new documents from.
TEST_F(OfferedCommands, ViewsPublishTheirColourModel) {
    for (int16_t model : {int16_t{0}, int16_t{3}, int16_t{2}}) {
        d->viewVgc->colorModel = model;
        graphPreferences().colourModel = static_cast<int16_t>((model + 1) % 4);
        askCommandState(frame, kColourModelCommand);
        sendWindowMessage(d->viewWindow, qplmsg::commandState, kColourModelCommand, 0);
        EXPECT_EQ(graphPreferences().colourModel, model);
    }
}

// The menus of the curve and of the axis parts offer only what works; a
// curve that draws a picture offers its removal, which takes the picture
// away as one undo step of the graph window.
TEST_F(OfferedCommands, CurveAndAxisPartMenusOfferOnlyWhatWorks) {
    constexpr int16_t kXAxisPart = 1, kYAxisPart = 4, kCurve1 = 22;
    auto collect = [&] {
        std::vector<Offered> offered;
        for (int16_t id : {kXAxisPart, kYAxisPart, kCurve1}) {
            GraphElement* p = part(id);
            EXPECT_NE(p, nullptr) << "part " << id;
            if (p) collectPartMenu(d, p, &offered);
        }
        return offered;
    };
    const std::vector<Offered> plain = collect();
    EXPECT_GT(plain.size(), 3u);
    EXPECT_EQ(emptySlots(plain), "");
    const auto remove = static_cast<int32_t>(ids::analysis::partRemovePicture);
    bool enabled = false;
    EXPECT_FALSE(partMenuEntry(remove, &enabled, kCurve1)) << "no picture, nothing to remove";

    // A picture on curve 1, as a dropped file gives it.
    auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
    *symbol = UserSymbol{};
    symbol->elements = newRecordList();
    SymbolSetChange set{symbol, nullptr, -1, chart, 1, 0};
    ASSERT_EQ(commitSymbolSet(frame, &set, 0), 1);
    ASSERT_EQ(countUserSymbols(chart), 1);
    win::test::processPending();
    ASSERT_TRUE(partMenuEntry(remove, &enabled, kCurve1));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(partMenuEntry(remove, &enabled, kYAxisPart)) << "the axis has no picture";
    EXPECT_EQ(emptySlots(collect()), "");

    const int32_t steps = frame->undoList.count;
    EXPECT_EQ(handleChartPartCommand(d, part(kCurve1), remove), 1);
    win::test::processPending();
    EXPECT_EQ(countUserSymbols(chart), 0);
    EXPECT_EQ(chart->slots[1].shapeWords[2], 0);
    EXPECT_EQ(frame->undoList.count, steps + 1);
    EXPECT_FALSE(partMenuEntry(remove, &enabled, kCurve1));
    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(countUserSymbols(chart), 1);
    EXPECT_EQ(getUserSymbol(chart, 0), symbol);
    // The steps go before the chart, as when the window closes.
    clearUndoList(frame);
}

// The 3-D view item of a chart part follows its dialog's slot: the
// program's dialog is installed, and the item opens it; without the slot
// (or without the chart dialogs) the item is disabled.
TEST_F(OfferedCommands, ThreeDViewItemFollowsItsDialogSlot) {
    const ChartDialogOps* dialogs = getChartDialogOps();
    ASSERT_NE(dialogs, nullptr);
    ASSERT_NE(dialogs->editViewRotation, nullptr);
    const auto rotation = static_cast<int32_t>(ids::analysis::partViewRotation);
    bool enabled = false;
    ASSERT_TRUE(partMenuEntry(rotation, &enabled)) << "the line chart offers the 3-D view";
    EXPECT_TRUE(enabled);
    std::string opened;
    runScripted({[&](QplForm* f) {
                    opened = f->resourceName;
                    press(f, rotateitem::cancel);
                }},
                [&] { return handleChartPartCommand(d, part(chartpartid::wholeChart), rotation); });
    EXPECT_EQ(opened, "RSCROT");
    ChartDialogOps empty = *dialogs;
    empty.editViewRotation = nullptr;
    setChartDialogOps(&empty);
    ASSERT_TRUE(partMenuEntry(rotation, &enabled));
    EXPECT_FALSE(enabled);
    setChartDialogOps(nullptr);
    ASSERT_TRUE(partMenuEntry(rotation, &enabled));
    EXPECT_FALSE(enabled);
    setChartDialogOps(dialogs);
}

namespace {

// The curves a ribbon renderer was handed.
std::vector<int32_t> gRibbons;
int16_t recordRibbon(Chart*, int32_t*, int32_t curve, int16_t* legendWanted, int16_t* elementWanted) {
    gRibbons.push_back(curve);
    *legendWanted = *elementWanted = 1;
    return 1;
}

// Puts the program's curve renderers back however the test ends.
struct RenderersKept {
    const CurveRendererOps* kept = getCurveRendererOps();
    ~RenderersKept() { setCurveRendererOps(kept); }
};

} // namespace

// The ribbon chart (kind 12, the menus' second chart command) draws its
// curves as ribbons along the depth: the program's renderers draw them as
// bands, so its command is offered in the table window and in the graph
// window and the chart it makes is computed. While no renderer draws
// ribbons, the command is offered in neither, and such a chart made anyway
// (a file or a pipe may bring one) fails rather than being drawn as
// something else; with a ribbon renderer its curves reach that renderer.
TEST_F(OfferedCommands, TheRibbonChartIsOfferedWithItsRenderer) {
    constexpr int16_t kRibbonChart = 140, kRibbonKind = 12;
    RenderersKept renderers;
    ASSERT_TRUE(drawsRibbonCurves());
    EXPECT_EQ(getTableCommandState(table, chartscenario::kLineChartCommand), 1);
    EXPECT_EQ(getTableCommandState(table, kRibbonChart), 1);
    const GraphCommandOps* graphOps = getGraphCommandOps();
    ASSERT_NE(graphOps, nullptr);
    ASSERT_NE(graphOps->offersChartCommand, nullptr);
    EXPECT_TRUE(graphOps->offersChartCommand(chartscenario::kLineChartCommand));
    EXPECT_TRUE(graphOps->offersChartCommand(kRibbonChart));

    int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
    createChart(table, kRibbonKind);
    win::test::processPending();
    ASSERT_GT(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs);
    GraphDocument* made = graphDocumentOf(chartscenario::lastWindow(chartscenario::isGraphFrame));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->charts.count, 1) << "the ribbon chart was not computed";

    CurveRendererOps withoutRibbons = *renderers.kept;
    withoutRibbons.drawRibbonCurve = nullptr;
    setCurveRendererOps(&withoutRibbons);
    EXPECT_EQ(getTableCommandState(table, kRibbonChart), 0);
    EXPECT_FALSE(graphOps->offersChartCommand(kRibbonChart));
    graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
    createChart(table, kRibbonKind);
    win::test::processPending();
    if (chartscenario::countWindowsOf(chartscenario::isGraphFrame) > graphs) {
        GraphDocument* failed = graphDocumentOf(chartscenario::lastWindow(chartscenario::isGraphFrame));
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->charts.count, 0) << "a ribbon chart drawn without ribbons";
    }
    clearShownMessages();

    CurveRendererOps withRibbons = *renderers.kept;
    withRibbons.drawRibbonCurve = recordRibbon;
    setCurveRendererOps(&withRibbons);
    gRibbons.clear();
    EXPECT_EQ(getTableCommandState(table, kRibbonChart), 1);
    EXPECT_TRUE(graphOps->offersChartCommand(kRibbonChart));
    tableWindowCommand(table, kRibbonChart, 0);
    win::test::processPending();
    ASSERT_FALSE(gRibbons.empty()) << "the ribbon renderer was not asked";
    for (int32_t curve : gRibbons) EXPECT_EQ(curve, 1) << "the curve of the selection's Y column";
}

namespace {

int16_t drawNothing(Chart*) { return 1; }
int16_t drawNoPie(Chart*, int16_t, int16_t, int16_t) { return 1; }

// Puts the program's chart kind renderers back however the test ends.
struct KindRenderersKept {
    ~KindRenderersKept() { installChartKindRenderers(); }
};

} // namespace

// A chart kind whose every subtype needs a renderer that is not installed is
// not offered: an object map (kind 13, command 151) without its renderer
// could only fail. With the program's renderers the object map, the XYZ
// kind 4, whose matrix surfaces are drawn, and the pie (kind 3, command 142)
// are offered; the object map is offered once a renderer of its kind is
// there.
TEST_F(OfferedCommands, AChartKindWithoutItsRendererIsNotOffered) {
    constexpr int16_t kObjectChart = 151, kXyzChart = 147, kPieChart = 142;
    KindRenderersKept kept;
    const GraphCommandOps* graphOps = getGraphCommandOps();
    ASSERT_NE(graphOps, nullptr);
    ASSERT_NE(graphOps->offersChartCommand, nullptr);
    EXPECT_EQ(getTableCommandState(table, kObjectChart), 1);
    EXPECT_TRUE(graphOps->offersChartCommand(kObjectChart));
    static constexpr ChartKindOps kNoObjects{.renderPieChart = drawNoPie};
    setChartKindOps(&kNoObjects);
    EXPECT_EQ(getTableCommandState(table, kObjectChart), 0);
    EXPECT_FALSE(graphOps->offersChartCommand(kObjectChart));
    installChartKindRenderers();
    EXPECT_EQ(getTableCommandState(table, kXyzChart), 1);
    EXPECT_TRUE(graphOps->offersChartCommand(kXyzChart));
    EXPECT_EQ(getTableCommandState(table, kPieChart), 1);

    static constexpr ChartKindOps kObjects{.renderFileObjectChart = drawNothing};
    setChartKindOps(&kObjects);
    EXPECT_EQ(getTableCommandState(table, kObjectChart), 1);
    EXPECT_TRUE(graphOps->offersChartCommand(kObjectChart));
    EXPECT_EQ(getTableCommandState(table, kXyzChart), 0) << "no surface renderer: no XYZ chart";
}

// The chart settings command (156) is enabled only where running it opens
// something. Without a line page the line chart's settings open nothing, so
// the graph window's menu shows the command disabled; with a line page it
// is enabled and runs that page; the program's pages have one.
int gLinePages = 0;
int16_t countLinePage(QplWindow*, Chart*, int16_t) {
    ++gLinePages;
    return 0;
}
constexpr ChartSettingsPages kNoPages{};
constexpr ChartSettingsPages kLinePageOnly{.linePage = countLinePage};
struct SettingsPagesKept {
    ~SettingsPagesKept() { setChartSettingsPages(nullptr); }
};

TEST_F(OfferedCommands, TheChartSettingsCommandIsEnabledOnlyWhereItOpensAPage) {
    constexpr int16_t kSettings = 156;
    SettingsPagesKept kept;
    gLinePages = 0;
    setChartSettingsPages(&kNoPages);
    EXPECT_FALSE(askCommandState(frame, kSettings) & cmdstate::enabled) << "no page opens for the line chart";
    sendWindowMessage(d->viewWindow, qplmsg::command, kSettings, 0);
    EXPECT_EQ(gLinePages, 0);
    setChartSettingsPages(&kLinePageOnly);
    EXPECT_TRUE(askCommandState(frame, kSettings) & cmdstate::enabled);
    sendWindowMessage(d->viewWindow, qplmsg::command, kSettings, 0);
    EXPECT_EQ(gLinePages, 1);
    setChartSettingsPages(nullptr);
    EXPECT_TRUE(askCommandState(frame, kSettings) & cmdstate::enabled) << "the program's line page";
    EXPECT_EQ(emptySlots(collectOffered()), "");
}

// The graphics import in the started program: its command enabled, its
// slots filled, and a BMP reaches a graph through every caller: opened by
// name (the command line and Open), dropped on a graph view, placed by the
// chart code.
// QT_OPEN of a file the session has open already answers the same window;
// another session is refused it. A graph asked for on
// a device (a macro's QR_OPENGRAPH('/dev/urandom')) opens no window.
TEST_F(OfferedCommands, OpeningWhatIsOpenAlreadyAndWhatIsNoFile) {
    const std::string path = (settings / "Reihe.QTF").string();
    fs::create_directories(settings);
    TableDocument* doc = tableDocumentOf(table);
    ASSERT_EQ(writeTableFile(doc, path.c_str()), 1);
    const auto open = [&](int32_t session) {
        std::vector<uint8_t> payload(8, 0);
        std::memcpy(payload.data(), &session, 4); // little-endian hosts only run these tests
        payload.insert(payload.end(), path.begin(), path.end());
        payload.push_back(0);
        PipeCommandCall call;
        call.sessionId = session;
        call.payload.bytes = payload;
        dispatchPipeCommand(pipecmd::tableOpen, call);
        int32_t code = 0;
        if (call.reply.size() >= 4) std::memcpy(&code, call.reply.data(), 4);
        return code;
    };
    const int32_t first = open(77);
    ASSERT_GT(first, 0);
    EXPECT_EQ(open(77), first) << "the session's own window again";
    EXPECT_EQ(open(78), pipereply::failed) << "another session's window";
    if (QplWindow* w = findHandleWindow(first)) w->ownerTag = 0;

    clearShownMessages();
    const int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
    EXPECT_EQ(openGraphWindow("/dev/urandom", 0, 0, 1, 5, 0, 0), nullptr);
    EXPECT_EQ(openGraphWindow(settings.c_str(), 0, 0, 1, 5, 0, 0), nullptr) << "a folder";
    EXPECT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileCannotOpen});
}

TEST_F(OfferedCommands, TheGraphicsImportReachesEveryCaller) {
    constexpr int16_t kImportCommand = 31;
    const std::string bmp = (fs::path(QAVO_FIXTURES) / "io" / "graphics" / "im_rgb24.bmp").string();
    EXPECT_EQ(offersGraphCommand(kImportCommand), 1);
    EXPECT_TRUE(askCommandState(frame, kImportCommand) & cmdstate::enabled);
    const GraphCommandOps* graphOps = getGraphCommandOps();
    ASSERT_NE(graphOps, nullptr);
    EXPECT_NE(graphOps->importClipboardPicture, nullptr);
    const GraphicsImportOps* chartImport = getGraphicsImportOps();
    ASSERT_NE(chartImport, nullptr);
    ASSERT_NE(chartImport->importFileAt, nullptr);
    EXPECT_NE(chartImport->importFileIntoGraph, nullptr);
    clearShownMessages();

    const int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
    EXPECT_EQ(openChosenFile(bmp.c_str()), 1);
    win::test::processPending();
    ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs + 1);
    GraphDocument* opened = graphDocumentOf(chartscenario::lastWindow(chartscenario::isGraphFrame));
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(countRecords(opened->elements, 1), 1);
    EXPECT_EQ(static_cast<GraphElement*>(getRecord(opened->elements, 1))->type, elementtype::bitmap);
    opened->modified = 0;
    // The command line ("qavo pic.bmp") the same way.
    const char* argv[] = {"qavo", bmp.c_str()};
    processCommandLine(2, argv);
    win::test::processPending();
    ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs + 2);
    opened = graphDocumentOf(chartscenario::lastWindow(chartscenario::isGraphFrame));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(countRecords(opened->elements, 1), 1);
    opened->modified = 0;

    const int32_t before = countRecords(d->elements, 1);
    const int32_t centre = (d->viewWindow->client.w / 2 << 16) | (d->viewWindow->client.h / 2);
    EXPECT_EQ(dropOnGraphView(d->viewWindow, bmp.c_str(), centre), 1);
    EXPECT_EQ(countRecords(d->elements, 1), before + 1);
    EXPECT_EQ(chartImport->importFileAt(frame, bmp.c_str(), 27, 1, 1, 0, 0), 1);
    EXPECT_EQ(countRecords(d->elements, 1), before + 2);
    EXPECT_TRUE(shownMessages().empty());
}

// A TIFF picture reaches a graph the same ways; a picture file its reader
// recognised and refused, damaged or not taken, is reported once at most
// and never handed to the tables, whether chosen in Open or named on the
// command line.
TEST_F(OfferedCommands, TiffPicturesOpenAndRefusedPicturesStayOutOfTheTables) {
    const fs::path tiff = fs::path(QAVO_FIXTURES) / "io" / "graphics" / "tiff";
    const std::string picture = (tiff / "pal8_lzw_r1.tif").string();
    const int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
    clearShownMessages();
    EXPECT_EQ(openChosenFile(picture.c_str()), 1);
    win::test::processPending();
    ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs + 1);
    GraphDocument* opened = graphDocumentOf(chartscenario::lastWindow(chartscenario::isGraphFrame));
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(countRecords(opened->elements, 1), 1);
    EXPECT_EQ(static_cast<GraphElement*>(getRecord(opened->elements, 1))->type, elementtype::bitmap);
    opened->modified = 0;
    const int32_t before = countRecords(d->elements, 1);
    EXPECT_EQ(getGraphicsImportOps()->importFileAt(frame, picture.c_str(), 28, 1, 1, 0, 0), 1);
    EXPECT_EQ(countRecords(d->elements, 1), before + 1);
    EXPECT_TRUE(shownMessages().empty());

    struct Case {
        std::string path;
        std::vector<StringId> messages;
    };
    const Case cases[] = {
        {(fs::path(QAVO_FIXTURES) / "io" / "graphics" / "truncated.bmp").string(), {ids::graph::fileDamaged}},
        {(tiff / "stripoffpast.tif").string(), {ids::graph::fileDamaged}},
        {(tiff / "refuse_g4.tif").string(), {ids::tiffimport::cannotImport}},
        {(tiff / "lzwnoclear.tif").string(), {ids::tiffimport::cannotImport}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const int32_t graphsBefore = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
        const int32_t tables = chartscenario::countWindowsOf(chartscenario::isTableWindow);
        clearShownMessages();
        EXPECT_EQ(openChosenFile(c.path.c_str()), 0);
        win::test::processPending();
        EXPECT_EQ(shownMessageIds(), c.messages) << "Open";
        const char* argv[] = {"qavo", c.path.c_str()};
        clearShownMessages();
        processCommandLine(2, argv);
        win::test::processPending();
        EXPECT_EQ(shownMessageIds(), c.messages) << "command line";
        EXPECT_EQ(chartscenario::countWindowsOf(chartscenario::isTableWindow), tables);
        EXPECT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphsBefore);
    }
}

// A chart of kind 13 imports its object file into the new graph with the
// picture's own size, its top-left corner 1.5 cm right and 4 cm up on the
// page.
std::string& objectFile() {
    static std::string path;
    return path;
}
int16_t chooseObjectFile(KindPanelRequest* request) {
    if (request->objectPath) std::snprintf(request->objectPath, 1026, "%s", objectFile().c_str());
    return 1;
}
constexpr KindPanelOps kObjectPanel{.runKindPanel = chooseObjectFile};

TEST_F(OfferedCommands, AnObjectChartPutsItsPictureAtItsPlace) {
    constexpr int16_t kObjectKind = 13;
    objectFile() = (fs::path(QAVO_FIXTURES) / "io" / "graphics" / "im_rgb24.bmp").string();
    setKindPanelOps(&kObjectPanel);
    clearShownMessages();
    const int32_t graphs = chartscenario::countWindowsOf(chartscenario::isGraphFrame);
    createChart(table, kObjectKind);
    win::test::processPending();
    setKindPanelOps(&chartscenario::kConfirmingPanel);
    ASSERT_EQ(chartscenario::countWindowsOf(chartscenario::isGraphFrame), graphs + 1);
    GraphDocument* made = graphDocumentOf(chartscenario::lastWindow(chartscenario::isGraphFrame));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->viewVgc, nullptr);
    std::vector<const GraphElement*> pictures;
    for (int32_t i = 1; i <= countRecords(made->elements, 0); ++i) {
        const auto* e = static_cast<const GraphElement*>(getRecord(made->elements, i));
        if (e && !isRecordDeleted(e) && e->type == elementtype::bitmap) pictures.push_back(e);
    }
    ASSERT_EQ(pictures.size(), 1u);
    Point place{};
    cmPointToUnits(made->viewVgc, 1.5, 4.0, &place.x, &place.y);
    EXPECT_EQ(pictures[0]->bounds.x, place.x);
    EXPECT_EQ(pictures[0]->bounds.y, place.y);
    EXPECT_GT(pictures[0]->bounds.w, 0);
    // The file was read: no message names it.
    const std::vector<StringId> shown = shownMessageIds();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ids::graph::fileCannotOpen), 0);
    made->modified = 0;
}

} // namespace offeredcommands_test
