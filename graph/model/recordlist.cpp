// Element lists: size-prefixed heap records in a growable item array.
#include "graph/model/recordlist.h"

#include <cstring>

#include "framework/memory.h"

namespace {

constexpr int32_t growStep = 1000;
constexpr uint32_t deletedMark = 0x80000000u;

// The block of a record from its data pointer.
uint32_t* recordBlock(void* data) { return static_cast<uint32_t*>(data) - 1; }

// Frees the records marked deleted and closes the gaps.
void purgeRecords(RecordList* list) {
    int32_t kept = 0;
    for (int32_t i = 0; i < list->count; ++i) {
        void* data = list->items[i];
        if (data && (*recordBlock(data) & deletedMark)) {
            freeMem(recordBlock(data));
            data = nullptr;
        }
        if (data) list->items[kept++] = data;
    }
    for (int32_t i = kept; i < list->count; ++i) list->items[i] = nullptr;
    list->count = kept;
    list->purgePending = 0;
}

} // namespace

RecordList* newRecordList() {
    RecordList* list = static_cast<RecordList*>(allocMem(sizeof(RecordList)));
    if (!list) return nullptr;
    list->items = static_cast<void**>(allocMem(growStep * sizeof(void*)));
    if (!list->items) {
        freeMem(list);
        return nullptr;
    }
    list->capacity = growStep;
    return list;
}

void* appendRecord(RecordList* list, int32_t dataSize) {
    if (dataSize < 0 || dataSize > INT32_MAX - 8) return nullptr;
    if (list->purgePending) purgeRecords(list);
    if (list->count >= list->capacity) {
        const int32_t capacity = list->capacity + growStep;
        void* items = reallocMem(list->items, capacity * static_cast<int32_t>(sizeof(void*)),
                                 list->capacity * static_cast<int32_t>(sizeof(void*)));
        if (!items) return nullptr;
        list->items = static_cast<void**>(items);
        list->capacity = capacity;
    }
    uint32_t* block = static_cast<uint32_t*>(allocMem(dataSize + 4));
    if (!block) return nullptr;
    *block = static_cast<uint32_t>(dataSize + 4);
    list->items[list->count++] = block + 1;
    return block + 1;
}

int32_t countRecords(RecordList* list, int16_t purge) {
    if (!list) return 0;
    if (purge && list->purgePending) purgeRecords(list);
    return list->count;
}

void* getRecord(const RecordList* list, int32_t position) { return list->items[position - 1]; }

void clearRecordList(RecordList* list) {
    for (int32_t i = 0; i < list->capacity; ++i) {
        if (list->items[i]) freeMem(recordBlock(list->items[i]));
    }
    freeMem(list->items);
    freeMem(list->groups);
    std::memset(list, 0, sizeof *list);
}

void freeRecordList(RecordList* list) {
    if (!list) return;
    clearRecordList(list);
    freeMem(list);
}
