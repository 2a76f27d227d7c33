// Bitmaps of 1, 4, 8 and 24 bits per pixel with palettes: drawing them into
// a space (scaled to a rectangle), bit-blt with raster operations, and
// reading the bits of a surface back at any of those depths.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gpi/rgbcolour.h"
#include "platform/gpi/bounds.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"

namespace gpi {

// A value record. Rows run bottom-up, each padded to 4 bytes; pixels of 1
// and 4 bits are packed from the most significant bit; 24-bit pixels are
// blue, green, red. Up to 8 bits a pixel is an index into the palette.
struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    int16_t bitsPerPixel = 24;
    std::vector<Colour> palette;
    std::vector<uint8_t> bits;
};

int32_t bitmapStride(int32_t width, int16_t bitsPerPixel);
// A white bitmap; the palette is the default one for the depth.
Bitmap makeBitmap(int32_t width, int32_t height, int16_t bitsPerPixel);
// The default palette: black and white; the 16 colours of the display; a
// 6 x 6 x 6 colour cube followed by 40 greys.
std::vector<Colour> defaultPalette(int16_t bitsPerPixel);
Colour bitmapPixel(const Bitmap& b, int32_t x, int32_t y);
// The palette index nearest to a colour.
int32_t nearestIndex(std::span<const Colour> palette, Colour c);

// Raster operations: the result bit for each pattern, source and
// destination bit, as a table of 8 bits (P S D from 111 down to 000).
inline constexpr uint8_t kRopSrcCopy = 0xCC;
inline constexpr uint8_t kRopSrcAnd = 0x88;
inline constexpr uint8_t kRopSrcPaint = 0xEE;
inline constexpr uint8_t kRopSrcInvert = 0x66;
inline constexpr uint8_t kRopNotSrcCopy = 0x33;
inline constexpr uint8_t kRopDstInvert = 0x55;
inline constexpr uint8_t kRopMergePaint = 0xBB;
inline constexpr uint8_t kRopPatCopy = 0xF0;
inline constexpr uint8_t kRopZero = 0x00;
inline constexpr uint8_t kRopOne = 0xFF;
uint32_t applyRop(uint8_t rop, uint32_t pattern, uint32_t source, uint32_t dest);

// Draws the bitmap stretched onto `dest` (the space's coordinates, pixels
// included from left/bottom up to right/top excluded) with the raster
// operation; the pattern is the space's colour. For 1-bit bitmaps
// `mono` (when given) replaces the palette: {colour of 0-bits, of 1-bits}.
void drawBitmap(PresSpace* ps, const Bitmap& b, const Bounds& dest, uint8_t rop = kRopSrcCopy,
                const Colour* mono = nullptr);
// Copies `area` of the source surface onto the space at `to` (its
// bottom-left corner) with the raster operation. Source and space may share
// the surface.
void bitBlt(PresSpace* ps, Point to, const Surface* source, const Bounds& area, uint8_t rop = kRopSrcCopy);
// Reads `area` of a surface as a bitmap of the depth; up to 8 bits each pixel
// becomes the nearest entry of the palette (the default one when empty).
Bitmap readBits(const Surface* s, const Bounds& area, int16_t bitsPerPixel, std::span<const Colour> palette = {});

} // namespace gpi
