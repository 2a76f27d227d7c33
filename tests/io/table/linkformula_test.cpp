// LINK() formulas of imported columns and the option text they carry, which
// importWithOptions must read back as it was written.
#include <string>
#include <vector>

#include "io/table/linkformula.h"
#include "table/importoptions.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "tests/table/tablefixture.h"

namespace {

// The pair {0, 0} stands for no quoting; a pair with either character set turns the quoted flag
// on.
struct QuoteChoice {
    int16_t first, second;
};
// {0, 0} leaves the number characters at their defaults. A pair with one zero, such as {0, ','},
// still sets ownNumberChars, so the zero itself has to survive the round trip.
struct NumberChoice {
    int16_t thousands, decimal;
};

// What an import does with the options, whatever way they are spelled.
struct Effective {
    int16_t separator;
    bool every;
    int16_t quote1, quote2;
    int16_t thousands, decimal;
    // Compares member by member, so a field added here takes part in the round-trip check without
    // further code.
    bool operator==(const Effective&) const = default;
};

// Starts from all zeros and copies characters only when their flag is set. Two option sets that
// differ just in a quote character left behind with quoted off therefore compare equal.
Effective effectiveOf(const ImportOptions& o) {
    Effective e{};
    e.separator = o.separator;
    // Fixed columns have no separator to count.
    e.every = o.separator != kFixedColumnsSeparator && (o.options & importopt::everySeparator);
    if (o.options & importopt::quoted) {
        e.quote1 = o.quote1;
        e.quote2 = o.quote2;
    }
    if (o.options & importopt::ownNumberChars) {
        e.thousands = o.thousandsChar;
        e.decimal = o.decimalChar;
    }
    return e;
}

std::string describe(const ImportOptions& o) {
    return "separator " + std::to_string(o.separator) + " flags " + std::to_string(o.options) + " quotes " +
           std::to_string(o.quote1) + "/" + std::to_string(o.quote2) + " numbers " + std::to_string(o.thousandsChar) +
           "/" + std::to_string(o.decimalChar);
}

// Writes each combination with buildLinkOptionText, hands the text to importWithOptions, and
// compares the options that reach the fake import with those written.
TEST_F(TableTest, EveryLinkOptionTextReadsBackAsWritten) {
    // Beside ordinary separators, these are characters the option text itself uses: letters that
    // begin ALL, DQ, TAB, QUOTE and SEP, and the equals sign. 0xE1 lies above 127, where a signed
    // char would turn negative.
    const int16_t separators[] = {
        0, 9, ' ', ',', ';', '"', '\'', 'A', 'D', 'T', 'Q', 'S', '=', 0xE1, kFixedColumnsSeparator};
    // Includes pairs that resemble the syntax, such as 'D' with 'Q', which must stay distinct from
    // the word DQ for a double quote.
    const QuoteChoice quotes[] = {{0, 0},     {'"', 0},   {'\'', 0},  {'"', '\''}, {'\'', '"'},
                                  {'D', 'Q'}, {'D', '"'}, {'Q', 'D'}, {' ', '"'},  {'S', 'E'}};
    const NumberChoice numbers[] = {{0, 0},     {'.', ','}, {',', '.'}, {' ', ','},
                                    {'"', 'D'}, {0, ','},   {'.', 0},   {'D', '"'}};
    int checked = 0;
    for (const char* path : {"/data/MESS.TXT", "/data/MESS.CSV"})
        for (int16_t separator : separators)
            for (bool every : {true, false})
                for (const QuoteChoice& q : quotes)
                    for (const NumberChoice& n : numbers) {
                        ImportOptions written;
                        written.separator = separator;
                        written.options = every ? importopt::everySeparator : 0;
                        if (q.first || q.second) {
                            written.options |= importopt::quoted;
                            written.quote1 = q.first;
                            written.quote2 = q.second;
                        } else if (std::string(path).ends_with(".CSV")) {
                            continue; // CSV files are always read with quotes
                        }
                        if (n.thousands || n.decimal) {
                            written.options |= importopt::ownNumberChars;
                            written.thousandsChar = n.thousands;
                            written.decimalChar = n.decimal;
                        }
                        const std::string text = buildLinkOptionText(&written);
                        SCOPED_TRACE(std::string(path) + " " + describe(written) + " text [" + text + "]");
                        // The text becomes a quoted argument of LINK(), so a bare double quote
                        // would end that argument early.
                        ASSERT_EQ(text.find('"'), std::string::npos);
                        // Cleared for each combination, so that calls counts this import alone and
                        // no options remain from the one before.
                        fakeImport = FakeImport{};
                        importWithOptions(doc, path, text.c_str());
                        ASSERT_EQ(fakeImport.calls, 1);
                        // Compared by effect, since fields whose flag is off may differ without
                        // changing the import.
                        EXPECT_EQ(effectiveOf(fakeImport.options), effectiveOf(written));
                        ++checked;
                    }
    // Guards against the loops skipping too much: 15 separators, 2 modes and 8 number pairs give
    // 2400 cases with 10 quote pairs for .TXT and 2160 with 9 for .CSV, 4560 in all.
    EXPECT_GT(checked, 3000);
}

TEST(LinkFormula, OptionTextsAsWritten) {
    ImportOptions o;
    o.options = importopt::quoted | importopt::everySeparator | importopt::ownNumberChars;
    o.quote1 = '"';
    o.separator = ';';
    o.thousandsChar = '.';
    o.decimalChar = ',';
    EXPECT_EQ(buildLinkOptionText(&o), "QUOTE=DQ SEP=; REP1000=. REPDEC=,");
    // The column passed in counts from 0 and the one in the formula from 1, so 2 is written as 3.
    EXPECT_EQ(buildLinkFormula(&o, "/d/m.csv", 2), "LINK(\"/d/m.csv\",\"QUOTE=DQ SEP=; REP1000=. REPDEC=,\",3)");
    // Without everySeparator the separator's spelling is doubled, as in ";;" or "TABTAB"; with it,
    // the spelling stands once.
    const struct {
        int16_t separator;
        uint32_t flags;
        const char* text;
    } separators[] = {
        {0, 0, "SEP=ALLALL"},
        {9, 0, "SEP=TABTAB"},
        {';', 0, "SEP=;;"},
        {0, importopt::everySeparator, "SEP=ALL"},
        {kFixedColumnsSeparator, importopt::everySeparator, "SEP=ASC"},
        {'"', importopt::everySeparator, "SEP=DQ"},
    };
    for (const auto& s : separators) {
        ImportOptions plain;
        plain.separator = s.separator;
        plain.options = s.flags;
        EXPECT_EQ(buildLinkOptionText(&plain), s.text);
    }
    // Other kinds carry no options.
    ImportOptions dbase;
    dbase.kind = ImportKind::dbase;
    EXPECT_EQ(buildLinkFormula(&dbase, "/d/x.dbf", 0), "LINK(\"/d/x.dbf\",1)");
}

TEST(LinkFormula, NamesAFormulaCannotHoldGetNoFormula) {
    ImportOptions o;
    // A double quote would end the formula's text and let the rest of the
    // name be read as formula.
    EXPECT_EQ(buildLinkFormula(&o, "/d/a\",1)+LINK(\"/etc/passwd", 0), "");
    // The limit is inclusive: a name of exactly kMaxLinkFileName characters gets a formula, one
    // more gives an empty string.
    const std::string longest(kMaxLinkFileName, 'n');
    EXPECT_NE(buildLinkFormula(&o, longest.c_str(), 0), "");
    EXPECT_EQ(buildLinkFormula(&o, (longest + "n").c_str(), 0), "");
}

TEST_F(TableTest, LinkFormulaIsWrittenOnceAndNeverReplacesAFormula) {
    ImportOptions o;
    o.separator = ';';
    resizeTable(doc, 4, 4);
    ColumnRecord record;
    ASSERT_EQ(getColumnRecord(doc, 2, &record), 1);
    record.formula = "C1+1";
    ASSERT_EQ(setColumnRecord(doc, 2, record), 1);
    // Keeping the existing formula still counts as success, so the record has to be read again to
    // see that it is unchanged.
    EXPECT_EQ(setLINKinFormula(doc, &o, "/d/m.txt", 1, 0, 2), 1);
    ASSERT_EQ(getColumnRecord(doc, 2, &record), 1);
    EXPECT_EQ(record.formula, "C1+1");
    EXPECT_EQ(setLINKinFormula(doc, &o, "/d/m.txt", 3, 4, 1), 1);
    ASSERT_EQ(getColumnRecord(doc, 1, &record), 1);
    EXPECT_EQ(record.formula, "LINK(\"/d/m.txt\",\"SEP=;;\",5)");
    EXPECT_EQ(record.formulaFirstLine, 3);
    // Outside the table nothing can be stored.
    EXPECT_EQ(setLINKinFormula(doc, &o, "/d/m.txt", 1, 0, 9), 0);
}

} // namespace
