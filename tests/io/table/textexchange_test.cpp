// Text tables exchanged with gnumeric's ssconvert: CSV and DIF that we
// write read by ssconvert (and its CSV by Python's csv module), and the CSV
// and DIF that ssconvert wrote (tests/fixtures/io/table/makessconvert.py)
// read by us. Texts must be the same characters, numbers the same doubles.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "io/table/tableexport.h"
#include "io/table/tableimport.h"
#include "platform/os/cp850.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/framework/scratch_dir.h"
#include "tests/io/table/exportfixture.h"
#include "tests/table/tablefixture.h"
#include "text/markuptag.h"

namespace textexchange_test {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Our table, in code page 850: German and French letters, the micro sign,
// quotes, separators, a line break, numbers in several forms. Row 1 holds
// what gnumeric's DIF reader takes otherwise (below).
const Rows kOurs = {
    {"Name",
     "Gr\x94\xe1"
     "e",
     "Wert", "Einheit"},
    {"\x84\x94\x81\xe1\x82", "3.25", "say \"hi\"", "two\nlines"},
    {"Ma\xe1 \xe6m", "-12", "a,b;c", "caf\x82"},
    {"\x9d \xb5 \xf1", "6.02214076e23", "", "0.001"},
    {"\x90t\x82", "1e3", "x", "-0.5"},
};

// What ssconvert wrote from the workbook of makessconvert.py, as our cells:
// the euro sign, which code page 850 lacks, as '?'; Greek mu as the micro
// sign.
const Rows kSsconvertCells = {
    {"Name",
     "Gr\x94\xe1"
     "e",
     "Wert"},
    {"\x84\x94\x81\xe1\x82", "3.25", "say \"hi\""},
    {"? 5", "-12", "Ma\xe1 \xe6m"},
    {"Greek \xe6", "6.02214076e23", "two\nlines"},
    {"caf\x82", "0.1", "a,b;c"},
    {"x", "0.333333333333333333", "123456789.125"},
};
// ssconvert's DIF writes numbers with 6 significant digits.
const Rows kSsconvertDifNumbers = {
    {}, {"", "3.25"}, {"", "-12"}, {"", "6.02214e23"}, {"", "0.1"}, {"", "0.333333", "1.23457e8"},
};

std::string fixture(const char* name) { return std::string(QAVO_FIXTURES) + "/io/table/" + name; }

bool haveSsconvert() { return ::access("/usr/bin/ssconvert", X_OK) == 0; }

std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return "<failed>";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return ::pclose(p) == 0 ? out : "<failed>" + out;
}

// A text that is a whole number, and its value.
bool numberOf(const std::string& text, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// Texts alike, or numbers of the same double.
void expectSameCell(const std::string& got, const std::string& want, const std::string& where) {
    double a = 0, b = 0;
    if (numberOf(want, &b)) {
        ASSERT_TRUE(numberOf(got, &a)) << where << ": \"" << got << "\" is no number";
        EXPECT_EQ(a, b) << where;
    } else {
        EXPECT_EQ(got, want) << where;
    }
}

// The rows Python's csv module reads from a UTF-8 file; with latin1, every
// cell's characters taken as the bytes of UTF-8 first.
Rows readByPython(const ScratchDir& dir, const std::string& path, bool latin1) {
    const std::string script = "import csv,sys\n"
                               "for row in csv.reader(open(sys.argv[1], encoding='utf-8', newline='')):\n"
                               "    if sys.argv[2] == '1': row = [c.encode('latin-1').decode('utf-8') for c in row]\n"
                               "    print(' '.join(c.encode('utf-8').hex() or '-' for c in row))\n";
    const std::string out = run("LC_ALL=C.UTF-8 /usr/bin/python3 '" + dir.write("read.py", script) + "' '" + path +
                                "' " + (latin1 ? "1" : "0"));
    Rows rows;
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        rows.emplace_back();
        size_t from = 0;
        while (from <= line.size()) {
            const size_t blank = std::min(line.find(' ', from), line.size());
            const std::string hex = line.substr(from, blank - from);
            std::string cell;
            for (size_t k = 0; hex != "-" && k + 1 < hex.size(); k += 2)
                cell += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
            rows.back().push_back(cell);
            from = blank + 1;
        }
    }
    return rows;
}

// Rows as UTF-8 against rows of code page 850, empty cells at the end of a
// row left out on both sides.
void expectSameRows(Rows got, const Rows& want) {
    for (auto& row : got)
        while (!row.empty() && row.back().empty()) row.pop_back();
    ASSERT_EQ(got.size(), want.size());
    for (size_t l = 0; l < want.size(); ++l) {
        std::vector<std::string> wanted = want[l];
        while (!wanted.empty() && wanted.back().empty()) wanted.pop_back();
        ASSERT_EQ(got[l].size(), wanted.size()) << "line " << l;
        for (size_t c = 0; c < wanted.size(); ++c)
            expectSameCell(got[l][c], os::cp850ToUtf8(wanted[c]),
                           "line " + std::to_string(l) + " column " + std::to_string(c));
    }
}

std::string plainAt(const TableDocument* doc, int32_t line, int32_t column) {
    const char* text = getCellText(doc, line, column);
    char* plain = markupToPlainText(text);
    std::string out = plain ? plain : text;
    if (plain && plain != text) freeMem(plain);
    return out;
}

std::string markupOf(const std::string& plain) {
    std::string out;
    for (char c : plain) {
        if (c == '/') out += '/';
        out += c;
    }
    return out;
}

class TextExchangeTest : public TableTest {
protected:
    ScratchDir dir;

    void SetUp() override {
        TableTest::SetUp();
        tablePreferences.autoNaming = 0;
        useCommaDecimal(false);
        // Cells from the top left, no title detection moving them.
        doc->selLine1 = doc->selLine2 = 0;
        doc->selColumn1 = doc->selColumn2 = 0;
        clearShownMessages();
    }
    void fill(const Rows& rows) {
        Rows markup;
        for (const auto& row : rows) {
            markup.emplace_back();
            for (const auto& cell : row) markup.back().push_back(markupOf(cell));
        }
        fillTable(doc, markup);
    }
    // ssconvert turns the file into a CSV file; "" when it fails.
    std::string ssconvert(const std::string& from) {
        const std::string to = dir.file("ssconvert-out.csv");
        const std::string out = run("LC_ALL=C.UTF-8 /usr/bin/ssconvert '" + from + "' '" + to + "' 2>&1");
        EXPECT_EQ(out.rfind("<failed>", 0), std::string::npos) << out;
        return to;
    }
    void expectTable(const Rows& texts, const Rows& numbers = {}) {
        for (size_t l = 0; l < texts.size(); ++l)
            for (size_t c = 0; c < texts[l].size(); ++c) {
                const bool number = l < numbers.size() && c < numbers[l].size() && !numbers[l][c].empty();
                expectSameCell(plainAt(doc, static_cast<int32_t>(l), static_cast<int32_t>(c)),
                               number ? numbers[l][c] : texts[l][c],
                               "line " + std::to_string(l) + " column " + std::to_string(c));
            }
        EXPECT_EQ(usedLineCount(doc), static_cast<int32_t>(texts.size()));
        EXPECT_EQ(usedColumnCount(doc), static_cast<int32_t>(texts[0].size()));
    }
};

} // namespace

TEST_F(TextExchangeTest, OurCsvReadBySsconvert) {
    if (!haveSsconvert()) GTEST_SKIP() << "ssconvert is not installed (Debian package gnumeric; ./setup installs it)";
    fill(kOurs);
    const std::string path = dir.file("ours.csv");
    ASSERT_EQ(writeDelimitedText(doc, path.c_str(), ExportOptions{}, 1), 1);
    expectSameRows(readByPython(dir, ssconvert(path), false), kOurs);
}

TEST_F(TextExchangeTest, OurDifReadBySsconvert) {
    if (!haveSsconvert()) GTEST_SKIP() << "ssconvert is not installed (Debian package gnumeric; ./setup installs it)";
    // gnumeric's DIF reader takes every file as ISO-8859-1 (its DIF writer
    // writes UTF-8), so its texts are turned back into their bytes, which
    // must be our UTF-8. It reads neither a line break inside a string nor
    // doubled quotes, so row 1 stays out.
    Rows rows = kOurs;
    rows.erase(rows.begin() + 1);
    fill(rows);
    const std::string path = dir.file("ours.dif");
    ASSERT_EQ(writeDifFile(doc, path.c_str(), ExportOptions{}), 1);
    expectSameRows(readByPython(dir, ssconvert(path), true), rows);
}

TEST_F(TextExchangeTest, SsconvertCsvReadByUs) {
    ImportOptions in;
    const std::string path = fixture("ssconvert.csv");
    parseImportOptions(path.c_str(), "", &in);
    ASSERT_EQ(importTableFile(doc, path.c_str(), nullptr, &in, 0, 0, 0, 0), 1);
    expectTable(kSsconvertCells);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::charactersReplaced}) << "the euro sign";
}

TEST_F(TextExchangeTest, SsconvertDifReadByUs) {
    ImportOptions in;
    const std::string path = fixture("ssconvert.dif");
    parseImportOptions(path.c_str(), "", &in);
    ASSERT_EQ(importTableFile(doc, path.c_str(), nullptr, &in, 0, 0, 0, 0), 1);
    expectTable(kSsconvertCells, kSsconvertDifNumbers);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::charactersReplaced}) << "the euro sign";
}

TEST_F(TextExchangeTest, Utf8DifWithByteOrderMarkReadByUs) {
    const std::string path = dir.write("mark.dif", "\xef\xbb\xbfTABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,1\r\n\"\"\r\n"
                                                   "TUPLES\r\n0,1\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n-1,0\r\nBOT\r\n"
                                                   "1,0\r\n\"Gr\xc3\xb6\xc3\x9f"
                                                   "e\"\r\n-1,0\r\nEOD\r\n");
    ImportOptions in;
    parseImportOptions(path.c_str(), "", &in);
    ASSERT_EQ(importTableFile(doc, path.c_str(), nullptr, &in, 0, 0, 0, 0), 1);
    EXPECT_EQ(plainAt(doc, 0, 0), "Gr\x94\xe1"
                                  "e");
    EXPECT_TRUE(shownMessageIds().empty());
}

} // namespace textexchange_test
