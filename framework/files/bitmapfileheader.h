// The headers of a bitmap file: the 14-byte file header ("BM", file size,
// offset of the bits) and the 64-byte information header of the OS/2 2.x
// layout, which the bitmap file writers and the clipboard's bitmap files
// share, and the reading side of every layout the picture import takes (the
// old 12-byte core header, the Windows headers of 32 to 56 bytes and of
// versions 4 and 5, the
// OS/2 2.x header). Everything little-endian; the palette (blue, green, red, 0 per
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

// The reading side.

// Type words of the file header: a bitmap, and an array of bitmaps.
constexpr uint16_t kBmpTypeBitmap = 0x4D42; // "BM"
constexpr uint16_t kBmpTypeArray = 0x4142;  // "BA"
// Bytes of the array header that precedes the first file header of "BA":
// size, offset of the next entry, display width and height.
constexpr int32_t kBmpArrayHeaderSize = 12;
// The resolution old core headers are taken at, pels per metre.
constexpr int32_t kCoreHeaderPelsPerMeter = 3622;

// What an information header of any layout says.
struct BitmapInfoHeader {
    int32_t size; // 12, 32, 36, 40, 52, 56, 64, 108 or 124
    int32_t width;
    int32_t height; // negative: rows stored top-down
    int16_t planes;
    int16_t bitCount;
    int32_t compression; // 0 none, 1 RLE8, 2 RLE4, 4 RLE24; 0 for core headers
    int32_t imageSize;
    int32_t xPelsPerMeter; // kCoreHeaderPelsPerMeter for core headers
    int32_t yPelsPerMeter;
    int32_t coloursUsed; // 0 where the layout has none
    // The red, green and blue masks of BI_BITFIELDS pixels, where the
    // header holds them (52 bytes and more); 0 elsewhere.
    uint32_t redMask, greenMask, blueMask;
};

// The Windows headers of 52 and 56 bytes (with colour masks) and the
// version 4 and 5 headers of 108 and 124 bytes (with colour space, gamma
// and ICC profile fields, which the reader passes over).
constexpr int32_t kBmpV4InfoSize = 108;
constexpr int32_t kBmpV5InfoSize = 124;
// The longest information header read.
constexpr int32_t kBmpMaxInfoSize = kBmpV5InfoSize;

// The bytes of an information header of `size` that follow its size word,
// or -1 for a size no layout has.
int32_t bitmapInfoFieldBytes(int32_t size);
// Bytes of one palette entry after a header of `size`: 3 after core headers, else 4.
int32_t bitmapPaletteEntryBytes(int32_t size);
// The offset of the bits from the 14-byte file header.
uint32_t loadBitmapBitsOffset(std::span<const uint8_t, kBmpFileHeaderSize> header);
// The fields of an information header of `size` (bitmapInfoFieldBytes(size)
// bytes after its size word, which the caller has read). false for a size no
// layout has; `out` is then untouched.
bool loadBitmapInfoHeader(std::span<const uint8_t> fields, int32_t size, BitmapInfoHeader* out);
