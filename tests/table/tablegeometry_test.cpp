// Column widths, line heights and their cumulative edges.
#include "table/tablecells.h"
#include "table/tablegeometry.h"
#include "table/tableprefs.h"
#include "tablefixture.h"

// Column 1 grows from 60 to 100, so its own edge and those after it move by 40: 120 becomes 160
// and 240 becomes 280.
TEST_F(TableTest, ColumnWidthMovesEveryLaterEdge) {
    resizeTable(doc, 2, 4);
    ASSERT_EQ(setColumnWidth(doc, 1, 100, 1), 1);
    EXPECT_EQ(doc->columnRecords[0].rightEdge, 60);
    EXPECT_EQ(doc->columnRecords[1].rightEdge, 160);
    EXPECT_EQ(doc->columnRecords[3].rightEdge, 280);
    EXPECT_EQ(fake.wholeRedraws, 1); // the fake view cannot name the strip
    EXPECT_EQ(fake.scrollUpdates, 1);
    // With four columns, 4 is the first index outside; it is refused like -1, and its width reads
    // as 0.
    EXPECT_EQ(setColumnWidth(doc, 4, 100, 0), 0);
    EXPECT_EQ(setColumnWidth(doc, -1, 100, 0), 0);
    EXPECT_EQ(columnWidth(doc, 4), 0);
}

TEST_F(TableTest, LineHeightMovesEveryLaterEdge) {
    resizeTable(doc, 4, 2);
    setLineHeight(doc, 0, 5, 0);
    EXPECT_EQ(doc->lineRecords[0].bottomEdge, 5);
    EXPECT_EQ(doc->lineRecords[3].bottomEdge, 65);
    EXPECT_EQ(lineHeight(doc, 2), 20);
    setLineHeight(doc, 9, 50, 0); // outside: nothing
    EXPECT_EQ(doc->lineRecords[3].bottomEdge, 65);
}

TEST_F(TableTest, ColumnEdgeIsSetAlone) {
    resizeTable(doc, 2, 3);
    // Moving one edge takes the width from the neighbour: column 1 grows from 60 to 90 and column
    // 2 shrinks to 30.
    ASSERT_EQ(setColumnEdge(doc, 1, 150), 1);
    EXPECT_EQ(doc->columnRecords[1].rightEdge, 150);
    EXPECT_EQ(doc->columnRecords[2].rightEdge, 180); // not moved
    EXPECT_EQ(setColumnEdge(doc, 3, 10), 0);
}

TEST_F(TableTest, NormalizeGivesEmptyColumnsTheDefaultWidth) {
    resizeTable(doc, 1, 4);
    doc->columnRecords[0].rightEdge = 30;
    doc->columnRecords[1].rightEdge = 30;  // width 0
    doc->columnRecords[2].rightEdge = 20;  // width -10
    doc->columnRecords[3].rightEdge = 100; // width 80
    // Widths must come from the old edges: column 3 keeps 100 - 20 = 80 although its left edge is
    // now 150. Widths of 0 or less become the default 60, giving 30, 90, 150 and 230.
    normalizeColumnEdges(doc);
    EXPECT_EQ(doc->columnRecords[0].rightEdge, 30);
    EXPECT_EQ(doc->columnRecords[1].rightEdge, 90);
    EXPECT_EQ(doc->columnRecords[2].rightEdge, 150);
    EXPECT_EQ(doc->columnRecords[3].rightEdge, 230);
}

TEST_F(TableTest, FitLineHeightsCutsLinesToTheirTallestText) {
    resizeTable(doc, 4, 3);
    tablePreferences.autoNaming = 0;
    doc->flags &= static_cast<uint8_t>(~tableflag::autoSize);
    putCellText(doc, 1, 2, "a\nb", 3); // rich, two lines: 2 x 14 + 1
    setLineHeight(doc, 0, 10, 0);      // not above the minimum: default height
    setLineHeight(doc, 1, 80, 0);      // cut to 29 + 4
    setLineHeight(doc, 2, 90, 0);      // cut to the empty line's 16 + 4
    EXPECT_EQ(tallestCellHeight(doc, 1), 29);
    EXPECT_EQ(tallestCellHeight(doc, 3), 16);
    fitLineHeights(doc);
    EXPECT_EQ(lineHeight(doc, 0), 20);
    EXPECT_EQ(lineHeight(doc, 1), 33);
    EXPECT_EQ(lineHeight(doc, 2), 20);
    EXPECT_EQ(lineHeight(doc, 3), 20);
    // The edges are rebuilt from the fitted heights: 20 + 33 + 20 + 20.
    EXPECT_EQ(doc->lineRecords[3].bottomEdge, 93);
}
