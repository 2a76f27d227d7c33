// Numbers, chart values and data-store columns in a result table.
#include "chart/layout/resultcells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chart/layout/chartnames.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/dateformat.h"
#include "layoutfixture.h"
#include "resources/stringids.h"
#include "table/cellstore.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tablecolumns.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace {

using ResultCellsTest = ResultTableTest;

// An axis that shows dates in the given pattern (calendar dates unless
// `duration`).
ChartAxis dateAxis(const char* pattern, bool duration = false) {
    ChartAxis axis{};
    axis.dateFlags = duration ? 0x1 : 0x3;
    parseDateFormat(axis.dateTokens, pattern);
    return axis;
}

} // namespace

TEST_F(ResultCellsTest, SetCellNumberWritesFixedOrExponentFormsWithoutTrailingZeros) {
    struct Case {
        double value;
        int16_t comma;
        int16_t exponent;
        const char* expected;
    };
    const Case cases[] = {
        {0.0, 0, 0, "0"},
        {1e10, 0, 0, "10000000000"},
        {1e12, 0, 0, "1E+12"},
        {0.25, 0, 0, "0.25"},
        {0.25, 1, 0, "0,25"},
        {2e-12, 0, 0, "2E-12"},
        {-3.5, 0, 0, "-3.5"},
        {1.2345e12, 0, 0, "1.2345E+12"},
        {1.5, 0, 1, "1.5E+00"},
        {1.0 / 3.0, 0, 0, "0.33333333333"},
        {2.0 / 3.0, 0, 0, "0.66666666667"},
        {99999999999.999999, 0, 0, "100000000000"},
        {INFINITY, 0, 0, "INF"},
        {-INFINITY, 0, 0, "-INF"},
    };
    int32_t line = 1;
    for (const Case& c : cases) {
        ASSERT_EQ(setCellNumber(doc, line, 1, c.value, c.comma, c.exponent), 1);
        EXPECT_EQ(cell(line, 1), c.expected) << c.value;
        ++line;
    }
    ASSERT_EQ(setCellNumber(doc, line, 1, std::nan(""), 0, 0), 1);
    EXPECT_NE(cell(line, 1).find("nan"), std::string::npos);
    // The last line a table can have, and the one beyond it.
    clearShownMessages();
    EXPECT_EQ(setCellNumber(doc, kMaxTableLines - 1, 2, 7.0, 0, 0), 1);
    EXPECT_EQ(cell(kMaxTableLines - 1, 2), "7");
    EXPECT_EQ(setCellNumber(doc, kMaxTableLines, 2, 8.0, 0, 0), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::tableTooLarge});
    EXPECT_EQ(doc->lineCount, kMaxTableLines);
}

TEST_F(ResultCellsTest, SetCellValueWritesEmptyCellsDatesAndNumbers) {
    ASSERT_EQ(setCellText(doc, 1, 1, "old", 1), 1);
    ASSERT_EQ(setCellValue(doc, nullptr, 1, 1, kMissingValue, 0, 0), 1);
    EXPECT_EQ(cell(1, 1), "");
    ASSERT_EQ(setCellValue(doc, nullptr, 2, 1, 1.25, 1, 0), 1);
    EXPECT_EQ(cell(2, 1), "1,25");

    // 2021-03-05 12:30 as a calendar value, with its slashes doubled
    DateParts parts{2021, 3, 5, 12, 30, 0, 0};
    DateValue value = 0;
    makeDateValue(parts, value);
    ChartAxis axis = dateAxis("DD/MM/YYYY hh:mm");
    ASSERT_EQ(setCellValue(doc, &axis, 3, 1, value, 0, 0), 1);
    EXPECT_EQ(cell(3, 1), "05//03//2021 12:30");
    // a time span of one day and 2 hours
    ChartAxis span = dateAxis("DD/hh", true);
    ASSERT_EQ(setCellValue(doc, &span, 4, 1, kHundredthsPerDay + 2 * kHundredthsPerHour, 0, 0), 1);
    EXPECT_EQ(cell(4, 1), "01//02");
    // an axis without the date bit writes numbers
    axis.dateFlags = 0x2;
    ASSERT_EQ(setCellValue(doc, &axis, 5, 1, value, 0, 0), 1);
    ASSERT_EQ(setCellNumber(doc, 7, 1, value, 0, 0), 1);
    EXPECT_EQ(cell(5, 1), cell(7, 1));
    EXPECT_EQ(cell(5, 1).find('/'), std::string::npos);
    // a token list that fills all its entries is read no further
    ChartAxis full{};
    full.dateFlags = 0x3;
    for (auto& token : full.dateTokens) token = makeLiteralToken('/');
    ASSERT_EQ(setCellValue(doc, &full, 6, 1, value, 0, 0), 1);
    EXPECT_EQ(cell(6, 1), std::string(76, '/'));
}

TEST_F(ResultCellsTest, WriteColumnCellsCopiesHeaderRoleAndValues) {
    ChartPtr chart = makeChart(4, 2);
    chart->resultTable = doc;
    double** cells = chart->dataStore.cells;
    cells[1][2] = 1.5;
    cells[2][2] = kMissingValue;
    cells[3][2] = -1e13;
    cells[4][2] = 0.0;
    ASSERT_EQ(writeColumnCells(chart.get(), 2, 2, 3, "X-values for\nnext column:", nullptr, 0, 0), 1);
    EXPECT_EQ(cell(0, 3), "X-values for\nnext column:");
    EXPECT_EQ(cell(1, 3), "1.5");
    EXPECT_EQ(cell(2, 3), "");
    EXPECT_EQ(cell(3, 3), "-1E+13");
    EXPECT_EQ(cell(4, 3), "0");
    EXPECT_EQ(getColumnRoleKind(doc, 3), ColumnRole::x);
    EXPECT_EQ(doc->columnRecords[3].roleOrdinal, 1);
    // a second column of role 8 (Y on the right-hand axis), no header
    ASSERT_EQ(writeColumnCells(chart.get(), 1, 8, 4, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(getColumnRoleKind(doc, 4), ColumnRole::y);
    EXPECT_EQ(isColumnOnRightAxis(doc, 4), 1);
    EXPECT_EQ(doc->columnRecords[4].roleOrdinal, 1);
    // row names go into column 0; source 0 alone writes nothing
    ASSERT_EQ(writeColumnCells(chart.get(), 0, 0, 0, "ignored", nullptr, 0, 0), 1);
    EXPECT_EQ(cell(1, 0), "r1");
    EXPECT_EQ(cell(4, 0), "r4");
    EXPECT_EQ(cell(0, 0), "");
    ASSERT_EQ(writeColumnCells(chart.get(), 0, 1, 6, "ignored", nullptr, 0, 0), 1);
    EXPECT_EQ(cell(0, 6), "");
    EXPECT_EQ(chart->stateFlags & chartstate::resultWriteFailed, 0u);
}

TEST_F(ResultCellsTest, WriteColumnCellsOfNoRowsWritesTheHeaderOnly) {
    ChartPtr chart = makeChart(0, 1);
    chart->resultTable = doc;
    ASSERT_EQ(writeColumnCells(chart.get(), 1, 1, 2, "Values:", nullptr, 0, 0), 1);
    EXPECT_EQ(cell(0, 2), "Values:");
    EXPECT_EQ(doc->lineCount, 1);
    EXPECT_EQ(getColumnRoleKind(doc, 2), ColumnRole::y);
}

TEST_F(ResultCellsTest, WriteColumnCellsWritesDatesOfADateAxis) {
    ChartPtr chart = makeChart(2, 1);
    chart->resultTable = doc;
    DateParts parts{1999, 12, 31, 0, 0, 0, 0};
    makeDateValue(parts, chart->dataStore.cells[1][1]);
    chart->dataStore.cells[2][1] = kMissingValue;
    ChartAxis axis = dateAxis("DD/MM/YY");
    ASSERT_EQ(writeColumnCells(chart.get(), 1, 0, 1, "When", &axis, 0, 0), 1);
    EXPECT_EQ(cell(1, 1), "31//12//99");
    EXPECT_EQ(cell(2, 1), "");
}

TEST_F(ResultCellsTest, ACellThatCannotBeStoredSetsTheFailureBitAndStops) {
    ChartPtr chart = makeChart(50, 1);
    chart->resultTable = doc;
    // Values whose texts are too long to be kept in a page slot: each cell
    // allocates its own block.
    for (int32_t r = 1; r <= 50; ++r) chart->dataStore.cells[r][1] = 3.14159265358979e-200 * r;
    TableDocument* reference = newTableDocument();
    ASSERT_NE(reference, nullptr);
    chart->resultTable = reference;
    ASSERT_EQ(writeColumnCells(chart.get(), 1, 1, 1, "Y", nullptr, 0, 0), 1);
    for (int32_t r = 1; r <= 50; ++r)
        ASSERT_GE(std::strlen(getCellText(reference, r, 1)), static_cast<size_t>(kInlineCellBytes));
    // Each allocation in turn fails, on a fresh result table each time,
    // until the whole column is written without one.
    bool failedInsideTheColumn = false;
    for (int32_t n = 1; n < 1000; ++n) {
        SCOPED_TRACE(n);
        TableDocument* table = newTableDocument();
        ASSERT_NE(table, nullptr);
        chart->resultTable = table;
        chart->stateFlags &= ~chartstate::resultWriteFailed;
        failAllocation(n);
        const int16_t written = writeColumnCells(chart.get(), 1, 1, 1, "Y", nullptr, 0, 0);
        const bool failed = allocationFailed();
        failAllocation(0);
        int32_t filled = 0;
        for (int32_t r = 1; r <= 50; ++r) filled += *getCellText(table, r, 1) != '\0';
        // the written cells are a prefix of the column
        for (int32_t r = 1; r <= filled; ++r) EXPECT_STREQ(getCellText(table, r, 1), getCellText(reference, r, 1));
        if (!failed) {
            EXPECT_EQ(written, 1);
            EXPECT_EQ(filled, 50);
            deleteTableDocument(table);
            break;
        }
        EXPECT_EQ(written, 0);
        EXPECT_NE(chart->stateFlags & chartstate::resultWriteFailed, 0u);
        EXPECT_STREQ(getCellText(table, 50, 1), "");
        failedInsideTheColumn = failedInsideTheColumn || (filled > 0 && filled < 50);
        deleteTableDocument(table);
    }
    EXPECT_TRUE(failedInsideTheColumn);
    deleteTableDocument(reference);
    chart->resultTable = doc;

    // Without a result table nothing can be stored.
    ChartPtr lost = makeChart(1, 1);
    EXPECT_EQ(writeColumnCells(lost.get(), 1, 1, 1, "Y", nullptr, 0, 0), 0);
    EXPECT_NE(lost->stateFlags & chartstate::resultWriteFailed, 0u);
    // A source column beyond the store is refused the same way.
    ChartPtr narrow = makeChart(1, 1);
    narrow->resultTable = doc;
    EXPECT_EQ(writeColumnCells(narrow.get(), 5, 1, 1, "Y", nullptr, 0, 0), 0);
    EXPECT_NE(narrow->stateFlags & chartstate::resultWriteFailed, 0u);
}

TEST_F(ResultCellsTest, SetColumnRoleNumbersTheColumnsOfAKind) {
    ASSERT_EQ(resizeTable(doc, 2, 6), 1);
    TableDocument* w = doc;
    ASSERT_EQ(setColumnRole(w, 1, 1, 0), 1);
    ASSERT_EQ(setColumnRole(w, 2, 1, 0), 1);
    ASSERT_EQ(setColumnRole(w, 3, 8, 0), 1); // Y on the right-hand axis
    EXPECT_EQ(doc->columnRecords[3].roleOrdinal, 3);
    EXPECT_EQ(isColumnOnRightAxis(doc, 3), 1);
    // column 1 becomes X: the Y columns after it move down
    ASSERT_EQ(setColumnRole(w, 1, 2, 0), 1);
    EXPECT_EQ(getColumnRoleKind(doc, 1), ColumnRole::x);
    EXPECT_EQ(doc->columnRecords[1].roleOrdinal, 1);
    EXPECT_EQ(doc->columnRecords[2].roleOrdinal, 1);
    EXPECT_EQ(doc->columnRecords[3].roleOrdinal, 2);
    // role 0 and column 0 take no role
    ASSERT_EQ(setColumnRole(w, 2, 0, 0), 1);
    EXPECT_EQ(getColumnRoleKind(doc, 2), 0);
    EXPECT_EQ(doc->columnRecords[3].roleOrdinal, 1);
    ASSERT_EQ(setColumnRole(w, 0, 1, 0), 1);
    EXPECT_EQ(getColumnRoleKind(doc, 0), 0);
    EXPECT_NE(doc->flags & tableflag::modified, 0);
    EXPECT_EQ(setColumnRole(w, 9, 1, 0), 0);
    EXPECT_EQ(setColumnRole(w, 4, 15, 0), 0);
}
