// Cells: reading and storing at the edges, automatic sizing and naming, the
// used area.
#include <cstring>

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
        {maxTableLines - 1, 0, true},
        {0, maxTableColumns - 1, true},
        {maxTableLines, 0, false},
        {0, maxTableColumns, false},
        {-1, 0, false}, // a negative index never writes before the table
        {0, -1, false},
        {-5, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + "," + std::to_string(c.column));
        char* text = putCellText(doc, c.line, c.column, "abc", 3);
        EXPECT_EQ(text != nullptr, c.stored);
        if (c.stored) EXPECT_STREQ(getCellText(doc, c.line, c.column), "abc");
    }
    EXPECT_EQ(doc->lineCount, maxTableLines);
    EXPECT_EQ(doc->columnCount, maxTableColumns);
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
    endTableEdit(doc, tableundotext::cellText);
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
    doc->columnRecords[0].formulaMarks = formulaMark;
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
