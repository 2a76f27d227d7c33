// LINK() option texts: defaults, completion, the upgrade of older formulas,
// and their round trip through the option string parser.
#include <random>
#include <string>

#include "framework/base/national.h"
#include "table/importoptions.h"
#include "table/linkoptions.h"
#include "tablefixture.h"

namespace {

// Checks the option texts that LINK() formulas carry: the defaults for a file type, the completion
// of a text typed by a user, and the rewriting of older formulas that lack them. The expected
// texts are put together from the national thousands and decimal separators, read at run time,
// with '0' written for one that comes back empty. Default and completed texts are also fed to
// parseImportOptions, which ties the writer to the reader. The last tests give random broken
// formulas to the upgrade and check the string helpers at their limits.
std::string nationalText(int16_t number) {
    char out[2] = {};
    queryNationalSeparator(number, out);
    return std::string(1, out[0] ? out[0] : '0');
}

// The number part that ends the option texts. It has neither a leading blank nor a closing quote,
// because the defaults join it directly to SEP= while completed texts put a blank before it.
std::string rep() {
    return "REP1000=" + nationalText(national::thousandsSeparator) +
           " REPDEC=" + nationalText(national::decimalSeparator);
}

} // namespace

TEST(LinkOptionsTest, DefaultsByFileType) {
    EXPECT_EQ(defaultLinkOptions(9), "\"Q7LINK SEP=;" + rep() + "\",");
    EXPECT_EQ(defaultLinkOptions(14), "\"Q7LINK SEP=ALLALL" + rep() + "\",");
    EXPECT_EQ(defaultLinkOptions(34), "\"Q7LINK SEP=ALLALL" + rep() + "\",");
    EXPECT_EQ(defaultLinkOptions(0), "\"Q7LINK SEP=ALLALL" + rep() + "\",");
    // Type 10 gets the number part alone, without opening quote, Q7LINK or SEP=. The upgrade of
    // data.dif further down expects an opening quote in front of the same text.
    EXPECT_EQ(defaultLinkOptions(10), rep() + "\",");
    // Eight bytes hold the seven characters of "Q7LINK with its quote, plus the terminator. The
    // text is cut to fit and the call still returns 1, so the result does not tell a caller about
    // the cut.
    char small[8];
    EXPECT_EQ(buildDefaultLinkOptions(9, small, sizeof small), 1);
    EXPECT_STREQ(small, "\"Q7LINK");
    char full[80];
    buildDefaultLinkOptions(14, full, sizeof full);
    EXPECT_EQ(full, defaultLinkOptions(14));
}

// What the defaults print, the parser reads back.
TEST(LinkOptionsTest, DefaultsParseBackRoundTrip) {
    const char thousands = nationalText(national::thousandsSeparator)[0];
    const char decimal = nationalText(national::decimalSeparator)[0];
    ImportOptions o;
    // The text still has its opening quote and the closing quote and comma, as it stands in a
    // formula; the parser has to step over them.
    parseImportOptions("x.csv", defaultLinkOptions(9).c_str(), &o);
    EXPECT_EQ(o.separator, ';');
    // Masked, because the same text sets other option bits as well.
    EXPECT_EQ(o.options & importopt::everySeparator, importopt::everySeparator);
    EXPECT_EQ(o.options & importopt::fromLinkString, importopt::fromLinkString);
    // No QUOTE= is in the text: both quote characters come from Q7LINK.
    EXPECT_EQ(o.quote1, '"');
    EXPECT_EQ(o.quote2, '\'');
    EXPECT_EQ(o.thousandsChar, thousands);
    EXPECT_EQ(o.decimalChar, decimal);
    parseImportOptions("x.txt", defaultLinkOptions(14).c_str(), &o);
    EXPECT_EQ(o.separator, 0);
    EXPECT_EQ(o.options & importopt::everySeparator, 0u);
    EXPECT_EQ(o.thousandsChar, thousands);

    // The completed text has no Q7LINK, so here quote1 comes from the QUOTE=DQ that completion
    // adds for type 9.
    std::string text = ";";
    completeLinkOptions(9, text);
    parseImportOptions("x.csv", text.c_str(), &o);
    EXPECT_EQ(o.separator, ';');
    EXPECT_EQ(o.quote1, '"');
    EXPECT_EQ(o.decimalChar, decimal);
}

// The word all, in either case, becomes ALLALL; other text goes after SEP= as typed, so Tab keeps
// its case. Type 9 also gets QUOTE=DQ. Types 10 and 20 drop the user's text and keep only a blank
// and the number part. An empty text stays empty, and the result is still 1.
TEST(LinkOptionsTest, CompletingAUsersText) {
    struct Case {
        int32_t type;
        const char* text;
        std::string completed;
    } cases[] = {
        {14, "all", "SEP=ALLALL " + rep()},
        {14, "Tab", "SEP=Tab " + rep()},
        {0, "ALL", "SEP=ALLALL " + rep()},
        {9, ";", "QUOTE=DQ SEP=; " + rep()},
        {9, "all", "QUOTE=DQ SEP=ALLALL " + rep()},
        {10, "all", " " + rep()},
        {20, "x", " " + rep()},
        {14, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.text);
        std::string text = c.text;
        EXPECT_EQ(completeLinkOptions(c.type, text), 1);
        EXPECT_EQ(text, c.completed);
    }
}

// A call without options gets the default text after its first comma, and its column number stays.
// A call that already has an option text gets it completed, and the column goes up by one, as in 7
// to 8 for q.prn. Excel files take no text, only the raised column. A name without extension is
// treated like a text file, and LINKED is not taken for LINK.
TEST(LinkOptionsTest, OlderFormulasAreUpgraded) {
    // Both end in a comma, so they fit straight between the comma after the file name and the old
    // column argument.
    const std::string csv = "\"Q7LINK SEP=;" + rep() + "\",";
    const std::string txt = "\"Q7LINK SEP=ALLALL" + rep() + "\",";
    struct Case {
        std::string formula;
        // result is 0 only for the formula that lacks its closing bracket; formulas left as they
        // are return 1 too. changed is 1 just where an Excel call without a sheet text had its
        // column raised, not where options were added.
        int16_t result, changed;
        // The rows for data.qtf and a.c are 24 and 23 characters long, more than the 19 of
        // upgraded ones, so it is the extension and not the length that leaves them alone.
        std::string upgraded;
    } cases[] = {
        {"LINK(\"a.csv\",1)+1", 1, 0, "LINK(\"a.csv\",1)+1"}, // 17 characters
        {"LINK(\"data.csv\", 3)", 1, 0, "LINK(\"data.csv\"," + csv + " 3)"},
        {"link ( \"data.txt\" , 2)", 1, 0, "link ( \"data.txt\" ," + txt + " 2)"},
        {"LINK(\"data\", 2) + 10", 1, 0, "LINK(\"data\"," + txt + " 2) + 10"},
        {"LINK(\"book.xls\", 3)", 1, 1, "LINK(\"book.xls\",4)"},
        {"LINK(\"book.xls\", \"Sheet\", 3)", 1, 0, "LINK(\"book.xls\", \"Sheet\",4)"},
        {"LINK(\"data.csv\", \";\", 2)", 1, 0, "LINK(\"data.csv\", \"QUOTE=DQ SEP=; " + rep() + "\",3)"},
        {"LINK(\"data.dif\", 2)+0", 1, 0, "LINK(\"data.dif\",\"" + rep() + "\", 2)+0"},
        {"LINK(\"a.txt\", 1)+LINK(\"b.xls\", 9)", 1, 1, "LINK(\"a.txt\"," + txt + " 1)+LINK(\"b.xls\",10)"},
        {"LINK(\"data.qtf\", 1)+0000", 1, 0, "LINK(\"data.qtf\", 1)+0000"},
        {"LINK(\"a.c\", 1) + 123456", 1, 0, "LINK(\"a.c\", 1) + 123456"},
        {"LINK(\"book.xls\", \"x\", 3", 0, 0, "LINK(\"book.xls\", \"x\", 3"},
        {"LINK(\"book.xls\", \"options\")", 1, 0, "LINK(\"book.xls\", \"options\")"},
        {"C1 + LINKED + LINK (\"q.prn\",\"all\",  7 )", 1, 0,
         "C1 + LINKED + LINK (\"q.prn\",\"SEP=ALLALL " + rep() + "\",8)"},
        // A column number past the largest long stays the largest long.
        {"LINK(\"book.xls\", 99999999999999999999)", 1, 1, "LINK(\"book.xls\",9223372036854775807)"},
        {"LINK(\"book.xls\", 9223372036854775806)", 1, 1, "LINK(\"book.xls\",9223372036854775807)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        std::string formula = c.formula;
        // -1 is neither expected value, so a call that forgets to set changed is noticed, also
        // when it returns 0.
        int16_t changed = -1;
        EXPECT_EQ(upgradeLinkFormula(formula, &changed), c.result);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(formula, c.upgraded);
    }
}

TEST(LinkOptionsTest, BrokenFormulasNeverCrash) {
    const char* pieces[] = {"LINK", "(", "\"", "a.csv", "b.xls", ",", " ", ")", "3", "\"all\"", "link("};
    std::mt19937 random(777);
    for (int n = 0; n < 5000; ++n) {
        std::string formula;
        const int count = 4 + static_cast<int>(random() % 10);
        for (int k = 0; k < count; ++k) formula += pieces[random() % std::size(pieces)];
        int16_t changed;
        const std::string before = formula;
        // The rule for callers: after a 0 the formula is exactly what was passed in, so they can
        // go on using it.
        if (!upgradeLinkFormula(formula, &changed)) {
            EXPECT_EQ(formula, before);
        }
    }
}

TEST(LinkOptionsTest, SpliceAndCopy) {
    std::string out;
    // The result is the position just behind the inserted text, not the new length: 2 + 3 = 5,
    // while the text has 7 characters.
    EXPECT_EQ(spliceText("abcdef", 2, 2, "XYZ", &out), 5u);
    EXPECT_EQ(out, "abXYZef");
    EXPECT_EQ(spliceText("abc", 3, 0, "d", &out), 4u);
    EXPECT_EQ(out, "abcd");
    EXPECT_EQ(spliceText("abc", 9, 9, "d", &out), 4u); // clipped to the text
    EXPECT_EQ(out, "abcd");
    // The second number is the end position, not a length, and is itself left out: 1 to 4 gives
    // three characters. An end before the start gives an empty text, one past the text is clipped.
    EXPECT_EQ(copySubstring("abcdef", 1, 4), "bcd");
    EXPECT_EQ(copySubstring("abc", 2, 1), "");
    EXPECT_EQ(copySubstring("abc", 1, 99), "bc");
}
