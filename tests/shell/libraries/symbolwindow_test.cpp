// The symbol library window of the started program, in folders whose names
// hold non-ASCII characters: what it lists and in which order, where it is
// placed, the saved-file refresh, dropped files, Cut, and a symbol dragged
// from it into a graph window.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/filetype.h"
#include "views/listview.h"
#include "views/fileselect.h"
#include "framework/windows/canvas.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphfileops.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/internalclipboard.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/pixelimage.h"
#include "io/graphics/graphicsimport.h"
#include "platform/os/cp850.h"
#include "platform/win/controls.h"
#include "platform/win/input.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "platform/win/test.h"
#include "resources/stringids.h"
#include "shell/libraries/librarystartup.h"
#include "shell/libraries/symbollibraries.h"
#include "shell/libraries/symbolwindow.h"
#include "shell/startup.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/timerscript.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kInternalOwner = -1;

// The program's text of a path (code page 850); the file system's is UTF-8.
std::string program(const fs::path& path) {
    std::string out;
    EXPECT_TRUE(os::utf8ToCp850(path.string(), out)) << path;
    return out;
}

// The graph file without its first chunk (the preview): the magic, then
// chunks of a big-endian 16-bit tag, a 32-bit length and the data.
void dropPreviewChunk(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    ASSERT_GT(bytes.size(), 10u);
    ASSERT_EQ((static_cast<uint8_t>(bytes[4]) << 8) | static_cast<uint8_t>(bytes[5]), 1) << "the preview comes first";
    uint32_t length = 0;
    for (int i = 6; i < 10; ++i) length = (length << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    ASSERT_LE(10u + length, bytes.size());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, 4) + bytes.substr(10 + length);
}

std::vector<std::string> listedNames(QplWindow* w) {
    std::vector<std::string> names;
    QplListView* v = symbolListViewOf(w);
    for (int32_t i = 0; v && i < getListViewCount(v); ++i) names.push_back(fs::path(symbolItemPath(w, i)).filename());
    return names;
}

// The running dialog: the form whose client holds the focus.
QplForm* topForm() {
    QplForm* f = nullptr;
    for (win::Hwnd h = win::queryFocus(); h && !f; h = win::parentOf(h)) f = formOfClient(h);
    return f;
}

void press(QplForm* form, int16_t item) {
    win::Hwnd h = formItemWindow(form, item);
    ASSERT_NE(h, 0u) << "item " << item;
    win::sendMessage(h, win::bm::click, 0, 0);
}

// Empties the system clipboard and the program's own.
void emptyClipboards() {
    setClipboardOwner([](int16_t, void*) -> int32_t { return 0; }, 0);
    setClipboardOwner(nullptr, 0);
    emptyInternalClipboard();
}

class SymbolWindow : public ::testing::Test {
protected:
    // UTF-8 names: the settings directory and the library folder.
    fs::path root = fs::temp_directory_path() / ("qavo-sym-" + std::to_string(std::random_device{}()));
    fs::path settings = root / "R\xC3\xA9glages";
    fs::path folder = root / "Fl\xC3\xA4"
                             "chen";
    QplWindow* opened = nullptr;
    // A shown graph window: closing the last library window must not end the program.
    QplWindow* keeper = nullptr;

    void SetUp() override {
        ::unsetenv("DISPLAY");
        fs::create_directories(settings);
        fs::create_directories(folder);
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        installLibraryWindows();
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        graphPreferences().preferenceFlags |= kHintsShown;
        keeper = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        ASSERT_NE(keeper, nullptr);
        clearShownMessages();
        setMessageAnswer(0);
        SymbolLibrary library;
        library.name = "Pfeile";
        library.folder = program(folder);
        library.descriptorPath = (root / "SYMBOL0.QSL").string();
        symbolLibraries().push_back(library);
    }
    void TearDown() override {
        setMessageAnswer(0);
        if (keeper) graphDocumentOf(keeper)->modified = 0;
        endProgram();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // A graph file of `count` rectangles, saved by the program (with its preview).
    // Answers the number of elements the file holds (with the page's system texts).
    int32_t makeGraph(const fs::path& path, int32_t count, int32_t width = 1000) {
        QplWindow* maker = openGraphWindow("", 0, 1, 0, kInternalOwner, 0, 0);
        EXPECT_NE(maker, nullptr);
        if (!maker) return 0;
        GraphDocument* d = graphDocumentOf(maker);
        ElementLineAttr line{};
        line.width = 500;
        ElementFillAttr fill{};
        fill.kind = 1;
        for (int32_t i = 0; i < count; ++i) {
            const RectParams p{i * 2000, 0, i * 2000 + width, 1000, &line, &fill, nullptr};
            EXPECT_NE(createElement(elementtype::rectangle, d, &p), nullptr);
        }
        const int32_t held = countRecords(d->elements, 1);
        EXPECT_EQ(saveGraphDocument(d, program(path).c_str(), 1, 0), 1);
        d->modified = 0;
        destroyWindow(maker);
        return held;
    }
    // Runs Paste of the context menu with the file dialogs answered in turn:
    // a name is typed and confirmed, an empty one cancels.
    void pasteNamed(QplWindow* w, std::vector<std::string> names) {
        win::registerClass("symbolPasteScript", timerscript::scriptProc, 0, 0);
        const win::Hwnd scripter = win::createWindow({.className = "symbolPasteScript"});
        ASSERT_NE(scripter, 0u);
        timerscript::script.clear();
        for (const std::string& name : names)
            timerscript::script.push_back([name] {
                QplForm* form = topForm();
                if (!form) return false;
                if (name.empty()) {
                    press(form, fileitem::ok + 1);
                    return true;
                }
                setFormItemText(form, fileitem::name, name.c_str());
                press(form, fileitem::ok);
                return true;
            });
        timerscript::nextStep = 0;
        win::startTimer(scripter, 1, 20);
        runSymbolCommand(symbolListViewOf(w), symbolcommand::paste, -1);
        win::stopTimer(scripter, 1);
        win::destroyWindow(scripter);
        EXPECT_EQ(timerscript::nextStep, timerscript::script.size()) << "the dialogs ended before the script";
    }
    QplWindow* open() {
        opened = openSymbolLibraryWindow(0);
        return opened;
    }
};

TEST_F(SymbolWindow, ListsGraphFilesWithPreviewsInByteOrder) {
    makeGraph(folder / "b.QGF", 1);
    makeGraph(folder / "B.QGF", 1);
    makeGraph(folder / "\xC3\xA4.QGF", 1);
    makeGraph(folder / "a.QGF", 2);
    // Not symbols: a graph file without a preview, another file type.
    makeGraph(folder / "ohne.QGF", 1);
    dropPreviewChunk(folder / "ohne.QGF");
    std::ofstream(folder / "note.txt") << "x";
    clearShownMessages();
    QplWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(listedNames(w), (std::vector<std::string>{"B.QGF", "a.QGF", "b.QGF", "\x84.QGF"}));
    // Left out silently.
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_STREQ(w->title, "Pfeile");
    EXPECT_EQ(w->kindCode, kSymbolWindowKind);
    // A second open raises the same window.
    EXPECT_EQ(openSymbolLibraryWindow(0), w);
    EXPECT_EQ(countWindows(qpltype::document, kSymbolWindowKind, 0), 1);
}

TEST_F(SymbolWindow, AStoredPlaceOffTheScreenIsMovedOntoItAndWidthZeroGivesTheDefault) {
    const int32_t screenWidth = win::querySysValue(win::SysValue::screenWidth);
    const int32_t screenHeight = win::querySysValue(win::SysValue::screenHeight);
    SymbolLibrary& library = symbolLibraries()[0];
    library.x = screenWidth + 50;
    library.y = -40;
    library.width = 300;
    library.height = 200;
    QplWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(library.x, screenWidth - 300);
    EXPECT_EQ(library.y, 0);
    EXPECT_LE(w->client.x + w->client.w, screenWidth);
    EXPECT_LE(w->client.y + w->client.h, screenHeight);
    // Closing stores the place in the descriptor.
    destroyWindow(w);
    std::vector<SymbolLibrary> read;
    ASSERT_EQ(readSymbolLibrariesFrom({root.string()}, read), 1);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].width, 300);
    EXPECT_EQ(read[0].x, screenWidth - 300);

    library.width = 0;
    QplWindow* placed = open();
    ASSERT_NE(placed, nullptr);
    // The default frame reaches to 156 short of the right edge: the client is
    // far wider than one cell.
    EXPECT_GT(placed->client.w, screenWidth / 2);
    EXPECT_LT(placed->client.x + placed->client.w, screenWidth - kSymbolCellWidth);
}

TEST_F(SymbolWindow, SavingAListedFileRefreshesItsPreviewAndAnotherFileChangesNothing) {
    makeGraph(folder / "pfeil.QGF", 1, 1000);
    QplWindow* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(listedNames(w).size(), 1u);
    const PixelImage* before = symbolItemPreview(w, 0);
    ASSERT_NE(before, nullptr);
    const std::vector<uint8_t> pixels(before->data, before->data + before->dataBytes);

    makeGraph(root / "other.QGF", 3, 1800);
    EXPECT_EQ(symbolItemPreview(w, 0), before);
    EXPECT_EQ(listedNames(w).size(), 1u);

    makeGraph(folder / "pfeil.QGF", 3, 1800);
    const PixelImage* after = symbolItemPreview(w, 0);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(std::vector<uint8_t>(after->data, after->data + after->dataBytes), pixels);
    EXPECT_EQ(listedNames(w).size(), 1u);
}

TEST_F(SymbolWindow, DroppedFilesAreTakenByTypeAndAnExistingNameAsks) {
    makeGraph(root / "neu.QGF", 1);
    makeGraph(folder / "neu.QGF", 2);
    QplWindow* w = open();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* name;
        intptr_t taken;
    };
    for (const Case& c : {Case{"t.qtf", 0}, Case{"m.qcd", 0}, Case{"x.qgf", 1}, Case{"p.bmp", 1}})
        EXPECT_EQ(sendWindowMessage(w, qplmsg::dragOver, getFileType(c.name), 0), c.taken) << c.name;
    sendWindowMessage(w, qplmsg::dragLeave, 0, 0);

    // A table file dropped anyway is not copied.
    std::ofstream(root / "t.qtf") << "table";
    sendWindowMessage(w, qplmsg::drop, reinterpret_cast<intptr_t>(program(root / "t.qtf").c_str()), 0);
    EXPECT_FALSE(fs::exists(folder / "t.QGF"));

    // The name exists: button 1 replaces the file, and it stays one item.
    const auto oldSize = fs::file_size(folder / "neu.QGF");
    clearShownMessages();
    setMessageAnswer(1);
    sendWindowMessage(w, qplmsg::drop, reinterpret_cast<intptr_t>(program(root / "neu.QGF").c_str()), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::replaceFileAsk});
    EXPECT_EQ(listedNames(w), std::vector<std::string>{"neu.QGF"});
    EXPECT_EQ(fs::file_size(folder / "neu.QGF"), fs::file_size(root / "neu.QGF"));
    EXPECT_NE(fs::file_size(folder / "neu.QGF"), oldSize);

    // A new name is copied and listed without a question.
    makeGraph(root / "zweiter.QGF", 1);
    clearShownMessages();
    sendWindowMessage(w, qplmsg::drop, reinterpret_cast<intptr_t>(program(root / "zweiter.QGF").c_str()), 0);
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_EQ(listedNames(w), (std::vector<std::string>{"neu.QGF", "zweiter.QGF"}));
}

// A picture dropped on the window is read by the graphics import into a
// new symbol file of the folder.
TEST_F(SymbolWindow, ADroppedBmpBecomesASymbolOfItsName) {
    static constexpr GraphFileOps kImport{.importGraphicsFile = importGraphicsIntoDocument};
    setGraphFileOps(&kImport);
    QplWindow* w = open();
    ASSERT_NE(w, nullptr);
    fs::copy_file(fs::path(QAVO_FIXTURES) / "io" / "graphics" / "im_rgb24.bmp", root / "bild.bmp");
    clearShownMessages();
    sendWindowMessage(w, qplmsg::drop, reinterpret_cast<intptr_t>(program(root / "bild.bmp").c_str()), 0);
    setGraphFileOps(nullptr);
    EXPECT_TRUE(shownMessageIds().empty());
    ASSERT_TRUE(fs::exists(folder / "bild.qgf"));
    EXPECT_EQ(listedNames(w), std::vector<std::string>{"bild.qgf"});
}

TEST_F(SymbolWindow, CutDeletesTheFileOnlyAfterTheCopySucceeded) {
    makeGraph(folder / "gut.QGF", 2);
    makeGraph(folder / "kaputt.QGF", 1);
    QplWindow* w = open();
    ASSERT_NE(w, nullptr);
    QplListView* v = symbolListViewOf(w);
    ASSERT_EQ(listedNames(w), (std::vector<std::string>{"gut.QGF", "kaputt.QGF"}));
    // Damaged after it was listed: it cannot be read for the clipboard.
    std::ofstream(folder / "kaputt.QGF", std::ios::trunc) << "damaged";
    emptyInternalClipboard();
    runSymbolCommand(v, symbolcommand::cut, 1);
    EXPECT_TRUE(fs::exists(folder / "kaputt.QGF"));
    EXPECT_EQ(listedNames(w).size(), 2u);

    runSymbolCommand(v, symbolcommand::cut, 0);
    EXPECT_FALSE(fs::exists(folder / "gut.QGF"));
    EXPECT_EQ(listedNames(w), std::vector<std::string>{"kaputt.QGF"});
    EXPECT_EQ(countClipboardElements(), 2);
}

TEST_F(SymbolWindow, PastingNothingUsableCreatesNoFile) {
    QplWindow* w = open();
    ASSERT_NE(w, nullptr);
    emptyClipboards();
    pasteNamed(w, {"leer"});
    EXPECT_FALSE(fs::exists(folder / "leer.QGF"));
    EXPECT_TRUE(listedNames(w).empty());
}

TEST_F(SymbolWindow, PastingOverAnExistingNameAsksAndReplacesTheItem) {
    makeGraph(folder / "alt.QGF", 1, 1000);
    makeGraph(root / "quelle.QGF", 3, 1800);
    QplWindow* w = open();
    ASSERT_NE(w, nullptr);
    const auto oldSize = fs::file_size(folder / "alt.QGF");
    const PixelImage* oldPreview = symbolItemPreview(w, 0);
    ASSERT_NE(oldPreview, nullptr);
    const std::vector<uint8_t> oldPixels(oldPreview->data, oldPreview->data + oldPreview->dataBytes);
    emptyClipboards();
    ASSERT_EQ(copyGraphFileToClipboard(program(root / "quelle.QGF").c_str()), 1);

    // Button 0 asks for another name; that dialog is cancelled.
    clearShownMessages();
    setMessageAnswer(0);
    pasteNamed(w, {"alt", ""});
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::replaceFileAsk});
    EXPECT_EQ(fs::file_size(folder / "alt.QGF"), oldSize);

    // Another button replaces the file, and its one item shows the new picture.
    setMessageAnswer(1);
    pasteNamed(w, {"alt"});
    EXPECT_NE(fs::file_size(folder / "alt.QGF"), oldSize);
    ASSERT_EQ(listedNames(w), std::vector<std::string>{"alt.QGF"});
    const PixelImage* newPreview = symbolItemPreview(w, 0);
    ASSERT_NE(newPreview, nullptr);
    EXPECT_NE(std::vector<uint8_t>(newPreview->data, newPreview->data + newPreview->dataBytes), oldPixels);
}

TEST_F(SymbolWindow, DeleteAsksAndRemovesOnlyOnTheSecondButton) {
    makeGraph(folder / "weg.QGF", 1);
    QplWindow* w = open();
    ASSERT_NE(w, nullptr);
    QplListView* v = symbolListViewOf(w);
    setMessageAnswer(0);
    runSymbolCommand(v, symbolcommand::remove, 0);
    EXPECT_TRUE(fs::exists(folder / "weg.QGF"));
    setMessageAnswer(1);
    runSymbolCommand(v, symbolcommand::remove, 0);
    EXPECT_FALSE(fs::exists(folder / "weg.QGF"));
    EXPECT_TRUE(listedNames(w).empty());
    ASSERT_FALSE(shownMessages().empty());
    EXPECT_EQ(shownMessages().back().id, ids::grapheditor::confirmDeleteSymbol);
    EXPECT_EQ(shownMessages().back().args, std::vector<std::string>{"weg.QGF"});
}

// One of the window's own items dropped back on it: no question, no copy.
TEST_F(SymbolWindow, AnOwnItemDroppedOnTheWindowIsIgnored) {
    makeGraph(folder / "eigen.QGF", 1);
    QplWindow* w = open();
    ASSERT_NE(w, nullptr);
    win::test::processPending();
    clearShownMessages();
    setMessageAnswer(1);
    const win::Point at = win::test::toDesktop(w->clientHwnd, {100, 60});
    win::test::pressButton(win::test::toDesktop(w->clientHwnd, {70, 70}), 2);
    win::test::queueMove(win::test::toDesktop(w->clientHwnd, {90, 65}));
    win::test::queueMove(at);
    win::test::queueRelease(at, 2);
    QplListView* v = symbolListViewOf(w);
    sendListViewEvent(v, listevent::dragStart, 0, reinterpret_cast<intptr_t>(getListViewItem(v, 0)));
    win::test::processPending();
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_EQ(listedNames(w), std::vector<std::string>{"eigen.QGF"});
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"eigen.QGF"});
}

// Dragged with the pointer from the library window onto a graph view.
TEST_F(SymbolWindow, ASymbolDraggedIntoAGraphLandsAtTheDropPointAndOneUndoRemovesIt) {
    const int32_t held = makeGraph(folder / "stern.QGF", 3);
    QplWindow* w = open();
    ASSERT_NE(w, nullptr);
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    QplWindow* view = d->viewWindow;
    win::test::processPending();
    const int32_t before = countRecords(d->elements, 1);
    const win::Point at = win::test::toDesktop(view->clientHwnd, {view->client.w / 2, view->client.h / 2});
    win::test::pressButton(win::test::toDesktop(w->clientHwnd, {70, 70}), 2);
    win::test::queueMove(win::test::toDesktop(view->clientHwnd, {40, 40}));
    win::test::queueMove(at);
    win::test::queueRelease(at, 2);
    QplListView* v = symbolListViewOf(w);
    sendListViewEvent(v, listevent::dragStart, 0, reinterpret_cast<intptr_t>(getListViewItem(v, 0)));
    win::test::processPending();
    // The symbol's elements arrive as one new group.
    ASSERT_EQ(countRecords(d->elements, 1), before + held + 1);
    const auto* group = static_cast<GraphElement*>(getRecord(d->elements, before + held + 1));
    EXPECT_EQ(group->type, elementtype::group);
    // The three rectangles span 0..5000 x 0..1000: their centre lies on the
    // drop point, which is the view's centre.
    Rect visible{};
    ASSERT_TRUE(getVisibleDocRect(d, &visible));
    const Rect box = group->bounds;
    const int32_t tolerance = visible.w / 50;
    EXPECT_NEAR(box.x + box.w / 2, visible.x + visible.w / 2, tolerance);
    EXPECT_NEAR(box.y + box.h / 2, visible.y + visible.h / 2, tolerance);
    // Kept at its size (give or take the line width).
    EXPECT_NEAR(box.w, 5000, 600);
    undoStep(frame);
    EXPECT_EQ(countRecords(d->elements, 1), before);
    d->modified = 0;
}

} // namespace
