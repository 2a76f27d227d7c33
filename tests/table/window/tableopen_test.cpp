// Opening table windows as the program opens them: new tables numbered with
// the lowest free number, table files (one window for one path, an empty
// file, a damaged one, a missing one), the untitled window a file replaces,
// hidden tables, foreign files through the import, and what the table
// model and the graph editor get from the table window's slots.
#include <filesystem>
#include <string>
#include <vector>

#include "framework/windows/canvas.h"
#include "graph/editor/graphtableops.h"
#include "table/formularecalc.h"
#include "table/tablecells.h"
#include "table/tablefile.h"
#include "table/window/tableopen.h"
#include "tablewindow_fixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (QplWindow* w = nextTableWindow(nullptr); w; w = nextTableWindow(w)) out.emplace_back(w->title);
    return out;
}

class TableOpenTest : public TableWindowTest {
protected:
    // A table file of `lines` x `columns` cells "r<line>c<column>" (line 0
    // and column 0 too), saved from a hidden table window with that client
    // rectangle (else where the window was made). Hidden, so that its going
    // never leaves the program without a document window, which ends it.
    std::string writeTable(const std::string& name, int32_t lines, int32_t columns, const Rect* client = nullptr) {
        QplWindow* w = open("", tableopen::hidden);
        TableDocument* t = doc(w);
        EXPECT_EQ(resizeTable(t, lines, columns), 1);
        for (int32_t l = 0; l < lines; ++l)
            for (int32_t c = 0; c < columns; ++c)
                setCellText(t, l, c, ("r" + std::to_string(l) + "c" + std::to_string(c)).c_str(), 0);
        if (client) setTableClientRect(t, client);
        const std::string path = dir.file(name);
        EXPECT_EQ(writeTableFile(t, path.c_str()), 1);
        destroyWindow(w);
        fakeHost.recent.clear();
        fakeHost.recentWith.clear();
        return path;
    }
};

} // namespace

TEST_F(TableOpenTest, ANewTableIsUntitledWithTheLowestFreeNumber) {
    QplWindow* first = open("");
    QplWindow* second = open("");
    QplWindow* third = open("");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Table 1", "Table 2", "Table 3"}));
    // Each is a shown table window of its own kind, style and undo limits,
    // a 2 x 2 table with its corner named and nothing else in it.
    for (QplWindow* w : {first, second, third}) {
        EXPECT_EQ(w->kindCode, kTableWindowKind);
        EXPECT_EQ(w->style & kTableFrameStyle, kTableFrameStyle);
        EXPECT_EQ(w->visible, 1);
        EXPECT_EQ(w->undoKeepSteps, 7);
        EXPECT_EQ(w->undoBudget, 12345);
        EXPECT_NE(w->menuTemplate, nullptr) << "the table menu is built";
        const TableDocument* d = doc(w);
        EXPECT_EQ(d->window, w);
        EXPECT_NE(d->vgc, nullptr);
        EXPECT_EQ(d->lineCount, 2);
        EXPECT_EQ(d->columnCount, 2);
        EXPECT_STREQ(getCellText(d, 0, 0), "Name");
        EXPECT_STREQ(getCellText(d, 1, 1), "");
        EXPECT_EQ(d->flags & (tableflag::modified | tableflag::hasFile), 0);
        EXPECT_EQ(d->selLine1 * 1000 + d->selColumn1, 1001);
        EXPECT_EQ(std::string(d->path), std::string(w->title));
    }
    // The windows cascade: each later one lies 16 pixels further in.
    EXPECT_EQ(second->client.x - first->client.x, 16);
    EXPECT_EQ(third->client.y - second->client.y, 16);

    // Closing number 2 frees its number for the next new table; then the
    // numbers go on above the highest.
    ASSERT_EQ(destroyWindow(second), 1);
    EXPECT_EQ(countTables(), 2);
    QplWindow* again = open("");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(doc(again)->windowNumber, 2);
    EXPECT_STREQ(again->title, "Table 2");
    EXPECT_EQ(doc(open(""))->windowNumber, 4);
}

TEST_F(TableOpenTest, ATableFileOpensOnceAndItsCellsAreRead) {
    const std::string path = writeTable("Messung Ä.QTF", 4, 3);
    QplWindow* w = open(path);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->title, path.c_str());
    const TableDocument* d = doc(w);
    EXPECT_STREQ(d->path, path.c_str());
    EXPECT_EQ(d->windowNumber, 0);
    EXPECT_TRUE(d->flags & tableflag::hasFile);
    EXPECT_FALSE(d->flags & tableflag::modified);
    EXPECT_EQ(d->lineCount, 4);
    EXPECT_EQ(d->columnCount, 3);
    EXPECT_STREQ(getCellText(d, 3, 2), "r3c2");
    EXPECT_STREQ(getCellText(d, 0, 0), "r0c0") << "the file's corner, not the new table's";
    // The selection is the first corner alone.
    EXPECT_EQ(d->selLine1, d->selLine2);
    EXPECT_EQ(d->selColumn1, d->selColumn2);

    // The same path again raises the window and makes nothing new.
    clearShownMessages();
    EXPECT_EQ(open(path), w);
    EXPECT_EQ(countTables(), 1);
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(TableOpenTest, AFileReplacesAnUnusedUntitledTableButNotAChangedOne) {
    const std::string a = writeTable("A.QTF", 3, 3);
    const std::string b = writeTable("B.QTF", 3, 3);
    QplWindow* unused = open("");
    ASSERT_NE(unused, nullptr);
    QplWindow* fileWindow = open(a);
    ASSERT_NE(fileWindow, nullptr);
    EXPECT_EQ(titles(), std::vector<std::string>{a}) << "the unused untitled window made way";

    QplWindow* changed = open("");
    ASSERT_NE(changed, nullptr);
    doc(changed)->flags |= tableflag::modified;
    QplWindow* second = open(b);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(titles(), (std::vector<std::string>{a, "Table 1", b}));
    EXPECT_EQ(countTables(), 3);
    doc(changed)->flags &= static_cast<uint8_t>(~tableflag::modified);
}

TEST_F(TableOpenTest, AnEmptyTableFileIsANewTableUnderItsName) {
    const std::string path = dir.write("Leer.QTF", "");
    QplWindow* w = open(path);
    ASSERT_NE(w, nullptr);
    const TableDocument* d = doc(w);
    EXPECT_STREQ(w->title, path.c_str());
    EXPECT_EQ(d->lineCount, 2);
    EXPECT_EQ(d->columnCount, 2);
    EXPECT_EQ(usedLineCount(d) * 10 + usedColumnCount(d), 11) << "only the corner holds a text";
    EXPECT_TRUE(d->flags & tableflag::hasFile);
    EXPECT_EQ(d->windowNumber, 0);
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(TableOpenTest, AMissingFileAsksWhetherToStartANewTableOfThatName) {
    const std::string path = dir.file("Neu.QTF");
    const struct {
        int16_t flags;
        int16_t answer;
        bool asked, opened;
    } cases[] = {
        {0, 0, true, false},                      // Cancel
        {tableopen::noQuestion, 1, false, false}, // never asked
        {0, 1, true, true},                       // New document
    };
    for (const auto& c : cases) {
        clearShownMessages();
        queuedAnswers[ids::graph::fileMissingAsk] = {c.answer};
        QplWindow* w = open(path, c.flags);
        EXPECT_EQ(w != nullptr, c.opened) << c.flags << " " << c.answer;
        ASSERT_EQ(shownMessageIds().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(shownMessages()[0].id, ids::graph::fileMissingAsk);
            EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{path});
        }
        EXPECT_EQ(countTables(), c.opened ? 1 : 0);
        if (!w) continue;
        const TableDocument* d = doc(w);
        EXPECT_STREQ(w->title, path.c_str());
        EXPECT_STREQ(d->path, path.c_str());
        EXPECT_TRUE(d->flags & tableflag::hasFile);
        EXPECT_EQ(d->windowNumber, 0);
        EXPECT_EQ(d->lineCount * 10 + d->columnCount, 22);
        EXPECT_FALSE(fs::exists(path)) << "nothing is written before the user saves";
    }
}

TEST_F(TableOpenTest, AFileThatCannotBeReadLeavesNoWindow) {
    const std::string damaged = dir.write("Kaputt.QTF", std::string("tQ6t\0\x01\0\0\0\x08\0\0", 12));
    const std::string foreignMagic = dir.write("Fremd.QTF", "PK\x03\x04 not a table");
    QplWindow* kept = open("");
    for (const std::string& path : {damaged, foreignMagic}) {
        clearShownMessages();
        EXPECT_EQ(open(path), nullptr) << path;
        EXPECT_EQ(shownMessageIds().size(), 1u) << path;
        EXPECT_EQ(titles(), std::vector<std::string>{"Table 1"}) << "the unused window stays, nothing half-read";
    }
    EXPECT_EQ(nextTableWindow(nullptr), kept);
}

TEST_F(TableOpenTest, AHiddenTableIsNotShownAndReusesNoWindow) {
    const std::string path = writeTable("Link.QTF", 2, 2);
    QplWindow* unused = open("");
    QplWindow* hidden = open(path, tableopen::hidden);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->visible, 0);
    EXPECT_EQ(unused->visible, 1);
    EXPECT_EQ(countTables(), 2);
    EXPECT_EQ(countWindows(qpltype::document, kTableWindowKind, 1), 1);
}

TEST_F(TableOpenTest, TheModelReachesItsWindowsUndoListAndPlace) {
    QplWindow* w = open("");
    TableDocument* d = doc(w);
    // A table edit becomes one step of the window's undo list, and its
    // bytes count against the window's budget.
    beginTableEdit(d);
    setCellText(d, 1, 1, "42", 1);
    endTableEdit(d, ids::table::cellText);
    ASSERT_EQ(canUndoRedo(w, 1), 1);
    EXPECT_EQ(peekUndoEntry(w)->textId, ids::table::cellText);
    EXPECT_GT(w->undoBytes, 0);
    clearTableUndoList(d);
    EXPECT_EQ(canUndoRedo(w, 1), 0);
    EXPECT_EQ(w->undoBytes, 0);

    // The client rectangle is the window's, on the screen.
    Rect r{};
    ASSERT_EQ(getTableClientRect(d, &r), 1);
    EXPECT_EQ(r.x, w->client.x);
    EXPECT_EQ(r.w, w->client.w);
    int32_t screenW = 0, screenH = 0;
    ASSERT_EQ(getTableScreenSize(&screenW, &screenH), 1);
    EXPECT_GT(screenW, r.x + r.w - 1);
    const Rect placed{40, 50, 300, 200};
    setTableClientRect(d, &placed);
    EXPECT_EQ(w->client.x * 1000 + w->client.y, 40050);
    EXPECT_EQ(w->client.w * 1000 + w->client.h, 300200);

    // Questions are asked only in the user's windows.
    EXPECT_EQ(isTableRemotelyOwned(d), 0);
    w->ownerTag = 3;
    EXPECT_EQ(isTableRemotelyOwned(d), 1);
    w->ownerTag = 0;
}

TEST_F(TableOpenTest, ATableFileOpensWhereItWasSavedCutToTheScreen) {
    int16_t screenW = 0, screenH = 0;
    getWindowSize(nullptr, &screenW, &screenH);
    const Rect inside{30, 40, 320, 240};
    const Rect overhanging{-20, screenH - 100, 500, 400};
    const std::string a = writeTable("Innen.QTF", 2, 2, &inside);
    const std::string b = writeTable("Rand.QTF", 2, 2, &overhanging);
    QplWindow* wa = open(a);
    ASSERT_NE(wa, nullptr);
    EXPECT_EQ(wa->client.x * 1000 + wa->client.y, 30040);
    EXPECT_EQ(wa->client.w * 1000 + wa->client.h, 320240);
    QplWindow* wb = open(b);
    ASSERT_NE(wb, nullptr);
    EXPECT_EQ(wb->client.x, 0);
    EXPECT_EQ(wb->client.y, screenH - 100);
    EXPECT_EQ(wb->client.h, 100);
}

TEST_F(TableOpenTest, LinkedTablesOpenHiddenAndTheOpenOnesAreListed) {
    const std::string path = writeTable("Quelle.QTF", 3, 2);
    QplWindow* shown = open("");
    TableDocument* linked = openTableForLink(path.c_str(), "", 2);
    ASSERT_NE(linked, nullptr);
    ASSERT_NE(linked->window, nullptr);
    EXPECT_EQ(linked->window->visible, 0);
    EXPECT_STREQ(getCellText(linked, 2, 1), "r2c1");
    // The open tables in turn: the shown one, then the linked one.
    EXPECT_EQ(nextOpenTable(nullptr), doc(shown));
    EXPECT_EQ(nextOpenTable(doc(shown)), linked);
    EXPECT_EQ(nextOpenTable(linked), nullptr);
    destroyOpenedTable(linked);
    EXPECT_EQ(countTables(), 1);
    EXPECT_EQ(nextOpenTable(doc(shown)), nullptr);
}

TEST_F(TableOpenTest, ALinkFormulaReadsItsTableInAHiddenWindowThatGoesAgain) {
    const std::string path = writeTable("Quelle.QTF", 3, 2);
    QplWindow* w = open("");
    TableDocument* d = doc(w);
    ASSERT_EQ(resizeTable(d, 4, 3), 1);
    d->flags |= tableflag::modified; // so that the file below opens beside it
    d->columnRecords[2].formula = "LINK(\"" + path + "\", 1)";
    d->columnRecords[2].formulaFirstLine = 1;
    d->columnRecords[2].formulaLastLine = 3;
    recalcColumns(d, -1);
    EXPECT_STREQ(getCellText(d, 1, 2), "r1c1");
    EXPECT_STREQ(getCellText(d, 2, 2), "r2c1");
    EXPECT_EQ(countTables(), 1) << "the linked table's window went again";
    EXPECT_TRUE(shownMessages().empty());

    // A table open before stays open, and its cells are the ones read.
    QplWindow* source = open(path);
    ASSERT_NE(source, nullptr);
    setCellText(doc(source), 1, 1, "offen", 0);
    recalcColumns(d, -1);
    EXPECT_STREQ(getCellText(d, 1, 2), "offen");
    EXPECT_EQ(countTables(), 2);
    EXPECT_EQ(nextTableWindow(w), source);
    d->flags &= static_cast<uint8_t>(~tableflag::modified);
}

TEST_F(TableOpenTest, TheGraphEditorFillsANewTableWindow) {
    setGraphTableOps(&kGraphTableServices);
    TableDocument* t = openGraphTable();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->window, nullptr);
    EXPECT_EQ(t->window->visible, 1);
    EXPECT_EQ(setGraphTableCell(t, 0, 1, "Länge"), 1);
    EXPECT_EQ(setGraphTableRole(t, 1, ColumnRole::x), 1);
    EXPECT_EQ(setGraphTableRole(t, 2, ColumnRole::y), 1);
    EXPECT_STREQ(getCellText(t, 0, 1), "Länge");
    EXPECT_EQ(t->columnRecords[1].roleKind, ColumnRole::x);
    EXPECT_EQ(t->columnRecords[2].roleKind, ColumnRole::y);
    // Selecting past the table grows it to hold the block.
    EXPECT_EQ(selectGraphTableCells(t, 5, 1, 1, 2), 1);
    EXPECT_EQ(t->lineCount, 6);
    EXPECT_EQ(t->columnCount, 3);
    EXPECT_EQ(t->selLine1 * 100 + t->selColumn1, 501);
    EXPECT_EQ(t->selLine2 * 100 + t->selColumn2, 502);
    EXPECT_EQ(sizeGraphTable(t, 4, 5), 1);
    EXPECT_EQ(t->lineCount * 10 + t->columnCount, 45);
    setGraphTableOps(nullptr);
}
