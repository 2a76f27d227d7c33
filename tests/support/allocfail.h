// Injected allocation failures: failAllocation installs a countdown into the
// allocator (allocMem, reallocMem, allocMatrix); the n-th allocation after
// failAllocation(n) fails.
#pragma once
#include <cstdint>

// The n-th allocation from now fails (n >= 1); 0 disarms.
void failAllocation(int32_t n);
// True when the armed failure was reached since failAllocation.
bool allocationFailed();
