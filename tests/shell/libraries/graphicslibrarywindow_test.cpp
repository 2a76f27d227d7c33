// The graphics library window in the program started in-process: opening a
// new library and its index, the order of the items, the cells as painted,
// files saved into the folder, the context menu's commands, and the main
// window's commands and command line that open libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "framework/files/files.h"
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/hintnote.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/element.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"
#include "platform/win/input.h"
#include "resources/stringids.h"
#include "shell/fileopening.h"
#include "shell/libraries/graphicslibrarymenu.h"
#include "shell/libraries/librarytableops.h"
#include "shell/commandline.h"
#include "shell/maincommands.h"
#include "shell/programsettings.h"
#include "shell/recentfiles.h"
#include "tests/shell/libraries/library_fixture.h"
#include "tests/support/filedialogscript.h"

using namespace libtest;

namespace {

// Written out as numbers, so the expected index bytes do not depend on the program's own flag
// constants.
constexpr int16_t kSortedByDate = 0x0001, kSortedByName = 0x0002;

// Builds an index without the program's encoder, so the tests have something independent to
// compare files with. Nothing is checked here, which lets them make bad indexes too; the tag has
// to supply at least four characters.
std::vector<uint8_t> indexBytes(const char* tag, int32_t x, int32_t y, int32_t w, int32_t h, int16_t flags) {
    std::vector<uint8_t> out(tag, tag + 4);
    // The cast to unsigned makes the shifts of negative numbers plain bit moves. The low byte
    // comes first: 300 is 0x12C and becomes 2C 01 00 00.
    for (int32_t v : {x, y, w, h})
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
    out.push_back(static_cast<uint8_t>(flags));
    out.push_back(static_cast<uint8_t>(flags >> 8));
    return out;
}

// Opening for output empties an existing file, so an empty vector leaves a file of 0 bytes. The
// stream is a temporary and closes at the end of the statement, before the program reads the file.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Works out the outer rectangle belonging to the window's client rectangle. The default width and
// position are checked on the frame, while the index stores the client.
Rect frameOf(QplWindow* w) {
    Rect frame{};
    calcFrameRect(w, &w->client, &frame, 0);
    return frame;
}

// The box of the client pixels of one colour in the picture part of a cell
// (above the labels).
Rect boxOfColour(QplWindow* w, const Rect& cell, gpi::Colour colour) {
    // The start values lie outside the cell, so the first match sets all four sides; x2 still at
    // -1 means no match.
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = -1, y2 = -1;
    for (int32_t y = cell.y; y < cell.y + 138; ++y)
        for (int32_t x = cell.x; x < cell.x + cell.w; ++x)
            if (win::test::desktopPixel(onClient(w, x, y)) == colour) {
                x1 = std::min(x1, x), y1 = std::min(y1, y);
                x2 = std::max(x2, x), y2 = std::max(y2, y);
            }
    if (x2 < 0) return Rect{0, 0, 0, 0};
    // Relative to the cell. Both edges are included, so columns 7 to 142 give a width of 136.
    return Rect{x1 - cell.x, y1 - cell.y, x2 - x1 + 1, y2 - y1 + 1};
}

// A right click on the item's cell and the menu entry reached by `downs`
// presses of the Down key, chosen with Enter.
void chooseFromMenu(GraphicsLibraryView* view, int32_t index, int downs) {
    const Rect cell = getListViewCellRect(view->list, index);
    // Click and keys are all queued before any is processed, so the keys are already waiting when
    // the menu opens.
    win::test::queueClick(onClient(view->list->window, cell.x + 20, cell.y + 20), 2);
    for (int i = 0; i < downs; ++i) win::test::queueKey(win::vk::down);
    win::test::queueKey(win::vk::enter);
    win::test::processPending();
}
// Down presses from the top of the menu to its entries.
constexpr int kDownsToSort = 6, kDownsToInformation = 7, kDownsToLinkedTables = 10;

void addRectangle(GraphDocument* d, int32_t x) {
    // The parameters only point to these two zeroed records, so both have to last until
    // createElement returns.
    ElementLineAttr line{};
    ElementFillAttr fill{};
    const RectParams p{x, 0, x + 20000, 15000, &line, &fill, nullptr};
    createElement(elementtype::rectangle, d, &p);
}

class GraphicsLibraryWindow : public LibraryTest {};

} // namespace

// The second library is opened while the first is still open, so the shift of the next default
// place shows. The last argument of newGraphicsLibrary decides when the index reaches the disk:
// with 0 at closing, with 1 at once.
TEST_F(GraphicsLibraryWindow, ANewLibraryOpensAtTheDefaultPlaceSortedByNameAndWritesItsIndexWhenClosed) {
    ASSERT_EQ(newGraphicsLibrary(folder.c_str(), 0), 1);
    QplWindow* first = findGraphicsLibraryWindow(indexPath().c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->title), indexPath());
    EXPECT_EQ(graphicsLibraryViewOf(first)->library.flags, kSortedByName);
    EXPECT_FALSE(fs::exists(indexPath())) << "written only when the window closes";
    int16_t screenW = 0, screenH = 0;
    getWindowSize(getMainWindow(), &screenW, &screenH);
    // The default frame holds a client 200 high and is 299 pels narrower
    // than the screen; the next library window starts 16 pels further in
    // and is 16 narrower.
    EXPECT_EQ(first->client.h, 200);
    const Rect firstFrame = frameOf(first);
    EXPECT_EQ(firstFrame.w, screenW - 299);
    fs::create_directories(dir / "Andere");
    ASSERT_EQ(newGraphicsLibrary((dir / "Andere").c_str(), 1), 1);
    const fs::path otherIndex = dir / "Andere" / "Andere.QGE";
    QplWindow* second = findGraphicsLibraryWindow(otherIndex.c_str());
    ASSERT_NE(second, nullptr);
    const Rect secondFrame = frameOf(second);
    EXPECT_EQ(secondFrame.x, 8);
    EXPECT_EQ(secondFrame.y, 8);
    EXPECT_EQ(secondFrame.w, screenW - 16 - 299);
    EXPECT_TRUE(fs::exists(otherIndex)) << "written at once when asked";
    // Closing writes the window's last rectangle and the flags.
    const Rect last = first->client;
    destroyWindow(first);
    const std::vector<uint8_t> written = fileBytes(indexPath());
    // The client rectangle is stored, not the frame measured above.
    EXPECT_EQ(written, indexBytes("QGE0", last.x, last.y, last.w, last.h, kSortedByName));
    EXPECT_GE(findRecentFile(indexPath().c_str()), 0);
}

// The stored rectangle comes back as the client rectangle, unadjusted, so closing an untouched
// window writes the same 22 bytes again.
TEST_F(GraphicsLibraryWindow, AnIndexOpensThroughTheMainWindowAndRoundTrips) {
    const std::vector<uint8_t> stored = indexBytes("QGE0", 40, 60, 500, 400, kSortedByDate);
    writeBytes(indexPath(), stored);
    // The main window's Open takes the file by its type.
    ASSERT_EQ(openChosenFile(indexPath().c_str()), 1);
    QplWindow* w = findGraphicsLibraryWindow(indexPath().c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->client.x, 40);
    EXPECT_EQ(w->client.y, 60);
    EXPECT_EQ(w->client.w, 500);
    EXPECT_EQ(w->client.h, 400);
    EXPECT_EQ(graphicsLibraryViewOf(w)->library.flags, kSortedByDate);
    // A second opening, with the extension in another case, raises it.
    std::string lower = indexPath();
    lower.replace(lower.size() - 3, 3, "qge");
    EXPECT_EQ(openGraphicsLibrary(lower.c_str()), w);
    EXPECT_EQ(countLibraryWindows(), 1);
    // Another letter case of the name is another file on Linux.
    std::string other = indexPath();
    // The match starts at the file name, and its first 6 characters are replaced; folder and
    // extension stay, so the name alone differs.
    other.replace(other.rfind("Bilder.QGE"), 6, "BILDER");
    EXPECT_EQ(findGraphicsLibraryWindow(other.c_str()), nullptr);
    destroyWindow(w);
    EXPECT_EQ(fileBytes(indexPath()), stored);
    EXPECT_TRUE(shownMessageIds().empty());
}

// A bad index is met in two ways, by opening the file and by creating the library of its folder.
// The second asks for writing at once, yet the bytes on disk have to stay as they are.
TEST_F(GraphicsLibraryWindow, AWrongTagOrAShortIndexIsRefusedWithoutWindow) {
    std::vector<uint8_t> shortIndex = indexBytes("QGE0", 1, 2, 300, 300, kSortedByName);
    // Drops the high byte of the flags: 21 bytes instead of 22.
    shortIndex.pop_back();
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"wrong tag", indexBytes("QGE1", 1, 2, 300, 300, kSortedByName)},
        {"lower-case tag", indexBytes("qge0", 1, 2, 300, 300, kSortedByName)},
        {"21 bytes", shortIndex},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(indexPath(), c.bytes);
        clearShownMessages();
        EXPECT_EQ(openChosenFile(indexPath().c_str()), 0);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::graphicsLibraryIndexBad});
        EXPECT_EQ(countLibraryWindows(), 0);
        // Creating the library of the folder does not write over it either.
        clearShownMessages();
        EXPECT_EQ(newGraphicsLibrary(folder.c_str(), 1), 0);
        EXPECT_EQ(countLibraryWindows(), 0);
        EXPECT_EQ(fileBytes(indexPath()), c.bytes);
    }
    // The contents are good here; the missing extension alone causes the refusal.
    const fs::path bare = dir / "NOEXTENSION";
    writeBytes(bare, indexBytes("QGE0", 1, 2, 300, 300, kSortedByName));
    clearShownMessages();
    EXPECT_EQ(openGraphicsLibrary(bare.c_str()), nullptr);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::graphicsLibraryIndexBad});
}

// Name order compares bytes, so capitals come before small letters: B is 0x42, Z 0x5A, a 0x61 and
// b 0x62. The write times give another sequence, a, Zeta, b, B, so the two orders cannot be
// confused.
TEST_F(GraphicsLibraryWindow, DateOrderPutsTheOldestFirstAndNameOrderIsByteWise) {
    const struct {
        const char* name;
        // b.QGF and B.QGF are 3000 seconds, or 50 minutes, apart, so a date kept too coarsely
        // could no longer order them.
        time_t written;
    } files[] = {{"b.QGF", 2000000000}, {"B.QGF", 2000003000}, {"a.QGF", 1000000000}, {"Zeta.qgf", 1500000000}};
    for (const auto& f : files) {
        writePreviewGraph(folder / f.name, 20, 10);
        setWriteTime(folder / f.name, f.written);
    }
    // Carries a preview like the others, so its extension is what keeps it out of the list.
    writePreviewGraph(folder / "notes.txt", 20, 10);
    GraphicsLibraryView* view = openFolder();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(itemNames(view), (std::vector<std::string>{"B.QGF", "Zeta.qgf", "a.QGF", "b.QGF"}));
    // Sorting by date through the context menu.
    chooseFromMenu(view, 0, kDownsToSort);
    // The same menu entry switches back and forth: here from name to date, at the end of the test
    // from date to name. The mask leaves other flag bits out of the comparison.
    EXPECT_EQ(view->library.flags & (kSortedByDate | kSortedByName), kSortedByDate);
    EXPECT_EQ(itemNames(view), (std::vector<std::string>{"a.QGF", "Zeta.qgf", "b.QGF", "B.QGF"}));
    // The date order is kept in the index and read back.
    destroyWindow(view->list->window);
    ASSERT_NE(openGraphicsLibrary(indexPath().c_str()), nullptr);
    // The old view's window is gone, so the pointer has to be fetched again before use.
    view = shownView(indexPath());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(itemNames(view), (std::vector<std::string>{"a.QGF", "Zeta.qgf", "b.QGF", "B.QGF"}));
    chooseFromMenu(view, 2, kDownsToSort);
    EXPECT_EQ(view->library.flags & (kSortedByDate | kSortedByName), kSortedByName);
    EXPECT_EQ(itemNames(view), (std::vector<std::string>{"B.QGF", "Zeta.qgf", "a.QGF", "b.QGF"}));
}

// A cell is 150 by 160, its picture part 150 by 138. The 148 by 136 picture keeps its size; the
// larger ones are fitted into a square of 136. For 149 by 100 the height becomes 136 * 100 / 149 =
// 91, x is (150 - 136) / 2 = 7 and y is (138 - 91) / 2 = 23, the half cut off. For 60 by 200 the
// width is 60 * 136 / 200 = 40.8, rounded to 41, and x is (150 - 41) / 2 = 54.
TEST_F(GraphicsLibraryWindow, PreviewsAreDrawnAtTheirSizeOrFittedIntoTheCell) {
    const struct {
        const char* name;
        int32_t w, h;
        Rect drawn; // in the cell
    } cases[] = {
        {"a_exact.QGF", 148, 136, {1, 1, 148, 136}},
        {"b_wide.QGF", 149, 100, {7, 23, 136, 91}},
        {"c_tall.QGF", 60, 200, {54, 1, 41, 136}},
        {"d_small.QGF", 30, 20, {60, 59, 30, 20}},
    };
    // The letters a to d at the start of the names put the items into the order of the cases, so
    // the index i below serves for both.
    for (const auto& c : cases) writePreviewGraph(folder / c.name, c.w, c.h, 0x5A);
    writeBytes(folder / "e_nopreview.QGF", {0x07, 0x70, 0x15, 0x21});
    GraphicsLibraryView* view = openFolder();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(countLibraryItems(view), 4) << "a file without preview is not listed";
    QplWindow* w = view->list->window;
    // Four cells of 150 side by side with 20 to spare, and higher than a cell's 160. The pixels
    // are read from the screen, so all four cells have to be in view and painted.
    Rect client{0, 0, 4 * 150 + 20, 200};
    setWindowRect(w, &client);
    win::test::processPending();
    // This point lies inside the first picture, which nearly fills its cell. Taking the colour as
    // painted keeps the test independent of how the display renders the value in the file.
    const gpi::Colour grey = win::test::desktopPixel(onClient(w, 75, 70));
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        const Rect cell = getListViewCellRect(view->list, i);
        ASSERT_EQ(cell.w, 150);
        ASSERT_EQ(cell.h, 160);
        const Rect box = boxOfColour(w, cell, grey);
        EXPECT_EQ(box.x, cases[i].drawn.x);
        EXPECT_EQ(box.y, cases[i].drawn.y);
        EXPECT_EQ(box.w, cases[i].drawn.w);
        EXPECT_EQ(box.h, cases[i].drawn.h);
    }
    EXPECT_TRUE(shownMessageIds().empty()) << "files without preview are left out silently";
}

// M sorts before k by bytes, so item 0 is the long name and item 1 the short one.
TEST_F(GraphicsLibraryWindow, AFileNameWiderThanTheCellEndsInDots) {
    const std::string longName = "Messreihe_Temperaturverlauf_Juli_bis_September_2026_final";
    writePreviewGraph(folder / (longName + ".QGF"), 30, 20);
    writePreviewGraph(folder / "kurz.v2.QGF", 30, 20);
    GraphicsLibraryView* view = openFolder();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(countLibraryItems(view), 2);
    const std::string label = libraryItemLabel(view, *libraryItemAt(view, 0));
    // Guards the next two checks, where size() - 3 would wrap round for a shorter label.
    ASSERT_GT(label.size(), 3u);
    EXPECT_EQ(label.substr(label.size() - 3), "...");
    EXPECT_EQ(longName.compare(0, label.size() - 3, label, 0, label.size() - 3), 0);
    auto widthOf = [&](const std::string& text) {
        int32_t width = 0;
        // Widths depend on the current text attributes, so the label's own are set before
        // measuring.
        setTextAttr(view->list->vgc, view->labelText);
        getTextWidth(view->list->vgc, text.c_str(), &width, nullptr, nullptr);
        return width;
    };
    EXPECT_GT(widthOf(longName), 150);
    EXPECT_LE(widthOf(label), 149);
    // Shortened no more than needed: one character more would not fit.
    EXPECT_GE(widthOf(longName.substr(0, label.size() + 1)), 150);
    EXPECT_EQ(libraryItemLabel(view, *libraryItemAt(view, 1)), "kurz.v2") << "only the last extension goes";
}

// No refresh command is given here: the list has to follow from saving alone. The library stays
// open throughout, and a save into a subfolder or beside the library folder must leave its list
// empty.
TEST_F(GraphicsLibraryWindow, SavingIntoTheFolderAddsOrRefreshesAnItemElsewhereNothing) {
    fs::create_directories(folder / "Unter");
    GraphicsLibraryView* view = openFolder();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(countLibraryItems(view), 0);
    QplWindow* frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_NE(d, nullptr);
    addRectangle(d, 0);
    for (const fs::path& elsewhere : {folder / "Unter" / "sub.QGF", dir / "parent.QGF"}) {
        ASSERT_EQ(saveGraphDocument(d, elsewhere.c_str(), 0, 0), 1);
        EXPECT_EQ(countLibraryItems(view), 0) << elsewhere;
    }
    const fs::path inFolder = folder / "neu.QGF";
    ASSERT_EQ(saveGraphDocument(d, inFolder.c_str(), 0, 0), 1);
    ASSERT_EQ(itemNames(view), std::vector<std::string>{"neu.QGF"});
    const LibraryItem* item = libraryItemAt(view, 0);
    ASSERT_NE(item->preview, nullptr);
    // Saved again: the same item, read anew.
    addRectangle(d, -60000);
    // A mark: reading the file again gives a real date, so a 0 left over would show that the old
    // item was kept.
    libraryItemAt(view, 0)->date = 0;
    view->library.flags = kSortedByDate;
    ASSERT_EQ(saveGraphDocument(d, inFolder.c_str(), 0, 0), 1);
    ASSERT_EQ(countLibraryItems(view), 1);
    // Fetched again, because the save may have replaced the item.
    item = libraryItemAt(view, 0);
    ASSERT_NE(item->preview, nullptr);
    EXPECT_NE(item->date, 0) << "the item was read anew";
}

// A picture dropped on the window goes through the program's graphics import
// into a graph file of its name in the folder, listed at once.
TEST_F(GraphicsLibraryWindow, ADroppedBmpBecomesAGraphOfItsName) {
    GraphicsLibraryView* view = openFolder();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(countLibraryItems(view), 0);
    const fs::path picture = dir / "Foto.bmp";
    // The copy gives the picture the name from which Foto.qgf is made, and it lies outside the
    // library folder.
    fs::copy_file(fs::path(QAVO_FIXTURES) / "io" / "graphics" / "im_rgb24.bmp", picture);
    clearShownMessages();
    // The message carries a bare pointer to the path, so picture has to live until the drop has
    // been dealt with.
    sendWindowMessage(view->list->window, qplmsg::drop, reinterpret_cast<intptr_t>(picture.c_str()), 0);
    win::test::processPending();
    EXPECT_TRUE(shownMessageIds().empty());
    ASSERT_TRUE(fs::exists(folder / "Foto.qgf"));
    EXPECT_EQ(itemNames(view), std::vector<std::string>{"Foto.qgf"});
    QplWindow* frame = openGraphWindow((folder / "Foto.qgf").c_str(), 0, 0, 1, 0, 0, 0);
    GraphDocument* d = frame ? graphDocumentOf(frame) : nullptr;
    ASSERT_NE(d, nullptr);
    // Record numbers start at 1, so record 1 is the sole element.
    ASSERT_EQ(countRecords(d->elements, 1), 1);
    EXPECT_EQ(static_cast<GraphElement*>(getRecord(d->elements, 1))->type, elementtype::bitmap);
}

TEST_F(GraphicsLibraryWindow, InformationDoesNothingAndLinkedTablesWithoutChartsSayNone) {
    writePreviewGraph(folder / "a.QGF", 20, 10);
    writePreviewGraph(folder / "b.QGF", 20, 10);
    GraphicsLibraryView* view = openFolder();
    ASSERT_NE(view, nullptr);
    // Without a selection the selection's commands are not offered.
    auto stateOf = [&](int16_t command, int32_t index) {
        for (const LibraryMenuEntry& e : buildGraphicsLibraryMenu(view, index))
            if (e.command == command) return static_cast<int>(e.flags);
        return -1;
    };
    EXPECT_EQ(stateOf(librarycommand::information, 0), 0);
    runGraphicsLibraryCommand(view, librarycommand::selectAll, 0, 0);
    EXPECT_EQ(countSelectedListViewItems(view->list), 2);
    EXPECT_EQ(stateOf(librarycommand::information, 0), 1);
    EXPECT_EQ(stateOf(librarycommand::information, -1), 0) << "the pointer on no item";
    EXPECT_EQ(stateOf(librarycommand::print, 0), 1) << "printing is offered for the selection";
    EXPECT_EQ(stateOf(librarycommand::exportGraphs, 0), 1) << "the selected files can be exported";
    const int16_t windowsBefore = countWindows(-1, -1, 0);
    // A default-constructed directory_iterator marks the end, so the distance is the number of
    // entries in the folder.
    const auto filesBefore = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    clearShownMessages();
    chooseFromMenu(view, 0, kDownsToInformation);
    EXPECT_EQ(countWindows(-1, -1, 0), windowsBefore);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), filesBefore);
    EXPECT_EQ(itemNames(view), (std::vector<std::string>{"a.QGF", "b.QGF"}));
    EXPECT_TRUE(shownMessageIds().empty());
    chooseFromMenu(view, 1, kDownsToLinkedTables);
    // The files hold only a preview: reading them for their chart links
    // reports them as cut short, and none has a linked table.
    const std::vector<StringId> shown = shownMessageIds();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), ids::grapheditor::graphicsLibraryNoTables);
    // The bound i + 1 < size() leaves out the last entry, which is the result message checked
    // above. How many damage reports come before it is left open.
    for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i], ids::graph::fileDamaged);
    EXPECT_EQ(countWindows(-1, -1, 0), windowsBefore) << "no graph file stays open";
}

// The answer has to be set before the command, as the question is asked while the command runs: 0
// cancels, 1 deletes. Item 0 is alt.QGF both times, because the cancelled deletion leaves the list
// as it was.
TEST_F(GraphicsLibraryWindow, DeletingAGraphAsksAndClosesItsWindow) {
    writePreviewGraph(folder / "alt.QGF", 20, 10);
    writePreviewGraph(folder / "neu.QGF", 20, 10);
    GraphicsLibraryView* view = openFolder();
    ASSERT_NE(view, nullptr);
    // Cancel keeps everything.
    setMessageAnswer(0);
    runGraphicsLibraryCommand(view, librarycommand::deleteGraph, 0, 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::confirmDeleteLibraryGraph});
    EXPECT_TRUE(fs::exists(folder / "alt.QGF"));
    EXPECT_EQ(itemNames(view), (std::vector<std::string>{"alt.QGF", "neu.QGF"}));
    // Delete: the file and its item go.
    setMessageAnswer(1);
    clearShownMessages();
    runGraphicsLibraryCommand(view, librarycommand::deleteGraph, 0, 0);
    EXPECT_FALSE(fs::exists(folder / "alt.QGF"));
    EXPECT_EQ(itemNames(view), std::vector<std::string>{"neu.QGF"});
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::confirmDeleteLibraryGraph});
}

// Write times are set by hand, since two writes in quick succession could otherwise get dates too
// close to tell apart. The refresh has to know a.QGF by its name alone; matching name and date
// together would list it twice.
TEST_F(GraphicsLibraryWindow, ListingAgainAddsNewFilesAndReplacesAChangedOne) {
    writePreviewGraph(folder / "a.QGF", 20, 10);
    setWriteTime(folder / "a.QGF", 1000000000);
    GraphicsLibraryView* view = openFolder();
    ASSERT_NE(view, nullptr);
    // Copied as a value, because the refresh may replace the item.
    const DateValue first = libraryItemAt(view, 0)->date;
    writePreviewGraph(folder / "a.QGF", 40, 30);
    setWriteTime(folder / "a.QGF", 1100000000);
    writePreviewGraph(folder / "b.QGF", 20, 10);
    runGraphicsLibraryCommand(view, librarycommand::refresh, -1, 0);
    ASSERT_EQ(itemNames(view), (std::vector<std::string>{"a.QGF", "b.QGF"})) << "a changed file shows once";
    const LibraryItem* a = libraryItemAt(view, 0);
    EXPECT_GT(a->date, first);
    ASSERT_NE(a->preview, nullptr);
    // The width of the rewritten preview; the first one was 20 wide.
    EXPECT_EQ(a->preview->width, 40);
    // A file that went is removed when its item is selected.
    fs::remove(folder / "b.QGF");
    setListViewItemSelected(view->list, 1, 1, 0);
    win::test::processPending();
    EXPECT_EQ(itemNames(view), std::vector<std::string>{"a.QGF"});
}

TEST_F(GraphicsLibraryWindow, ANewGraphOfTheLibraryIsSavedIntoItsFolder) {
    GraphicsLibraryView* view = openFolder();
    ASSERT_NE(view, nullptr);
    // Points the general last folder away from the library, so a Save As that ignored the
    // document's saveFolder would put the file into dir, where the test looks for it at the end.
    std::snprintf(programSettings.lastOpenDir, kMaxPath, "%s", dir.c_str());
    runGraphicsLibraryCommand(view, librarycommand::newGraph, -1, 0);
    QplWindow* frame = getActiveDocWindow(nullptr);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->kindCode, kGraphWindowKind);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(d->saveFolder), folder.string());
    addRectangle(d, 0);
    // Save As starts in the library folder: the name alone lands there, and
    // the library lists the new file.
    const int dialogs = runWithFileDialogs([&] { saveGraphDocument(d, "", 1, 0); }, {typeFileName("Ergebnis")});
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(fs::exists(folder / "Ergebnis.qgf"));
    EXPECT_FALSE(fs::exists(dir / "Ergebnis.qgf"));
    EXPECT_EQ(itemNames(view), std::vector<std::string>{"Ergebnis.qgf"});
}

TEST_F(GraphicsLibraryWindow, TheMainWindowsCommandCreatesTheLibraryOfTheLastFolder) {
    writePreviewGraph(folder / "a.QGF", 20, 10);
    // The last folder is stored here with a slash at its end. newLibraryForFolder refuses such a
    // path, so the command has to take the slash off first.
    std::snprintf(programSettings.lastOpenDir, kMaxPath, "%s/", folder.c_str());
    EXPECT_EQ(runMainCommand(maincommand::newGraphicsLibrary), 1);
    GraphicsLibraryView* view = shownView(indexPath());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(itemNames(view), std::vector<std::string>{"a.QGF"});
    // Run again it raises the same window.
    EXPECT_EQ(runMainCommand(maincommand::newGraphicsLibrary), 1);
    EXPECT_EQ(countLibraryWindows(), 1);
    // The command line opens the index the way Open does.
    destroyWindow(view->list->window);
    ASSERT_TRUE(fs::exists(indexPath()));
    // argv holds pointers into these strings, so they have to outlive the call.
    const std::string name = "qavo", arg = indexPath();
    const char* argv[] = {name.c_str(), arg.c_str()};
    processCommandLine(2, argv);
    EXPECT_NE(findGraphicsLibraryWindow(indexPath().c_str()), nullptr);
}

// The first click of fresh settings selects its item, and the hints come
// beside it at the next move as a note that takes no input; once per
// settings.
TEST_F(GraphicsLibraryWindow, TheFirstClickSelectsAndTheHintFollowsOncePerSettings) {
    writePreviewGraph(folder / "a.QGF", 20, 10);
    // The bit tells that the hint has had its turn; cleared, the settings count as fresh. This has
    // to come before the click, which sets it again.
    graphPreferences().preferenceFlags &= ~0x0002;
    GraphicsLibraryView* view = openFolder();
    ASSERT_NE(view, nullptr);
    const win::Point onItem = onClient(view->list->window, 40, 40);
    EXPECT_EQ(runWithFileDialogs([&] { win::test::click(onItem); }, {}), 0) << "no form runs at the click";
    EXPECT_NE(graphPreferences().preferenceFlags & 0x0002, 0);
    EXPECT_EQ(countSelectedListViewItems(view->list), 1) << "the first click selected its item";
    win::test::movePointer({onItem.x + 4, onItem.y});
    ASSERT_NE(shownHintNote(), nullptr) << "the hints show at the next move";
    EXPECT_EQ(modalDepth(), 0);
    // Closed first, so that a note found after the second move could only be a new one.
    closeHintNote();
    win::test::click(onItem);
    win::test::movePointer({onItem.x + 8, onItem.y});
    EXPECT_EQ(shownHintNote(), nullptr) << "shown once";
}
