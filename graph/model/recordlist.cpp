// The record list: insertion, lazy deletion and purge, moves between lists,
// and the group registry.
#include "graph/model/recordlist.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {

// Deletion is one bit in the size word, so marking a record needs no memory and leaves its data
// readable until the purge.
constexpr uint32_t kDeletedMark = 0x80000000u;
constexpr uint32_t kSizeMask = 0x7FFFFFFFu;
// A block is 4 spare bytes, the size word, then the data: the size word lies
// just before the data, and the data keeps the 8-byte alignment of the heap
// block (element records hold doubles).
constexpr int32_t kHeaderBytes = 8;
// A record of 20 data bytes stores 24, and 0x80000018 once it is marked deleted.
constexpr int32_t kSizeWordExtra = 4; // the size word counts data + 4

// Reads 4 bytes before the data, so the pointer must be one that this module handed out.
uint32_t* sizeWordOf(const void* data) {
    return reinterpret_cast<uint32_t*>(static_cast<char*>(const_cast<void*>(data)) - 4);
}

uint32_t* sizeWordOfBlock(void* block) { return reinterpret_cast<uint32_t*>(static_cast<char*>(block) + 4); }

// Callers hold data pointers while the list holds block pointers. This and dataOf convert between
// them by plain arithmetic, without reading memory.
void* blockOf(const void* data) { return static_cast<char*>(const_cast<void*>(data)) - kHeaderBytes; }

void* dataOf(void* block) { return static_cast<char*>(block) + kHeaderBytes; }

// A new zero-filled record block of `size` data bytes; null on failure.
void* newBlock(int32_t size) {
    // The upper bound keeps the header from overflowing the sum. A size of 0 is allowed and gives
    // a record with a header alone.
    if (size < 0 || size > INT32_MAX - kHeaderBytes) return nullptr;
    void* block = allocMem(size + kHeaderBytes);
    if (!block) return nullptr;
    *sizeWordOfBlock(block) = static_cast<uint32_t>(size + kSizeWordExtra);
    return block;
}

// Makes room for one more entry; false when the array cannot grow.
bool ensureRoom(RecordList* list) {
    if (list->count < list->capacity) return true;
    // Whole steps, at least one and about half the list once it is long,
    // so that filling a long list copies its entries a bounded number of
    // times.
    const int32_t half = list->capacity / 2 / kRecordListStep * kRecordListStep;
    // Checked before the sums below, so that the array's size in bytes still fits an int32_t. A
    // cleared list has capacity 0 and starts again with one step.
    if (list->capacity > INT32_MAX / int32_t(sizeof(void*)) - std::max(kRecordListStep, half)) return false;
    int32_t grown = list->capacity + std::max(kRecordListStep, half);
    auto* items = static_cast<void**>(
        reallocMem(list->items, grown * int32_t(sizeof(void*)), list->capacity * int32_t(sizeof(void*))));
    // The list is changed only after success, so a failed growth leaves its entries as they were.
    if (!items) return false;
    list->items = items;
    list->capacity = grown;
    return true;
}

// Puts an existing block at 0-based `index` (0..count); false when there is no room.
bool placeBlock(RecordList* list, void* block, int32_t index) {
    // On failure the block is not in the list and still belongs to the caller.
    if (!ensureRoom(list)) return false;
    // Entries from `index` on move up by one: with 5 entries and index 2, three are moved. An
    // index equal to count moves none and appends.
    std::memmove(list->items + index + 1, list->items + index, size_t(list->count - index) * sizeof(void*));
    list->items[index] = block;
    ++list->count;
    return true;
}

void* insertNew(RecordList* list, int32_t size, int32_t index) {
    if (index < 0 || index > list->count) return nullptr;
    void* block = newBlock(size);
    if (!block) return nullptr;
    if (!placeBlock(list, block, index)) {
        freeMem(block);
        return nullptr;
    }
    return dataOf(block);
}

// Frees marked blocks and drops null entries, keeping the order of the rest: A, null, B marked, C
// becomes A, C. Positions may change, but data pointers of kept records stay valid, since just the
// array entries move.
void purge(RecordList* list) {
    if (!list->purgePending) return;
    int32_t kept = 0;
    for (int32_t i = 0; i < list->count; ++i) {
        void* block = list->items[i];
        if (block && (*sizeWordOfBlock(block) & kDeletedMark)) {
            freeMem(block);
            block = nullptr;
        }
        // Each entry is cleared before the kept ones are written back, so the part past the new
        // count ends up null. clearRecordList frees entries up to the capacity and would otherwise
        // free blocks twice.
        list->items[i] = nullptr;
        if (block) list->items[kept++] = block;
    }
    // With nothing left the whole list is reset, its group registry included.
    if (kept == 0) {
        clearRecordList(list);
        return;
    }
    list->count = kept;
    // The slack keeps the array from shrinking and growing by turns: with 200 records left it
    // shrinks just when the capacity is above 1210.
    if (list->capacity > list->count + 1010) {
        // Rounds up to whole steps and leaves at least one free entry. If the reallocation fails,
        // the larger array simply stays in use.
        int32_t shrunk = (list->count / kRecordListStep + 1) * kRecordListStep;
        auto* items = static_cast<void**>(
            reallocMem(list->items, shrunk * int32_t(sizeof(void*)), list->capacity * int32_t(sizeof(void*))));
        if (items) {
            list->items = items;
            list->capacity = shrunk;
        }
    }
    list->purgePending = 0;
}

int32_t indexOfBlock(const RecordList* list, const void* block) {
    for (int32_t i = 0; i < list->count; ++i)
        if (list->items[i] == block) return i;
    return -1;
}

} // namespace

// Just the capacity is set here; count, groups and the pending flag depend on allocMem returning
// zeroed memory.
RecordList* newRecordList() {
    auto* list = static_cast<RecordList*>(allocMem(sizeof(RecordList)));
    if (!list) return nullptr;
    list->items = static_cast<void**>(allocMem(kRecordListStep * int32_t(sizeof(void*))));
    if (!list->items) {
        freeMem(list);
        return nullptr;
    }
    list->capacity = kRecordListStep;
    return list;
}

int freeRecordList(RecordList* list) {
    if (!list) return 0;
    clearRecordList(list);
    freeMem(list);
    return 1;
}

void clearRecordList(RecordList* list) {
    if (!list) return;
    // Runs to the capacity, not the count, so the entries past the count must be null or blocks
    // the list owns. The list itself survives and can be filled again.
    for (int32_t i = 0; i < list->capacity; ++i) freeMem(list->items[i]);
    freeMem(list->items);
    freeMem(list->groups);
    list->items = nullptr;
    list->groups = nullptr;
    list->capacity = 0;
    list->count = 0;
    list->groupSlots = 0;
    list->groupCount = 0;
    list->purgePending = 0;
}

// Purges first, so earlier positions may shift, and reads the count afterwards for the new
// record's index.
void* appendRecord(RecordList* list, int32_t size) {
    purge(list);
    return insertNew(list, size, list->count);
}

// Takes a 0-based index, unlike the 1-based positions elsewhere, and does not purge: deleted
// entries still count towards the index.
void* insertRecord(RecordList* list, int32_t size, int32_t index) { return insertNew(list, size, index); }

// Changes a record's data size and stores its possibly new address in `*data`. Other pointers to
// the record go stale, and a group registry entry keeps the old address until setGroupElement
// replaces it. On 0 the record keeps its size and address.
int16_t resizeRecord(RecordList* list, void** data, int32_t size) {
    purge(list);
    if (!data || !*data || size < 0 || size > INT32_MAX - kHeaderBytes) return 0;
    void* block = blockOf(*data);
    // Searched after the purge, which may have moved entries. The search also rejects a pointer
    // that is not in this list before its header is read.
    int32_t index = indexOfBlock(list, block);
    if (index < 0) return 0;
    int32_t oldSize = recordDataSize(*data);
    void* moved = reallocMem(block, size + kHeaderBytes, oldSize + kHeaderBytes);
    if (!moved) return 0;
    uint32_t mark = *sizeWordOfBlock(moved) & kDeletedMark;
    *sizeWordOfBlock(moved) = mark | static_cast<uint32_t>(size + kSizeWordExtra);
    list->items[index] = moved;
    *data = dataOf(moved);
    return 1;
}

int32_t countRecords(RecordList* list, int16_t purgeFirst) {
    if (!list) return 0;
    if (purgeFirst) purge(list);
    return list->count;
}

// Positions are 1-based. Null is returned outside the list and for emptied entries, but a record
// marked deleted is still returned until the purge, so callers that care must test
// isRecordDeleted.
void* getRecord(const RecordList* list, int32_t position) {
    if (!list || position < 1 || position > list->count) return nullptr;
    void* block = list->items[position - 1];
    return block ? dataOf(block) : nullptr;
}

int32_t getRecordSize(const RecordList* list, int32_t position) {
    void* data = getRecord(list, position);
    return data ? recordDataSize(data) : 0;
}

// Strips the deleted mark before subtracting: both 24 and 0x80000018 give 20.
int32_t recordDataSize(const void* data) { return int32_t(*sizeWordOf(data) & kSizeMask) - kSizeWordExtra; }

int16_t isRecordDeleted(const void* data) { return (*sizeWordOf(data) & kDeletedMark) ? 1 : 0; }

// Despite being a lookup it purges the list, so positions read earlier may no longer fit. `data`
// is compared by address and never read, so a freed record just gives -1.
int32_t findRecordIndex(RecordList* list, const void* data) {
    countRecords(list, 1);
    if (!list || !data) return -1;
    int32_t index = indexOfBlock(list, blockOf(data));
    return index < 0 ? -1 : index + 1;
}

// The record keeps its place and its data until the next purge, so a loop over positions can mark
// records as it goes.
void markRecordDeleted(RecordList* list, void* data) {
    if (!list || !data) return;
    *sizeWordOf(data) |= kDeletedMark;
    list->purgePending = 1;
}

// Frees the marked blocks but leaves null entries, so positions hold still, unlike with
// compactRecordList. The pending flag stays set and the next purge closes the gaps.
void freeDeletedRecords(RecordList* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) {
        void* block = list->items[i];
        if (block && (*sizeWordOfBlock(block) & kDeletedMark)) {
            freeMem(block);
            list->items[i] = nullptr;
        }
    }
}

void compactRecordList(RecordList* list) {
    if (list) purge(list);
}

void moveRecord(RecordList* list, int32_t from, int32_t to) {
    if (!list || from == to || from < 1 || to < 1 || from > list->count || to > list->count) return;
    void* moved = list->items[from - 1];
    // The records between the two places shift by one towards the freed place. Moving 5 to 2 takes
    // 2..4 to 3..5; moving 2 to 5 takes 3..5 to 2..4.
    if (to < from)
        std::memmove(list->items + to, list->items + to - 1, size_t(from - to) * sizeof(void*));
    else
        std::memmove(list->items + from - 1, list->items + from, size_t(to - from) * sizeof(void*));
    list->items[to - 1] = moved;
}

// order[k] names the present position of the record that goes to first + k. With first 4 and order
// {6, 4, 5}, record 6 comes to 4, record 4 to 5 and record 5 to 6.
int16_t reorderRecords(RecordList* list, int32_t first, std::span<const int32_t> order) {
    const auto n = static_cast<int64_t>(order.size());
    if (!list || first < 1 || first - 1 + n > list->count) return 0;
    std::vector<void*> taken;
    std::vector<bool> named;
    try {
        taken.assign(order.size(), nullptr);
        named.assign(order.size(), false);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (size_t k = 0; k < order.size(); ++k) {
        const int64_t from = int64_t{order[k]} - first;
        // Refusing positions outside the range and repeated ones leaves just true permutations, so
        // no record can be lost or listed twice.
        if (from < 0 || from >= n || named[static_cast<size_t>(from)]) return 0;
        named[static_cast<size_t>(from)] = true;
        taken[k] = list->items[order[k] - 1];
    }
    // The list is written only after the whole order has passed, so a rejected order changes
    // nothing.
    std::copy(taken.begin(), taken.end(), list->items + first - 1);
    return 1;
}

// Copies or moves a record between lists. `target` is a 1-based position, or -1 to append. A move
// keeps the block and so its address; a copy is plain bytes, so pointers inside it still refer to
// the original's data.
void* transferRecord(RecordList* source, RecordList* destination, int32_t position, int32_t target, int16_t move) {
    void* data = getRecord(source, position);
    if (!data || !destination) return nullptr;
    int32_t index = target == -1 ? destination->count : target - 1;
    if (index < 0 || index > destination->count) return nullptr;
    if (!move) {
        int32_t size = recordDataSize(data);
        void* copy = insertNew(destination, size, index);
        if (copy) std::memcpy(copy, data, size_t(size));
        return copy;
    }
    // The source entry is emptied only once the destination holds the block,
    // so a failed move leaves the record where it was.
    void* block = blockOf(data);
    if (!placeBlock(destination, block, index)) return nullptr;
    int32_t emptied = position - 1;
    // Within one list, an insertion at or before the source pushes it up by one. Moving position 5
    // to target 2 inserts at index 1, and the old entry is then at index 5 instead of 4.
    if (source == destination && index <= emptied) ++emptied;
    source->items[emptied] = nullptr;
    // The emptied entry goes at the source's next purge.
    source->purgePending = 1;
    // The deleted mark travels in the size word, so the destination needs a purge too.
    if (isRecordDeleted(data)) destination->purgePending = 1;
    return data;
}

// Takes back a transferRecord and needs its `position` and returned `data`. It must run before the
// source is purged, because a purge drops the emptied entry and `position` would then name another
// record.
int16_t revertRecordTransfer(RecordList* source, RecordList* destination, int32_t position, void* data, int16_t move) {
    if (!source || !destination || !data) return 0;
    void* block = blockOf(data);
    const int32_t index = indexOfBlock(destination, block);
    if (index < 0) return 0;
    std::memmove(destination->items + index, destination->items + index + 1,
                 size_t(destination->count - index - 1) * sizeof(void*));
    // The last entry is cleared after the shift, since it would otherwise repeat its neighbour
    // past the new count.
    destination->items[--destination->count] = nullptr;
    if (!move) {
        freeMem(block);
        return 1;
    }
    // With the destination entry gone, the emptied source entry is at its old
    // position again (also when both lists are one).
    source->items[position - 1] = block;
    return 1;
}

// Makes the list forget a block without freeing it, for one position or, below 1, for the whole
// list. Whoever detaches a record has to free it, and the count does not change.
void detachRecords(RecordList* list, int32_t position) {
    if (!list) return;
    if (position >= 1) {
        if (position <= list->capacity) list->items[position - 1] = nullptr;
        return;
    }
    for (int32_t i = 0; i < list->capacity; ++i) list->items[i] = nullptr;
}

// Gives an element a group number, its slot index plus 1. Free slots are used again first, and the
// scan is skipped when the counts show that there are none. The result is -1 when the registry
// cannot grow.
int16_t registerGroup(RecordList* list, void* element) {
    for (int16_t i = 0; list->groupCount < list->groupSlots && i < list->groupSlots; ++i) {
        if (!list->groups[i]) {
            list->groups[i] = element;
            ++list->groupCount;
            return int16_t(i + 1);
        }
    }
    int32_t grown = list->groupSlots + kGroupRegistryStep;
    void** groups = nullptr;
    // Group numbers are int16_t, so the registry may not grow beyond that range; `groups` then
    // stays null and the call fails.
    if (grown <= INT16_MAX)
        groups = static_cast<void**>(
            reallocMem(list->groups, grown * int32_t(sizeof(void*)), list->groupSlots * int32_t(sizeof(void*))));
    if (!groups) {
        alertMessage(ids::graph::outOfMemory);
        return -1;
    }
    // The first added slot gets the element: with 16 slots full the number is 17. The other added
    // slots must be null to count as free.
    int16_t number = int16_t(list->groupSlots + 1);
    list->groups = groups;
    list->groups[number - 1] = element;
    list->groupSlots = int16_t(grown);
    ++list->groupCount;
    return number;
}

void* getGroupElement(const RecordList* list, int16_t number) {
    if (!list || number < 1 || number > list->groupSlots) return nullptr;
    return list->groups[number - 1];
}

int16_t countGroups(const RecordList* list) { return list ? list->groupCount : 0; }

// The slot is emptied but not closed up, so other groups keep their numbers. An already empty slot
// is skipped, which keeps groupCount right.
void unregisterGroup(RecordList* list, int16_t number) {
    if (!list || number < 1 || number > list->groupSlots || !list->groups[number - 1]) return;
    list->groups[number - 1] = nullptr;
    --list->groupCount;
}

// Changes the address behind a number without touching groupCount, so it suits a number in use
// whose element record has moved.
void setGroupElement(RecordList* list, int16_t number, void* element) {
    if (!list || number < 1 || number > list->groupSlots) return;
    list->groups[number - 1] = element;
}
