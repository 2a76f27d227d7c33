// Setting up, growing, shrinking and freeing table documents.
#include <cstring>

#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tableprefs.h"
#include "tablefixture.h"

TEST_F(TableTest, NewDocumentTakesThePreferences) {
    EXPECT_EQ(doc->lineCount, 0);
    EXPECT_EQ(doc->columnCount, 0);
    EXPECT_EQ(doc->selLine1, 1);
    EXPECT_EQ(doc->selColumn2, 1);
    // These flags follow the preferences in force when the fixture made its document. The second
    // half of the test switches some preferences off and sets up another document to see the flags
    // go.
    EXPECT_EQ(doc->flags, tableflag::autoSize | tableflag::undoOn | tableflag::formulaLine);
    EXPECT_EQ(doc->viewFlags, tableview::formatLine | tableview::viewOption);
    EXPECT_STREQ(doc->rolePattern, "X/Y");
    EXPECT_EQ(doc->roleOptions, 0x2601);
    EXPECT_EQ(doc->colorModel, 3);
    EXPECT_EQ(doc->cmykAllowed, 1);
    EXPECT_EQ(doc->fontSize, 12000);
    EXPECT_EQ(doc->formatMagic, 0x74513674);
    EXPECT_EQ(doc->undoEntries.growStep, 25);
    EXPECT_EQ(doc->comment.elementSize, 1);

    tablePreferences.undoOn = 0;
    tablePreferences.formulaLine = 0;
    tablePreferences.formatLine = 0;
    std::strcpy(tablePreferences.rolePattern, "X/Y/Y");
    TableDocument other{};
    // Starting with every bit set shows which ones initTableDocument decides. The undo and formula
    // line bits must go because their preferences are now 0, while cellEditing, modified and
    // hasFile are left as they were.
    other.flags = 0xFF; // whatever was there: editor capture and replay are cleared
    initTableDocument(&other);
    EXPECT_EQ(other.flags, tableflag::autoSize | tableflag::cellEditing | tableflag::modified | tableflag::hasFile);
    EXPECT_EQ(other.viewFlags, tableview::viewOption);
    EXPECT_STREQ(other.rolePattern, "X/Y/Y");
}

TEST_F(TableTest, GrowthGivesDefaultRecords) {
    ASSERT_EQ(resizeTable(doc, 2, 2), 1);
    ASSERT_EQ(putCellText(doc, 5, 3, "x", 1) != nullptr, true);
    EXPECT_EQ(doc->lineCount, 6);
    EXPECT_EQ(doc->columnCount, 4);
    // Edges are running sums and not widths: with 60 for each column the fourth ends at 240, and
    // with 20 for each line the sixth ends at 120.
    for (int32_t c = 0; c < 4; ++c) {
        EXPECT_EQ(doc->columnRecords[c].rightEdge, 60 * (c + 1));
        EXPECT_EQ(doc->columnRecords[c].roleKind, 0);
        EXPECT_EQ(doc->columnRecords[c].formulaDecimals, 2);
        EXPECT_TRUE(doc->columnRecords[c].formula.empty());
    }
    for (int32_t l = 0; l < 6; ++l) {
        EXPECT_EQ(doc->lineRecords[l].bottomEdge, 20 * (l + 1));
        EXPECT_EQ(doc->lineRecords[l].chosen, 1);
    }
}

TEST_F(TableTest, ShrinkingFreesTheCellsOutside) {
    putCellText(doc, 40, 3, "a", 1);
    putCellText(doc, 2, 1, "b", 1);
    putCellText(doc, 39, 1, "c", 1);
    ASSERT_EQ(resizeTable(doc, 39, 2), 1);
    EXPECT_STREQ(getCellText(doc, 2, 1), "b");
    // Growing again shows empty cells where the freed ones were.
    ASSERT_EQ(resizeTable(doc, 50, 5), 1);
    EXPECT_STREQ(getCellText(doc, 40, 3), "");
    EXPECT_STREQ(getCellText(doc, 39, 1), "");
    EXPECT_EQ(countFilledCells(doc->cells[1]), 1);
}

TEST_F(TableTest, LimitsAreInclusiveAndOnePastIsRefused) {
    struct Case {
        int32_t lines, columns;
        int16_t result;
    } cases[] = {
        // The title line 0 and 1,000,000 data lines; 1,000,000 columns.
        {1000001, 1, 1}, {1000002, 1, 0}, {1, 1000000, 1}, {1, 1000001, 0}, {-1, 1, 0}, {1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " x " + std::to_string(c.columns));
        // Each case gets a new document of size 0 x 0, so a refused size can be told by both
        // counts still being 0.
        TableDocument* d = newTableDocument();
        clearShownMessages();
        EXPECT_EQ(resizeTable(d, c.lines, c.columns), c.result);
        if (c.result) {
            EXPECT_EQ(d->lineCount, c.lines);
            EXPECT_EQ(d->columnCount, c.columns);
            EXPECT_TRUE(shownMessageIds().empty());
        } else {
            EXPECT_EQ(d->lineCount, 0); // nothing changed
            EXPECT_EQ(d->columnCount, 0);
            EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::tableTooLarge});
        }
        deleteTableDocument(d);
    }
}

TEST_F(TableTest, OneColumnGrowsToAMillionLines) {
    // Steps of 997 make the column grow about a thousand times with gaps between the filled cells,
    // rather than in one resize. The last valid line is then filled on its own, as the steps need
    // not hit it.
    for (int32_t line = 0; line < kMaxTableLines; line += 997) ASSERT_TRUE(putCellText(doc, line, 0, "7", 1));
    ASSERT_TRUE(putCellText(doc, kMaxTableLines - 1, 0, "last", 4));
    EXPECT_EQ(doc->lineCount, kMaxTableLines);
    EXPECT_EQ(doc->columnCount, 1);
    EXPECT_EQ(doc->lineRecords.back().bottomEdge, 20 * kMaxTableLines);
    EXPECT_STREQ(getCellText(doc, kMaxTableLines - 1, 0), "last");
    EXPECT_EQ(putCellText(doc, kMaxTableLines, 0, "x", 1), nullptr);
    EXPECT_EQ(shownMessageIds().back(), ids::table::tableTooLarge);
    EXPECT_EQ(doc->lineCount, kMaxTableLines);
}

TEST_F(TableTest, OneLineGrowsToAMillionColumns) {
    for (int32_t column = 0; column < kMaxTableColumns; ++column) ASSERT_TRUE(putCellText(doc, 1, column, "5", 1));
    EXPECT_EQ(doc->columnCount, kMaxTableColumns);
    EXPECT_EQ(doc->lineCount, 2);
    EXPECT_EQ(doc->columnRecords.back().rightEdge, int64_t{60} * kMaxTableColumns);
    EXPECT_STREQ(getCellText(doc, 1, kMaxTableColumns - 1), "5");
    EXPECT_EQ(usedColumnCount(doc), kMaxTableColumns);
    EXPECT_EQ(putCellText(doc, 1, kMaxTableColumns, "x", 1), nullptr);
    EXPECT_EQ(shownMessageIds().back(), ids::table::tableTooLarge);
}

// Cells are stored sparsely: a table of the largest size costs its records
// and its filled cells, not a pointer per cell.
TEST_F(TableTest, LargestTableCostsOnlyItsFilledCells) {
    ASSERT_EQ(resizeTable(doc, kMaxTableLines, kMaxTableColumns), 1);
    ASSERT_TRUE(putCellText(doc, kMaxTableLines - 1, kMaxTableColumns - 1, "corner", 6));
    ASSERT_TRUE(putCellText(doc, 0, 0, "origin", 6));
    // Fills a diagonal, with k as both line and column. The loop is bounded by the lines, of which
    // there is one more than columns; steps of 1009 end at 999,919, which is still a valid column.
    // The first step replaces the text at the origin.
    for (int32_t k = 0; k < kMaxTableLines; k += 1009) ASSERT_TRUE(putCellText(doc, k, k, "d", 1));
    EXPECT_STREQ(getCellText(doc, kMaxTableLines - 1, kMaxTableColumns - 1), "corner");
    EXPECT_STREQ(getCellText(doc, 500000, 500001), "");
    EXPECT_EQ(usedLineCount(doc), kMaxTableLines);
    // The only filled cell of the last column is a million lines down, yet one page holds it. The
    // empty lines above cost no pages.
    EXPECT_EQ(doc->cells[kMaxTableColumns - 1].pages.size(), 1u);
}

TEST_F(TableTest, FreeTableCellsEmptiesEverything) {
    putCellText(doc, 3, 3, "x", 1);
    resizeArray(&doc->comment, 4);
    freeTableCells(doc);
    EXPECT_EQ(doc->lineCount, 0);
    EXPECT_EQ(doc->columnCount, 0);
    EXPECT_TRUE(doc->cells.empty());
    EXPECT_EQ(doc->comment.count, 0);
    // Reading a cell of the emptied table gives an empty text and not a null pointer. The call
    // with null below has to return without doing harm.
    EXPECT_STREQ(getCellText(doc, 3, 3), "");
    freeTableCells(nullptr);
}

TEST_F(TableTest, ResizeTableWindowUpdatesTheScrollRangeEvenOnFailure) {
    EXPECT_EQ(resizeTableWindow(doc, 3, 3), 1);
    // Two million columns are over the limit, so the resize is refused and the three columns stay.
    // The scroll range is still updated, which makes the count 2.
    EXPECT_EQ(resizeTableWindow(doc, 3, 2000000), 0);
    EXPECT_EQ(fake.scrollUpdates, 2);
    EXPECT_EQ(doc->columnCount, 3);
}
