// Exported tables read back: CSV, DIF and tab text through our own import
// and CSV through Python's csv module, under the C locale and a
// comma-decimal one; the LaTeX table compiled by pdflatex.
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/memory.h"
#include "framework/base/national.h"
#include "framework/base/numbers.h"
#include "io/table/importhost.h"
#include "io/table/tableexport.h"
#include "io/table/tableimport.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/framework/scratch_dir.h"
#include "tests/io/table/exportfixture.h"
#include "tests/table/tablefixture.h"
#include "text/markuptag.h"

namespace {

// The table as plain texts: separators of every kind, quotes, line feeds,
// '/', code page 850 ("Größe ±5 µm"), numbers and empty cells.
const std::vector<std::vector<std::string>> kPlain = {
    {"",
     "Gr\x94\xe1"
     "e \xf1"
     "5 \xe6m",
     "Text", "Zahl"},
    {"a,b", "3.5", "say \"hi\"", "-12"},
    {"c;d", "", "two\nlines", "0.001"},
    {"1/2", "x\ty", "", "1e3"},
    {"", "'q'", "end,", "7"},
};

// A plain text as markup: every '/' doubled.
std::string markupOf(const std::string& plain) {
    std::string out;
    for (char c : plain) {
        if (c == '/') out += '/';
        out += c;
    }
    return out;
}

std::string plainAt(const TableDocument* doc, int32_t line, int32_t column) {
    const char* text = getCellText(doc, line, column);
    char* plain = markupToPlainText(text);
    std::string out = plain ? plain : text;
    if (plain && plain != text) freeMem(plain);
    return out;
}

std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return "<failed>";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return ::pclose(p) == 0 ? out : "<failed>" + out;
}

std::string hexOf(const std::string& bytes) {
    std::string out;
    char h[4];
    for (unsigned char c : bytes) {
        std::snprintf(h, sizeof h, "%02x", c);
        out += h;
    }
    return out;
}

class ExportRoundTripTest : public TableTest, public ::testing::WithParamInterface<bool> {
protected:
    ScratchDir dir;
    TableDocument* back = nullptr;

    void SetUp() override {
        TableTest::SetUp();
        tablePreferences.autoNaming = 0;
        useCommaDecimal(GetParam());
        std::vector<std::vector<std::string>> rows;
        for (const auto& row : kPlain) {
            rows.emplace_back();
            for (const auto& cell : row) rows.back().push_back(markupOf(cell));
        }
        fillTable(doc, rows);
        back = newTableDocument();
        back->selLine1 = back->selLine2 = 0;
        back->selColumn1 = back->selColumn2 = 0;
    }
    void TearDown() override {
        deleteTableDocument(back);
        useCommaDecimal(false);
        TableTest::TearDown();
    }
    char listSeparator() const {
        char list[2] = {};
        queryNationalSeparator(national::listSeparator, list);
        return list[0];
    }
    // Every exported cell read back equals the table's plain text, `tab`
    // with line feeds as blanks.
    void expectSameCells(bool tab) {
        for (size_t l = 0; l < kPlain.size(); ++l)
            for (size_t c = 0; c < kPlain[l].size(); ++c) {
                std::string want = kPlain[l][c];
                if (tab)
                    for (char& ch : want)
                        if (ch == '\n' || ch == '\t') ch = ' ';
                const std::string got = plainAt(back, static_cast<int32_t>(l), static_cast<int32_t>(c));
                EXPECT_EQ(got, want) << "line " << l << " column " << c;
            }
        EXPECT_EQ(usedLineCount(back), static_cast<int32_t>(kPlain.size()));
        EXPECT_EQ(usedColumnCount(back), static_cast<int32_t>(kPlain[0].size()));
    }
};

} // namespace

TEST_P(ExportRoundTripTest, CsvReadsBackByUsAndByPython) {
    const std::string path = dir.file("t.csv");
    ExportOptions options;
    ASSERT_EQ(writeDelimitedText(doc, path.c_str(), options, 1), 1);
    ImportOptions in;
    parseImportOptions(path.c_str(), "", &in);
    // Numbers come with the country's decimal character, which the import
    // is told of as the user tells it in the import dialog.
    if (GetParam()) {
        in.options |= importopt::ownNumberChars;
        in.decimalChar = ',';
    }
    ASSERT_EQ(importTableFile(back, path.c_str(), nullptr, &in, 0, 0, 0, 0), 1);
    expectSameCells(false);

    // Python's csv module, in UTF-8 with the list separator: every cell as
    // the hex of its code page 850 bytes, blanks between cells, a line per
    // row.
    const std::string script = "import csv,sys\n"
                               "for row in csv.reader(open(sys.argv[1], encoding='utf-8', newline=''), "
                               "delimiter=sys.argv[2]):\n"
                               "    print(' '.join(c.encode('cp850').hex() or '-' for c in row))\n";
    const std::string scriptPath = dir.write("read.py", script);
    std::string want;
    for (const auto& row : kPlain) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) want += ' ';
            // The module reads the line end inside a quoted field as it stands.
            std::string field = row[c];
            if (GetParam() && isNumberText(field.c_str()))
                for (char& ch : field)
                    if (ch == '.') ch = ',';
            want += field.empty() ? "-" : hexOf(field);
        }
        want += '\n';
    }
    EXPECT_EQ(run("/usr/bin/python3 '" + scriptPath + "' '" + path + "' '" + std::string(1, listSeparator()) + "'"),
              want);
}

TEST_P(ExportRoundTripTest, DifReadsBack) {
    const std::string path = dir.file("t.dif");
    ExportOptions options;
    ASSERT_EQ(writeDifFile(doc, path.c_str(), options), 1);
    ImportOptions in;
    parseImportOptions(path.c_str(), "", &in);
    ASSERT_EQ(importTableFile(back, path.c_str(), nullptr, &in, 0, 0, 0, 0), 1);
    expectSameCells(false);
}

TEST_P(ExportRoundTripTest, TabTextReadsBackButForLineFeeds) {
    const std::string path = dir.file("t.txt");
    ExportOptions options;
    options.decimalPoint = 1;
    ASSERT_EQ(writeDelimitedText(doc, path.c_str(), options, 0), 1);
    ImportOptions in;
    in.kind = ImportKind::text;
    in.separator = '\t';
    in.options = importopt::everySeparator;
    ASSERT_EQ(importTableFile(back, path.c_str(), nullptr, &in, 0, 0, 0, 0), 1);
    expectSameCells(true);
}

// Text files of this system are UTF-8: the export writes the characters of
// code page 850 as such, without a byte order mark before them.
TEST_P(ExportRoundTripTest, TextFilesAreUtf8WithoutByteOrderMark) {
    ExportOptions options;
    const std::string csv = dir.file("t.csv"), tab = dir.file("t.txt"), dif = dir.file("t.dif");
    ASSERT_EQ(writeDelimitedText(doc, csv.c_str(), options, 1), 1);
    ASSERT_EQ(writeDelimitedText(doc, tab.c_str(), options, 0), 1);
    ASSERT_EQ(writeDifFile(doc, dif.c_str(), options), 1);
    const std::string utf8 = "Gr\xc3\xb6\xc3\x9f"
                             "e \xc2\xb1"
                             "5 \xc2\xb5m";
    // The first cell is empty: CSV begins with the separator, tab text
    // with a tab.
    const std::pair<const char*, std::string> files[] = {
        {"t.csv", std::string(1, listSeparator())}, {"t.txt", "\t"}, {"t.dif", "TABLE"}};
    for (const auto& [name, begin] : files) {
        SCOPED_TRACE(name);
        const std::string bytes = dir.read(name);
        EXPECT_NE(bytes.find(utf8), std::string::npos);
        EXPECT_EQ(bytes.substr(0, begin.size()), begin) << "no byte order mark";
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, ExportRoundTripTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CommaDecimal" : "C"; });

class LatexCompileTest : public TableTest {
protected:
    ScratchDir dir;
};

TEST_F(LatexCompileTest, EveryCharacterOfCodePage850Compiles) {
    std::vector<std::vector<std::string>> rows = {{"", "Werte", "50% & x_1"}};
    for (int high = 0x80; high < 0x100; high += 16) {
        std::string text;
        for (int c = high; c < high + 16; ++c) text += static_cast<char>(c);
        rows.push_back({"Zeile", text, "12.75"});
    }
    rows.push_back({"{\\}", "$#~^_", "8"});
    fillTable(doc, rows);
    ExportOptions options;
    const std::string tex = dir.file("t.tex");
    ASSERT_EQ(writeLatexTable(doc, tex.c_str(), options), 1);
    dir.write("doc.tex", "\\documentclass{article}\n\\begin{document}\n\\input{t.tex}\n\\end{document}\n");
    const std::string out =
        run("cd '" + dir.path.string() + "' && pdflatex -interaction=nonstopmode -halt-on-error doc.tex 2>&1");
    ASSERT_EQ(out.rfind("<failed>", 0), std::string::npos) << out;
    // The specials show as typed (the text extraction reads the underscore
    // of the OT1 fonts as a blank).
    const std::string text =
        run("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- '" + dir.file("doc.pdf") + "'");
    EXPECT_NE(text.find("50% & x"), std::string::npos) << text;
}

// Numbers split at the decimal point stand as one: rendered at 100 dpi, the
// split column is the very picture of the same numbers typed whole into a
// right-aligned column (the golden, compiled beside it).
TEST_F(LatexCompileTest, SplitDecimalsShowAsOneNumber) {
    if (run("command -v pdflatex pdftoppm").rfind("<failed>", 0) == 0)
        GTEST_SKIP() << "pdflatex (texlive-latex-base) or pdftoppm (poppler-utils) is not installed";
    fillTable(doc, {{"", "x"}, {"a", "3.25"}, {"b", "12.50"}, {"c", "-0.75"}});
    ExportOptions options;
    options.withoutTitles = 1;
    options.frame = options.verticalRules = options.horizontalRules = 0;
    options.lineFeedOnly = 1;
    ASSERT_EQ(writeLatexTable(doc, dir.file("t.tex").c_str(), options), 1);
    dir.write("golden.tex", "\\begin{tabular}{r}\n3.25\\\\\n12.50\\\\\n-0.75\\\\\n\\end{tabular}\n");
    std::string pictures[2];
    const char* inputs[2] = {"t.tex", "golden.tex"};
    for (int i = 0; i < 2; ++i) {
        dir.write("doc.tex", std::string("\\documentclass{article}\n\\pagestyle{empty}\n\\begin{document}\n\\input{") +
                                 inputs[i] + "}\n\\end{document}\n");
        const std::string out =
            run("cd '" + dir.path.string() +
                "' && pdflatex -interaction=nonstopmode -halt-on-error doc.tex 2>&1 && pdftoppm -r 100 -gray "
                "doc.pdf page 2>&1");
        ASSERT_EQ(out.rfind("<failed>", 0), std::string::npos) << out;
        pictures[i] = run("cat '" + dir.path.string() + "'/page*.pgm");
        ASSERT_GT(pictures[i].size(), 1000u);
        run("rm -f '" + dir.path.string() + "'/page*.pgm");
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the split numbers are not drawn as the golden numbers";
}
