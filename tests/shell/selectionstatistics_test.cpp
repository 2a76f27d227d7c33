// The statistics of a table selection in the started program: a QTF opened
// in a table window, two columns selected, the statistics, the two-sample
// tests and the histogram commands of the table window, each result against
// its golden file (the cells of the result table, the report's text); the
// same requests of a pipe client, whose window shows no form or panel.
// QAVO_UPDATE_GOLDEN=1 rewrites the golden files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "automation/pipecommands.h"
#include "automation/pipeprotocol.h"
#include "automation/pipeserver.h"
#include "chartscenario.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/element.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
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
#include "tests/table/window/formsteps.h"

namespace selectionstatistics_shell_test {
namespace fs = std::filesystem;
namespace {

constexpr int16_t kStatisticsCommand = 83, kTestsCommand = 84, kHistogramCommand = 85;

// The cells of a table window's used area, one line of tab-separated texts
// each.
std::string dumpTable(QplWindow* window) {
    const TableDocument* doc = tableDocumentOf(window);
    std::ostringstream out;
    for (int32_t line = 0; line < usedLineCount(doc); ++line) {
        for (int32_t column = 0; column < usedColumnCount(doc); ++column)
            out << (column ? "\t" : "") << getCellText(doc, line, column);
        out << "\n";
    }
    return out.str();
}

std::vector<std::string> textsOf(QplWindow* frame) {
    std::vector<std::string> out;
    GraphDocument* d = graphDocumentOf(frame);
    for (int32_t i = 1; d && i <= countRecords(d->elements, 0); ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->type != elementtype::text) continue;
        const auto* t = reinterpret_cast<const TextElement*>(e);
        out.emplace_back(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
    }
    return out;
}

// Compares with the golden file of the fixtures (rewritten under
// QAVO_UPDATE_GOLDEN).
void expectGolden(const std::string& actual, const std::string& name) {
    const std::string path = std::string(QAVO_FIXTURES) + "/analysis/" + name;
    if (std::getenv("QAVO_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::ostringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(actual, golden.str()) << name;
}

// The document windows of the kind, in the order of the window list.
std::vector<QplWindow*> windowsOfKind(int16_t kind) {
    std::vector<QplWindow*> out;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (w->type == qpltype::document && w->kindCode == kind) out.push_back(w);
    return out;
}

// Runs the command with one step ready for a dialog that should not come:
// the step cancels it. Whether a dialog came.
bool commandShowedADialog(QplWindow* table, int16_t id) {
    if (!win::classProc("qavo-test-script")) win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
    DialogScript script;
    script.steps = {[](QplForm* f) { formsteps::click(f, 3); }};
    script.ticker = win::createWindow({.className = "qavo-test-script"});
    currentScript() = &script;
    win::startTimer(script.ticker, 1, 2);
    tableWindowCommand(table, id, 0);
    win::stopTimer(script.ticker, 1);
    win::destroyWindow(script.ticker);
    currentScript() = nullptr;
    win::test::processPending();
    return script.next > 0;
}

class SelectionStatisticsInProgram : public ::testing::Test {
protected:
    fs::path settings = fs::temp_directory_path() / ("qavo-selstat-" + std::to_string(std::random_device{}()));
    QplWindow* table = nullptr;

    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        graphPreferences().preferenceFlags |= kHintsShown;
        fs::create_directories(settings);
        // The QTF: two paired samples of 30 values, named in line 0.
        TableDocument* doc = newTableDocument();
        ASSERT_NE(doc, nullptr);
        setCellText(doc, 0, 1, "Gewicht vor", 0);
        setCellText(doc, 0, 2, "Gewicht nach \x84", 0);
        std::ifstream in(std::string(QAVO_FIXTURES) + "/analysis/two_samples.txt");
        int32_t line = 0;
        for (std::string text; std::getline(in, text);) {
            if (text.empty() || text[0] == '#') continue;
            std::istringstream words(text);
            std::string a, b;
            words >> a >> b;
            ++line;
            setCellText(doc, line, 1, a.c_str(), 0);
            setCellText(doc, line, 2, b.c_str(), 0);
        }
        ASSERT_EQ(line, 30);
        const std::string path = (settings / "samples.qtf").string();
        const int16_t written = writeTableFile(doc, path.c_str());
        deleteTableDocument(doc);
        ASSERT_EQ(written, 1);
        table = openTableWindow(path.c_str(), nullptr, 0, 0);
        ASSERT_NE(table, nullptr);
        selectCells(table, 1, 1, 30, 2, 0, 0);
        win::test::processPending();
        clearShownMessages();
    }
    void TearDown() override {
        clearShownMessages();
        setMessageAnswer(0);
        chartscenario::closeDocumentWindows();
        endProgram();
        std::error_code ignored;
        fs::remove_all(settings, ignored);
    }
    // The table window's command with the steps played into its dialog.
    void command(int16_t id, std::vector<std::function<void(QplForm*)>> steps) {
        runScripted(std::move(steps), [&] {
            tableWindowCommand(table, id, 0);
            return 0;
        });
        win::test::processPending();
    }
};

// Commands 83, 84 and 85 of the table window: a statistics table window, a
// graph window with the test report, a histogram table window.
TEST_F(SelectionStatisticsInProgram, CommandsOfTheTableWindow) {
    const size_t tables = windowsOfKind(kTableWindowKind).size();
    command(kStatisticsCommand, {});
    auto tableWindows = windowsOfKind(kTableWindowKind);
    ASSERT_EQ(tableWindows.size(), tables + 1);
    QplWindow* statistics = nextTableWindow(nullptr);
    for (QplWindow* w : tableWindows)
        if (w != table && tableDocumentOf(w)) statistics = w;
    expectGolden(dumpTable(statistics), "selection_statistics_golden.txt");
    // The source table is as it was.
    EXPECT_EQ(getCellText(tableDocumentOf(table), 1, 1), std::string("11.173"));

    const size_t graphs = windowsOfKind(kGraphWindowKind).size();
    command(kTestsCommand, {[](QplForm* f) { formsteps::click(f, 26); }, [](QplForm* f) { formsteps::click(f, 27); },
                            [](QplForm* f) { formsteps::click(f, 2); }});
    const auto graphWindows = windowsOfKind(kGraphWindowKind);
    ASSERT_EQ(graphWindows.size(), graphs + 1);
    const auto texts = textsOf(graphWindows.back());
    ASSERT_EQ(texts.size(), 1u);
    expectGolden(texts[0], "selection_tests_golden.txt");

    command(kHistogramCommand, {[](QplForm* f) { formsteps::click(f, 8); }});
    QplWindow* histogram = nullptr;
    for (QplWindow* w : windowsOfKind(kTableWindowKind))
        if (w != table && w != statistics && tableDocumentOf(w)) histogram = w;
    ASSERT_NE(histogram, nullptr);
    expectGolden(dumpTable(histogram), "selection_histogram_golden.txt");
    EXPECT_TRUE(shownMessageIds().empty());
}

// A pipe client's statistics and histogram requests answer the result
// window's handle, given to the session; its table window gets the
// histogram without the form and the tests without the panel.
TEST_F(SelectionStatisticsInProgram, RequestsOfAPipeClient) {
    constexpr int32_t kSession = 41;
    const int32_t handle = giveWindowToSession(table, kSession);
    for (int16_t request : {pipecmd::statistics, pipecmd::histogram}) {
        std::vector<uint8_t> payload(8, 0);
        std::memcpy(payload.data(), &kSession, 4);
        std::memcpy(payload.data() + 4, &handle, 4);
        PipeCommandCall call;
        call.sessionId = kSession;
        call.payload.bytes = payload;
        dispatchPipeCommand(request, call);
        ASSERT_GE(call.reply.size(), 4u) << request;
        int32_t answer = 0;
        std::memcpy(&answer, call.reply.data(), 4);
        ASSERT_GT(answer, 0) << request;
        QplWindow* result = sessionWindow(answer, kSession);
        ASSERT_NE(result, nullptr) << request;
        ASSERT_NE(tableDocumentOf(result), nullptr) << request;
        const std::string dump = dumpTable(result);
        if (request == pipecmd::histogram)
            EXPECT_EQ(dump.substr(0, 5), "@HIST");
        else
            expectGolden(dump, "selection_statistics_golden.txt");
    }
    const size_t graphs = windowsOfKind(kGraphWindowKind).size();
    EXPECT_FALSE(commandShowedADialog(table, kTestsCommand));
    const auto graphWindows = windowsOfKind(kGraphWindowKind);
    ASSERT_EQ(graphWindows.size(), graphs + 1);
    ASSERT_EQ(textsOf(graphWindows.back()).size(), 1u);
    EXPECT_TRUE(shownMessageIds().empty());
}

} // namespace
} // namespace selectionstatistics_shell_test
