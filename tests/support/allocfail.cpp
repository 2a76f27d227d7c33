// The countdown behind the wrapped allocation calls of the tests.
#include "tests/support/allocfail.h"

namespace {
int32_t countdown = 0;
bool failed = false;
} // namespace

void failAllocation(int32_t n) {
    countdown = n;
    failed = false;
}

bool allocationFailed() { return failed; }

bool shouldFailAllocation() {
    if (countdown <= 0) return false;
    if (--countdown > 0) return false;
    failed = true;
    return true;
}
