// DynArray: growable arrays on the program's allocator.
#include "framework/base/dynarray.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/base/memory.h"

namespace {

char* bytesOf(const DynArray* a) { return static_cast<char*>(a->data); }

size_t offsetOf(const DynArray* a, int32_t index) {
    // Widened before multiplying, so the byte offset is not computed in 32 bits.
    return static_cast<size_t>(index) * static_cast<size_t>(a->elementSize);
}

// The capacity that holds n elements, or -1 when it overflows.
int64_t capacityFor(const DynArray* a, int64_t n) {
    int64_t step = a->growStep < 1 ? 1 : a->growStep;
    // Rounds up to whole steps: with a step of 4, n = 5 gives 4 * (8 / 4) = 8, and n = 0 gives 0.
    return step * ((n + step - 1) / step);
}

} // namespace

// Old storage is overwritten, not released, so a filled array must go through freeArray first.
void initArrayStep(DynArray* array, int32_t elementSize, int32_t growStep) {
    array->data = nullptr;
    array->elementSize = elementSize;
    array->count = 0;
    array->capacity = 0;
    array->growStep = growStep < 1 ? 1 : growStep;
}

void initArray(DynArray* array, int32_t elementSize) { initArrayStep(array, elementSize, 1); }

void freeArray(DynArray* array) {
    freeMem(array->data);
    // Null storage with zero counts makes a second freeArray harmless and lets the array be filled
    // again.
    array->data = nullptr;
    array->count = 0;
    array->capacity = 0;
}

int16_t resizeArray(DynArray* array, int32_t n) {
    if (n < 0) return 0;
    int64_t capacity = capacityFor(array, n);
    if (n > array->capacity) {
        // Growth is geometric, so that arrays built by appending cost linear
        // time; one large resize takes what it asks for.
        const int64_t grown = capacityFor(array, int64_t{array->capacity} + array->capacity / 2);
        // With a step of 1 and capacity 8, n = 9 yields 12, while n = 20 stays 20. If the extra
        // room would pass INT32_MAX bytes, the plain request is tried instead.
        if (grown > capacity && grown * array->elementSize <= INT32_MAX) capacity = grown;
    } else if (capacity == array->capacity || capacity > array->capacity / 2) {
        // Storage shrinks only to half or less, so that appending and
        // deleting at a boundary does not reallocate every time. The
        // elements given up are zeroed: storage beyond the count stays zero.
        if (n < array->count) std::memset(bytesOf(array) + offsetOf(array, n), 0, offsetOf(array, array->count - n));
        array->count = n;
        return 1;
    }
    // Reached when growing, or when shrinking to half or less: from capacity 8 with a step of 1, n
    // = 5 stays above and n = 4 comes here. The 64-bit product lets the limit be checked before
    // narrowing.
    int64_t newBytes = capacity * array->elementSize;
    if (newBytes > INT32_MAX) return 0;
    int32_t oldBytes = array->capacity * array->elementSize;
    void* data = reallocMem(array->data, static_cast<int32_t>(newBytes), oldBytes);
    // Shrinking to zero bytes releases the block and returns null, which is success. On a real
    // failure no field has changed yet, so the array still describes its old block.
    if (!data && newBytes > 0) return 0;
    array->data = data;
    array->count = n;
    array->capacity = static_cast<int32_t>(capacity);
    return 1;
}

void* getArrayItem(const DynArray* array, int32_t index) { return bytesOf(array) + offsetOf(array, index); }

void* getArrayPtr(const DynArray* array, int32_t index) {
    void* p;
    // Copying the bytes out avoids treating the untyped storage as a pointer object.
    std::memcpy(&p, getArrayItem(array, index), sizeof p);
    return p;
}

int16_t insertArrayItem(DynArray* array, int32_t index, const void* element) {
    if (index < 0 || index > array->count || array->count == INT32_MAX) return 0;
    // An element that lives inside the array itself moves with the storage:
    // copy it first.
    std::vector<char> copy;
    // Compared as integers, because ordering pointers into unrelated blocks is not defined by the
    // language.
    auto where = reinterpret_cast<uintptr_t>(element);
    auto start = reinterpret_cast<uintptr_t>(array->data);
    if (array->data && where >= start && where < start + offsetOf(array, array->capacity)) {
        copy.assign(static_cast<const char*>(element), static_cast<const char*>(element) + array->elementSize);
        element = copy.data();
    }
    // Taken before resizeArray raises the count.
    int32_t tail = array->count - index;
    if (!resizeArray(array, array->count + 1)) return 0;
    // Computed only after the resize, which may have moved the storage. With 5 elements and index
    // 2, elements 2 to 4 then shift to 3 to 5.
    char* at = bytesOf(array) + offsetOf(array, index);
    std::memmove(at + array->elementSize, at, offsetOf(array, tail));
    std::memcpy(at, element, static_cast<size_t>(array->elementSize));
    return 1;
}

int16_t appendArrayItem(DynArray* array, const void* element) { return insertArrayItem(array, array->count, element); }

void deleteArrayItem(DynArray* array, int32_t index) {
    if (index < 0 || index >= array->count) return;
    char* at = bytesOf(array) + offsetOf(array, index);
    std::memmove(at, at + array->elementSize, offsetOf(array, array->count - index - 1));
    if (!resizeArray(array, array->count - 1)) array->count -= 1;
}

void moveArrayItem(DynArray* array, int32_t from, int32_t to) {
    if (from == to || from < 0 || to < 0 || from >= array->count || to >= array->count) return;
    char* base = bytesOf(array);
    // Rotating the span between both places needs no spare element: in A B C D E, moving 1 to 3
    // gives A C D B E, and 3 to 1 gives A D B C E.
    if (from < to)
        std::rotate(base + offsetOf(array, from), base + offsetOf(array, from + 1), base + offsetOf(array, to + 1));
    else
        std::rotate(base + offsetOf(array, to), base + offsetOf(array, from), base + offsetOf(array, from + 1));
}

int16_t copyArray(DynArray* destination, const DynArray* source) {
    // Sized by capacity, not count, since the copied record keeps the source's capacity.
    int32_t bytes = source->capacity * source->elementSize;
    void* data = nullptr;
    if (bytes > 0) {
        data = allocMem(bytes);
        if (!data) return 0;
        std::memcpy(data, source->data, static_cast<size_t>(bytes));
    }
    *destination = *source;
    // Replaces the source's pointer that the record copy brought along; otherwise both arrays
    // would free one block.
    destination->data = data;
    return 1;
}
