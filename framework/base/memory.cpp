// The program's allocator on the C heap.
#include "framework/base/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Set by a test and read from any thread.
// Global: the seam's one table (setMemoryOps), read from any thread.
std::atomic<const MemoryOps*> installedMemoryOps{nullptr};

} // namespace

void setMemoryOps(const MemoryOps* ops) { installedMemoryOps.store(ops); }

bool mayAllocate(int64_t bytes) {
    const MemoryOps* ops = installedMemoryOps.load();
    return !ops || !ops->mayAllocate || ops->mayAllocate(bytes);
}

void* allocMem(int32_t n) {
    if (n <= 0 || !mayAllocate(n)) return nullptr;
    return std::calloc(1, static_cast<size_t>(n));
}

void* reallocMem(void* block, int32_t newSize, int32_t oldSize) {
    if (!block) return allocMem(newSize);
    if (newSize == 0) {
        freeMem(block);
        return nullptr;
    }
    if (newSize < 0 || !mayAllocate(newSize)) return nullptr;
    void* grown = std::realloc(block, static_cast<size_t>(newSize));
    if (!grown) return nullptr;
    if (oldSize < 0) oldSize = 0;
    if (newSize > oldSize) std::memset(static_cast<char*>(grown) + oldSize, 0, static_cast<size_t>(newSize - oldSize));
    return grown;
}

void freeMem(void* block) { std::free(block); }
