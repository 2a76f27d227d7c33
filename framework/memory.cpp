// The program's allocator on the C heap.
#include "framework/memory.h"

#include <cstdlib>
#include <cstring>

// Hands out zero-filled blocks of the C heap; reallocMem keeps them so by clearing the part that
// was added, for which it relies on the caller's oldSize.
void* allocMem(int32_t n) {
    if (n <= 0) return nullptr;
    return std::calloc(1, static_cast<size_t>(n));
}

void* reallocMem(void* block, int32_t newSize, int32_t oldSize) {
    if (!block) return allocMem(newSize);
    if (newSize == 0) {
        freeMem(block);
        return nullptr;
    }
    if (newSize < 0) return nullptr;
    void* grown = std::realloc(block, static_cast<size_t>(newSize));
    // The old block is still valid after a failed realloc and stays with the caller.
    if (!grown) return nullptr;
    if (oldSize < 0) oldSize = 0;
    if (newSize > oldSize)
        std::memset(static_cast<char*>(grown) + oldSize, 0, static_cast<size_t>(newSize - oldSize));
    return grown;
}

void freeMem(void* block) {
    std::free(block);
}
