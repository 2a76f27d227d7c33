// Each worksheet reader through the import dispatcher into a table: one undo
// step that restores the table exactly, titles labelled with the file name.
#include <string>

#include "io/table/tableimport.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/window/roleoptionsdialog.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/tablefixture.h"

namespace worksheetimport_test {

namespace {

std::string fixture(const char* name) { return std::string(QAVO_FIXTURES) + "/io/table/" + name; }

// The cases share one table: each import writes over cells that already hold text, and the undo at
// the end of a pass brings back the state the next pass starts from.
TEST_F(TableTest, EveryWorksheetReaderIsOneUndoStep) {
    struct Case {
        const char* file;
        int16_t kind;
        int32_t line, column; // a cell the import fills
        const char* text;
    };
    // The two Lotus files go through the same import kind, so the reader itself has to tell the
    // formats apart.
    const Case cases[] = {
        {"people.dbf", ImportKind::dbase, 1, 2, "15.03.1999"}, {"series.dif", ImportKind::dif, 2, 3, "say \"hi\""},
        {"cells.wk1", ImportKind::lotus, 4, 3, "-7"},          {"cells.wk3", ImportKind::lotus, 5, 1, "-10000"},
        {"cells.lss", ImportKind::kpts, 2, 3, "last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        clearFakeUndoList(fake);
        clearShownMessages();
        // What was there before, code page 850 included, must come back.
        setCellText(doc, 1, 1, "\x84rger", 0);
        setCellText(doc, 2, 2, "vorher", 0);
        doc->selLine1 = doc->selLine2 = 1;
        doc->selColumn1 = doc->selColumn2 = 1;
        // Cleared again after the cells are set, so that the single step counted below can only be
        // the import's.
        clearFakeUndoList(fake);
        // Taken after the cells and the selection are set and directly before the import, as this
        // is the state that undo must restore.
        const std::string before = snapshot();
        ImportOptions options;
        options.kind = c.kind;
        ASSERT_EQ(1, importTableFile(doc, fixture(c.file).c_str(), nullptr, &options, 1, 1, 1, 0));
        // Only the dBASE import may show a message here; for the other kinds one counts as a
        // failure.
        EXPECT_TRUE(shownMessages().empty() || c.kind == ImportKind::dbase);
        EXPECT_EQ(c.text, std::string(getCellText(doc, c.line, c.column)));
        EXPECT_TRUE(doc->flags & tableflag::modified);
        ASSERT_EQ(1u, fake.undoList.size()) << "one undo step";
        ASSERT_TRUE(undoTable(fake));
        EXPECT_EQ(before, snapshot());
    }
}

// The title line is 0, above the cell the import starts from. A title becomes the file name
// without its extension, a line feed and the field name. The cursor starts in column 1 and ends in
// 4, behind three imported columns.
TEST_F(TableTest, ImportedDbaseTitlesAreLabelledWithTheFileName) {
    doc->roleOptions = roleoption::titlesFromTable;
    doc->selLine1 = doc->selLine2 = 1;
    doc->selColumn1 = doc->selColumn2 = 1;
    ImportOptions options;
    options.kind = ImportKind::dbase;
    ASSERT_EQ(1, importTableFile(doc, fixture("people.dbf").c_str(), nullptr, &options, 0, 1, 1, 0));
    EXPECT_EQ("people\nNAME", std::string(getCellText(doc, 0, 1)));
    EXPECT_EQ(4, doc->selColumn1) << "the cursor behind the imported columns";
    // Clipboard data keeps its titles.
    freeTableCells(doc);
    // The first import moved the cursor to column 4; without setting it back the second would not
    // start from the same cell.
    doc->selLine1 = doc->selLine2 = 1;
    doc->selColumn1 = doc->selColumn2 = 1;
    ASSERT_EQ(1, importTableFile(doc, fixture("people.dbf").c_str(), nullptr, &options, 0, 1, 1, 1));
    EXPECT_EQ("NAME", std::string(getCellText(doc, 0, 1)));
}

TEST_F(TableTest, RefusedWorksheetsLeaveTheTableAsItWas) {
    struct Case {
        const char* file;
        int16_t kind;
        StringId message;
    };
    const Case cases[] = {
        {"version04.dbf", ImportKind::dbase, ids::table::dbaseWrongVersion},
        {"notable.dif", ImportKind::dif, ids::table::difNotTable},
        {"version999.lss", ImportKind::kpts, ids::graph::fileDamaged},
    };
    // A cell with text makes the comparison mean something: in an empty table, cells wiped by a
    // refused import would go unnoticed.
    setCellText(doc, 1, 1, "\x84rger", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        clearShownMessages();
        const std::string before = snapshot();
        ImportOptions options;
        options.kind = c.kind;
        EXPECT_EQ(0, importTableFile(doc, fixture(c.file).c_str(), nullptr, &options, 1, 1, 1, 0));
        // The whole list is compared, so a second message after the expected one fails too.
        EXPECT_EQ(std::vector<StringId>{c.message}, shownMessageIds());
        EXPECT_EQ(before, snapshot());
    }
}

} // namespace

} // namespace worksheetimport_test
