// The dispatcher of the table import on a table whose window is the model
// tests' recording double: bad files, the undo rule for large files, the
// Excel version test, the insertion of table documents and the format table.
#include <string>
#include <vector>

#include "framework/resources/reslib.h"
#include "io/table/importformats.h"
#include "io/table/importhost.h"
#include "io/table/tableimport.h"
#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/importformatops.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tableprefs.h"
#include "table/tableundo.h"
#include "table/window/roleoptionsdialog.h"
#include "tests/framework/scratch_dir.h"
#include "tests/table/tablefixture.h"

namespace {

// The role options question of an insertion, answered from the test.
struct RoleQuestion {
    int asked = 0;
    int16_t answer = 1;
    uint16_t fixed = 0;
};
RoleQuestion roleQuestion;

int16_t answerRoleOptions(char*, uint16_t*, uint16_t fixed) {
    ++roleQuestion.asked;
    roleQuestion.fixed = fixed;
    return roleQuestion.answer;
}
constexpr ImportHostOps kQuestionHost{.askRoleOptions = answerRoleOptions};

class TableImportTest : public TableTest {
protected:
    ScratchDir dir;
    void SetUp() override {
        TableTest::SetUp();
        roleQuestion = RoleQuestion{};
        setImportHostOps(&kQuestionHost);
        tablePreferences.autoNaming = 0;
    }
    void TearDown() override {
        setImportHostOps(nullptr);
        TableTest::TearDown();
    }
    // A table with texts of code page 850, an undo step on the window's list
    // and undo recording on.
    void fillWithUndo() {
        switchTableUndo(doc, 1);
        beginTableEdit(doc);
        setCellText(doc, 1, 1, "\x84lt", 0);
        setCellText(doc, 2, 3,
                    "Gr\x94\xe1"
                    "e",
                    0);
        endTableEdit(doc, ids::table::cellText);
        ASSERT_EQ(fake.undoList.size(), 1u);
    }
    ImportOptions textOptions() const {
        ImportOptions o;
        o.kind = ImportKind::text;
        return o;
    }
};

TEST_F(TableImportTest, MissingUnreadableAndEmptyFilesAreReportedAndLeaveTheTableAsItWas) {
    fillWithUndo();
    const std::string before = snapshot();
    const std::string empty = dir.write("empty.txt", "");
    struct Case {
        std::string path;
        int16_t clipboard;
        std::vector<StringId> messages;
    } cases[] = {
        {dir.file("missing.txt"), 0, {ids::graph::fileCannotOpen}},
        {dir.path.string(), 0, {ids::graph::fileCannotOpen}}, // a directory
        {empty, 0, {ids::table::importFileEmpty}},
        {empty, 1, {}}, // the clipboard's empty text is no fault of the user's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        clearShownMessages();
        ImportOptions o = textOptions();
        EXPECT_EQ(importTableFile(doc, c.path.c_str(), nullptr, &o, 1, 1, 1, c.clipboard), 0);
        EXPECT_EQ(shownMessageIds(), c.messages);
        if (!c.messages.empty() && !shownMessages().empty()) {
            EXPECT_EQ(shownMessages()[0].args.at(0), c.path); // the message names the file
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(fake.undoList.size(), 1u);
        EXPECT_EQ(doc->undoDepth, 0);
    }
}

TEST_F(TableImportTest, ALargeFileWithUndoOnIsImportedWithoutUndoAfterAWarning) {
    struct Case {
        int32_t size;
        bool undoOn;
        bool warned;
    } cases[] = {
        {200000, true, true},
        {100001, true, true},
        {100000, true, false}, // the limit itself is still undoable
        {200000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.undoOn ? " undo on" : " undo off"));
        clearFakeUndoList(fake);
        fillWithUndo();
        // A change gathered but not yet pushed as a step.
        setCellText(doc, 5, 5, "pending", 0);
        if (!c.undoOn) switchTableUndo(doc, 0);
        clearShownMessages();
        const std::string path = dir.write("big.dat", std::string(static_cast<size_t>(c.size), 'x'));
        ImportOptions o = textOptions();
        importTableFile(doc, path.c_str(), nullptr, &o, 1, 1, 1, 0);
        if (c.warned) {
            EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::importNoUndo});
            EXPECT_TRUE(fake.undoList.empty());
            EXPECT_EQ(doc->undoEntries.count, 0); // nothing left to undo over the import
        } else {
            EXPECT_TRUE(shownMessageIds().empty());
            EXPECT_FALSE(fake.undoList.empty());
        }
        // Recording is as it was, and the edit is closed.
        EXPECT_EQ((doc->flags & tableflag::undoOn) != 0, c.undoOn);
        EXPECT_EQ(doc->undoDepth, 0);
        EXPECT_NE(doc->flags & tableflag::modified, 0);
        switchTableUndo(doc, 0);
        freeUndoEntries(&doc->undoEntries);
    }
}

TEST_F(TableImportTest, TheExcelVersionComesFromTheFirstBofWordAtAnEvenOffset) {
    auto word = [](uint16_t w) { return std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; };
    struct Case {
        const char* name;
        std::string bytes;
        int16_t version;
    } cases[] = {
        {"biff4", word(0x0409) + word(6) + std::string(20, '\0'), 4},
        {"biff3", word(0x0209) + word(6), 4},
        {"biff5", word(0x0809) + word(8), 8},
        // A compound file: the workbook's BOF lies deep inside, past the
        // first block that is read.
        {"ole", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(5000, '\0') + word(0x0809), 8},
        {"odd", std::string(1, 'a') + word(0x0409) + std::string(1, 'b'), -1}, // at an odd offset only
        {"odd-tail", std::string(4095, 'a') + word(0x0809), -1},               // straddles a block, still odd
        {"even-tail", std::string(4094, 'a') + word(0x0809), 8},
        {"none", "plain text, no record", -1},
        {"empty", "", -1},
        {"single", "\x09", -1},
        {"biff2", word(0x0009) + word(4), 4}, // only as the file's first word
        {"biff2-later", word(0x0001) + word(0x0009) + word(4), -1},
        // A compound file whose sector table holds an older sheet's word
        // before the workbook's BOF.
        {"ole-0209", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + word(0x0209) + word(0x0809), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(std::string(c.name) + ".xls", c.bytes);
        EXPECT_EQ(sniffExcelVersion(doc, path.c_str()), c.version);
    }
    clearShownMessages();
    EXPECT_EQ(sniffExcelVersion(doc, dir.file("gone.xls").c_str()), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileCannotOpen});
}

TEST_F(TableImportTest, AnExcelFileWithoutABofWordAnswersZeroWithoutAMessage) {
    fillWithUndo();
    const std::string before = snapshot();
    const std::string path = dir.write("old.xls", std::string("plain text, no record"));
    ImportOptions o;
    o.kind = ImportKind::excel;
    clearShownMessages();
    EXPECT_EQ(importTableFile(doc, path.c_str(), nullptr, &o, 1, 1, 1, 0), 0);
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(fake.undoList.size(), 1u);
}

// ---- Inserting a table document ----

class TableInsertTest : public TableImportTest {
protected:
    std::string source;
    // A source table: labels in column 0, titles in line 0, texts of code
    // page 850; column 2 on the right axis as Y.
    void SetUp() override {
        TableImportTest::SetUp();
        TableDocument* s = newTableDocument();
        const char* cells[][3] = {{"", "Zeit", "Str\x94m"}, {"a", "1", "0,5"}, {"b", "2", "\x9b"}};
        for (int32_t l = 0; l < 3; ++l)
            for (int32_t c = 0; c < 3; ++c) setCellText(s, l, c, cells[l][c], 0);
        setColumnRole(s, 2, ColumnRole::y + 7, 0);
        source = dir.file("source.qtf");
        ASSERT_EQ(writeTableFile(s, source.c_str()), 1);
        deleteTableDocument(s);
    }
    void cursorAt(int32_t line, int32_t column) {
        doc->selLine1 = doc->selLine2 = line;
        doc->selColumn1 = doc->selColumn2 = column;
    }
};

// The role index of a column (0 none, 1 to 7 left, 8 to 14 right).
int16_t roleOf(const TableDocument* doc, int32_t column) {
    const ColumnRecord& r = doc->columnRecords.at(column);
    return static_cast<int16_t>(r.roleKind + ((r.roleFlags & kRightAxisFlag) ? 7 : 0));
}

TEST_F(TableInsertTest, TheSourceLandsAtTheCursorAsOneUndoStepThatRestoresTheTable) {
    struct Cell {
        int32_t line, column;
        const char* text;
    };
    struct Case {
        const char* what;
        int32_t line, column;
        uint16_t roleOptions;
        std::vector<Cell> cells;
        int32_t rightYColumn; // the column that took the source's role, -1 for none
    } cases[] = {
        {"at the cursor", 3, 2, 0, {{3, 3, "Zeit"}, {4, 2, "a"}, {4, 3, "1"}, {5, 4, "\x9b"}, {3, 2, ""}}, -1},
        {"a cursor below 2 counts as 0", 1, 1, 0, {{0, 1, "Zeit"}, {1, 0, "a"}, {2, 2, "\x9b"}}, -1},
        {"label column left out",
         3,
         2,
         roleoption::furtherImport,
         {{3, 2, "Zeit"}, {4, 2, "1"}, {5, 3, "\x9b"}, {4, 1, ""}},
         -1},
        {"label column left out at column 0",
         0,
         0,
         roleoption::furtherImport,
         {{0, 1, "Zeit"}, {2, 2, "\x9b"}, {1, 0, ""}},
         -1},
        {"roles kept", 3, 2, roleoption::keepRoles, {{4, 4, "0,5"}}, 4},
        {"titles labelled",
         3,
         2,
         roleoption::titlesFromTable,
         {{3, 3, "source\nZeit"}, {3, 4, "source\nStr\x94m"}, {3, 2, ""}, {4, 2, "a"}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearFakeUndoList(fake);
        freeTableCells(doc);
        fillWithUndo();
        setCellText(doc, 4, 3, "alt", 0); // overwritten by the insertion
        endTableEdit(doc, ids::table::cellText);
        clearFakeUndoList(fake);
        doc->roleOptions = c.roleOptions;
        cursorAt(c.line, c.column);
        const int32_t lines = doc->lineCount, columns = doc->columnCount;
        const std::string before = snapshot(lines, columns);
        fakeLinked.destroyed = 0;

        EXPECT_EQ(insertTableFile(doc, source.c_str(), 1, 1), 1);
        for (const Cell& cell : c.cells) {
            SCOPED_TRACE(std::to_string(cell.line) + "," + std::to_string(cell.column));
            EXPECT_STREQ(getCellText(doc, cell.line, cell.column), cell.text);
        }
        for (int32_t column = 1; column < doc->columnCount; ++column)
            EXPECT_EQ(roleOf(doc, column), column == c.rightYColumn ? ColumnRole::y + 7 : 0) << column;
        if (c.line >= 2) {
            EXPECT_STREQ(getCellText(doc, 1, 1), "\x84lt"); // cells outside stay
        }
        EXPECT_EQ(doc->selColumn1, usedColumnCount(doc));
        EXPECT_EQ(fakeLinked.destroyed, 1); // the hidden source is closed
        EXPECT_EQ(doc->undoDepth, 0);

        // One step, and undoing it gives the table back cell for cell.
        ASSERT_EQ(fake.undoList.size(), 1u);
        EXPECT_EQ(fake.undoList[0].menuText, ids::table::importing);
        ASSERT_TRUE(undoTable(fake));
        EXPECT_EQ(snapshot(lines, columns), before);
        EXPECT_STREQ(getCellText(doc, 4, 3), "alt");
    }
}

TEST_F(TableInsertTest, CancellingTheRoleOptionsInsertsNothingAndAMissingSourceFails) {
    fillWithUndo();
    doc->roleOptions = 0;
    cursorAt(3, 2);
    const std::string before = snapshot();
    roleQuestion.answer = 0;
    EXPECT_EQ(insertTableFile(doc, source.c_str(), 1, 1), 1);
    EXPECT_EQ(roleQuestion.asked, 1);
    EXPECT_EQ(roleQuestion.fixed, roleoption::codesAsTheyAre);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(fake.undoList.size(), 1u);

    roleQuestion.answer = 1;
    EXPECT_EQ(insertTableFile(doc, dir.file("gone.qtf").c_str(), 1, 1), 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(doc->undoDepth, 0);
    EXPECT_NE(doc->flags & tableflag::undoOn, 0);
}

} // namespace
