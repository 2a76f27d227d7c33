// Large blocks of the system, by mmap.
#include "platform/os/largeblock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace os {

void* allocLargeBlock() {
    // Twice the size is mapped, and what lies outside the aligned block in
    // it is unmapped again.
    const size_t span = 2 * kLargeBlockBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~(uintptr_t{kLargeBlockBytes} - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const uintptr_t end = aligned + kLargeBlockBytes;
    if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
        // No MADV_HUGEPAGE: with it the first touch of a block waited while the
        // system found and cleared a huge page for it, which took a third of a
        // 100 MB text import; the system still gives huge pages where its own
        // policy does.
        // The block's pages are made present in one call rather than by a fault
        // at the first write of each (a fifth of a large text import went to
        // those faults). A system without MADV_POPULATE_WRITE (before Linux
        // 5.14) refuses it, and the pages then come at their first touch.
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void*>(aligned), kLargeBlockBytes, MADV_POPULATE_WRITE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void freeLargeBlock(void* block) {
    if (block) munmap(block, kLargeBlockBytes);
}

void releaseLargeBlockRange(void* from, size_t count) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(from) + count) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

} // namespace os
