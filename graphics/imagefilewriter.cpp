// The image file writer: an image record (version 101, run-length) followed
// by the rows from the picture's top, each run-length coded; the record's
// data size is patched to the length of the coded rows at the end.
#include <algorithm>
#include <new>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "framework/windows/progressbox.h"
#include "graphics/bitmapfile.h"
#include "graphics/imagefile.h"
#include "graphics/runlength.h"
#include "resources/stringids.h"

namespace {

// Writes the record with a data size of 0, because the coded length is known only once the rows
// are out, then codes one row at a time into a reused buffer and adds up the lengths. The last
// step returns to the record's first four bytes to store the sum. writeImageFile wraps this: it
// turns a failure into a message and catches lack of memory, while a cancel passes through
// silently.
int16_t writeBody(StreamFile* stream, ProgressBox* box, const BitmapFileInfo& info) {
    std::vector<int32_t> palette;
    // 4 bits give 16 entries and so 64 palette bytes; deeper pictures get a null palette.
    if (info.bitsPerPixel <= 8) palette.assign(info.palette, info.palette + (1 << info.bitsPerPixel));
    PixelImage image{.version = kImageVersion,
                     .encoding = 1,
                     .bitsPerPixel = static_cast<uint16_t>(info.bitsPerPixel),
                     .resolution = info.resolutionX,
                     .bytesPerRow = info.bytesPerRow,
                     .width = info.width,
                     .height = info.height,
                     .palette = palette.empty() ? nullptr : palette.data(),
                     .paletteBytes = static_cast<uint16_t>(4 * palette.size()),
                     .data = nullptr,
                     .dataBytes = 0};
    // The record begins with its data size (int32).
    const int32_t recordAt = tellStream(stream);
    if (recordAt < 0 || !writeImage(stream, &image)) return kBitmapFailed;
    // Twice the row length covers the worst case, where each byte is 192 or above and needs a
    // count byte before it.
    std::vector<uint8_t> code(2 * static_cast<size_t>(info.bytesPerRow));
    int64_t coded = 0;
    for (int32_t n = info.height - 1; n >= 0; --n) {
        // With 100 rows, n = 90 shows 10 * 70 / 100 + 30 = 37 and n = 0 shows 100.
        if (n % 10 == 0 && box &&
            !updateProgressBox(box, static_cast<int16_t>((info.height - n) * 70 / std::max(info.height, 1) + 30), ""))
            return kBitmapCancelled;
        const uint8_t* row = info.bits + int64_t{n} * info.bytesPerRow;
        const int32_t length = packRunLengthRow(std::span(row, static_cast<size_t>(info.bytesPerRow)), code.data());
        if (!writeBytes(stream, code.data(), length)) return kBitmapFailed;
        coded += length;
    }
    const int32_t end = tellStream(stream);
    // The sum must fit an int32 before the cast, and the second seek leaves the stream behind the
    // rows again.
    if (coded > INT32_MAX || end < 0 || !seekStream(stream, 0, recordAt) ||
        !writeInt32(stream, static_cast<int32_t>(coded)) || !seekStream(stream, 0, end))
        return kBitmapFailed;
    return kBitmapWritten;
}

} // namespace

int16_t writeImageFile(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapFileInfo* info) {
    if (info->bitsPerPixel <= 8 && !info->palette) return kBitmapFailed;
    try {
        const int16_t result = writeBody(stream, box, *info);
        if (result == kBitmapFailed) showMessage(ids::framework::fileNotWritten, 1, fileName);
        return result;
    } catch (const std::bad_alloc&) {
        alertMessage(ids::framework::outOfMemory);
        return kBitmapFailed;
    }
}
