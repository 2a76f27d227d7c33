// In-place sorting of arrays of fixed-size elements with caller-supplied
// comparison and exchange, and the plain sort of int32 values.
#pragma once
#include <cstdint>

// Positive when the element at a belongs behind the one at b, negative when
// before, 0 when equal.
using CompareItems = int16_t (*)(const void* a, const void* b);
// Exchanges the elements at a and b; n and context are what the caller gave
// sortItemsWith (the default exchanges pass the element size in words or bytes).
using ExchangeItems = void (*)(int32_t n, void* a, void* b, void* context);

// sortItemsWith with the default exchange.
void sortItems(void* base, int32_t count, int32_t elementSize, CompareItems compare);
// Sorts `count` elements of `elementSize` bytes in place by quicksort (median
// of three, insertion sort for ranges of 7 or fewer). Every move goes through
// `exchange`, so that parallel data can move along; a null exchange selects
// swapWords with n = size / 2 for even sizes, else swapBytes with n = size.
// Not stable.
void sortItemsWith(void* base, int32_t count, int32_t elementSize, CompareItems compare, ExchangeItems exchange,
                   int32_t exchangeCount, void* context);
// Exchange n 16-bit words / n bytes between a and b.
void swapWords(int32_t n, void* a, void* b, void* context);
void swapBytes(int32_t n, void* a, void* b, void* context);

// Sorts n int32 values ascending in place (neighbour exchanges until a pass
// exchanges nothing; stable); returns n.
int32_t sortInts(int32_t* values, int32_t n);
