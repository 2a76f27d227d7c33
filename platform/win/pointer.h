// Mouse pointer shapes: the system's own and pointers made from bitmaps.
#pragma once
#include <cstdint>
#include <span>

#include "platform/win/types.h"

namespace win {

using Pointer = uintptr_t;

// System pointers.
namespace sptr {
constexpr Pointer arrow = 1;
constexpr Pointer text = 2;
constexpr Pointer wait = 3;
constexpr Pointer size = 4; // four-way size
constexpr Pointer move = 5;
constexpr Pointer sizeNWSE = 6;
constexpr Pointer sizeNESW = 7;
constexpr Pointer sizeWE = 8;
constexpr Pointer sizeNS = 9;
constexpr Pointer illegal = 10;
constexpr Pointer last = 10;
} // namespace sptr

// A pointer of w x h pixels from two masks of 1 bit a pixel (rows top first,
// each row padded to whole bytes): a pixel is black where `image` is set,
// white where only `mask` is set, transparent elsewhere. The hot spot counts
// from the top-left corner. 0 on bad sizes.
Pointer createPointer(int32_t w, int32_t h, int32_t hotX, int32_t hotY, std::span<const uint8_t> image,
                      std::span<const uint8_t> mask);
void destroyPointer(Pointer p);
// Shows a pointer (0 leaves it unchanged) and returns true when it is known.
bool setPointer(Pointer p);
Pointer queryPointer();

// Pointer image data for presenters; null for system pointers and unknown ones.
struct PointerImage {
    int32_t w, h, hotX, hotY;
    std::span<const uint8_t> image, mask;
};
const PointerImage* pointerImage(Pointer p);

} // namespace win
