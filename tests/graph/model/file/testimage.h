// Raw images for the tests of bitmap elements: every byte of the rows set
// from its offset, and for 8 bits or fewer a full palette of different
// entries. The palette and pixels come from allocMem: the caller, or the
// element that takes the image over, frees them.
#pragma once
#include <cstdint>

#include "framework/base/memory.h"
#include "graphics/pixelimage.h"

namespace graphtest {

inline PixelImage makeTestImage(uint16_t bits, int32_t width, int32_t height, int16_t resolution) {
    PixelImage image{};
    image.version = 101;
    image.bitsPerPixel = bits;
    image.resolution = resolution;
    image.width = width;
    image.height = height;
    image.bytesPerRow = (width * bits + 31) / 32 * 4;
    image.dataBytes = image.bytesPerRow * height;
    image.data = static_cast<uint8_t*>(allocMem(image.dataBytes));
    for (int32_t i = 0; image.data && i < image.dataBytes; ++i)
        image.data[i] = static_cast<uint8_t>((i * 131) ^ (i >> 8));
    if (bits <= 8) {
        image.paletteBytes = static_cast<uint16_t>(4 << bits);
        image.palette = static_cast<int32_t*>(allocMem(image.paletteBytes));
        for (int i = 0; image.palette && i < (1 << bits); ++i) image.palette[i] = 0x00FF0000 - 0x010101 * i;
    }
    return image;
}

} // namespace graphtest
