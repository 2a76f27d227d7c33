// Cells: reading and storing at the edges, automatic sizing and naming, the
// used area.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resources/stringids.h"
#include "table/cellmeasure.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tablegeometry.h"
#include "table/tableprefs.h"
#include "tablefixture.h"

TEST_F(TableTest, CellsOutsideTheTableReadEmpty) {
    resizeTable(doc, 3, 3);
    putCellText(doc, 2, 2, "x", 1);
    const int32_t outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {1, 1}, {-1000000, 2}, {2, 1000000}};
    for (const auto& cell : outside) {
        SCOPED_TRACE(std::to_string(cell[0]) + "," + std::to_string(cell[1]));
        const char* text = getCellText(doc, cell[0], cell[1]);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "");
    }
    EXPECT_STREQ(getCellText(doc, 2, 2), "x");
}

TEST_F(TableTest, PutCellTextAtTheEdges) {
    struct Case {
        int32_t line, column;
        bool stored;
    } cases[] = {
        {0, 0, true},
        {kMaxTableLines - 1, 0, true},
        {0, kMaxTableColumns - 1, true},
        {kMaxTableLines, 0, false},
        {0, kMaxTableColumns, false},
        {-1, 0, false}, // a negative index never writes before the table
        {0, -1, false},
        {-5, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + "," + std::to_string(c.column));
        char* text = putCellText(doc, c.line, c.column, "abc", 3);
        EXPECT_EQ(text != nullptr, c.stored);
        if (c.stored) {
            EXPECT_STREQ(getCellText(doc, c.line, c.column), "abc");
        }
    }
    EXPECT_EQ(doc->lineCount, kMaxTableLines);
    EXPECT_EQ(doc->columnCount, kMaxTableColumns);
}

// A cell far beyond the table grows it in one step: every new line and
// column has its default record, with its edge where growing one line or
// column at a time would put it, after a column and a line of other sizes.
TEST_F(TableTest, ACellFarBeyondTheTableGivesEveryNewLineAndColumnItsDefaultRecord) {
    resizeTable(doc, 3, 3);
    setColumnWidth(doc, 2, 3 * doc->defaultColumnWidth, 0);
    setLineHeight(doc, 2, 2 * doc->defaultLineHeight, 0);
    constexpr int32_t kFar = 200000;
    ASSERT_EQ(setCellText(doc, kFar, kFar, "Maß ±1", 0), 1);
    EXPECT_STREQ(getCellText(doc, kFar, kFar), "Maß ±1");
    ASSERT_EQ(doc->columnCount, kFar + 1);
    ASSERT_EQ(doc->lineCount, kFar + 1);
    EXPECT_EQ(doc->columnRecords[2].rightEdge - doc->columnRecords[1].rightEdge, 3 * doc->defaultColumnWidth);
    for (int32_t k : {3, 4, kFar / 2, kFar - 1}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(doc->columnRecords[k].rightEdge - doc->columnRecords[2].rightEdge, (k - 2) * doc->defaultColumnWidth);
        EXPECT_EQ(doc->columnRecords[k].formulaDecimals, 2);
        EXPECT_TRUE(doc->columnRecords[k].formula.empty());
        EXPECT_EQ(doc->lineRecords[k].bottomEdge - doc->lineRecords[2].bottomEdge, (k - 2) * doc->defaultLineHeight);
        EXPECT_EQ(doc->lineRecords[k].chosen, 1);
        EXPECT_STREQ(getCellText(doc, k, k), "");
    }
}

TEST_F(TableTest, IndicesAtTheLargestValuesAreRefusedWithoutOverflow) {
    resizeTable(doc, 3, 3);
    const int32_t beyond[][2] = {{INT32_MAX, 0},     {0, INT32_MAX},      {INT32_MAX, INT32_MAX},
                                 {INT32_MAX - 1, 1}, {kMaxTableLines, 1}, {1, kMaxTableColumns}};
    for (const auto& cell : beyond) {
        SCOPED_TRACE(std::to_string(cell[0]) + "," + std::to_string(cell[1]));
        clearShownMessages();
        EXPECT_EQ(putCellText(doc, cell[0], cell[1], "abc", 3), nullptr);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::tableTooLarge});
        // Storing records nothing for a cell that cannot exist.
        beginTableEdit(doc);
        EXPECT_EQ(setCellText(doc, cell[0], cell[1], "x", 1), 0);
        EXPECT_EQ(doc->undoEntries.count, 0);
        endTableEdit(doc, ids::table::cellText);
        EXPECT_EQ(doc->lineCount, 3);
        EXPECT_EQ(doc->columnCount, 3);
        for (const CellColumn& column : doc->cells) EXPECT_EQ(countFilledCells(column), 0);
    }
    EXPECT_TRUE(fake.undoList.empty());
    // A length whose closing NUL passes 2^31 - 1 is refused before a byte is read.
    clearShownMessages();
    EXPECT_EQ(putCellText(doc, 1, 1, "x", INT32_MAX), nullptr);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::outOfMemory});
    EXPECT_STREQ(getCellText(doc, 1, 1), "");
}

TEST_F(TableTest, PutCellTextCopiesExactlyTheLengthAndEmpties) {
    EXPECT_STREQ(putCellText(doc, 1, 1, "12.5xyz", 4), "12.5");
    EXPECT_STREQ(getCellText(doc, 1, 1), "12.5");
    EXPECT_EQ(putCellText(doc, 1, 1, "ignored", 0), nullptr);
    EXPECT_STREQ(getCellText(doc, 1, 1), "");
    EXPECT_EQ(putCellText(doc, 1, 1, "ignored", -3), nullptr);
    // Emptying a cell outside the table grows it, as storing does.
    EXPECT_EQ(putCellText(doc, 4, 2, nullptr, 0), nullptr);
    EXPECT_EQ(doc->lineCount, 5);
    EXPECT_EQ(doc->columnCount, 3);
}

TEST_F(TableTest, StoreRefusesNegativeIndices) {
    resizeTable(doc, 2, 2);
    beginTableEdit(doc);
    EXPECT_EQ(setCellText(doc, -1, 1, "x", 0), 0);
    EXPECT_EQ(setCellText(doc, 1, -1, "", 0), 0);
    EXPECT_EQ(clearCell(doc, -1, -1), 0);
    endTableEdit(doc, ids::table::cellText);
    EXPECT_EQ(doc->undoEntries.count, 0);
    EXPECT_TRUE(fake.undoList.empty());
    EXPECT_EQ(doc->lineCount, 2);
}

TEST_F(TableTest, StoringNamesTheLineAndTheColumn) {
    resizeTable(doc, 2, 2);
    ASSERT_EQ(setCellText(doc, 3, 2, "12.5", 1), 1);
    EXPECT_STREQ(getCellText(doc, 3, 0), "Line 3");
    EXPECT_STREQ(getCellText(doc, 0, 2), "Column 2");
    EXPECT_EQ(doc->lineCount, 4);
    EXPECT_EQ(doc->columnCount, 3);
    // Existing names stay; names themselves name nothing.
    setCellText(doc, 0, 2, "Height", 0);
    setCellText(doc, 3, 2, "13", 0);
    EXPECT_STREQ(getCellText(doc, 0, 2), "Height");
    ASSERT_EQ(setCellText(doc, 0, 5, "Name", 0), 1);
    ASSERT_EQ(setCellText(doc, 6, 0, "Name", 0), 1);
    EXPECT_STREQ(getCellText(doc, 0, 0), "");
    EXPECT_STREQ(getCellText(doc, 6, 5), "");
    // Emptying a cell names nothing.
    clearCell(doc, 5, 4);
    EXPECT_STREQ(getCellText(doc, 5, 0), "");
    EXPECT_STREQ(getCellText(doc, 0, 4), "");
}

TEST_F(TableTest, NamingFollowsThePreferenceAndColumnZeroFormula) {
    tablePreferences.autoNaming = 0;
    setCellText(doc, 2, 2, "1", 0);
    EXPECT_STREQ(getCellText(doc, 2, 0), "");
    EXPECT_STREQ(getCellText(doc, 0, 2), "");

    tablePreferences.autoNaming = 1;
    doc->columnRecords[0].formula = "LINK(\"a.csv\",1)";
    doc->columnRecords[0].formulaMarks = kFormulaMark;
    setCellText(doc, 3, 1, "1", 0);
    EXPECT_STREQ(getCellText(doc, 3, 0), ""); // column 0 is computed
    EXPECT_STREQ(getCellText(doc, 0, 1), "Column 1");
    doc->columnRecords[0].formulaMarks = 0; // a formula without its mark does not count
    setCellText(doc, 4, 1, "1", 0);
    EXPECT_STREQ(getCellText(doc, 4, 0), "Line 4");
}

TEST_F(TableTest, ColumnsGrowToTheirTextsButNeverShrink) {
    resizeTable(doc, 3, 3);
    tablePreferences.autoNaming = 0;
    setCellText(doc, 1, 1, "12345678901234567890", 0); // 140 + 5
    EXPECT_EQ(columnWidth(doc, 1), 145);
    EXPECT_EQ(doc->columnRecords[2].rightEdge, 60 + 145 + 60);
    setCellText(doc, 1, 1, "1", 0);
    EXPECT_EQ(columnWidth(doc, 1), 145);
    setCellText(doc, 2, 2, "12", 0); // below the minimum width
    EXPECT_EQ(columnWidth(doc, 2), 60);
}

TEST_F(TableTest, LinesGrowAndShrinkBackToTheirTallestText) {
    resizeTable(doc, 3, 3);
    tablePreferences.autoNaming = 0;
    setCellText(doc, 1, 1, "a\nb\nc", 1); // rich: 3 x 14 + 1 + 4
    EXPECT_EQ(lineHeight(doc, 1), 47);
    setCellText(doc, 1, 2, "x\ny", 1); // shorter: the line keeps its tallest
    EXPECT_EQ(lineHeight(doc, 1), 47);
    setCellText(doc, 1, 1, "plain", 1);
    EXPECT_EQ(lineHeight(doc, 1), 33); // 2 x 14 + 1 + 4
    clearCell(doc, 1, 2);
    EXPECT_EQ(lineHeight(doc, 1), 20);
    EXPECT_EQ(doc->lineRecords[2].bottomEdge, 60);
    EXPECT_GT(fake.scrollUpdates, 0);
}

TEST_F(TableTest, WidthsAndHeightsKeepTheEdgesWithin32Bits) {
    resizeTable(doc, 4, 4);
    const std::string before = snapshot();
    // Widths and heights that would carry an edge past 2^31 - 1 or below 0
    // change nothing.
    for (int32_t size : {INT32_MAX, INT32_MAX - 50, -1, INT32_MIN}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(setColumnWidth(doc, 1, size, 0), 0);
        setLineHeight(doc, 1, size, 0);
        EXPECT_EQ(snapshot(), before);
    }
    // The widest the last column can be; the table then cannot grow by a
    // column or a line whose default size would pass the limit.
    const int32_t widest = INT32_MAX - doc->columnRecords[2].rightEdge;
    EXPECT_EQ(setColumnWidth(doc, 3, widest, 0), 1);
    EXPECT_EQ(doc->columnRecords[3].rightEdge, INT32_MAX);
    EXPECT_EQ(columnWidth(doc, 3), widest);
    clearShownMessages();
    EXPECT_EQ(resizeTable(doc, 4, 5), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::tableTooLarge});
    EXPECT_EQ(doc->columnCount, 4);
    setLineHeight(doc, 3, INT32_MAX - doc->lineRecords[2].bottomEdge, 0);
    EXPECT_EQ(doc->lineRecords[3].bottomEdge, INT32_MAX);
    EXPECT_EQ(resizeTable(doc, 5, 4), 0);
    EXPECT_EQ(doc->lineCount, 4);
    // Narrowing and lowering are always possible, and then growing again.
    EXPECT_EQ(setColumnWidth(doc, 3, 10, 0), 1);
    setLineHeight(doc, 3, 20, 0);
    EXPECT_EQ(lineHeight(doc, 3), 20);
    EXPECT_EQ(resizeTable(doc, 5, 5), 1);
}

TEST_F(TableTest, RebuiltEdgesStayWithin32Bits) {
    resizeTable(doc, 3, 3);
    // Edges set one by one (as undo restores them) far apart and backwards.
    ASSERT_EQ(setColumnEdge(doc, 0, INT32_MAX - 10), 1);
    ASSERT_EQ(setColumnEdge(doc, 1, INT32_MIN), 1);
    ASSERT_EQ(setColumnEdge(doc, 2, INT32_MAX), 1);
    EXPECT_EQ(columnWidth(doc, 1), INT32_MIN);
    EXPECT_EQ(columnWidth(doc, 2), INT32_MAX);
    normalizeColumnEdges(doc);
    EXPECT_EQ(doc->columnRecords[0].rightEdge, INT32_MAX - 10);
    EXPECT_EQ(doc->columnRecords[1].rightEdge, INT32_MAX); // the default width, cut at the limit
    EXPECT_EQ(doc->columnRecords[2].rightEdge, INT32_MAX);
    doc->lineRecords[0].bottomEdge = INT32_MAX - 5;
    doc->lineRecords[1].bottomEdge = INT32_MIN;
    doc->lineRecords[2].bottomEdge = INT32_MAX;
    doc->minLineHeight = 0;
    fitLineHeights(doc);
    EXPECT_EQ(doc->lineRecords[0].bottomEdge, 20); // cut to its text
    EXPECT_EQ(doc->lineRecords[1].bottomEdge, 40);
    EXPECT_EQ(doc->lineRecords[2].bottomEdge, 60);
}

TEST_F(TableTest, WithoutAutomaticSizingNothingIsSized) {
    doc->flags &= static_cast<uint8_t>(~tableflag::autoSize);
    setCellText(doc, 1, 1, "a very long text that would widen the column", 0);
    EXPECT_EQ(columnWidth(doc, 1), 60);
}

TEST_F(TableTest, CopyCellTextCopiesBetweenTablesAndOntoItself) {
    FakeTableWindow other;
    other.doc = newTableDocument();
    putCellText(other.doc, 2, 2, "source", 6);
    ASSERT_EQ(copyCellText(doc, other.doc, 1, 1, 2, 2, 0), 1);
    EXPECT_STREQ(getCellText(doc, 1, 1), "source");
    ASSERT_EQ(copyCellText(doc, doc, 1, 1, 1, 1, 0), 1);
    EXPECT_STREQ(getCellText(doc, 1, 1), "source");
    deleteTableDocument(other.doc);
}

TEST_F(TableTest, BlankCellsAreNotUsed) {
    resizeTable(doc, 10, 10);
    EXPECT_EQ(usedLineCount(doc), 0);
    EXPECT_EQ(usedColumnCount(doc), 0);
    putCellText(doc, 7, 8, "   ", 3);
    EXPECT_EQ(isCellUsed(doc, 7, 8), 0);
    EXPECT_EQ(isLineUsed(doc, 7), 0);
    EXPECT_EQ(isColumnUsed(doc, 8), 0);
    EXPECT_EQ(usedLineCount(doc), 0);
    putCellText(doc, 4, 2, " x", 2);
    putCellText(doc, 2, 5, "y", 1);
    EXPECT_EQ(isCellUsed(doc, 4, 2), 1);
    EXPECT_EQ(isLineUsed(doc, 4), 1);
    EXPECT_EQ(isColumnUsed(doc, 5), 1);
    EXPECT_EQ(isColumnUsed(doc, 10), 0);
    EXPECT_EQ(usedLineCount(doc), 5);
    EXPECT_EQ(usedColumnCount(doc), 6);
}

// Measuring the bytes a cell is about to hold gives what measuring the
// stored text gives: plain texts up to 253 characters by their advances,
// longer ones and texts with '/', CR or LF through the markup road, and a
// NUL ends the text.
TEST_F(TableTest, MeasuringBytesMeasuresTheTextTheyMake) {
    for (int32_t c = 0; c < 256; ++c) doc->charWidths[c].advance = 3 + c % 7;
    const std::string digits(300, '7');
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a number", "-12345.678"},
        {"252 characters", digits.substr(0, 252)},
        {"253 characters", digits.substr(0, 253)},
        {"254 characters", digits.substr(0, 254)},
        {"300 characters", digits},
        {"a slash", "1/2"},
        {"a slash at 253", digits.substr(0, 253) + "/"},
        {"a line feed", "two\nlines"},
        {"a carriage return", "two\rlines"},
        {"a NUL inside", std::string("ab\0cd", 5)},
        {"a NUL at 253", digits.substr(0, 253) + std::string(1, '\0') + "x"},
        {"characters of 128 and more", "\x84\xe1\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t w = -1, h = -1, textW = -2, textH = -2;
        measureCellBytes(doc, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &w, &h);
        measureCellText(doc, c.bytes.c_str(), &textW, &textH);
        EXPECT_EQ(w, textW);
        EXPECT_EQ(h, textH);
    }
}
