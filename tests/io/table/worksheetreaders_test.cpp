// The dBASE, DIF, Lotus and KPTS readers on their fixture files, written by
// tests/fixtures/io/table/makeworksheets.py: the cells they give, where they
// land, and damaged files, which keep the cells read before the damage.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/table/importedcells.h"
#include "io/table/importreaders.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/support/messagebox_double.h"

namespace worksheetreaders_test {

namespace {

// Each test calls a reader on one or more files and checks its return value along with the
// messages shown or the cell texts left in the table. The reader takes its place from the
// selection that cursorAt sets, except for KPTS, whose cells carry their own positions. A return
// of 1 goes with a completed read, even one that showed a notice; 0 goes with a refusal, damage or
// a stop by the user. ReaderTest supplies a new document and an empty message list per test, so a
// test that reads several files clears cells and messages itself where leftovers would blur the
// result.
std::string fixture(const char* name) { return std::string(QAVO_FIXTURES) + "/io/table/" + name; }

struct ReaderTest : ::testing::Test {
    TableDocument* doc = nullptr;
    // Saved while the fixture object is constructed, which is before SetUp overwrites the global
    // preference. Saving it after that assignment would keep false and leak it into later tests.
    bool autoNaming = tablePreferences.autoNaming;
    void SetUp() override {
        // The cells alone: no automatic line and column names.
        tablePreferences.autoNaming = false;
        doc = newTableDocument();
        clearShownMessages();
        setMessageAnswer(0);
    }
    // GoogleTest runs this after a failed ASSERT as well, so the global preference is restored and
    // the document freed on that path too.
    void TearDown() override {
        deleteTableDocument(doc);
        tablePreferences.autoNaming = autoNaming;
    }
    // Both ends of the selection are set, which makes it a single cell.
    void cursorAt(int32_t line, int32_t column) {
        doc->selLine1 = doc->selLine2 = line;
        doc->selColumn1 = doc->selColumn2 = column;
    }
    std::string cell(int32_t line, int32_t column) const { return getCellText(doc, line, column); }
    // Every filled cell as "line,column=text", line by line.
    std::vector<std::string> filled() const {
        std::vector<std::string> out;
        for (int32_t l = 0; l < doc->lineCount; ++l)
            for (int32_t c = 0; c < doc->columnCount; ++c)
                if (*getCellText(doc, l, c))
                    out.push_back(std::to_string(l) + "," + std::to_string(c) + "=" + getCellText(doc, l, c));
        return out;
    }
};

// --- dBASE ----------------------------------------------------------------

TEST_F(ReaderTest, DbaseTitlesRecordsDatesAndBlanks) {
    cursorAt(1, 1);
    ASSERT_EQ(1, readDbaseFile(doc, fixture("people.dbf").c_str(), nullptr, 0, 0, 0));
    EXPECT_TRUE(shownMessages().empty());
    // The deleted second record leaves no line; the u umlaut (Windows 0xFC)
    // becomes code page 850 0x81; numbers keep their leading blanks; the
    // slash is doubled; the empty date is an empty cell.
    const std::vector<std::string> expected = {
        "0,1=NAME",       "0,2=BORN",   "0,3=SCORE",     "1,1=M\x81ller  ",
        "1,2=15.03.1999", "1,3=  12.5", "2,1=a//b     ", "2,3=    -3",
    };
    EXPECT_EQ(expected, filled());
}

TEST_F(ReaderTest, DbaseVersionsWithMemoAreReadWithoutTheMemo) {
    // Both files are read at the same place without clearing the table, so the second must
    // overwrite the first: cell (1,2) changes from 31.12.1985 to 01.10.2010.
    for (const char* name : {"memo83.dbf", "memo8b.dbf"}) {
        cursorAt(1, 1);
        clearShownMessages();
        ASSERT_EQ(1, readDbaseFile(doc, fixture(name).c_str(), nullptr, 0, 0, 0)) << name;
        EXPECT_EQ(std::vector<StringId>{ids::table::dbaseMemoLeftOut}, shownMessageIds()) << name;
        EXPECT_EQ("NAME", cell(0, 1));
        EXPECT_EQ("BORN", cell(0, 2)) << "the memo field takes no column";
        // Index 5 is the character after "memo8", so '3' picks memo83.dbf and 'b' memo8b.dbf.
        EXPECT_EQ(name[5] == '3' ? "31.12.1985" : "01.10.2010", cell(1, 2)) << name;
    }
}

TEST_F(ReaderTest, DbaseRefusalsLeaveTheTableUnchanged) {
    struct Case {
        const char* name;
        StringId message;
    };
    const Case cases[] = {
        {"version04.dbf", ids::table::dbaseWrongVersion},
        {"fewfields.dbf", ids::table::dbaseFieldsMissing},
        {"no such file.dbf", ids::graph::fileCannotOpen},
    };
    for (const Case& c : cases) {
        // The text stands exactly where the first record would land, and filled() is compared as a
        // whole. A title or record written before the refusal would therefore show up.
        setCellText(doc, 1, 1, "kept", 0);
        cursorAt(1, 1);
        clearShownMessages();
        EXPECT_EQ(0, readDbaseFile(doc, fixture(c.name).c_str(), nullptr, 0, 0, 0)) << c.name;
        EXPECT_EQ(std::vector<StringId>{c.message}, shownMessageIds()) << c.name;
        EXPECT_EQ(std::vector<std::string>{"1,1=kept"}, filled()) << c.name;
        // Stops the test before element 0 of an empty message list is read on the next line.
        ASSERT_FALSE(shownMessages().empty());
        EXPECT_EQ(fixture(c.name), shownMessages()[0].args.at(0)) << "the message names the file";
    }
}

TEST_F(ReaderTest, DbaseDamageKeepsTheRecordsReadBefore) {
    for (const char* name : {"manyrecords.dbf", "truncated.dbf"}) {
        // Without this the date checked below could be left over from the first file and hide a
        // reader that dropped its records.
        freeTableCells(doc);
        cursorAt(1, 1);
        clearShownMessages();
        EXPECT_EQ(0, readDbaseFile(doc, fixture(name).c_str(), nullptr, 0, 0, 0)) << name;
        EXPECT_EQ(std::vector<StringId>{ids::graph::fileDamaged}, shownMessageIds()) << name;
        EXPECT_EQ("15.03.1999", cell(1, 2)) << name;
        EXPECT_LE(doc->lineCount, 4) << name << ": a header's record count grows nothing by itself";
    }
}

// The table that python3-dbf wrote (Debian's package, not our writer).
TEST_F(ReaderTest, DbaseWrittenByAnotherProgram) {
    cursorAt(1, 1);
    ASSERT_EQ(1, readDbaseFile(doc, fixture("pydbf.dbf").c_str(), nullptr, 0, 0, 0));
    // The padding shows that slashes are doubled after the field is cut out: the name field is 12
    // bytes wide, and A/B with its 9 blanks becomes 13 characters. The third record has no entry
    // for column 2 because its date is empty.
    const std::vector<std::string> expected = {
        "0,1=CITY",         "0,2=FOUNDED",    "0,3=PEOPLE",    "1,1=Z\x81rich      ", "1,2=01.05.1218", "1,3=   421878",
        "2,1=Bern        ", "2,2=01.01.1191", "2,3=   133883", "3,1=A//B         ",   "3,3=      -12",
    };
    EXPECT_EQ(expected, filled());
}

// Tables that python3-dbf wrote in three code pages, marked by their
// language driver byte (makecodepages.py): each comes in as code page 850.
TEST_F(ReaderTest, DbaseTextsComeFromTheirCodePage) {
    struct Case {
        const char* name;
        std::string first; // the first record's name, before its padding
        bool replaced;     // a character that code page 850 lacks became '?'
    };
    // These are code page 850 bytes. The literal is split because a hex escape takes in every hex
    // digit that follows, so "\xe1e" would be read as one escape.
    const std::string letters = "Gr\x94\xe1"
                                "e \x84\x94\x81\xe1\x82 \xe6 ";
    const Case cases[] = {
        {"codepage437.dbf", letters + "\xbe ?", true},     // yen sign, alpha
        {"codepage850.dbf", letters + "\x9d \xb5", false}, // O slash, A acute
        // The euro sign has the place the Windows conversion gives it.
        {"codepage1252.dbf", letters + "\x9d \xb3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freeTableCells(doc);
        cursorAt(1, 1);
        clearShownMessages();
        ASSERT_EQ(1, readDbaseFile(doc, fixture(c.name).c_str(), nullptr, 0, 0, 0));
        // A replaced character brings a notice but does not fail the read, which still returned 1
        // above.
        EXPECT_EQ(shownMessageIds(),
                  c.replaced ? std::vector<StringId>{ids::table::charactersReplaced} : std::vector<StringId>{});
        // The field is 24 wide and each character becomes one byte. For codepage437.dbf that is 14
        // bytes of letters plus 3 more, so 7 blanks follow.
        EXPECT_EQ(c.first + std::string(24 - c.first.size(), ' '), cell(1, 1));
        EXPECT_EQ("15.03.1999", cell(1, 2));
        EXPECT_EQ("Ma\xe1" + std::string(21, ' '), cell(2, 1));
        EXPECT_EQ("", cell(2, 2)) << "an empty date is an empty cell";
        EXPECT_EQ("   -3.00", cell(2, 3));
    }
}

// --- DIF ------------------------------------------------------------------

TEST_F(ReaderTest, DifCellsNaErrorQuotesAndSlashes) {
    cursorAt(2, 2);
    ASSERT_EQ(1, readDifFile(doc, fixture("series.dif").c_str(), nullptr, 0, 0, 0));
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ("1", cell(2, 2));
    EXPECT_EQ("2.5", cell(2, 3));
    EXPECT_EQ("a//b", cell(2, 4));
    EXPECT_EQ(" ", cell(3, 3)) << "NA is one blank";
    EXPECT_EQ("say \"hi\"", cell(3, 4));
    EXPECT_EQ("?", cell(4, 3)) << "ERROR";
    EXPECT_EQ("x", cell(4, 4));
    EXPECT_EQ(5, doc->lineCount) << "the header's tuples size the table";
}

TEST_F(ReaderTest, DifTitleAtTheTopLeftMovesToLineAndColumnZero) {
    // The text in the first place moves the whole table up and left by one: 0.75, in the third
    // tuple and second vector, lands at (2,1) and not at (3,2). This happens with the cursor at
    // (1,1); the last read below starts at (3,2) and leaves 0.75 unshifted at (5,3).
    cursorAt(1, 1);
    ASSERT_EQ(1, readDifFile(doc, fixture("titled.dif").c_str(), nullptr, 0, 0, 0));
    const std::vector<std::string> expected = {"0,0=Time", "0,1=Volt", "1,0=1", "1,1=0.5", "2,0=2", "2,1=0.75"};
    EXPECT_EQ(expected, filled());
    // A text after a number in the first tuple is no title.
    freeTableCells(doc);
    cursorAt(1, 1);
    ASSERT_EQ(1, readDifFile(doc, fixture("series.dif").c_str(), nullptr, 0, 0, 0));
    EXPECT_EQ("a//b", cell(1, 3));
    EXPECT_EQ("", cell(0, 0));
    // Elsewhere the text is a cell like any other.
    freeTableCells(doc);
    cursorAt(3, 2);
    ASSERT_EQ(1, readDifFile(doc, fixture("titled.dif").c_str(), nullptr, 0, 0, 0));
    EXPECT_EQ("Time", cell(3, 2));
    EXPECT_EQ("0.75", cell(5, 3));
}

TEST_F(ReaderTest, DifRefusalsAndDamage) {
    setCellText(doc, 1, 1, "kept", 0);
    cursorAt(1, 1);
    EXPECT_EQ(0, readDifFile(doc, fixture("notable.dif").c_str(), nullptr, 0, 0, 0));
    EXPECT_EQ(std::vector<StringId>{ids::table::difNotTable}, shownMessageIds());
    EXPECT_EQ(std::vector<std::string>{"1,1=kept"}, filled());

    // A header claiming 10^9 vectors and tuples: the table grows only as far
    // as the file could fill it.
    clearShownMessages();
    cursorAt(1, 1);
    EXPECT_EQ(1, readDifFile(doc, fixture("hugeheader.dif").c_str(), nullptr, 0, 0, 0));
    // The table was not cleared after the refusal above, so this also shows that the read replaced
    // the "kept" text in this cell.
    EXPECT_EQ("7", cell(1, 1));
    EXPECT_LT(doc->lineCount, 100);
    EXPECT_LT(doc->columnCount, 100);

    // The end of the file without EOD ends the data.
    freeTableCells(doc);
    cursorAt(1, 1);
    // A missing EOD still counts as success, unlike the truncated dBASE file, which returns 0 with
    // a damage message.
    EXPECT_EQ(1, readDifFile(doc, fixture("noend.dif").c_str(), nullptr, 0, 0, 0));
    EXPECT_EQ("3", cell(2, 1));
}

TEST_F(ReaderTest, DifSamplingWithMinimaAndMaxima) {
    // 8 tuples of one number (10 to 17) and step 3: tuple 0 alone, then the
    // blocks that tuples 3 and 6 close, then tuple 7 left at the end.
    const char* path = "/tmp/qavo-io-table-sampling.dif";
    std::FILE* f = std::fopen(path, "wb");
    ASSERT_TRUE(f);
    std::fputs("TABLE\n0,1\n\"\"\nVECTORS\n0,1\n\"\"\nTUPLES\n0,8\n\"\"\nDATA\n0,0\n\"\"\n", f);
    // Every tuple opens with a BOT entry, followed by its one number: the value stands after the
    // comma and V on the line below.
    for (int k = 0; k < 8; ++k) std::fprintf(f, "-1,0\nBOT\n0,%d\nV\n", 10 + k);
    std::fputs("-1,0\nEOD\n", f);
    // Closing flushes the buffered text; the reader opens the file by its path and could otherwise
    // find it incomplete.
    std::fclose(f);
    ImportOptions options;
    options.options = importopt::everyNthLine | importopt::blockMinMax;
    options.lineStep = 3;
    cursorAt(1, 1);
    ASSERT_EQ(1, readDifFile(doc, path, &options, 0, 0, 0));
    // Pairs: tuple 0 (10), tuples 1-3 (11..13), 4-6 (14..16), and the
    // unfinished block of tuple 7 (17).
    const std::vector<std::string> expected = {"1,1=10", "2,1=10", "3,1=11", "4,1=13",
                                               "5,1=14", "6,1=16", "7,1=17", "8,1=17"};
    EXPECT_EQ(expected, filled());
    std::remove(path);
}

// --- Lotus ----------------------------------------------------------------

TEST_F(ReaderTest, Wk1CellsLandOffsetByTheCursor) {
    cursorAt(1, 1);
    ASSERT_EQ(1, readLotusFile(doc, fixture("cells.wk1").c_str(), nullptr, 0, 0, 0));
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ("-7", cell(4, 3)) << "integer at column 2, row 3";
    EXPECT_EQ("2.25", cell(1, 1));
    EXPECT_EQ("Total", cell(1, 2)) << "the apostrophe prefix goes";
    EXPECT_EQ("a//b \x82", cell(2, 2)) << "'^' goes, '/' doubled, e acute to code page 850";
    EXPECT_EQ("0.001", cell(2, 1)) << "a formula gives its result";
    EXPECT_EQ("note", cell(1, 5)) << "record 773 in both layouts";
    EXPECT_EQ("", cell(6, 6)) << "WK3 records are passed over in WK1";
    EXPECT_EQ("", cell(6, 7));
}

TEST_F(ReaderTest, Wk3PackedAndExtendedNumbers) {
    cursorAt(1, 1);
    ImportOptions options;
    // The cursor is at (1,1) as in the WK1 test, yet with this option the sheet's first cell goes
    // to (0,0).
    options.options = importopt::detectTitles; // the sheet's first row and column at line and column 0
    ASSERT_EQ(1, readLotusFile(doc, fixture("cells.wk3").c_str(), &options, 0, 0, 0));
    const std::vector<std::string> expected = {
        "0,0=Total", "1,0=0", "1,1=0", "2,0=34", "2,1=-0.375", "3,0=1.5", "3,1=1234", "4,0=-10000",
    };
    EXPECT_EQ(expected, filled()) << "WK1 records are passed over in WK3";
}

TEST_F(ReaderTest, LotusRecordsShorterThanTheirFieldsOrPastTheEnd) {
    for (const char* name : {"shortrecord.wk1", "pastend.wk1"}) {
        // Clearing between the files makes sure that the "5" checked below comes from the file
        // just read.
        freeTableCells(doc);
        cursorAt(1, 1);
        clearShownMessages();
        EXPECT_EQ(0, readLotusFile(doc, fixture(name).c_str(), nullptr, 0, 0, 0)) << name;
        EXPECT_EQ(std::vector<StringId>{ids::graph::fileDamaged}, shownMessageIds()) << name;
        EXPECT_EQ("5", cell(1, 1)) << name << ": the cell before the damage stays";
    }
}

TEST_F(ReaderTest, LongLabelsAskOnceAndAreCut) {
    cursorAt(1, 1);
    setMessageAnswer(0); // stop
    EXPECT_EQ(0, readLotusFile(doc, fixture("longlabel.wk1").c_str(), nullptr, 0, 0, 0));
    // Comparing the whole list also proves that the question came up once and that stopping added
    // no damage message.
    EXPECT_EQ(std::vector<StringId>{ids::table::labelTooLongAsk}, shownMessageIds());
    EXPECT_EQ("", cell(1, 1));
    setMessageAnswer(1); // go on
    EXPECT_EQ(1, readLotusFile(doc, fixture("longlabel.wk1").c_str(), nullptr, 0, 0, 0));
    // The cut leaves 255 characters of the label itself.
    EXPECT_EQ(std::string(255, 'x'), cell(1, 1));
}

// --- KPTS -----------------------------------------------------------------

TEST_F(ReaderTest, KptsCellsAtTheirOwnPlace) {
    cursorAt(5, 5); // not used
    // This reader takes no import options, hence one argument fewer than the other three.
    ASSERT_EQ(1, readKptsFile(doc, fixture("cells.lss").c_str(), 0, 0, 0));
    EXPECT_TRUE(shownMessages().empty());
    const std::vector<std::string> expected = {"0,0=a//b", "0,1=0.125", "0,2=42", "2,3=last"};
    EXPECT_EQ(expected, filled()) << "the slash doubled as every import does";
}

TEST_F(ReaderTest, KptsRefusalsAndShortRecords) {
    setCellText(doc, 3, 3, "kept", 0);
    EXPECT_EQ(0, readKptsFile(doc, fixture("version999.lss").c_str(), 0, 0, 0));
    EXPECT_EQ(std::vector<StringId>{ids::graph::fileDamaged}, shownMessageIds());
    EXPECT_EQ(std::vector<std::string>{"3,3=kept"}, filled());
    clearShownMessages();
    EXPECT_EQ(0, readKptsFile(doc, fixture("shortrecord.lss").c_str(), 0, 0, 0));
    EXPECT_EQ(std::vector<StringId>{ids::graph::fileDamaged}, shownMessageIds());
    // The file's own first text is "kept" too. It is told apart from the cell set by hand by its
    // place, (0,0) against (3,3).
    EXPECT_EQ("kept", cell(0, 0)) << "the record before the short one";
}

} // namespace

namespace {

TEST_F(ReaderTest, DifNumbersWithOwnCharactersAndLinkFormulas) {
    const char* path = "/tmp/qavo-io-table-link.dif";
    std::FILE* f = std::fopen(path, "wb");
    ASSERT_TRUE(f);
    std::fputs("TABLE\n0,1\n\"\"\nVECTORS\n0,2\n\"\"\nTUPLES\n0,1\n\"\"\nDATA\n0,0\n\"\"\n"
               "-1,0\nBOT\n0,1.234.567,5\nV\n0,12.5\nV\n-1,0\nEOD\n",
               f);
    std::fclose(f);
    ImportOptions options;
    options.kind = ImportKind::dif;
    options.options = importopt::ownNumberChars | importopt::linkFormulas;
    // The two characters swap their usual roles: "1.234.567,5" loses both points and its comma
    // becomes a point, giving 1234567.5. In "12.5" the point does not separate a group; dropping
    // it regardless would give 125.
    options.thousandsChar = '.';
    options.decimalChar = ',';
    setCellText(doc, 0, 2, "", 0);
    cursorAt(1, 1);
    ASSERT_EQ(1, readDifFile(doc, path, &options, 0, 0, 0));
    EXPECT_EQ("1234567.5", cell(1, 1));
    EXPECT_EQ("12.5", cell(1, 2)) << "no grouping: the '.' stays";
    // The formulas are stored per table column, so entries 1 and 2 belong to the two columns just
    // filled. Each names the file and a number counted from 1.
    EXPECT_EQ("LINK(\"" + std::string(path) + "\",1)", doc->columnRecords[1].formula);
    EXPECT_EQ("LINK(\"" + std::string(path) + "\",2)", doc->columnRecords[2].formula);
    std::remove(path);
}

} // namespace

} // namespace worksheetreaders_test
