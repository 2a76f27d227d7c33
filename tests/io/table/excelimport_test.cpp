// The Excel import: cell values, number and date formats, the workbooks
// written by xlwt (tests/fixtures/excel/makexlwt.py) checked cell by cell
// against what xlrd reads, and workbooks built record by record here for
// what xlwt cannot write, damaged ones among them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/base/national.h"
#include "framework/base/numbers.h"
#include "framework/resources/dateformat.h"
#include "io/table/excelbook.h"
#include "io/table/excelformats.h"
#include "io/table/excelreader.h"
#include "io/table/excelvalues.h"
#include "io/table/tableimport.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/support/messagebox_double.h"

namespace {

// Builds a path below the fixture directory that the build passes in as QAVO_FIXTURES. The helpers
// append ".cells" or ".xfs" to the result, so the expected data of a workbook must lie beside it
// under the same full name, as in book.xls.cells.
std::string fixture(const char* name) { return std::string(QAVO_FIXTURES) + "/excel/" + name; }

// --- values ----------------------------------------------------------------

TEST(ExcelValues, RkNumbers) {
    // The two lowest bits of an RK number are flags, the other 30 hold the value. Bit 0 divides by
    // 100, bit 1 marks a signed integer; without bit 1 the 30 bits are the top of a double.
    // 0x0000000A is binary 1010: integer flag set, 10 >> 2 = 2. 0x0000007F has both flags, so 31 /
    // 100 = 0.31. 0xFFFFFFFE must shift with its sign to give -1, and 0x3FF00001 is the double 1.0
    // divided by 100.
    const struct {
        uint32_t rk;
        double value;
    } cases[] = {{0x00000002, 0},    {0x3FF00000, 1.0}, {0x3FF00001, 0.01}, {0x0000000A, 2},
                 {0x0000007F, 0.31}, {0xFFFFFFFE, -1},  {0xC0000000, -2},   {0x405EDD3C, 123.456787109375}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.value, decodeRkNumber(c.rk)) << std::hex << c.rk;
}

// Renders a date through the same pair of steps a column uses, parsing the pattern into tokens and
// then formatting with them, so the serial date test can compare readable text instead of raw date
// values.
std::string dateText(DateValue value, const char* pattern) {
    DateToken tokens[32];
    parseDateFormat(tokens, pattern);
    std::string out;
    formatCalendarValue(tokens, value, out, 1);
    return out;
}

TEST(ExcelValues, SerialDates) {
    // Excel's 1900 calendar counts a 29 February 1900 that did not exist, as serial 60. The
    // conversion puts 60 on 1 March, the same day as 61, while 59 stays 28 February. A plain day
    // offset would therefore be wrong on one side of the gap.
    EXPECT_EQ("01.03.1900", dateText(excelSerialToDateValue(60, false), "DD.MM.YYYY"));
    EXPECT_EQ("01.03.1900", dateText(excelSerialToDateValue(61, false), "DD.MM.YYYY"));
    EXPECT_EQ("28.02.1900", dateText(excelSerialToDateValue(59, false), "DD.MM.YYYY"));
    // In the 1904 system serial 0 is 1 January 1904, so serial 1 is the second. The same number
    // means a different day in each system, which is why the flag has to come from the workbook.
    EXPECT_EQ("02.01.1904", dateText(excelSerialToDateValue(1, true), "DD.MM.YYYY"));
    // A time without a day counts from 0.
    EXPECT_DOUBLE_EQ(12 * kHundredthsPerHour, excelSerialToDateValue(0.5, false));
    // Zero is compared exactly: it must not turn into the day before the calendar's first one.
    EXPECT_EQ(0.0, excelSerialToDateValue(0, false));
}

TEST(ExcelValues, NumbersKeepEveryDigit) {
    // The text has to read back as the same double, yet without needless digits: 0.1 stays "0.1",
    // while 1.0 / 3 needs sixteen. 9007199254740993 is 2^53 + 1, which no double can hold, so the
    // literal is already 9007199254740992 before the call. The decimal sign replaces the point
    // alone and leaves the exponent as it is, and the sign of -0.0 is kept.
    const struct {
        double value;
        char decimal;
        const char* text;
    } cases[] = {{1234567, '.', "1234567"},
                 {0.1, '.', "0.1"},
                 {1.0 / 3, '.', "0.3333333333333333"},
                 {123456789.125, '.', "123456789.125"},
                 {123456789.125, ',', "123456789,125"},
                 {6.02214076e23, '.', "6.02214076e+23"},
                 {6.02214076e23, ',', "6,02214076e+23"},
                 {1e-300, '.', "1e-300"},
                 {1e300, '.', "1e+300"},
                 {9007199254740993.0, '.', "9007199254740992"},
                 {-0.0, '.', "-0"},
                 {-2.5, ',', "-2,5"}};
    for (const auto& c : cases) EXPECT_EQ(c.text, formatExactNumber(c.value, c.decimal)) << c.value;
    // A NUMBER record may hold any eight bytes.
    EXPECT_EQ("INF", formatExactNumber(HUGE_VAL, '.'));
    // Infinities and NaN have no digits, so they get fixed words; the infinity keeps its sign.
    EXPECT_EQ("-INF", formatExactNumber(-HUGE_VAL, '.'));
    EXPECT_EQ("NAN", formatExactNumber(std::nan(""), '.'));
}

TEST(ExcelValues, FormulaResultsAndBoolErr) {
    // The second argument is the error flag and takes precedence: with any nonzero flag tried
    // here, 1 or 7, the first argument no longer matters and the text is the general "#ERROR".
    EXPECT_STREQ("#ERROR", getBoolErrText(1, 1));
    EXPECT_STREQ("#ERROR", getBoolErrText(0, 7));
    EXPECT_STREQ("1 (TRUE)", getBoolErrText(1, 0));
    EXPECT_STREQ("0 (FALSE)", getBoolErrText(0, 0));
    // Type 0 announces a string, whose text is not in these bytes, so there is no text to compare.
    // Type 3 is an empty result. Types 1 and 2 are valid only with a known value: a boolean of 5
    // or an error code of 99 gives bad rather than a made-up text.
    const struct {
        uint8_t type, value;
        FormulaResult result;
        const char* text;
    } cases[] = {{2, 7, FormulaResult::text, "#DIV/0!"}, {2, 42, FormulaResult::text, "#N/A!"},
                 {2, 99, FormulaResult::bad, nullptr},   {1, 1, FormulaResult::text, "1 (TRUE)"},
                 {1, 5, FormulaResult::bad, nullptr},    {0, 0, FormulaResult::string, nullptr},
                 {3, 0, FormulaResult::none, nullptr}};
    for (const auto& c : cases) {
        // The result field of a formula is eight bytes. 0xFFFF in the last two says it is not a
        // number; then byte 0 holds the type and byte 2 the value. As a double those bytes would
        // be a NaN, so ordinary numbers do not collide with the mark.
        const uint8_t bytes[8] = {c.type, 0, c.value, 0, 0, 0, 0xFF, 0xFF};
        double value = 0;
        const char* text = nullptr;
        EXPECT_EQ(c.result, readFormulaResult(bytes, &value, &text)) << int(c.type) << "/" << int(c.value);
        if (c.text) {
            EXPECT_STREQ(c.text, text);
        }
    }
    // The little-endian bytes of 1.0, 0x3FF0000000000000. The last two are 0xF0 and 0x3F, not the
    // 0xFFFF mark, so the whole field is read as a double.
    const uint8_t number[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    double value = 0;
    const char* text = nullptr;
    EXPECT_EQ(FormulaResult::number, readFormulaResult(number, &value, &text));
    EXPECT_EQ(1.0, value);
}

// --- formats ---------------------------------------------------------------

ExcelFormat formatOf(const char* source) {
    // EXPECT is used because the ASSERT macros need a function that returns void. After a refused
    // format the test therefore goes on with whatever the format then holds, and later failures
    // may only follow from this one.
    ExcelFormat format;
    EXPECT_TRUE(makeExcelFormat(200, source, &format)) << source;
    return format;
}

// Writes the date tokens as letter and count pairs so that a whole format compares as one string:
// dd/mm/yyyy becomes "D2M2Y4". The letters end at a zero entry. Capital M is the month and small m
// the minute.
std::string tokens(const ExcelFormat& f) {
    std::string out;
    for (int i = 0; f.letters[i]; ++i) out += std::string(1, f.letters[i]) + std::to_string(f.counts[i]);
    return out;
}

TEST(ExcelFormats, NumberPrecisions) {
    // A number format reuses two fields: counts[0] holds the precision and unit the exponent
    // letter, or 0 without an exponent. In "0.000;[Red]-0.0" the first section decides, giving 3
    // and not 1. The E inside the quoted "EUR" must not count as an exponent.
    const struct {
        const char* source;
        int precision;
        char exponent;
    } cases[] = {{"#,##0.00", 2, 0}, {"0.00E+00", 2, 'E'},      {"##0.0E+0", 3, 'E'}, {"# ?/?", 15, 0},
                 {"0%", 0, 0},       {"0.000;[Red]-0.0", 3, 0}, {"\"EUR\" 0.0", 1, 0}};
    for (const auto& c : cases) {
        const ExcelFormat f = formatOf(c.source);
        EXPECT_EQ(excelformat::number, f.kind) << c.source;
        EXPECT_EQ(c.precision, f.counts[0]) << c.source;
        EXPECT_EQ(c.exponent, static_cast<char>(f.unit)) << c.source;
    }
    EXPECT_EQ(excelformat::other, formatOf("General").kind);
}

TEST(ExcelFormats, CustomDateFormatsAreDates) {
    const struct {
        const char* source;
        const char* tokens;
    } cases[] = {{"yyyy-mm-dd", "Y4M2D2"},
                 {"[$-409]d-mmm-yy;@", "D2M3Y2"},
                 {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", "D4M4D2Y4"},
                 {"d/m/yy\\ h:mm", "D2M2Y2h2m2"},
                 {"mmmm d, yyyy", "M4D2Y4"},
                 {"yyyy\"年\"m\"月\"d\"日\"", "Y4M2D2"},
                 {"[h]:mm", "h2m2"}};
    for (const auto& c : cases) {
        const ExcelFormat f = formatOf(c.source);
        EXPECT_NE(excelformat::other, f.kind) << c.source;
        EXPECT_NE(excelformat::number, f.kind) << c.source;
        EXPECT_EQ(c.tokens, tokens(f)) << c.source;
    }
}

// Custom formats in capitals, as LibreOffice and xlwt users write them, are
// dates as the small ones are; a date shows the format's own separator ('-', '.'), and
// without one the national date separator, never the time's ':'.
TEST(ExcelFormats, CapitalDateFormatsAreDatesWithTheirOwnSeparators) {
    // A null display means the full text is not compared, because the time separator in it depends
    // on the country settings. The date part of that format is checked on its own after the loop.
    const struct {
        const char* source;
        const char* tokens;
        const char* display;
    } cases[] = {
        {"YYYY-MM-DD", "Y4M2D2", "YYYY-MM-DD"},      {"DD.MM.YYYY", "D2M2Y4", "DD.MM.YYYY"},
        {"DD.MM.YYYY HH:MM", "D2M2Y4h2m2", nullptr}, {"yyyy\\-mm\\-dd", "Y4M2D2", "YYYY-MM-DD"},
        {"[$-407]DD.MM.YY;@", "D2M2Y2", "DD.MM.YY"},
    };
    for (const auto& c : cases) {
        const ExcelFormat f = formatOf(c.source);
        EXPECT_EQ(excelformat::dateTime, f.kind) << c.source;
        EXPECT_EQ(c.tokens, tokens(f)) << c.source;
        if (c.display) EXPECT_EQ(c.display, f.display) << c.source;
    }
    EXPECT_EQ(formatOf("DD.MM.YYYY HH:MM").display.substr(0, 10), "DD.MM.YYYY");
    // The exponent keeps its case; numbers stay numbers.
    EXPECT_EQ(excelformat::number, formatOf("0.00E+00").kind);
    // Built-in 14 and 15 carry no separator: the national one, never ':'.
    char national[4] = {};
    // Selector 5 asks for the date separator. The expected text falls back to '-' when the answer
    // is empty or ':', so the test holds under any country setting.
    queryNationalSeparator(5, national);
    const std::string d = national[0] == ':' || !national[0] ? "-" : national;
    EXPECT_EQ("MM" + d + "DD" + d + "YY", formatOf(findBuiltinExcelFormat(14)).display);
    EXPECT_EQ("DD" + d + "MMM YY", formatOf(findBuiltinExcelFormat(15)).display);
}

TEST(ExcelFormats, DateTokensAndDisplayTexts) {
    char dateSep[4] = {}, timeSep[4] = {};
    queryNationalSeparator(5, dateSep);
    queryNationalSeparator(6, timeSep);
    const std::string d(dateSep), t(timeSep);
    const ExcelFormat ddmmyyyy = formatOf("dd/mm/yyyy");
    EXPECT_EQ("D2M2Y4", tokens(ddmmyyyy));
    // The expected separator follows the same fallback rule as the import: an empty national date
    // separator or ':' becomes '-', since ':' would make a date look like a time.
    const std::string ds = d == ":" || d.empty() ? "-" : d;
    EXPECT_EQ("DD" + ds + "MM" + ds + "YYYY", ddmmyyyy.display) << "'/' is the country's to give";
    const ExcelFormat ampm = formatOf("h:mm AM/PM");
    EXPECT_EQ("h2m2a1", tokens(ampm));
    EXPECT_EQ("hh" + t + "mm AM/PM", ampm.display) << "the 12-hour marker stays in the display";
    // The source has no separators between its time parts, yet the display gets the national one,
    // so hours, minutes and seconds do not run together.
    EXPECT_EQ("hh" + t + "mm" + t + "ss AM/PM", formatOf("hmmss AM/PM").display);
    const ExcelFormat elapsed = formatOf("[h]:mm:ss");
    // Brackets around the hour mean elapsed time, which may pass 24 hours. The kind is therefore a
    // duration and the display gains a day part in front; 30 hours would otherwise have no place
    // to carry the extra day.
    EXPECT_EQ(excelformat::duration, elapsed.kind);
    EXPECT_EQ(3, elapsed.unit);
    EXPECT_EQ("DD" + t + "hh" + t + "mm" + t + "ss", elapsed.display) << "the day is added before the hours";
    // An m is a minute beside seconds even without an hour before it, while "mmm" next to a year
    // stays a month. The digit after the point in "mm:ss.0" becomes a token of its own, c, with
    // count 2.
    EXPECT_EQ("m2s2", tokens(formatOf("mm:ss")));
    EXPECT_EQ("M3Y2", tokens(formatOf("mmm yy")));
    EXPECT_EQ("MMM YY", formatOf("mmm yy").display);
    EXPECT_EQ("m2s2c2", tokens(formatOf("mm:ss.0")));
    // 19 tokens fit, 20 fail.
    std::string nineteen, twenty;
    // Each "d " adds one token, and the space keeps neighbours from merging into one longer day
    // token. The single "d" added afterwards is the twentieth.
    for (int i = 0; i < 19; ++i) nineteen += "d ";
    twenty = nineteen + "d";
    ExcelFormat f;
    EXPECT_TRUE(makeExcelFormat(200, nineteen, &f));
    EXPECT_FALSE(makeExcelFormat(200, twenty, &f));
    // A source of 256 characters is refused as well, although it holds no date token.
    EXPECT_FALSE(makeExcelFormat(200, std::string(256, '0'), &f));
}

// --- whole workbooks -------------------------------------------------------

struct ExcelTest : ::testing::Test {
    TableDocument* doc = nullptr;
    // Read when the fixture object is built, before SetUp changes the global preference, so
    // TearDown can put back the value that other tests expect.
    bool autoNaming = tablePreferences.autoNaming;
    void SetUp() override {
        tablePreferences.autoNaming = false;
        doc = newTableDocument();
        clearShownMessages();
        setMessageAnswer(0);
        // The import writes from the selection, so with the cursor at (1, 1) the sheet's row r and
        // column c land in cell (r + 1, c + 1). Whoever replaces doc has to set the cursor again.
        cursorAt(1, 1);
    }
    void TearDown() override {
        // Deletes the table that doc points to now, which need not be the one from SetUp: tests
        // and helpers delete the old table themselves before they store a new one here.
        deleteTableDocument(doc);
        tablePreferences.autoNaming = autoNaming;
    }
    void cursorAt(int32_t line, int32_t column) {
        doc->selLine1 = doc->selLine2 = line;
        doc->selColumn1 = doc->selColumn2 = column;
    }
    std::string cell(int32_t line, int32_t column) const { return getCellText(doc, line, column); }
    // Returns the import's own result, 1 on success. The sheet is a name, or "*" for all sheets
    // side by side, and skip is the number of leading sheet rows to leave out.
    int16_t import(const std::string& path, const char* sheet, uint32_t flags = 0, int32_t skip = 0) {
        ImportOptions options;
        options.kind = ImportKind::excel;
        options.options = flags;
        options.skipLines = skip;
        return importTableFile(doc, path.c_str(), sheet, &options, 0, 0, 0, 0);
    }
};

// Splits the expected data into fields: sheet, row, column, type letter, value, and for some types
// more. Rows and columns count from 0.
std::vector<std::vector<std::string>> readCells(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, '\t')) fields.push_back(field);
        // Lines with fewer than five fields are dropped. An empty last field is not produced by
        // getline, so a line whose value is empty has only four fields and is dropped too.
        if (fields.size() >= 5) out.push_back(fields);
    }
    return out;
}

// A date cell ("d" line: the date as xlrd's tuple, the serial, the format)
// against the text in `column` and that column's display format.
void checkDateCell(TableDocument* doc, const std::vector<std::string>& c, int32_t column, const std::string& got,
                   const std::string& where) {
    // An ASSERT that fails in this helper leaves the helper alone; the caller goes on with the
    // next cell, so one bad date does not hide the others.
    ColumnRecord record;
    ASSERT_TRUE(getColumnRecord(doc, column, &record));
    ASSERT_EQ(1, record.hasFormat) << where;
    // The text is parsed with the column's display format, not the cell's own, because a column
    // has one format for all its cells. That format may lack parts the cell had in Excel.
    DateToken tokens[64];
    parseDateFormat(tokens, record.displayFormat);
    int y, mo, d, h, mi, s;
    std::sscanf(c[4].c_str(), "%d %d %d %d %d %d", &y, &mo, &d, &h, &mi, &s);
    // Elapsed hours have no calendar date to compare, so the value is checked against the serial
    // times the hundredths in a day. A serial of 1.5 must give one and a half days, within 100
    // hundredths to allow for rounding.
    if (c[6].find("[h]") != std::string::npos) {
        DateValue value = 0;
        ASSERT_EQ(1, parseDateText(tokens, got.c_str(), value, 1)) << where << " " << record.displayFormat;
        EXPECT_NEAR(std::stod(c[5]) * kHundredthsPerDay, value, 100) << where;
    } else {
        // Every part starts at -1, and a part still negative after parsing is skipped below. A
        // column shown as DD.MM.YYYY is thus not blamed for the hours of a date-time cell.
        DateParts parts{-1, -1, -1, -1, -1, -1, -1};
        ASSERT_EQ(1, parseDateFields(tokens, got.c_str(), parts)) << where << " " << record.displayFormat;
        if (parts.year >= 0) {
            // With a two-digit year in the display the century is lost, so both sides are reduced:
            // 2009 is compared as 9. Only "YYYY" allows the full comparison.
            const bool full = std::strstr(record.displayFormat, "YYYY") != nullptr;
            EXPECT_EQ(full ? y : y % 100, full ? parts.year : parts.year % 100) << where;
        }
        if (parts.month >= 0) {
            EXPECT_EQ(mo, parts.month) << where;
        }
        if (parts.day >= 0) {
            EXPECT_EQ(d, parts.day) << where;
        }
        if (parts.hour >= 0) {
            EXPECT_EQ(h, parts.hour) << where;
        }
        if (parts.minute >= 0) {
            EXPECT_EQ(mi, parts.minute) << where;
        }
        if (parts.second >= 0) {
            EXPECT_EQ(s, parts.second) << where;
        }
    }
}

// Every cell of the workbook as xlrd reads it, sheet by sheet, each imported
// into a table of its own at (1, 1).
void checkEveryCell(ExcelTest* test, const char* name) {
    const auto cells = readCells(fixture(name) + ".cells");
    // A missing or unreadable .cells file gives an empty list, and the loop would then pass
    // without checking anything. The lower bound turns that into a failure.
    ASSERT_GT(cells.size(), 1000u);
    std::string sheet;
    int checked = 0;
    for (const auto& c : cells) {
        // A new sheet name starts a new table and import. The name starts empty, so the first line
        // triggers it too. Lines of one sheet must stand together, or the sheet would be imported
        // again at each change.
        if (c[0] != sheet) {
            sheet = c[0];
            deleteTableDocument(test->doc);
            test->doc = newTableDocument();
            test->cursorAt(1, 1);
            ASSERT_EQ(1, test->import(fixture(name), sheet.c_str())) << sheet;
            // Messages are not cleared between sheets here, so one shown for an earlier sheet
            // makes the later checks fail as well.
            EXPECT_TRUE(shownMessages().empty()) << sheet;
        }
        const int row = std::stoi(c[1]), col = std::stoi(c[2]);
        const std::string got = test->cell(1 + row, 1 + col);
        const std::string where = std::string(name) + " " + sheet + " " + c[1] + "," + c[2] + ": " + got;
        // Texts are compared as they stand, so the .cells file must already hold the table's form
        // with doubled slashes. checkExchangeCells doubles them itself.
        if (c[3] == "t") {
            EXPECT_EQ(c[4], got) << where;
        } else if (c[3] == "n") {
            // Every digit of the double, whatever the cell's format shows.
            double value = 0.0;
            // The text is scanned back and compared exactly, not within a tolerance: a lost last
            // digit is a failure.
            ASSERT_EQ(1, scanNumber(got.c_str(), 1, &value)) << where;
            EXPECT_EQ(std::stod(c[4]), value) << where;
        } else {
            checkDateCell(test->doc, c, 1 + col, got, where);
        }
        ++checked;
    }
    EXPECT_EQ(static_cast<int>(cells.size()), checked);
}

TEST_F(ExcelTest, EveryXlwtCellMatchesXlrd) { checkEveryCell(this, "book.xls"); }

TEST_F(ExcelTest, EveryXlwtCellMatchesXlrdIn1904Dates) { checkEveryCell(this, "book1904.xls"); }

// The workbooks of tests/fixtures/excel/makeexchange.py, written by xlwt and
// by gnumeric's ssconvert: every number comes in as the double xlrd reads
// (1e-300, 1e300, 6.02214076e23, 1/3 under number formats among them), the
// dates under custom formats as dates of their column's format, booleans and
// texts as they are.
void checkExchangeCells(ExcelTest* test, const char* name) {
    const auto cells = readCells(fixture(name) + ".cells");
    ASSERT_GT(cells.size(), 100u);
    std::string sheet;
    for (const auto& c : cells) {
        if (c[0] != sheet) {
            sheet = c[0];
            deleteTableDocument(test->doc);
            test->doc = newTableDocument();
            test->cursorAt(1, 1);
            // Clearing before each import ties the check for messages to this sheet, and lets one
            // test run several workbooks in turn.
            clearShownMessages();
            ASSERT_EQ(1, test->import(fixture(name), sheet.c_str())) << name << " " << sheet;
            EXPECT_TRUE(shownMessages().empty()) << name << " " << sheet;
        }
        const int32_t column = 1 + std::stoi(c[2]);
        const std::string got = test->cell(1 + std::stoi(c[1]), column);
        const std::string where = std::string(name) + " " + sheet + " " + c[1] + "," + c[2] + ": " + got;
        if (c[3] == "t") {
            std::string doubled; // the table's '/' is doubled
            // A single slash begins markup in the table, so "a/b" in the workbook has to arrive as
            // "a//b".
            for (char ch : c[4]) doubled += ch == '/' ? std::string("//") : std::string(1, ch);
            EXPECT_EQ(doubled, got) << where;
        } else if (c[3] == "b") {
            EXPECT_EQ(c[4] == "1" ? "1 (TRUE)" : "0 (FALSE)", got) << where;
        } else if (c[3] == "n") {
            double value = 0.0;
            ASSERT_EQ(1, scanNumber(got.c_str(), 1, &value)) << where;
            EXPECT_EQ(std::stod(c[4]), value) << where << " (" << c[5] << ")";
        } else {
            checkDateCell(test->doc, c, column, got, where);
        }
    }
}

TEST_F(ExcelTest, NumbersDatesAndBooleansOfXlwtAndSsconvertMatchXlrd) {
    checkExchangeCells(this, "exchange-xlwt.xls");
    checkExchangeCells(this, "exchange-ssconvert.xls");
}

TEST_F(ExcelTest, AnExcel95WorkbookOfSsconvertIsReadSheetBySheet) {
    ExcelReader reader;
    ASSERT_EQ(1, openExcelReader(&reader, doc, fixture("exchange-biff7.xls").c_str()));
    ASSERT_EQ(1, readExcelWorkbook(&reader));
    std::vector<std::string> names;
    for (const ExcelSheet& s : reader.sheets) names.push_back(s.name);
    EXPECT_EQ((std::vector<std::string>{"Values", "Dates", "Booleans"}), names);
    EXPECT_EQ("|", reportExcelProblems(&reader)) << "no problem";
    // The reader was opened with doc, and checkExchangeCells deletes that table, so the reader is
    // closed first.
    closeExcelReader(&reader);
    // Each sheet by its name: every cell as in the workbook ssconvert read,
    // texts beyond ASCII (UTF-16 under code page 1200) among them.
    checkExchangeCells(this, "exchange-biff7.xls");
}

TEST_F(ExcelTest, HiddenSheetsAreNotOfferedAndPreviewIsCut) {
    ExcelReader reader;
    ASSERT_EQ(1, openExcelReader(&reader, doc, fixture("book.xls").c_str()));
    ASSERT_EQ(1, readExcelWorkbook(&reader));
    std::vector<std::string> names;
    for (const ExcelSheet& s : reader.sheets) names.push_back(s.name);
    EXPECT_EQ((std::vector<std::string>{"Numbers", "Texts & Strings", "Dates"}), names);
    EXPECT_EQ(-1, findExcelSheet(&reader, "Hidden"));
    // Sheet 1 of the offered ones, nine rows, two columns, eight characters each. Every column
    // ends in '|', so a line is 18 characters: the second column takes positions 9 to 16 and its
    // bar stands at 17.
    ASSERT_EQ(1, readExcelPreview(&reader, 1, 9, 2, 8));
    ASSERT_EQ(9u, reader.preview.size());
    const char mark = static_cast<char>(0x85 & 0xFF); // the continuation mark in code page 850 (…)
    (void)mark;
    // In code page 850 \x81 is ü and \xE1 is ß. The literal is split because a following e or 0
    // would be read as another hex digit of the escape.
    EXPECT_EQ(std::string("Gr\x81\xE1"
                          "e 0 |\x81"
                          "0      |"),
              reader.preview[0]);
    // The expected text borrows the character at 16 from the result, so this line proves the seven
    // x and the bar; the next one checks the borrowed character itself.
    EXPECT_EQ(std::string("xxxxxxx") + reader.preview[7][16] + "|", reader.preview[7].substr(9));
    EXPECT_NE('\x81', reader.preview[7][16]) << "the text is cut, not the last character kept";
    EXPECT_TRUE(reader.previewBound) << "the first cell below row 9 ends the preview";
    EXPECT_TRUE(reader.textInRow0);
    EXPECT_TRUE(reader.textInColumn0);
    EXPECT_EQ("a/b//c 8|", reader.preview[8].substr(0, 9)) << "slashes are plain in the preview";
    closeExcelReader(&reader);
}

TEST_F(ExcelTest, AllSheetsSideBySideAndSkippedRows) {
    ASSERT_EQ(1, import(fixture("book.xls"), "*"));
    // Numbers has 9 columns (0 to 8): the texts begin right after.
    EXPECT_EQ("0", cell(1, 1));
    // Table columns count from 1, so nine columns fill 1 to 9 and the next sheet starts in 10.
    EXPECT_EQ("Gr\x81\xE1"
              "e 0",
              cell(1, 10));
    deleteTableDocument(doc);
    doc = newTableDocument();
    cursorAt(1, 1);
    ASSERT_EQ(1, import(fixture("book.xls"), "Texts & Strings", importopt::linkFormulas, 2));
    // Each slash of "a/b//c 2" is doubled on import. The 2 at its end is the sheet row, which
    // shows that rows 0 and 1 were left out.
    EXPECT_EQ("a//b////c 2", cell(1, 1)) << "row 2 lands in the cursor line";
    ColumnRecord record;
    getColumnRecord(doc, 1, &record);
    EXPECT_TRUE(record.formula.empty()) << "no LINK() after skipped rows";
    deleteTableDocument(doc);
    doc = newTableDocument();
    cursorAt(1, 1);
    ASSERT_EQ(1, import(fixture("book.xls"), "Numbers", importopt::linkFormulas));
    getColumnRecord(doc, 2, &record);
    // The link names the file, the sheet and the column within it, counted from 1, so the formula
    // of table column 2 ends in 2.
    EXPECT_EQ("LINK(\"" + fixture("book.xls") + "\",\"Numbers\",2)", record.formula);
}

TEST_F(ExcelTest, XfParentsAndFontFlagsAsXlrdReadsThem) {
    for (const char* name : {"book.xls", "book1904.xls"}) {
        ExcelReader reader;
        ASSERT_EQ(1, openExcelReader(&reader, doc, fixture(name).c_str()));
        ASSERT_EQ(1, readExcelWorkbook(&reader));
        std::ifstream in(fixture(name) + ".xfs");
        size_t index = 0;
        int style = 0, parent = 0, fontFlag = 0, font = 0;
        // Each group of four numbers describes one XF, in the order of the workbook's records.
        // Reading stops at the end of the file or at the first thing that is not a number.
        while (in >> style >> parent >> fontFlag >> font) {
            // Checked before the access below, since a longer list in the file would index past
            // the reader's records.
            ASSERT_LT(index, reader.book.xfs.size());
            const ExcelXf& xf = reader.book.xfs[index];
            EXPECT_EQ(style != 0, xf.style) << name << " XF " << index;
            EXPECT_EQ(parent, xf.parent) << name << " XF " << index;
            // A style XF's bit says the attribute is ignored; a cell XF's that it is its own.
            EXPECT_EQ(style ? fontFlag == 0 : fontFlag != 0, xf.fontApplies) << name << " XF " << index;
            EXPECT_EQ(font, xf.font) << name << " XF " << index;
            ++index;
        }
        // A list that ends too early is caught here, and the lower bound after it catches the case
        // where both sides are empty and would agree.
        EXPECT_EQ(reader.book.xfs.size(), index);
        EXPECT_GT(index, 20u);
        closeExcelReader(&reader);
    }
}

} // namespace
