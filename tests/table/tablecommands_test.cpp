// The table commands without their dialogs: sorting, filling a series,
// reformatting numbers and transposing, each one undo step.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/numbers.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tablecommands.h"
#include "table/tablegeometry.h"
#include "table/tablerecorders.h"
#include "table/tablesort.h"
#include "table/tableundo.h"
#include "tablefixture.h"
#include "tests/support/allocfail.h"

namespace {

// Stores without automatic names, so that no line is used by its name alone.
void setColumn(TableDocument* doc, int32_t column, const std::vector<const char*>& texts) {
    // A line's number is its place in the list. A null entry is skipped, so that cell is never
    // stored, which differs from storing a text of blanks.
    for (size_t l = 0; l < texts.size(); ++l)
        if (texts[l])
            putCellText(doc, static_cast<int32_t>(l), column, texts[l], static_cast<int32_t>(std::strlen(texts[l])));
}

// Joins the texts with a bar between lines, so n lines give n - 1 bars and an empty cell shows as
// nothing between two of them. A list of seven lines that ends in a bar therefore has an empty
// seventh cell.
std::string columnTexts(const TableDocument* doc, int32_t column, int32_t first, int32_t last) {
    std::string out;
    for (int32_t l = first; l <= last; ++l) out += std::string(l > first ? "|" : "") + getCellText(doc, l, column);
    return out;
}

} // namespace

// Runs each command with undo recording on. A test takes a snapshot, calls the command, checks the
// cells and passes the snapshot to expectOneUndoStep, which checks the undo list and plays the
// step back and forth.
class CommandTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        switchTableUndo(doc, 1);
    }
    // One undo step with the menu text; undo gives back the table as it was
    // (the first lines x columns with limits), redo the table (the first
    // afterLines x afterColumns) as the edit left it.
    void expectOneUndoStep(StringId menuText, const std::string& before, int32_t lines = -1, int32_t columns = -1,
                           int32_t afterLines = -1, int32_t afterColumns = -1) {
        // The list must have been emptied before the command ran, or earlier edits would be
        // counted too. An ASSERT that fails in here leaves only this helper, and the calling test
        // goes on.
        ASSERT_EQ(fake.undoList.size(), 1u);
        EXPECT_EQ(fake.undoList[0].menuText, menuText);
        // Taken before the undo, as this is the only record of what the redo has to bring back.
        // The helper ends with the edit redone, so a caller that needs the old table must undo
        // once more or build it anew.
        const std::string after = snapshot(afterLines, afterColumns);
        ASSERT_TRUE(undoTable(fake));
        EXPECT_EQ(snapshot(lines, columns), before);
        ASSERT_TRUE(redoTable(fake));
        EXPECT_EQ(snapshot(afterLines, afterColumns), after);
    }
};

TEST_F(CommandTest, SortingMovesWholeLinesAndKeepsTheRest) {
    struct Case {
        const char* name;
        int16_t ascending, byNumber;
        const char* sorted; // column 1, lines 1 to 7
        const char* tags;   // column 2 moves along
    };
    const Case cases[] = {
        // "abc" sorts as 0 by number; the empty cell goes last ascending.
        {"numbers ascending", 1, 1, "-1|abc|2x|3|7|10|", "d|c|f|a|g|e|b"},
        {"numbers descending", 0, 1, "|10|7|3|2x|abc|-1", "b|e|g|a|f|c|d"},
        {"texts ascending", 1, 0, "-1|10|2x|3|7|abc|", "d|e|f|a|g|c|b"},
        {"texts descending", 0, 0, "|abc|7|3|2x|10|-1", "b|c|g|a|f|e|d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty undo list and a rebuilt table, because the case before it
        // ends with its sort redone.
        clearFakeUndoList(fake);
        freeTableCells(doc);
        resizeTable(doc, 10, 3);
        setColumn(doc, 1, {"name", "3", nullptr, "abc", "-1", "10", "2x", "7", "   "});
        setColumn(doc, 2, {"tag", "a", "b", "c", "d", "e", "f", "g", "  "});
        doc->lineRecords[2].chosen = 0;
        const std::string before = snapshot();
        ASSERT_EQ(sortTableByColumnWith(doc, c.ascending, c.byNumber, 1), 1);
        EXPECT_EQ(columnTexts(doc, 1, 1, 7), c.sorted);
        EXPECT_EQ(columnTexts(doc, 2, 1, 7), c.tags);
        EXPECT_STREQ(getCellText(doc, 0, 1), "name");
        EXPECT_STREQ(getCellText(doc, 8, 1), "   "); // after the last used line
        EXPECT_STREQ(getCellText(doc, 8, 2), "  ");
        EXPECT_EQ(doc->lineRecords[2].chosen, 0); // line records stay
        expectOneUndoStep(ids::table::sorting, before);
    }
}

// Far more number cells than their texts made on reading can live at once:
// the sort compares every line's own text, and its undo step gives every
// text back byte for byte.
TEST_F(CommandTest, SortingManyNumberCellsKeepsEveryText) {
    constexpr int32_t kLines = 500;
    resizeTable(doc, kLines + 1, 3);
    std::vector<std::string> numbers;
    for (int32_t l = 1; l <= kLines; ++l) {
        // Shortest texts of 9 to 19 bytes (kept as numbers), every tenth a
        // spelling that is not (kept as text).
        numbers.push_back(l % 10 ? std::to_string(100000 + (l * 7919) % 100000) + ".0" + std::to_string(l % 9 + 1)
                                 : std::to_string(l) + ".000000");
        const std::string& t = numbers.back();
        putCellText(doc, l, 1, t.c_str(), static_cast<int32_t>(t.size()));
        const std::string tag = std::to_string(l);
        putCellText(doc, l, 2, tag.c_str(), static_cast<int32_t>(tag.size()));
    }
    for (int16_t byNumber : {0, 1}) {
        SCOPED_TRACE(byNumber);
        clearFakeUndoList(fake);
        const std::string before = snapshot();
        ASSERT_EQ(sortTableByColumnWith(doc, 1, byNumber, 1), 1);
        // The expected order is worked out apart from the table, from the texts as they were put
        // in. A text that came back in another spelling, such as 10 for 10.000000, would fail the
        // comparison.
        std::vector<std::string> sorted = numbers;
        if (byNumber)
            std::sort(sorted.begin(), sorted.end(),
                      [](const std::string& a, const std::string& b) { return std::stod(a) < std::stod(b); });
        else
            std::sort(sorted.begin(), sorted.end());
        for (int32_t l = 1; l <= kLines; ++l) {
            ASSERT_EQ(getCellText(doc, l, 1), sorted[static_cast<size_t>(l - 1)]) << l;
            // The tag moved along.
            const int32_t from = std::stoi(getCellText(doc, l, 2));
            ASSERT_EQ(numbers[static_cast<size_t>(from - 1)], getCellText(doc, l, 1));
        }
        expectOneUndoStep(ids::table::sorting, before);
        // expectOneUndoStep leaves the table sorted. This undo puts the lines back in their first
        // order, so that the second pass has real work to do.
        ASSERT_TRUE(undoTable(fake));
    }
}

TEST_F(CommandTest, SortingOneLineOrAColumnOutsideChangesNothing) {
    resizeTable(doc, 2, 3);
    setColumn(doc, 1, {"name", "5"});
    const std::string before = snapshot();
    EXPECT_EQ(sortTableByColumnWith(doc, 1, 1, 1), 1);
    EXPECT_EQ(snapshot(), before);
    // The columns are 0 to 2, so 3 is the first one outside. The message list is compared as a
    // whole, which also shows that the sort before gave no message.
    EXPECT_EQ(sortTableByColumnWith(doc, 1, 1, 3), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::sortColumnOutside});
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CommandTest, FillSeries) {
    struct Case {
        const char* name;
        int16_t numbers;
        double start, end, step;
        int16_t decimals, point;
        const char* texts; // lines 1 to 13
    };
    // The direction follows from start and end, not from the sign of the step: 10 to 0 by 3 gives
    // 10, 7, 4, 1 and stops before -2, while 0 to 10 by -1 counts up. The decimals are an upper
    // limit, so with two of them 1 stays 1 and is not written as 1,00. The month names use none of
    // the three numbers.
    const Case cases[] = {
        {"descending by 3", 1, 10, 0, 3, 0, 0, "10|7|4|1|keep||||||||"},
        {"step 0 is 1", 1, 0, 3, 0, 0, 0, "0|1|2|3|keep||||||||"},
        {"negative step turned", 1, 0, 10, -1, 0, 0, "0|1|2|3|4|5|6|7|8|9|10||"},
        {"decimal comma", 1, 0.5, 1, 0.25, 2, 0, "0,5|0,75|1||keep||||||||"},
        {"decimal point", 1, 0.5, 1, 0.25, 2, 1, "0.5|0.75|1||keep||||||||"},
        {"fixed up to 1e10", 1, 1e10, 1e10, 1, 0, 1, "10000000000||||keep||||||||"},
        {"months", 0, 0, 0, 0, 0, 0,
         "January|February|March|April|May|June|July|August|September|October|November|December|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFakeUndoList(fake);
        freeTableCells(doc);
        resizeTable(doc, 3, 3);
        // This cell makes the table six lines long. It survives a short series, which must not
        // clear what lies below its last value, and is overwritten by the eleven numbers and the
        // twelve months.
        setCellText(doc, 5, 2, "keep", 0);
        doc->selLine1 = 2, doc->selColumn1 = 2, doc->selLine2 = 1, doc->selColumn2 = 1;
        const std::string before = snapshot();
        ASSERT_EQ(fillSeriesWith(doc, c.numbers, c.start, c.end, c.step, c.decimals, c.point), 1);
        // Lines past the end of the table read as empty, so the same range of 13 lines serves the
        // short series and the months, which make the table grow.
        EXPECT_EQ(columnTexts(doc, 2, 1, 13), c.texts);
        expectOneUndoStep(ids::table::fillingSeries, before); // the size too
    }
}

TEST_F(CommandTest, LargeSeriesValuesAreWrittenInExponentForm) {
    resizeTable(doc, 3, 3);
    doc->selColumn1 = 1;
    // Start and end are equal, so one value is written. FillSeries has 1e10 in plain digits; 1e12
    // has to switch to an exponent and still read back as the same number.
    ASSERT_EQ(fillSeriesWith(doc, 1, 1e12, 1e12, 1, 0, 1), 1);
    const std::string text = getCellText(doc, 1, 1);
    EXPECT_NE(text.find('E'), std::string::npos) << text;
    EXPECT_DOUBLE_EQ(numberFromText(text.c_str()), 1e12);
}

TEST_F(CommandTest, AnEndlessSeriesIsRefused) {
    struct Case {
        const char* name;
        double start, end, step;
    };
    // Near 1e20 neighbouring doubles lie 16384 apart, so adding 1 changes nothing and the end is
    // never reached. From 0 to 1e6 there are 1,000,001 values, one more than the data lines below
    // the title. The product -1e308 * 10 overflows to minus infinity, which no step moves.
    const Case cases[] = {
        {"value stops changing", 1e20, 2e20, 1},
        {"beyond the lines of a table", 0, 1e6, 1},
        {"infinite start", -1e308 * 10, 0, 1},
    };
    resizeTable(doc, 3, 3);
    doc->selColumn1 = 1;
    const std::string before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages are cleared for each case so that exactly one is expected. The table is not
        // rebuilt, since a refused fill may not change it.
        clearShownMessages();
        EXPECT_EQ(fillSeriesWith(doc, 1, c.start, c.end, c.step, 0, 0), 0);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::tableTooLarge});
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(fake.undoList.empty());
        EXPECT_EQ(doc->undoDepth, 0);
    }
}

TEST_F(CommandTest, ReformatSkipsFormattedColumnsAndNonNumbers) {
    resizeTable(doc, 6, 4);
    setColumn(doc, 1, {"name", "3.14159", "2", "text 5", "1,005", "-0.5e3"});
    setColumn(doc, 2, {"fmt", "3.14159"});
    setColumn(doc, 3, {"c3", "7.777"});
    // A column with a display format of its own is left out, so its 3.14159 must come through
    // although the same text in column 1 is rewritten.
    doc->columnRecords[2].hasFormat = 1;
    std::strcpy(doc->columnRecords[2].displayFormat, "DD.MM.YYYY");
    struct Case {
        const char* name;
        int16_t decimals, round, pad, comma;
        const char* column1;
    };
    // The comma in 1,005 is read as a decimal sign. Rounding it to 1.01 needs the decimal digits
    // as written, because the nearest double lies just below 1.005 and would give 1.00. With an
    // exponent only the part before it is padded, so -0.5e3 becomes -0.50e3. In the second case
    // 3,141 shows cutting, as rounding would give 3,142.
    const Case cases[] = {
        {"round and pad", 2, 1, 1, 0, "3.14|2.00|text 5|1.01|-0.50e3"},
        {"cut, no padding, comma", 3, 0, 0, 1, "3,141|2|text 5|1,005|-0,5e3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFakeUndoList(fake);
        doc->selLine1 = doc->selLine2 = 2, doc->selColumn1 = doc->selColumn2 = 2; // one cell: the whole data area
        const std::string before = snapshot();
        ASSERT_EQ(reformatNumbersWith(doc, c.decimals, c.round, c.pad, c.comma), 1);
        EXPECT_EQ(columnTexts(doc, 1, 1, 5), c.column1);
        EXPECT_STREQ(getCellText(doc, 1, 2), "3.14159");
        EXPECT_STREQ(getCellText(doc, 0, 1), "name");
        expectOneUndoStep(ids::table::reformatting, before);
        // Takes the table back to the original texts. Otherwise the second case would cut 3.14
        // instead of 3.14159, and the selection check below would start from changed numbers.
        ASSERT_TRUE(undoTable(fake));
    }
    // A selection limits the range.
    clearFakeUndoList(fake);
    doc->selLine1 = 1, doc->selColumn1 = 3, doc->selLine2 = 1, doc->selColumn2 = 1;
    doc->selLine2 = 2;
    ASSERT_EQ(reformatNumbersWith(doc, 1, 1, 1, 0), 1);
    EXPECT_EQ(columnTexts(doc, 1, 1, 3), "3.1|2.0|text 5");
    EXPECT_STREQ(getCellText(doc, 1, 3), "7.8");
}

TEST_F(CommandTest, TransposingTwiceGivesTheTextsBack) {
    resizeTable(doc, 3, 5);
    // Cells whose line and column add up to a multiple of 4 stay empty, (0,4) and (1,3) among
    // them, so that empty cells have to change places with filled ones as well.
    for (int32_t l = 0; l < 3; ++l)
        for (int32_t c = 0; c < 5; ++c)
            if ((l + c) % 4) putCellText(doc, l, c, ("\x81" + std::to_string(l) + std::to_string(c)).c_str(), 4);
    setColumnWidth(doc, 4, 150, 0);
    doc->selLine1 = 2, doc->selColumn1 = 1, doc->selLine2 = 1, doc->selColumn2 = 3;
    ASSERT_EQ(transposeTable(doc), 1);
    ASSERT_EQ(doc->lineCount, 5);
    ASSERT_EQ(doc->columnCount, 3);
    for (int32_t l = 0; l < 3; ++l)
        for (int32_t c = 0; c < 5; ++c)
            EXPECT_EQ(getCellText(doc, c, l), (l + c) % 4 ? "\x81" + std::to_string(l) + std::to_string(c) : "");
    EXPECT_EQ(doc->selLine2, 2);
    EXPECT_EQ(doc->selColumn2, 1);
    // Twice: the same texts at the same places and the same size.
    ASSERT_EQ(transposeTable(doc), 1);
    EXPECT_EQ(doc->lineCount, 3);
    EXPECT_EQ(doc->columnCount, 5);
    for (int32_t l = 0; l < 3; ++l)
        for (int32_t c = 0; c < 5; ++c)
            EXPECT_EQ(getCellText(doc, l, c), (l + c) % 4 ? "\x81" + std::to_string(l) + std::to_string(c) : "");
}

// A transposition that runs short of memory at any of its allocations (the
// copies of long texts, the undo entries) leaves the table, its selection
// and its undo list exactly as they were, with undo recording on and off.
TEST_F(CommandTest, TransposingShortOfMemoryChangesNothing) {
    for (const int16_t undo : {1, 0}) {
        bool failedOnce = false, doneAtLast = false;
        // Lets the first allocation fail, then the second and so on, each time on a table built
        // anew, until a run meets no failure. The bound of 2000 only keeps the loop from running
        // on if that never happens.
        for (int32_t n = 1; n <= 2000 && !doneAtLast; ++n) {
            SCOPED_TRACE("undo " + std::to_string(undo) + ", allocation " + std::to_string(n));
            clearFakeUndoList(fake);
            freeTableCells(doc);
            switchTableUndo(doc, undo);
            ASSERT_EQ(resizeTable(doc, 3, 6), 1);
            for (int32_t l = 0; l < 3; ++l)
                for (int32_t c = 0; c < 6; ++c) {
                    // Texts of 16 bytes and more have blocks of their own.
                    const std::string text = (l + c) % 2 ? "a text longer than a page unit " + std::to_string(l * 6 + c)
                                                         : std::to_string(l * 6 + c);
                    putCellText(doc, l, c, text.c_str(), static_cast<int32_t>(text.size()));
                }
            setColumnWidth(doc, 5, 150, 0);
            doc->lineRecords[1].chosen = 0;
            doc->selLine1 = 1, doc->selColumn1 = 2, doc->selLine2 = 2, doc->selColumn2 = 4;
            // Building the table may have set the modified flag. It is cleared here so that the
            // check after a failure speaks only of the transposition.
            doc->flags &= static_cast<uint8_t>(~tableflag::modified);
            const std::string before = snapshot();
            failAllocation(n);
            const int16_t done = transposeTable(doc);
            // The result is read and the failure switched off before anything else, as the
            // snapshots and checks below allocate memory themselves.
            const bool failed = allocationFailed();
            failAllocation(0);
            doneAtLast = !failed;
            if (done) {
                EXPECT_EQ(doc->lineCount, 6);
                EXPECT_EQ(doc->columnCount, 3);
                EXPECT_STREQ(getCellText(doc, 5, 2), "a text longer than a page unit 17");
                EXPECT_STREQ(getCellText(doc, 4, 2), "16");
                continue;
            }
            failedOnce = true;
            EXPECT_TRUE(failed);
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(std::vector<int32_t>({doc->selLine1, doc->selColumn1, doc->selLine2, doc->selColumn2}),
                      std::vector<int32_t>({1, 2, 2, 4}));
            EXPECT_EQ(doc->flags & tableflag::modified, 0);
            EXPECT_TRUE(fake.undoList.empty());
            EXPECT_EQ(doc->undoEntries.count, 0) << "nothing left gathered for the next step";
        }
        // Without these two the test could pass without having tried anything: at least one
        // failure must have stopped a transposition, and the loop must have ended by a clean run
        // and not by its bound.
        EXPECT_TRUE(failedOnce);
        EXPECT_TRUE(doneAtLast);
    }
    switchTableUndo(doc, 1);
}

TEST_F(CommandTest, UndoingATransposeRestoresTheExactSize) {
    struct Case {
        const char* name;
        int32_t lines, columns;
    };
    // In the wide and tall shapes one direction grows while the other shrinks, so undo has to add
    // and drop both lines and columns. The square keeps its size, and the single cell is left
    // empty by the fill rule below.
    const Case cases[] = {
        {"wide", 3, 5}, {"tall", 6, 2}, {"one line", 1, 4}, {"square", 4, 4}, {"one cell", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFakeUndoList(fake);
        freeTableCells(doc);
        ASSERT_EQ(resizeTable(doc, c.lines, c.columns), 1);
        for (int32_t l = 0; l < c.lines; ++l)
            for (int32_t k = 0; k < c.columns; ++k)
                if ((l + k) % 3) {
                    const std::string text = "\x94" + std::to_string(l) + "," + std::to_string(k);
                    putCellText(doc, l, k, text.c_str(), static_cast<int32_t>(text.size()));
                }
        // The last column and the last line get sizes of their own, since their records are the
        // first to go when that direction shrinks. Undo has to bring these sizes back, not the
        // defaults.
        setColumnWidth(doc, c.columns - 1, 150, 0);
        setLineHeight(doc, c.lines - 1, 45, 0);
        doc->lineRecords[0].chosen = 0;
        const std::string before = snapshot();
        ASSERT_EQ(transposeTable(doc), 1);
        EXPECT_EQ(doc->lineCount, c.columns);
        EXPECT_EQ(doc->columnCount, c.lines);
        // The whole table, its size included, both ways.
        expectOneUndoStep(ids::table::columnWidth, before);
        EXPECT_EQ(doc->lineCount, c.columns);
        EXPECT_EQ(doc->columnCount, c.lines);
        ASSERT_TRUE(undoTable(fake));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(doc->lineCount, c.lines);
        EXPECT_EQ(doc->columnCount, c.columns);
    }
}

TEST_F(CommandTest, UndoingASizeRecordKeepsTheCellsItDrops) {
    // A size record replayed over a larger table records the cells it
    // drops, so that the redo brings them back.
    resizeTable(doc, 2, 2);
    beginTableEdit(doc);
    // The size must be recorded while the table is still 2 x 2, because that is the size undo goes
    // back to.
    ASSERT_EQ(recordTableSize(doc), 1);
    resizeTable(doc, 4, 3);
    // The three cells lie outside 2 x 2 in different ways: (3,2) by line and column, (1,2) only to
    // the right and (3,0) only below. Undo drops them all, and the redo has to restore each.
    putCellText(doc, 3, 2, "far", 3);
    putCellText(doc, 1, 2, "right", 5);
    putCellText(doc, 3, 0, "low", 3);
    endTableEdit(doc, ids::table::columnWidth);
    const std::string after = snapshot();
    ASSERT_TRUE(undoTable(fake));
    EXPECT_EQ(doc->lineCount, 2);
    EXPECT_EQ(doc->columnCount, 2);
    ASSERT_TRUE(redoTable(fake));
    EXPECT_EQ(snapshot(), after);
}
