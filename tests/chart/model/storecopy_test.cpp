// Copies of data stores and value matrices, reshaping copies, and the
// release of store parts by mask.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart/model/chartcopy.h"
#include "chart/model/labelformat.h"
#include "chartfixture.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"

namespace {

// A text table of rows x columns with texts "r.c" and names.
ChartDataStore makeTextStore(int32_t rows, int32_t columns) {
    // Starting from zeros leaves the value cells null and the link count 0, which marks this as a
    // text table. The struct is returned by value with its pointers, so the caller has to call
    // releaseDataStore on it.
    ChartDataStore store{};
    store.rows = rows;
    store.columns = columns;
    store.textCells = static_cast<char***>(allocMatrix(rows + 1, columns + 1, sizeof(char*)));
    store.rowNames = static_cast<char**>(allocMem((rows + 1) * sizeof(char*)));
    store.columnNames = static_cast<char**>(allocMem((columns + 1) * sizeof(char*)));
    for (int32_t r = 0; r <= rows; ++r) {
        setString(&store.rowNames[r], ("row" + std::to_string(r)).c_str());
        // Cells whose r + c divides by 3 get no text. In a table of 3 x 2 these are (0,0), (1,2),
        // (2,1) and (3,0), so a copy meets both filled and empty cells.
        for (int32_t c = 0; c <= columns; ++c)
            if ((r + c) % 3) setString(&store.textCells[r][c], (std::to_string(r) + "." + std::to_string(c)).c_str());
    }
    for (int32_t c = 0; c <= columns; ++c) setString(&store.columnNames[c], ("col" + std::to_string(c)).c_str());
    return store;
}

TEST(CopyDataStore, CounterHoldsEveryBlock) {
    Chart* chart = newPopulatedChart(1);
    const ChartDataStore& source = chart->dataStore;
    int32_t counter = 0;
    // Without a destination the function allocates the struct itself. Its size is therefore part
    // of the count, and the release below passes 1 to free it too.
    ChartDataStore* copy = copyDataStore(nullptr, &source, &counter, 1);
    ASSERT_NE(copy, nullptr);
    const int32_t rows = source.rows, columns = source.columns;
    // The sum follows the store's layout: cells and names have an extra slot 0, while columnInfo
    // and links count from 0. The row pointers of the matrix are not counted. Widening the first
    // factor keeps the product in 64 bits.
    int64_t expected = sizeof(ChartDataStore) + int64_t{rows + 1} * (columns + 1) * sizeof(double) +
                       columns * sizeof(ChartColumnInfo) + (columns + 1) * sizeof(char*) + (rows + 1) * sizeof(char*) +
                       source.linkCount * sizeof(DataLink);
    // A text counts with its terminator, so "row 3" adds 6 bytes; a null name adds nothing.
    for (int32_t r = 0; r <= rows; ++r)
        if (source.rowNames[r]) expected += std::strlen(source.rowNames[r]) + 1;
    for (int32_t c = 0; c <= columns; ++c)
        if (source.columnNames[c]) expected += std::strlen(source.columnNames[c]) + 1;
    for (int16_t k = 0; k < source.linkCount; ++k) expected += std::strlen(source.links[k].fileName) + 1;
    EXPECT_EQ(counter, expected);
    EXPECT_EQ(copy->cells[3][2], kMissingValue);
    EXPECT_EQ(copy->cells[0][1], columnX);
    EXPECT_STREQ(copy->links[2].fileName, source.links[2].fileName);
    EXPECT_EQ(copy->links[2].lastLine, -1);
    EXPECT_EQ(0, std::memcmp(copy->columnInfo, source.columnInfo, columns * sizeof(ChartColumnInfo)));
    releaseDataStore(copy, 1);
    destroyChart(chart);
}

TEST(CopyDataStore, TextTableCopiesTexts) {
    ChartDataStore store = makeTextStore(3, 2);
    ChartDataStore copy{};
    // With a destination given, the function fills it and returns its address. The counter may be
    // null.
    ASSERT_EQ(copyDataStore(&copy, &store, nullptr, 0), &copy);
    EXPECT_EQ(copy.cells, nullptr);
    ASSERT_NE(copy.textCells, nullptr);
    for (int32_t r = 0; r <= 3; ++r)
        for (int32_t c = 0; c <= 2; ++c) {
            // This asserts rather than expects, because the lines below read both texts and a null
            // on one side only would crash them.
            ASSERT_EQ(copy.textCells[r][c] == nullptr, store.textCells[r][c] == nullptr);
            if (store.textCells[r][c]) {
                EXPECT_STREQ(copy.textCells[r][c], store.textCells[r][c]);
                // Each table needs texts of its own; shared ones would be freed twice by the two
                // releases below.
                EXPECT_NE(copy.textCells[r][c], store.textCells[r][c]);
            }
        }
    // Both structs live on the stack, so 0 releases their contents only.
    releaseDataStore(&copy, 0);
    releaseDataStore(&store, 0);
}

TEST(CopyDataStoreResized, SmallerShapeKeepsWhatFitsAndLeavesTheSource) {
    Chart* chart = newPopulatedChart(2);
    ChartDataStore& source = chart->dataStore;
    const int32_t rows = source.rows;
    ChartDataStore* copy = copyDataStoreResized(nullptr, 3, 2, &source, nullptr, 1, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->rows, 3);
    EXPECT_EQ(copy->columns, 2);
    EXPECT_EQ(source.rows, rows); // the source keeps its shape
    // Both loops start at 0, so the roles in row 0 are checked along with the values.
    for (int32_t r = 0; r <= 3; ++r)
        for (int32_t c = 0; c <= 2; ++c) EXPECT_EQ(copy->cells[r][c], source.cells[r][c]);
    EXPECT_STREQ(copy->rowNames[3], "row 3");
    EXPECT_STREQ(copy->columnNames[2], "column 2");
    EXPECT_EQ(copy->linkCount, source.linkCount);
    releaseDataStore(copy, 1);
    destroyChart(chart);
}

TEST(CopyDataStoreResized, LargerShapeInPlaceFillsMissingValues) {
    Chart* chart = newPopulatedChart(3);
    ChartDataStore& store = chart->dataStore;
    const int32_t rows = store.rows, columns = store.columns;
    // The value is kept aside because the resize below works in place, and pointers into the old
    // cells must not be used after it.
    const double corner = store.cells[rows][columns];
    int32_t counter = 0;
    // Source and destination are the same store, so the old contents have to be read before they
    // are released. The reference stays valid since the struct itself does not move.
    ASSERT_EQ(copyDataStoreResized(&store, rows + 2, columns + 1, &store, &counter, 0, 0), &store);
    EXPECT_GT(counter, 0);
    EXPECT_EQ(store.rows, rows + 2);
    EXPECT_EQ(store.columns, columns + 1);
    EXPECT_EQ(store.cells[rows][columns], corner);
    // Row 0 holds roles, not values, so its new cell becomes 0 while the new cells in the rows
    // below become missing.
    EXPECT_EQ(store.cells[0][columns + 1], 0.0); // no role yet
    EXPECT_EQ(store.cells[rows + 2][1], kMissingValue);
    EXPECT_EQ(store.cells[1][columns + 1], kMissingValue);
    EXPECT_STREQ(store.rowNames[rows], ("row " + std::to_string(rows)).c_str());
    EXPECT_EQ(store.rowNames[rows + 1], nullptr);
    // columnInfo counts from 0, so index `columns` is the entry of the added column columns + 1.
    EXPECT_EQ(store.columnInfo[columns].sourceColumn, 0);
    destroyChart(chart);
}

TEST(AssignDataStore, ReplacesTheDestination) {
    Chart* a = newPopulatedChart(4);
    Chart* b = newPopulatedChart(5);
    ASSERT_EQ(assignDataStore(&a->dataStore, &b->dataStore), 1);
    EXPECT_EQ(a->dataStore.rows, b->dataStore.rows);
    EXPECT_EQ(a->dataStore.cells[1][1], b->dataStore.cells[1][1]);
    // Both charts are destroyed below, and each frees its own links, so the assignment has to copy
    // them rather than share the pointer.
    EXPECT_NE(a->dataStore.links, b->dataStore.links);
    EXPECT_STREQ(a->dataStore.links[0].fileName, b->dataStore.links[0].fileName);
    destroyChart(a);
    destroyChart(b);
}

TEST(FreeDataStore, ReleasesByMask) {
    struct Case {
        int mask;
        bool rowNames, columnNames, cells, descriptors;
    };
    // The flags tell what is still there after the release, so each single mask must clear its own
    // part and leave the other three.
    const Case cases[] = {
        {storeparts::rowNames, false, true, true, true}, {storeparts::columnNames, true, false, true, true},
        {storeparts::cells, true, true, false, true},    {storeparts::descriptors, true, true, true, false},
        {storeparts::all, false, false, false, false},
    };
    for (const Case& c : cases) {
        Chart* chart = newPopulatedChart(6);
        ChartDataStore& store = chart->dataStore;
        freeDataStore(&store, 0, c.mask);
        EXPECT_EQ(store.rowNames != nullptr, c.rowNames) << c.mask;
        EXPECT_EQ(store.columnNames != nullptr, c.columnNames) << c.mask;
        EXPECT_EQ(store.cells != nullptr, c.cells) << c.mask;
        EXPECT_EQ(store.columnInfo != nullptr, c.descriptors) << c.mask;
        // The descriptors cover the column info and the links together. The count has to drop to 0
        // with them, or destroyChart would walk links that are gone.
        EXPECT_EQ(store.linkCount != 0, c.descriptors) << c.mask;
        destroyChart(chart);
    }
}

TEST(ValueMatrix, CopyAssignAndFree) {
    Chart* chart = newPopulatedChart(7);
    int32_t counter = 0;
    ValueMatrix* copy = copyValueMatrix(nullptr, &chart->valueMatrix, &counter, 1);
    ASSERT_NE(copy, nullptr);
    // The matrix has 3 rows and 2 columns, stored as 4 x 3 with the unused index 0. The last 6
    // bytes are the title texts with their terminators; "z" takes 2 of them.
    EXPECT_EQ(counter, static_cast<int32_t>(sizeof(ValueMatrix) + 4 * 3 * sizeof(double) + 6));
    EXPECT_EQ(copy->cells[3][2], chart->valueMatrix.cells[3][2]);
    EXPECT_STREQ(copy->zTitle, "z");
    // Changing the copy first makes the two differ, so the -5 found in the chart later can only
    // come from the assignment.
    copy->cells[1][1] = -5;
    ASSERT_EQ(assignValueMatrix(&chart->valueMatrix, copy), 1);
    EXPECT_EQ(chart->valueMatrix.cells[1][1], -5);
    EXPECT_NE(chart->valueMatrix.cells, copy->cells);
    freeValueMatrix(copy, 1);
    destroyChart(chart);
}

TEST(LabelFormat, CopiesOwnTheirTexts) {
    NumberLabelFormat source{};
    source.decimals = 3;
    setString(&source.prefix, "$");
    setString(&source.suffix, " kg");
    // The copy is left uninitialized on purpose: initTextStyleCopy must not read or free what the
    // destination held before.
    NumberLabelFormat copy;
    ASSERT_EQ(initTextStyleCopy(&copy, &source), 1);
    EXPECT_EQ(copy.decimals, 3);
    EXPECT_STREQ(copy.suffix, " kg");
    EXPECT_NE(copy.suffix, source.suffix);
    EXPECT_EQ(initTextStyleCopy(&source, &source), 1); // left alone
    setString(&source.prefix, "EUR ");
    // Unlike the init call, copyTextStyle meets a destination that already owns texts, and has to
    // replace its "$" with a copy of "EUR ".
    ASSERT_EQ(copyTextStyle(&copy, &source), 1);
    EXPECT_STREQ(copy.prefix, "EUR ");
    freeTextStyle(&copy);
    // The pointer is cleared after the release, so the freed text cannot be reached through the
    // struct.
    EXPECT_EQ(copy.prefix, nullptr);
    freeTextStyle(&source);
}

} // namespace
