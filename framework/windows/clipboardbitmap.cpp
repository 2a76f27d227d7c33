// Clipboard bitmaps as files: an OS/2 bitmap file with the version 2
// information header, palette and rows as the bitmap holds them.
#include <span>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/bitmapfileheader.h"
#include "framework/files/files.h"
#include "framework/windows/clipboard.h"
#include "platform/gpi/bitmap.h"
#include "resources/stringids.h"

// Checks depth, dimensions and row storage, builds header and palette in one zeroed buffer, then
// writes that buffer and the pixel rows to a newly created file. A null bitmap writes nothing and
// still answers 1. Other failures show a message and answer 0, and a failed write or close also
// deletes the file.
int16_t saveBitmapFile(const gpi::Bitmap* bitmap, const char* path) {
    if (!bitmap) return 1;
    const gpi::Bitmap& b = *bitmap;
    const int16_t bits = b.bitsPerPixel;
    const bool known = bits == 1 || bits == 4 || bits == 8 || bits == 24;
    // The stride is widened to 64 bits before the multiplication, so a large height cannot
    // overflow the product.
    const int64_t bitsSize = int64_t{gpi::bitmapStride(b.width, bits)} * b.height;
    if (!known || b.width <= 0 || b.height <= 0 || static_cast<int64_t>(b.bits.size()) < bitsSize) {
        showMessage(ids::framework::systemFailed, 1);
        return 0;
    }
    const int32_t colours = bits <= 8 ? 1 << bits : 0;
    const int32_t headerSize = kOs2BmpHeaderSize + bitmapPaletteSize(bits);
    const int64_t fileSize = headerSize + bitsSize;
    // The writes and the header field take 32-bit sizes; this bound keeps the casts of bitsSize
    // below lossless.
    if (fileSize > INT32_MAX) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    std::vector<uint8_t> header(static_cast<size_t>(headerSize), 0);
    Os2BitmapHeader fields{};
    fields.width = b.width;
    fields.height = b.height;
    fields.planes = 1;
    fields.bitCount = bits;
    fields.bitsSize = static_cast<int32_t>(bitsSize);
    storeOs2BitmapHeader(std::span<uint8_t, kOs2BmpHeaderSize>(header.data(), kOs2BmpHeaderSize), fields);
    // A short palette leaves its missing entries zero, that is black: 10 colours at 4 bits leave
    // entries 10 to 15 black.
    for (int32_t i = 0; i < colours && i < static_cast<int32_t>(b.palette.size()); ++i) {
        uint8_t* entry = header.data() + kOs2BmpHeaderSize + 4 * i;
        entry[0] = gpi::blueOf(b.palette[static_cast<size_t>(i)]);
        entry[1] = gpi::greenOf(b.palette[static_cast<size_t>(i)]);
        entry[2] = gpi::redOf(b.palette[static_cast<size_t>(i)]);
    }
    StreamFile stream{};
    if (!createStream(&stream, path)) {
        showMessage(ids::framework::fileNotWritten, 1, path);
        return 0;
    }
    bool ok = writeBytes(&stream, header.data(), headerSize) &&
              writeBytes(&stream, b.bits.data(), static_cast<int32_t>(bitsSize));
    // closeStream comes first in the condition so that the stream is closed even after a failed
    // write.
    ok = closeStream(&stream) && ok;
    if (!ok) {
        deleteFile(path);
        showMessage(ids::framework::fileNotWritten, 1, path);
        return 0;
    }
    return 1;
}
