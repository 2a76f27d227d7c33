// The headers of a bitmap file: the 14-byte file header ("BM", file size,
// offset of the bits) and the 64-byte information header of the OS/2 2.x
// layout, which the bitmap file writers and the clipboard's bitmap files
// share. Everything little-endian; the palette (blue, green, red, 0 per
// entry) follows the headers for 8 or fewer bits per pel, then the rows.
#pragma once
#include <cstdint>
#include <span>

struct StreamFile;

// Sizes of the file header, the OS/2 2.x information header and both.
constexpr int32_t kBmpFileHeaderSize = 14;
constexpr int32_t kOs2BmpInfoSize = 64;
constexpr int32_t kOs2BmpHeaderSize = kBmpFileHeaderSize + kOs2BmpInfoSize; // 78

// What the two headers say of one picture. Plain values, copied by the callers.
struct Os2BitmapHeader {
    int32_t width;     // pels
    int32_t height;    // pels
    int16_t planes;    // 1 for every bitmap the program writes
    int16_t bitCount;  // bits per pel
    int32_t imageSize; // the info header's image size field (0 is allowed)
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    int32_t bitsSize; // bytes of rows that follow the palette: the file size counts them
};

// Bytes of the palette for `bitCount` bits per pel: 4 × 2^bits up to 8 bits, else 0.
int32_t bitmapPaletteSize(int16_t bitCount);
// Dots per inch as pels per metre, truncated (dpi × 100 / 2.54).
int32_t pelsPerMeter(int32_t dotsPerInch);

// Stores the 14-byte file header: "BM", the file size, two zero hot-spot
// words and the offset of the bits.
void storeBitmapFileHeader(std::span<uint8_t, kBmpFileHeaderSize> out, uint32_t fileSize, uint32_t bitsOffset);
// Stores both headers (78 bytes): the bits lie behind the headers and the
// palette, and the file size counts headers, palette and `bitsSize`.
void storeOs2BitmapHeader(std::span<uint8_t, kOs2BmpHeaderSize> out, const Os2BitmapHeader& header);
// Writes both headers at the stream's position. 1, or 0 when the write
// failed (the stream's status tells); reports nothing.
int16_t writeOs2BitmapHeader(StreamFile* stream, const Os2BitmapHeader& header);
