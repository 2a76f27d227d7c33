// Column roles, records, line flags and selection queries.
#include <cstdint>

#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "table/tablelines.h"
#include "tablefixture.h"

// Checks how columns carry a role as a kind, an ordinal and an axis flag, and how lines carry a
// chosen flag, both kept in the document's records. A role index folds kind and axis into one
// number: 1 to 7 are the kinds on the left axis, 8 to 14 the same kinds on the right, so 14 is
// kind 7 on the right. Role lookups and selection queries read these records together with the
// cell texts and the selection corners, so the tests set those up before asking.
TEST(ColumnRoleTest, IndicesJoinKindAndAxis) {
    EXPECT_STREQ(columnRoleName(0), "NONE");
    EXPECT_STREQ(columnRoleName(7), "DEVXL");
    EXPECT_STREQ(columnRoleName(8), "YR");
    EXPECT_STREQ(columnRoleName(14), "DEVXR");
    EXPECT_STREQ(columnRoleName(15), "");
    EXPECT_EQ(ColumnRole::kindOfIndex(8), ColumnRole::y);
    EXPECT_EQ(ColumnRole::kindOfIndex(14), ColumnRole::deviationX);
    EXPECT_EQ(ColumnRole::kindOfIndex(5), ColumnRole::deviationPlus);
    EXPECT_TRUE(ColumnRole::isHorizontalKind(ColumnRole::x));
    EXPECT_FALSE(ColumnRole::isHorizontalKind(ColumnRole::z));
}

TEST_F(TableTest, RolesAreLookedUpByIndexOrdinalAndAxis) {
    resizeTable(doc, 5, 8);
    // The lookup passes over columns without used cells, so each column needs a text before its
    // role can be found.
    for (int32_t c = 1; c < 8; ++c) putCellText(doc, 1, c, "1", 1);
    setColumnRoleFields(doc, 1, 1, ColumnRole::x, 0);
    setColumnRoleFields(doc, 2, 1, ColumnRole::y, 0);
    setColumnRoleFields(doc, 3, 2, ColumnRole::y, 0);
    setColumnRoleFields(doc, 4, 1, ColumnRole::y, 1);
    setColumnRoleFields(doc, 5, 1, ColumnRole::y, 1);
    putCellText(doc, 1, 4, " ", 1); // column 4 is not used
    setColumnRoleFields(doc, 6, 1, ColumnRole::deviationX, 1);

    // Both ends of the range first to last count, and -1 means no match. Ordinal 2 of kind 1 sits
    // in column 3: the range 0 to 2 misses it, 3 to 3 finds it, and a last of 100 may pass the
    // table's end.
    struct Case {
        int16_t roleIndex;
        int32_t ordinal, first, last, found;
    } cases[] = {
        {1, 1, 0, 7, 2},  {1, 2, 0, 7, 3},  {8, 1, 0, 7, 5}, // YR: kind 1 on the right axis
        {2, 1, 0, 7, 1},  {9, 1, 0, 7, -1}, {14, 1, 0, 7, 6}, {1, 1, 3, 7, -1},
        {1, 2, 0, 2, -1}, {1, 2, 3, 3, 3},  {3, 1, 0, 7, -1}, {1, 1, 0, 100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(columnRoleName(c.roleIndex)) + " " + std::to_string(c.ordinal));
        EXPECT_EQ(findColumnByRole(doc, c.roleIndex, c.ordinal, c.first, c.last), c.found);
    }
    // A blank column keeps its role and axis; only the lookup ignores it.
    EXPECT_EQ(getColumnRoleKind(doc, 4), ColumnRole::y);
    EXPECT_EQ(isColumnOnRightAxis(doc, 4), 1);
    EXPECT_EQ(isColumnOnRightAxis(doc, 3), 0);
    EXPECT_EQ(getColumnRoleKind(doc, 99), 0);
    EXPECT_EQ(isColumnOnRightAxis(doc, -1), 0);
}

TEST_F(TableTest, RoleFieldsKeepTheAxisForMinusOneAndClear) {
    resizeTable(doc, 2, 3);
    setColumnRoleFields(doc, 1, 3, ColumnRole::z, 1);
    // The axis was set to 1 just before, so the -1 here has a right axis to preserve while kind
    // and ordinal change.
    setColumnRoleFields(doc, 1, 4, ColumnRole::y, -1);
    EXPECT_EQ(doc->columnRecords[1].roleOrdinal, 4);
    EXPECT_EQ(isColumnOnRightAxis(doc, 1), 1);
    clearColumnRole(doc, 1);
    EXPECT_EQ(doc->columnRecords[1].roleKind, 0);
    EXPECT_EQ(doc->columnRecords[1].roleOrdinal, 0);
    EXPECT_EQ(isColumnOnRightAxis(doc, 1), 0);
    EXPECT_EQ(setColumnRoleFields(doc, 3, 1, 1, 0), 0);
}

TEST_F(TableTest, ColumnRecordsCopyWhole) {
    resizeTable(doc, 2, 3);
    ColumnRecord record;
    record.rightEdge = 500;
    record.roleKind = ColumnRole::deviation;
    record.hasFormat = 1;
    std::snprintf(record.displayFormat, sizeof record.displayFormat, "DD.MM.YYYY");
    record.formula = "C1*2";
    record.formulaMarks = kFormulaMark;
    record.formulaDecimals = 5;
    ASSERT_EQ(setColumnRecord(doc, 1, record), 1);
    // The edge is copied as it stands, not recomputed from the neighbour, so both columns end at
    // 500.
    ASSERT_EQ(copyColumnRecord(doc, 1, 2), 1);
    ColumnRecord out;
    ASSERT_EQ(getColumnRecord(doc, 2, &out), 1);
    EXPECT_EQ(out.rightEdge, 500);
    EXPECT_STREQ(out.displayFormat, "DD.MM.YYYY");
    EXPECT_EQ(out.formula, "C1*2");
    EXPECT_EQ(out.formulaDecimals, 5);
    EXPECT_EQ(getColumnRecord(doc, 3, &out), 0);
    // Only the formula, its marks and its decimals go back to their defaults; the display format
    // stays.
    resetColumnFormula(doc, 2);
    EXPECT_TRUE(doc->columnRecords[2].formula.empty());
    EXPECT_EQ(doc->columnRecords[2].formulaDecimals, 2);
    EXPECT_EQ(doc->columnRecords[2].formulaMarks, 0);
    EXPECT_STREQ(doc->columnRecords[2].displayFormat, "DD.MM.YYYY");
}

TEST_F(TableTest, ChosenFlags) {
    resizeTable(doc, 4, 2);
    EXPECT_EQ(isLineChosen(doc, 3), 1);
    EXPECT_EQ(setLineChosen(doc, 3, 0), 1);
    EXPECT_EQ(isLineChosen(doc, 3), 0);
    // A flag of -1 succeeds but leaves the line's flag as it was, here 0.
    EXPECT_EQ(setLineChosen(doc, 3, -1), 1);
    EXPECT_EQ(lineChosenFlag(doc, 3), 0);
    chooseLine(doc, 3);
    EXPECT_EQ(isLineChosen(doc, 3), 1);
    EXPECT_EQ(isLineChosen(doc, 4), 0);
    EXPECT_EQ(isLineChosen(doc, -1), 0);
    EXPECT_EQ(setLineChosen(doc, 4, 0), 0);
}

TEST_F(TableTest, SelectionQueriesUseEitherCornerOrder) {
    resizeTable(doc, 10, 6);
    doc->selLine1 = 7;
    doc->selLine2 = 3;
    doc->selColumn1 = 4;
    doc->selColumn2 = 2;
    setColumnRoleFields(doc, 3, 1, ColumnRole::y, 0);
    setLineChosen(doc, 5, 0);
    EXPECT_EQ(selectedLineCount(doc), 5);
    EXPECT_EQ(selectedColumnCount(doc), 3);
    for (int32_t line = -1; line <= 10; ++line) {
        SCOPED_TRACE(line);
        const bool selected = line >= 3 && line <= 7;
        EXPECT_EQ(isLineSelected(doc, line), selected);
        EXPECT_EQ(isChosenLineSelected(doc, line), selected && line != 5);
    }
    for (int32_t column = -1; column <= 6; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(isColumnSelected(doc, column), column >= 2 && column <= 4);
        // Defined means having a role, which only column 3 has.
        EXPECT_EQ(isDefinedColumnSelected(doc, column), column == 3);
    }
    // A selection reaching beyond the table answers 0 outside it.
    doc->selLine2 = 50;
    EXPECT_EQ(isLineSelected(doc, 12), 0);
    EXPECT_EQ(selectedLineCount(doc), 44);
    // Corners at the ends of the index range count without overflow.
    doc->selLine1 = -1;
    doc->selLine2 = INT32_MAX;
    doc->selColumn1 = INT32_MAX;
    doc->selColumn2 = INT32_MIN;
    // Lines -1 to 2^31 - 1 would count 2^31 + 1, more than 32 bits hold, so the count stops at
    // INT32_MAX.
    EXPECT_EQ(selectedLineCount(doc), INT32_MAX);
    EXPECT_EQ(selectedColumnCount(doc), INT32_MAX);
    EXPECT_EQ(isLineSelected(doc, 9), 1);
    EXPECT_EQ(isColumnSelected(doc, 0), 1);
}
