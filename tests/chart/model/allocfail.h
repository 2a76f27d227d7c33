// Injected allocation failures: the test binary wraps allocMem and
// allocMatrix, and the n-th call after failAllocation(n) returns null.
#pragma once
#include <cstdint>

// The n-th allocation from now fails (n >= 1); 0 disarms.
void failAllocation(int32_t n);
// True when the armed failure was reached since failAllocation.
bool allocationFailed();
