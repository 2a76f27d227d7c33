// The bitmap exports: the page drawn into a memory bitmap of the chosen depth
// and resolution, its bits given to a bitmap file writer.
#include "graphics/drivers/bitmapexport.h"

#include <algorithm>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/muldiv.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"

namespace {

// Pixels per 32-bit word of a row, so that a widened width fills whole words;
// 24 bits: 4 pixels make 3 words.
int32_t widthStep(int16_t bits) {
    switch (bits) {
        case 1: return 32;
        case 4: return 8;
        case 8: return 4;
        default: return 4;
    }
}

} // namespace

int32_t bitmapWidth(const VectorPage& page, const BitmapExportOptions& options) {
    // Page units become pixels through inches: 8000 units at 1000 an inch and 100 dpi give 800. A
    // tiny page still gets one pixel.
    const int32_t w = std::max(1, mulDiv(page.width, options.resolutionX, page.unitsPerInch));
    const int32_t step = widthStep(options.bitsPerPixel);
    // Rounds up to a whole step: at 1 bit, 801 pixels become 26 * 32 = 832, which is 104 bytes a
    // row.
    return (w + step - 1) / step * step;
}

int32_t bitmapHeight(const VectorPage& page, const BitmapExportOptions& options) {
    return std::max(1, mulDiv(page.height, options.resolutionY, page.unitsPerInch));
}

int16_t renderBitmap(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapWriter writer,
                     const BitmapExportOptions& options, const VectorPage& page) {
    // The same record sizes the memory bitmap and fills in the writer's info below, so the two
    // must keep agreeing on depth and dimensions.
    BitmapDescription d{options.bitsPerPixel, options.resolutionX, options.resolutionY, bitmapWidth(page, options),
                        bitmapHeight(page, options)};
    Vgc* vgc = openVgc(kDeviceMemoryBitmap, 0, nullptr, &d);
    if (!vgc) return kBitmapFailed;
    setVgcMapping(vgc, page.origin.x, page.origin.y, page.unitsPerInch, page.unitsPerInch);
    setVgcRounding(vgc, 1); // as the screen draws
    if (page.draw) page.draw(vgc, page.user);
    BitmapBits bits{};
    // The drawing must be finished before this call, which fetches the bits for the writer.
    if (!sendVgcEscape(vgc, 5, reinterpret_cast<intptr_t>(&bits))) {
        closeVgc(vgc);
        return kBitmapFailed;
    }
    std::vector<int32_t> palette;
    if (bits.palette)
        for (int i = 0; i < (1 << d.bitsPerPixel); ++i)
            palette.push_back(static_cast<int32_t>(os::loadLe32(bits.palette + 4 * i) & 0xFFFFFF));
    // The info borrows the context's bits and the local palette, so the writer has to run before
    // escape 6 and closeVgc. Rows are rounded up to 32 bits: 100 pixels of 24 bits give (2400 +
    // 31) / 32 * 4 = 300 bytes.
    BitmapFileInfo info{.bits = bits.bits,
                        .palette = palette.empty() ? nullptr : palette.data(),
                        .width = d.width,
                        .height = d.height,
                        .bytesPerRow = (d.bitsPerPixel * d.width + 31) / 32 * 4,
                        .bitsPerPixel = d.bitsPerPixel,
                        .resolutionX = d.resolutionX,
                        .resolutionY = d.resolutionY,
                        .status = 0,
                        .noFileHeader = options.noFileHeader};
    const int16_t result = writer(stream, fileName, box, &info);
    sendVgcEscape(vgc, 6, 0);
    closeVgc(vgc);
    return result;
}

int16_t exportBitmap(const char* path, BitmapWriter writer, const BitmapExportOptions& options, const VectorPage& page,
                     ProgressBox* box) {
    StreamFile stream{};
    if (!createStream(&stream, path)) {
        showMessage(ids::framework::fileNotOpened, 1, path);
        return kBitmapFailed;
    }
    int16_t result = renderBitmap(&stream, path, box, writer, options, page);
    // closeStream stands first so that the stream is closed whatever the result. Its failure is
    // reported only after a successful write, since otherwise the export has already failed or
    // been cancelled.
    if (!closeStream(&stream) && result == kBitmapWritten) {
        showMessage(ids::framework::fileNotWritten, 1, path);
        result = kBitmapFailed;
    }
    // Comes after the close, so the file is no longer held open by this stream when it is deleted.
    if (result != kBitmapWritten) deleteFile(path);
    return result;
}
