// The PCX writer: version 5, one plane of 1 or 8 bits, run-length rows from
// the picture's top, the 256-colour palette behind them for 8 bits.
#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "framework/windows/progressbox.h"
#include "graphics/bitmapfile.h"
#include "graphics/runlength.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"

namespace {

// Writes the file strictly forwards: the header, the coded rows and, for 8 bits, the palette, with
// nothing patched afterwards. writePcx lets only 1 and 8 bits and positive sizes through to the
// body, which relies on that, and reports a failed write or lack of memory. A cancel ends the rows
// early and is returned without a message.
constexpr int kPcxHeaderSize = 128;

void storeRgb(uint8_t* p, int32_t colour) {
    // Red lies in bits 16-23: 0x102030 is stored as 0x10, 0x20, 0x30.
    p[0] = static_cast<uint8_t>(colour >> 16);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour);
}

int16_t writeHeader(StreamFile* stream, const BitmapFileInfo& info, int32_t lineBytes) {
    // The braces zero the header, so fields not set below are written as 0.
    std::array<uint8_t, kPcxHeaderSize> h{};
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = static_cast<uint8_t>(info.bitsPerPixel);
    // The format stores the last column and row, not the size: a width of 640 is written as 639.
    os::storeLe16(&h[8], static_cast<uint16_t>(info.width - 1));
    os::storeLe16(&h[10], static_cast<uint16_t>(info.height - 1));
    os::storeLe16(&h[12], static_cast<uint16_t>(info.resolutionX));
    os::storeLe16(&h[14], static_cast<uint16_t>(info.resolutionY));
    // Without a palette, entry 0 is 0 (black) and entry 1 is -1, whose bytes are all 255 (white).
    for (int i = 0; info.bitsPerPixel == 1 && i < 2; ++i) storeRgb(&h[16 + 3 * i], info.palette ? info.palette[i] : -i);
    h[65] = 1;
    os::storeLe16(&h[66], static_cast<uint16_t>(lineBytes));
    os::storeLe16(&h[68], 1);
    return writeBytes(stream, h.data(), kPcxHeaderSize);
}

int16_t writePcxWriterBody(StreamFile* stream, ProgressBox* box, const BitmapFileInfo& info) {
    const int32_t lineBytes = static_cast<int32_t>(int64_t{info.bitsPerPixel} * info.width / 8);
    if (!writeHeader(stream, info, lineBytes)) return kBitmapFailed;
    std::vector<uint8_t> code(2 * static_cast<size_t>(lineBytes));
    // The floor of 1 keeps a one-row picture from dividing by zero.
    const int32_t divisor = std::max(info.height - 1, 1);
    for (int32_t n = info.height - 1; n >= 0; --n) {
        if ((n & 10) == 0 &&
            !updateProgressBox(box, static_cast<int16_t>((info.height - 1 - n) * 70 / divisor + 30), ""))
            return kBitmapCancelled;
        // Rows lie bytesPerRow apart in memory, but only lineBytes of each are coded. The 64-bit
        // product keeps the offset from overflowing in large pictures.
        const uint8_t* row = info.bits + int64_t{n} * info.bytesPerRow;
        const int32_t length = packRunLengthRow(std::span(row, static_cast<size_t>(lineBytes)), code.data());
        if (!writeBytes(stream, code.data(), length)) return kBitmapFailed;
    }
    if (info.bitsPerPixel != 8) return kBitmapWritten;
    // Readers look for the byte 12 exactly 769 bytes before the file's end, so nothing may follow
    // this block.
    std::array<uint8_t, 1 + 768> palette{};
    palette[0] = 12;
    // A missing palette makes all 256 entries black.
    for (int i = 0; i < 256; ++i) storeRgb(&palette[1 + 3 * i], info.palette ? info.palette[i] : 0);
    return writeBytes(stream, palette.data(), static_cast<int32_t>(palette.size())) ? kBitmapWritten : kBitmapFailed;
}

} // namespace

int16_t writePcx(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapFileInfo* info) {
    // A size of 0 would be stored in the header as 65535, since it is written less one in 16 bits.
    if ((info->bitsPerPixel != 1 && info->bitsPerPixel != 8) || info->width <= 0 || info->height <= 0)
        return kBitmapFailed;
    try {
        const int16_t result = writePcxWriterBody(stream, box, *info);
        if (result == kBitmapFailed) showMessage(ids::framework::fileNotWritten, 1, fileName);
        return result;
    } catch (const std::bad_alloc&) {
        alertMessage(ids::framework::outOfMemory);
        return kBitmapFailed;
    }
}
