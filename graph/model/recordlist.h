// RecordList: the ordered container of variable-size heap records (graph
// elements, chart primitives, user symbols). Each record is a block of a
// 32-bit size word (data size + 4; top bit the deleted mark) followed by the
// data; callers hold only the data pointer. Positions are 1-based.
// So far only what the chart model needs: create, append, count, get, clear
// and free.
#pragma once
#include <cstdint>

struct RecordList {
    void** items;         // capacity entries; entry i holds the record at position i+1
    int32_t capacity;     // 1000 when created, grown in steps of 1000
    void** groups;        // group registry, null until the first group registers
    int16_t groupSlots;
    int16_t groupCount;
    int32_t count;        // positions in use
    int16_t purgePending; // a record is marked deleted
};

// An empty list with room for 1000 records, or null (nothing left allocated).
RecordList* newRecordList();
// Appends a zero-filled record of dataSize bytes; its data pointer, or null.
void* appendRecord(RecordList* list, int32_t dataSize);
// The number of records; 0 for a null list. Purges first when asked and needed.
int32_t countRecords(RecordList* list, int16_t purge);
// The data pointer of the record at a position (1-based); no check.
void* getRecord(const RecordList* list, int32_t position);
// Frees every record, the item array and the group registry; the list stays usable.
void clearRecordList(RecordList* list);
// clearRecordList, then frees the header; null is ignored.
void freeRecordList(RecordList* list);
