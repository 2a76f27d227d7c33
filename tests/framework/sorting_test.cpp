/*
 * Checks the sorting helpers against std::sort, std::is_sorted and known results. The sort is
 * handed raw memory, a count, an element size and a comparison function, so the comparers here
 * turn untyped pointers back into values. One test also supplies the exchange step, with a context
 * pointer that lets it move data outside the sorted array.
 */
#include "framework/base/sorting.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The result is -1, 0 or 1 instead of a difference, which could overflow or be cut: 65536 - 0
// narrowed to 16 bits is 0 and would read as equal.
int16_t compareInts(const void* a, const void* b) {
    int32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return static_cast<int16_t>((x > y) - (x < y));
}

// Three-byte records compared by their first byte (odd size: byte exchange).
struct Triple {
    unsigned char key, a, b;
};
// Keys are 0 to 255, so the difference always fits in 16 bits.
int16_t compareTriples(const void* a, const void* b) {
    return static_cast<int16_t>(static_cast<const Triple*>(a)->key - static_cast<const Triple*>(b)->key);
}

} // namespace

TEST(Sorting, CountsAroundTheInsertionLimit) {
    std::mt19937 rng(42);
    for (int32_t n : {0, 1, 2, 3, 7, 8, 9, 15, 100, 1000, 20000}) {
        std::vector<int32_t> v(static_cast<size_t>(n));
        // Only 50 values are possible, -25 to 24, so the longer inputs are full of duplicates.
        for (auto& x : v) x = static_cast<int32_t>(rng() % 50) - 25;
        std::vector<int32_t> expected = v;
        std::sort(expected.begin(), expected.end());
        sortItems(v.data(), n, 4, compareInts);
        EXPECT_EQ(v, expected) << n;
    }
}

TEST(Sorting, SortedReversedAndEqualInputs) {
    for (int kind = 0; kind < 3; ++kind) {
        std::vector<int32_t> v(5000);
        // Kind 0 rises, kind 1 falls from 5000 to 1, and kind 2 is all sevens.
        for (int32_t i = 0; i < 5000; ++i) v[i] = kind == 0 ? i : kind == 1 ? 5000 - i : 7;
        sortItems(v.data(), 5000, 4, compareInts);
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << kind;
    }
}

TEST(Sorting, OddElementSizeMovesWholeRecords) {
    std::vector<Triple> v;
    for (int i = 0; i < 50; ++i) {
        // 37 and 50 have no common factor, so each key from 0 to 49 comes up once (0, 37, 24, ...)
        // and record i must end up with key i.
        auto k = static_cast<unsigned char>((i * 37) % 50);
        v.push_back({k, static_cast<unsigned char>(k + 1), static_cast<unsigned char>(k + 2)});
    }
    sortItems(v.data(), 50, 3, compareTriples);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(v[i].key, i);
        EXPECT_EQ(v[i].a, i + 1);
        EXPECT_EQ(v[i].b, i + 2);
    }
}

namespace {

// A table sort: the keys are sorted, and a parallel column moves along.
struct Table {
    std::vector<int32_t> keys;
    std::vector<int32_t> other;
    int exchanges = 0;
};

void exchangeRows(int32_t n, void* a, void* b, void* context) {
    auto* t = static_cast<Table*>(context);
    EXPECT_EQ(n, 1);
    // Both pointers lead into keys, so subtracting its start gives the row to swap in the other
    // column.
    auto i = static_cast<int32_t*>(a) - t->keys.data();
    auto j = static_cast<int32_t*>(b) - t->keys.data();
    std::swap(t->keys[i], t->keys[j]);
    std::swap(t->other[i], t->other[j]);
    ++t->exchanges;
}

} // namespace

TEST(Sorting, CustomExchangeCarriesParallelData) {
    Table t;
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        t.keys.push_back(static_cast<int32_t>(rng() % 1000));
        // Each row satisfies other = 3 * key + 1, so key 10 carries 31 and a row torn apart would
        // show.
        t.other.push_back(t.keys.back() * 3 + 1);
    }
    sortItemsWith(t.keys.data(), 300, 4, compareInts, exchangeRows, 1, &t);
    EXPECT_GT(t.exchanges, 0);
    EXPECT_TRUE(std::is_sorted(t.keys.begin(), t.keys.end()));
    for (int i = 0; i < 300; ++i) EXPECT_EQ(t.other[i], t.keys[i] * 3 + 1);
}

TEST(Sorting, SwapHelpers) {
    char a[] = "abcd", b[] = "wxyz";
    // The count is in two-byte words, so 2 swaps four characters and leaves the terminators alone.
    swapWords(2, a, b, nullptr);
    EXPECT_STREQ(a, "wxyz");
    EXPECT_STREQ(b, "abcd");
    swapBytes(1, a, b, nullptr);
    EXPECT_STREQ(a, "axyz");
    EXPECT_STREQ(b, "wbcd");
}

TEST(Sorting, SortInts) {
    int32_t v[] = {5, -1, 3, 3, 0, 9, -7};
    EXPECT_EQ(sortInts(v, 7), 7);
    EXPECT_TRUE(std::is_sorted(std::begin(v), std::end(v)));
    EXPECT_EQ(v[0], -7);
    EXPECT_EQ(sortInts(v, 0), 0);
}
