// Inserting and deleting lines and columns: what moves, what stays, the
// formulas' references and the one undo step of each.
#include <cstring>
#include <string>
#include <vector>

#include "resources/stringids.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tablegeometry.h"
#include "table/linesetdeletion.h"
#include "table/tableinsert.h"
#include "table/tableundo.h"
#include "tablefixture.h"
#include "tests/support/cputime.h"

namespace {

// A cell text that names its place, with a character of code page 850.
std::string textAt(int32_t line, int32_t column) {
    return "\x8e" + std::to_string(line) + "/" + std::to_string(column);
}

// Gives each cell a distinct text, so a misplaced cell can be traced to its origin, and marks the
// odd lines as chosen, so that the marks can be followed as well.
void fill(TableDocument* doc, int32_t lines, int32_t columns) {
    resizeTable(doc, lines, columns);
    for (int32_t l = 0; l < lines; ++l)
        for (int32_t c = 0; c < columns; ++c) {
            const std::string t = textAt(l, c);
            putCellText(doc, l, c, t.c_str(), static_cast<int32_t>(t.size()));
        }
    for (int32_t l = 0; l < lines; ++l) doc->lineRecords[l].chosen = static_cast<int16_t>(l % 2);
}

// Stores the corners as given, without sorting them, so a test can pass a selection drawn
// backwards.
void select(TableDocument* doc, int32_t line1, int32_t column1, int32_t line2, int32_t column2) {
    doc->selLine1 = line1, doc->selColumn1 = column1, doc->selLine2 = line2, doc->selColumn2 = column2;
}

// "from" cells of a column over lines first..last: the line each came from,
// "-" for empty.
std::string origins(const TableDocument* doc, int32_t column, int32_t first, int32_t last) {
    std::string out;
    for (int32_t l = first; l <= last; ++l) {
        const std::string text = getCellText(doc, l, column);
        if (!out.empty()) out += ' ';
        out += text.empty() ? "-" : text.substr(1, text.find('/') - 1);
    }
    return out;
}

std::string chosen(const TableDocument* doc, int32_t first, int32_t last) {
    std::string out;
    // One digit per line, which holds for marks from 0 to 9.
    for (int32_t l = first; l <= last; ++l) out += static_cast<char>('0' + doc->lineRecords[l].chosen);
    return out;
}

} // namespace

class InsertDeleteTest : public TableTest {
protected:
    // The base set-up must come first, since it creates the document that switchTableUndo takes.
    // The tests prepare their tables after this point, and expectOneUndoStep wants exactly one
    // entry, so the preparation must not leave undo steps of its own.
    void SetUp() override {
        TableTest::SetUp();
        switchTableUndo(doc, 1);
    }
};

TEST_F(InsertDeleteTest, InsertingLinesGrowsTheTableAndMovesWholeLines) {
    fill(doc, 10, 4);
    const std::string before = snapshot();
    select(doc, 5, 2, 3, 1); // lines 3 to 5, corners in either order
    ASSERT_EQ(insertLines(doc, 0), 1);
    EXPECT_EQ(doc->lineCount, 13);
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(origins(doc, c, 0, 12), "0 1 2 - - - 3 4 5 6 7 8 9");
    EXPECT_EQ(chosen(doc, 0, 12), "0101111010101");
    EXPECT_EQ(doc->selLine2, doc->selLine1); // collapsed to its first corner
    EXPECT_EQ(doc->selColumn2, doc->selColumn1);
    expectOneUndoStep(ids::table::insertion, before, 10, 4);
}

TEST_F(InsertDeleteTest, DeletingLinesKeepsTheSizeAndEmptiesTheEnd) {
    fill(doc, 10, 4);
    const std::string before = snapshot();
    select(doc, 2, 1, 4, 3);
    ASSERT_EQ(deleteLines(doc, 0), 1);
    EXPECT_EQ(doc->lineCount, 10);
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(origins(doc, c, 0, 9), "0 1 5 6 7 8 9 - - -");
    EXPECT_EQ(chosen(doc, 0, 9), "0110101111");
    expectOneUndoStep(ids::table::macro, before, 10, 4);
}

// An argument of 1 limits the edit to the selected columns 2 and 3. The insertion still adds three
// lines to the table as a whole, because those columns need the room.
TEST_F(InsertDeleteTest, WithTheSelectedColumnsOnlyTheRestStays) {
    struct Case {
        const char* name;
        int16_t (*edit)(TableDocument*, int16_t);
        const char* moved; // the selected columns' lines
        int32_t lines;
    };
    const Case cases[] = {
        {"delete", deleteLines, "0 1 5 6 7 8 9 - - -", 10},
        {"insert", insertLines, "0 1 - - - 2 3 4 5 6 7 8 9", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps of the previous case refer to cells about to be freed, and they would also break
        // the count of one undo step.
        clearFakeUndoList(fake);
        freeTableCells(doc);
        fill(doc, 10, 5);
        const std::string before = snapshot();
        select(doc, 2, 2, 4, 3);
        ASSERT_EQ(c.edit(doc, 1), 1);
        EXPECT_EQ(doc->lineCount, c.lines);
        EXPECT_EQ(origins(doc, 2, 0, c.lines - 1), c.moved);
        EXPECT_EQ(origins(doc, 3, 0, c.lines - 1), c.moved);
        for (int32_t col : {0, 1, 4}) EXPECT_EQ(origins(doc, col, 0, 9), "0 1 2 3 4 5 6 7 8 9");
        // The marks stay put, unlike in an edit of whole lines: a line still holds the cells of
        // the other columns, so its mark cannot move with two of them.
        EXPECT_EQ(chosen(doc, 0, 9), "0101010101");
        expectOneUndoStep(c.edit == deleteLines ? ids::table::macro : ids::table::insertion, before, 10, 5);
    }
}

TEST_F(InsertDeleteTest, AnInsertedColumnTakesTheWidthOfTheOldOne) {
    fill(doc, 4, 6);
    setColumnWidth(doc, 3, 90, 0);
    setColumnRole(doc, 3, ColumnRole::y, 0);
    setColumnRole(doc, 4, ColumnRole::y, 0);
    doc->columnRecords[5].formula = "S3+S2*s4";
    doc->columnRecords[1].formula = "C5-LINE";
    // Kept from before the insertion, to compare each later edge with the one its column had: 60,
    // 120, 180, 270, 330, 390.
    std::vector<int32_t> edges;
    for (const ColumnRecord& r : doc->columnRecords) edges.push_back(r.rightEdge);
    const std::string before = snapshot();
    // Two columns are selected, but insertColumn adds just one, before the first of them.
    select(doc, 1, 3, 2, 4);
    ASSERT_EQ(insertColumn(doc), 1);
    ASSERT_EQ(doc->columnCount, 7);
    EXPECT_EQ(columnWidth(doc, 3), 90);
    EXPECT_EQ(doc->columnRecords[2].rightEdge, edges[2]);
    // An old column c - 1 is now column c and lies 90 further right, the width of the new column:
    // old column 3 ended at 270 and now ends at 360.
    for (int32_t c = 4; c < 7; ++c) EXPECT_EQ(doc->columnRecords[c].rightEdge, edges[c - 1] + 90) << c;
    for (int32_t l = 0; l < 4; ++l) {
        EXPECT_STREQ(getCellText(doc, l, 3), "");
        EXPECT_EQ(getCellText(doc, l, 4), textAt(l, 3));
        EXPECT_EQ(getCellText(doc, l, 6), textAt(l, 5));
        EXPECT_EQ(getCellText(doc, l, 2), textAt(l, 2));
    }
    EXPECT_EQ(doc->columnRecords[3].roleKind, 0);
    EXPECT_TRUE(doc->columnRecords[3].formula.empty());
    // The new column has no role, so the two Y columns keep their ordinals 1 and 2 in their new
    // places.
    EXPECT_EQ(doc->columnRecords[4].roleOrdinal, 1);
    EXPECT_EQ(doc->columnRecords[5].roleOrdinal, 2);
    // References to column 3 and beyond go up by one, S2 stays, and the lower-case s4 keeps its
    // case as s5. This formula moved from column 5 to 6 with its data.
    EXPECT_EQ(doc->columnRecords[6].formula, "S4+S2*s5");
    // A C reference is shifted like an S reference, while the word LINE is left alone. The formula
    // itself stays in column 1, before the insertion.
    EXPECT_EQ(doc->columnRecords[1].formula, "C6-LINE");
    expectOneUndoStep(ids::table::insertion, before, 4, 6);
}

TEST_F(InsertDeleteTest, DeletingAYColumnRenumbersAndFreesTheEnd) {
    fill(doc, 4, 7);
    setColumnWidth(doc, 5, 100, 0);
    for (int32_t c = 2; c <= 5; ++c) setColumnRole(doc, c, ColumnRole::y, 0);
    setColumnRole(doc, 6, ColumnRole::x, 0);
    doc->columnRecords[5].formula = "S4*2";
    doc->columnRecords[6].formula = "S2+\"S3\"";
    doc->columnRecords[2].formula = "S1";
    const int32_t width6 = columnWidth(doc, 6);
    const std::string before = snapshot();
    select(doc, 1, 3, 1, 4); // Y 2 and Y 3
    // Empties the message log so that the single message expected below can only come from the
    // deletion.
    clearShownMessages();
    ASSERT_EQ(deleteColumns(doc), 1);
    // Deleting columns does not shrink the table: columns 5 and 6 move to 3 and 4, and the last
    // two are left empty with default widths.
    EXPECT_EQ(doc->columnCount, 7);
    for (int32_t l = 0; l < 4; ++l) {
        EXPECT_EQ(getCellText(doc, l, 3), textAt(l, 5));
        EXPECT_EQ(getCellText(doc, l, 4), textAt(l, 6));
        EXPECT_STREQ(getCellText(doc, l, 5), "");
        EXPECT_STREQ(getCellText(doc, l, 6), "");
    }
    EXPECT_EQ(columnWidth(doc, 3), 100);
    EXPECT_EQ(columnWidth(doc, 4), width6);
    EXPECT_EQ(columnWidth(doc, 5), doc->defaultColumnWidth);
    EXPECT_EQ(columnWidth(doc, 6), doc->defaultColumnWidth);
    // Y 1 stays, Y 4 becomes Y 2, X 1 moves along; the freed columns have none.
    EXPECT_EQ(doc->columnRecords[2].roleOrdinal, 1);
    EXPECT_EQ(doc->columnRecords[3].roleKind, ColumnRole::y);
    EXPECT_EQ(doc->columnRecords[3].roleOrdinal, 2);
    EXPECT_EQ(doc->columnRecords[4].roleKind, ColumnRole::x);
    EXPECT_EQ(doc->columnRecords[5].roleKind, 0);
    EXPECT_EQ(doc->columnRecords[6].roleKind, 0);
    EXPECT_TRUE(doc->columnRecords[6].formula.empty());
    // S4 pointed into the deleted columns: it ends on column 2, and the
    // message names the formula's column (3 after the deletion).
    EXPECT_EQ(doc->columnRecords[3].formula, "S2*2");
    // S2 lies before the deleted columns and stays; the S3 in quotes is text, not a reference, and
    // must not be rewritten.
    EXPECT_EQ(doc->columnRecords[4].formula, "S2+\"S3\"");
    EXPECT_EQ(doc->columnRecords[2].formula, "S1");
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::table::deletedColumnReferenced);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"3"});
    expectOneUndoStep(ids::table::macro, before, 4, 7);
}

TEST_F(InsertDeleteTest, FormulasFollowTheirData) {
    struct Case {
        const char* name;
        int32_t column; // selected
        bool insert;
        const char* formula; // of column 6 afterwards (column 5 before an insertion)
        bool message;
    };
    // Insertion raises references at or after the place, deletion lowers those behind it. A
    // message is due only if the deleted column was itself referenced: "delete 3" turns both S3
    // and S2 into S2 and reports it, while "delete 1" just shifts all three.
    const Case cases[] = {
        {"insert before 3", 3, true, "S4+S2+S5", false},
        {"delete 3", 3, false, "S2+S2+S3", true},
        {"insert before 2", 2, true, "S4+S3+S5", false},
        {"delete 1", 1, false, "S2+S1+S3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFakeUndoList(fake);
        clearShownMessages();
        freeTableCells(doc);
        fill(doc, 3, 8);
        doc->columnRecords[5].formula = "S3+S2+S4";
        select(doc, 1, c.column, 1, c.column);
        ASSERT_EQ(c.insert ? insertColumn(doc) : deleteColumns(doc), 1);
        // The formula starts in column 5 and moves with it, to 6 after an insertion and to 4 after
        // a deletion.
        EXPECT_EQ(doc->columnRecords[c.insert ? 6 : 4].formula, c.formula);
        EXPECT_EQ(!shownMessages().empty(), c.message);
    }
}

TEST_F(InsertDeleteTest, TheOnlyColumnIsEmptiedInPlace) {
    resizeTable(doc, 3, 1);
    setCellText(doc, 1, 0, "a", 0);
    // The formula refers to its own column, and no column is left before it to fall back on; the
    // deletion has to clear it.
    doc->columnRecords[0].formula = "S0";
    const std::string before = snapshot();
    select(doc, 1, 0, 1, 0);
    ASSERT_EQ(deleteColumns(doc), 1);
    // A table keeps at least this column: its text and formula go, the column itself remains.
    EXPECT_EQ(doc->columnCount, 1);
    EXPECT_STREQ(getCellText(doc, 1, 0), "");
    EXPECT_TRUE(doc->columnRecords[0].formula.empty());
    expectOneUndoStep(ids::table::macro, before, 3, 1);
}

TEST_F(InsertDeleteTest, ALineInsertedAtTheTopOfALargeTableStaysLinear) {
    constexpr int32_t kLines = 200000;
    ASSERT_EQ(resizeTable(doc, kLines, 4), 1);
    for (int32_t l = 0; l < kLines; ++l)
        for (int32_t c = 0; c < 4; ++c) putCellText(doc, l, c, "12.5", 4);
    select(doc, 1, 1, 1, 1);
    // CPU time, so that a loaded machine does not fail a linear edit.
    const double start = testsupport::processCpuSeconds();
    ASSERT_EQ(insertLines(doc, 0), 1);
    // insertLines collapses the selection, so it is set again to make the deletion take exactly
    // the line just inserted.
    select(doc, 1, 1, 1, 1);
    ASSERT_EQ(deleteLines(doc, 0), 1);
    // Undoes the newest step, the deletion, so the inserted empty line is back at 1 and the
    // insertion stays in force.
    ASSERT_TRUE(undoTable(fake));
    const double seconds = testsupport::processCpuSeconds() - start;
    // The insertion added one line, and neither the deletion nor its undo changes the line count.
    EXPECT_EQ(doc->lineCount, kLines + 1);
    EXPECT_STREQ(getCellText(doc, 1, 2), "");
    EXPECT_STREQ(getCellText(doc, kLines, 3), "12.5");
    // The limit is loose on purpose: it separates one pass over the cells from work that grows
    // with the square of the line count, not a fast machine from a slow one.
    EXPECT_LT(seconds, 60.0);
}

// A set of scattered lines goes in one edit: the kept lines close up in
// their order, the end of the table is emptied and chosen.
TEST_F(InsertDeleteTest, ScatteredLinesAreDeletedInOneStep) {
    fill(doc, 10, 3);
    const std::string before = snapshot();
    const int32_t lines[] = {2, 5, 6, 9, 14}; // 14 lies beyond the table
    ASSERT_EQ(deleteLineSet(doc, lines, 5), 1);
    EXPECT_EQ(doc->lineCount, 10);
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(origins(doc, c, 0, 9), "0 1 3 4 7 8 - - - -");
    EXPECT_EQ(chosen(doc, 0, 9), "0110101111");
    expectOneUndoStep(ids::table::macro, before, 10, 3);
    // Unordered, repeated or empty sets change nothing.
    const std::string after = snapshot();
    const int32_t unordered[] = {4, 3};
    const int32_t repeated[] = {3, 3};
    const int32_t header[] = {0, 3};
    EXPECT_EQ(deleteLineSet(doc, unordered, 2), 0);
    EXPECT_EQ(deleteLineSet(doc, repeated, 2), 0);
    EXPECT_EQ(deleteLineSet(doc, header, 2), 0);
    // The count decides, not the array: with 0 the set is empty and the call returns 0.
    EXPECT_EQ(deleteLineSet(doc, unordered, 0), 0);
    EXPECT_EQ(snapshot(), after);
}

TEST_F(InsertDeleteTest, DeletingEverySecondLineOfALargeTableStaysLinear) {
    constexpr int32_t kLines = 200000;
    ASSERT_EQ(resizeTable(doc, kLines, 3), 1);
    for (int32_t l = 0; l < kLines; ++l)
        for (int32_t c = 0; c < 3; ++c)
            putCellText(doc, l, c, std::to_string(l).c_str(), static_cast<int32_t>(std::to_string(l).size()));
    std::vector<int32_t> odd;
    for (int32_t l = 1; l < kLines; l += 2) odd.push_back(l);
    const double start = testsupport::processCpuSeconds();
    ASSERT_EQ(deleteLineSet(doc, odd.data(), static_cast<int32_t>(odd.size())), 1);
    const double seconds = testsupport::processCpuSeconds() - start;
    EXPECT_STREQ(getCellText(doc, 1, 2), "2");
    EXPECT_STREQ(getCellText(doc, kLines / 2 - 1, 0), "199998");
    EXPECT_STREQ(getCellText(doc, kLines / 2, 0), "");
    EXPECT_LT(seconds, 60.0);
}
