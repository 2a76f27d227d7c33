// Wrappers of the allocator that fail on request.
#include "allocfail.h"

namespace {
int32_t countdown = 0;
bool failed = false;

bool shouldFail() {
    if (countdown <= 0) return false;
    if (--countdown > 0) return false;
    failed = true;
    return true;
}
} // namespace

void failAllocation(int32_t n) {
    countdown = n;
    failed = false;
}

bool allocationFailed() { return failed; }

extern "C" {
void* __real__Z8allocMemi(int32_t n);
void* __real__Z11allocMatrixiii(int32_t rows, int32_t columns, int32_t elementSize);

void* __wrap__Z8allocMemi(int32_t n) { return shouldFail() ? nullptr : __real__Z8allocMemi(n); }

void* __wrap__Z11allocMatrixiii(int32_t rows, int32_t columns, int32_t elementSize) {
    return shouldFail() ? nullptr : __real__Z11allocMatrixiii(rows, columns, elementSize);
}
}
