// Injected allocation failures. A test program wraps the allocation calls it
// wants to fail (linker --wrap) and asks shouldFailAllocation in each wrapper;
// the n-th call after failAllocation(n) returns null.
#pragma once
#include <cstdint>

// The n-th allocation from now fails (n >= 1); 0 disarms.
void failAllocation(int32_t n);
// True when the armed failure was reached since failAllocation.
bool allocationFailed();
// Counts one allocation; true when it is the one that must fail.
bool shouldFailAllocation();
