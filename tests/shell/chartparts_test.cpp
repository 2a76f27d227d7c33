// A computed chart's parts in the started program: the part's context menu
// opens the links dialog and recalculates after a change, a table file
// dropped on the chart becomes a further data set while one dropped beside
// it goes to the import, ungrouping a part dissolves the chart for good, and
// a saved chart whose record cannot be read again leaves its parts as plain
// groups with their members.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "chartscenario.h"
#include "chart/dialogs/linksdialog.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/kindsetup.h"
#include "framework/base/dynarray.h"
#include "framework/resources/reslib.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/model/elements/chartpartdrop.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "platform/win/menu.h"
#include "platform/win/test.h"
#include "platform/win/timer.h"
#include "resources/stringids.h"
#include "shell/programsettings.h"
#include "shell/startup.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/window/tablemenus.h"
#include "table/window/tableview.h"
#include "table/window/tableopen.h"
#include "table/window/tablewindowframe.h"
#include "tests/views/dialog_fixture.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/timerscript.h"
#include "tests/table/window/formsteps.h"

namespace chartparts_test {

namespace fs = std::filesystem;

namespace {

// The kind panel stand-in confirms the chart, linked to the table's file.
constexpr KindPanelOps kConfirmingPanel{.runKindPanel = [](KindPanelRequest* r) -> int16_t {
    if (r->dataSetWord) *r->dataSetWord = 1;
    return 1;
}};
constexpr int16_t kLineChartCommand = 139;
constexpr int16_t kOpenCommand = 24;   // main window: Open
constexpr int16_t kCloseCommand = 26;  // graph window: Close
constexpr int16_t kSaveAsCommand = 28; // graph window: Save As
constexpr int16_t kUngroupCommand = 110;

struct Seen {
    std::vector<int16_t> chartCommands;
    std::vector<std::string> imports;
};
// Global: what the program handed on during the running test.
Seen seen;

int32_t recordChartCommand(QplWindow*, int16_t command) {
    seen.chartCommands.push_back(command);
    return 1;
}
int16_t recordImport(QplWindow*, const char* path, int32_t) {
    seen.imports.push_back(fs::path(path).filename().string());
    return 1;
}

// The charts with a part selected directly, as the chart modules collect
// them.
int16_t collectMarked(GraphDocument* d, DynArray* charts) {
    for (int32_t c = 0; c < d->charts.count; ++c) {
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, c));
        for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
            const ChartPartElement* p = asChartPart(static_cast<GraphElement*>(getRecord(d->elements, i)));
            if (p && p->chartKey == chart->headerValue && (p->group.header.flags & elementflag::selected)) {
                if (!appendArrayItem(charts, &chart)) return 0;
                break;
            }
        }
    }
    return 1;
}
constexpr ChartPartOps kMarkedCharts{.collectMarkedCharts = collectMarked};

class ChartParts : public ::testing::Test {
protected:
    fs::path settings = fs::temp_directory_path() / ("qavo-parts-" + std::to_string(std::random_device{}()));
    std::string tablePath;
    QplWindow* table = nullptr;
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    Chart* chart = nullptr;
    GraphCommandOps commands{};
    GraphServiceOps services{};

    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        graphPreferences().preferenceFlags |= kHintsShown;
        setKindPanelOps(&kConfirmingPanel);
        seen = Seen{};
        commands = *getGraphCommandOps();
        commands.runChartCommand = recordChartCommand;
        setGraphCommandOps(&commands);
        services = *getGraphServiceOps();
        services.importDroppedFile = recordImport;
        setGraphServiceOps(&services);
        // The table comes from its file, which the chart's link names.
        TableDocument* doc = newTableDocument();
        ASSERT_NE(doc, nullptr);
        setCellText(doc, 0, 1, "Zeit", 0);
        setCellText(doc, 0, 2, "H\x94he", 0); // code page 850
        for (int line = 1; line <= 6; ++line) {
            setCellText(doc, line, 1, std::to_string(line).c_str(), 0);
            setCellText(doc, line, 2, std::to_string(line * line).c_str(), 0);
        }
        setColumnRole(doc, 1, 2, 0); // X
        setColumnRole(doc, 2, 1, 0); // Y
        fs::create_directories(settings);
        tablePath = (settings / "Messung \xC3\xBC.qtf").string();
        const int16_t written = writeTableFile(doc, tablePath.c_str());
        deleteTableDocument(doc);
        ASSERT_EQ(written, 1);
        table = openTableWindow(tablePath.c_str(), nullptr, 0, 0);
        ASSERT_NE(table, nullptr);
        selectCells(table, 1, 1, 6, 2, 0, 0);
        win::test::processPending();
        tableWindowCommand(table, kLineChartCommand, 0);
        win::test::processPending();
        for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
            if (w->type == qpltype::document && w->kindCode == kGraphWindowKind) frame = w;
        ASSERT_NE(frame, nullptr);
        d = graphDocumentOf(frame);
        ASSERT_EQ(d->charts.count, 1);
        chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
        ASSERT_NE(findChartPartElement(d, chart, chartpartid::wholeChart), nullptr);
        clearShownMessages();
    }
    void TearDown() override {
        // The recorder is the test program's: later tests start with no
        // message of these.
        clearShownMessages();
        setMessageAnswer(0);
        setChartPartOps(nullptr);
        // The boxes this test was shown are not the next test's.
        clearShownMessages();
        // The document windows close without the questions about changes.
        chartscenario::closeDocumentWindows();
        endProgram();
        std::error_code ignored;
        fs::remove_all(settings, ignored);
    }
    Point toView(int32_t x, int32_t y) {
        Point p{};
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, x, y, &p.x, &p.y);
        return p;
    }
    win::Point onDesktop(int32_t x, int32_t y) {
        const Point p = toView(x, y);
        QplWindow* v = d->viewWindow;
        return win::test::toDesktop(v->clientHwnd, {p.x, v->client.h - 1 - p.y});
    }
    // A page point on a drawn member of the chart (where a click finds it).
    bool pointOnChart(Point* out) {
        for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
            if (!e || isGroupType(e->type) || e->groupNumber == 0) continue;
            const Point c{e->bounds.x + e->bounds.w / 2, e->bounds.y + e->bounds.h / 2};
            if (asChartPart(hitTestTopLevel(d, c.x, c.y, 1))) {
                *out = c;
                return true;
            }
        }
        return false;
    }
    // The context gesture at the page point. While the menu is open its
    // entries are read, and the entry with the text `choose` is taken with
    // the keys (Esc when the menu has none). The texts the menu showed, with
    // "-" for a separator.
    std::vector<std::string> contextMenu(Point at, const std::string& choose) {
        std::vector<std::string> shown;
        win::registerClass("chartPartMenuScript", timerscript::scriptProc, 0, 0);
        const win::Hwnd scripter = win::createWindow({.className = "chartPartMenuScript"});
        timerscript::script = {[&] {
            const win::Hwnd menu = win::trackingMenu();
            if (!menu) return false;
            // Down from no entry highlights the first, then each next entry
            // that is not a separator.
            int32_t downs = 0;
            bool found = false;
            for (int32_t k = 0; k < win::menuItemCount(menu); ++k) {
                const auto id = static_cast<uint16_t>(win::menuItemIdAt(menu, k));
                const bool separator = (win::queryMenuItemStyle(menu, id, false) & win::mis::separator) != 0;
                shown.push_back(separator ? "-" : win::queryMenuItemText(menu, id));
                if (found || separator) continue;
                ++downs;
                found = shown.back() == choose;
            }
            if (found) {
                for (int32_t i = 0; i < downs; ++i) win::test::queueKey(win::vk::down);
                win::test::queueKey(win::vk::enter);
            } else {
                win::test::queueKey(win::vk::esc);
            }
            return true;
        }};
        timerscript::nextStep = 0;
        win::startTimer(scripter, 1, 20);
        const win::Point on = onDesktop(at.x, at.y);
        win::test::queueMove(on);
        win::test::queueClick(on, 2);
        // A key the menu passes over: the menu finds input waiting and
        // waits for the script.
        win::test::queueKey(win::vk::shift);
        win::test::processPending();
        for (int i = 0; i < 500 && (win::test::hasQueuedInput() || win::trackingMenu()); ++i)
            win::test::processPending();
        win::stopTimer(scripter, 1);
        win::destroyWindow(scripter);
        timerscript::script.clear();
        return shown;
    }
    int32_t dropAt(const std::string& path, Point at) {
        const Point p = toView(at.x, at.y);
        return sendWindowMessage(d->viewWindow, qplmsg::drop, reinterpret_cast<intptr_t>(path.c_str()),
                                 (p.x << 16) | (p.y & 0xFFFF));
    }
};

} // namespace

TEST_F(ChartParts, TheLinksEntryOpensTheLinksDialogAndAChangeRecalculates) {
    Point at{};
    ASSERT_TRUE(pointOnChart(&at));
    const std::string links = getResString(ids::analysis::partLinks);
    struct Case {
        int16_t button;
        std::vector<int16_t> commands;
    };
    for (const Case& c : {Case{linksitem::cancel, {}}, Case{linksitem::ok, {137}}}) {
        seen.chartCommands.clear();
        std::string opened;
        std::vector<std::string> shown;
        runScripted({[&](QplForm* f) {
                        opened = f->resourceName;
                        formsteps::click(f, c.button);
                    }},
                    [&] {
                        shown = contextMenu(at, links);
                        return 0;
                    });
        EXPECT_EQ(std::count(shown.begin(), shown.end(), links), 1) << "the menu of the part under the pointer";
        EXPECT_EQ(opened, "RSCLINKS");
        EXPECT_EQ(seen.chartCommands, c.commands) << "after " << c.button;
    }
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
}

TEST_F(ChartParts, ATableDroppedOnTheChartBecomesADataSetAndOneBesideItIsImported) {
    ASSERT_EQ(chartAcceptsDataFiles(d, chart->headerValue), 1) << std::hex << chart->kindFlags;
    Rect axes{};
    getChartAxisBounds(d, chart->headerValue, &axes);
    ASSERT_GT(axes.w, 0);
    const int32_t links = chart->dataStore.linkCount;
    // Beside every part: the file import has it, the chart stays.
    Rect whole{};
    whole = findChartPartElement(d, chart, chartpartid::wholeChart)->bounds;
    EXPECT_EQ(dropAt(tablePath, Point{whole.x + whole.w + 2000, whole.y + whole.h + 2000}), 1);
    EXPECT_EQ(seen.imports, std::vector<std::string>{"Messung \xC3\xBC.qtf"});
    EXPECT_EQ(chart->dataStore.linkCount, links);
    // On the axes: the chart takes the table as a further data set.
    seen.imports.clear();
    EXPECT_EQ(dropAt(tablePath, Point{axes.x + axes.w / 4, axes.y + axes.h / 4}), 1);
    EXPECT_TRUE(seen.imports.empty());
    EXPECT_EQ(chart->dataStore.linkCount, links + 1);
}

TEST_F(ChartParts, UngroupingAPartDissolvesTheChartAndClearsTheUndoList) {
    setChartPartOps(&kMarkedCharts);
    QplWindow* view = d->viewWindow;
    // The whole chart opens as a group would; the step can be undone.
    drawSelectionMarks(d, 0);
    deselectAll(d);
    selectElement(d, findChartPartElement(d, chart, chartpartid::wholeChart), 1);
    ASSERT_EQ(runGraphCommand(view, kUngroupCommand), 1);
    EXPECT_EQ(findChartPartElement(d, chart, chartpartid::wholeChart), nullptr);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(canUndoRedo(frame, 1), 1);
    EXPECT_EQ(chart->groupSwitches & 0x02, 0);
    undoStep(frame);
    ASSERT_NE(findChartPartElement(d, chart, chartpartid::wholeChart), nullptr);
    EXPECT_EQ(chart->groupSwitches & 0x02, 0x02);
    redoStep(frame);
    ASSERT_EQ(findChartPartElement(d, chart, chartpartid::wholeChart), nullptr);

    // A curve part ungrouped: the question, then no chart and no undo.
    GraphElement* curve = nullptr;
    for (int32_t i = 1; i <= countRecords(d->elements, 1) && !curve; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        const ChartPartElement* p = asChartPart(e);
        if (p && e->groupNumber == 0 && p->partId != chartpartid::wholeChart) curve = e;
    }
    ASSERT_NE(curve, nullptr);
    drawSelectionMarks(d, 0);
    deselectAll(d);
    selectElement(d, curve, 1);
    const int32_t elements = countRecords(d->elements, 1);
    setMessageAnswer(0);
    ASSERT_EQ(runGraphCommand(view, kUngroupCommand), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::dissolveChartAsk});
    EXPECT_EQ(d->charts.count, 0) << "the chart is freed with the cleared undo list";
    EXPECT_EQ(canUndoRedo(frame, 1), 0);
    EXPECT_EQ(countRecords(d->elements, 1), elements - 1);
    for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i)
        EXPECT_EQ(asChartPart(static_cast<GraphElement*>(getRecord(d->elements, i))), nullptr) << i;
    chart = nullptr;
}

TEST_F(ChartParts, AChartWhoseRecordCannotBeReadLeavesPlainGroupsWithTheirMembers) {
    // Saved as the user saves it: Save As with the name typed into the
    // file dialog.
    std::snprintf(d->saveFolder, sizeof d->saveFolder, "%s", settings.c_str());
    EXPECT_EQ(runWithFileDialogs([&] { sendWindowMessage(frame, qplmsg::command, kSaveAsCommand, 0); },
                                 {typeFileName("DIAGRAMM")}),
              1);
    const std::string path = (settings / "DIAGRAMM.qgf").string();
    ASSERT_TRUE(fs::exists(path));
    // Who holds whom in the page: each element's kind (container or not)
    // and the position of the container that holds it (0: top level).
    auto structure = [](GraphDocument* g) {
        std::vector<std::pair<bool, int32_t>> out;
        const int32_t n = countRecords(g->elements, 1);
        std::vector<int32_t> positionOf(size_t(g->elements->groupSlots) + 1, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(g->elements, i));
            if (isGroupType(e->type)) positionOf[size_t(reinterpret_cast<GroupElement*>(e)->ownGroupNumber)] = i;
        }
        for (int32_t i = 1; i <= n; ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(g->elements, i));
            out.emplace_back(isGroupType(e->type), e->groupNumber > 0 ? positionOf[size_t(e->groupNumber)] : 0);
        }
        return out;
    };
    const auto saved = structure(d);
    ASSERT_GT(std::count(saved.begin(), saved.end(), std::pair<bool, int32_t>{true, 0}), 0) << "the chart's parts";
    // The chart record's version word says a version of a newer program.
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool patched = false;
    for (size_t at = 4; at + 6 <= bytes.size();) {
        const int tag = (uint8_t(bytes[at]) << 8) | uint8_t(bytes[at + 1]);
        const size_t length = (size_t(uint8_t(bytes[at + 2])) << 24) | (size_t(uint8_t(bytes[at + 3])) << 16) |
                              (size_t(uint8_t(bytes[at + 4])) << 8) | uint8_t(bytes[at + 5]);
        if (tag == 6) {
            bytes[at + 6] = char(0);
            bytes[at + 7] = char(81);
            patched = true;
        }
        at += 6 + length;
    }
    ASSERT_TRUE(patched);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    // Closed (saved: no question), then opened again with the main
    // window's Open command.
    sendWindowMessage(frame, qplmsg::command, kCloseCommand, 0);
    win::test::processPending();
    frame = nullptr;
    d = nullptr;
    chart = nullptr;
    clearShownMessages();
    std::snprintf(programSettings.lastOpenDir, sizeof programSettings.lastOpenDir, "%s", settings.c_str());
    EXPECT_EQ(runWithFileDialogs([] { sendWindowMessage(getMainWindow(), qplmsg::command, kOpenCommand, 0); },
                                 {typeFileName("DIAGRAMM.QGF")}),
              1);
    win::test::processPending();
    QplWindow* reopened = nullptr;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (w->type == qpltype::document && w->kindCode == kGraphWindowKind) reopened = w;
    ASSERT_NE(reopened, nullptr);
    GraphDocument* g = graphDocumentOf(reopened);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->charts.count, 0);
    for (int32_t i = 1; i <= countRecords(g->elements, 1); ++i)
        EXPECT_EQ(asChartPart(static_cast<GraphElement*>(getRecord(g->elements, i))), nullptr) << i;
    EXPECT_EQ(structure(g), saved) << "every part a plain group, every member in it";
    // The user was told why the chart is gone.
    ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::chartVersionTooNew});
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"81"});
}

} // namespace chartparts_test

namespace chartparts_test {
namespace {

// The window a file is dragged from: its timer lets the button go over the
// drop point.
win::Point gReleaseAt{};
int32_t releasingSource(QplWindow* w, int32_t msg, intptr_t, intptr_t) {
    if (msg != qplmsg::timer) return 1;
    setWindowTimer(w, 0);
    win::test::queueRelease(gReleaseAt, 2);
    return 1;
}

// A page point where a click finds the part, or false.
bool pointOnPart(GraphDocument* d, GraphElement* part, Point* out) {
    const Rect b = part->bounds;
    for (int32_t sy = 1; sy < 32; ++sy)
        for (int32_t sx = 1; sx < 32; ++sx) {
            const Point p{b.x + b.w * sx / 32, b.y + b.h * sy / 32};
            if (hitTestTopLevel(d, p.x, p.y, 1) != part) continue;
            *out = p;
            return true;
        }
    return false;
}

} // namespace

// A graph file dragged from another window onto the curve through the
// window system's drag becomes the curve's picture, one undo step; undo
// takes it away. Dropped on the legend it changes nothing.
TEST_F(ChartParts, AGraphFileDraggedOntoTheCurveBecomesItsPicture) {
    GraphElement* curve = findChartPartElement(d, chart, 22);
    ASSERT_NE(curve, nullptr);
    Point at{};
    ASSERT_TRUE(pointOnPart(d, curve, &at));
    // The picture: a graph file of one filled rectangle, saved by a second
    // graph window.
    const std::string picture = (settings / "Bild \xC3\xA4.qgf").string();
    {
        QplWindow* other = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        ASSERT_NE(other, nullptr);
        GraphDocument* od = graphDocumentOf(other);
        ElementLineAttr line{{0, 0, 0, 255}, 100, linebits::pack(0, 0, 1, 1)};
        ElementFillAttr fill{};
        fill.kind = 1;
        fill.colour = {0, 160, 0, 0};
        const RectParams params{0, 0, 2000, 2000, &line, &fill, nullptr};
        ASSERT_NE(createElement(elementtype::rectangle, od, &params), nullptr);
        ASSERT_EQ(saveGraphDocument(od, picture.c_str(), 0, 0), 1);
        od->modified = 0;
        destroyWindow(other);
        win::test::processPending();
    }
    QplWindow* source =
        createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 99, "source", releasingSource, nullptr, 0);
    ASSERT_NE(source, nullptr);
    Rect client{600, 500, 150, 150};
    showWindow(source, &client);
    win::test::processPending();
    const int32_t steps = frame->undoList.count;
    gReleaseAt = onDesktop(at.x, at.y);
    win::test::pressButton(win::test::toDesktop(source->clientHwnd, {50, 50}), 2);
    win::test::queueMove(gReleaseAt);
    setWindowTimer(source, 50);
    EXPECT_EQ(startFileDrag(source, picture.c_str()), 1);
    win::test::processPending();
    destroyWindow(source);
    EXPECT_EQ(countUserSymbols(chart), 1);
    EXPECT_EQ(chart->slots[1].shapeWords[2], 1);
    EXPECT_EQ(frame->undoList.count, steps + 1);
    ASSERT_NE(peekUndoEntry(frame), nullptr);
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoSetPicture);
    EXPECT_TRUE(seen.imports.empty()) << "the file went to the curve, not to the import";
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;

    undoStep(frame);
    win::test::processPending();
    EXPECT_EQ(countUserSymbols(chart), 0);
    EXPECT_EQ(chart->slots[1].shapeWords[2], 0);

    // The legend takes no picture.
    if (GraphElement* legend = findChartPartElement(d, chart, 22001)) {
        Point onLegend{};
        if (pointOnPart(d, legend, &onLegend)) {
            const int32_t before = frame->undoList.count;
            dropAt(picture, onLegend);
            EXPECT_EQ(countUserSymbols(chart), 0);
            EXPECT_EQ(frame->undoList.count, before);
        }
    }
}

} // namespace chartparts_test
