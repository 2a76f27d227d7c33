#include "platform/gpi/bitmappng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A PNG signature and an IHDR chunk of the given size; nothing after it.
std::vector<uint8_t> pngHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
    png.insert(png.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return png;
}

} // namespace

// Sizes whose pixel count overflows or passes the limit are refused before
// anything is decoded.
TEST(BitmapPng, HugeSizesAreRefused) {
    struct Case {
        uint32_t width, height;
    };
    for (const Case c : {Case{0xFFFFFFFFu, 0xFFFFFFFFu}, Case{0x7FFFFFFFu, 0x7FFFFFFFu}, Case{1u << 16, 1u << 16},
                         Case{0, 5}, Case{5, 0}}) {
        EXPECT_FALSE(gpi::decodeBitmapPng(pngHeader(c.width, c.height)).has_value()) << c.width << " x " << c.height;
    }
}
