// The sparse store of one column's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

#include "framework/base/memory.h"
#include "table/cellstore.h"

namespace {

char* copyText(const std::string& s) {
    char* text = static_cast<char*>(allocMem(static_cast<int32_t>(s.size()) + 1));
    std::memcpy(text, s.c_str(), s.size() + 1);
    return text;
}

void store(CellColumn& column, int32_t line, const char* text) {
    freeMem(replaceCellText(column, line, text ? copyText(text) : nullptr));
}

} // namespace

TEST(CellStoreTest, PagesComeAndGoWithTheirTexts) {
    CellColumn column;
    EXPECT_EQ(cellTextAt(column, 0), nullptr);
    store(column, 5, "a");
    store(column, 31, "b");
    store(column, 32, "c");
    store(column, 999999, "z");
    EXPECT_EQ(column.pages.size(), 3u);
    EXPECT_STREQ(cellTextAt(column, 31), "b");
    EXPECT_EQ(cellTextAt(column, 30), nullptr);
    EXPECT_EQ(cellTextAt(column, -1), nullptr);
    store(column, 32, nullptr);
    EXPECT_EQ(column.pages.size(), 2u);
    store(column, 40, nullptr); // emptying an empty cell makes no page
    EXPECT_EQ(column.pages.size(), 2u);
    EXPECT_EQ(countFilledCells(column), 3);
}

TEST(CellStoreTest, WalksFilledCellsBothWays) {
    CellColumn column;
    for (int32_t line : {3, 64, 65, 1000}) store(column, line, std::to_string(line).c_str());
    int32_t line = 0;
    std::string seen;
    for (const char* t = nextFilledCell(column, &line); t; ++line, t = nextFilledCell(column, &line))
        seen += std::string(t) + " ";
    EXPECT_EQ(seen, "3 64 65 1000 ");
    line = 999;
    EXPECT_STREQ(previousFilledCell(column, &line), "65");
    EXPECT_EQ(line, 65);
    line = 2;
    EXPECT_EQ(previousFilledCell(column, &line), nullptr);
    line = 1001;
    EXPECT_EQ(nextFilledCell(column, &line), nullptr);
}

TEST(CellStoreTest, TruncateFreesFromALineOn) {
    CellColumn column;
    for (int32_t line = 0; line < 100; ++line) store(column, line, "x");
    truncateCells(column, 40);
    EXPECT_EQ(countFilledCells(column), 40);
    EXPECT_STREQ(cellTextAt(column, 39), "x");
    EXPECT_EQ(cellTextAt(column, 40), nullptr);
    truncateCells(column, 32); // at a page boundary
    EXPECT_EQ(column.pages.size(), 1u);
    truncateCells(column, 0);
    EXPECT_TRUE(column.pages.empty());
}

// Random stores and reads agree with a plain map, in any order.
TEST(CellStoreTest, AgreesWithAMap) {
    CellColumn column;
    std::map<int32_t, std::string> model;
    std::mt19937 random(99);
    for (int n = 0; n < 20000; ++n) {
        const int32_t line = static_cast<int32_t>(random() % 3000);
        if (random() % 4 == 0) {
            store(column, line, nullptr);
            model.erase(line);
        } else {
            const std::string text = std::to_string(n);
            store(column, line, text.c_str());
            model[line] = text;
        }
        const int32_t probe = static_cast<int32_t>(random() % 3000);
        const char* t = cellTextAt(column, probe);
        auto it = model.find(probe);
        ASSERT_EQ(t != nullptr, it != model.end());
        if (t) {
            ASSERT_EQ(it->second, t);
        }
    }
    EXPECT_EQ(countFilledCells(column), static_cast<int64_t>(model.size()));
    CellColumn moved = std::move(column);
    EXPECT_EQ(countFilledCells(moved), static_cast<int64_t>(model.size()));
}
