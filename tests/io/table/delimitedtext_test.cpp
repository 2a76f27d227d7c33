// The text readers on files: delimited and fixed-column text into a table.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define DELIMITED_TEXT_COUNTS_BYTES 1
#endif
#endif

#include "io/table/importreaders.h"
#include "io/table/linkformula.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "tests/io/table/scratchfile.h"
#include "table/tablecells.h"
#include "table/tablefile.h"
#include "table/tableundo.h"
#include "tests/support/allocfail.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/tablefixture.h"

namespace delimitedtext_test {

namespace {

std::string fixture(const char* name) { return std::string(QAVO_FIXTURES) + "/textimport/" + name; }

std::string writeScratch(const std::string& bytes) { return writeScratchText(bytes); }

ImportOptions separated(int16_t separator, uint32_t flags = importopt::everySeparator) {
    ImportOptions o;
    o.separator = separator;
    o.options = flags;
    return o;
}

ImportOptions csvQuoted(int16_t separator = ';') {
    ImportOptions o = separated(separator, importopt::everySeparator | importopt::quoted);
    o.quote1 = '"';
    return o;
}

class TextImportTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        tablePreferences.autoNaming = false;
        doc->selLine1 = doc->selLine2 = 1;
        doc->selColumn1 = doc->selColumn2 = 1;
        clearShownMessages();
    }
    int16_t read(const std::string& path, ImportOptions o, int16_t* title = nullptr) {
        return readDelimitedText(doc, path.c_str(), &o, 0, 0, 0, title);
    }
    // The texts of a table line from column `from` on, up to the last used one.
    std::vector<std::string> line(int32_t l, int32_t from = 1) {
        std::vector<std::string> texts;
        for (int32_t c = from; c < doc->columnCount; ++c) texts.push_back(getCellText(doc, l, c));
        while (!texts.empty() && texts.back().empty()) texts.pop_back();
        return texts;
    }
    std::vector<std::string> column(int32_t c, int32_t from, int32_t to) {
        std::vector<std::string> texts;
        for (int32_t l = from; l <= to; ++l) texts.push_back(getCellText(doc, l, c));
        return texts;
    }
};

using Cells = std::vector<std::string>;

TEST_F(TextImportTest, OneLineCases) {
    struct Case {
        const char* name;
        std::string bytes;
        ImportOptions options;
        Cells cells;
    } cases[] = {
        {"every separator", "a,,b\n", separated(','), {"a", "", "b"}},
        {"runs of separators", "a,,b\n", separated(',', 0), {"a", "b"}},
        {"empty first field", ",x\n", separated(','), {"", "x"}},
        {"white space", "1;2 3\n", separated(0, 0), {"1", "2", "3"}},
        {"white space keeps ':'", "1:2\n", separated(0, 0), {"1:2"}},
        {"doubled quotes", "\"say \"\"hi\"\"\";x\n", csvQuoted(), {"say \"hi\"", "x"}},
        {"slash", "a/b;c\n", separated(';'), {"a//b", "c"}},
        {"quoted slash", "\"a/b\";c\n", csvQuoted(), {"a//b", "c"}},
        {"tab", "x\t\ty\n", separated('\t'), {"x", "", "y"}},
        {"non-ASCII", "M\x84rz;\xe1/2\n", separated(';'), {"M\x84rz", "\xe1//2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freeTableCells(doc);
        resizeTable(doc, 3, 3);
        EXPECT_EQ(read(writeScratch(c.bytes), c.options), 1);
        EXPECT_EQ(line(1), c.cells);
    }
    EXPECT_TRUE(shownMessages().empty());
}

// Lines without a quote character, '/' or character of 128 or more are cut
// by a quicker road than the others: every line, read once as it stands and
// once behind a character of 128 (which sends it the other road and joins
// its first field), gives the same cells. Random lines of up to 60 fields
// of up to 20 characters cross the sixteen-character steps of the search
// for separators at every place.
TEST_F(TextImportTest, PlainLinesAreCutAsMarkedLines) {
    struct Case {
        const char* name;
        ImportOptions options;
        const char* fieldChars;
        bool leadingSeparator; // lines may begin with one
    } cases[] = {
        {"comma, every separator, quoting on", csvQuoted(','), "0123456789.-e ab", true},
        {"semicolon, every separator", separated(';'), "0123456789.,xyz", true},
        {"tab, every separator", separated('\t'), "0123456789 ,;Q", true},
        {"comma, runs of separators", separated(',', 0), "0123456789 .", false},
        {"white space", separated(0, 0), "0123456789.,xyz", false},
    };
    std::mt19937 random(102);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char separator = c.options.separator ? static_cast<char>(c.options.separator) : ' ';
        std::string plain, marked;
        std::vector<std::string> lines;
        constexpr int32_t kLines = 300;
        for (int32_t l = 0; l < kLines; ++l) {
            std::string text;
            const int32_t fields = 1 + static_cast<int32_t>(random() % 60);
            for (int32_t f = 0; f < fields; ++f) {
                if (f > 0 || (c.leadingSeparator && random() % 8 == 0)) text += separator;
                const size_t length = random() % 5 == 0 ? 0 : random() % 21;
                for (size_t i = 0; i < length; ++i) text += c.fieldChars[random() % std::strlen(c.fieldChars)];
            }
            if (random() % 4 == 0) text += separator;
            // Empty lines and leading blanks are passed over, and so are
            // leading separators where runs of them count as one.
            if (text.empty() || text[0] == ' ' || (!c.leadingSeparator && text[0] == separator)) text.insert(0, "x");
            plain += text + "\n";
            marked += "\xe1" + text + "\n";
            lines.push_back(text);
        }
        freeTableCells(doc);
        ASSERT_EQ(read(writeScratch(plain), c.options), 1);
        std::vector<Cells> cut;
        for (int32_t l = 1; l <= kLines; ++l) cut.push_back(line(l));
        freeTableCells(doc);
        ASSERT_EQ(read(writeScratch(marked), c.options), 1);
        for (int32_t l = 1; l <= kLines; ++l) {
            Cells expected = cut[static_cast<size_t>(l - 1)];
            if (expected.empty()) expected.emplace_back();
            expected[0].insert(0, "\xe1");
            ASSERT_EQ(line(l), expected) << "line " << l << ": " << lines[static_cast<size_t>(l - 1)];
        }
    }
}

// Text files of this system are UTF-8: a file with a byte order mark, or
// whose bytes of 0x80 and more are all valid multi-byte sequences, comes in
// as code page 850; any other file byte for byte as before.
TEST_F(TextImportTest, Utf8FilesComeInAsCodePage850) {
    struct Case {
        const char* name;
        std::string bytes;
        ImportOptions options;
        Cells cells;
        bool replaced; // the message that characters became '?'
    } cases[] = {
        {"German letters",
         "Gr\xc3\xb6\xc3\x9f"
         "e;caf\xc3\xa9;\xc3\xa4\xc3\xb6\xc3\xbc/\xc3\x84\n",
         separated(';'),
         {"Gr\x94\xe1"
          "e",
          "caf\x82", "\x84\x94\x81//\x8e"},
         false},
        {"micro sign and Greek mu alike", "5 \xc2\xb5m;5 \xce\xbcm\n", separated(';'), {"5 \xe6m", "5 \xe6m"}, false},
        {"byte order mark", "\xef\xbb\xbfName;x\n", separated(';'), {"Name", "x"}, false},
        {"byte order mark and letters", "\xef\xbb\xbf\xc3\xa4;1\n", separated(';'), {"\x84", "1"}, false},
        {"quoted line end", "\"\xc3\xa4\nb\";\xc3\xa9\n", csvQuoted(), {"\x84\nb", "\x82"}, false},
        {"euro sign has no place", "\xe2\x82\xac 5;\xce\xb1\n", separated(';'), {"? 5", "?"}, true},
        // Single-byte files as they stand.
        {"code page 850", "Gr\x94\xe1;\x84\n", separated(';'), {"Gr\x94\xe1", "\x84"}, false},
        {"Latin-1", "caf\xe9;\xfc\n", separated(';'), {"caf\xe9", "\xfc"}, false},
        {"one byte outside a sequence", "\xc3\xa4;\xe4\n", separated(';'), {"\xc3\xa4", "\xe4"}, false},
        {"sequence cut by the end", "\xc3\xa4;\xc3", separated(';'), {"\xc3\xa4", "\xc3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freeTableCells(doc);
        resizeTable(doc, 3, 3);
        clearShownMessages();
        EXPECT_EQ(read(writeScratch(c.bytes), c.options), 1);
        EXPECT_EQ(line(1), c.cells);
        EXPECT_EQ(shownMessageIds(),
                  c.replaced ? std::vector<StringId>{ids::table::charactersReplaced} : std::vector<StringId>{});
    }
}

// Whether a file is UTF-8 is decided by all of its bytes, also when the
// first character of 128 or more comes late: after more ASCII than one
// block of reading, a valid sequence and then one byte outside a sequence
// leave every line as it stands, and valid sequences alone make the file
// UTF-8.
TEST_F(TextImportTest, LateCharactersDecideForTheWholeFile) {
    std::string ascii;
    for (int32_t l = 0; l < 8000; ++l) ascii += "line " + std::to_string(l) + ";1.5\n";
    struct Case {
        const char* what;
        std::string tail;
        Cells letters; // the cells of the line after the ASCII lines
    } cases[] = {
        {"valid, then a single byte", "\xc3\xa4;x\n\xe4;y\n", {"\xc3\xa4", "x"}},
        {"valid only", "\xc3\xa4;x\nGr\xc3\xbc\xc3\x9f;y\n", {"\x84", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freeTableCells(doc);
        ASSERT_EQ(read(writeScratch(ascii + c.tail), separated(';')), 1);
        EXPECT_EQ(line(1), (Cells{"line 0", "1.5"}));
        EXPECT_EQ(line(8000), (Cells{"line 7999", "1.5"}));
        EXPECT_EQ(line(8001), c.letters);
    }
}

TEST_F(TextImportTest, Utf8FixedColumnsCountCharacters) {
    // In bytes the letters would take two places and move the columns.
    ASSERT_EQ(read(writeScratch("\xc3\xa4"
                                "b  c\n\xc3\xb6   d\n"),
                   separated(kFixedColumnsSeparator, 0)),
              1);
    EXPECT_EQ(line(1), (Cells{"\x84"
                              "b",
                              "c"}));
    EXPECT_EQ(line(2), (Cells{"\x94", "d"}));
}

TEST_F(TextImportTest, SkippedLinesCountAfterTheByteOrderMark) {
    ImportOptions o = separated(';');
    o.skipLines = 1;
    ASSERT_EQ(read(writeScratch("\xef\xbb\xbfhead\n\xc3\xa4;2\n"), o), 1);
    EXPECT_EQ(line(1), (Cells{"\x84", "2"}));
    // More lines to skip than the file has: it is read from its beginning,
    // which is behind the mark.
    freeTableCells(doc);
    o.skipLines = 5;
    ASSERT_EQ(read(writeScratch("\xef\xbb\xbf"
                                "a;b\n"),
                   o),
              1);
    EXPECT_EQ(line(1), (Cells{"a", "b"}));
}

TEST_F(TextImportTest, ClipboardTextIsTakenAsItStands) {
    // The clipboard's text is in the program's characters already, even
    // where its bytes would pass for UTF-8 ("\xc3\xa4" is two box
    // characters of code page 850).
    ImportOptions o = separated(';');
    ASSERT_EQ(readDelimitedText(doc, writeScratch("\xc3\xa4;x\n").c_str(), &o, 0, 0, 1), 1);
    EXPECT_EQ(line(1), (Cells{"\xc3\xa4", "x"}));
}

TEST_F(TextImportTest, LineEndsOfAllKindsGiveTheSameTable) {
    struct Case {
        const char* file;
        const char* lineBreak; // what a quoted line end becomes
        int32_t zLine;         // CR LF files keep one blank line
    } cases[] = {
        {"measurements_crlf.txt", "\n", 4},
        {"measurements_lf.txt", "\n", 3},
        {"measurements_cr.txt", "\r", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        freeTableCells(doc);
        doc->selLine1 = doc->selColumn1 = 1;
        ImportOptions o = csvQuoted();
        o.options |= importopt::detectTitles;
        int16_t title = -1;
        EXPECT_EQ(read(fixture(c.file), o, &title), 1);
        EXPECT_EQ(title, 1);
        EXPECT_EQ(line(0, 0), (Cells{"Name", "Value", "Note"}));
        EXPECT_EQ(line(1, 0), (Cells{"x", "1", "say \"hi\""}));
        EXPECT_EQ(line(2, 0), (Cells{"y", "2,5", std::string("two") + c.lineBreak + "lines"}));
        EXPECT_EQ(line(c.zLine, 0), (Cells{"z", "-3", "a//b"}));
        if (c.zLine == 4) {
            EXPECT_EQ(line(3, 0), Cells{});
        }
    }
}

TEST_F(TextImportTest, DetectionPlacesTitlesAndLabels) {
    struct Case {
        const char* bytes;
        int32_t cursorLine, cursorColumn;
        int32_t line, column; // where the first field lands
        int16_t title;
    } cases[] = {
        {"Name;Value\nx;1\n", 1, 1, 0, 0, 1},
        {"a;1\nb;2\n", 1, 1, 1, 0, 0},         // a label column only
        {"1;2\n3;4\n", 0, 0, 1, 1, 0},         // numbers: data from (1, 1)
        {"Name;Value\nx;1\n", 3, 2, 3, 2, -1}, // a cursor further in stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        freeTableCells(doc);
        doc->selLine1 = c.cursorLine;
        doc->selColumn1 = c.cursorColumn;
        ImportOptions o = separated(';');
        o.options |= importopt::detectTitles;
        int16_t title = -1;
        EXPECT_EQ(read(writeScratch(c.bytes), o, &title), 1);
        EXPECT_EQ(title, c.title);
        const std::string first = std::string(c.bytes).substr(0, std::string(c.bytes).find(';'));
        EXPECT_EQ(getCellText(doc, c.line, c.column), first);
    }
}

TEST_F(TextImportTest, SamplingWritesBlockMinimaAndMaxima) {
    ImportOptions o = separated(';', importopt::everyNthLine | importopt::blockMinMax);
    o.lineStep = 3;
    ASSERT_EQ(read(fixture("sampled11.txt"), o), 1);
    // Values 5 | 1 9 4 | 3 8 2 | 7 6 0 | 11: line 0 alone, three blocks and
    // the unfinished block of line 10.
    EXPECT_EQ(column(1, 1, 10), (Cells{"5", "5", "1", "9", "2", "8", "0", "7", "11", "11"}));
    freeTableCells(doc);
    ASSERT_EQ(read(fixture("sampled10.txt"), o), 1);
    EXPECT_EQ(column(1, 1, 9), (Cells{"5", "5", "1", "9", "2", "8", "0", "7", ""}));
    EXPECT_EQ(usedLineCount(doc), 9);
    // Sampling alone keeps every third line.
    freeTableCells(doc);
    o.options = importopt::everyNthLine;
    ASSERT_EQ(read(fixture("sampled11.txt"), o), 1);
    EXPECT_EQ(column(1, 1, 5), (Cells{"5", "4", "2", "0", ""}));
    // A step below 2 reads every line; min/max needs sampling.
    freeTableCells(doc);
    o.options = importopt::blockMinMax;
    ASSERT_EQ(read(fixture("sampled10.txt"), o), 1);
    EXPECT_EQ(column(1, 1, 3), (Cells{"5", "1", "9"}));
}

TEST_F(TextImportTest, SamplingKeepsTheTitleLineAndFormatsBounds) {
    ImportOptions o = separated(';', importopt::everyNthLine | importopt::blockMinMax | importopt::detectTitles);
    o.lineStep = 2;
    ASSERT_EQ(read(writeScratch("t;u\nx;0.000001234567891\ny;-2.5E10\nz;7\n"), o), 1);
    // Line counter 0 is the title line, stored as it stands; lines 1 and 2
    // make one block, line 3 is left pending. Labels are no numbers.
    EXPECT_EQ(line(0, 0), (Cells{"t", "u"}));
    EXPECT_EQ(column(1, 1, 5), (Cells{"-2.5E+10", "1.2345679E-06", "7", "7", ""}));
    EXPECT_EQ(column(0, 1, 2), (Cells{"", ""}));
}

TEST_F(TextImportTest, FixedColumns) {
    ImportOptions o = separated(kFixedColumnsSeparator, 0);
    ASSERT_EQ(read(fixture("fixed.txt"), o), 1);
    EXPECT_EQ(line(1), (Cells{"12", "345"}));
    EXPECT_EQ(line(2), (Cells{"7", "8"}));
    EXPECT_EQ(usedLineCount(doc), 3);
}

TEST_F(TextImportTest, FixedColumnsSampledWithBounds) {
    ImportOptions o = separated(kFixedColumnsSeparator, importopt::everyNthLine | importopt::blockMinMax);
    o.lineStep = 2;
    o.decimalChar = ',';
    // The first line is stored as it stands and opens the first block.
    ASSERT_EQ(read(writeScratch(" 1,5  a/b\n 4    c\n-2    d\n 9\n"), o), 1);
    EXPECT_EQ(line(1), (Cells{"1.5", "a//b"}));
    EXPECT_EQ(line(2), (Cells{"-2"}));
    EXPECT_EQ(line(3), (Cells{"4"}));
    EXPECT_EQ(line(4), (Cells{"9"}));
    EXPECT_EQ(line(5), (Cells{"9"}));
}

TEST_F(TextImportTest, OwnThousandsAndDecimalCharacters) {
    ImportOptions o = separated(';', importopt::everySeparator | importopt::ownNumberChars);
    o.thousandsChar = '.';
    o.decimalChar = ',';
    ASSERT_EQ(read(fixture("grouped.csv"), o), 1);
    EXPECT_EQ(line(1), (Cells{"1234567.5", "12.5", "3.25"}));
    EXPECT_EQ(line(2), (Cells{"-1000", "0.5", "1.2345"}));
    freeTableCells(doc);
    o.thousandsChar = ',';
    o.decimalChar = '.';
    ASSERT_EQ(read(writeScratch("1,234.5;12,34\n"), o), 1);
    EXPECT_EQ(line(1), (Cells{"1234.5", "12,34"}));
}

TEST_F(TextImportTest, SkippedLinesAndStartingOver) {
    ImportOptions o = separated(';');
    o.skipLines = 2;
    ASSERT_EQ(read(writeScratch("head\nmore\na;b\n"), o), 1);
    EXPECT_EQ(line(1), (Cells{"a", "b"}));
    // More lines to skip than the file has: read from the start.
    freeTableCells(doc);
    o.skipLines = 9;
    ASSERT_EQ(read(writeScratch("a\nb\n"), o), 1);
    EXPECT_EQ(column(1, 1, 2), (Cells{"a", "b"}));
}

TEST_F(TextImportTest, LinkFormulasNeverReplaceAFormula) {
    const std::string path = writeScratch("1;2;3\n");
    ColumnRecord record;
    resizeTable(doc, 5, 5);
    ASSERT_EQ(getColumnRecord(doc, 2, &record), 1);
    record.formula = "C1*2";
    ASSERT_EQ(setColumnRecord(doc, 2, record), 1);
    ImportOptions o = separated(';', importopt::everySeparator | importopt::linkFormulas);
    ASSERT_EQ(read(path, o), 1);
    ASSERT_EQ(getColumnRecord(doc, 1, &record), 1);
    EXPECT_EQ(record.formula, "LINK(\"" + path + "\",\"SEP=;\",1)");
    EXPECT_EQ(record.formulaFirstLine, 1);
    ASSERT_EQ(getColumnRecord(doc, 2, &record), 1);
    EXPECT_EQ(record.formula, "C1*2");
    ASSERT_EQ(getColumnRecord(doc, 3, &record), 1);
    EXPECT_EQ(record.formula, "LINK(\"" + path + "\",\"SEP=;\",3)");
    // No formulas when lines were skipped.
    freeTableCells(doc);
    o.skipLines = 1;
    ASSERT_EQ(read(writeScratch("h\n1;2\n"), o), 1);
    ASSERT_EQ(getColumnRecord(doc, 1, &record), 1);
    EXPECT_EQ(record.formula, "");
}

TEST_F(TextImportTest, FileThatCannotBeOpened) {
    EXPECT_EQ(read("/nonexistent/dir/x.txt", separated(';')), 0);
    ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileCannotOpen});
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"/nonexistent/dir/x.txt"});
}

TEST_F(TextImportTest, UnclosedQuoteAtTheEndKeepsWhatWasRead) {
    ASSERT_EQ(read(writeScratch("a;b\nc;\"open;d\n"), csvQuoted()), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::textUnclosedQuote});
    EXPECT_EQ(line(1), (Cells{"a", "b"}));
    EXPECT_EQ(line(2), (Cells{"c", "open;d\n"}));
}

// A comma file with a line of semicolons whose quoted field holds a comma:
// the line is read as it stands and one warning names it and counts the
// lines like it; quotes that enclose their fields, doubled ones among them,
// give none.
TEST_F(TextImportTest, ALineThatCannotBeSplitAtTheSeparatorIsNamedInAWarning) {
    const std::string path = writeScratch("Zeit,Höhe\n1,\"2,5\"\n\"10,5\";11;12\n3,4\n\"7,5\";8\n");
    ASSERT_EQ(read(path, csvQuoted(',')), 1);
    ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::textFieldsInconsistent});
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{path, "3", "2"}));
    EXPECT_EQ(line(2), (Cells{"1", "2,5"}));
    EXPECT_EQ(line(3), (Cells{"10,5\";11;12"}));
    EXPECT_EQ(line(4), (Cells{"3", "4"}));
    clearShownMessages();
    ASSERT_EQ(read(writeScratch("a,\"b \"\"c\"\"\",\"\"\n\"1,5\",2\n"), csvQuoted(',')), 1);
    EXPECT_TRUE(shownMessages().empty());
}

// A title line and 1,000,000 data lines: every data line is kept (the
// title line is no data line), the table's lines 0 to 1,000,000.
TEST_F(TextImportTest, ATitleLineAndAMillionDataLinesKeepEveryDataLine) {
    std::string text = "Wert\n";
    text.reserve(8 * 1000000);
    for (int32_t i = 1; i <= 1000000; ++i) text += std::to_string(i % 1000) + "\n";
    ImportOptions o = separated(';');
    o.options |= importopt::detectTitles;
    doc->selLine1 = doc->selColumn1 = 0;
    int16_t title = -1;
    ASSERT_EQ(read(writeScratch(text), o, &title), 1);
    EXPECT_EQ(title, 1);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(doc->lineCount, 1000001);
    EXPECT_STREQ(getCellText(doc, 0, 1), "Wert");
    EXPECT_STREQ(getCellText(doc, 1, 1), "1");
    EXPECT_STREQ(getCellText(doc, 1000000, 1), "0");
    EXPECT_STREQ(getCellText(doc, 999999, 1), "999");
}

// A line of many short fields costs memory in step with its data: each
// field a column record and one short cell, not a page of 32.
TEST_F(TextImportTest, OneLineOfManyFieldsCostsMemoryInStepWithItsData) {
#ifndef DELIMITED_TEXT_COUNTS_BYTES
    GTEST_SKIP() << "the allocator counts its bytes only in the sanitizer build";
#else
    constexpr int32_t kFields = 300000;
    std::string bytes;
    for (int32_t i = 0; i < kFields; ++i) bytes += "1;";
    bytes.back() = '\n';
    const std::string path = writeScratch(bytes);
    const size_t before = __sanitizer_get_current_allocated_bytes();
    ASSERT_EQ(read(path, separated(';')), 1);
    const size_t after = __sanitizer_get_current_allocated_bytes();
    EXPECT_GE(doc->columnCount, kFields);
    EXPECT_STREQ(getCellText(doc, 1, kFields), "1");
    const double perField = double(after - before) / kFields;
    EXPECT_LT(perField, 400.0) << "bytes held per field of the line";
    std::printf("one line of %d fields: %.0f bytes per field\n", int(kFields), perField);
#endif
}

TEST_F(TextImportTest, HundredMegabyteLineWithoutEndStopsWithAMessage) {
    const std::string path = ::testing::TempDir() + "delimited_longline.txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("a;b\n", f);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
    ASSERT_EQ(read(path, separated(';')), 1);
    std::remove(path.c_str());
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::textLineTooLong});
    EXPECT_EQ(line(1), (Cells{"a", "b"}));
    EXPECT_EQ(usedLineCount(doc), 2);
}

std::string slurpFile(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        for (size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, got);
        std::fclose(f);
    }
    return bytes;
}

// A file with what the reader meets: a title line, numbers of every length,
// quoted fields with separators, doubled quotes and line feeds (tall
// cells), '/' that becomes "//", empty fields, lines of fewer and more
// fields, long texts and UTF-8 letters; 150 lines, so that several pages of
// lines are stored.
std::string mixedCsv() {
    std::string text = "Name,Value,Note,Extra\n";
    for (int i = 1; i <= 150; ++i) {
        text += "item " + std::to_string(i) + "," + std::to_string(i * 1.25 + 0.001) + ",";
        switch (i % 7) {
            case 0: text += "\"a, b \"\"quoted\"\"\""; break;
            case 1: text += "1/2"; break;
            case 2: text += ""; break;
            case 3: text += "\"two\nlines\""; break;
            case 4: text += "a text long enough for a block of its own " + std::to_string(i); break;
            case 5:
                text += "Gr\xC3\xB6\xC3\x9F"
                        "e";
                break;
            default: text += "12500.000"; break;
        }
        if (i % 5 == 0) text += "," + std::to_string(-i * 1000.0625) + ",extra";
        if (i % 11 == 0) text = text.substr(0, text.rfind(','));
        text += "\n";
    }
    return text;
}

// The cells stored a page of lines and a column at a time give the table
// that storing each cell on its own gives (as it does while undo is
// recorded), down to the bytes of the saved file: texts, widths, heights and
// names, from the cursor's place and over cells that were there.
TEST_F(TextImportTest, ColumnsStoredInOnePassGiveTheTableOfStoringEachCell) {
    struct Case {
        const char* what;
        bool naming;
        int32_t line, column; // the cursor
        bool cellsBefore;
    };
    const Case cases[] = {
        {"from the first cell", false, 1, 1, false},
        {"with automatic names", true, 1, 1, false},
        {"from a place within a page", true, 5, 3, false},
        {"over cells that were there", true, 2, 1, true},
    };
    const std::string path = writeScratch(mixedCsv());
    ImportOptions options = csvQuoted(',');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tablePreferences.autoNaming = c.naming;
        FakeTableWindow otherWindow;
        TableDocument* each = newTableDocument();
        otherWindow.show(each);
        TableDocument* pass = newTableDocument();
        FakeTableWindow passWindow;
        passWindow.show(pass);
        for (TableDocument* d : {each, pass}) {
            d->defaultColumnWidth = d->minColumnWidth = 60;
            d->defaultLineHeight = d->minLineHeight = d->unitHeight = 20;
            for (auto& w : d->charWidths) w.advance = 7;
            if (c.cellsBefore)
                for (int32_t l = 0; l < 90; l += 3) setCellText(d, l, 2, l % 2 ? "old\ntall" : "old", 0);
            d->selLine1 = d->selLine2 = c.line;
            d->selColumn1 = d->selColumn2 = c.column;
        }
        // Undo recorded: each cell is stored on its own.
        beginTableEdit(each);
        ImportOptions o = options;
        ASSERT_EQ(readDelimitedText(each, path.c_str(), &o, 0, 0, 0), 1);
        endTableEdit(each, 1);
        o = options;
        ASSERT_EQ(readDelimitedText(pass, path.c_str(), &o, 0, 0, 0), 1);
        EXPECT_STREQ(getCellText(pass, c.line + 1, c.column + 2), "1//2");
        EXPECT_EQ(tableSnapshot(pass), tableSnapshot(each));
        const std::string first = path + ".each.qtf", second = path + ".pass.qtf";
        ASSERT_EQ(writeTableFile(each, first.c_str()), 1);
        ASSERT_EQ(writeTableFile(pass, second.c_str()), 1);
        EXPECT_EQ(slurpFile(second), slurpFile(first));
        std::remove(first.c_str());
        std::remove(second.c_str());
        clearFakeUndoList(otherWindow);
        deleteTableDocument(each);
        deleteTableDocument(pass);
    }
}

// A wide first line and many short lines after it: storing a page of lines
// looks only at the columns those lines filled, not at every column the
// import has met (which made this import quadratic).
TEST_F(TextImportTest, AWideFirstLineDoesNotSlowTheLinesAfterIt) {
    std::string text;
    for (int32_t i = 0; i < 200000; ++i) text += "1;";
    text.back() = '\n';
    for (int32_t i = 0; i < 200000; ++i) text += "2\n";
    const std::string path = writeScratch(text);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(read(path, separated(';')), 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_STREQ(getCellText(doc, 1, 200000), "1");
    EXPECT_STREQ(getCellText(doc, 200001, 1), "2");
    // About 3 s in the sanitizer build; passing over every column the
    // import has met at each page of lines took 42 s.
    EXPECT_LT(seconds, 12.0);
}

// Lack of memory at each allocation in turn while texts of their own blocks
// are stored: the reading stops with a message, every cell that arrived
// holds its own text, and nothing leaks (the sanitizer build checks).
TEST_F(TextImportTest, LackOfMemoryWhileStoringStopsWithAMessage) {
    std::string text;
    for (int32_t i = 1; i <= 100; ++i)
        text += "a text of its own block " + std::to_string(i) + ";second long text " + std::to_string(i) + "\n";
    const std::string path = writeScratch(text);
    for (int32_t n = 1; n <= 260; ++n) {
        SCOPED_TRACE(n);
        TableDocument* d = newTableDocument();
        FakeTableWindow window;
        window.show(d);
        d->selLine1 = d->selLine2 = 1;
        d->selColumn1 = d->selColumn2 = 1;
        clearShownMessages();
        ImportOptions o = separated(';');
        failAllocation(n);
        EXPECT_EQ(readDelimitedText(d, path.c_str(), &o, 0, 0, 0), 1);
        const bool failed = allocationFailed();
        failAllocation(0);
        int32_t filled = 0;
        for (int32_t i = 1; i <= 100; ++i) {
            const std::string first = getCellText(d, i, 1), second = getCellText(d, i, 2);
            if (!first.empty()) EXPECT_EQ(first, "a text of its own block " + std::to_string(i));
            if (!second.empty()) EXPECT_EQ(second, "second long text " + std::to_string(i));
            filled += !first.empty() + !second.empty();
        }
        deleteTableDocument(d);
        if (!failed) {
            EXPECT_EQ(filled, 200);
            EXPECT_TRUE(shownMessageIds().empty());
            break;
        }
        if (filled < 200) EXPECT_FALSE(shownMessageIds().empty()) << "cells are missing without a word";
    }
}

} // namespace

} // namespace delimitedtext_test
