// Element lists: append, count, positions and release.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "graph/model/recordlist.h"

namespace {

TEST(RecordList, AppendsZeroFilledRecordsAtOneBasedPositions) {
    RecordList* list = newRecordList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->capacity, 1000);
    EXPECT_EQ(countRecords(list, 1), 0);
    for (int i = 0; i < 1500; ++i) { // crosses one growth step
        auto* data = static_cast<int32_t*>(appendRecord(list, 8));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data[0], 0);
        EXPECT_EQ(data[1], 0);
        data[0] = i;
        EXPECT_EQ(static_cast<uint32_t*>(static_cast<void*>(data))[-1], 12u); // size word: data + 4
    }
    EXPECT_EQ(list->capacity, 2000);
    EXPECT_EQ(countRecords(list, 0), 1500);
    EXPECT_EQ(*static_cast<int32_t*>(getRecord(list, 1)), 0);
    EXPECT_EQ(*static_cast<int32_t*>(getRecord(list, 1500)), 1499);
    freeRecordList(list);
}

TEST(RecordList, NullListCountsZeroAndFreesNothing) {
    EXPECT_EQ(countRecords(nullptr, 1), 0);
    freeRecordList(nullptr);
}

TEST(RecordList, ClearKeepsTheListUsable) {
    RecordList* list = newRecordList();
    ASSERT_NE(list, nullptr);
    appendRecord(list, 16);
    clearRecordList(list);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->capacity, 0);
    ASSERT_NE(appendRecord(list, 4), nullptr);
    EXPECT_EQ(countRecords(list, 1), 1);
    freeRecordList(list);
}

} // namespace
