// The Excel import on files written record by record
// (tests/fixtures/excel/makebiff.py): shared strings split in odd places,
// fonts and their runs, formula results, sheets that are not offered, date
// formats, older sheets, compound documents and damaged files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/base/dynarray.h"
#include "framework/base/national.h"
#include "framework/resources/reslib.h"
#include "graphics/fontman.h"
#include "io/table/excelreader.h"
#include "io/table/tableimport.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/support/messagebox_double.h"

namespace excelfixtures_test {

namespace {

std::string fixture(const char* name) { return std::string(QAVO_FIXTURES) + "/excel/" + name; }

struct ExcelFileTest : ::testing::Test {
    TableDocument* doc = nullptr;
    bool autoNaming = tablePreferences.autoNaming;
    void SetUp() override {
        tablePreferences.autoNaming = false;
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        ASSERT_EQ(1, libraryOpen);
        installFonts();
        doc = newTableDocument();
        doc->fontId = 0;
        clearShownMessages();
        clearDebugLines();
        setMessageAnswer(0);
        cursorAt(1, 1);
    }
    void TearDown() override {
        deleteTableDocument(doc);
        freeArray(&fontTable);
        tablePreferences.autoNaming = autoNaming;
        setMessageAnswer(0);
    }
    // Font ids: 0 Arial, 1 Helvetica, 2 Symbol, 3 Times New Roman.
    static void installFonts() {
        const struct {
            const char* face;
            bool symbol;
        } faces[] = {{"Arial", false}, {"Helvetica", false}, {"Symbol", true}, {"Times New Roman", false}};
        for (const auto& f : faces) {
            FontRecord r{};
            std::strcpy(r.faceName, f.face);
            std::strcpy(r.familyName, f.face);
            std::strcpy(r.outputName, f.face);
            r.codePage = 850;
            r.weight = 400;
            r.kindFlags = kFontOutline;
            r.symbolFlags = f.symbol ? 1 : 0;
            appendArrayItem(&fontTable, &r);
        }
    }
    void fresh() {
        deleteTableDocument(doc);
        doc = newTableDocument();
        cursorAt(1, 1);
        clearShownMessages();
        clearDebugLines();
    }
    void cursorAt(int32_t line, int32_t column) {
        doc->selLine1 = doc->selLine2 = line;
        doc->selColumn1 = doc->selColumn2 = column;
    }
    std::string cell(int32_t line, int32_t column) const { return getCellText(doc, line, column); }
    int16_t import(const char* name, const char* sheet = nullptr, uint32_t flags = 0) {
        ImportOptions options;
        options.kind = ImportKind::excel;
        options.options = flags;
        return importTableFile(doc, fixture(name).c_str(), sheet, &options, 0, 0, 0, 0);
    }
    // The problem report shown, or "" when none was.
    static std::string problemReport() {
        for (const ShownMessage& m : shownMessages())
            if (m.id == ids::table::excelProblems && !m.args.empty()) return m.args[0];
        return "";
    }
    static std::string problem(StringId id) { return std::string(getResString(id)) + "|"; }
};

// The text of a font code as the import writes it.
std::string fontCode(const char* name) { return std::string("/fc{-1}/fo{") + name + "}"; }

TEST_F(ExcelFileTest, StringsSplitOverContinueRecordsJoinWhole) {
    ASSERT_EQ(1, import("strings.xls"));
    EXPECT_EQ("", problemReport());
    // 300 characters, the first 75 in the SST record, the rest after a new
    // option byte; characters beyond code page 850 become '?', the dotless
    // i (U+0131) is 0xD5 there.
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        if (i % 7 == 0) {
            expected += 0x100 + i % 50 == 0x131 ? '\xD5' : '?';
        } else {
            expected += static_cast<char>('a' + i % 26);
        }
    }
    EXPECT_EQ(expected, cell(1, 1));
    // The 8-bit start and the 16-bit rest of one string; slashes doubled.
    EXPECT_EQ("abcd\x82//", cell(3, 1));
    EXPECT_EQ("a//b", cell(4, 1));
}

TEST_F(ExcelFileTest, SymbolRunsKeepTheirFontWithFontsOff) {
    ASSERT_EQ(1, import("strings.xls"));
    // The runs begin in a CONTINUE record: the Symbol run keeps its font
    // code, the run after it returns to the table's default font.
    EXPECT_EQ(fontCode("Symbol") + "SymbolText" + fontCode("Arial") + " after", cell(2, 1));
    // Font index 5 is the fifth FONT record (Symbol): its code goes in front.
    EXPECT_EQ(fontCode("Symbol") + "a//b", cell(5, 1));
    // Index 4 is the fourth (Helvetica), no code without the fonts option.
    EXPECT_EQ("a//b", cell(5, 2));
}

TEST_F(ExcelFileTest, FontsAndSizesAsMarkup) {
    ASSERT_EQ(1, import("strings.xls", nullptr, excelopt::useFonts | excelopt::useFontSizes));
    EXPECT_EQ(fontCode("Helvetica") + "/p{10000}/sn/u0a//b", cell(5, 2));
    EXPECT_EQ(fontCode("Times New Roman") + "/p{12000}/sn/u0a//b", cell(1, 2));
    EXPECT_EQ(fontCode("Arial") + "/p{10000}/sn/u0" + fontCode("Symbol") + "/p{10000}/sn/u0SymbolText" +
                  fontCode("Arial") + "/p{10000}/sn/u0 after",
              cell(2, 1));
}

TEST_F(ExcelFileTest, ColumnInfosGiveTheFontOfCellsWithoutOne) {
    ASSERT_EQ(1, import("columnfonts.xls"));
    EXPECT_EQ(fontCode("Symbol") + "a//b", cell(1, 1));
    // Column 1 has no column info: the text goes without a font, reported.
    EXPECT_EQ("1 (TRUE)", cell(1, 2));
    EXPECT_EQ("|" + problem(ids::table::excelFontMissing), problemReport());
}

TEST_F(ExcelFileTest, TheChoosersReaderImportsWithTheChosenFonts) {
    // The preview reads without fonts; the import then asks for them.
    ExcelReader reader;
    ASSERT_EQ(1, openExcelReader(&reader, doc, fixture("strings.xls").c_str()));
    ASSERT_EQ(1, readExcelWorkbook(&reader));
    ASSERT_EQ(1, readExcelPreview(&reader, 0, 9, 3, 20));
    EXPECT_EQ("a/b                 |", reader.preview[3].substr(0, 21));
    ImportOptions options;
    options.kind = ImportKind::excel;
    options.options = excelopt::useFonts;
    options.excelState = &reader;
    ASSERT_EQ(1, importTableFile(doc, fixture("strings.xls").c_str(), "Strings", &options, 0, 0, 0, 0));
    EXPECT_EQ(fontCode("Helvetica") + "/sn/u0a//b", cell(5, 2));
    closeExcelReader(&reader);
}

TEST_F(ExcelFileTest, NoLinkForANameWithAQuote) {
    const std::string source = fixture("sheets.xls");
    std::FILE* in = std::fopen(source.c_str(), "rb");
    ASSERT_NE(nullptr, in);
    std::string bytes(4096, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    const std::string path = std::string(QAVO_BINARY_DIR) + "/quote\"d.xls";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    ImportOptions options;
    options.kind = ImportKind::excel;
    options.options = importopt::linkFormulas;
    ASSERT_EQ(1, importTableFile(doc, path.c_str(), "First", &options, 0, 0, 0, 0));
    std::remove(path.c_str());
    EXPECT_EQ("1", cell(1, 1));
    ColumnRecord record;
    getColumnRecord(doc, 1, &record);
    EXPECT_EQ("", record.formula) << "a quote would end the formula's text";
}

TEST_F(ExcelFileTest, FormulaResultsOfEveryKind) {
    ASSERT_EQ(1, import("formulas.xls"));
    EXPECT_EQ("", problemReport());
    const char* expected[] = {"2.5", "x//y", "1 (TRUE)", "#DIV//0!", "#N//A!", "", "7", "#ERROR", "1 (TRUE)"};
    for (int row = 0; row < 9; ++row) EXPECT_EQ(expected[row], cell(1 + row, 1)) << row;
    fresh();
    EXPECT_EQ(0, import("formulaemptystring.xls"));
    EXPECT_NE(std::string::npos, problemReport().find(problem(ids::table::excelFormulaResultUnreadable)));
    fresh();
    EXPECT_EQ(0, import("formulabad.xls"));
    EXPECT_NE(std::string::npos, problemReport().find(problem(ids::table::excelFormulaResultUnreadable)));
}

TEST_F(ExcelFileTest, OnlyWorksheetsWithCellsAreOfferedAndLieSideBySide) {
    ExcelReader reader;
    ASSERT_EQ(1, openExcelReader(&reader, doc, fixture("sheets.xls").c_str()));
    ASSERT_EQ(1, readExcelWorkbook(&reader));
    std::vector<std::string> names;
    for (const ExcelSheet& s : reader.sheets) names.push_back(s.name);
    EXPECT_EQ((std::vector<std::string>{"First", "Second"}), names) << "no chart, hidden, format-only or blank sheet";
    closeExcelReader(&reader);
    ASSERT_EQ(1, import("sheets.xls", "*"));
    EXPECT_EQ("1", cell(1, 1));
    EXPECT_EQ("4", cell(2, 2));
    EXPECT_EQ("5", cell(1, 3)) << "the second sheet begins right after the first one's column bound";
    EXPECT_EQ("9", cell(3, 5));
    fresh();
    EXPECT_EQ(0, import("sheets.xls", "Chart"));
    EXPECT_EQ(problem(ids::table::excelSheetReadError), problemReport().substr(1));
}

TEST_F(ExcelFileTest, OlderGlobalsAreRefusedWithTheirReport) {
    ExcelReader reader;
    ASSERT_EQ(1, openExcelReader(&reader, doc, fixture("biff4.xls").c_str()));
    EXPECT_EQ(1, readExcelWorkbook(&reader));
    EXPECT_TRUE(reader.sheets.empty());
    EXPECT_EQ("|" + problem(ids::table::excelOlderFormat), reportExcelProblems(&reader));
    closeExcelReader(&reader);
    // Globals of Excel 5 and 95 are read (the workbooks of ssconvert in
    // excelimport_test), not refused as older.
    ASSERT_EQ(1, openExcelReader(&reader, doc, fixture("biff5.xls").c_str()));
    EXPECT_EQ(1, readExcelWorkbook(&reader));
    EXPECT_EQ(std::string::npos, reportExcelProblems(&reader).find(problem(ids::table::excelOlderFormat)));
    closeExcelReader(&reader);
}

TEST_F(ExcelFileTest, DateColumnsTakeTheirFormats) {
    ASSERT_EQ(1, import("dates.xls"));
    ColumnRecord record;
    // dd.mm.yyyy and mm/yy in one column: the country date and time tokens,
    // with the counts of the two formats (the time tokens count 0 and are
    // left out), and the first format's own date separator.
    const char* sep = ".";
    const std::string dmy = std::string("DD") + sep + "MM" + sep + "YYYY";
    getColumnRecord(doc, 1, &record);
    EXPECT_EQ(1, record.hasFormat);
    EXPECT_EQ(dmy, record.displayFormat);
    EXPECT_EQ(std::string("06") + sep + "07" + sep + "2009", cell(1, 1));
    EXPECT_EQ(std::string("14") + sep + "10" + sep + "2009", cell(2, 1));
    EXPECT_EQ(std::string("01") + sep + "01" + sep + "1900", cell(3, 1));
    // A time of day and elapsed hours in one column: one message per mixed cell.
    int timeruns = 0;
    for (const std::string& line : shownDebugLines()) timeruns += line.find("'Timeruns'") != std::string::npos;
    EXPECT_EQ(1, timeruns);
    // Percent formats: the value itself, not the hundredfold the format shows.
    EXPECT_EQ("0.25", cell(1, 3));
    EXPECT_EQ("0.5", cell(2, 3));
    getColumnRecord(doc, 4, &record);
    EXPECT_EQ(dmy, record.displayFormat);
    EXPECT_EQ(std::string("06") + sep + "07" + sep + "2009", cell(4, 4));
    fresh();
    ASSERT_EQ(1, import("dates1904.xls"));
    EXPECT_EQ(std::string("02") + sep + "01" + sep + "1904", cell(1, 1));
}

// xlwt's workbook of custom formats written in capitals
// (tests/fixtures/excel/makexlwtdates.py): dates, not serial numbers; a
// column of a date, a date-time and a time takes a date-time format; the
// built-in formats 14 and 15 never show ':' in a date.
TEST_F(ExcelFileTest, CustomDateFormatsInCapitalsMakeDates) {
    ASSERT_EQ(1, import("customdates.xls"));
    ColumnRecord record;
    getColumnRecord(doc, 1, &record);
    EXPECT_EQ(1, record.hasFormat);
    EXPECT_EQ("YYYY-MM-DD", std::string(record.displayFormat));
    EXPECT_EQ("2024-02-29", cell(2, 1));
    EXPECT_EQ("2024-03-01", cell(3, 1));
    getColumnRecord(doc, 2, &record);
    EXPECT_EQ("DD.MM.YYYY", std::string(record.displayFormat));
    EXPECT_EQ("29.02.2024", cell(2, 2));
    EXPECT_EQ("01.01.2000", cell(3, 2));
    // The mixed column shows day, month, year, hours and minutes.
    getColumnRecord(doc, 3, &record);
    const std::string mixed = record.displayFormat;
    for (const char* part : {"DD", "MM", "YYYY", "hh", "mm"})
        EXPECT_NE(mixed.find(part), std::string::npos) << mixed << " lacks " << part;
    EXPECT_EQ(cell(2, 3).substr(0, 10), "29.02.2024");
    EXPECT_EQ(cell(3, 3).substr(0, 10), "29.02.2024");
    EXPECT_NE(cell(3, 3).find("18"), std::string::npos) << cell(3, 3);
    for (int32_t column : {4, 5}) {
        getColumnRecord(doc, column, &record);
        EXPECT_EQ(std::string(record.displayFormat).find(':'), std::string::npos) << record.displayFormat;
        EXPECT_EQ(cell(2, column).find(':'), std::string::npos) << cell(2, column);
        EXPECT_NE(cell(2, column).find("29"), std::string::npos) << cell(2, column);
    }
    EXPECT_EQ("-1.5", cell(3, 6));
}

TEST_F(ExcelFileTest, OlderSheets) {
    EXPECT_EQ(4, sniffExcelVersion(doc, fixture("biff2.xls").c_str()));
    ASSERT_EQ(1, import("biff2.xls"));
    EXPECT_EQ("42", cell(1, 1));
    EXPECT_EQ("0.3333333333333333", cell(1, 2)) << "every digit of the double";
    EXPECT_EQ("a//b\x84"
              "c",
              cell(2, 1));
    EXPECT_EQ("1 (TRUE)", cell(2, 2));
    fresh();
    ASSERT_EQ(1, import("biff3.xls"));
    EXPECT_EQ("2.5", cell(1, 1));
    EXPECT_EQ("\x81//ok", cell(1, 2));
    EXPECT_EQ("123.456787109375", cell(2, 1));
    EXPECT_EQ("#ERROR", cell(2, 2));
    // A text of 300 characters asks once; Stop ends the import.
    fresh();
    EXPECT_EQ(0, import("biff4.xls"));
    EXPECT_EQ(std::vector<StringId>{ids::table::labelTooLongAsk}, shownMessageIds());
    fresh();
    setMessageAnswer(1);
    ASSERT_EQ(1, import("biff4.xls"));
    EXPECT_EQ("1e-09", cell(1, 1));
    EXPECT_EQ(std::string(255, 'L'), cell(2, 2));
}

TEST_F(ExcelFileTest, CompoundDocuments) {
    // The sector table leads and holds 0x0209 before any BOF word: still a workbook.
    EXPECT_EQ(8, sniffExcelVersion(doc, fixture("fragmented.xls").c_str()));
    ASSERT_EQ(1, import("fragmented.xls"));
    EXPECT_EQ("", problemReport());
    for (int row : {0, 1, 127, 128, 2047, 4999})
        for (int col = 0; col < 4; ++col) EXPECT_EQ(std::to_string(row * 4 + col), cell(1 + row, 1 + col)) << row;
    fresh();
    ASSERT_EQ(1, import("small.xls"));
    EXPECT_EQ("1.5", cell(1, 1));
    EXPECT_EQ("1", cell(2, 2));
    EXPECT_EQ("2", cell(3, 1));
    EXPECT_EQ("0.31", cell(3, 2));
    EXPECT_EQ("-1", cell(3, 3));
    fresh();
    ASSERT_EQ(1, import("bookstream.xls", "Old name"));
    EXPECT_EQ("1.5", cell(1, 1));
}

TEST_F(ExcelFileTest, DamagedFilesAreReportedNotRead) {
    const struct {
        const char* name;
        StringId shown;
        StringId problem; // 0: the globals' report
    } cases[] = {
        {"damaged-labelsstbeyond.xls", ids::table::excelProblems, ids::table::excelStringsMissing},
        {"damaged-nosst.xls", ids::table::excelProblems, ids::table::excelStringsMissing},
        {"damaged-cellbeyond.xls", ids::table::excelProblems, ids::table::excelSheetReadError},
        {"damaged-xfbeyond.xls", ids::table::excelProblems, ids::table::excelSheetReadError},
        {"damaged-xfcycle.xls", ids::table::excelProblems, ids::table::excelFontMissing},
        {"damaged-mulrkmismatch.xls", ids::table::excelProblems, ids::table::excelSheetReadError},
        {"damaged-dimensionshuge.xls", ids::table::excelProblems, ids::table::excelSheetReadError},
        {"damaged-cutshort.xls", ids::table::excelProblems, ids::table::excelSheetReadError},
        {"damaged-endlesscontinue.xls", ids::table::excelProblems, ids::table::excelGlobalsUnreadable},
        {"damaged-hugesst.xls", ids::table::excelProblems, ids::table::excelGlobalsUnreadable},
        {"damaged-twentytokens.xls", ids::table::excelProblems, ids::table::excelGlobalsUnreadable},
        {"damaged-sectorloop.xls", ids::table::excelContainerDamaged, 0},
        {"damaged-sizepastfile.xls", ids::table::excelContainerDamaged, 0},
    };
    for (const auto& c : cases) {
        fresh();
        EXPECT_EQ(0, import(c.name)) << c.name;
        ASSERT_FALSE(shownMessages().empty()) << c.name;
        EXPECT_EQ(c.shown, shownMessages().back().id) << c.name;
        if (c.problem) {
            EXPECT_NE(std::string::npos, problemReport().find(getResString(c.problem))) << c.name << problemReport();
        }
    }
}

} // namespace

} // namespace excelfixtures_test
