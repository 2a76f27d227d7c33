// The file header and OS/2 2.x information header of bitmap files.
#include "framework/files/bitmapfileheader.h"

#include <algorithm>
#include <array>

#include "framework/files/streamfile.h"
#include "platform/os/byteorder.h"

// Converts between plain header structs and the little-endian bytes of bitmap files. For writing,
// storeOs2BitmapHeader works out the offset and file size from the palette size, and
// writeOs2BitmapHeader sends its bytes to a stream. For reading, the caller takes the size word
// first, asks bitmapInfoFieldBytes how many bytes follow, reads them and passes them to
// loadBitmapInfoHeader, which turns each layout into the same struct.
int32_t bitmapPaletteSize(int16_t bitCount) {
    if (bitCount < 1 || bitCount > 8) return 0;
    // 1, 4 and 8 bits give 8, 64 and 1024 bytes.
    return 4 * (1 << bitCount);
}

// 96 dpi comes to about 3779.5 and gives 3779.
int32_t pelsPerMeter(int32_t dotsPerInch) { return static_cast<int32_t>(dotsPerInch * 100 / 2.54); }

void storeBitmapFileHeader(std::span<uint8_t, kBmpFileHeaderSize> out, uint32_t fileSize, uint32_t bitsOffset) {
    uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    os::storeLe32(p + 2, fileSize);
    os::storeLe16(p + 6, 0);
    os::storeLe16(p + 8, 0);
    os::storeLe32(p + 10, bitsOffset);
}

void storeOs2BitmapHeader(std::span<uint8_t, kOs2BmpHeaderSize> out, const Os2BitmapHeader& header) {
    // 8 bits per pel give 78 + 1024 = 1102; 24 bits have no palette and give 78.
    const uint32_t bitsOffset = kOs2BmpHeaderSize + bitmapPaletteSize(header.bitCount);
    const uint32_t fileSize = bitsOffset + static_cast<uint32_t>(header.bitsSize);
    storeBitmapFileHeader(out.first<kBmpFileHeaderSize>(), fileSize, bitsOffset);
    uint8_t* p = out.data() + kBmpFileHeaderSize;
    // Clears the header first, as only some of its fields are stored below.
    std::fill(p, p + kOs2BmpInfoSize, uint8_t{0});
    os::storeLe32(p + 0, kOs2BmpInfoSize);
    os::storeLe32(p + 4, static_cast<uint32_t>(header.width));
    os::storeLe32(p + 8, static_cast<uint32_t>(header.height));
    os::storeLe16(p + 12, static_cast<uint16_t>(header.planes));
    os::storeLe16(p + 14, static_cast<uint16_t>(header.bitCount));
    // 16: no compression
    os::storeLe32(p + 20, static_cast<uint32_t>(header.imageSize));
    os::storeLe32(p + 24, static_cast<uint32_t>(header.xPelsPerMeter));
    os::storeLe32(p + 28, static_cast<uint32_t>(header.yPelsPerMeter));
    // 32 to 63: colours used and important (all), units, reserved, bottom-up
    // recording, no halftoning, RGB colour encoding, no identifier: all 0.
}

int16_t writeOs2BitmapHeader(StreamFile* stream, const Os2BitmapHeader& header) {
    std::array<uint8_t, kOs2BmpHeaderSize> bytes{};
    storeOs2BitmapHeader(bytes, header);
    return writeBytes(stream, bytes.data(), kOs2BmpHeaderSize);
}

int32_t bitmapInfoFieldBytes(int32_t size) {
    // The size word counts itself, hence 4 less: 40 leaves 36 bytes to read, 12 leaves 8.
    switch (size) {
        case 12:
        case 32:
        case 36:
        case 40:
        case 52:
        case 56:
        case kOs2BmpInfoSize:
        case kBmpV4InfoSize:
        case kBmpV5InfoSize: return size - 4;
        default: return -1;
    }
}

int32_t bitmapPaletteEntryBytes(int32_t size) { return size == 12 ? 3 : 4; }

uint32_t loadBitmapBitsOffset(std::span<const uint8_t, kBmpFileHeaderSize> header) {
    return os::loadLe32(header.data() + 10);
}

bool loadBitmapInfoHeader(std::span<const uint8_t> fields, int32_t size, BitmapInfoHeader* out) {
    const int32_t need = bitmapInfoFieldBytes(size);
    // Checked before the first load, so that the fixed offsets below stay inside fields.
    if (need < 0 || fields.size() < static_cast<size_t>(need)) return false;
    const uint8_t* p = fields.data();
    // Filled as a local that starts at zero: fields a layout lacks stay 0, and out changes only on
    // success.
    BitmapInfoHeader h{};
    h.size = size;
    // Offsets count from behind the size word. The core layout has 16-bit dimensions and no
    // resolution, so a fixed one stands in.
    if (size == 12) {
        h.width = os::loadLe16(p);
        h.height = os::loadLe16(p + 2);
        h.planes = static_cast<int16_t>(os::loadLe16(p + 4));
        h.bitCount = static_cast<int16_t>(os::loadLe16(p + 6));
        h.xPelsPerMeter = kCoreHeaderPelsPerMeter;
        h.yPelsPerMeter = kCoreHeaderPelsPerMeter;
        *out = h;
        return true;
    }
    h.width = static_cast<int32_t>(os::loadLe32(p));
    h.height = static_cast<int32_t>(os::loadLe32(p + 4));
    h.planes = static_cast<int16_t>(os::loadLe16(p + 8));
    h.bitCount = static_cast<int16_t>(os::loadLe16(p + 10));
    h.compression = static_cast<int32_t>(os::loadLe32(p + 12));
    h.imageSize = static_cast<int32_t>(os::loadLe32(p + 16));
    h.xPelsPerMeter = static_cast<int32_t>(os::loadLe32(p + 20));
    h.yPelsPerMeter = static_cast<int32_t>(os::loadLe32(p + 24));
    // The fields of a 32-byte header end at offset 28, right behind yPelsPerMeter; reading on
    // would pass their end.
    if (size >= 36) h.coloursUsed = static_cast<int32_t>(os::loadLe32(p + 28));
    // The Windows headers beyond 40 bytes carry the masks; the OS/2 header
    // of 64 bytes has other fields there.
    if (size >= 52 && size != kOs2BmpInfoSize) {
        h.redMask = os::loadLe32(p + 36);
        h.greenMask = os::loadLe32(p + 40);
        h.blueMask = os::loadLe32(p + 44);
    }
    *out = h;
    return true;
}
