// The Windows BMP and OS/2 2.0 BMP writers: headers, palette, then the rows
// as they are stored (bottom row first).
#include <algorithm>
#include <array>

#include "framework/base/alert.h"
#include "framework/files/bitmapfileheader.h"
#include "framework/files/streamfile.h"
#include "framework/windows/progressbox.h"
#include "graphics/bitmapfile.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"

namespace {

// Writes one bitmap to an open stream in strict file order: headers, palette, pixel rows. The two
// writers differ in their headers and then share writePalette and writeRows, so the same input
// gives the same palette and pixel bytes in either format. The header and palette steps return
// nonzero for success, while writeRows returns one of three results that the caller passes on.
// Nothing here closes or deletes the output, so a stopped write leaves a partial one for the
// caller to deal with.
constexpr int32_t kWindowsInfoSize = 40;

int32_t bitsSize(const BitmapFileInfo& info) { return info.height * info.bytesPerRow; }

// The palette as blue, green, red, 0 entries; 1/0.
int16_t writePalette(StreamFile* stream, const BitmapFileInfo& info) {
    const int32_t bytes = bitmapPaletteSize(info.bitsPerPixel);
    // Having no palette to write counts as success; a 0 here would make the callers report a write
    // error.
    if (bytes == 0) return 1;
    // Room for 256 entries of 4 bytes, the most an 8-bit bitmap needs. A null palette gives
    // all-black entries.
    std::array<uint8_t, 1024> out{};
    for (int32_t i = 0; i < bytes / 4; ++i)
        os::storeLe32(out.data() + 4 * i, info.palette ? info.palette[i] & 0xFFFFFF : 0);
    return writeBytes(stream, out.data(), bytes);
}

// The rows as stored, with progress; kBitmapWritten, kBitmapCancelled or kBitmapFailed.
int16_t writeRows(StreamFile* stream, ProgressBox* box, const BitmapFileInfo& info) {
    // Keeps a one-row bitmap from dividing by zero. The percentage goes from 30 for the first row
    // to 100 for the last: with 101 rows, row 20 gives 20 * 70 / 100 + 30 = 44.
    const int32_t divisor = std::max(info.height - 1, 1);
    for (int32_t i = 0; i < info.height; ++i) {
        if ((i & 10) == 0 && !updateProgressBox(box, static_cast<int16_t>(i * 70 / divisor + 30), ""))
            return kBitmapCancelled;
        if (!writeBytes(stream, info.bits + int64_t{i} * info.bytesPerRow, info.bytesPerRow)) return kBitmapFailed;
    }
    return kBitmapWritten;
}

int16_t writeWindowsHeaders(StreamFile* stream, const BitmapFileInfo& info) {
    const int32_t bitsOffset = kBmpFileHeaderSize + kWindowsInfoSize + bitmapPaletteSize(info.bitsPerPixel);
    // Zero-filled, so the fields not stored below, such as the compression and the colour counts,
    // stay 0, which means uncompressed with the default number of colours.
    std::array<uint8_t, kBmpFileHeaderSize + kWindowsInfoSize> h{};
    storeBitmapFileHeader(std::span(h).first<kBmpFileHeaderSize>(), static_cast<uint32_t>(bitsOffset + bitsSize(info)),
                          static_cast<uint32_t>(bitsOffset));
    uint8_t* p = h.data() + kBmpFileHeaderSize;
    os::storeLe32(p, kWindowsInfoSize);
    os::storeLe32(p + 4, static_cast<uint32_t>(info.width));
    os::storeLe32(p + 8, static_cast<uint32_t>(info.height));
    os::storeLe16(p + 12, 1);
    os::storeLe16(p + 14, static_cast<uint16_t>(info.bitsPerPixel));
    os::storeLe32(p + 20, static_cast<uint32_t>(bitsSize(info)));
    os::storeLe32(p + 24, static_cast<uint32_t>(pelsPerMeter(info.resolutionX)));
    os::storeLe32(p + 28, static_cast<uint32_t>(pelsPerMeter(info.resolutionY)));
    // The file header is always built at the front of h; skipping it makes the output start at the
    // info header.
    const int32_t skip = info.noFileHeader ? kBmpFileHeaderSize : 0;
    return writeBytes(stream, h.data() + skip, static_cast<int32_t>(h.size()) - skip);
}

} // namespace

int16_t writeBmp(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapFileInfo* info) {
    int16_t result = kBitmapFailed;
    // The first failing step ends the chain, and result then still holds kBitmapFailed.
    if (writeWindowsHeaders(stream, *info) && writePalette(stream, *info)) result = writeRows(stream, box, *info);
    if (result == kBitmapCancelled) info->status = kBitmapStatusCancelled;
    if (result == kBitmapFailed) {
        info->status = kBitmapStatusWriteError;
        showMessage(ids::framework::fileNotWritten, 1, fileName);
    }
    return result;
}

int16_t writeOs2Bmp(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapFileInfo* info) {
    const Os2BitmapHeader header{.width = info->width,
                                 .height = info->height,
                                 .planes = 1,
                                 .bitCount = info->bitsPerPixel,
                                 .imageSize = bitsSize(*info),
                                 .xPelsPerMeter = pelsPerMeter(info->resolutionX),
                                 .yPelsPerMeter = pelsPerMeter(info->resolutionY),
                                 .bitsSize = bitsSize(*info)};
    int16_t result = kBitmapFailed;
    if (writeOs2BitmapHeader(stream, header) && writePalette(stream, *info)) result = writeRows(stream, box, *info);
    if (result == kBitmapFailed) showMessage(ids::framework::fileNotWritten, 1, fileName);
    return result;
}
