// The table import as a user meets it: files dropped on a real table window
// on the headless window system, text pasted from another program, and the
// window's own undo list giving the table back; foreign files opened in
// table windows.
#include <string>

#include "framework/windows/clipboard.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/dragdrop.h"
#include "io/table/importformats.h"
#include "io/table/importhost.h"
#include "io/table/tableimport.h"
#include "table/importformatops.h"
#include "table/tablecells.h"
#include "table/tableclipboard.h"
#include "table/tablefile.h"
#include "table/tablewindowops.h"
#include "table/window/roleoptionsdialog.h"
#include "table/window/tableopen.h"
#include "tests/table/tablefixture.h"
#include "tests/table/window/tablewindow_fixture.h"

namespace {

int32_t otherProgram(int16_t, void*) { return 0; }

int16_t confirmRoleOptions(char*, uint16_t*, uint16_t) { return 1; }

// The window's host with the role options question answered at once.
const ImportHostOps kConfirmingHost = [] {
    ImportHostOps ops = kWindowImportHost;
    ops.askRoleOptions = confirmRoleOptions;
    return ops;
}();

class ImportWindowTest : public TableWindowTest {
protected:
    QplWindow* window = nullptr;
    TableDocument* table = nullptr;

    void SetUp() override {
        TableWindowTest::SetUp();
        setTableWindowOps(tableImportServices());
        setImportHostOps(&kConfirmingHost);
        setImportFormatOps(&kImportFormatOps);
        tablePreferences.autoNaming = 0;
        window = open("");
        ASSERT_NE(window, nullptr);
        table = doc(window);
        switchTableUndo(table, 1);
        // The table before: texts of code page 850, one undo step.
        beginTableEdit(table);
        setCellText(table, 0, 2, "Volt", 0);
        setCellText(table, 2, 2, "\x84lt", 0);
        setCellText(table, 6, 1,
                    "Gr\x94\xe1"
                    "e",
                    0);
        endTableEdit(table, ids::table::cellText);
        table->roleOptions = roleoption::titlesFromTable;
        cursorAt(1, 1);
    }
    void TearDown() override {
        setImportHostOps(nullptr);
        setImportFormatOps(nullptr);
        TableWindowTest::TearDown();
        // Ending the window library takes the recorder away; the tests of
        // this program that follow count on it.
        installMessageRecorder();
    }
    void cursorAt(int32_t line, int32_t column) {
        table->selLine1 = table->selLine2 = line;
        table->selColumn1 = table->selColumn2 = column;
    }
    int32_t drop(const std::string& path) {
        const int32_t result = sendWindowMessage(window, qplmsg::drop, reinterpret_cast<intptr_t>(path.c_str()), 0);
        win::test::processPending();
        return result;
    }
    std::string cell(int32_t line, int32_t column) const { return getCellText(table, line, column); }
};

TEST_F(ImportWindowTest, ADroppedTextFileIsOneUndoStepAndItsColumnsAreLabelled) {
    const std::string path = dir.write("DATA.TXT", "\x84rger 1,5 \x9b\r\nb 2 3\r\n");
    const int32_t lines = table->lineCount, columns = table->columnCount;
    const std::string before = tableSnapshot(table, lines, columns);
    ASSERT_EQ(drop(path), 1);
    EXPECT_EQ(cell(1, 1), "\x84rger");
    EXPECT_EQ(cell(1, 3), "\x9b");
    EXPECT_EQ(cell(2, 2), "2");
    EXPECT_EQ(cell(6, 1), "Gr\x94\xe1"
                          "e"); // beyond the file: kept
    // Titles from the file's name: an empty one gets the column's number.
    EXPECT_EQ(cell(0, 1), "DATA\nColumn 1");
    EXPECT_EQ(cell(0, 2), "DATA\nVolt");
    EXPECT_EQ(cell(0, 3), "DATA\nColumn 3");
    EXPECT_EQ(table->selColumn1, 4); // behind the imported columns
    EXPECT_TRUE(shownMessageIds().empty());

    const UndoEntry* step = peekUndoEntry(window);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->textId, ids::table::importing);
    undoStep(window);
    EXPECT_EQ(tableSnapshot(table, lines, columns), before);
    EXPECT_EQ(cell(2, 2), "\x84lt");
    // The edit before the import is still there to undo.
    ASSERT_NE(peekUndoEntry(window), nullptr);
    EXPECT_EQ(peekUndoEntry(window)->textId, ids::table::cellText);
}

TEST_F(ImportWindowTest, ALargeDroppedFileWarnsAndEmptiesTheUndoList) {
    std::string text;
    while (text.size() < 200000) text += std::string(999, 'x') + "\n";
    text.resize(200000);
    const std::string path = dir.write("large.txt", text);
    ASSERT_NE(peekUndoEntry(window), nullptr);
    ASSERT_EQ(drop(path), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::importNoUndo});
    EXPECT_EQ(cell(1, 1), std::string(999, 'x'));
    EXPECT_EQ(peekUndoEntry(window), nullptr);
    EXPECT_EQ(canUndoRedo(window, 1), 0);
    EXPECT_NE(table->flags & tableflag::undoOn, 0); // recording is back on for the next edit
}

TEST_F(ImportWindowTest, ADroppedExcelWorkbookIsOneUndoStepWithItsSheetsSideBySide) {
    const std::string path = std::string(QAVO_FIXTURES) + "/excel/sheets.xls";
    const int32_t lines = table->lineCount, columns = table->columnCount;
    const std::string before = tableSnapshot(table, lines, columns);
    ASSERT_EQ(drop(path), 1);
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_EQ(cell(1, 1), "1");
    EXPECT_EQ(cell(2, 2), "4");
    EXPECT_EQ(cell(1, 3), "5"); // the second worksheet after the first one's two columns
    EXPECT_EQ(cell(3, 5), "9");
    EXPECT_EQ(cell(0, 1), "sheets\nColumn 1");
    EXPECT_EQ(cell(0, 2), "sheets\nVolt");
    ASSERT_NE(peekUndoEntry(window), nullptr);
    EXPECT_EQ(peekUndoEntry(window)->textId, ids::table::importing);
    undoStep(window);
    EXPECT_EQ(tableSnapshot(table, lines, columns), before);
}

TEST_F(ImportWindowTest, PastedTextIsNeverLabelledAndUndoesExactly) {
    const int32_t lines = table->lineCount, columns = table->columnCount;
    const std::string before = tableSnapshot(table, lines, columns);
    ASSERT_EQ(setClipboardOwner(otherProgram, 0), 1);
    const std::string text = "p \x84q\r\nr s\r\n";
    ASSERT_EQ(putClipboardData(kClipText, kClipText0, text.data(), static_cast<int32_t>(text.size())), 1);
    ASSERT_EQ(pasteCells(table), 1);
    EXPECT_EQ(cell(1, 2), "\x84q");
    EXPECT_EQ(cell(2, 1), "r");
    EXPECT_EQ(cell(0, 1), "");
    EXPECT_EQ(cell(0, 2), "Volt");
    undoStep(window);
    EXPECT_EQ(tableSnapshot(table, lines, columns), before);
}

TEST_F(ImportWindowTest, ADroppedTableDocumentIsInsertedAtTheCursor) {
    TableDocument* source = newTableDocument();
    setCellText(source, 0, 1, "Zeit", 0);
    setCellText(source, 1, 0, "a", 0);
    setCellText(source, 1, 1, "\x82", 0);
    const std::string path = dir.file("quelle.qtf");
    ASSERT_EQ(writeTableFile(source, path.c_str()), 1);
    deleteTableDocument(source);
    table->roleOptions = 0;
    cursorAt(3, 2);
    const int32_t lines = table->lineCount, columns = table->columnCount;
    const std::string before = tableSnapshot(table, lines, columns);
    const int32_t tables = countTables();
    ASSERT_EQ(drop(path), 1);
    EXPECT_EQ(cell(3, 3), "Zeit");
    EXPECT_EQ(cell(4, 2), "a");
    EXPECT_EQ(cell(4, 3), "\x82");
    EXPECT_EQ(countTables(), tables); // the hidden source window is gone
    ASSERT_NE(peekUndoEntry(window), nullptr);
    EXPECT_EQ(peekUndoEntry(window)->textId, ids::table::importing);
    undoStep(window);
    EXPECT_EQ(tableSnapshot(table, lines, columns), before);
}

TEST_F(ImportWindowTest, AMissingDroppedFileIsReportedAndTheTableStays) {
    const std::string before = tableSnapshot(table);
    drop(dir.file("weg.csv"));
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileCannotOpen});
    EXPECT_EQ(tableSnapshot(table), before);
    EXPECT_EQ(peekUndoEntry(window)->textId, ids::table::cellText);
}

TEST_F(ImportWindowTest, ADroppedCsvFileIsReadAtTheSelection) {
    const std::string path = dir.write("dropped.csv", "1,2\n3,4\n");
    cursorAt(5, 1);
    ASSERT_EQ(drop(path), 1);
    EXPECT_EQ(cell(5, 1), "1");
    EXPECT_EQ(cell(5, 2), "2");
    EXPECT_EQ(cell(6, 1), "3");
    EXPECT_EQ(cell(6, 2), "4");
}

// Opening foreign files in table windows, with no window open before.
class ForeignFileOpenTest : public TableWindowTest {
protected:
    void SetUp() override {
        TableWindowTest::SetUp();
        setTableWindowOps(tableImportServices());
        setImportHostOps(&kConfirmingHost);
        setImportFormatOps(&kImportFormatOps);
    }
    void TearDown() override {
        setImportHostOps(nullptr);
        setImportFormatOps(nullptr);
        TableWindowTest::TearDown();
        installMessageRecorder();
    }
};

TEST_F(ForeignFileOpenTest, AForeignFileIsImportedIntoTheUnusedWindowOrANewOne) {
    const std::string csv = dir.write("Werte.csv", "x;y\n1;2\n3;4\n");
    QplWindow* unused = open("");
    QplWindow* w = open(csv, 0, "SEP=;");
    ASSERT_EQ(w, unused) << "the unused untitled window takes the import";
    const TableDocument* d = doc(w);
    EXPECT_STREQ(getCellText(d, 1, 1), "x");
    EXPECT_STREQ(getCellText(d, 3, 2), "4");
    EXPECT_EQ(countTables(), 1);

    // Now that it holds data, the next import opens a window of its own;
    // one that fails (the file is gone) takes that window with it: no empty
    // table is left behind.
    doc(w)->flags |= tableflag::modified;
    clearShownMessages();
    EXPECT_EQ(open(dir.file("Fehlt.csv")), nullptr);
    EXPECT_EQ(countTables(), 1);
    EXPECT_FALSE(shownMessageIds().empty());
    doc(w)->flags &= static_cast<uint8_t>(~tableflag::modified);
}

TEST_F(ForeignFileOpenTest, AnExcelWorkbookOpensInATableWindow) {
    // Opened from the file system, not dropped: the workbook in its compound
    // document, read whole.
    QplWindow* w = open(std::string(QAVO_FIXTURES) + "/excel/small.xls");
    ASSERT_NE(w, nullptr);
    const TableDocument* d = doc(w);
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_STREQ(getCellText(d, 1, 1), "1.5");
    EXPECT_STREQ(getCellText(d, 3, 3), "-1");
}

} // namespace
