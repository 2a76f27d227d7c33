// allocMem and reallocMem, wrapped so that a test can make them fail.
#include <cstdint>

#include "tests/support/allocfail.h"

extern "C" {
void* __real__Z8allocMemi(int32_t n);
void* __real__Z10reallocMemPvii(void* block, int32_t newSize, int32_t oldSize);

void* __wrap__Z8allocMemi(int32_t n) { return shouldFailAllocation() ? nullptr : __real__Z8allocMemi(n); }

void* __wrap__Z10reallocMemPvii(void* block, int32_t newSize, int32_t oldSize) {
    return shouldFailAllocation() ? nullptr : __real__Z10reallocMemPvii(block, newSize, oldSize);
}
}
