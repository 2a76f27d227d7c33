// Colours of the graphics engine: 0xRRGGBB.
#pragma once
#include <cstdint>

namespace gpi {

using Colour = uint32_t;

constexpr Colour makeColour(uint8_t r, uint8_t g, uint8_t b) {
    return (static_cast<Colour>(r) << 16) | (static_cast<Colour>(g) << 8) | b;
}
constexpr uint8_t redOf(Colour c) { return static_cast<uint8_t>(c >> 16); }
// The cast keeps the low eight bits: 0x123456 shifted by 8 is 0x1234, which is cut to 0x34, so no
// mask is needed.
constexpr uint8_t greenOf(Colour c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t blueOf(Colour c) { return static_cast<uint8_t>(c); }

} // namespace gpi
