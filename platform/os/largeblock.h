// Large blocks of memory straight from the system, on huge pages where the
// system offers them, so that writing a fresh block the first time costs a
// fault per 2 MiB instead of one per 4 KiB.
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
