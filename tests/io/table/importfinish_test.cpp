// The common finish of the readers: titles from the file name, cursor, roles.
#include <string>

#include "framework/resources/reslib.h"
#include "io/table/importfinish.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "table/window/roleoptionsdialog.h"
#include "tests/table/tablefixture.h"

namespace {

std::string columnWord() { return getResString(ids::table::columnWord); }

TEST_F(TableTest, ImportedColumnTitlesGetTheFileName) {
    struct Case {
        const char* path;
        const char* title;
        std::string labelled;
    } cases[] = {
        {"/data/DATA.TXT", "", "DATA\n" + columnWord() + " 3"},
        {"/data/DATA.TXT", "Volt", "DATA\nVolt"},
        {"/data/DATA.TXT", "DA", "DATA\nDA"},                                 // shorter than the name
        {"/data/DATA.TXT", "DATA\nVolt", "DATA\nVolt"},                       // labelled already
        {"/data/DATA.TXT", "data volt", "data volt"},                         // begins with it, other case
        {"/data/messung.2.csv", "t", "messung.2\nt"},                         // only the last extension goes
        {"/data/Mess\x84ung.txt", "", "Mess\x84ung\n" + columnWord() + " 3"}, // code page 850 name
        {"/data/noext", "x", "noext\nx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " / " + c.title);
        setCellText(doc, 0, 3, c.title, 0);
        EXPECT_EQ(labelImportedColumns(doc, c.path, 0, 3, 4, 0), 1);
        EXPECT_EQ(getCellText(doc, 0, 3), c.labelled);
    }
}

TEST_F(TableTest, ClipboardDataAndNamelessFilesAreNeverLabelled) {
    setCellText(doc, 0, 1, "a", 0);
    // Clipboard data is told by the flag, whatever its work file is called.
    EXPECT_EQ(labelImportedColumns(doc, "/tmp/qavo-clip-7Hq2/DATA.TXT", 0, 1, 3, 1), 1);
    EXPECT_EQ(labelImportedColumns(doc, "", 0, 1, 3, 0), 1);
    EXPECT_EQ(labelImportedColumns(doc, "/tmp/dir/.txt", 0, 1, 3, 0), 1);
    EXPECT_STREQ(getCellText(doc, 0, 1), "a");
    EXPECT_STREQ(getCellText(doc, 0, 2), "");
}

TEST_F(TableTest, FinishingMovesTheCursorBehindTheImportedColumnsAndLabelsOnlyOnRequest) {
    // The cells alone: no automatic names in the title line.
    tablePreferences.autoNaming = 0;
    setCellText(doc, 1, 2, "1", 0);
    setCellText(doc, 1, 3, "2", 0);
    doc->selLine1 = 1;
    doc->selColumn1 = 2;
    doc->selLine2 = 5;
    doc->selColumn2 = 6;
    doc->roleOptions = 0;
    EXPECT_EQ(finishTableImport(doc, "/d/DATA.TXT", 2, 3, 0), 1);
    EXPECT_EQ(doc->selColumn1, 4);
    EXPECT_EQ(doc->selColumn2, 4);
    EXPECT_EQ(doc->selLine2, 1);
    EXPECT_STREQ(getCellText(doc, 0, 2), ""); // without role option 0x1 no title

    doc->roleOptions = roleoption::titlesFromTable;
    EXPECT_EQ(finishTableImport(doc, "/d/DATA.TXT", 2, 3, 0), 1);
    EXPECT_EQ(getCellText(doc, 0, 2), "DATA\n" + columnWord() + " 2");
    EXPECT_EQ(getCellText(doc, 0, 3), "DATA\n" + columnWord() + " 3");
    EXPECT_STREQ(getCellText(doc, 0, 4), "");

    setCellText(doc, 0, 2, "", 0);
    EXPECT_EQ(finishTableImport(doc, "/d/DATA.TXT", 2, 2, 1), 1); // clipboard
    EXPECT_STREQ(getCellText(doc, 0, 2), "");

    // Nothing imported: the cursor goes to the used end, no title changes.
    EXPECT_EQ(finishTableImport(doc, "/d/DATA.TXT", kNoImportedColumn + 1, 5, 0), 1);
    EXPECT_EQ(doc->selColumn1, usedColumnCount(doc));
    EXPECT_EQ(finishTableImport(doc, "/d/DATA.TXT", 1, -1, 0), 1);
    EXPECT_STREQ(getCellText(doc, 0, 1), "");
    tablePreferences.autoNaming = 1;
}

} // namespace
