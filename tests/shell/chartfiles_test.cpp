// Charts on the pages of the started program: the graph window's chart
// commands reach the only chart, and a saved graph file brings its charts
// back bound to their parts, saved again byte for byte.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "chartscenario.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/kindsetup.h"
#include "framework/base/memory.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/file/usersymbol.h"
#include "graph/model/recordlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "platform/win/test.h"
#include "shell/startup.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/window/tablemenus.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "table/window/tablewindowframe.h"
#include "tests/support/messagebox_double.h"

namespace chartfiles_test {

namespace fs = std::filesystem;

namespace {

// The kind panel double: confirms, into the chosen window (null: a new one).
QplWindow* gChosenWindow = nullptr;
bool gLinkTable = false; // the panel's choice to keep the table file's name
int16_t confirmPanel(KindPanelRequest* request) {
    if (gChosenWindow) *request->windowSlot = gChosenWindow;
    if (gLinkTable && request->dataSetWord) *request->dataSetWord = 1;
    return 1;
}
constexpr KindPanelOps kPanel{.runKindPanel = confirmPanel};

constexpr int16_t kLineChartCommand = 139;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProgramCharts : public ::testing::Test {
protected:
    fs::path settings = fs::temp_directory_path() / ("qavo-parts-" + std::to_string(std::random_device{}()));
    QplWindow* table = nullptr;

    void SetUp() override {
        ::unsetenv("DISPLAY");
        fs::create_directories(settings);
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        graphPreferences().preferenceFlags |= kHintsShown;
        resetKindChoices();
        setKindPanelOps(&kPanel);
        gChosenWindow = nullptr;
        gLinkTable = false;
        table = openTableWindow("", nullptr, 0, 0);
        ASSERT_NE(table, nullptr);
        TableDocument* doc = tableDocumentOf(table);
        setCellText(doc, 0, 1, "Zeit", 0);
        setCellText(doc, 0, 2, "H\xC3\xB6he", 0);
        for (int line = 1; line <= 6; ++line) {
            setCellText(doc, line, 1, std::to_string(line).c_str(), 0);
            setCellText(doc, line, 2, std::to_string(line * line).c_str(), 0);
        }
        setColumnRole(doc, 1, 2, 0); // X
        setColumnRole(doc, 2, 1, 0); // Y
        selectCells(table, 1, 1, 6, 2, 0, 0);
        win::test::processPending();
        clearShownMessages();
    }
    void TearDown() override {
        // The document windows close without the questions about changes.
        chartscenario::closeDocumentWindows();
        setKindPanelOps(nullptr);
        endProgram();
        std::error_code ignored;
        fs::remove_all(settings, ignored);
    }
    static QplWindow* lastGraphWindow() { return chartscenario::lastWindow(chartscenario::isGraphFrame); }
    // A line chart of the table's selection in a new graph window.
    QplWindow* newLineChart() {
        tableWindowCommand(table, kLineChartCommand, 0);
        win::test::processPending();
        return lastGraphWindow();
    }
    Chart* chartAt(GraphDocument* d, int32_t i) { return static_cast<Chart*>(getArrayPtr(&d->charts, i)); }
};

TEST_F(ProgramCharts, RecalculateCommandOfTheWindowReachesTheOnlyChart) {
    QplWindow* frame = newLineChart();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    Chart* chart = chartAt(d, 0);
    // Marked as an old record: the recalculation makes it current.
    chart->version = 47;
    EXPECT_EQ(sendWindowMessage(d->viewWindow, qplmsg::command, 137, 0), 1);
    EXPECT_EQ(chart->version, 80);
    EXPECT_NE(findChartPartElement(d, chart, 20000), nullptr);
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(ProgramCharts, SavedChartsComeBackBoundAndSaveTheSameBytes) {
    // The charts name the table file they come from (a chart of an unsaved
    // table names none and is given the default name when it is read).
    TableDocument* doc = tableDocumentOf(table);
    const fs::path tablePath = settings / "MESSUNG \xC3\xBC.QTF";
    ASSERT_EQ(writeTableFile(doc, tablePath.c_str()), 1);
    std::snprintf(doc->path, sizeof doc->path, "%s", tablePath.c_str());
    gLinkTable = true;
    QplWindow* frame = newLineChart();
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    // A second chart in the same window, with a user symbol of a rectangle.
    gChosenWindow = frame;
    tableWindowCommand(table, kLineChartCommand, 0);
    win::test::processPending();
    // A chart for a chosen window waits for the click that places it.
    EXPECT_EQ(d->charts.count, 1);
    QplWindow* view = d->viewWindow;
    const win::Point at = win::test::toDesktop(view->clientHwnd, {view->client.w / 3, view->client.h / 3});
    win::test::queueMove(at);
    win::test::queueClick(at, 1);
    win::test::processPending();
    ASSERT_EQ(d->charts.count, 2);
    auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
    symbol->elements = newRecordList();
    RecordList* page = d->elements;
    d->elements = symbol->elements;
    const RectParams p{0, 0, 400, 300, &d->defaultLine, &d->defaultFill, "Symbol \x94"};
    ASSERT_NE(createElement(elementtype::rectangle, d, &p), nullptr);
    d->elements = page;
    symbol->count = 1;
    symbol->bounds = {0, 0, 401, 301};
    ASSERT_EQ(addUserSymbol(chartAt(d, 1), symbol), 1);

    const fs::path path = settings / "ZWEI.QGF";
    ASSERT_EQ(saveGraphDocument(d, path.c_str(), 0, 0), 1);
    for (StringId id : shownMessageIds()) ADD_FAILURE() << "message " << std::hex << id;
    const std::string first = readAll(path);
    ASSERT_FALSE(first.empty());
    d->modified = 0;
    destroyWindow(frame);
    win::test::processPending();

    QplWindow* reopened = openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0);
    win::test::processPending();
    ASSERT_NE(reopened, nullptr);
    GraphDocument* r = graphDocumentOf(reopened);
    ASSERT_EQ(r->charts.count, 2);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Chart* chart = chartAt(r, i);
        EXPECT_GT(chart->headerValue, 0) << "bound under a key of its own";
        GraphElement* whole = findChartPartElement(r, chart, 20000);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->type, elementtype::chartPart);
    }
    EXPECT_NE(chartAt(r, 0)->headerValue, chartAt(r, 1)->headerValue);
    EXPECT_EQ(countUserSymbols(chartAt(r, 0)), 0);
    ASSERT_EQ(countUserSymbols(chartAt(r, 1)), 1);
    EXPECT_EQ(getUserSymbol(chartAt(r, 1), 0)->count, 1);

    // Reading settles what a new chart leaves open (its data sets are
    // numbered, names it has none of are read as empty texts): the file of
    // the charts as read saves, loads and saves again byte for byte.
    fs::remove(path);
    ASSERT_EQ(saveGraphDocument(r, path.c_str(), 0, 0), 1);
    const std::string second = readAll(path);
    r->modified = 0;
    destroyWindow(reopened);
    win::test::processPending();
    QplWindow* again = openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0);
    win::test::processPending();
    ASSERT_NE(again, nullptr);
    GraphDocument* a = graphDocumentOf(again);
    ASSERT_EQ(a->charts.count, 2);
    fs::remove(path);
    ASSERT_EQ(saveGraphDocument(a, path.c_str(), 0, 0), 1);
    const std::string third = readAll(path);
    EXPECT_EQ(third.size(), second.size());
    const auto differ = std::mismatch(second.begin(), second.end(), third.begin(), third.end()).first;
    EXPECT_TRUE(differ == second.end()) << "first difference at byte " << (differ - second.begin());
    if (std::getenv("QAVO_KEEP_OUTPUT")) {
        std::ofstream(std::string(QAVO_BINARY_DIR) + "/zwei_second.qgf", std::ios::binary) << second;
        std::ofstream(std::string(QAVO_BINARY_DIR) + "/zwei_third.qgf", std::ios::binary) << third;
    }
    EXPECT_EQ(first.size() + 2, second.size()) << "one empty name more in each chart";
    EXPECT_TRUE(shownMessages().empty());
}

} // namespace

} // namespace chartfiles_test
