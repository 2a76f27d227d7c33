// The countdown of injected allocation failures, asked by the allocator.
#include "tests/support/allocfail.h"

#include <atomic>

#include "framework/base/memory.h"

namespace {

// failAllocation arms a counter that the allocator's mayAllocate hook takes down to the request to
// refuse.
std::atomic<int32_t> countdown{0};
std::atomic<bool> failed{false};

bool countAllocation(int64_t) {
    if (countdown.load() <= 0) return true;
    // With n = 2 the first request leaves 1 and passes, the second reaches 0 and fails.
    if (--countdown > 0) return true;
    failed = true;
    return false;
}

constexpr MemoryOps kCountdownOps = {.mayAllocate = countAllocation};

} // namespace

void failAllocation(int32_t n) {
    setMemoryOps(&kCountdownOps);
    countdown = n;
    failed = false;
}

bool allocationFailed() { return failed; }
