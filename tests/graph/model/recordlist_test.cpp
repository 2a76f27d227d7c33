/*
 * Exercises a list of heap records through its functions and its visible fields, such as capacity,
 * count and purgePending. Many tests build a list with makeList, fill it with int32 records, act
 * on it and compare the result with the one-line string from contents. Deleting only marks a
 * record and sets purgePending; the gap closes at the next purging call, so the checks depend on
 * which call runs between marking and reading. Positions count from 1, except that insertRecord
 * takes an index from 0. The later tests turn to the group registry, which numbers element
 * pointers from 1, and to the size word in front of the record data.
 */
#include "graph/model/recordlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/messagebox_double.h"

namespace {

// Frees through freeRecordList, so a list is released even when a failed ASSERT leaves the test
// early.
struct ListDeleter {
    void operator()(RecordList* list) const { freeRecordList(list); }
};
using ListPtr = std::unique_ptr<RecordList, ListDeleter>;

ListPtr makeList() {
    ListPtr list(newRecordList());
    // A fatal ASSERT needs a function that returns void, so a null list is only reported here and
    // the test goes on with it.
    EXPECT_NE(list, nullptr);
    return list;
}

// Appends one int32 record per value.
void appendValues(RecordList* list, std::initializer_list<int32_t> values) {
    for (int32_t v : values) {
        // Appending purges, so records marked as deleted before this call leave the list as well.
        auto* data = static_cast<int32_t*>(appendRecord(list, sizeof(int32_t)));
        // A failure here ends only this helper; the calling test goes on with a shorter list.
        ASSERT_NE(data, nullptr);
        *data = v;
    }
}

// Both ends are included. In an empty list, a range starting at 1 gives each record a value equal
// to its position, which later checks rely on.
void appendRange(RecordList* list, int32_t from, int32_t to) {
    for (int32_t v = from; v <= to; ++v) {
        auto* data = static_cast<int32_t*>(appendRecord(list, sizeof(int32_t)));
        ASSERT_NE(data, nullptr);
        *data = v;
    }
}

// The values at positions 1..count, "-" for an empty entry, "*" after a deleted one.
std::string contents(const RecordList* list) {
    std::string s;
    // Reads the count field instead of calling countRecords with purge, so that looking at the
    // list does not close the gaps the tests want to see.
    for (int32_t p = 1; p <= list->count; ++p) {
        if (!s.empty()) s += ' ';
        void* data = getRecord(list, p);
        // A position can outlive its record: freeing, moving out or detaching a record leaves a
        // null entry until a purge.
        if (!data) {
            s += '-';
            continue;
        }
        // Reads four bytes, so each record still present must hold an int32.
        s += std::to_string(*static_cast<int32_t*>(data));
        if (isRecordDeleted(data)) s += '*';
    }
    return s;
}

} // namespace

TEST(RecordList, NewListHasOneBlockOfEntriesAndNoGroups) {
    auto list = makeList();
    // The first 1000 entries exist from the start, unlike in a cleared or fully purged list, whose
    // capacity is 0.
    EXPECT_EQ(list->capacity, 1000);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->groups, nullptr);
    EXPECT_EQ(list->groupSlots, 0);
    EXPECT_EQ(list->purgePending, 0);
}

TEST(RecordList, NullListIsHarmless) {
    // Purging is asked for here, so null has to be handled on that path too.
    EXPECT_EQ(countRecords(nullptr, 1), 0);
    EXPECT_EQ(freeRecordList(nullptr), 0);
    EXPECT_EQ(getRecord(nullptr, 1), nullptr);
}

TEST(RecordList, AppendedRecordsAreZeroFilledAndSized) {
    auto list = makeList();
    auto* bytes = static_cast<unsigned char*>(appendRecord(list.get(), 37));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 37; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(getRecordSize(list.get(), 1), 37);
    // The size is also found from the data pointer alone, without the list.
    EXPECT_EQ(recordDataSize(bytes), 37);
    // Record data keeps the heap's alignment, so records may hold doubles.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % alignof(double), 0u);
    EXPECT_EQ(countRecords(list.get(), 0), 1);
    EXPECT_EQ(getRecord(list.get(), 1), bytes);
}

TEST(RecordList, InsertTakesZeroBasedIndexAndRefusesBeyondTheEnd) {
    auto list = makeList();
    appendValues(list.get(), {1, 2, 3});
    *static_cast<int32_t*>(insertRecord(list.get(), 4, 0)) = 10;
    EXPECT_EQ(contents(list.get()), "10 1 2 3");
    *static_cast<int32_t*>(insertRecord(list.get(), 4, 2)) = 20;
    EXPECT_EQ(contents(list.get()), "10 1 20 2 3");
    *static_cast<int32_t*>(insertRecord(list.get(), 4, list->count)) = 30; // index = count appends
    EXPECT_EQ(contents(list.get()), "10 1 20 2 3 30");
    // The count is 6 by now, so index 6 would still append and index 7 is refused.
    EXPECT_EQ(insertRecord(list.get(), 4, list->count + 1), nullptr);
    EXPECT_EQ(insertRecord(list.get(), 4, -1), nullptr);
    EXPECT_EQ(list->count, 6);
}

TEST(RecordList, ItemArrayGrowsByOneThousand) {
    auto list = makeList();
    appendRange(list.get(), 1, 1000);
    EXPECT_EQ(list->capacity, 1000);
    // Record 1000 fills the array exactly; record 1001 forces the growth. Reading the last and the
    // first record afterwards shows that the old entries were carried over.
    appendValues(list.get(), {1001});
    EXPECT_EQ(list->capacity, 2000);
    EXPECT_EQ(*static_cast<int32_t*>(getRecord(list.get(), 1001)), 1001);
    EXPECT_EQ(*static_cast<int32_t*>(getRecord(list.get(), 1)), 1);
}

TEST(RecordList, DeletedRecordStaysReadableUntilAPurgingCall) {
    auto list = makeList();
    appendValues(list.get(), {1, 2, 3, 4});
    markRecordDeleted(list.get(), getRecord(list.get(), 2));
    EXPECT_EQ(list->purgePending, 1);
    EXPECT_EQ(contents(list.get()), "1 2* 3 4");
    EXPECT_EQ(countRecords(list.get(), 0), 4);                            // purge 0 never purges
    // The marked record still counts, so index 4 is the end of the list. The new record reads 0
    // because its data starts zero-filled.
    EXPECT_EQ(*static_cast<int32_t*>(insertRecord(list.get(), 4, 4)), 0); // insert never purges
    EXPECT_EQ(countRecords(list.get(), 0), 5);
    EXPECT_EQ(countRecords(list.get(), 1), 4);
    EXPECT_EQ(contents(list.get()), "1 3 4 0");
    EXPECT_EQ(list->purgePending, 0);
}

TEST(RecordList, EachPurgingOperationClosesTheGaps) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*run)(RecordList*);
    };
    const Case cases[] = {
        {"append", [](RecordList* l) { *static_cast<int32_t*>(appendRecord(l, 4)) = 9; }},
        {"count with purge", [](RecordList* l) { countRecords(l, 1); }},
        {"find", [](RecordList* l) { findRecordIndex(l, getRecord(l, 1)); }},
        {"compact", [](RecordList* l) { compactRecordList(l); }},
        {"resize",
         [](RecordList* l) {
             void* data = getRecord(l, 1);
             // The size stays at 4 bytes, so the purge is the only change to the list's contents.
             EXPECT_EQ(resizeRecord(l, &data, 4), 1);
         }},
    };
    for (const Case& c : cases) {
        auto list = makeList();
        appendValues(list.get(), {1, 2, 3});
        markRecordDeleted(list.get(), getRecord(list.get(), 2));
        c.run(list.get());
        std::string got = contents(list.get());
        // Only the first three characters are compared because the append case has one more record
        // behind them.
        EXPECT_EQ(got.substr(0, 3), "1 3") << c.name;
        EXPECT_EQ(list->purgePending, 0) << c.name;
    }
}

TEST(RecordList, FreeDeletedRecordsKeepsPositionsForTheLaterPurge) {
    auto list = makeList();
    appendValues(list.get(), {1, 2, 3, 4, 5});
    markRecordDeleted(list.get(), getRecord(list.get(), 2));
    markRecordDeleted(list.get(), getRecord(list.get(), 4));
    // Releases the marked records but leaves their entries as null, so 3 and 5 keep positions 3
    // and 5. purgePending stays 1 because the gaps are still there to close.
    freeDeletedRecords(list.get());
    EXPECT_EQ(contents(list.get()), "1 - 3 - 5");
    EXPECT_EQ(list->purgePending, 1);
    compactRecordList(list.get());
    EXPECT_EQ(contents(list.get()), "1 3 5");
}

TEST(RecordList, PurgeShrinksOnlyWhenMoreThan1010EntriesAreSpare) {
    struct Case {
        int32_t records, kept, capacityAfter;
    };
    // The limit is strict: with 1989 kept, 3000 > 2999 and the array shrinks to 2000; with 1990
    // kept, 3000 equals the limit and the capacity stays.
    const Case cases[] = {
        {2000, 500, 1000},                      // 2000 > 500 + 1010
        {2000, 1500, 2000},                     // 2000 is not more than 1500 + 1010
        {3000, 989, 1000},  {3000, 1990, 3000}, // 3000 is not more than 1990 + 1010
        {3000, 1989, 2000},
    };
    for (const Case& c : cases) {
        auto list = makeList();
        appendRange(list.get(), 1, c.records);
        // The record numbers are multiples of 1000, so the array is exactly full and its capacity
        // is the number compared with the limit.
        ASSERT_EQ(list->capacity, c.records);
        // Marks the tail only, so the last kept record still has a value equal to its position
        // after the purge.
        for (int32_t p = c.kept + 1; p <= c.records; ++p) markRecordDeleted(list.get(), getRecord(list.get(), p));
        EXPECT_EQ(countRecords(list.get(), 1), c.kept);
        EXPECT_EQ(list->capacity, c.capacityAfter) << c.records << " " << c.kept;
        EXPECT_EQ(*static_cast<int32_t*>(getRecord(list.get(), c.kept)), c.kept);
    }
}

TEST(RecordList, PurgingEverythingClearsTheListWhichStaysUsable) {
    auto list = makeList();
    appendValues(list.get(), {1, 2});
    // The registered group shows that purging the last record empties the registry along with the
    // items.
    EXPECT_EQ(registerGroup(list.get(), getRecord(list.get(), 1)), 1);
    markRecordDeleted(list.get(), getRecord(list.get(), 1));
    markRecordDeleted(list.get(), getRecord(list.get(), 2));
    EXPECT_EQ(countRecords(list.get(), 1), 0);
    EXPECT_EQ(list->capacity, 0);
    EXPECT_EQ(list->items, nullptr);
    EXPECT_EQ(list->groups, nullptr);
    EXPECT_EQ(countGroups(list.get()), 0);
    // The item array is gone at this point, so this append has to allocate a new one.
    appendValues(list.get(), {7});
    EXPECT_EQ(list->capacity, 1000);
    EXPECT_EQ(contents(list.get()), "7");
}

TEST(RecordList, ResizeKeepsContentsZeroFillsGrowthAndWritesBackThePointer) {
    auto list = makeList();
    appendValues(list.get(), {1});
    auto* data = static_cast<unsigned char*>(appendRecord(list.get(), 8));
    std::memcpy(data, "ABCDEFGH", 8);
    appendValues(list.get(), {3});
    // Resizing may move the block, so the call takes the pointer's address and updates it. The old
    // data pointer must not be used afterwards.
    void* handle = data;
    ASSERT_EQ(resizeRecord(list.get(), &handle, 4000), 1);
    EXPECT_EQ(getRecord(list.get(), 2), handle);
    EXPECT_EQ(getRecordSize(list.get(), 2), 4000);
    auto* grown = static_cast<unsigned char*>(handle);
    EXPECT_EQ(std::memcmp(grown, "ABCDEFGH", 8), 0);
    for (int i = 8; i < 4000; ++i) ASSERT_EQ(grown[i], 0) << i;
    // Shrinking cuts the record to its first three bytes; the record behind it keeps its value.
    ASSERT_EQ(resizeRecord(list.get(), &handle, 3), 1);
    EXPECT_EQ(getRecordSize(list.get(), 2), 3);
    EXPECT_EQ(std::memcmp(handle, "ABC", 3), 0);
    EXPECT_EQ(*static_cast<int32_t*>(getRecord(list.get(), 3)), 3);
}

TEST(RecordList, ResizeOfARecordOfAnotherListFailsAndChangesNothing) {
    auto a = makeList();
    auto b = makeList();
    appendValues(a.get(), {1});
    appendValues(b.get(), {2});
    void* handle = getRecord(b.get(), 1);
    // The record is not in list a, so the call returns 0 and leaves both the handle and the
    // record's size alone.
    EXPECT_EQ(resizeRecord(a.get(), &handle, 64), 0);
    EXPECT_EQ(handle, getRecord(b.get(), 1));
    EXPECT_EQ(getRecordSize(b.get(), 1), 4);
}

TEST(RecordList, FindRecordIndexGivesPositionOrMinusOne) {
    auto list = makeList();
    appendValues(list.get(), {1, 2, 3});
    // This pointer stays valid across the purge, which moves entries in the array but not the
    // record's block.
    void* third = getRecord(list.get(), 3);
    markRecordDeleted(list.get(), getRecord(list.get(), 1));
    // Record 1 is purged before the search, so the third record is found at position 2.
    EXPECT_EQ(findRecordIndex(list.get(), third), 2); // after the purge
    // The address passed is that of the third element, so a size word read just in front of it
    // would still lie inside the array.
    int32_t stranger[3] = {};
    EXPECT_EQ(findRecordIndex(list.get(), &stranger[2]), -1);
}

TEST(RecordList, MoveRecordShiftsTheRecordsBetween) {
    struct Case {
        int32_t from, to;
        const char* order;
    };
    // Moving 5 to 2 takes record 5 out and shifts 2, 3 and 4 up by one; moving 2 to 5 shifts 3, 4
    // and 5 down.
    const Case cases[] = {
        {5, 2, "1 5 2 3 4 6 7"}, {2, 5, "1 3 4 5 2 6 7"}, {1, 7, "2 3 4 5 6 7 1"},
        {7, 1, "7 1 2 3 4 5 6"}, {3, 3, "1 2 3 4 5 6 7"}, {0, 3, "1 2 3 4 5 6 7"}, // outside the list: ignored
        {3, 8, "1 2 3 4 5 6 7"},
    };
    for (const Case& c : cases) {
        auto list = makeList();
        appendRange(list.get(), 1, 7);
        moveRecord(list.get(), c.from, c.to);
        EXPECT_EQ(contents(list.get()), c.order) << c.from << "->" << c.to;
    }
}

// A range put into a new order; an order that leaves the range, leaves a
// position out or names one twice changes nothing.
TEST(RecordList, ReorderRecordsPutsARangeInTheOrderGiven) {
    // The order lists old positions, not values: the record now at order[0] goes to position
    // first, the next one behind it.
    struct Case {
        int32_t first;
        std::vector<int32_t> order;
        int16_t result;
        const char* contents;
    };
    // In the first case positions 3, 4 and 5 receive the old records 5, 3 and 4. An empty order
    // succeeds and changes nothing.
    const Case cases[] = {
        {3, {5, 3, 4}, 1, "1 2 5 3 4 6 7"}, {1, {7, 6, 5, 4, 3, 2, 1}, 1, "7 6 5 4 3 2 1"},
        {6, {6, 7}, 1, "1 2 3 4 5 6 7"},    {2, {}, 1, "1 2 3 4 5 6 7"},
        {3, {5, 3, 3}, 0, "1 2 3 4 5 6 7"}, // 4 left out, 3 twice
        {3, {2, 3, 4}, 0, "1 2 3 4 5 6 7"}, // 2 lies before the range
        {6, {6, 7, 8}, 0, "1 2 3 4 5 6 7"}, // beyond the list
        {0, {1}, 0, "1 2 3 4 5 6 7"},
    };
    for (const Case& c : cases) {
        auto list = makeList();
        appendRange(list.get(), 1, 7);
        EXPECT_EQ(reorderRecords(list.get(), c.first, c.order), c.result) << c.contents;
        EXPECT_EQ(contents(list.get()), c.contents);
    }
}

TEST(RecordList, TransferCopiesToTheTargetPosition) {
    struct Case {
        int32_t target;
        const char* destination;
    };
    // Target -1 appends, and so does 3, which is one past the two records already there.
    const Case cases[] = {{1, "2 10 20"}, {-1, "10 20 2"}, {2, "10 2 20"}, {3, "10 20 2"}};
    for (const Case& c : cases) {
        auto source = makeList();
        auto destination = makeList();
        appendValues(source.get(), {1, 2, 3});
        appendValues(destination.get(), {10, 20});
        void* copy = transferRecord(source.get(), destination.get(), 2, c.target, 0);
        ASSERT_NE(copy, nullptr);
        // A copy has its own block, so each list can free its record independently.
        EXPECT_NE(copy, getRecord(source.get(), 2));
        EXPECT_EQ(contents(destination.get()), c.destination) << c.target;
        EXPECT_EQ(contents(source.get()), "1 2 3");
    }
}

TEST(RecordList, MoveTransferEmptiesTheSourceEntryUntilItsNextPurge) {
    auto source = makeList();
    auto destination = makeList();
    appendValues(source.get(), {1, 2, 3});
    void* record = getRecord(source.get(), 2);
    void* moved = transferRecord(source.get(), destination.get(), 2, -1, 1);
    EXPECT_EQ(moved, record); // the same block changes owner
    EXPECT_EQ(contents(destination.get()), "2");
    // The emptied entry still counts, so the later positions do not shift during the move.
    EXPECT_EQ(source->count, 3);
    EXPECT_EQ(contents(source.get()), "1 - 3");
    EXPECT_EQ(countRecords(source.get(), 1), 2);
    EXPECT_EQ(contents(source.get()), "1 3");
    // Freeing both lists frees the record once (the sanitizer would see a double free).
}

TEST(RecordList, FailedMoveTransferKeepsTheRecordInTheSource) {
    auto source = makeList();
    auto destination = makeList();
    appendValues(source.get(), {1, 2, 3});
    appendValues(destination.get(), {10});
    // With one record in the destination, 5 lies beyond the end, and 0 is no position either. The
    // source must keep its record, since nobody else has taken ownership.
    EXPECT_EQ(transferRecord(source.get(), destination.get(), 2, 5, 1), nullptr);
    EXPECT_EQ(transferRecord(source.get(), destination.get(), 2, 0, 1), nullptr);
    EXPECT_EQ(contents(source.get()), "1 2 3");
    EXPECT_EQ(contents(destination.get()), "10");
    EXPECT_EQ(source->purgePending, 0);
}

TEST(RecordList, MoveTransferWithinOneListLeavesOneGap) {
    auto list = makeList();
    appendValues(list.get(), {1, 2, 3});
    ASSERT_NE(transferRecord(list.get(), list.get(), 3, 1, 1), nullptr);
    // Inserting at position 1 pushes the source entry from 3 to 4, so the gap has to be made at 4;
    // clearing position 3 would lose record 2.
    EXPECT_EQ(contents(list.get()), "3 1 2 -");
    EXPECT_EQ(countRecords(list.get(), 1), 3);
    EXPECT_EQ(contents(list.get()), "3 1 2");
}

TEST(RecordList, DetachedRecordsAreNotFreedWithTheList) {
    auto list = makeList();
    appendValues(list.get(), {1, 2, 3});
    auto keeper = makeList();
    // The keeper takes the records as they are (same blocks); this list lets go of them.
    for (int32_t p = 1; p <= 3; ++p) keeper->items[p - 1] = list->items[p - 1];
    // The entries were written directly, so the count has to be set by hand. The new list's 1000
    // entries leave room for them.
    keeper->count = 3;
    // A position detaches that one record, and 0 detaches them all. Without this both lists would
    // own the same blocks and free them twice.
    detachRecords(list.get(), 2);
    EXPECT_EQ(contents(list.get()), "1 - 3");
    detachRecords(list.get(), 0);
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(contents(list.get()), "- - -");
    EXPECT_EQ(contents(keeper.get()), "1 2 3");
}

TEST(RecordList, ClearFreesEverythingAndKeepsTheListUsable) {
    auto list = makeList();
    appendValues(list.get(), {1, 2});
    registerGroup(list.get(), getRecord(list.get(), 1));
    markRecordDeleted(list.get(), getRecord(list.get(), 2));
    // Clears with a registered group and a pending deletion, so both must be reset along with the
    // records.
    clearRecordList(list.get());
    EXPECT_EQ(list->capacity, 0);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->groupSlots, 0);
    EXPECT_EQ(list->groupCount, 0);
    EXPECT_EQ(list->purgePending, 0);
    appendValues(list.get(), {3});
    EXPECT_EQ(contents(list.get()), "3");
}

TEST(RecordList, GroupNumbersAreReusedLowestFirst) {
    auto list = makeList();
    int32_t groups[4] = {};
    EXPECT_EQ(registerGroup(list.get(), &groups[0]), 1);
    EXPECT_EQ(list->groupSlots, 100);
    EXPECT_EQ(registerGroup(list.get(), &groups[1]), 2);
    EXPECT_EQ(registerGroup(list.get(), &groups[2]), 3);
    EXPECT_EQ(countGroups(list.get()), 3);
    // Frees number 2 while 3 stays in use; the next registration takes the gap instead of number
    // 4.
    unregisterGroup(list.get(), 2);
    unregisterGroup(list.get(), 2); // an empty entry is not counted twice
    EXPECT_EQ(countGroups(list.get()), 2);
    EXPECT_EQ(getGroupElement(list.get(), 2), nullptr);
    EXPECT_EQ(registerGroup(list.get(), &groups[3]), 2);
    EXPECT_EQ(getGroupElement(list.get(), 2), &groups[3]);
    EXPECT_EQ(getGroupElement(list.get(), 3), &groups[2]);
    EXPECT_EQ(getGroupElement(list.get(), 0), nullptr);
    // The registry has 100 slots here, so 101 is the first number past its end.
    EXPECT_EQ(getGroupElement(list.get(), 101), nullptr);
    // Replaces the element under an existing number, so the count of groups stays at 3.
    setGroupElement(list.get(), 3, &groups[0]);
    EXPECT_EQ(getGroupElement(list.get(), 3), &groups[0]);
    EXPECT_EQ(countGroups(list.get()), 3);
}

TEST(RecordList, The101stGroupGrowsTheRegistry) {
    auto list = makeList();
    int32_t element = 0;
    // The same element may be registered repeatedly, and each call gets a number of its own.
    for (int16_t n = 1; n <= 100; ++n) ASSERT_EQ(registerGroup(list.get(), &element), n);
    EXPECT_EQ(list->groupSlots, 100);
    EXPECT_EQ(registerGroup(list.get(), &element), 101);
    // The registry grows in steps of 100, and the groups already registered keep their numbers.
    EXPECT_EQ(list->groupSlots, 200);
    EXPECT_EQ(countGroups(list.get()), 101);
    EXPECT_EQ(getGroupElement(list.get(), 1), &element);
}

TEST(RecordList, RegistryBeyondSixteenBitsIsRefusedWithTheMemoryMessage) {
    auto list = makeList();
    int32_t element = 0;
    // 32700 groups fill the registry after 327 steps of 100. One more step would give 32800 slots,
    // above the 16-bit maximum of 32767.
    for (int32_t n = 1; n <= 32700; ++n) ASSERT_EQ(registerGroup(list.get(), &element), n);
    // The record of messages is shared between tests, so it is emptied before the one expected
    // message is counted.
    clearShownMessages();
    EXPECT_EQ(registerGroup(list.get(), &element), -1);
    ASSERT_EQ(shownMessageIds().size(), 1u);
    EXPECT_EQ(shownMessageIds()[0], 0x15370001u);
    EXPECT_EQ(countGroups(list.get()), 32700);
}

TEST(RecordList, SizeWordLiesJustBeforeTheData) {
    auto list = makeList();
    for (int i = 0; i < 1500; ++i) { // crosses one growth step
        auto* data = static_cast<int32_t*>(appendRecord(list.get(), 8));
        ASSERT_NE(data, nullptr);
        data[0] = i;
        // The stored size includes the four-byte word itself: 8 + 4 = 12.
        EXPECT_EQ(static_cast<uint32_t*>(static_cast<void*>(data))[-1], 12u); // data + 4
    }
    markRecordDeleted(list.get(), getRecord(list.get(), 3));
    // Deletion sets the top bit of the same word and leaves the 12 below it, so code reading the
    // size must mask that bit out.
    EXPECT_EQ(static_cast<uint32_t*>(getRecord(list.get(), 3))[-1], 0x8000000Cu);
    EXPECT_EQ(list->capacity, 2000);
    // The values started at 0, so position 1500 holds 1499. The marked record is still in the
    // list, as nothing has purged it.
    EXPECT_EQ(*static_cast<int32_t*>(getRecord(list.get(), 1500)), 1499);
}
