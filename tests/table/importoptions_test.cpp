// Option strings of imports: keywords, defaults by file type, bad strings.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "framework/base/national.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "tablefixture.h"

namespace {

using namespace importopt;

// Checks how a file name and an option string together become an ImportOptions record. The main
// test runs a table of cases through parseImportOptions and compares the record field by field, so
// a row fixes both what a string sets and what it must leave at zero. Other tests write real CSV
// files to see the separator taken from their lines, feed in random keyword strings, and call
// importWithOptions against the fixture's fakeImport, which notes the arguments it receives.
// Messages shown by the parser collect in a list, which has to be emptied before a test compares
// it.
struct OptionCase {
    const char* path;
    // Null is allowed and must give the same result as an empty string.
    const char* optionString;
    int16_t kind;
    uint32_t options;
    // Character codes, 0 where there is none. Separator 0 comes from SEP=ALL as well as from no
    // SEP= at all; only everySeparator in the options tells the two apart.
    int16_t separator, quote1, quote2, thousands, decimal;
};

// Asks for the list separator at run time, so the expected values hold under any national setting.
// The buffer starts zeroed: a query that writes nothing gives 0.
char listSeparator() {
    char out[2] = {};
    queryNationalSeparator(national::listSeparator, out);
    return out[0];
}

} // namespace

TEST(ImportOptionsTest, KeywordsSetTheRecord) {
    const int16_t dq = '"', ap = '\'';
    // A single separator sets everySeparator and a doubled one clears it: SEP=; against SEP=;;,
    // TAB against TABTAB. Excel, Lotus and dBase files ignore the whole string, and DIF ignores
    // SEP= and QUOTE= but still reads Q7LINK and REP1000=. The first QUOTE= fills quote1, the
    // second quote2. Keywords match in either case, yet lower-case dq as a quote value is just the
    // letter d. With blanks, two before REP1000= leave one, a single separator; three before
    // REPDEC= leave two, a doubled one.
    const OptionCase cases[] = {
        {"data.txt", nullptr, ImportKind::text, 0, 0, 0, 0, 0, 0},
        {"data.txt", "", ImportKind::text, 0, 0, 0, 0, 0, 0},
        {"DATA.CSV", nullptr, ImportKind::text, everySeparator | quoted, listSeparator(), dq, 0, 0, 0},
        {"data.dif", "SEP=; QUOTE='", ImportKind::dif, quoted, 0, dq, 0, 0, 0},
        {"data.dif", "Q7LINK REP1000=x", ImportKind::dif, quoted | fromLinkString | ownNumberChars, 0, dq, ap, 'x', 0},
        {"book.xls", "SEP=; Q7LINK", ImportKind::excel, 0, 0, 0, 0, 0, 0},
        {"sheet.wk1", "SEP=;", ImportKind::lotus, 0, 0, 0, 0, 0, 0},
        {"base.dbf", "SEP=;", ImportKind::dbase, 0, 0, 0, 0, 0, 0},
        {"a.txt", "SEP=;", ImportKind::text, everySeparator, ';', 0, 0, 0, 0},
        {"a.txt", "SEP=;;", ImportKind::text, 0, ';', 0, 0, 0, 0},
        {"a.txt", "sep=tab", ImportKind::text, everySeparator, 9, 0, 0, 0, 0},
        {"a.txt", "SEP=TABTAB", ImportKind::text, 0, 9, 0, 0, 0, 0},
        {"a.txt", "SEP=ASC", ImportKind::text, everySeparator, 255, 0, 0, 0, 0},
        {"a.txt", "SEP=ALL", ImportKind::text, everySeparator, 0, 0, 0, 0, 0},
        {"a.txt", "SEP=ALLALLREP1000=.", ImportKind::text, ownNumberChars, 0, 0, 0, '.', 0},
        {"a.txt", "SEP=DQ", ImportKind::text, everySeparator, dq, 0, 0, 0, 0},
        {"a.txt", "SEP=DQDQ", ImportKind::text, 0, dq, 0, 0, 0, 0},
        {"a.txt", "sep=x", ImportKind::text, everySeparator, 'x', 0, 0, 0, 0},
        {"a.txt", "sep=xx", ImportKind::text, 0, 'x', 0, 0, 0, 0},
        {"a.txt", "SEP=\"", ImportKind::text, 0, 0, 0, 0, 0, 0},
        {"a.txt", "SEP=\" SEP=|", ImportKind::text, everySeparator, '|', 0, 0, 0, 0},
        {"a.txt", "QUOTE=DQ QUOTE='", ImportKind::text, quoted, 0, dq, ap, 0, 0},
        {"a.txt", "quote=' quote=dq", ImportKind::text, quoted, 0, ap, 'd', 0, 0},
        {"a.txt", "QUOTE=", ImportKind::text, 0, 0, 0, 0, 0, 0},
        {"a.csv", "QUOTE= SEP=,", ImportKind::text, everySeparator | quoted, ',', ' ', 0, 0, 0},
        {"a.csv", "SEP=,", ImportKind::text, everySeparator | quoted, ',', dq, 0, 0, 0},
        {"a.txt", "REP1000=0 REPDEC=,", ImportKind::text, ownNumberChars, 0, 0, 0, 0, ','},
        {"a.txt", "REP1000=0 REPDEC=9", ImportKind::text, 0, 0, 0, 0, 0, 0},
        // A blank separator: the last blank before a following part joins it.
        {"a.txt", "SEP= ", ImportKind::text, everySeparator, ' ', 0, 0, 0, 0},
        {"a.txt", "SEP=  ", ImportKind::text, 0, ' ', 0, 0, 0, 0},
        {"a.txt", "SEP=  REP1000=.", ImportKind::text, everySeparator | ownNumberChars, ' ', 0, 0, '.', 0},
        {"a.txt", "SEP=   REPDEC=,", ImportKind::text, ownNumberChars, ' ', 0, 0, 0, ','},
        // A 'D' before the second quote is the letter; DQ as a number character.
        {"a.txt", "QUOTE=DQUOTE=Q SEP=;", ImportKind::text, everySeparator | quoted, ';', 'D', 'Q', 0, 0},
        {"a.txt", "QUOTE=DQUOTE=DQ SEP=;", ImportKind::text, everySeparator | quoted, ';', 'D', dq, 0, 0},
        {"a.txt", "SEP=; REP1000=DQ REPDEC=D", ImportKind::text, everySeparator | ownNumberChars, ';', 0, 0, dq, 'D'},
        {"a.csv", "\"Q7LINK SEP=;REP1000=. REPDEC=,\",", ImportKind::text,
         everySeparator | quoted | fromLinkString | ownNumberChars, ';', dq, ap, '.', ','},
        {"a.prn", "\"Q7LINK SEP=ALLALLREP1000=, REPDEC=.\",", ImportKind::text,
         quoted | fromLinkString | ownNumberChars, 0, dq, ap, ',', '.'},
    };
    for (const OptionCase& c : cases) {
        // The null check is needed because a null pointer must not be appended to a std::string.
        SCOPED_TRACE(std::string(c.path) + " [" + (c.optionString ? c.optionString : "null") + "]");
        ImportOptions o;
        o.separator = 77; // whatever was there before is reset
        parseImportOptions(c.path, c.optionString, &o);
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.options, c.options);
        EXPECT_EQ(o.separator, c.separator);
        EXPECT_EQ(o.quote1, c.quote1);
        EXPECT_EQ(o.quote2, c.quote2);
        EXPECT_EQ(o.thousandsChar, c.thousands);
        EXPECT_EQ(o.decimalChar, c.decimal);
        // These three are the same in every row: no keyword in the table may touch them.
        EXPECT_EQ(o.lineStep, 10);
        EXPECT_EQ(o.skipLines, 0);
        EXPECT_EQ(o.excelState, nullptr);
    }
}

TEST(ImportOptionsTest, AnEmptySeparatorIsReportedAndReadsWhiteSpace) {
    // Messages left by an earlier test would otherwise spoil the exact comparison below.
    clearShownMessages();
    ImportOptions o;
    parseImportOptions("a.csv", "QUOTE=DQ SEP=", &o);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::emptySeparator});
    // Separator 0 without everySeparator is the same pair that SEP=ALLALL gives. The CSV default
    // does not step in, since SEP= was given, though empty.
    EXPECT_EQ(o.separator, 0);
    EXPECT_EQ(o.options & everySeparator, 0u);
}

// A CSV file opened without options (Open, the pipe, LINK() without
// options) is split at the separator its first lines use, whatever the
// national list separator; a file that shows none takes the national one.
TEST(ImportOptionsTest, ACsvFileWithoutOptionsIsSplitAtTheSeparatorItsLinesUse) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qavo-csvsep-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        // In semicolon.csv the last line holds three commas and only two semicolons, and the
        // semicolon must still win; its first line has no comma at all.
        std::string text;
        int16_t separator;
    } cases[] = {
        {"comma.csv", "Zeit,Höhe\r\n1,2.5\r\n2,3.5\r\n", ','},
        {"semicolon.csv", "a;b;c\n\"10,5\";11;12\n1,5;2,5;3,5\n", ';'},
        {"tab.csv", "x\ty\n1,5\t2\n3\t4\n", '\t'},
        // Commas inside quotes do not count; lines of one field show none.
        {"quoted.csv", "\"a,b\",\"c\"\n\"1,5\",2\n", ','},
        {"single.csv", "alone\n1\n2\n", listSeparator()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        // Binary mode writes the line ends exactly as given, so the \r\n of comma.csv and the bare
        // \n of the others reach the parser on every platform.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.text.data(), 1, c.text.size(), f);
        // The parser opens the file by its path, so the buffered text has to be on disk before the
        // call.
        std::fclose(f);
        ImportOptions o;
        parseImportOptions(path.c_str(), nullptr, &o);
        EXPECT_EQ(o.separator, c.separator);
        // The record is used again without being reset here, as parseImportOptions overwrites what
        // the previous call left.
        parseImportOptions(path.c_str(), "", &o);
        EXPECT_EQ(o.separator, c.separator);
        // Options given are kept as given.
        parseImportOptions(path.c_str(), "SEP=;", &o);
        EXPECT_EQ(o.separator, ';');
    }
    std::filesystem::remove_all(dir);
}

// DQ at the start stands for the double quote, and otherwise the first character counts. The
// exception is DQUOTE=Q: there the D is the value and QUOTE= begins the next keyword, so the
// result is 'D'.
TEST(ImportOptionsTest, QuoteValues) {
    EXPECT_EQ(parseQuoteValue("DQ"), '"');
    EXPECT_EQ(parseQuoteValue("DQDQ"), '"');
    EXPECT_EQ(parseQuoteValue("D"), 'D');
    EXPECT_EQ(parseQuoteValue("DQUOTE=Q"), 'D');
    EXPECT_EQ(parseQuoteValue("'x"), '\'');
    EXPECT_EQ(parseQuoteValue(""), '\0');
}

// Strings made of keywords cut anywhere never crash and never read past
// their end (the sanitizers watch).
TEST(ImportOptionsTest, BadStringsNeverCrash) {
    // \xFF is in the list because a plain char holding it may be negative; stored without
    // conversion it would give separator -1 and fail the range check below.
    const char* pieces[] = {"SEP=", "QUOTE=", "REP1000=", "REPDEC=", "Q7LINK", "DQ",   "TAB",     "ALL",
                            "\"",   ";",      " ",        "\t",      "\xFF",   "sep=", "quote=d", "ASC"};
    // A fixed seed makes a failing string come up again in the next run.
    std::mt19937 random(12345);
    clearShownMessages();
    for (int n = 0; n < 5000; ++n) {
        std::string text;
        const int count = static_cast<int>(random() % 6);
        for (int k = 0; k < count; ++k) text += pieces[random() % std::size(pieces)];
        // Cuts off at most half of the text, often in the middle of a keyword: with 10 characters
        // the remainder is 0 to 10, halved to 0 to 5. The + 1 avoids a division by zero when no
        // piece was chosen.
        text.resize(text.size() - random() % (text.size() + 1) / 2);
        // The file type decides which keywords are read, so each string goes through four of them.
        for (const char* path : {"a.txt", "a.csv", "a.dif", "a.xls"}) {
            ImportOptions o;
            parseImportOptions(path, text.c_str(), &o);
            EXPECT_GE(o.separator, 0);
            EXPECT_LE(o.separator, 255);
        }
    }
}

TEST_F(TableTest, ImportWithOptionsRunsTheImportAtColumnOne) {
    setCellText(doc, 0, 0, "corner", 0);
    // Any column other than 1 will do; the check after the import shows that importWithOptions
    // moved the selection to column 1.
    doc->selColumn1 = 4;
    fakeImport.result = 1;
    EXPECT_EQ(importWithOptions(doc, "/tmp/in.csv", "SEP=;"), 1);
    EXPECT_EQ(fakeImport.calls, 1);
    EXPECT_EQ(fakeImport.path, "/tmp/in.csv");
    EXPECT_EQ(fakeImport.optionString, "SEP=;");
    EXPECT_EQ(fakeImport.options.separator, ';');
    // The caller passes none of these four values; importWithOptions supplies them itself.
    EXPECT_EQ(fakeImport.redraw, 1);
    EXPECT_EQ(fakeImport.ownEditGroup, 0);
    EXPECT_EQ(fakeImport.label, 0);
    EXPECT_EQ(fakeImport.clipboard, 0);
    EXPECT_EQ(doc->selColumn1, 1);
    EXPECT_STREQ(getCellText(doc, 0, 0), ""); // an unmodified table loses its corner text

    setCellText(doc, 0, 0, "kept", 0);
    // With the modified flag set the corner text has to survive. The result 0 must come back
    // unchanged, just as the 1 did above.
    doc->flags |= tableflag::modified;
    fakeImport.result = 0;
    EXPECT_EQ(importWithOptions(doc, "/tmp/in.txt", nullptr), 0);
    EXPECT_STREQ(getCellText(doc, 0, 0), "kept");
}
