// The main window scripted after the program's own start: the help panel of
// every command, opening chosen and recent files by their type, reopening the
// marked recent files, and files handed to the running program.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowmessages.h"
#include "framework/windows/windowstate.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "platform/help/help.h"
#include "platform/win/input.h"
#include "platform/win/menu.h"
#include "platform/win/test.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "resources/stringids.h"
#include "shell/commandline.h"
#include "shell/fileopening.h"
#include "shell/helppanels.h"
#include "shell/mainwindow.h"
#include "shell/programsettings.h"
#include "shell/recentfiles.h"
#include "shell/startup.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/emptygraph.h"

namespace mainwindow_test {

namespace fs = std::filesystem;

namespace {

// The panels as the help file's authors list them: commands joined by "/"
// share a panel.
constexpr const char* kPanelList = R"(
23 11001; 24/160/164 11002; 26 11004; 27 11005; 28 11006; 31 11007; 32 11008; 33 11009; 39 11010;
40 11011; 29 11012; 49 11013; 161/163 11014; 34 11016; 36 11018; 38 11019; 41 11021;
54 11101; 55 11102; 56 11103; 58 11104; 60 11105; 61 11106; 62 11107; 51 11108; 52 11109; 64 11113;
65 11114; 169 11115; 168 11116;
76 11201; 77 11202; 71 11203; 72 11204; 78 11205; 80 11206; 81 11207; 83 11208; 85 11209; 74 11210;
67 11211; 68 11212; 84 11213; 69 11214; 166 11215;
87 11301; 90 11302; 91 11303; 92 11304; 93 11305; 94 11306; 96 11309; 100 11310; 97 11311; 98 11312;
102 11313; 88 11314;
104 11401; 105 11402; 109 11403; 110 11404; 106 11405; 107 11406; 112 11407; 113 11408; 116 11409;
118 11412; 119 11413;
124 11501; 125 11502; 127 11503; 126 11504; 129 11505; 130 11506; 133 11507; 134 11508; 135 11509;
121 11510; 122 11511;
170 11601; 137 11602; 139 11603; 141 11604; 142 11605; 143 11606; 146 11607; 147 11608; 148 11609;
150 11610; 149 11612; 153 11613; 155 11614; 156 11615; 154 11617; 158 11618; 145 11619; 140 11620;
165 11621;
171 11701; 173 11702; 174 11703; 175 11704; 177 11705; 178 11706; 179 11707;
151 21641;
)";

struct Pair {
    int command;
    int panel;
};
std::vector<Pair> parsePanelList() {
    std::vector<Pair> pairs;
    std::stringstream entries(kPanelList);
    std::string entry;
    while (std::getline(entries, entry, ';')) {
        std::stringstream fields(entry);
        std::string commands;
        int panel = 0;
        if (!(fields >> commands >> panel)) continue;
        std::stringstream each(commands);
        std::string command;
        while (std::getline(each, command, '/')) pairs.push_back({std::stoi(command), panel});
    }
    return pairs;
}

int32_t countGraphFrames() { return countWindows(qpltype::document, kGraphWindowKind, 0); }

void closeAllDocumentWindows() {
    auto isDocument = [](QplWindow* w, void*) -> int32_t { return w->type == qpltype::document; };
    while (QplWindow* w = findWindow(isDocument, nullptr)) destroyWindow(w);
}

std::string shownFile(QplWindow* frame) {
    GraphDocument* d = frame ? graphDocumentOf(frame) : nullptr;
    return d ? fs::path(d->fileName).filename().string() : "<none>";
}

// What the stand-ins of the modules still to come saw.
struct Seen {
    std::vector<std::string> calls;
    int32_t importedElements = 0; // rectangles the import stand-in adds
    int32_t importedWidth = 1000; // of each, in micrometres
    int16_t importAnswer = 1;     // the stand-in's answer: 1 read, 0 refused, -1 not taken
    RecordList* importList = nullptr;
    QplWindow* macroWindow = nullptr;
    bool macroOpensGraph = false; // the macro stand-in opens a window of its own
} seen;

int16_t recordTable(const char* path) {
    seen.calls.push_back("table " + fs::path(path).filename().string());
    return 1;
}
int16_t recordMacro(QplWindow* window, const char* path) {
    seen.calls.push_back("macro " + fs::path(path).filename().string());
    seen.macroWindow = window;
    if (seen.macroOpensGraph) openGraphWindow("", 0, 1, 1, -1, 0, 0);
    return 1;
}
int16_t importRectangles(QplWindow* frame, const char* path, int32_t) {
    seen.calls.push_back("import " + fs::path(path).filename().string() + " owner " + std::to_string(frame->ownerTag) +
                         " busy " + std::to_string(frame->busy));
    GraphDocument* d = graphDocumentOf(frame);
    seen.importList = d->elements;
    ElementLineAttr line{};
    ElementFillAttr fill{};
    const int32_t w = seen.importedWidth;
    for (int32_t i = 0; i < seen.importedElements; ++i) {
        const RectParams p{i * 2 * w, 0, i * 2 * w + w, 1000, &line, &fill, nullptr};
        createElement(elementtype::rectangle, d, &p);
    }
    return seen.importAnswer;
}

CommandLineOps standIns{};

struct Entry {
    std::string path;
    int16_t flags;
    bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.path << "|" << e.flags; }

std::vector<Entry> listed() {
    std::vector<Entry> out;
    for (int32_t i = 0; i < recentFiles.count; ++i) {
        const auto* r = static_cast<const RecentFile*>(getArrayItem(&recentFiles, i));
        out.push_back({r->path ? r->path : "", r->flags});
    }
    return out;
}

void fill(const std::vector<Entry>& entries) {
    freeRecentFileList(&recentFiles);
    initRecentFileList(&recentFiles);
    resizeArray(&recentFiles, 0);
    for (const Entry& e : entries) {
        RecentFile r{static_cast<char*>(allocMem(static_cast<int32_t>(e.path.size() + 1))), e.flags, 0};
        std::memcpy(r.path, e.path.c_str(), e.path.size() + 1);
        appendArrayItem(&recentFiles, &r);
    }
}

class MainWindow : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-main-" + std::to_string(std::random_device{}()));
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        fs::create_directories(dir);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        clearShownMessages();
        setMessageAnswer(0);
        standIns = getCommandLineOps();
        standIns.openTableWindow = recordTable;
        standIns.runRexxMacro = recordMacro;
        standIns.importFileIntoGraph = importRectangles;
        setCommandLineOps(&standIns);
        seen = Seen{};
        // Free the list of the sample entries a first start fills in.
        for (const Entry& e : listed())
            if (!e.path.empty()) removeRecentFile(e.path.c_str(), 0);
    }
    void TearDown() override {
        setMessageAnswer(0);
        endProgram();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // A file of the content; a graph file without content is an empty graph.
    std::string file(const char* name, const char* content = "") const {
        const fs::path path = dir / name;
        std::string extension = path.extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!*content && extension == ".qgf")
            writeEmptyGraphFile(path);
        else
            std::ofstream(path) << content;
        return path.string();
    }
};

} // namespace

TEST(HelpPanels, EveryCommandHasItsPanelAndOthersTheDefault) {
    const std::vector<Pair> pairs = parsePanelList();
    ASSERT_EQ(pairs.size(), 109u);
    std::vector<bool> listedCommand(1000, false);
    for (const Pair& p : pairs) {
        EXPECT_EQ(getCommandHelpPanel(static_cast<int16_t>(p.command)), p.panel) << "command " << p.command;
        listedCommand[static_cast<size_t>(p.command)] = true;
    }
    for (int command = -1; command < 1000; ++command) {
        if (command >= 0 && listedCommand[static_cast<size_t>(command)]) continue;
        EXPECT_EQ(getCommandHelpPanel(static_cast<int16_t>(command)), 10001) << "command " << command;
    }
}

TEST_F(MainWindow, AChosenNameWithoutExtensionIsTriedAsGraphThenTableThenBare) {
    struct Case {
        const char* what;
        std::vector<const char*> files; // created before the name is chosen
        const char* chosen;
        std::string graph; // the file of the graph window that results, or "<none>"
        std::vector<std::string> calls;
        std::vector<StringId> messages;
    };
    const Case cases[] = {
        {"a graph and a table of the name: the graph wins", {"plan.QGF", "plan.QTF"}, "plan", "plan.QGF", {}, {}},
        {"a lower-case extension is found as well", {"low.qgf"}, "low", "low.qgf", {}, {}},
        {"a table alone", {"data.QTF"}, "data", "<none>", {"table data.QTF"}, {}},
        {"an existing bare name goes to the tables", {"raw"}, "raw", "<none>", {"table raw"}, {}},
        {"nothing of the name", {}, "none", "<none>", {}, {ids::graph::fileCannotOpen}},
        {"a missing file with extension", {}, "none.qgf", "<none>", {}, {ids::graph::fileCannotOpen}},
        {"a graph file by its own name", {"full.qgf"}, "full.qgf", "full.qgf", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : c.files) file(f);
        seen = Seen{};
        clearShownMessages();
        const std::string chosen = (dir / c.chosen).string();
        openChosenFile(chosen.c_str());
        QplWindow* frame = getActiveDocWindow(nullptr);
        EXPECT_EQ(countGraphFrames() ? shownFile(frame) : "<none>", c.graph);
        EXPECT_EQ(seen.calls, c.calls);
        EXPECT_EQ(shownMessageIds(), c.messages);
        closeAllDocumentWindows();
        for (const char* f : c.files) fs::remove(dir / f);
    }
}

TEST_F(MainWindow, AnImportIntoAGraphKeepsItsWindowOnlyWithElements) {
    const std::string drawing = file("drawing.dxf", "0\nEOF\n");
    // Nothing imported: no empty window is left, and only a file no graphics
    // reader takes goes to the tables; a picture its reader refused (and
    // reported) or read without elements is not read as a table.
    struct Case {
        int16_t answer;
        int16_t opened;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {-1, 1, {"import drawing.dxf owner -1 busy 1", "table drawing.dxf"}},
        {0, 0, {"import drawing.dxf owner -1 busy 1"}},
        {1, 0, {"import drawing.dxf owner -1 busy 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        seen = Seen{.importedElements = 0, .importAnswer = c.answer};
        EXPECT_EQ(openChosenFile(drawing.c_str()), c.opened);
        EXPECT_EQ(countGraphFrames(), 0);
        EXPECT_EQ(seen.calls, c.calls);
    }
    // Two rectangles: a window the user owns shows them.
    seen = Seen{.importedElements = 2};
    EXPECT_EQ(openChosenFile(drawing.c_str()), 1);
    ASSERT_EQ(countGraphFrames(), 1);
    QplWindow* frame = getActiveDocWindow(nullptr);
    ASSERT_NE(graphDocumentOf(frame), nullptr);
    EXPECT_EQ(countRecords(graphDocumentOf(frame)->elements, 1), 2);
    EXPECT_EQ(frame->ownerTag, 0);
    EXPECT_EQ(frame->busy, 0);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"import drawing.dxf owner -1 busy 1"}));
}

namespace {

// The device rectangle of the document's selected elements in its view.
Rect selectionOnScreen(GraphDocument* d) {
    Rect box{0, 0, 0, 0};
    unionSelectedBounds(d->elements, &box, 0);
    Rect device{};
    d->viewVgc->toLogical.rect(&d->viewVgc->toLogical, &box, &device);
    return normalizedRect(device);
}

// The document's page.
Rect pageOf(const GraphDocument* d) { return normalizedRect(Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight}); }

} // namespace

// The imported elements enter the document as the selection, in one undo
// step, centred in the part of the page the view shows when they fit and a
// centimetre in from its corner when they do not: on the page, not in the
// surround beside it, where nothing is drawn.
TEST_F(MainWindow, ImportedElementsAreCentredSelectedAndUndoneInOneStep) {
    const std::string drawing = file("plan.dxf", "0\nEOF\n");
    seen = Seen{.importedElements = 3};
    ASSERT_EQ(openChosenFile(drawing.c_str()), 1);
    QplWindow* frame = getActiveDocWindow(nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(seen.importList, d->elements) << "the import fills a list of its own";
    EXPECT_EQ(countRecords(d->elements, 1), 3);
    EXPECT_EQ(d->selectedCount, 3);
    EXPECT_EQ(d->modified, 1);
    Rect page{}, onScreen{};
    const Rect pageRect = pageOf(d);
    d->viewVgc->toLogical.rect(&d->viewVgc->toLogical, &pageRect, &page);
    ASSERT_EQ(overlapRect(&onScreen, d->viewWindow->view, normalizedRect(page)), 1);
    ASSERT_LT(onScreen.w, d->viewWindow->view.w) << "the view is wider than the page";
    const Rect shown = selectionOnScreen(d);
    EXPECT_NEAR(shown.x + shown.w / 2, onScreen.x + onScreen.w / 2, 2);
    EXPECT_NEAR(shown.y + shown.h / 2, onScreen.y + onScreen.h / 2, 2);
    // One step takes the whole import back.
    ASSERT_EQ(canUndoRedo(frame, 1), 1);
    undoStep(frame);
    EXPECT_EQ(countRecords(d->elements, 1), 0);
    EXPECT_EQ(canUndoRedo(frame, 1), 0);
    setMessageAnswer(1); // the changed document is discarded
    closeAllDocumentWindows();
    setMessageAnswer(0);

    // Two metres wide: wider than any view, so it starts a centimetre in.
    seen = Seen{.importedElements = 1, .importedWidth = 2000000};
    ASSERT_EQ(openChosenFile(drawing.c_str()), 1);
    d = graphDocumentOf(getActiveDocWindow(nullptr));
    ASSERT_NE(d, nullptr);
    Rect visible{};
    ASSERT_EQ(getVisibleDocRect(d, &visible), 1);
    ASSERT_EQ(overlapRect(&visible, visible, pageOf(d)), 1);
    ASSERT_GT(visible.w, 0);
    ASSERT_LT(visible.w, 2000000);
    const auto* e = static_cast<GraphElement*>(getRecord(d->elements, 1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->bounds.x, visible.x + 10000);
    EXPECT_EQ(e->bounds.w, 2000000 + 1) << "the size is kept (the bounds count both edges)";
    // The short side still fits and is centred.
    EXPECT_NEAR(e->bounds.y + e->bounds.h / 2, visible.y + visible.h / 2, 1);
}

TEST_F(MainWindow, RecentFileCommandsOpenTheNewestAndTheOldest) {
    std::vector<Entry> entries;
    for (const char* name : {"1.qgf", "2.qgf", "3.qgf", "4.qgf", "5.qgf"}) entries.push_back({file(name), 0});
    fill(entries);
    QplWindow* main = getMainWindow();
    for (int16_t command = 43; command <= 47; ++command)
        EXPECT_EQ(sendWindowMessage(main, qplmsg::commandState, command, 0), cmdstate::enabled) << command;
    EXPECT_EQ(sendWindowMessage(main, qplmsg::command, 43, 0), 1);
    EXPECT_EQ(shownFile(getActiveDocWindow(nullptr)), "5.qgf");
    closeAllDocumentWindows();
    fill(entries);
    EXPECT_EQ(sendWindowMessage(main, qplmsg::command, 47, 0), 1);
    EXPECT_EQ(shownFile(getActiveDocWindow(nullptr)), "1.qgf");
    EXPECT_EQ(countGraphFrames(), 1);
    // The opened file became the newest entry.
    EXPECT_EQ(listed().back().path, (dir / "1.qgf").string());
}

TEST_F(MainWindow, TheMainWindowServesItsCommandsAndEnablesThem) {
    QplWindow* main = getMainWindow();
    for (int16_t command : {23, 24, 38, 40, 41, 49, 160, 163, 164})
        EXPECT_EQ(sendWindowMessage(main, qplmsg::commandState, command, 0) & cmdstate::enabled, cmdstate::enabled)
            << command;
    for (int16_t command : {22, 25, 42, 48, 50, 162, 165})
        EXPECT_EQ(sendWindowMessage(main, qplmsg::commandState, command, 0), 0) << command;
    EXPECT_EQ(main->helpPanel, 10001);
    ASSERT_NE(main->menuHelpCallback, nullptr);
    EXPECT_EQ(main->menuHelpCallback(164), 11002);
}

TEST_F(MainWindow, ReopeningOpensTheMarkedFilesOrElseTheNewest) {
    const std::string a = file("a.qgf"), b = file("b.qgf"), c = file("c.qgf");
    // Nothing marked: only the newest.
    fill({{a, 0}, {b, 0}, {c, 0}});
    EXPECT_EQ(reopenRecentFiles(1), 1);
    EXPECT_EQ(countGraphFrames(), 1);
    EXPECT_NE(findGraphWindow(c.c_str()), nullptr);
    closeAllDocumentWindows();
    // The marked ones, oldest first.
    fill({{a, 1}, {b, 0}, {c, 1}});
    EXPECT_EQ(reopenRecentFiles(1), 2);
    EXPECT_NE(findGraphWindow(a.c_str()), nullptr);
    EXPECT_EQ(findGraphWindow(b.c_str()), nullptr);
    EXPECT_NE(findGraphWindow(c.c_str()), nullptr);
    closeAllDocumentWindows();

    // A marked missing file leaves a list of six, without a box; in a list of
    // five it only loses its mark.
    const std::string gone = (dir / "gone.qgf").string();
    const std::string d = file("d.qgf"), e = file("e.qgf"), f = file("f.qgf");
    fill({{a, 0}, {gone, 1}, {b, 0}, {c, 0}, {d, 0}, {e, 1}});
    clearShownMessages();
    EXPECT_EQ(reopenRecentFiles(1), 1);
    EXPECT_EQ(findRecentFile(gone.c_str()), -1);
    EXPECT_TRUE(shownMessageIds().empty());
    closeAllDocumentWindows();
    fill({{a, 0}, {gone, 1}, {b, 0}, {c, 0}, {f, 0}});
    EXPECT_EQ(reopenRecentFiles(1), 1); // nothing opened: the newest is tried
    EXPECT_NE(findGraphWindow(f.c_str()), nullptr);
    EXPECT_EQ(listed().at(1), (Entry{gone, 0}));
}

TEST_F(MainWindow, AMacroHandedToTheProgramRunsOnlyWhenTheUserSaysSo) {
    const std::string macro = file("m.qcd", "say 'hello'");
    const std::string graph = file("g.qgf");
    // The question's default button (the one Enter and the headless presenter
    // press) is No.
    const std::string text = getResString(ids::graph::runHandedMacroAsk);
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 3), "@1@");
    EXPECT_NE(text.find("@Yes|*No@"), std::string::npos);

    QplWindow* main = getMainWindow();
    setMessageAnswer(1);
    EXPECT_EQ(sendWindowMessage(main, qplmsg::openFile, reinterpret_cast<intptr_t>(macro.c_str()), 0), 1);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::graph::runHandedMacroAsk}));
    EXPECT_TRUE(seen.calls.empty());
    setMessageAnswer(0);
    EXPECT_EQ(sendWindowMessage(main, qplmsg::openFile, reinterpret_cast<intptr_t>(macro.c_str()), 0), 1);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"macro m.qcd"}));
    // Other files open without a question.
    clearShownMessages();
    EXPECT_EQ(sendWindowMessage(main, qplmsg::openFile, reinterpret_cast<intptr_t>(graph.c_str()), 0), 1);
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_NE(findGraphWindow(graph.c_str()), nullptr);
}

TEST_F(MainWindow, TheMainWindowIsTitledFromTheResources) {
    const char* title = getResString(ids::graph::mainWindowTitle);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title[0], '\0');
    EXPECT_STREQ(getMainWindow()->title, title);
}

// F1 on an item of a graph window's menu shows the panel of the item's
// command from the program's table.
TEST_F(MainWindow, HelpOnAGraphWindowsMenuItemShowsThePanelOfItsCommand) {
    ASSERT_EQ(hasHelp(), 1) << "the help file beside the program";
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    win::test::processPending();
    ASSERT_EQ(windowLibrary().lastActive, frame);
    // F10, Right to Edit, Down into it and two lines further: Cut (54).
    win::test::pressKey(win::vk::f10);
    win::test::pressKey(win::vk::right);
    win::test::pressKey(win::vk::down);
    for (int i = 0; i < 2; ++i) win::test::pressKey(win::vk::down);
    ASSERT_NE(win::openMenuWindow(), 0u);
    ASSERT_EQ(win::menuItemIdAt(win::openMenuWindow(), win::highlightedMenuItem(win::openMenuWindow())), 54);
    win::test::pressKey(win::vk::f1);
    const help::HelpView shown = help::queryHelpView(getHelpInstance());
    EXPECT_EQ(shown.panel, 11101);
    win::cancelMenu();
}

namespace {

// Runs `command` with the name typed into the file dialog it opens and
// confirmed; false when no dialog came.
bool chooseInFileDialog(const std::function<void()>& command, const std::string& name) {
    return runWithFileDialogs(command, {typeFileName(name)}) > 0;
}

} // namespace

// The macro command of a graph window: the macro chosen in the dialog runs
// for the window, and the windows it opened belong to the user afterwards.
TEST_F(MainWindow, TheGraphWindowsMacroCommandRunsTheChosenMacro) {
    file("tidy.qcd", "/* */ say 'tidy'");
    std::snprintf(programSettings.macroDir, sizeof programSettings.macroDir, "%s", dir.c_str());
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    QplWindow* view = graphDocumentOf(frame)->viewWindow;
    EXPECT_EQ(sendWindowMessage(view, qplmsg::commandState, 36, 0) & cmdstate::enabled, cmdstate::enabled);
    seen.macroOpensGraph = true;
    ASSERT_TRUE(chooseInFileDialog([&] { sendWindowMessage(view, qplmsg::command, 36, 0); }, "tidy.qcd"));
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"macro tidy.qcd"}));
    EXPECT_EQ(seen.macroWindow, frame);
    EXPECT_EQ(countGraphFrames(), 2);
    auto ownedByMacro = [](QplWindow* w, void*) -> int32_t { return w->ownerTag == -1; };
    EXPECT_EQ(findWindow(ownedByMacro, nullptr), nullptr) << "the macro's window is handed to the user";
    EXPECT_TRUE(shownMessageIds().empty());

    // Without the macro interpreter the user is told so and no dialog runs.
    standIns.runRexxMacro = nullptr;
    seen = Seen{};
    clearShownMessages();
    EXPECT_FALSE(chooseInFileDialog([&] { sendWindowMessage(view, qplmsg::command, 36, 0); }, "tidy.qcd"));
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::graph::macrosNotAvailable}));
    EXPECT_TRUE(seen.calls.empty());
}

// The Open command as the user gives it: a name typed without extension in
// the dialog opens the graph file of that name, though a table has it too.
TEST_F(MainWindow, OpenWithATypedNameWithoutExtensionPrefersTheGraph) {
    file("plan.QGF");
    file("plan.QTF");
    std::snprintf(programSettings.lastOpenDir, sizeof programSettings.lastOpenDir, "%s", dir.c_str());
    QplWindow* main = getMainWindow();
    ASSERT_TRUE(chooseInFileDialog([&] { sendWindowMessage(main, qplmsg::command, 24, 0); }, "plan"));
    ASSERT_EQ(countGraphFrames(), 1);
    EXPECT_EQ(shownFile(getActiveDocWindow(nullptr)), "plan.QGF");
    EXPECT_TRUE(seen.calls.empty()) << "the table is not opened";
    EXPECT_EQ(listed().back().path, (dir / "plan.QGF").string());
}

// With the file-name and date preferences on, a new graph carries two
// system texts 0.5 cm in from the page's lower left corner, the date above
// the file name and written year first (the program's texts 0x15370055 and
// 0x15370056 differ); without them it is empty.
TEST_F(MainWindow, ANewGraphCarriesTheSystemTextsThePreferencesAskFor) {
    const auto textAt = [](GraphDocument* d, int32_t position) {
        return static_cast<TextElement*>(getRecord(d->elements, position));
    };
    const auto nameOf = [](TextElement* t) {
        char name[300] = {};
        getElementProperty(&t->header, propertycode::name, name);
        return std::string(name);
    };
    programSettings.fileNameText = 1;
    programSettings.dateText = 1;
    programSettings.timeText = 0;
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    programSettings.fileNameText = programSettings.dateText = 0;
    ASSERT_NE(frame, nullptr);
    win::test::processPending();
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_EQ(countRecords(d->elements, 1), 2);
    TextElement* fileName = textAt(d, 1);
    TextElement* date = textAt(d, 2);
    EXPECT_EQ(nameOf(fileName), "SysTextFilename");
    EXPECT_EQ(nameOf(date), "SysTextDate");
    EXPECT_EQ(fileName->box.x, d->pageX + 5000);
    EXPECT_EQ(date->box.x, d->pageX + 5000);
    EXPECT_EQ(fileName->box.y + fileName->box.h, d->pageY + d->pageHeight - 5000);
    EXPECT_GT(date->box.h, 0);
    EXPECT_EQ(date->box.y + date->box.h, fileName->box.y);
    const std::string text(date->editor.text, static_cast<size_t>(date->editor.length));
    ASSERT_EQ(text.size(), 10u) << text;
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[7], '-');

    QplWindow* plain = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(plain, nullptr);
    win::test::processPending();
    EXPECT_EQ(countRecords(graphDocumentOf(plain)->elements, 1), 0);
    // Closed while the element classes are there to release the texts.
    for (QplWindow* w : {frame, plain}) {
        graphDocumentOf(w)->modified = 0;
        destroyWindow(w);
    }
    win::test::processPending();
}

} // namespace mainwindow_test
