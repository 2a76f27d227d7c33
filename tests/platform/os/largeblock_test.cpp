// Large blocks: aligned, zero, present in memory when handed out (a long
// column's first writes then take no page faults), and a released range
// reading as zero again.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/os/largeblock.h"

namespace {

// How many of the block's system pages are in memory.
size_t presentPages(void* block) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> present(os::kLargeBlockBytes / page);
    if (mincore(block, os::kLargeBlockBytes, present.data()) != 0) return 0;
    size_t n = 0;
    for (const unsigned char p : present) n += p & 1;
    return n;
}

// Whether the system makes pages present on request (Linux 5.14 and later).
bool systemPopulates() {
    void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return false;
#ifdef MADV_POPULATE_WRITE
    const bool ok = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
#else
    const bool ok = false;
#endif
    munmap(probe, 4096);
    return ok;
}

TEST(LargeBlock, ComesAlignedZeroAndPresentAndReleasedRangesReadZero) {
    void* block = os::allocLargeBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % os::kLargeBlockBytes, 0u);
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (systemPopulates()) EXPECT_EQ(presentPages(block), os::kLargeBlockBytes / page);
    auto* bytes = static_cast<unsigned char*>(block);
    size_t nonzero = 0;
    for (size_t i = 0; i < os::kLargeBlockBytes; i += 61) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    for (size_t i = 0; i < os::kLargeBlockBytes; ++i) bytes[i] = 0xA5;
    // The middle half goes back; the quarters on either side keep their bytes.
    os::releaseLargeBlockRange(bytes + os::kLargeBlockBytes / 4, os::kLargeBlockBytes / 2);
    EXPECT_EQ(bytes[0], 0xA5);
    EXPECT_EQ(bytes[os::kLargeBlockBytes / 4 - 1], 0xA5);
    EXPECT_EQ(bytes[os::kLargeBlockBytes / 4], 0);
    EXPECT_EQ(bytes[os::kLargeBlockBytes / 2], 0);
    EXPECT_EQ(bytes[3 * os::kLargeBlockBytes / 4], 0xA5);
    EXPECT_EQ(bytes[os::kLargeBlockBytes - 1], 0xA5);
    os::freeLargeBlock(block);
}

} // namespace
