// RecordList: an ordered container of separately allocated, variable-size
// records with lazy deletion, and the registry of the group elements it holds.
#pragma once
#include <cstdint>
#include <span>

// Created by newRecordList and released by freeRecordList, which frees every
// record still held. The list owns its item array, its group registry and
// every record whose pointer sits in `items`; a moved record belongs to its
// destination, a detached one to whoever took it. Callers only ever hold data
// pointers; each record block is a header word with the size (data size + 4,
// top bit = deleted mark) followed by the zero-filled data.
//
// Positions are 1-based; only insertRecord takes a 0-based index. Marking a
// record deleted keeps it readable at its position until the next purge,
// which runs only inside appendRecord, resizeRecord, countRecords (purge set),
// findRecordIndex and compactRecordList, and only when a deletion is pending.
struct RecordList {
    void** items;         // `capacity` entries; entry i holds position i + 1 or null
    int32_t capacity;     // 1000 when created, grown by whole steps of 1000 (about half once long), 0 after a clear
    void** groups;        // group registry: entry n - 1 is group number n; null until used
    int16_t groupSlots;   // entries of `groups`, grows in steps of 100
    int16_t groupCount;   // non-empty entries of `groups`
    int32_t count;        // positions in use, deleted and emptied entries included
    int16_t purgePending; // 1 once a record was marked deleted
};

inline constexpr int32_t kRecordListStep = 1000;
inline constexpr int16_t kGroupRegistryStep = 100;

// An empty list with an item array of 1000 entries; null when memory runs out
// (nothing left allocated).
RecordList* newRecordList();
// Releases every record, the arrays and the header; a null list is ignored. 1.
int freeRecordList(RecordList* list);
// Frees every record, the item array and the group registry; every counter
// becomes 0 and the list stays usable.
void clearRecordList(RecordList* list);

// Purges when a deletion is pending, then appends a zero-filled record of
// `size` data bytes. The data pointer, or null when memory runs out.
void* appendRecord(RecordList* list, int32_t size);
// Inserts a zero-filled record before the 0-based `index` (index = count
// appends). Null when index is outside 0..count or memory runs out; no purge.
void* insertRecord(RecordList* list, int32_t size, int32_t index);
// Purges when pending, then gives the record `*data` a new data size (contents
// kept, growth zero-filled, the block may move) and writes the new data
// pointer back. 1, or 0 when memory runs out or the record is not in the list
// (the record and *data unchanged). Whoever keeps the old pointer elsewhere
// (the group registry, a selection) updates it.
int16_t resizeRecord(RecordList* list, void** data, int32_t size);

// `count`, after a purge when `purge` is nonzero and one is pending; 0 for a
// null list.
int32_t countRecords(RecordList* list, int16_t purge);
// The record at `position`, deleted or not; null for an empty entry or a
// position outside 1..count.
void* getRecord(const RecordList* list, int32_t position);
// Data size of the record at `position`; 0 when there is none.
int32_t getRecordSize(const RecordList* list, int32_t position);
// Data size of a record by its data pointer.
int32_t recordDataSize(const void* data);
// 1 when the record carries the deleted mark.
int16_t isRecordDeleted(const void* data);
// countRecords with purge, then the position of `data`, or -1.
int32_t findRecordIndex(RecordList* list, const void* data);

// Sets the deleted mark; the record stays at its position until the next purge.
void markRecordDeleted(RecordList* list, void* data);
// Frees the marked records and empties their entries without moving any
// position; `count` and `purgePending` stay, so the next purge closes the gaps.
void freeDeletedRecords(RecordList* list);
// Runs the purge now when one is pending.
void compactRecordList(RecordList* list);

// Moves the record at `from` to `to`, shifting those between by one; no purge.
// Positions outside 1..count are ignored.
void moveRecord(RecordList* list, int32_t from, int32_t to);
// Puts the records at positions first .. first + n - 1 (n = order.size()) in
// a new order: entry k of `order` names the position whose record comes to
// first + k. 1; 0, with nothing changed, when the range leaves 1..count or
// `order` does not name each position of it once. No purge.
int16_t reorderRecords(RecordList* list, int32_t first, std::span<const int32_t> order);
// Moves (move != 0) or copies the record at `position` of `source` into
// `destination` so that it lands at the 1-based `target` (-1: after the last).
// The data pointer in the destination, or null when the target lies beyond the
// destination's end or memory runs out; a failed move leaves the record in the
// source where it was. A move empties the source entry without changing the
// source's count and marks a purge pending there, so that the source's next
// purge closes the gap. Neither list is purged here.
void* transferRecord(RecordList* source, RecordList* destination, int32_t position, int32_t target, int16_t move);
// Takes back what transferRecord(source, destination, position, ..., move)
// just did when it returned `data`: the record leaves the destination again (a
// copy is freed, a moved record goes back to its entry at `position` of the
// source), so that both lists hold what they held before. 1, or 0 when the
// record is no longer in the destination (nothing changed).
int16_t revertRecordTransfer(RecordList* source, RecordList* destination, int32_t position, void* data, int16_t move);
// position >= 1: empties that entry without freeing its record; position < 1:
// empties every entry. `count` is unchanged. For records handed to another owner.
void detachRecords(RecordList* list, int32_t position);

// Stores a group element in the lowest empty registry entry (growing the
// registry by 100 when none is free) and returns its group number; -1 after
// the out-of-memory box when the registry cannot grow.
int16_t registerGroup(RecordList* list, void* element);
// The registry entry of group `number`; null when empty or out of range.
void* getGroupElement(const RecordList* list, int16_t number);
int16_t countGroups(const RecordList* list);
// Empties the entry of group `number` when it is in use.
void unregisterGroup(RecordList* list, int16_t number);
// Overwrites the entry (after the group element moved by resizeRecord).
void setGroupElement(RecordList* list, int16_t number, void* element);
