// The program's one allocator: zero-filled blocks, resized and released here.
#pragma once
#include <cstdint>

// Returns a block of n zero bytes, or null when n is 0 or less or memory is
// exhausted. Never shows a message: the caller reports the lack of memory.
// The block is released with freeMem.
void* allocMem(int32_t n);

// Resizes a block of oldSize bytes to newSize bytes. A null block allocates,
// a new size of 0 releases (result null). Bytes gained beyond oldSize are
// zero. On failure the result is null and the old block stays valid and
// unchanged.
void* reallocMem(void* block, int32_t newSize, int32_t oldSize);

// Releases a block of allocMem or reallocMem; null is ignored.
void freeMem(void* block);

// A hold on the allocator, for tests that make allocations fail.
struct MemoryOps {
    // Asked before allocMem, a reallocMem that keeps or needs memory and
    // allocMatrix take memory; false makes that call fail as if memory were
    // exhausted. Empty: memory is taken.
    bool (*mayAllocate)(int64_t bytes);
};
// Installs `ops` (kept, not copied); null takes memory unasked again.
void setMemoryOps(const MemoryOps* ops);
// True unless the installed table refuses `bytes` (allocMatrix asks too).
bool mayAllocate(int64_t bytes);
