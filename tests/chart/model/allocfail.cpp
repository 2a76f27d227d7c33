// allocMem and allocMatrix, wrapped so that a test can make them fail.
#include <cstdint>

#include "tests/support/allocfail.h"

extern "C" {
void* __real__Z8allocMemi(int32_t n);
void* __real__Z11allocMatrixiii(int32_t rows, int32_t columns, int32_t elementSize);

void* __wrap__Z8allocMemi(int32_t n) { return shouldFailAllocation() ? nullptr : __real__Z8allocMemi(n); }

void* __wrap__Z11allocMatrixiii(int32_t rows, int32_t columns, int32_t elementSize) {
    return shouldFailAllocation() ? nullptr : __real__Z11allocMatrixiii(rows, columns, elementSize);
}
}
