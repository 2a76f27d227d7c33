/*
 * Checks the growable array of fixed-size elements: its capacity rules, edits in the middle,
 * copies and the number of allocations it makes. Elements are passed by address and copied in, and
 * the tests read them back by casting what getArrayItem returns. An array starts without storage,
 * gets it with the first append or resize, and gives it back through freeArray. The last test
 * installs an allocation hook that holds for the whole program, so it is removed again before the
 * results are checked.
 */
#include "framework/base/dynarray.h"

#include <gtest/gtest.h>
#include <string>

#include "framework/base/memory.h"

namespace {

std::string letters(const DynArray& a) {
    std::string s;
    for (int32_t i = 0; i < a.count; ++i) s += *static_cast<char*>(getArrayItem(&a, i));
    return s;
}

// Uses EXPECT because ASSERT needs a function that returns void. The array is returned together
// with its storage, which the caller has to free.
DynArray arrayOf(const char* text, int32_t step = 1) {
    DynArray a;
    initArrayStep(&a, 1, step);
    for (const char* p = text; *p; ++p) EXPECT_EQ(appendArrayItem(&a, p), 1);
    return a;
}

} // namespace

TEST(DynArray, NewArrayIsEmptyAndFreeIsHarmless) {
    DynArray a;
    initArray(&a, 8);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.growStep, 1);
    freeArray(&a);
    EXPECT_EQ(a.elementSize, 8);
    EXPECT_EQ(a.data, nullptr);
}

TEST(DynArray, CapacityFollowsTheGrowStep) {
    DynArray a;
    initArrayStep(&a, 4, 8);
    // Capacity after each append, in multiples of the step: the 9th element takes it from 8 to 16
    // and the 17th to 24.
    int32_t expected[] = {8, 8, 8, 8, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 24};
    for (int32_t i = 0; i < 17; ++i) {
        ASSERT_EQ(appendArrayItem(&a, &i), 1);
        EXPECT_EQ(a.capacity, expected[i]) << "after " << i + 1;
    }
    // Bytes beyond the count up to the capacity are zero.
    for (int32_t i = 17; i < 24; ++i) EXPECT_EQ(*static_cast<int32_t*>(getArrayItem(&a, i)), 0);
    while (a.count > 8) deleteArrayItem(&a, a.count - 1);
    // Deleting gives storage back as well: with 8 of the 17 elements left, the capacity has gone
    // from 24 to 8 and the remaining values are kept.
    EXPECT_EQ(a.capacity, 8);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(*static_cast<int32_t*>(getArrayItem(&a, i)), i);
    EXPECT_EQ(resizeArray(&a, 0), 1);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(resizeArray(&a, -1), 0);
    freeArray(&a);
}

TEST(DynArray, GrowingToExactCapacityKeepsStorage) {
    DynArray a;
    initArrayStep(&a, 1, 4);
    ASSERT_EQ(resizeArray(&a, 3), 1);
    // Three elements at step 4 already have room for four, so the fourth must not move the
    // storage; the fifth needs the next multiple, 8.
    void* data = a.data;
    ASSERT_EQ(resizeArray(&a, 4), 1);
    EXPECT_EQ(a.data, data);
    EXPECT_EQ(a.capacity, 4);
    ASSERT_EQ(resizeArray(&a, 5), 1);
    EXPECT_EQ(a.capacity, 8);
    freeArray(&a);
}

TEST(DynArray, InsertDeleteMove) {
    // q has two meanings: for 'i' it is the character to insert, for 'm' the index at which the
    // moved element ends up. Moving 1 to 3 in ABCD takes out B and puts it behind D, giving ACDB.
    // With a position outside the array, delete and move change nothing.
    struct Case {
        const char* start;
        char op;
        int32_t p, q;
        const char* result;
    } cases[] = {
        {"ABC", 'i', 0, 'X', "XABC"}, {"ABC", 'i', 3, 'X', "ABCX"}, {"ABC", 'i', 1, 'X', "AXBC"},
        {"ABC", 'd', 1, 0, "AC"},     {"ABC", 'd', 0, 0, "BC"},     {"ABC", 'd', 2, 0, "AB"},
        {"ABC", 'd', 3, 0, "ABC"},    {"ABC", 'd', -1, 0, "ABC"},   {"ABCD", 'm', 1, 3, "ACDB"},
        {"ABCD", 'm', 3, 0, "DABC"},  {"ABCD", 'm', 2, 2, "ABCD"},  {"ABCD", 'm', 0, 4, "ABCD"},
    };
    for (auto c : cases) {
        DynArray a = arrayOf(c.start, 2);
        char x = static_cast<char>(c.q);
        if (c.op == 'i') {
            EXPECT_EQ(insertArrayItem(&a, c.p, &x), 1);
        } else if (c.op == 'd') {
            deleteArrayItem(&a, c.p);
        } else {
            moveArrayItem(&a, c.p, c.q);
        }
        EXPECT_EQ(letters(a), c.result) << c.start << " " << c.op << c.p;
        freeArray(&a);
    }
}

TEST(DynArray, InsertOutsideTheArrayIsRefused) {
    DynArray a = arrayOf("AB");
    char x = 'X';
    EXPECT_EQ(insertArrayItem(&a, 3, &x), 0);
    EXPECT_EQ(insertArrayItem(&a, -1, &x), 0);
    EXPECT_EQ(letters(a), "AB");
    freeArray(&a);
}

TEST(DynArray, InsertingAnElementOfTheArrayItself) {
    DynArray a;
    initArray(&a, sizeof(int64_t));
    for (int64_t v = 0; v < 5; ++v) appendArrayItem(&a, &v);
    // The source moves when the storage is reallocated: it must be copied first.
    ASSERT_EQ(insertArrayItem(&a, 0, getArrayItem(&a, 4)), 1);
    // The value 4 is found twice: the copy at index 0 and the original, pushed from index 4 to 5.
    EXPECT_EQ(*static_cast<int64_t*>(getArrayItem(&a, 0)), 4);
    EXPECT_EQ(*static_cast<int64_t*>(getArrayItem(&a, 5)), 4);
    freeArray(&a);
}

TEST(DynArray, ArrayOfPointers) {
    DynArray a;
    initArray(&a, sizeof(void*));
    int x = 1, y = 2;
    int* px = &x;
    int* py = &y;
    // The element is the pointer itself, so the pointer's address is passed; getArrayPtr returns
    // the stored pointer rather than the place where it lies.
    appendArrayItem(&a, &px);
    appendArrayItem(&a, &py);
    EXPECT_EQ(getArrayPtr(&a, 0), &x);
    EXPECT_EQ(getArrayPtr(&a, 1), &y);
    freeArray(&a);
}

TEST(DynArray, CopyIsIndependent) {
    DynArray a = arrayOf("ABC", 4);
    // No initArray for the target: copyArray sets it up.
    DynArray b;
    ASSERT_EQ(copyArray(&b, &a), 1);
    EXPECT_NE(b.data, a.data);
    EXPECT_EQ(b.capacity, a.capacity);
    EXPECT_EQ(b.growStep, 4);
    *static_cast<char*>(getArrayItem(&b, 0)) = 'Z';
    EXPECT_EQ(letters(a), "ABC");
    EXPECT_EQ(letters(b), "ZBC");
    freeArray(&a);
    freeArray(&b);
    DynArray empty, copy;
    initArray(&empty, 4);
    ASSERT_EQ(copyArray(&copy, &empty), 1);
    EXPECT_EQ(copy.data, nullptr);
}

namespace {
// Global: the allocator's hold is one for the whole program.
int32_t allocationsAsked = 0;
bool countAllocation(int64_t) {
    ++allocationsAsked;
    return true;
}
} // namespace

// Arrays built by appending one element at a time grow geometrically: a
// hundred thousand appends to an array of step 1 take a few dozen
// allocations, not one each (which made reading long tables quadratic).
TEST(DynArray, AppendingGrowsGeometrically) {
    static constexpr MemoryOps kCounting{.mayAllocate = countAllocation};
    DynArray a;
    initArray(&a, 8);
    allocationsAsked = 0;
    setMemoryOps(&kCounting);
    bool ok = true;
    for (int64_t i = 0; i < 100000 && ok; ++i) ok = appendArrayItem(&a, &i) == 1;
    setMemoryOps(nullptr);
    ASSERT_TRUE(ok);
    // Doubling from 1 passes 100000 after 17 steps, as 2^17 is 131072, so a limit of 64 leaves
    // room while one allocation per append would miss it by far.
    EXPECT_LT(allocationsAsked, 64);
    for (int32_t i = 0; i < a.count; ++i) ASSERT_EQ(*static_cast<int64_t*>(getArrayItem(&a, i)), i);
    // Deleting from the end gives storage back once it is half empty, and
    // what is given up reads as zero when the array grows again.
    while (a.count > 10) deleteArrayItem(&a, a.count - 1);
    EXPECT_LE(a.capacity, 20);
    // Index 11 held the value 11 before the deletes, so reading 0 shows that the slot was cleared.
    ASSERT_EQ(resizeArray(&a, 12), 1);
    EXPECT_EQ(*static_cast<int64_t*>(getArrayItem(&a, 11)), 0);
    freeArray(&a);
}
