// The program's entry run on argument vectors in the test program, on the
// headless presenter with a scratch settings directory: what each command
// line opens, whether the message loop runs, the exit status, the settings
// file written at every end, and the default document a start opens.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "framework/base/memory.h"
#include "views/jobwindow.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/progressbox.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/win/test.h"
#include "shell/commandline.h"
#include "shell/programentry.h"
#include "shell/programsettings.h"
#include "resources/stringids.h"
#include "shell/recentfiles.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/window/tablesave.h"
#include "table/window/tablewindowframe.h"
#include "table/window/tablewindowhandler.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/emptygraph.h"

namespace programentry_test {

namespace fs = std::filesystem;

namespace {

constexpr int16_t kExitCommand = 49;

// What one run of the entry saw.
struct SeenRun {
    bool loopRan = false;
    int32_t graphWindows = -1;      // shown graph windows just before the loop
    std::vector<std::string> shown; // file names of the shown graph documents
    std::vector<std::string> calls; // the stand-ins' calls, in order
    int32_t screenDpi = 0;          // the screen driver's resolution at the loop
    int16_t resolutionPreference = 0;
    int16_t jobWindowOpen = -1;
    std::vector<int16_t> recentFlags; // of the recent-file entries, oldest first
    std::vector<std::string> tables;  // titles of the shown table windows
    std::vector<std::string> cells;   // of the first table: (1, 1) and (2, 1)
    std::vector<int32_t> tableOwners; // owner tags of the table windows
    bool tableModified = false;       // the first table
    // Of the first graph frame: its title, comment, whether it has a file
    // and is modified.
    std::string graphTitle, graphComment;
    int16_t graphHasFile = -1, graphModified = -1;
    bool recoveryCopyListed = false; // a recovery copy in the recent-file list
} run;

// What the test sets up after the start (the settings are read by then).
struct StartSetup {
    bool newTable = false;
    bool realTables = false; // the program's own table windows, no stand-in
    bool realMacros = false; // the program's own macro host, no stand-in
    bool reopenMissingRecentFiles = false;
    bool recordProgress = false;            // the progress box's bar recorded
    std::vector<std::string> markForReopen; // entered and marked before the exit
    bool clearMarks = false;                // every mark cleared before the exit
    const char* changeCell = nullptr;       // typed into (1, 1) of the first table, then SIGTERM
    int16_t answerAtExit = -1;              // the message boxes' answer from the loop on
    const char* changeGraph = nullptr;      // the first graph's new comment, then SIGTERM
} setup;

// The bar of the progress box as it was painted: its percentages, and how
// often the desktop had been shown on the screen at each paint.
struct SeenProgress {
    std::vector<int16_t> percents;
    std::vector<int32_t> presents;
} progress;

void recordBar(Vgc*, int32_t, int32_t, int32_t, int32_t, int16_t percent) {
    progress.percents.push_back(percent);
    progress.presents.push_back(win::test::presentCount());
}
constexpr ProgressBoxOps kBarRecorder{.paintBar = recordBar};

CommandLineOps standIns{};

int16_t recordMacro(QplWindow*, const char* path) {
    run.calls.push_back("macro " + fs::path(path).filename().string() + " with " +
                        std::to_string(countWindows(qpltype::document, kGraphWindowKind, 0)) + " graphs");
    return 1;
}
int16_t recordTable(const char* path) {
    run.calls.push_back(std::string("table '") + path + "'");
    return 0;
}
void recordRecent(const char* path) { run.calls.push_back("recent " + fs::path(path).filename().string()); }

// The program's own slots, with recording stand-ins for the modules still
// to come.
void installStandIns() {
    standIns = getCommandLineOps();
    if (!setup.realMacros) standIns.runRexxMacro = recordMacro;
    if (!setup.realTables) standIns.openTableWindow = recordTable;
    standIns.addRecentFile = recordRecent;
    setCommandLineOps(&standIns);
    installMessageRecorder();
    if (setup.recordProgress) {
        setProgressBoxOps(&kBarRecorder);
        setMessageAnswer(1); // the imported table is not saved at the exit
    }
    programSettings.startWithNewTable = setup.newTable ? 1 : 0;
    if (setup.reopenMissingRecentFiles) {
        graphPreferences().preferenceFlags |= 1;
        freeRecentFileList(&recentFiles);
        initRecentFileList(&recentFiles);
        resizeArray(&recentFiles, 0);
        for (const char* missing : {"/nonexistent/one.qgf", "/nonexistent/two.qgf"}) {
            const std::string p = missing;
            RecentFile r{static_cast<char*>(allocMem(static_cast<int32_t>(p.size() + 1))), 1, 0};
            std::copy(p.c_str(), p.c_str() + p.size() + 1, r.path);
            appendArrayItem(&recentFiles, &r);
        }
    }
}

// A table file of 3 lines and 2 columns, written field by field.
std::string qtfBytes() {
    std::string b = "tQ6t";
    auto be16 = [&](int v) { b += static_cast<char>((v >> 8) & 0xFF), b += static_cast<char>(v & 0xFF); };
    auto be32 = [&](int32_t v) {
        for (int s : {24, 16, 8, 0}) b += static_cast<char>((v >> s) & 0xFF);
    };
    auto le32 = [&](int32_t v) {
        for (int s : {0, 8, 16, 24}) b += static_cast<char>((v >> s) & 0xFF);
    };
    be16(1);
    be32(8);
    le32(3);
    le32(2);
    const std::vector<std::vector<std::string>> columns = {{"", "a", "b"}, {"Zeit", "1,5", "Größe"}};
    for (int32_t c = 0; c < 2; ++c) {
        std::string payload;
        for (const std::string& cell : columns[static_cast<size_t>(c)]) payload += cell + '\0';
        be16(10);
        be32(static_cast<int32_t>(4 + payload.size()));
        le32(c);
        b += payload;
    }
    return b;
}

// The window's close request and destruction as the table window does them.
int32_t closingTableHandler(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (msg == qplmsg::hideQuery) return askSaveChanges(window);
    if (msg == qplmsg::destroy) {
        releaseTableDocument(window);
        return 1;
    }
    return tableWindowHandler(window, msg, mp1, mp2);
}

int32_t collectShown(QplWindow* w, void*) {
    if (w->type == qpltype::document && w->kindCode == kGraphWindowKind)
        if (GraphDocument* d = graphDocumentOf(w)) run.shown.push_back(fs::path(d->fileName).filename().string());
    return 0;
}

// Notes what the start left open, then asks for the exit command so that
// only the loop can end the run.
void lookAndExit() {
    run.loopRan = true;
    run.graphWindows = countWindows(qpltype::document, kGraphWindowKind, 1);
    findWindow(collectShown, nullptr);
    run.screenDpi = static_cast<int32_t>(queryDriverValue(kDeviceScreen, 5));
    run.resolutionPreference = programSettings.screenResolution;
    Rect frame{};
    run.jobWindowOpen = getJobWindowPos(&frame);
    for (int32_t i = 0; i < recentFiles.count; ++i)
        run.recentFlags.push_back(static_cast<const RecentFile*>(getArrayItem(&recentFiles, i))->flags);
    for (QplWindow* w = nextTableWindow(nullptr); w; w = nextTableWindow(w)) {
        if (w->visible) run.tables.emplace_back(w->title);
        run.tableOwners.push_back(w->ownerTag);
        setOverrideHandler(w, closingTableHandler);
    }
    if (const TableDocument* d = tableDocumentOf(nextTableWindow(nullptr)))
        run.cells = {getCellText(d, 1, 1), getCellText(d, 2, 1)};
    for (const std::string& path : setup.markForReopen) {
        addRecentFile(nullptr, path.c_str());
        setRecentFileFlags(path.c_str(), recentflag::reopen, 1);
    }
    if (setup.clearMarks) clearReopenMarks();
    if (setup.answerAtExit >= 0) setMessageAnswer(setup.answerAtExit);
    run.recoveryCopyListed = findRecentFile("/recovered-") >= 0;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i) {
        GraphDocument* d = graphDocumentOf(w);
        if (!d || d->frameWindow != w) continue;
        run.graphTitle = w->title;
        run.graphComment.assign(static_cast<const char*>(d->comment.data), static_cast<size_t>(d->comment.count));
        run.graphHasFile = d->hasFile;
        run.graphModified = d->modified;
        if (!setup.changeGraph) break;
        const size_t n = std::strlen(setup.changeGraph);
        resizeArray(&d->comment, static_cast<int32_t>(n));
        std::memcpy(d->comment.data, setup.changeGraph, n);
        d->modified = 1;
        // Ended from outside, as at a logout: the loop ends by the signal.
        std::raise(SIGTERM);
        return;
    }
    if (TableDocument* d = tableDocumentOf(nextTableWindow(nullptr))) {
        run.tableModified = d->flags & tableflag::modified;
        if (setup.changeCell) {
            setCellText(d, 1, 1, setup.changeCell, 0);
            d->flags |= tableflag::modified;
            // Ended from outside, as at a logout: the loop ends by the signal.
            std::raise(SIGTERM);
            return;
        }
    }
    postWindowMessage(getMainWindow(), qplmsg::command, kExitCommand, 0);
}

constexpr ProgramHooks kHooks{.afterStart = installStandIns, .beforeLoop = lookAndExit};

class ProgramEntry : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-entry-" + std::to_string(std::random_device{}()));
    fs::path settings = dir / "config";
    fs::path before = fs::current_path();
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        // A pipe folder of the test's own: a "-b" start needs one it can use.
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
        fs::create_directories(dir / "sub");
        fs::create_directories(dir / "elsewhere");
        for (const char* name : {"a.qgf", "b.qgf", "sub/a.qgf"}) writeEmptyGraphFile(dir / name);
        std::ofstream(dir / "x.qcd") << "say 'hello'";
        fs::current_path(dir);
        run = SeenRun{};
        setup = StartSetup{};
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        fs::current_path(before);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    int enter(std::vector<std::string> args) {
        args.insert(args.begin(), "qavo");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return runProgram(static_cast<int>(args.size()), argv.data(), &kHooks);
    }
    bool settingsWritten() const { return fs::exists(settings / "qavo" / "QAVO.CFG"); }
};

} // namespace

// Every end of a start writes the settings, except a batch print without a
// printer: it ends before it reads them (and the fonts), saying why.
TEST_F(ProgramEntry, CommandLinesOpenWhatTheyNameAndTheEndWritesTheSettings) {
    struct Case {
        std::vector<std::string> args;
        const char* from; // the directory current at start, below the scratch folder
        int status;
        bool loop;
        std::vector<std::string> shown;
        std::vector<std::string> calls;
        bool settings = true;  // written at the end
        const char* said = ""; // on standard error
    };
    const Case cases[] = {
        {{"a.qgf"}, "", 0, true, {"a.qgf"}, {"recent a.qgf"}},
        {{"a.qgf", "a.qgf"}, "", 0, true, {"a.qgf"}, {"recent a.qgf", "recent a.qgf"}},
        {{"/X", "a.qgf"}, "", 0, false, {}, {}},
        // Too few arguments for a switch: a file name that names no file.
        {{"/P"}, "", 0, true, {"Untitled 1"}, {}},
        {{"/P", "a.qgf"}, "", 1, false, {}, {}, false, "No printer is installed."},
        {{"-b"}, "", 0, true, {}, {}},
        {{"x.qcd", "b.qgf"}, "", 0, true, {"b.qgf"}, {"macro x.qcd with 0 graphs", "recent b.qgf"}},
        {{"sub/a.qgf"}, "", 0, true, {"a.qgf"}, {"recent a.qgf"}},
        {{"../sub/a.qgf"}, "elsewhere", 0, true, {"a.qgf"}, {"recent a.qgf"}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        SCOPED_TRACE(label);
        fs::remove_all(settings);
        fs::current_path(dir / c.from);
        run = SeenRun{};
        testing::internal::CaptureStderr();
        EXPECT_EQ(enter(c.args), c.status);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(run.loopRan, c.loop);
        EXPECT_EQ(run.shown, c.shown);
        EXPECT_EQ(run.calls, c.calls);
        EXPECT_EQ(settingsWritten(), c.settings);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

TEST_F(ProgramEntry, ARelativePathNamesTheFileBelowTheStartDirectory) {
    fs::current_path(dir / "sub");
    writeEmptyGraphFile("a.qgf");
    fs::remove(dir / "a.qgf");
    // Only the start directory's "a.qgf" exists; the program moves to its own
    // directory while it starts.
    EXPECT_EQ(enter({"a.qgf"}), 0);
    EXPECT_EQ(run.graphWindows, 1);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"recent a.qgf"}));
}

TEST_F(ProgramEntry, TheDefaultDocument) {
    // A new table is asked for only when no file opened.
    setup.newTable = true;
    EXPECT_EQ(enter({"a.qgf"}), 0);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"recent a.qgf"}));
    EXPECT_EQ(run.graphWindows, 1);
    run = SeenRun{};
    EXPECT_EQ(enter({}), 0);
    // Until tables have their window, a graph stands in for the table.
    EXPECT_EQ(run.calls, (std::vector<std::string>{"table ''"}));
    EXPECT_EQ(run.graphWindows, 1);

    // Marked recent files that cannot be opened: one new graph, no more.
    setup = StartSetup{.reopenMissingRecentFiles = true};
    run = SeenRun{};
    clearShownMessages();
    EXPECT_EQ(enter({}), 0);
    EXPECT_EQ(run.graphWindows, 1);
    EXPECT_EQ(run.shown, (std::vector<std::string>{"Untitled 1"}));
    // The missing files are not reported; they lose their marks.
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(run.recentFlags, (std::vector<int16_t>{0, 0}));
}

TEST_F(ProgramEntry, WithoutASettingsFileTheScreenKeepsItsStartResolution) {
    ASSERT_FALSE(settingsWritten());
    // A resolution left by an earlier run in this process does not stay.
    setDriverValue(kDeviceScreen, kSetResolution, 120);
    EXPECT_EQ(enter({}), 0);
    EXPECT_EQ(run.screenDpi, 80);
    EXPECT_EQ(run.resolutionPreference, 92);
    EXPECT_EQ(run.jobWindowOpen, 0);
}

TEST_F(ProgramEntry, ATableFileOnTheCommandLineOpensInATableWindowOnce) {
    setup.realTables = true;
    std::ofstream(dir / "Messung.QTF", std::ios::binary) << qtfBytes();
    EXPECT_EQ(enter({"Messung.QTF", "Messung.QTF"}), 0);
    EXPECT_TRUE(run.loopRan);
    EXPECT_EQ(run.tables, std::vector<std::string>{(dir / "Messung.QTF").string()});
    EXPECT_EQ(run.cells, (std::vector<std::string>{"1,5", "Größe"}));
    EXPECT_EQ(run.graphWindows, 0) << "the table is the document; no default graph beside it";
    EXPECT_EQ(run.calls, (std::vector<std::string>{"recent Messung.QTF", "recent Messung.QTF"}));
}

// SIGTERM to a program holding a modified table, as a logout sends it: the
// table is kept as a recovery copy in the settings folder's work folder and
// its file stays as it was; the next start asks whether to recover it, and
// taking the copy gives the changed table of that file, still unsaved.
TEST_F(ProgramEntry, ATableModifiedWhenTheProgramIsEndedFromOutsideIsOfferedAtTheNextStart) {
    setup.realTables = true;
    const std::string bytes = qtfBytes();
    std::ofstream(dir / "Messung.QTF", std::ios::binary) << bytes;
    setup.changeCell = "geändert";
    testing::internal::CaptureStderr();
    EXPECT_EQ(enter({"Messung.QTF"}), 0);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(run.loopRan);
    std::vector<fs::path> copies;
    for (const auto& e : fs::directory_iterator(settings / "qavo" / "work"))
        if (e.path().extension() == ".qtf") copies.push_back(e.path());
    ASSERT_EQ(copies.size(), 1u) << "one recovery copy";
    std::ifstream kept(dir / "Messung.QTF", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bytes) << "the user's file is untouched";

    // The next start asks, and the copy taken is the changed table.
    setup = StartSetup{.realTables = true, .answerAtExit = 1};
    run = SeenRun{};
    clearShownMessages();
    setMessageAnswer(0);
    EXPECT_EQ(enter({}), 0);
    ASSERT_FALSE(shownMessages().empty());
    EXPECT_EQ(shownMessages()[0].id, ids::graph::recoverChangesAsk);
    ASSERT_FALSE(shownMessages()[0].args.empty());
    EXPECT_EQ(shownMessages()[0].args[0], (dir / "Messung.QTF").string());
    EXPECT_EQ(run.tables, std::vector<std::string>{(dir / "Messung.QTF").string()});
    EXPECT_EQ(run.cells, (std::vector<std::string>{"geändert", "Größe"}));
    EXPECT_TRUE(run.tableModified) << "recovered, not saved";
    EXPECT_FALSE(run.recoveryCopyListed) << "the copy is no recent file";
    EXPECT_FALSE(fs::exists(copies[0])) << "a copy is offered once";

    // Nothing is left to offer.
    run = SeenRun{};
    clearShownMessages();
    setup = StartSetup{};
    EXPECT_EQ(enter({}), 0);
    for (const ShownMessage& m : shownMessages()) EXPECT_NE(m.id, ids::graph::recoverChangesAsk);
}

// A next start that opens the table's file itself keeps one window for the
// file: the recovered changes take the place of the unchanged table.
TEST_F(ProgramEntry, ChangesRecoveredToATableTheCommandLineOpensTakeItsOneWindow) {
    setup.realTables = true;
    std::ofstream(dir / "Messung.QTF", std::ios::binary) << qtfBytes();
    setup.changeCell = "geändert";
    testing::internal::CaptureStderr();
    EXPECT_EQ(enter({"Messung.QTF"}), 0);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(run.loopRan);

    setup = StartSetup{.realTables = true, .answerAtExit = 1};
    run = SeenRun{};
    clearShownMessages();
    setMessageAnswer(0);
    fs::current_path(dir);
    EXPECT_EQ(enter({"Messung.QTF"}), 0);
    ASSERT_FALSE(shownMessages().empty());
    EXPECT_EQ(shownMessages()[0].id, ids::graph::recoverChangesAsk);
    EXPECT_EQ(run.tables, std::vector<std::string>{(dir / "Messung.QTF").string()}) << "one window for the file";
    EXPECT_EQ(run.cells, (std::vector<std::string>{"geändert", "Größe"}));
    EXPECT_TRUE(run.tableModified) << "recovered, not saved";
}

// The same for a graph, with a file and untitled: the recovery copy and its
// name are in the work folder and the graph's file is as it was; the next
// start asks about it by the name it had, and taking it gives the changed
// graph under that name, still unsaved, with no copy left or listed. A next
// start that opens the file itself keeps one window: the changed graph.
TEST_F(ProgramEntry, AGraphModifiedWhenTheProgramIsEndedFromOutsideIsOfferedAtTheNextStart) {
    struct Case {
        std::vector<std::string> args;
        bool hasFile;
        std::vector<std::string> next; // the command line of the next start
    };
    for (const Case& c : {Case{{"a.qgf"}, true, {}}, Case{{}, false, {}}, Case{{"a.qgf"}, true, {"a.qgf"}}}) {
        SCOPED_TRACE((c.args.empty() ? "untitled" : c.args[0]) + " then " + std::to_string(c.next.size()));
        std::error_code ignored;
        fs::remove_all(settings, ignored);
        fs::current_path(dir);
        std::ifstream before(dir / "a.qgf", std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(before), {});
        run = SeenRun{};
        setup = StartSetup{.changeGraph = "Messreihe 3: Größe geändert"};
        testing::internal::CaptureStderr();
        EXPECT_EQ(enter(c.args), 0);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(run.loopRan);
        const std::string title = run.graphTitle;
        std::vector<fs::path> copies;
        for (const auto& e : fs::directory_iterator(settings / "qavo" / "work"))
            if (e.path().extension() == ".qgf") copies.push_back(e.path());
        ASSERT_EQ(copies.size(), 1u) << "one recovery copy";
        EXPECT_TRUE(fs::exists(copies[0].string() + ".name"));
        std::ifstream kept(dir / "a.qgf", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bytes) << "the user's file is untouched";

        run = SeenRun{};
        setup = StartSetup{.answerAtExit = 1};
        clearShownMessages();
        setMessageAnswer(0);
        fs::current_path(dir);
        EXPECT_EQ(enter(c.next), 0);
        ASSERT_FALSE(shownMessages().empty());
        EXPECT_EQ(shownMessages()[0].id, ids::graph::recoverChangesAsk);
        ASSERT_FALSE(shownMessages()[0].args.empty());
        EXPECT_EQ(shownMessages()[0].args[0], c.hasFile ? (dir / "a.qgf").string() : title);
        EXPECT_EQ(run.graphWindows, 1) << "the recovered graph, no new one or the file's unchanged one beside it";
        EXPECT_EQ(run.graphTitle, c.hasFile ? (dir / "a.qgf").string() : title);
        EXPECT_EQ(run.graphComment, "Messreihe 3: Größe geändert");
        EXPECT_EQ(run.graphHasFile, c.hasFile ? 1 : 0);
        EXPECT_EQ(run.graphModified, 1) << "recovered, not saved";
        EXPECT_FALSE(run.recoveryCopyListed) << "the copy is no recent file";
        EXPECT_FALSE(fs::exists(copies[0])) << "a copy is offered once";
        EXPECT_FALSE(fs::exists(copies[0].string() + ".name"));
    }
}

// `qavo m.qcd`: the program starts, runs the macro and goes on with what
// the macro left, the table it filled now the user's.
TEST_F(ProgramEntry, AMacroOnTheCommandLineRunsAndLeavesItsTableToTheUser) {
    setup.realTables = true;
    setup.realMacros = true;
    setMessageAnswer(1); // the filled table is not saved at the exit
    std::ofstream(dir / "m.qcd") << "t = QR_OPENTAB()\n"
                                    "call QR_WRITECELL t, 1, 1, 'from the macro'\n"
                                    "call QR_WRITECELL t, 2, 1, 6 * 7\n"
                                    "say 'filled' QR_READCELL(t, 2, 1)\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(enter({"m.qcd"}), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    setMessageAnswer(0);
    EXPECT_NE(said.find("REXX SAY:: filled 42"), std::string::npos) << said;
    EXPECT_TRUE(run.loopRan);
    ASSERT_EQ(run.tables.size(), 1u);
    EXPECT_EQ(run.cells, (std::vector<std::string>{"from the macro", "42"}));
    EXPECT_EQ(run.tableOwners, std::vector<int32_t>{0});
    EXPECT_EQ(run.graphWindows, 0) << "the macro's table is the document; no default graph beside it";
    EXPECT_TRUE(run.calls.empty()) << "a macro is not a recent file";
}

// A "-b" start is there for other programs: when its pipe folder cannot be
// used it says so on standard error and ends with status 1, the loop never
// run.
TEST_F(ProgramEntry, BatchStartWithoutAUsablePipeFolderSaysSoAndEnds) {
    const fs::path runtime = dir / "runtime";
    fs::create_directories(runtime);
    const fs::path pipes = runtime / "qavo";
    struct Case {
        const char* what;
        std::function<bool()> make; // false: the case cannot be made here
    } cases[] = {
        {"a file in the folder's place", [&] { return static_cast<bool>(std::ofstream(pipes) << "x"); }},
        {"a folder of another user",
         [&] { return fs::create_directory(pipes) && chown(pipes.c_str(), 65534, 65534) == 0 && geteuid() != 65534; }},
    };
    const char* kept = std::getenv("XDG_RUNTIME_DIR");
    const std::string keptValue = kept ? kept : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(pipes);
        if (!c.make()) continue; // another user's folder needs root
        run = SeenRun{};
        testing::internal::CaptureStderr();
        const int status = enter({"-b"});
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_FALSE(run.loopRan);
        EXPECT_NE(said.find("pipe folder " + pipes.string() + " cannot be used"), std::string::npos) << said;
    }
    fs::remove_all(pipes);
    if (kept)
        ::setenv("XDG_RUNTIME_DIR", keptValue.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

// A large file on the command line is imported under its progress box,
// which reaches the screen while the import runs, long before the message
// loop does.
TEST_F(ProgramEntry, ALargeImportFromTheCommandLineShowsItsProgressOnTheScreen) {
    setup.realTables = true;
    setup.recordProgress = true;
    progress = SeenProgress{};
    {
        std::ofstream csv(dir / "gross.csv");
        for (int32_t line = 1; line <= 60000; ++line) csv << line << ',' << line * 3 << ',' << line % 977 << '\n';
    }
    ASSERT_GT(fs::file_size(dir / "gross.csv"), 800000u);
    EXPECT_EQ(enter({"gross.csv"}), 0);
    EXPECT_TRUE(run.loopRan);
    EXPECT_EQ(run.cells, (std::vector<std::string>{"1", "2"}));
    ASSERT_GE(progress.percents.size(), 2u) << "no progress box painted during the import";
    EXPECT_GT(progress.percents.back(), 0) << "the bar never moved";
    EXPECT_GT(progress.presents.back(), progress.presents.front()) << "the box never reached the screen";
    setMessageAnswer(0);
}

// What a plain start reopens, as the README says: the graph and table files
// marked "Open at start", else the file opened or saved last, else (a first
// start) a new empty graph.
TEST_F(ProgramEntry, APlainStartReopensTheMarkedGraphsAndTablesOrElseTheNewestFile) {
    setup.realTables = true;
    std::ofstream(dir / "Messung.QTF", std::ios::binary) << qtfBytes();
    const std::string table = (dir / "Messung.QTF").string(), graph = (dir / "a.qgf").string();

    EXPECT_EQ(enter({}), 0);
    EXPECT_EQ(run.shown, std::vector<std::string>{"Untitled 1"}) << "a first start";
    EXPECT_TRUE(run.tables.empty());

    setup.markForReopen = {table, graph};
    run = SeenRun{};
    EXPECT_EQ(enter({}), 0);
    setup.markForReopen.clear();
    run = SeenRun{};
    EXPECT_EQ(enter({}), 0);
    EXPECT_EQ(run.shown, std::vector<std::string>{"a.qgf"});
    EXPECT_EQ(run.tables, std::vector<std::string>{table});

    // Without marks, only the newest file.
    setup.clearMarks = true;
    run = SeenRun{};
    EXPECT_EQ(enter({}), 0);
    setup.clearMarks = false;
    run = SeenRun{};
    EXPECT_EQ(enter({}), 0);
    EXPECT_EQ(run.shown, std::vector<std::string>{"a.qgf"});
    EXPECT_TRUE(run.tables.empty());
}

} // namespace programentry_test
