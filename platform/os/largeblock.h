// Large blocks of memory straight from the system, aligned to 2 MiB, so that
// a long column needs few allocations and the system may back a block by a
// huge page where its policy does so unasked.
#pragma once
#include <cstddef>

namespace os {

// The size and alignment of a large block.
constexpr size_t kLargeBlockBytes = size_t{2} << 20;

// A zero-filled block of kLargeBlockBytes aligned to its size, or null when
// the system has no memory for it. Released with freeLargeBlock.
void* allocLargeBlock();
void freeLargeBlock(void* block);

// The memory of the whole system pages of bytes from..from + count of a large
// block goes back to the system; the range stays usable and reads as zero
// when it is touched again.
void releaseLargeBlockRange(void* from, size_t count);

} // namespace os
