// Recalculating formula columns: the order of the passes, circular
// references, the range of lines, messages and their answers, the undo step,
// the floating-point check, and LINK() into other table files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <string>

#include "resources/stringids.h"
#include "table/formularecalc.h"
#include "table/tablecells.h"
#include "table/tablefile.h"
#include "table/tableprefs.h"
#include "tablefixture.h"

namespace {

// Gives each test its own directory for link files. The tests set cells and formulas first and
// then call recalcColumns themselves, so that several columns can depend on one another in a
// single run.
class RecalcTest : public TableTest {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        TableTest::SetUp();
        tablePreferences.makeBackups = 0;
        // The test's name in the path keeps the tests from sharing files.
        dir = std::filesystem::temp_directory_path() /
              ("qavo-recalc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run may have left the directory behind, and its files could be taken for link
        // targets.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        resizeTable(doc, 6, 6);
        // Bit 0 would put the linked file's name before the column title; the tests that want this
        // set it themselves.
        doc->roleOptions = 0;
    }
    void TearDown() override {
        // The base class tears down first, while the directory still exists; the files go last.
        TableTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    void put(int32_t line, int32_t column, const char* text) { setCellText(doc, line, column, text, 0); }
    // Stores the formula and its range of lines without calculating anything. A last line of 0 has
    // a meaning of its own: the range ends at the first unused line.
    void formula(int32_t column, const char* text, int32_t first = 1, int32_t last = 5) {
        doc->columnRecords[column].formula = text;
        doc->columnRecords[column].formulaFirstLine = first;
        doc->columnRecords[column].formulaLastLine = last;
    }
    std::string cell(int32_t line, int32_t column) const { return getCellText(doc, line, column); }
    // A QTF file in the test's directory whose column 3 holds a title and
    // the texts given.
    std::string linkedFile(const char* name, std::initializer_list<const char*> texts) {
        TableDocument* t = newTableDocument();
        resizeTable(t, static_cast<int32_t>(texts.size()) + 1, 4);
        putCellText(t, 0, 3, "T3", 2);
        int32_t line = 1;
        for (const char* text : texts) putCellText(t, line++, 3, text, static_cast<int32_t>(std::strlen(text)));
        const std::string path = (dir / name).string();
        EXPECT_TRUE(writeTableFile(t, path.c_str()));
        // The document is gone before the link is used, so the texts can reach the formula only
        // through the file.
        deleteTableDocument(t);
        return path;
    }
    // The columns of the cell entries of the newest undo step, in order.
    std::vector<int32_t> recordedColumns() const {
        std::vector<int32_t> columns;
        const TableUndoStep* step = fake.undoList.front().step;
        for (int32_t i = 0; i < step->entries.count; ++i) {
            const auto* e = static_cast<const TableUndoEntry*>(getArrayItem(&step->entries, i));
            if (e->kind != tableundo::cellText) continue;
            // An entry's data starts with the line and the column as two 4-byte integers; they are
            // copied out because data is raw memory.
            int32_t line = 0, column = 0;
            std::memcpy(&line, e->data, 4);
            std::memcpy(&column, static_cast<const char*>(e->data) + 4, 4);
            if (line > 0 && (columns.empty() || columns.back() != column)) columns.push_back(column);
        }
        return columns;
    }
};

} // namespace

TEST_F(RecalcTest, ColumnsWaitForTheColumnsTheyReferTo) {
    for (int line = 1; line <= 5; ++line) put(line, 1, std::to_string(line).c_str());
    formula(2, "S3*2");
    formula(3, "S1+1");
    recalcColumns(doc, -1);
    EXPECT_EQ(cell(1, 3), "2.00");
    EXPECT_EQ(cell(1, 2), "4.00");
    EXPECT_EQ(cell(5, 2), "12.00");
    // Column 3 in the first pass, column 2 in the second.
    EXPECT_EQ(recordedColumns(), (std::vector<int32_t>{3, 2}));

    formula(2, "S1+1");
    formula(3, "S2*2");
    recalcColumns(doc, -1);
    EXPECT_EQ(cell(5, 3), "12.00");
    EXPECT_EQ(recordedColumns(), (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(shownMessages().empty());
}

// S1:S3 covers column 1, which has a formula, yet column 4 does not wait for it. It adds the old
// 100 + 2 + 3 = 105; after waiting the sum would be 1 + 2 + 3 = 6.
TEST_F(RecalcTest, RangeFormsAreNoDependencies) {
    put(1, 1, "100");
    put(1, 2, "2");
    put(1, 3, "3");
    put(1, 5, "1");
    formula(1, "S5");
    formula(4, "SUM(S1:S3)");
    recalcColumns(doc, -1);
    // Column 4 is computed in the first pass, before column 1 changes.
    EXPECT_EQ(cell(1, 4), "105.00");
    EXPECT_EQ(cell(1, 1), "1.00");
}

// A recalculation of all columns goes on until no remaining column can be calculated, and then
// reports the first one left over. A formula that cannot be resolved or compiled ends up here too,
// whereas recalculating its column alone shows the formula error.
TEST_F(RecalcTest, CircularReferencesAreReportedWithTheFirstTitleSelected) {
    struct Case {
        const char* second;
        const char* third;
        int32_t selected;
    } cases[] = {
        {"S3", "S2", 2},  {"S2+1", "", 2}, // a column refers to itself
        {"1", "S3*2", 3},                  // only column 3 is left
        {"1", "S0", 3},                    // column 0 is never a reference
        {"1", "S9", 3},                    // nor a column beyond the table
        {"1", "2*-3", 3},                  // a formula that does not compile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.second) + " / " + c.third);
        clearShownMessages();
        formula(2, c.second);
        formula(3, c.third);
        put(1, 2, "old");
        // The selection starts away from the expected one, so the checks below see that it was
        // really moved to the title line.
        doc->selLine1 = doc->selColumn1 = 1;
        doc->selLine2 = doc->selColumn2 = 3;
        recalcColumns(doc, -1);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::circularReference});
        EXPECT_EQ(doc->selLine1, 0);
        EXPECT_EQ(doc->selLine2, 0);
        EXPECT_EQ(doc->selColumn1, c.selected);
        EXPECT_EQ(doc->selColumn2, c.selected);
        // With "1" as its formula column 2 is calculated before the rest gets stuck; only when it
        // is itself left over does it keep its old text.
        if (c.selected == 2) {
            EXPECT_EQ(cell(1, 2), "old");
        }
    }
}

TEST_F(RecalcTest, LastLineZeroStopsAtTheFirstUnusedLine) {
    resizeTable(doc, 8, 4);
    for (int line : {1, 2, 4, 5}) put(line, 1, "1");
    formula(2, "S1+1", 1, 0);
    recalcColumns(doc, 2);
    EXPECT_EQ(cell(1, 2), "2.00");
    EXPECT_EQ(cell(2, 2), "2.00");
    EXPECT_EQ(cell(3, 2), "");
    EXPECT_EQ(cell(4, 2), "");
    EXPECT_EQ(cell(5, 2), "");
}

TEST_F(RecalcTest, TheRecalculationIsOneUndoStep) {
    for (int line = 1; line <= 5; ++line) put(line, 1, std::to_string(line).c_str());
    put(3, 2, "keep me");
    formula(2, "S1*10");
    formula(3, "S2+1");
    // Counted after the cells are filled, so the comparison covers the recalculation alone.
    const size_t before = fake.undoList.size();
    recalcColumns(doc, -1);
    ASSERT_EQ(fake.undoList.size(), before + 1);
    EXPECT_EQ(fake.undoList.front().menuText, ids::table::recalculation);
    EXPECT_EQ(cell(3, 3), "31.00");
    // Undoing the single step takes back both columns, including the text that column 2 had before
    // its formula ran.
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(cell(3, 2), "keep me");
    EXPECT_EQ(cell(3, 3), "");
    ASSERT_TRUE(redoTable(fake));
    EXPECT_EQ(cell(3, 3), "31.00");
}

TEST_F(RecalcTest, EvaluationErrorsAskWhetherToGoOn) {
    const char* divisors[] = {"1", "0", "2", "0", "4"};
    for (int line = 1; line <= 5; ++line) put(line, 1, divisors[line - 1]);
    formula(2, "8/S1");
    // 1 answers the question of an evaluation error with going on, 0 with stopping.
    setMessageAnswer(1); // go on
    recalcColumns(doc, 2);
    ASSERT_EQ(shownMessages().size(), 2u);
    EXPECT_EQ(shownMessages()[0].id, ids::table::divisionByZero);
    EXPECT_EQ(shownMessages()[0].beep, 1);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(shownMessages()[1].args, (std::vector<std::string>{"2", "4"}));
    // A line that failed and was passed over gets a blank, which tells it from an empty cell.
    EXPECT_EQ(cell(2, 2), " ");
    EXPECT_EQ(cell(5, 2), "2.00");

    clearShownMessages();
    formula(3, "8/S1");
    setMessageAnswer(0); // stop
    recalcColumns(doc, 3);
    setMessageAnswer(0);
    EXPECT_EQ(shownMessageIds().size(), 1u);
    EXPECT_EQ(cell(1, 3), "8.00");
    // After stopping, the failed line does not even get the blank, while the line calculated
    // before it keeps its result.
    EXPECT_EQ(cell(2, 3), "");
    EXPECT_EQ(cell(3, 3), "");
}

// A minus sign may not follow another operator directly, so the compiler stops at the third
// character.
TEST_F(RecalcTest, AFormulaThatDoesNotCompileIsShown) {
    formula(2, "2*-3");
    recalcColumns(doc, 2);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::table::formulaErrorBox);
    EXPECT_EQ(shownMessages()[0].args[0], "2*-3");
    EXPECT_EQ(shownMessages()[0].args[1], "3"); // the '-', counted from 1
}

// In a request of another program nobody is there to close a box: the
// error is kept for the request's answer, and the first one counts.
TEST_F(RecalcTest, AFormulaErrorInACatchIsKeptInsteadOfShown) {
    formula(2, "2*-3");
    formula(3, "(1");
    {
        // While this object lives, formula errors go into it instead of a message box. It keeps
        // the first one, so the error of column 3 does not replace that of column 2.
        FormulaErrorCatch caught;
        recalcColumns(doc, 2);
        recalcColumns(doc, 3);
        EXPECT_TRUE(shownMessages().empty());
        EXPECT_NE(caught.errorCode, 0);
        EXPECT_EQ(caught.formula, "2*-3");
        // The same place that the box shows as 3: the position counts from 0 here and from 1 in
        // the box.
        EXPECT_EQ(caught.position, 2);
    }
    recalcColumns(doc, 2); // the catch has gone: the box is shown again
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::formulaErrorBox});
}

// 10^400 is beyond the range of a double (about 1.8E308). Unlike a division by zero, which asks
// whether to go on, this ends the whole run, so column 3 is not reached.
TEST_F(RecalcTest, AFloatingPointErrorStopsTheRecalculation) {
    const char* values[] = {"1", "2", "400", "3", "4"};
    for (int line = 1; line <= 5; ++line) put(line, 1, values[line - 1]);
    formula(2, "10^S1");
    formula(3, "ASIN(S1)");
    recalcColumns(doc, -1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::floatingPointError});
    EXPECT_EQ(cell(2, 2), "100.00");
    EXPECT_EQ(cell(3, 2), "");
    EXPECT_EQ(cell(1, 3), ""); // the work stopped
    // The edit was closed: one undo step takes back what was computed.
    EXPECT_EQ(fake.undoList.front().menuText, ids::table::recalculation);
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(cell(2, 2), "");

    clearShownMessages();
    put(3, 1, "3");
    recalcColumns(doc, 3); // ASIN(2) is invalid
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::floatingPointError});
}

// A formula that is nothing but a link copies the texts of the linked column as they are, without
// turning them into numbers.
TEST_F(RecalcTest, AWholeColumnLinkCopiesTheColumn) {
    const std::string path = linkedFile("DATA.QTF", {"a", "b", "c"});
    // All five lines are filled beforehand to show that the lines past the file's three texts are
    // emptied and not left alone.
    for (int line = 1; line <= 5; ++line) put(line, 2, "old");
    put(0, 2, "Mine");
    formula(2, ("LINK(\"" + path + "\", 3)").c_str());
    recalcColumns(doc, -1);
    EXPECT_EQ(cell(0, 2), "Mine");
    EXPECT_EQ(cell(1, 2), "a");
    EXPECT_EQ(cell(2, 2), "b");
    EXPECT_EQ(cell(3, 2), "c");
    EXPECT_EQ(cell(4, 2), "");
    EXPECT_EQ(cell(5, 2), "");
    EXPECT_EQ(fakeLinked.opened, std::vector<std::string>{path});
    EXPECT_EQ(fakeLinked.openFlags, 2);
    EXPECT_EQ(fakeLinked.destroyed, 1); // closed at the end
    EXPECT_TRUE(shownMessages().empty());

    // With role option bit 0 the title is prefixed with the file's name once.
    doc->roleOptions = 1;
    recalcColumns(doc, -1);
    EXPECT_EQ(cell(0, 2), "DATA\nMine");
    // The second run finds the prefix already in the title and must not add it again.
    recalcColumns(doc, -1);
    EXPECT_EQ(cell(0, 2), "DATA\nMine");
}

TEST_F(RecalcTest, ATextLinkTakesItsTitleFromLineOne) {
    const std::string path = (dir / "MEASURE.CSV").string();
    // The file has to exist, because a link checks for it before opening; its contents do not
    // matter, as fakeImport supplies the cells.
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("x\n", f);
    std::fclose(f);
    fakeImport.fill = [](TableDocument* t) {
        const char* texts[] = {"", "Temperature", "20.5", "21.5"};
        for (int line = 0; line < 4; ++line) setCellText(t, line, 1, texts[line], 0);
    };
    doc->roleOptions = 1;
    formula(2, ("LINK(\"" + path + "\", \"Q7LINK SEP=;\", 1)").c_str());
    recalcColumns(doc, 2);
    EXPECT_EQ(fakeImport.path, path);
    EXPECT_EQ(cell(0, 2), "MEASURE\nTemperature");
    EXPECT_EQ(cell(1, 2), "20.5");
    EXPECT_EQ(cell(2, 2), "21.5");
    EXPECT_EQ(cell(3, 2), "");
}

TEST_F(RecalcTest, LinksInsideAFormulaReadOneCellPerLine) {
    const std::string path = linkedFile("DATA.QTF", {"1", "2", "x"});
    for (int line = 1; line <= 3; ++line) put(line, 1, "10");
    formula(2, ("S1+LINK(\"" + path + "\", 3)").c_str(), 1, 3);
    setMessageAnswer(1);
    recalcColumns(doc, 2);
    EXPECT_EQ(cell(1, 2), "11.00");
    EXPECT_EQ(cell(2, 2), "12.00");
    EXPECT_EQ(cell(3, 2), "10.00");          // a text without number counts as 0
    EXPECT_EQ(fakeLinked.opened.size(), 1u); // opened once for all lines
    EXPECT_EQ(fakeLinked.destroyed, 1);
}

TEST_F(RecalcTest, NestedLinksFitTheValueStack) {
    // 33 nested links with two texts each and the column 1 innermost: 100
    // tokens, 67 values on the stack at the deepest.
    const std::string path = linkedFile("NEST.QTF", {"3"});
    std::string text = "3";
    // Each round makes the previous text the column argument of a new link. Every link reads "3"
    // from column 3, and that is the column number the link around it needs.
    for (int i = 0; i < 33; ++i) text = "LINK(\"" + path + "\",\"o\"," + text + ")";
    formula(2, text.c_str(), 1, 1);
    recalcColumns(doc, 2);
    EXPECT_TRUE(shownMessages().empty());
    // The text is copied as it stands; a calculated number would have been printed as 3.00.
    EXPECT_EQ(cell(1, 2), "3");
}

TEST_F(RecalcTest, AMovedLinkFileIsUsedAfterAsking) {
    const std::string beside = linkedFile("MOVED.QTF", {"m1"});
    // The table needs a path and the hasFile flag for its directory to be known; a missing link
    // file is then looked for there under the same name. OWN.QTF itself is not written.
    const std::string table = (dir / "OWN.QTF").string();
    std::strcpy(doc->path, table.c_str());
    doc->flags |= tableflag::hasFile;
    const std::string gone = "/nonexistent-qavo-dir/MOVED.QTF";
    formula(2, ("LINK(\"" + gone + "\", 3)").c_str(), 1, 1);

    // This question counts its answers the other way round from the evaluation errors: 0 is yes
    // and 1 is no.
    setMessageAnswer(1); // no
    recalcColumns(doc, 2);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::table::linkFileMoved);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"3", beside}));
    EXPECT_EQ(cell(1, 2), "");

    clearShownMessages();
    setMessageAnswer(0); // yes
    recalcColumns(doc, 2);
    setMessageAnswer(0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::linkFileMoved});
    EXPECT_EQ(cell(1, 2), "m1");

    // A window of a macro or a remote session gives up without a question.
    clearShownMessages();
    // Removes the "m1" of the run before, so that the empty cell at the end shows that the link
    // was not followed.
    put(1, 2, "");
    fakeLinked.owned = true;
    recalcColumns(doc, 2);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(cell(1, 2), "");
}

// A table that is already open is used from memory and found by its path without regard to letter
// case. The recalculation closes only what it opened, so this one is left to the test to delete.
TEST_F(RecalcTest, TablesOpenBeforeStayOpen) {
    const std::string path = (dir / "OPEN.QTF").string();
    TableDocument* open = newTableDocument();
    resizeTable(open, 3, 4);
    setCellText(open, 1, 3, "from the window", 0);
    std::strcpy(open->path, path.c_str());
    open->flags |= tableflag::hasFile;
    fakeLinked.openBefore.push_back(open);
    // The link names the open table in other letter case; the file need not exist.
    std::string upper = path;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    formula(2, ("LINK(\"" + upper + "\", 3)").c_str());
    recalcColumns(doc, 2);
    EXPECT_EQ(cell(1, 2), "from the window");
    EXPECT_TRUE(fakeLinked.opened.empty());
    EXPECT_EQ(fakeLinked.destroyed, 0);
    deleteTableDocument(open);
}

TEST_F(RecalcTest, LinksOpenOnlyRegularFiles) {
    const std::string fifo = (dir / "PIPE.QTF").string();
    // Opening a named pipe for reading normally blocks until another process writes to it, so the
    // kind of file must be checked before it is opened.
    ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
    formula(2, ("S1+LINK(\"" + fifo + "\", 3)").c_str(), 1, 1);
    recalcColumns(doc, 2); // must not wait for a writer
    // Inside a formula the missing file is followed by a second message for the table that could
    // not be read; the link standing alone below gives the first one only.
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::table::linkFileMissing, ids::table::linkTableMissing}));
    EXPECT_TRUE(fakeLinked.opened.empty());

    clearShownMessages();
    formula(3, ("LINK(\"" + dir.string() + "\", 3)").c_str(), 1, 1); // a directory
    recalcColumns(doc, 3);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::linkFileMissing});
}
