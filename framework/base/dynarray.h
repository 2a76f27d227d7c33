// DynArray: the program's growable array of fixed-size elements, embedded by
// value in the record that owns it.
#pragma once
#include <cstdint>

// Owned by the record that embeds it; set up with initArray or initArrayStep
// (which allocate nothing) and emptied with freeArray. The storage comes from
// allocMem. For arrays of owned pointers the owner frees the pointed-to blocks
// before freeArray. Copying the record by value shares the storage; copyArray
// makes an independent copy. After a failed operation the array is unchanged.
struct DynArray {
    void* data;          // capacity x elementSize bytes; null when capacity is 0
    int32_t elementSize; // bytes per element
    int32_t count;       // elements in use
    int32_t capacity;    // elements the storage holds
    int32_t growStep;    // capacity is a multiple of growStep that holds count
};

// An empty array of elements of elementSize bytes that grows in steps of
// growStep elements (a step below 1 counts as 1).
void initArrayStep(DynArray* array, int32_t elementSize, int32_t growStep);
// initArrayStep with a grow step of 1.
void initArray(DynArray* array, int32_t elementSize);
// Releases the storage; count and capacity become 0, element size and grow step stay.
void freeArray(DynArray* array);
// Sets the count to n. Storage too small grows to the multiple of the grow
// step that holds n, and at least by half its capacity (appending costs
// amortised constant time); storage shrinks to that multiple once it would
// be half empty or less. Elements gained are zero. 1, or 0 when memory ran
// out or n is negative (the array unchanged).
int16_t resizeArray(DynArray* array, int32_t n);
// Address of element `index`; no bounds check.
void* getArrayItem(const DynArray* array, int32_t index);
// The pointer stored at `index` of an array of pointers; no bounds check.
void* getArrayPtr(const DynArray* array, int32_t index);
// Inserts a copy of the element at `element` before `index` (0..count; count
// appends). 1, or 0 when memory ran out or the index is outside 0..count.
int16_t insertArrayItem(DynArray* array, int32_t index, const void* element);
// insertArrayItem at the end.
int16_t appendArrayItem(DynArray* array, const void* element);
// Removes element `index` (ignored outside 0..count-1). When the smaller
// storage cannot be had, the old storage stays and only the count drops.
void deleteArrayItem(DynArray* array, int32_t index);
// Moves element `from` to place `to`; the elements between shift by one.
// Indexes outside the array are ignored.
void moveArrayItem(DynArray* array, int32_t from, int32_t to);
// Makes `destination` a copy of `source` with its own storage. Whatever the
// destination held before is not released. 1, or 0 when memory ran out (the
// destination unchanged).
int16_t copyArray(DynArray* destination, const DynArray* source);
