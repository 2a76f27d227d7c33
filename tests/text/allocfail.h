// Allocation failures on request: the n-th call of allocMem or reallocMem
// from now on fails (0: none fails).
#pragma once
#include <cstdint>

void failAllocation(int32_t n);
bool allocationFailed();
