// REXX macros run inside the started program (headless): what SAY, PULL and
// the macro's result show, the program's QR_ functions on table and graph
// windows, their errors (error 40 and the box naming the function), strict
// numbers, the owner tags of the windows a macro opens, the callers of the
// macro host and the functions registered only while a macro runs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "chartscenario.h"

#include "automation/pipecommands.h"
#include "automation/pipeprotocol.h"
#include "automation/pipeserver.h"
#include "automation/rexxguard.h"
#include "automation/rexxmacro.h"
#include "platform/os/pipe.h"
#include "chart/model/chart.h"
#include "framework/base/dynarray.h"
#include "framework/files/directories.h"
#include "framework/files/streamfile.h"
#include "framework/resources/formitem.h"
#include "framework/resources/reslib.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/form.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "platform/win/input.h"
#include "platform/win/test.h"
#include "resources/stringids.h"
#include "shell/commandline.h"
#include "shell/programsettings.h"
#include "shell/startup.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "table/window/tablewindowframe.h"
#include "chart/model/datastore.h"
#include "chart/model/kindsetup.h"
#include "tests/support/allocfail.h"
#include "tests/support/emptygraph.h"
#include "tests/support/cupsserver.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/titledbox_double.h"
#include "tools/dump/graphdump.h"
#include "tools/dump/tabledump.h"

namespace rexxmacro_test {

namespace fs = std::filesystem;

namespace {

constexpr RexxTerminalOps kRecordedTerminal{.showText = recordTitledBox};

// The owner tags of the document windows, taken at each SAY.
std::vector<std::vector<int32_t>> ownersAtSay;
void recordOwnersAtSay(const char* title, const char* text) {
    recordTitledBox(title, text);
    if (std::string(title) != "REXX SAY:") return;
    std::vector<int32_t> owners;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (w->type == qpltype::document) owners.push_back(w->ownerTag);
    ownersAtSay.push_back(owners);
}
constexpr RexxTerminalOps kOwnerRecordingTerminal{.showText = recordOwnersAtSay};

using Boxes = std::vector<std::vector<std::string>>;

class RexxMacro : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-rexx-" + std::to_string(std::random_device{}()));
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        fs::create_directories(dir);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        clearShownMessages();
        setMessageAnswer(0);
        setRexxTerminalOps(&kRecordedTerminal);
        ownersAtSay.clear();
    }
    void TearDown() override {
        setRexxTerminalOps(nullptr);
        for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i) w->ownerTag = 0;
        chartscenario::closeDocumentWindows();
        endProgram();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // Runs the macro text for the window; runRexxMacro's answer.
    static int16_t run(QplWindow* window, const std::string& path) {
        return getCommandLineOps().runRexxMacro(window, path.c_str());
    }
    int16_t runText(QplWindow* window, const std::string& text) {
        return run(window, write("m.qcd", "/* test */\nparse arg w\n" + text + "\n"));
    }
    // The text of the result box ("<none>" without one).
    static std::string result() {
        std::string text = "<none>";
        for (const auto& box : shownTitledBoxes())
            if (box[0] == "REXX macro:") text = box[1];
        return text;
    }
    static size_t countBoxes(const char* title) {
        size_t n = 0;
        for (const auto& box : shownTitledBoxes()) n += box[0] == title;
        return n;
    }
    static std::vector<std::string> failedFunctions() {
        std::vector<std::string> names;
        for (const ShownMessage& m : shownMessages())
            if (m.id == ids::framework::rexxFunctionFailed || m.id == ids::framework::unknownRexxFunction)
                names.push_back(m.args.empty() ? "" : m.args[0]);
        return names;
    }
    // A shown table window of 4 lines and 5 columns whose every cell holds
    // "r<line>c<column>": every line and column is used.
    static QplWindow* fullTable() {
        QplWindow* w = openTableWindow("", "", 0, tableopen::newWindow);
        if (!w) return nullptr;
        TableDocument* doc = tableDocumentOf(w);
        for (int32_t l = 0; l < 4; ++l)
            for (int32_t c = 0; c < 5; ++c)
                setCellText(doc, l, c, ("r" + std::to_string(l) + "c" + std::to_string(c)).c_str(), 0);
        return w;
    }
    // Closes a table window without the question about its changes.
    static void closeTable(QplWindow* w) {
        if (TableDocument* t = tableDocumentOf(w)) t->flags = static_cast<uint8_t>(t->flags & ~tableflag::modified);
        destroyWindow(w);
    }
    // A line chart of the full table's lines 1 to 3, X in column 1 (1, 2, 3)
    // and Y in column 2 (2, 4, 6), in a new graph window; null when none
    // was made. With a file, the table is saved there first and the chart
    // linked to it.
    static QplWindow* lineChartOf(QplWindow* source, const std::string& file = {}) {
        TableDocument* doc = tableDocumentOf(source);
        for (int line = 1; line <= 3; ++line) {
            setCellText(doc, line, 1, std::to_string(line).c_str(), 0);
            setCellText(doc, line, 2, std::to_string(line * 2).c_str(), 0);
        }
        if (!file.empty()) {
            setTablePath(source, file.c_str());
            if (!writeTableFile(doc, file.c_str())) return nullptr;
        }
        setColumnRole(doc, 1, 2, 0);
        setColumnRole(doc, 2, 1, 0);
        selectCells(source, 1, 1, 3, 2, 0, 0);
        // The kind panel confirms the remembered choices, linking the chart
        // to the file when there is one.
        constexpr KindPanelOps kLinkingPanel{.runKindPanel = [](KindPanelRequest* r) -> int16_t {
            if (r->dataSetWord) *r->dataSetWord = 1;
            return 1;
        }};
        constexpr KindPanelOps kConfirmingPanel{.runKindPanel = [](KindPanelRequest*) -> int16_t { return 1; }};
        const KindPanelOps* panel = getKindPanelOps();
        setKindPanelOps(file.empty() ? &kConfirmingPanel : &kLinkingPanel);
        constexpr int16_t kLineChartCommand = 139;
        sendWindowMessage(source, qplmsg::command, kLineChartCommand, 0);
        win::test::processPending();
        setKindPanelOps(panel);
        QplWindow* frame = nullptr;
        for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
            if (w->type == qpltype::document && w->kindCode == kGraphWindowKind) frame = w;
        return frame && graphDocumentOf(frame)->charts.count == 1 ? frame : nullptr;
    }
    static Chart* onlyChart(QplWindow* frame) {
        return static_cast<Chart*>(getArrayPtr(&graphDocumentOf(frame)->charts, 0));
    }
    // The chart's stored values, column by column (each row by row), in
    // ascending order of the columns (their order in the store may change).
    static std::vector<std::vector<double>> chartValues(const Chart* chart) {
        std::vector<std::vector<double>> columns;
        const ChartDataStore& store = chart->dataStore;
        for (int32_t column = 1; store.cells && column <= store.columns; ++column) {
            columns.emplace_back();
            for (int32_t row = 1; row <= store.rows; ++row) columns.back().push_back(store.cells[row][column]);
        }
        std::sort(columns.begin(), columns.end());
        return columns;
    }
    static int32_t roleCode(const TableDocument* doc, int32_t column) {
        const ColumnRecord& r = doc->columnRecords[static_cast<size_t>(column)];
        return r.roleKind + (r.roleKind != 0 && (r.roleFlags & kRightAxisFlag) ? 7 : 0);
    }
};

} // namespace

// What the macro's terminal and its result show.
TEST_F(RexxMacro, SayResultAndErrorsShowInTheirBoxes) {
    struct Case {
        const char* macro;
        int16_t ran;
        Boxes boxes; // exactly these titled boxes, unless `errors`
        bool errors;
    };
    const Case cases[] = {
        {"say 'x'", 1, {{"REXX SAY:", "x"}}, false},
        {"say 'one'; say 'two'; return 'done'",
         1,
         {{"REXX SAY:", "one"}, {"REXX SAY:", "two"}, {"REXX macro:", "done"}},
         false},
        {"return", 1, {}, false},
        {"exit", 1, {}, false},
        {"return ''", 1, {}, false},
        {"say 'unterminated", 0, {}, true},
        {"x = = 1", 0, {}, true},
    };
    for (const Case& c : cases) {
        clearShownMessages();
        EXPECT_EQ(runText(nullptr, c.macro), c.ran) << c.macro;
        if (c.errors) {
            EXPECT_GE(countBoxes("REXX ERROR:"), 1u) << c.macro;
            EXPECT_EQ(result(), "<none>") << c.macro;
        } else {
            EXPECT_EQ(shownTitledBoxes(), c.boxes) << c.macro;
        }
    }
}

// A function name that is neither built in, nor the macro's own, nor
// registered is error 43 naming it, at its line: the interpreter does not run
// it as a shell command (a command of that name on PATH would leave a file).
// The macro's own routines, the built-in functions and ADDRESS SYSTEM work.
TEST_F(RexxMacro, AnUnknownFunctionIsError43AndNoShellRunsIt) {
    const fs::path bin = dir / "bin", ran = dir / "ran";
    fs::create_directories(bin);
    for (const char* name : {"FMTHELPER", "fmthelper", "Fmthelper"}) {
        std::ofstream(bin / name) << "#!/bin/sh\ntouch '" << ran.string() << "'\n";
        fs::permissions(bin / name, fs::perms::owner_all);
    }
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    clearShownMessages();
    const int16_t ran43 = runText(nullptr, "say 'before'\nx = fmthelper(3)\nsay 'after' x\nreturn 'end'");
    const Boxes boxes43 = shownTitledBoxes();
    clearShownMessages();
    const int16_t ranCall = runText(nullptr, "call fmthelper 3\nreturn 'end'");
    const Boxes callBoxes = shownTitledBoxes();
    clearShownMessages();
    const int16_t ranOwn = runText(nullptr, "say own(2) length('abc')\nreturn 'end'\nown: return arg(1) * 2");
    const Boxes ownBoxes = shownTitledBoxes();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(fs::exists(ran)) << "a shell ran the unknown name";
    EXPECT_EQ(ran43, 0);
    ASSERT_GE(boxes43.size(), 2u);
    EXPECT_EQ(boxes43[0], (std::vector<std::string>{"REXX SAY:", "before"}));
    std::string errors43;
    for (const auto& box : boxes43) {
        EXPECT_NE(box[1], "after ") << "the macro went on";
        if (box[0] == "REXX ERROR:") errors43 += box[1] + "\n";
    }
    EXPECT_NE(errors43.find("Error 43"), std::string::npos) << errors43;
    EXPECT_NE(errors43.find("line 4"), std::string::npos) << errors43;
    EXPECT_NE(errors43.find("FMTHELPER"), std::string::npos) << errors43;
    EXPECT_EQ(ranCall, 0);
    std::string errors;
    for (const auto& box : callBoxes)
        if (box[0] == "REXX ERROR:") errors += box[1] + "\n";
    EXPECT_NE(errors.find("Error 43"), std::string::npos) << errors;
    EXPECT_NE(errors.find("FMTHELPER"), std::string::npos) << errors;
    EXPECT_NE(errors.find("line 3"), std::string::npos) << errors;
    EXPECT_EQ(ownBoxes, (Boxes{{"REXX SAY:", "4 3"}, {"REXX macro:", "end"}}));
    EXPECT_EQ(ranOwn, 1);
    // ADDRESS SYSTEM runs what it is given, on purpose.
    clearShownMessages();
    EXPECT_EQ(runText(nullptr, "address system \"touch '" + ran.string() + "'\"\nreturn 'end'"), 1);
    EXPECT_TRUE(fs::exists(ran));
}

// A macro that doubles a string until memory runs out is halted once it has
// taken its budget (the interpreter would fault, and the program with it):
// it ends with a message naming it, and the program and an open document
// with unsaved changes stay as they were.
TEST_F(RexxMacro, AMacroThatExhaustsMemoryIsStoppedAndTheDocumentsStay) {
    QplWindow* table = fullTable();
    ASSERT_NE(table, nullptr);
    TableDocument* doc = tableDocumentOf(table);
    doc->flags = static_cast<uint8_t>(doc->flags | tableflag::modified);
    setMacroMemoryBudget(int64_t{48} << 20);
    const std::string path = write("greedy.qcd", "s = 'x'\ndo i = 1 to 40\n  s = s || s\nend\nreturn length(s)\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(nullptr, path), 0);
    setMacroMemoryBudget(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    std::vector<std::vector<std::string>> stopped;
    for (const ShownMessage& m : shownMessages())
        if (m.id == ids::framework::macroOutOfMemory) stopped.push_back(m.args);
    EXPECT_EQ(stopped, (std::vector<std::vector<std::string>>{{path, "48"}}));
    EXPECT_GE(countBoxes("REXX ERROR:"), 1u) << "the interpreter's error 4";
    EXPECT_EQ(result(), "<none>") << "the macro did not run to its end";
    ASSERT_GE(indexOfWindow(table), 0) << "the document window stays";
    EXPECT_TRUE(doc->flags & tableflag::modified);
    EXPECT_STREQ(getCellText(doc, 3, 4), "r3c4");
    // The next macro runs as ever.
    clearShownMessages();
    EXPECT_EQ(runText(nullptr, "return 'after'"), 1);
    EXPECT_EQ(result(), "after");
    closeTable(table);
}

// An endless macro is halted from another thread, as the box that offers to
// stop it and the end of a session do: the user's halt ends it with error 4
// and a message naming it; the program's end (its window gone, the session
// ends) ends it without any box. Either way the documents stay as they
// were and the next macro runs as ever.
TEST_F(RexxMacro, AnEndlessMacroIsHaltedFromAnotherThread) {
    struct Case {
        const char* name;
        bool (*halt)();
        bool boxes; // the halt is the user's: error 4 and the message show
    };
    const Case cases[] = {
        {"cancel", haltRexxMacro, true},
        {"program ends", abandonRexxMacro, false},
    };
    QplWindow* table = fullTable();
    ASSERT_NE(table, nullptr);
    TableDocument* doc = tableDocumentOf(table);
    doc->flags = static_cast<uint8_t>(doc->flags | tableflag::modified);
    EXPECT_FALSE(haltRexxMacro()) << "no macro runs";
    EXPECT_FALSE(abandonRexxMacro()) << "no macro runs";
    const std::string path = write("endless.qcd", "i = 0\ndo forever\n  i = i + 1\nend\nreturn i\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearShownMessages();
        // The interpreter takes the halt once it runs the macro.
        std::atomic<bool> halted{false};
        std::thread halter([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (std::chrono::steady_clock::now() < deadline && !(isRexxMacroRunning() && c.halt()))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            halted = std::chrono::steady_clock::now() < deadline;
        });
        run(nullptr, path);
        halter.join();
        ASSERT_TRUE(halted) << "the macro did not take the halt";
        EXPECT_FALSE(isRexxMacroRunning());
        EXPECT_FALSE(isRexxMacroAbandoned());
        EXPECT_EQ(result(), "<none>") << "the macro did not run to its end";
        std::vector<std::vector<std::string>> stopped;
        for (const ShownMessage& m : shownMessages())
            if (m.id == ids::framework::macroCancelled) stopped.push_back(m.args);
        if (c.boxes) {
            EXPECT_EQ(stopped, (std::vector<std::vector<std::string>>{{path}}));
            // The interpreter's report: error 4 at the clause it stopped at.
            std::string errors;
            for (const auto& box : shownTitledBoxes())
                if (box[0] == "REXX ERROR:") errors += box[1] + "\n";
            EXPECT_NE(errors.find("Error 4"), std::string::npos) << errors;
        } else {
            EXPECT_TRUE(shownMessages().empty());
            EXPECT_TRUE(shownTitledBoxes().empty());
        }
        ASSERT_GE(indexOfWindow(table), 0) << "the document window stays";
        EXPECT_TRUE(doc->flags & tableflag::modified);
        EXPECT_STREQ(getCellText(doc, 3, 4), "r3c4");
        // The next macro runs as ever, its boxes shown again.
        clearShownMessages();
        EXPECT_EQ(runText(nullptr, "say 'next'\nreturn 'after'"), 1);
        EXPECT_EQ(shownTitledBoxes(), (Boxes{{"REXX SAY:", "next"}, {"REXX macro:", "after"}}));
    }
    closeTable(table);
}

// PULL reads the line typed into the input form ("RSCQPL" 4, its text field
// item 2) and upper-cases it; the library's notice box ("RSCQPL" 0) is
// still what it was.
TEST_F(RexxMacro, PullReadsTheLineOfTheInputForm) {
    win::test::queueText("abc");
    win::test::queueKey(win::vk::enter);
    EXPECT_EQ(runText(nullptr, "pull a\nreturn a"), 1);
    EXPECT_EQ(result(), "ABC");
    EXPECT_FALSE(win::test::hasQueuedInput());

    // Nobody to answer: an empty line at once.
    clearShownMessages();
    EXPECT_EQ(runText(nullptr, "pull a\nreturn '[' || a || ']'"), 1);
    EXPECT_EQ(result(), "[]");

    constexpr int kStaticText = 28, kEntryField = 29;
    QplForm notice{};
    ASSERT_EQ(openForm(&notice, "RSCQPL", 0, nullptr, 5), 1);
    EXPECT_EQ(std::string(findFormCaption(notice.items)).substr(0, 6), "Notice");
    EXPECT_EQ(itemSubkind(notice.items[2]), kStaticText) << "the notice's text";
    closeForm(&notice);
    QplForm input{};
    ASSERT_EQ(openForm(&input, "RSCQPL", 4, nullptr, 5), 1);
    EXPECT_EQ(itemSubkind(input.items[2]), kEntryField) << "item 2 of the input form is its text field";
    closeForm(&input);
}

// A macro file written in UTF-8 is read as its characters (the program's
// texts are code page 850); one written in code page 850 is read as it is.
// The macro keeps its file's name either way.
TEST_F(RexxMacro, MacroFilesInUtf8OrCodePage850ShowTheirCharacters) {
    const std::string utf8Word = "Gr\xC3\xBC\xC3\x9F"
                                 "e",
                      cp850Word = "Gr\x81\xE1"
                                  "e";
    const auto body = [](const std::string& word) {
        return "/* " + word + " */\nparse arg w\nsay '" + word + "'\ncall QR_WRITECELL w, 1, 1, '" + word +
               "'\nparse source . . name\nreturn name\n";
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::string said;
    };
    const Case cases[] = {
        {"UTF-8", body(utf8Word), cp850Word},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + body(utf8Word), cp850Word},
        {"code page 850", body(cp850Word), cp850Word},
        {"a character code page 850 lacks", body("5 \xE2\x82\xAC " + utf8Word), "5 ? " + cp850Word},
        {"ASCII", body("plain"), "plain"},
    };
    for (const Case& c : cases) {
        clearShownMessages();
        QplWindow* w = fullTable();
        ASSERT_NE(w, nullptr);
        const std::string path = write("m.qcd", c.bytes);
        EXPECT_EQ(run(w, path), 1) << c.what;
        EXPECT_EQ(shownTitledBoxes(), (Boxes{{"REXX SAY:", c.said}, {"REXX macro:", path}})) << c.what;
        EXPECT_EQ(std::string(getCellText(tableDocumentOf(w), 1, 1)), c.said) << c.what;
        closeTable(w);
    }
    // An error in a UTF-8 macro names its line; a file of nothing but the
    // byte order mark is an empty macro.
    clearShownMessages();
    const std::string broken = write("m.qcd", "/* " + utf8Word + " */\nsay '" + utf8Word + "'\nx = = 1\n");
    EXPECT_EQ(run(nullptr, broken), 0);
    bool named = false;
    for (const auto& box : shownTitledBoxes())
        named |= box[0] == "REXX ERROR:" && box[1].find("\"" + broken + "\", line 3") != std::string::npos;
    EXPECT_EQ(countBoxes("REXX SAY:"), 0u) << "nothing of a macro with a syntax error runs";
    EXPECT_TRUE(named) << ::testing::PrintToString(shownTitledBoxes());
    clearShownMessages();
    EXPECT_EQ(run(nullptr, write("m.qcd", "\xEF\xBB\xBF")), 1);
    EXPECT_TRUE(shownTitledBoxes().empty());
}

// The table functions on a full table of 4 lines and 5 columns.
TEST_F(RexxMacro, TableFunctionsReadSelectAndChangeTheTable) {
    struct Case {
        std::string macro;
        std::string result;
        std::function<void(TableDocument*)> before;
        std::function<void(const TableDocument*)> check;
    };
    const auto none = [](TableDocument*) {};
    const Case cases[] = {
        {"call QR_SELECT w, 'all', 'select'", "<none>", none,
         [](const TableDocument* d) {
             EXPECT_EQ(std::vector<int32_t>({d->selLine1, d->selColumn1, d->selLine2, d->selColumn2}),
                       std::vector<int32_t>({1, 1, 3, 4}));
         }},
        {"call QR_SELECT w, 2, 0, 1, 0", "<none>", none,
         [](const TableDocument* d) {
             EXPECT_EQ(std::vector<int32_t>({d->selLine1, d->selColumn1, d->selLine2, d->selColumn2}),
                       std::vector<int32_t>({2, 1, 3, 4}));
         }},
        {"return QR_GETLINENUM(w, 1, 'UNUSED')", "4", none, [](const TableDocument* d) { EXPECT_EQ(d->lineCount, 5); }},
        {"return QR_GETCOLNUM(w, 2, 'used')", "2", none, [](const TableDocument* d) { EXPECT_EQ(d->columnCount, 5); }},
        {"return QR_GETCOLTYP(w, 2)", "YR", [](TableDocument* d) { setColumnRole(d, 2, 8, 0); }, nullptr},
        {"call QR_SETCOLTYP w, 'XR', 3", "<none>", none, [](const TableDocument* d) { EXPECT_EQ(roleCode(d, 3), 9); }},
        {"call QR_SETCOLTYP w, 'NOSUCHTYPE'", "<none>",
         [](TableDocument* d) {
             setColumnRole(d, 1, 1, 0);
             setColumnRole(d, 2, 2, 0);
             setColumnRole(d, 4, 1, 0);
             d->selLine1 = 1, d->selColumn1 = 1, d->selLine2 = 3, d->selColumn2 = 2;
         },
         [](const TableDocument* d) {
             EXPECT_EQ(roleCode(d, 1), 0);
             EXPECT_EQ(roleCode(d, 2), 0);
             EXPECT_EQ(roleCode(d, 4), 1) << "a column outside the selection keeps its role";
         }},
        {"return QR_READCELL(w, 2, 3)", "r2c3", none, nullptr},
        {"call QR_WRITECELL w, 6, 1, 'far'; return QR_READCELL(w, 6, 1)", "far", none,
         [](const TableDocument* d) {
             EXPECT_EQ(d->lineCount, 7);
             EXPECT_TRUE(d->flags & tableflag::modified) << "a table a macro wrote into asks to be saved";
         }},
        {"return QR_NUMOFLINES(w)", "4", none, nullptr},
        {"return QR_SAVETAB(w, '" + (fs::temp_directory_path() / "no-such-folder-of-qavo" / "t.qtf").string() + "')",
         "0", none, nullptr},
    };
    for (const Case& c : cases) {
        clearShownMessages();
        QplWindow* w = fullTable();
        ASSERT_NE(w, nullptr);
        TableDocument* doc = tableDocumentOf(w);
        c.before(doc);
        EXPECT_EQ(runText(w, c.macro), 1) << c.macro;
        EXPECT_EQ(result(), c.result) << c.macro;
        EXPECT_TRUE(failedFunctions().empty()) << c.macro;
        if (c.check) c.check(doc);
        closeTable(w);
    }
}

// A failing call is REXX error 40 with the box naming the function; the
// macro ends there and the table is unchanged. Numbers are read strictly.
TEST_F(RexxMacro, BadCallsFailWithError40AndChangeNothing) {
    struct Case {
        std::string macro;
        const char* function;
    };
    const std::string twenty = "'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'";
    const Case cases[] = {
        {"g = QR_OPENGRAPH(); return QR_READCELL(g, 1, 1)", "QR_READCELL"},
        {"return QR_READCELL(w, 1)", "QR_READCELL"},
        {"return QR_READCELL(w, 1, 1, 1)", "QR_READCELL"},
        {"return QR_READCELL(987654, 1, 1)", "QR_READCELL"},
        {"return QR_READCELL('', 1, 1)", "QR_READCELL"},
        {"call QR_WRITECELL w, '12abc', 1, 'new'", "QR_WRITECELL"},
        {"call QR_WRITECELL w, '', 1, 'new'", "QR_WRITECELL"},
        {"call QR_WRITECELL w, 1, '99999999999', 'new'", "QR_WRITECELL"},
        {"call QR_WRITECELL w, 1, 4294967297, 'new'", "QR_WRITECELL"},
        {"call QR_WRITECELL w, ' 1', 1, 'new'", "QR_WRITECELL"},
        {"call QR_WRITECELL w, '1e0', 1, 'new'", "QR_WRITECELL"},
        {"call QR_WRITECELL w, '1.0', 1, 'new'", "QR_WRITECELL"},
        {"call QR_WRITECELL w, '-1', 1, 'new'", "QR_WRITECELL"},
        {"call QR_WRITECELL w, 1, 1, copies('x', 100000)", "QR_WRITECELL"},
        {"call QR_WRITECELL w, 1, 1, 'new', " + twenty, "QR_WRITECELL"},
        {"call QR_WRITECELL w, 1, 1, 'new', " + twenty + ", 'a'", "QR_WRITECELL"},
        {"call QR_SELECT w, 'all', 'nothing'", "QR_SELECT"},
        {"call QR_SELECT w, 3, 2, 1, 0", "QR_SELECT"},
        {"call QR_SETCOLTYP w, 'YL', 9", "QR_SETCOLTYP"},
        {"call QR_SETTITLES w, copies('t', 100000)", "QR_SETTITLES"},
        {"call QR_CLOSEWINDOW w", "QR_CLOSEWINDOW"},
    };
    for (const Case& c : cases) {
        clearShownMessages();
        QplWindow* w = fullTable();
        ASSERT_NE(w, nullptr);
        const TableDocument* doc = tableDocumentOf(w);
        const int32_t lines = doc->lineCount;
        EXPECT_EQ(runText(w, c.macro + "\nsay 'after'"), 0) << c.macro;
        EXPECT_EQ(failedFunctions(), std::vector<std::string>{c.function}) << c.macro;
        EXPECT_GE(countBoxes("REXX ERROR:"), 1u) << c.macro;
        EXPECT_EQ(countBoxes("REXX SAY:"), 0u) << c.macro << ": the macro ends at the failed call";
        EXPECT_STREQ(getCellText(doc, 1, 1), "r1c1") << c.macro;
        EXPECT_EQ(doc->lineCount, lines) << c.macro;
        EXPECT_STREQ(doc->titles[0], "") << c.macro;
        closeTable(w);
    }
    // A sign and digits within 32 bits are a number.
    clearShownMessages();
    QplWindow* w = fullTable();
    EXPECT_EQ(runText(w, "call QR_WRITECELL w, '+2', '0003', 'new'"), 1);
    EXPECT_STREQ(getCellText(tableDocumentOf(w), 2, 3), "new");
}

// Memory running out inside a function: the n-th allocation after the
// macro starts fails, for every n until the call needs no more. The call
// then either did its work or failed with error 40 naming the function and
// left the table as it was; the program goes on (leaks are the sanitizer's
// to find at the end of the run).
// The allocations `first` to `last` of the call of case `index`: each
// function is a part of its own, and the recalculation of a chart (some 740
// allocations, each after a table and its chart are made anew) is four, so
// that the shards run them side by side.
struct MemoryPart {
    int index;
    int32_t first, last;
};

void PrintTo(const MemoryPart& part, std::ostream* out) {
    *out << "case " << part.index << ", allocations " << part.first << " to " << part.last;
}

constexpr int kShortOfMemoryCases = 11;
constexpr int kRecalcCase = 9;
constexpr int32_t kMaxAllocations = 5000;

std::vector<MemoryPart> memoryParts() {
    std::vector<MemoryPart> parts;
    for (int i = 0; i < kShortOfMemoryCases; ++i) {
        if (i != kRecalcCase) {
            parts.push_back({i, 1, kMaxAllocations});
            continue;
        }
        for (int32_t first = 1; first < 760; first += 190) parts.push_back({i, first, first + 189});
        parts.back().last = kMaxAllocations;
    }
    return parts;
}

class RexxMacroShortOfMemory : public RexxMacro, public ::testing::WithParamInterface<MemoryPart> {
protected:
    struct Case {
        std::string macro;
        const char* function;
        std::string result; // when the call did its work
        // The table after the call: done or failed.
        std::function<void(const TableDocument*, bool done)> check;
        bool canFail = false; // some allocation failure reaches the call's result
        bool onChart = false; // w is the graph window of a chart of the table
    };
    std::vector<Case> cases() const {
        const auto size = [](int32_t lines, int32_t columns) {
            return [=](const TableDocument* d, bool done) {
                EXPECT_EQ(d->lineCount, done ? lines : 4);
                EXPECT_EQ(d->columnCount, done ? columns : 5);
            };
        };
        const std::string saved = (dir / "saved.qtf").string();
        return {
            {"call QR_WRITECELL w, 9, 7, 'far'", "QR_WRITECELL", "<none>",
             [](const TableDocument* d, bool done) {
                 EXPECT_STREQ(getCellText(d, 9, 7), done ? "far" : "");
                 EXPECT_EQ(d->lineCount, done ? 10 : 4);
                 EXPECT_STREQ(getCellText(d, 1, 1), "r1c1");
             }},
            {"call QR_WRITECELL w, 1, 1, 'new'", "QR_WRITECELL", "<none>",
             [](const TableDocument* d, bool done) { EXPECT_STREQ(getCellText(d, 1, 1), done ? "new" : "r1c1"); }},
            {"return QR_GETLINENUM(w, 1, 'UNUSED')", "QR_GETLINENUM", "4", size(5, 5)},
            {"return QR_GETCOLNUM(w, 1, 'UNUSED')", "QR_GETCOLNUM", "5", size(4, 6)},
            {"call QR_SETCOLTYP w, 'XR', 3", "QR_SETCOLTYP", "<none>",
             [](const TableDocument* d, bool done) { EXPECT_EQ(roleCode(d, 3), done ? 9 : 0); }},
            {"call QR_SELECT w, 'all', 'select'", "QR_SELECT", "<none>", nullptr},
            {"return QR_SAVETAB(w, '" + saved + "')", "QR_SAVETAB", "1", nullptr},
            {"t = QR_OPENTAB(); return '[' || QR_READCELL(t, 1, 1) || ']'", "QR_OPENTAB", "[]", nullptr, true},
            {"g = QR_OPENGRAPH(); return 'graph'", "QR_OPENGRAPH", "graph", nullptr, true},
            {"return QR_RECALC(w)", "QR_RECALC", "0", nullptr, true, true},
            // Transposed whole, or not at all: every cell where it was.
            {"call QR_SWAPMATRIX w", "QR_SWAPMATRIX", "<none>",
             [](const TableDocument* d, bool done) {
                 EXPECT_EQ(d->lineCount, done ? 5 : 4);
                 EXPECT_EQ(d->columnCount, done ? 4 : 5);
                 for (int32_t l = 0; l < 4; ++l)
                     for (int32_t c = 0; c < 5; ++c)
                         EXPECT_EQ(getCellText(d, done ? c : l, done ? l : c),
                                   "r" + std::to_string(l) + "c" + std::to_string(c));
             },
             true},
        };
    }
};

TEST_P(RexxMacroShortOfMemory, AFunctionShortOfMemoryFailsWithError40AndChangesNothing) {
    const std::vector<Case> all = cases();
    ASSERT_EQ(all.size(), size_t{kShortOfMemoryCases});
    ASSERT_TRUE(all[kRecalcCase].onChart);
    const MemoryPart part = GetParam();
    const Case& c = all[static_cast<size_t>(part.index)];
    const std::string macro = write("m.qcd", "parse arg w\n" + c.macro + "\n");
    bool failedOnce = false, doneAtLast = false;
    for (int32_t n = part.first; n <= part.last && !doneAtLast; ++n) {
        SCOPED_TRACE(c.macro + ", allocation " + std::to_string(n));
        QplWindow* table = fullTable();
        ASSERT_NE(table, nullptr);
        QplWindow* w = c.onChart ? lineChartOf(table, (dir / "linked.qtf").string()) : table;
        ASSERT_NE(w, nullptr);
        const int32_t documents = countWindows(qpltype::document, -1, 0);
        clearShownMessages();
        failAllocation(n);
        const int16_t ran = run(w, macro);
        const bool failed = allocationFailed();
        failAllocation(0);
        const bool done = ran == 1;
        if (done) {
            // A save that could not write says "0".
            const bool notSaved = c.result == "1" && failed && result() == "0";
            EXPECT_TRUE(result() == c.result || notSaved) << result();
            EXPECT_TRUE(failedFunctions().empty());
        } else {
            EXPECT_TRUE(failed) << "only a failed allocation fails the call";
            EXPECT_EQ(failedFunctions(), std::vector<std::string>{c.function});
            EXPECT_EQ(countWindows(qpltype::document, -1, 0), documents) << "no window left half made";
        }
        if (c.check) c.check(tableDocumentOf(table), done);
        failedOnce |= !done;
        doneAtLast = !failed;
        if (c.onChart) EXPECT_EQ(chartValues(onlyChart(w)), (std::vector<std::vector<double>>{{1, 2, 3}, {2, 4, 6}}));
        chartscenario::closeDocumentWindows();
    }
    if (part.last == kMaxAllocations) EXPECT_TRUE(doneAtLast) << c.macro;
    if (c.canFail && part.first == 1) EXPECT_TRUE(failedOnce) << c.macro << ": some allocation of the call can fail";
}

INSTANTIATE_TEST_SUITE_P(Functions, RexxMacroShortOfMemory, ::testing::ValuesIn(memoryParts()));

// A relative file name of a macro names the file of the folder that is
// current while the macro runs (a macro named on the command line runs in
// the folder it was started from); the document keeps that file once the
// program works from its own folder again, so that its next save reaches it.
TEST_F(RexxMacro, ARelativeFileNameKeepsNamingTheFileOfTheMacrosFolder) {
    const fs::path folder = dir / "Messungen";
    fs::create_directories(folder);
    {
        QplWindow* table = fullTable();
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(writeTableFile(tableDocumentOf(table), (folder / "in.qtf").c_str()));
        closeTable(table);
    }
    writeEmptyGraphFile(folder / "in.qgf");
    struct Case {
        const char* macro;
        bool onGraph; // run for a graph window, else a table window
        const char* file;
    };
    const Case cases[] = {
        {"call QR_SAVETAB w, 'saved.qtf'", false, "saved.qtf"},
        {"call QR_SAVEGRAPH w, 'saved'", true, "saved.qgf"},
        {"call QR_OPENTAB 'in.qtf'", false, "in.qtf"},
        {"call QR_OPENGRAPH 'in.qgf'", true, "in.qgf"},
    };
    char programFolder[kMaxPath];
    ASSERT_EQ(getCurrentDir(programFolder), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro);
        QplWindow* w = c.onGraph ? openGraphWindow("", 0, 1, 1, 0, 0, 0) : fullTable();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(changeDir(folder.c_str()), 1);
        const int16_t ran = runText(w, c.macro);
        ASSERT_EQ(changeDir(programFolder), 1);
        EXPECT_EQ(ran, 1) << result();
        // The document of the file: the window the macro ran for, or the
        // one it opened last.
        QplWindow* shown = nullptr;
        for (int16_t i = 0; QplWindow* v = getWindowAt(i); ++i)
            if (v->type == qpltype::document && (v->kindCode == kGraphWindowKind) == c.onGraph) shown = v;
        ASSERT_NE(shown, nullptr);
        const std::string kept =
            c.onGraph ? graphDocumentOf(shown)->fileName : std::string(tableDocumentOf(shown)->path);
        EXPECT_EQ(kept, (folder / c.file).string());
        chartscenario::closeDocumentWindows();
    }
}

// The functions exist only while a macro runs.
TEST_F(RexxMacro, FunctionsAreRegisteredOnlyWhileAMacroRuns) {
    EXPECT_NE(RexxQueryFunction("QR_READCELL"), 0u);
    EXPECT_EQ(runText(nullptr, "return rxfuncquery('QR_READCELL') rxfuncquery('QR_RECALC') rxfuncquery('QR_NONE')"), 1);
    EXPECT_EQ(result(), "0 0 1");
    for (const char* name : {"QR_OPENTAB", "QR_SELECT", "QR_RECALC"}) EXPECT_NE(RexxQueryFunction(name), 0u) << name;
}

// The windows a macro opens carry owner -1 while it runs and 0 afterwards;
// a file a pipe session holds cannot be opened by a macro.
TEST_F(RexxMacro, WindowsTheMacroOpensAreItsOwnUntilItEnds) {
    setRexxTerminalOps(&kOwnerRecordingTerminal);
    EXPECT_EQ(runText(nullptr, "t = QR_OPENTAB(); g = QR_OPENGRAPH(); say 'look'; return t"), 1);
    ASSERT_EQ(ownersAtSay.size(), 1u);
    EXPECT_EQ(ownersAtSay[0], (std::vector<int32_t>{-1, -1}));
    int opened = 0;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (w->type == qpltype::document) {
            ++opened;
            EXPECT_EQ(w->ownerTag, 0);
        }
    EXPECT_EQ(opened, 2);

    // A table file held by a pipe session.
    QplWindow* held = fullTable();
    const std::string path = (dir / "held.qtf").string();
    ASSERT_EQ(writeTableFile(tableDocumentOf(held), path.c_str()), 1);
    setTablePath(held, path.c_str());
    held->ownerTag = 7;
    clearShownMessages();
    EXPECT_EQ(runText(nullptr, "return QR_OPENTAB('" + path + "')"), 0);
    EXPECT_EQ(failedFunctions(), std::vector<std::string>{"QR_OPENTAB"});
    EXPECT_EQ(held->ownerTag, 7) << "the session keeps its window";
}

// The callers: a missing file, the table window's command 36 and the graph
// window's, and a macro named on the command line.
TEST_F(RexxMacro, TheProgramsCommandsRunMacros) {
    EXPECT_EQ(run(nullptr, (dir / "missing.qcd").string()), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::fileNotFound});
    EXPECT_TRUE(shownTitledBoxes().empty());

    std::snprintf(programSettings.macroDir, sizeof programSettings.macroDir, "%s", dir.c_str());
    write("fill.qcd", "parse arg w\ncall QR_WRITECELL w, 1, 1, 'by macro'\n");
    QplWindow* table = fullTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(sendWindowMessage(table, qplmsg::commandState, 36, 0) & cmdstate::enabled, cmdstate::enabled);
    clearShownMessages();
    ASSERT_EQ(runWithFileDialogs([&] { sendWindowMessage(table, qplmsg::command, 36, 0); }, {typeFileName("fill.qcd")}),
              1);
    EXPECT_STREQ(getCellText(tableDocumentOf(table), 1, 1), "by macro");
    EXPECT_TRUE(shownMessageIds().empty());

    const std::string graphFile = (dir / "saved.qgf").string();
    write("save.qcd", "parse arg w\nreturn QR_SAVEGRAPH(w, '" + graphFile + "')\n");
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    QplWindow* view = graphDocumentOf(frame)->viewWindow;
    ASSERT_EQ(runWithFileDialogs([&] { sendWindowMessage(view, qplmsg::command, 36, 0); }, {typeFileName("save.qcd")}),
              1);
    EXPECT_EQ(result(), "1");
    EXPECT_TRUE(fs::exists(graphFile));

    clearShownMessages();
    const std::string macro = write("cl.qcd", "t = QR_OPENTAB()\nsay 'from the command line'\n");
    const char* argv[] = {"qavo", macro.c_str()};
    EXPECT_EQ(processCommandLine(2, argv), 1);
    EXPECT_EQ(shownTitledBoxes(), (Boxes{{"REXX SAY:", "from the command line"}}));
    auto ownedByMacro = [](QplWindow* w, void*) -> int32_t { return w->ownerTag == -1; };
    EXPECT_EQ(findWindow(ownedByMacro, nullptr), nullptr);
}

// End to end: `qavo fill.qcd` without a display fills a table, makes its
// chart from a template graph file, saves both and ends the program
// (QR_ENDPROG, status 0); the files read back as the macro made them.
TEST_F(RexxMacro, AMacroOnTheCommandLineFillsSavesAndEndsTheProgram) {
    // The template: a line chart of a table with an X and a Y column.
    QplWindow* source = fullTable();
    ASSERT_NE(source, nullptr);
    QplWindow* chartFrame = lineChartOf(source);
    ASSERT_NE(chartFrame, nullptr) << "the line chart's graph window";
    const std::string templateFile = (dir / "Vorlage.qgf").string();
    ASSERT_EQ(saveGraphDocument(graphDocumentOf(chartFrame), templateFile.c_str(), 0, 0), 1);

    const std::string table = (dir / "filled.qtf").string(), graph = (dir / "filled.QGF").string();
    const std::string macro = write("fill.qcd", "/* fill */\n"
                                                "t = QR_OPENTAB()\n"
                                                "call QR_SETTITLES t, 'Messung'\n"
                                                "call QR_WRITECELL t, 0, 1, 'Zeit'\n"
                                                "call QR_WRITECELL t, 0, 2, 'Weg'\n"
                                                "do i = 1 to 6\n"
                                                "  call QR_WRITECELL t, i, 1, i\n"
                                                "  call QR_WRITECELL t, i, 2, i * i\n"
                                                "end\n"
                                                "call QR_SETCOLTYP t, 'XL', 1\n"
                                                "call QR_SETCOLTYP t, 'YL', 2\n"
                                                "call QR_SELECT t, 1, 6, 1, 2\n"
                                                "g = QR_USESTYLESHEET(t, '" +
                                                    templateFile +
                                                    "', 0)\n"
                                                    "say 'saved' QR_SAVETAB(t, '" +
                                                    table + "') QR_SAVEGRAPH(g, '" + graph +
                                                    "')\n"
                                                    "call QR_ENDPROG\n");
    const std::string log = (dir / "stderr.txt").string();
    const std::string command = "env -u DISPLAY XDG_CONFIG_HOME='" + (dir / "child").string() + "' '" +
                                std::string(QAVO_BINARY_DIR) + "/shell/qavo' '" + macro +
                                "' </dev/null >/dev/null 2>'" + log + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    const std::string said(std::istreambuf_iterator<char>(in), {});
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find("REXX SAY:: saved 1 1"), std::string::npos) << said;

    QplWindow* filled = openTableWindow(table.c_str(), "", 0, tableopen::noQuestion);
    ASSERT_NE(filled, nullptr);
    const TableDocument* back = tableDocumentOf(filled);
    EXPECT_STREQ(back->titles[0], "Messung");
    EXPECT_STREQ(getCellText(back, 0, 2), "Weg");
    EXPECT_STREQ(getCellText(back, 6, 2), "36");
    EXPECT_EQ(roleCode(back, 1), 2);
    EXPECT_EQ(roleCode(back, 2), 1);
    // A window the macro owns is saved with the extension QGF.
    QplWindow* shown = openGraphWindow(graph.c_str(), 0, 0, 1, 0, 0, 0);
    ASSERT_NE(shown, nullptr);
    const GraphDocument* d = graphDocumentOf(shown);
    ASSERT_EQ(d->charts.count, 1);
    const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
    EXPECT_EQ(chart->dataStore.rows, 6) << "the chart took the macro's six lines";

    // Both files equal their golden dumps (the folder of the run written
    // "DIR"), and so do both as the program saves them again after reading
    // them (under the same names in a folder of their own). The graph saved
    // again is compared chunk by chunk and element by element: its preview
    // picture depends on the screen that saved it, and the chart record read
    // back sets a few flag bytes of its own, so chunk places and lengths are
    // left out there.
    fs::create_directories(dir / "again");
    const std::string again = (dir / "again" / "filled.qtf").string();
    const std::string graphAgain = (dir / "again" / "filled.QGF").string();
    ASSERT_EQ(writeTableFile(tableDocumentOf(filled), again.c_str()), 1);
    ASSERT_EQ(saveGraphDocument(graphDocumentOf(shown), graphAgain.c_str(), 0, 0), 1);
    const auto replaced = [](std::string text, const std::string& what, const std::string& by) {
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
            text.replace(at, what.size(), by);
        return text;
    };
    const auto withoutPreview = [](const std::string& dump) {
        std::istringstream in(dump);
        std::string out;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("chunk 1 preview", 0) == 0 || line.rfind("  image version", 0) == 0) continue;
            if (const size_t at = line.find(" at "); line.rfind("chunk ", 0) == 0 && at != std::string::npos)
                line = line.substr(0, at);
            out += line + "\n";
        }
        return out;
    };
    const auto dumped = [&](const std::string& path, bool isTable) {
        std::string out;
        if (isTable) {
            EXPECT_EQ(dumpTableFile(path.c_str(), &out), 1) << out;
        } else {
            std::ifstream file(path, std::ios::binary);
            EXPECT_EQ(dumpGraphFile(std::string(std::istreambuf_iterator<char>(file), {}), out), 0) << out;
        }
        out = replaced(replaced(out, (dir / "again").string(), "DIR"), dir.string(), "DIR");
        // The view option is cleared by the table's first paint, which may or
        // may not come before the save while the macro runs: not the macro's doing.
        return replaced(replaced(out, "viewOption 1\n", "viewOption -\n"), "viewOption 0\n", "viewOption -\n");
    };
    const auto golden = [&](const char* name, const std::string& made) {
        const fs::path path = fs::path(QAVO_FIXTURES) / "macro" / name;
        if (std::getenv("QAVO_UPDATE_GOLDEN")) std::ofstream(path) << made;
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string tableDump = dumped(table, true), graphDump = dumped(graph, false);
    EXPECT_EQ(tableDump, golden("filled-table.txt", tableDump));
    EXPECT_EQ(graphDump, golden("filled-graph.txt", graphDump));
    EXPECT_EQ(dumped(again, true), golden("filled-table.txt", tableDump)) << "the table read and saved again";
    EXPECT_EQ(withoutPreview(dumped(graphAgain, false)), withoutPreview(golden("filled-graph.txt", graphDump)))
        << "the graph read and saved again";
}

namespace {

// A private CUPS server with a default queue, started before the program.
class RexxPrinting : public RexxMacro {
protected:
    PrivateCupsServer server;
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.error;
        ASSERT_TRUE(server.addQueue("Office", "Office printer")) << server.error;
        ASSERT_TRUE(server.setDefault("Office")) << server.error;
        RexxMacro::SetUp();
    }
};

} // namespace

// QR_RECALC takes the values the macro wrote into the chart's open table
// (not yet saved) into the chart, and makes an old chart record current.
TEST_F(RexxMacro, RecalcBringsTheTablesNewValuesIntoTheChart) {
    QplWindow* source = fullTable();
    ASSERT_NE(source, nullptr);
    // The chart is linked to the table's file.
    QplWindow* frame = lineChartOf(source, (dir / "linked.qtf").string());
    ASSERT_NE(frame, nullptr);
    Chart* chart = onlyChart(frame);
    ASSERT_NE(chart->tableName, nullptr);
    EXPECT_EQ(chartValues(chart), (std::vector<std::vector<double>>{{1, 2, 3}, {2, 4, 6}}));
    // Marked as an old record: the recalculation makes it current.
    chart->version = 47;
    const std::string t = std::to_string(handleOfWindow(source));
    const std::string change = "do i = 1 to 3; call QR_WRITECELL " + t + ", i, 2, i * 10 + 1; end\n";
    EXPECT_EQ(runText(frame, change + "return QR_RECALC(w)"), 1);
    EXPECT_TRUE(failedFunctions().empty());
    chart = onlyChart(frame);
    EXPECT_EQ(chartValues(chart), (std::vector<std::vector<double>>{{1, 2, 3}, {11, 21, 31}}));
    EXPECT_EQ(chart->version, 80);
    EXPECT_STREQ(getCellText(tableDocumentOf(source), 2, 2), "21") << "the table keeps what the macro wrote";
    graphDocumentOf(frame)->modified = 0;
}

// QR_PRINTGRAPH prints the graph on the default printer.
TEST_F(RexxPrinting, PrintGraphSendsAJob) {
    QplWindow* frame = lineChartOf(fullTable());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(runText(frame, "call QR_PRINTGRAPH w"), 1);
    EXPECT_TRUE(failedFunctions().empty());
    EXPECT_EQ(server.jobs(1, 20).size(), 1u);
    graphDocumentOf(frame)->modified = 0;
}

namespace {

// A pipe client with a session on a server of its own runtime directory.
struct PipeSessionClient {
    int32_t handle = 0;
    int32_t session = 0;
    ~PipeSessionClient() {
        if (handle) os::closePipeHandle(handle);
    }
    bool begin() {
        const uint8_t head[kPipeHeaderSize] = {};
        if (!os::openPipeClient(kPipeName, &handle) || !os::writePipeAll(handle, head, sizeof head)) return false;
        uint8_t id[4];
        for (uint32_t got = 0; got < 4;) {
            const int64_t n = os::readPipeSome(handle, id + got, 4 - got);
            if (n <= 0) return false;
            got += static_cast<uint32_t>(n);
        }
        session = int32_t(id[0] | id[1] << 8 | id[2] << 16 | uint32_t{id[3]} << 24);
        for (int i = 0; i < 10000 && !findPipeSession(session); ++i) usleep(1000);
        return findPipeSession(session) != nullptr;
    }
    // Runs the request as the main window runs it; its reply.
    int32_t request(int16_t command, const std::vector<uint8_t>& fields) const {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(session) >> (8 * i)));
        bytes.insert(bytes.end(), fields.begin(), fields.end());
        PipeCommandCall call;
        call.sessionId = session;
        call.payload.bytes = bytes;
        dispatchPipeCommand(command, call);
        if (call.reply.size() != 4) return 99;
        return int32_t(call.reply[0] | call.reply[1] << 8 | call.reply[2] << 16 | uint32_t{call.reply[3]} << 24);
    }
};

std::vector<uint8_t> chartLinkFields(int32_t window, uint16_t index, uint16_t bits, const std::string& name) {
    std::vector<uint8_t> f;
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(uint32_t(window) >> (8 * i)));
    f.insert(f.end(), {uint8_t(index), uint8_t(index >> 8), uint8_t(bits), uint8_t(bits >> 8)});
    f.insert(f.end(), name.begin(), name.end());
    f.push_back(0);
    return f;
}

} // namespace

// Over the pipe, QG_RECALC recomputes the chart whose table changed and
// answers 0, and QG_CHGLINK sets the chart's link bits 0 to 6 and its first
// table name; a chart index past the list is -1 and changes nothing.
TEST_F(RexxMacro, PipeRecalcAndChartLinks) {
    QplWindow* source = fullTable();
    ASSERT_NE(source, nullptr);
    TableDocument* doc = tableDocumentOf(source);
    for (int line = 1; line <= 3; ++line) {
        setCellText(doc, line, 1, std::to_string(line).c_str(), 0);
        setCellText(doc, line, 2, std::to_string(line * 2).c_str(), 0);
    }
    setColumnRole(doc, 1, 2, 0);
    setColumnRole(doc, 2, 1, 0);
    selectCells(source, 1, 1, 3, 2, 0, 0);
    const std::string tableFile = (dir / "linked.qtf").string();
    setTablePath(source, tableFile.c_str());
    ASSERT_EQ(writeTableFile(doc, tableFile.c_str()), 1);
    constexpr int16_t kLineChartCommand = 139;
    // The kind panel confirms the remembered choices.
    constexpr KindPanelOps kConfirmingPanel{.runKindPanel = [](KindPanelRequest*) -> int16_t { return 1; }};
    const KindPanelOps* panel = getKindPanelOps();
    setKindPanelOps(&kConfirmingPanel);
    sendWindowMessage(source, qplmsg::command, kLineChartCommand, 0);
    win::test::processPending();
    setKindPanelOps(panel);
    QplWindow* frame = nullptr;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (w->type == qpltype::document && w->kindCode == kGraphWindowKind) frame = w;
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(d->charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, 0));
    ASSERT_TRUE(chart->dataStore.links && chart->dataStore.linkCount > 0);

    stopPipeServer();
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string keptRuntime = oldRuntime ? oldRuntime : "";
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ASSERT_EQ(startPipeServer(), 1);
    {
        PipeSessionClient client;
        ASSERT_TRUE(client.begin());
        const int32_t window = giveWindowToSession(frame, client.session);
        const uint16_t options = chart->creationOptions;
        const std::string name = chart->dataStore.links[0].fileName;
        EXPECT_EQ(client.request(25, chartLinkFields(window, 1, 0x7F, "other.qtf")), -1);
        EXPECT_EQ(chart->creationOptions, options);
        EXPECT_EQ(name, chart->dataStore.links[0].fileName);
        EXPECT_EQ(client.request(25, chartLinkFields(window, 0, 0x55, "other.qtf")), 0);
        EXPECT_EQ(chart->creationOptions, (options & ~0x7F) | 0x55);
        EXPECT_STREQ(chart->dataStore.links[0].fileName, "other.qtf");
        EXPECT_EQ(client.request(25, chartLinkFields(window, 0, 0x2A80, tableFile)), 0);
        EXPECT_EQ(chart->creationOptions, options & ~0x7F) << "bits past 6 of the request were taken";
        // Marked as an old record: the recalculation makes it current.
        chart->version = 47;
        std::vector<uint8_t> onWindow = chartLinkFields(window, 0, 0, "");
        onWindow.resize(4);
        EXPECT_EQ(client.request(23, onWindow), 0);
        EXPECT_EQ(chart->version, 80);
        // A chart whose table holds no numbers any more: still 0.
        for (int line = 1; line <= 3; ++line)
            for (int column = 1; column <= 2; ++column) setCellText(doc, line, column, "x", 0);
        ASSERT_EQ(writeTableFile(doc, tableFile.c_str()), 1);
        EXPECT_EQ(client.request(23, onWindow), 0);
    }
    stopPipeServer();
    keptRuntime.empty() && !oldRuntime ? ::unsetenv("XDG_RUNTIME_DIR")
                                       : ::setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
    d->modified = 0;
}

// An endless macro does not hold up the program: another program's request
// through the pipe (a new table window) is answered while the macro still
// runs, and the macro is stopped afterwards as ever.
TEST_F(RexxMacro, APipeRequestIsAnsweredWhileAnEndlessMacroRuns) {
    stopPipeServer();
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string keptRuntime = oldRuntime ? oldRuntime : "";
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ASSERT_EQ(startPipeServer(), 1);
    const std::string path = write("endless.qcd", "i = 0\ndo forever\n  i = i + 1\nend\n");
    int32_t reply = 0;
    bool answeredWhileRunning = false;
    std::thread other([&] {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline && !isRexxMacroRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        {
            PipeSessionClient client;
            // A request the program does not take fails the read after 10 s.
            if (client.begin() && os::setPipeLimits(client.handle, 10000, 1 << 20)) {
                std::vector<uint8_t> payload;
                for (int i = 0; i < 4; ++i) payload.push_back(uint8_t(uint32_t(client.session) >> (8 * i)));
                payload.insert(payload.end(), {1, 0, 0, 0, 0}); // a new window, no dialog, no file
                uint8_t head[kPipeHeaderSize];
                encodePipeHeader(PipeRequestHeader{pipecmd::tableOpen, uint32_t(payload.size())}, head);
                uint8_t answer[4];
                uint32_t got = 0;
                const bool sent = os::writePipeAll(client.handle, head, sizeof head) &&
                                  os::writePipeAll(client.handle, payload.data(), payload.size());
                while (sent && got < 4) {
                    const int64_t n = os::readPipeSome(client.handle, answer + got, 4 - got);
                    if (n <= 0) break;
                    got += uint32_t(n);
                }
                answeredWhileRunning = got == 4 && isRexxMacroRunning();
                if (got == 4) reply = int32_t(answer[0] | answer[1] << 8 | answer[2] << 16 | uint32_t{answer[3]} << 24);
            }
        }
        while (Clock::now() < deadline + std::chrono::seconds(30) && isRexxMacroRunning() && !haltRexxMacro())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_EQ(run(nullptr, path), 0);
    other.join();
    EXPECT_GT(reply, 0) << "the new table window's handle";
    EXPECT_TRUE(answeredWhileRunning) << "the request waited for the macro's end";
    std::vector<std::vector<std::string>> stopped;
    for (const ShownMessage& m : shownMessages())
        if (m.id == ids::framework::macroCancelled) stopped.push_back(m.args);
    EXPECT_EQ(stopped, (std::vector<std::vector<std::string>>{{path}}));
    stopPipeServer();
    keptRuntime.empty() && !oldRuntime ? ::unsetenv("XDG_RUNTIME_DIR")
                                       : ::setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
}

// The pipe's transposition short of memory answers -1 and leaves the table
// as it was; with memory enough it transposes and answers 0.
TEST_F(RexxMacro, APipeTransposeShortOfMemoryAnswersFailedAndChangesNothing) {
    QplWindow* source = fullTable();
    ASSERT_NE(source, nullptr);
    const TableDocument* doc = tableDocumentOf(source);
    stopPipeServer();
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string keptRuntime = oldRuntime ? oldRuntime : "";
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ASSERT_EQ(startPipeServer(), 1);
    {
        PipeSessionClient client;
        ASSERT_TRUE(client.begin());
        const auto window = static_cast<uint32_t>(giveWindowToSession(source, client.session));
        const std::vector<uint8_t> onWindow = {uint8_t(window), uint8_t(window >> 8), uint8_t(window >> 16),
                                               uint8_t(window >> 24)};
        bool failedOnce = false;
        int32_t answer = -1;
        for (int32_t n = 1; n <= 500 && answer != 0; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            failAllocation(n);
            answer = client.request(12, onWindow);
            const bool failed = allocationFailed();
            failAllocation(0);
            if (answer == 0) break;
            failedOnce = true;
            EXPECT_TRUE(failed);
            EXPECT_EQ(answer, -1);
            EXPECT_EQ(doc->lineCount, 4);
            EXPECT_EQ(doc->columnCount, 5);
            EXPECT_STREQ(getCellText(doc, 1, 2), "r1c2");
            EXPECT_STREQ(getCellText(doc, 2, 1), "r2c1");
        }
        EXPECT_TRUE(failedOnce);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(doc->lineCount, 5);
        EXPECT_STREQ(getCellText(doc, 2, 1), "r1c2");
    }
    stopPipeServer();
    keptRuntime.empty() && !oldRuntime ? ::unsetenv("XDG_RUNTIME_DIR")
                                       : ::setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
    closeTable(source);
}

} // namespace rexxmacro_test
