// The sparse store of one column's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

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
            // Short texts kept in their slot and longer ones in blocks of
            // their own, either way through both ways of storing.
            const std::string text = std::string(random() % 24, 'a' + static_cast<char>(n % 26)) + std::to_string(n);
            if (n % 2)
                store(column, line, text.c_str());
            else
                storeCellBytes(column, line, text.data(), static_cast<int32_t>(text.size()));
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
    int32_t line = 0;
    auto it = model.begin();
    for (const char* t = nextFilledCell(column, &line); t; ++line, t = nextFilledCell(column, &line), ++it) {
        ASSERT_NE(it, model.end());
        EXPECT_EQ(line, it->first);
        EXPECT_EQ(it->second, t);
    }
    EXPECT_EQ(it, model.end());
    CellColumn moved = std::move(column);
    EXPECT_EQ(countFilledCells(moved), static_cast<int64_t>(model.size()));
}

// Numbers, texts of one and of two units and texts of their own blocks mixed
// in the same pages, stored, replaced and emptied at random, agree with a
// plain map: every cell finds its own units whatever its neighbours take.
TEST(CellStoreTest, MixedKindsAgreeWithAMap) {
    CellColumn column;
    std::map<int32_t, std::string> model;
    std::mt19937 random(7);
    const char* const samples[] = {
        "0.30000000000000004", "12345.678", "1.5", "abcdefghij", "1.0000000", "a text longer than fifteen bytes", "",
        "-9876.54321",         "x"};
    for (int n = 0; n < 30000; ++n) {
        const int32_t line = static_cast<int32_t>(random() % 200);
        if (random() % 5 == 0) {
            if (n % 2) {
                store(column, line, nullptr);
            } else {
                MovedText taken = takeCellText(column, line);
                freeMovedText(&taken);
            }
            model.erase(line);
        } else {
            const std::string text = samples[random() % std::size(samples)];
            if (n % 3)
                storeCellBytes(column, line, text.data(), static_cast<int32_t>(text.size()));
            else
                store(column, line, text.c_str());
            model[line] = text;
        }
        const int32_t probe = static_cast<int32_t>(random() % 200);
        const char* t = cellTextAt(column, probe);
        auto it = model.find(probe);
        ASSERT_EQ(t != nullptr, it != model.end()) << probe;
        if (t) {
            ASSERT_EQ(it->second, t) << probe;
        }
    }
    int32_t line = 0;
    auto it = model.begin();
    for (const char* t = nextFilledCell(column, &line); t; ++line, t = nextFilledCell(column, &line), ++it) {
        ASSERT_NE(it, model.end());
        EXPECT_EQ(line, it->first);
        EXPECT_EQ(it->second, t);
    }
    EXPECT_EQ(it, model.end());
}

// Texts up to 15 bytes sit in their slot, from 16 on in a block; either kind
// survives being stored over itself, handed out, moved and reordered.
TEST(CellStoreTest, ShortAndLongTextsBehaveAlike) {
    const std::string fifteen(15, 'q'), sixteen(16, 'r'), empty;
    for (const std::string* text : {&fifteen, &sixteen, &empty}) {
        SCOPED_TRACE(text->size());
        CellColumn column;
        const char* stored = storeCellBytes(column, 70, text->data(), static_cast<int32_t>(text->size()));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(*text, stored);
        // The cell's own text stored over itself, shortened by one.
        const int32_t shorter = std::max<int32_t>(static_cast<int32_t>(text->size()) - 1, 0);
        stored = storeCellBytes(column, 70, cellTextAt(column, 70), shorter);
        EXPECT_EQ(text->substr(0, static_cast<size_t>(shorter)), stored);
        // Handed out as a block of its own, which the caller frees.
        char* old = replaceCellText(column, 70,
                                    copyText("\x81"
                                             "ber"));
        EXPECT_EQ(text->substr(0, static_cast<size_t>(shorter)), old);
        freeMem(old);
        EXPECT_STREQ(cellTextAt(column, 70), "\x81"
                                             "ber");
        storeCellBytes(column, 70, text->data(), static_cast<int32_t>(text->size()));
        // Moved to another column without a copy, and back.
        MovedText taken = takeCellText(column, 70);
        EXPECT_EQ(cellTextAt(column, 70), nullptr);
        EXPECT_TRUE(column.pages.empty());
        CellColumn other;
        placeCellText(other, 999999, &taken);
        EXPECT_FALSE(taken.filled);
        EXPECT_EQ(*text, cellTextAt(other, 999999));
        // Lines moved, reordered and cleared keep their texts.
        storeCellBytes(other, 3, "three", 5);
        moveCellLines(other, 999999, 999999, 5);
        EXPECT_EQ(*text, cellTextAt(other, 5));
        const int32_t reversed[] = {5, 4, 3};
        permuteCellLines(other, 3, 5, reversed);
        EXPECT_EQ(*text, cellTextAt(other, 3));
        EXPECT_STREQ(cellTextAt(other, 5), "three");
        clearCellLines(other, 5, 5);
        EXPECT_EQ(countFilledCells(other), 1);
        MovedText none = takeCellText(other, 4);
        EXPECT_FALSE(none.filled);
        MovedText last = takeCellText(other, 3);
        freeMovedText(&last);
        EXPECT_EQ(countFilledCells(other), 0);
    }
}

// Texts that are a number's own shortest text are kept as the number and
// read back byte for byte, whichever way they are stored, read or moved;
// every other spelling stays the text it was.
TEST(CellStoreTest, NumberTextsComeBackExactly) {
    const char* const texts[] = {
        "0.30000000000000004",
        "-1.2345678901234567e-300",
        "99999.259",
        "123456789012345680",
        "1e+22",
        "12345678", // numbers from 8 bytes on
        "1.0000000",
        "123456789012345678",
        "+1234567",
        " 1234567",
        "1e100000",
        "1234,567",
        "12500.000",
        "0.1",
        "-0",
        "1e-300",
        "1.0", // short: kept in place either way
    };
    CellColumn column;
    int32_t line = 0;
    for (const char* text : texts) {
        const int32_t length = static_cast<int32_t>(std::strlen(text));
        EXPECT_STREQ(storeCellBytes(column, line, text, length), text);
        store(column, line + 1000, text);
        line += 3; // pages with gaps
    }
    auto expectAll = [&](int32_t offset) {
        int32_t at = 0;
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            EXPECT_STREQ(cellTextAt(column, at + offset), text);
            at += 3;
        }
    };
    expectAll(0);
    expectAll(1000);
    // Walking both ways.
    int32_t at = 0;
    for (const char* text : texts) {
        int32_t found = at;
        EXPECT_STREQ(nextFilledCell(column, &found), text);
        found = at + 1;
        EXPECT_STREQ(previousFilledCell(column, &found), text);
        at += 3;
    }
    // Handed out as blocks, stored over themselves, moved and reordered.
    for (int32_t l = 0; l < 3 * static_cast<int32_t>(std::size(texts)); l += 3) {
        char* old = replaceCellText(column, l, copyText("x"));
        freeMem(replaceCellText(column, l, old));
        storeCellBytes(column, l, cellTextAt(column, l), static_cast<int32_t>(std::strlen(cellTextAt(column, l))));
        MovedText taken = takeCellText(column, l + 1000);
        placeCellText(column, l + 1000, &taken);
    }
    expectAll(0);
    expectAll(1000);
    moveCellLines(column, 0, 999, 2000);
    const int32_t lines = 3000;
    std::vector<int32_t> reversed(lines);
    for (int32_t l = 0; l < lines; ++l) reversed[static_cast<size_t>(l)] = lines - 1 - l;
    permuteCellLines(column, 0, lines - 1, reversed.data());
    permuteCellLines(column, 0, lines - 1, reversed.data());
    expectAll(2000);
    expectAll(1000);
    EXPECT_EQ(countFilledCells(column), 2 * static_cast<int64_t>(std::size(texts)));
}

// A dense column of numbers costs their 8 bytes a cell and little beside;
// emptied, it gives its memory back.
TEST(CellStoreTest, NumbersCostEightBytesACell) {
    CellColumn column;
    constexpr int32_t kLines = 100000;
    char text[32];
    for (int32_t line = 0; line < kLines; ++line) {
        const int length = std::snprintf(text, sizeof text, "%d.25%d", 10000 + line, line % 9 + 1);
        storeCellBytes(column, line, text, length);
    }
    EXPECT_STREQ(cellTextAt(column, 4711), "14711.255");
    EXPECT_LE(getCellColumnBytes(column), int64_t{kLines} * 10);
    // A text column of the same length takes two units a cell.
    CellColumn words;
    for (int32_t line = 0; line < kLines; ++line) storeCellBytes(words, line, "abcdefghi", 9);
    EXPECT_LE(getCellColumnBytes(words), int64_t{kLines} * 18);
    clearCellLines(column, 1, kLines - 1);
    EXPECT_LE(getCellColumnBytes(column), 256);
    truncateCells(words, 0);
    EXPECT_EQ(getCellColumnBytes(words), 0);
}

// A long column takes its units in large chunks from the system. Trimming it
// after a fill gives back only what no cell uses: every cell reads back, and
// the column keeps taking cells from the trimmed rest and beyond.
TEST(CellStoreTest, LongColumnsKeepTheirCellsThroughTrimming) {
    constexpr int32_t kLines = 600000; // past 2 MiB of units
    auto textOf = [](int32_t line, char* out, size_t size) {
        switch (line % 3) {
            case 0: return std::snprintf(out, size, "%d.25%d", 10000 + line, line % 9 + 1); // a number
            case 1: return std::snprintf(out, size, "w%d", line % 1000);                    // one unit
            default: return std::snprintf(out, size, "%d.500", line);                       // two units
        }
    };
    CellColumn column;
    char text[32];
    auto fill = [&](int32_t from, int32_t to) {
        for (int32_t line = from; line < to; ++line)
            storeCellBytes(column, line, text, textOf(line, text, sizeof text));
    };
    auto expectAll = [&](int32_t lines) {
        int32_t wrong = 0;
        for (int32_t line = 0; line < lines; ++line) {
            textOf(line, text, sizeof text);
            const char* got = cellTextAt(column, line);
            if (!got || std::strcmp(got, text) != 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    };
    fill(0, kLines);
    trimCellColumn(column);
    expectAll(kLines);
    fill(kLines, kLines + 50000);
    trimCellColumn(column);
    trimCellColumn(column);
    expectAll(kLines + 50000);
    // Rebuilt into an arena of its own, the column still holds every cell.
    moveCellLines(column, 0, kLines + 49999, 7);
    moveCellLines(column, 7, kLines + 50006, 0);
    expectAll(kLines + 50000);
    EXPECT_EQ(countFilledCells(column), kLines + 50000);
}
