// Wrappers of the allocator that fail on request.
#include "tests/text/allocfail.h"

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
void* __real__Z10reallocMemPvii(void* block, int32_t newSize, int32_t oldSize);

void* __wrap__Z8allocMemi(int32_t n) { return shouldFail() ? nullptr : __real__Z8allocMemi(n); }

void* __wrap__Z10reallocMemPvii(void* block, int32_t newSize, int32_t oldSize) {
    return shouldFail() ? nullptr : __real__Z10reallocMemPvii(block, newSize, oldSize);
}
}
