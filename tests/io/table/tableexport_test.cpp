// The table export's writers on a table whose window is the model tests'
// recording double: the bytes of tab text, CSV, DIF and LaTeX files, the
// exported area, the file left (or not left) by failures and cancels, and
// the table unchanged by an export.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/base/national.h"
#include "io/table/tableexport.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "tests/framework/scratch_dir.h"
#include "tests/io/table/exportfixture.h"
#include "tests/support/filesizelimit.h"
#include "tests/table/tablefixture.h"

namespace fs = std::filesystem;

namespace {

// Writes a table to a scratch directory in one of four formats and compares the file's bytes.
// Tests fill the table, set fields of the shared options and call exported, which answers the
// content or a marker for a failure. The decimal separator and the progress box are settings
// outside the fixture, so both are put back after each test.
class TableExportTest : public TableTest {
protected:
    ScratchDir dir;
    // Kept between the exports of one test, so a field set for one call still holds for the next.
    ExportOptions options;

    void SetUp() override {
        TableTest::SetUp();
        useCommaDecimal(false);
    }
    void TearDown() override {
        // Done here rather than in the test that installs the box, so that it is removed even when
        // an assertion ends that test early.
        setExportProgressOps(nullptr);
        useCommaDecimal(false);
        TableTest::TearDown();
    }
    // Writes the kind and answers the file's bytes ("<none>" without file).
    std::string exported(int16_t kind, const std::string& name = "t") {
        // The file name matters for DIF, which writes it into its header.
        options.kind = kind;
        const std::string path = dir.file(name);
        // The two markers tell a clean failure from one that leaves a file at the target path.
        if (!writeTableExport(doc, path.c_str(), options)) return fs::exists(path) ? "<failed, file left>" : "<none>";
        return dir.read(name);
    }
};

} // namespace

TEST_F(TableExportTest, CsvQuotesTheListSeparatorAndTakesTheCountrysDecimal) {
    // With the decimal comma the list separator becomes a semicolon, so "a;b" needs quotes here.
    useCommaDecimal(true);
    fillTable(doc, {{"", "A"}, {"L", "a;b"}, {"M", "3.5"}, {"N", "say \"hi\""}});
    // A quotation mark inside a quoted cell is doubled, and the number 3.5 is written as 3,5.
    EXPECT_EQ(exported(ExportKind::csv), ";A\r\nL;\"a;b\"\r\nM;3,5\r\nN;\"say \"\"hi\"\"\"\r\n");
    // The tab text keeps the point with the decimal-point option, takes the
    // country's decimal without it, and quotes nothing.
    options.decimalPoint = 1;
    EXPECT_EQ(exported(ExportKind::tabText), "\tA\r\nL\ta;b\r\nM\t3.5\r\nN\tsay \"hi\"\r\n");
    options.decimalPoint = 0;
    options.lineFeedOnly = 1;
    EXPECT_EQ(exported(ExportKind::tabText), "\tA\nL\ta;b\nM\t3,5\nN\tsay \"hi\"\n");
}

TEST_F(TableExportTest, DifDeclaresItsCountsAndKeepsTheDecimalPoint) {
    useCommaDecimal(true);
    fillTable(doc, {{"", "U", "I"}, {"a", "3.5", "x\"y"}, {"b", "-1", ""}, {"c", "", "z"}});
    const std::string dif = exported(ExportKind::dif, "t.dif");
    // VECTORS counts the columns and TUPLES the lines, titles and labels included: 3 and 4 for
    // this table.
    const std::string head = "TABLE\r\n0,1\r\n\"t.dif\"\r\nVECTORS\r\n0,3\r\n\"\"\r\nTUPLES\r\n0,4\r\n\"\"\r\n"
                             "DATA\r\n0,0\r\n\"\"\r\n";
    ASSERT_EQ(dif.substr(0, head.size()), head);
    // A number never takes the decimal comma: "0,3,5" could not be read.
    EXPECT_NE(dif.find("-1,0\r\nBOT\r\n1,0\r\n\"a\"\r\n0,3.5\r\nV\r\n1,0\r\n\"x\"\"y\"\r\n"), std::string::npos) << dif;
    // The last 11 bytes are "-1,0" and "EOD", each with its line end: 6 and 5.
    EXPECT_EQ(dif.substr(dif.size() - 11), "-1,0\r\nEOD\r\n");
    // Takes away the title line and the label column, so the counts fall to 2 and 3.
    options.withoutTitles = 1;
    const std::string bare = exported(ExportKind::dif, "u.dif");
    EXPECT_NE(bare.find("VECTORS\r\n0,2\r\n"), std::string::npos);
    EXPECT_NE(bare.find("TUPLES\r\n0,3\r\n"), std::string::npos);
}

TEST_F(TableExportTest, LatexSplitsNumbersAtTheDecimalSeparator) {
    fillTable(doc, {{"", "Mass", "Name"}, {"one", "12.75", "8"}, {"two", "8", "x"}});
    const std::string tex = exported(ExportKind::latex);
    // A data column becomes two LaTeX columns, r@{}l, that meet at the decimal point: 12.75 is
    // written as "12.&75", and 8 as "8&" with an empty second part. Texts such as x go in the
    // first part too, and a title spans both parts.
    const std::string expected = "%\r\n% @(#)created by Qavo 8\r\n%\r\n"
                                 "\\begin{tabular}{|l|r@{}l|r@{}l|}\r\n"
                                 "\\hline\r\n"
                                 "\r\n"
                                 "&\\multicolumn{2}{c|}{Mass}\r\n"
                                 "&\\multicolumn{2}{c|}{Name}\r\n"
                                 "\\\\\r\n"
                                 "\\hline\r\none\r\n&12.&75\r\n&8&\r\n\\\\\r\n"
                                 "\\hline\r\ntwo\r\n&8&\r\n&x&\r\n\\\\\r\n"
                                 "\\hline\r\n\\end{tabular}\r\n";
    EXPECT_EQ(tex, expected);
    // Without rules, frame and titles, centred: one column per data column.
    options = ExportOptions{};
    options.frame = options.verticalRules = options.horizontalRules = 0;
    options.withoutTitles = 1;
    // Centred columns are not split at the decimal point, so the two data columns need just "cc"
    // and 12.75 stays whole.
    options.centredColumns = 1;
    options.lineFeedOnly = 1;
    EXPECT_EQ(exported(ExportKind::latex), "%\n% @(#)created by Qavo 8\n%\n\\begin{tabular}{cc}\n"
                                           "12.75\n&8\n\\\\\n8\n&x\n\\\\\n\\end{tabular}\n");
}

TEST_F(TableExportTest, LatexCellTexts) {
    // Input is code page 850. Characters with a LaTeX command are written as that command, the
    // plus-minus and micro signs as UTF-8, and box-drawing characters as question marks. Each line
    // break becomes a blank, because an empty line would begin a new paragraph in LaTeX.
    const struct {
        std::string plain, latex;
    } cases[] = {
        {"\x84\x94\x81\x8e\x99\x9a", "\\\"a\\\"o\\\"u\\\"A\\\"O\\\"U"},
        {"Gr\x94\xe1"
         "e",
         "Gr\\\"o{\\ss}e"},
        // The multiplication sign is no sharp s.
        {"3 \x9e 4", "3 \\ensuremath{\\times} 4"},
        {"50% & x_1", "50\\% \\& x\\_1"},
        {"$#{}~^\\", "\\$\\#\\{\\}\\textasciitilde{}\\textasciicircum{}\\textbackslash{}"},
        {"\xf1"
         "5 \xe6m",
         "\xc2\xb1"
         "5 \xc2\xb5m"},
        {"\xc9\xcd|\xb0", "??|?"},
        {"two\n\nlines", "two  lines"},
    };
    for (const auto& c : cases) EXPECT_EQ(latexCellText(c.plain), c.latex) << c.plain;
}

TEST_F(TableExportTest, OnlyTheSelectionWithItsTitles) {
    fillTable(doc, {{"", "A", "B", "C"}, {"1", "a1", "b1", "c1"}, {"2", "a2", "b2", "c2"}, {"3", "a3", "b3", "c3"}});
    doc->selLine1 = 3;
    doc->selLine2 = 2;
    doc->selColumn1 = 2;
    doc->selColumn2 = 3;
    options.selectionOnly = 1;
    EXPECT_EQ(exported(ExportKind::csv), ",B,C\r\n2,b2,c2\r\n3,b3,c3\r\n");
    // Without decimal alignment each data column is a single right-aligned one, next to the
    // left-aligned labels: "lrr".
    options.decimalAlignment = 0;
    options.frame = options.verticalRules = options.horizontalRules = 0;
    EXPECT_EQ(exported(ExportKind::latex), "%\r\n% @(#)created by Qavo 8\r\n%\r\n\\begin{tabular}{lrr}\r\n\r\n"
                                           "&\\multicolumn{1}{c}{B}\r\n&\\multicolumn{1}{c}{C}\r\n\\\\\r\n"
                                           "2\r\n&b2\r\n&c2\r\n\\\\\r\n3\r\n&b3\r\n&c3\r\n\\\\\r\n"
                                           "\\end{tabular}\r\n");
}

TEST_F(TableExportTest, AnEmptyTableWritesNoLatexFile) {
    // The marker also shows that the writer reported a failure, not just that the file is absent.
    EXPECT_EQ(exported(ExportKind::latex), "<none>");
    // Titles alone are no data either.
    fillTable(doc, {{"", "A", "B"}});
    EXPECT_EQ(exported(ExportKind::latex), "<none>");
}

TEST_F(TableExportTest, TheExportLeavesTheTablesSizeAsItIs) {
    fillTable(doc, {{"", "A"}, {"1", "x"}});
    // The table is larger than its used part.
    putCellText(doc, 40, 10, "x", 1);
    // Setting and clearing a far cell leaves a table whose size exceeds its used part; an export
    // that trimmed it would change the counts compared below.
    clearCell(doc, 40, 10);
    const int32_t lines = doc->lineCount, columns = doc->columnCount;
    // Makes sure the table really grew beyond its two filled lines, as the test would prove
    // nothing otherwise.
    ASSERT_GT(lines, 2);
    const std::string before = snapshot();
    for (int16_t kind : {ExportKind::tabText, ExportKind::csv, ExportKind::dif, ExportKind::latex})
        EXPECT_NE(exported(kind), "<none>");
    EXPECT_EQ(doc->lineCount, lines);
    EXPECT_EQ(doc->columnCount, columns);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(TableExportTest, AFullDiskLeavesTheOldFileAndNoPartOfTheNewOne) {
    // Enough text to pass the limit of 4096 bytes in every format: the numbers alone take 1999
    // times 9, or 17991 bytes.
    std::vector<std::vector<std::string>> cells(2000, {"line", "1234.5678", "some text of a cell"});
    cells[0] = {"", "A", "B"};
    fillTable(doc, cells);
    for (int16_t kind : {ExportKind::tabText, ExportKind::csv, ExportKind::dif, ExportKind::latex}) {
        SCOPED_TRACE(kind);
        // Written anew for each kind, so one failed round cannot decide the next.
        const std::string path = dir.write("old.txt", "the old file");
        options.kind = kind;
        const int16_t written =
            writeUnderFileSizeLimit(4096, [&] { return writeTableExport(doc, path.c_str(), options); });
        EXPECT_EQ(written, 0);
        EXPECT_EQ(dir.read("old.txt"), "the old file");
        // Only old.txt may be there; a work file left behind would make it two.
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path)) ++files;
        EXPECT_EQ(files, 1u) << "a work file was left";
    }
}

namespace {
// The box's functions are plain function pointers without access to the fixture, so their counters
// live at file level.
int cancelAfter = 0;
int updates = 0;
// The address is just a handle; the two functions that get it back ignore it.
void* openBox(TableDocument*) { return &updates; }
// Answers 1 to go on and 0 to cancel: with cancelAfter at 10, the first nine calls go on and the
// tenth cancels.
int16_t updateBox(void*, int16_t) { return ++updates < cancelAfter ? 1 : 0; }
void closeBox(void*) {}
constexpr ExportProgressOps kCancellingBox{.open = openBox, .update = updateBox, .close = closeBox};
} // namespace

TEST_F(TableExportTest, ACancelInTheProgressBoxLeavesNoFile) {
    // Large enough for the box to be opened and updated at least ten times in each format.
    std::vector<std::vector<std::string>> cells(600, {"line", "1.5", "x"});
    fillTable(doc, cells);
    setExportProgressOps(&kCancellingBox);
    for (int16_t kind : {ExportKind::tabText, ExportKind::csv, ExportKind::dif, ExportKind::latex}) {
        SCOPED_TRACE(kind);
        updates = 0;
        cancelAfter = 10;
        EXPECT_EQ(exported(kind), "<none>");
        // Exactly ten: the writer has to stop at the first 0 and not ask again.
        EXPECT_EQ(updates, 10);
        // Checks the whole directory, since exported looks only at the target path and would miss
        // a work file.
        EXPECT_TRUE(fs::is_empty(dir.path));
    }
    // Without the progress option, or for a small table, no box is asked.
    options.progress = 0;
    // The cancelling box is still installed, so a count of 0 shows that the option alone keeps it
    // from being used.
    updates = 0;
    EXPECT_NE(exported(ExportKind::csv), "<none>");
    EXPECT_EQ(updates, 0);
}

TEST_F(TableExportTest, TheFileFilterComparesExtensionsWithoutCase) {
    const struct {
        const char* name;
        // The index picks the filter entry. In these cases 0 takes both txt and tex but not qtf, 2
        // takes txt and prn, and 6 refuses tex.
        int16_t index, accepted;
    } cases[] = {
        {"a.txt", 0, 1}, {"a.TXT", 2, 1}, {"a.Prn", 2, 1}, {"a.dat", 2, 0}, {"a.csv", 3, 1}, {"a.CSV", 2, 0},
        {"a.dif", 4, 1}, {"a.tex", 5, 1}, {"a.TeX", 0, 1}, {"a.qtf", 0, 0}, {"a.qtf", 1, 1}, {"a.tex", 6, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(exportFileFilter(c.name, c.index), c.accepted) << c.name << " " << c.index;
}
