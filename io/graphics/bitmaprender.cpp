// Bitmaps of graph documents through the memory-bitmap driver.
#include "io/graphics/bitmaprender.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/resources/reslib.h"
#include "framework/windows/clipboard.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/graphdocument.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "io/graphics/drawingbounds.h"
#include "io/graphics/renderprogress.h"
#include "io/graphics/rendertodevice.h"
#include "platform/gpi/bitmap.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"

namespace {

// Micrometres in an inch. It serves both the pixel sizes and the context's mapping, so the
// bitmap's size and the drawing's scale agree.
constexpr int16_t kBitmapRenderUnitsPerInch = 25400;
constexpr int16_t kBitmapSteps = 30;

// Pixels of `units` micrometres, rounded half away from zero.
int32_t pixelsOf(int32_t units, int16_t dpi) {
    // The product is formed in double because units * dpi can exceed 32 bits. For 10000
    // micrometres at 300 dpi it is 118.11, so 118 pixels.
    return static_cast<int32_t>(std::lround(double(units) * dpi / kBitmapRenderUnitsPerInch));
}

// Hands the bits to the writer; its result, 0 when they cannot be read.
int16_t writeBits(Vgc* vgc, const BitmapLayout& l, StreamFile* stream, const char* path, ProgressBox* box,
                  BitmapWriter writer) {
    BitmapBits bits{};
    if (!sendVgcEscape(vgc, kEscapeReadBits, reinterpret_cast<intptr_t>(&bits)) || !bits.bits) return 0;
    std::vector<int32_t> palette;
    // A palette has one 4-byte little-endian entry for each possible pixel value, 16 entries at 4
    // bits; the mask drops the unused top byte. Without a palette the vector stays empty and the
    // writer gets null.
    if (bits.palette)
        for (int32_t i = 0; i < (1 << l.bitsPerPixel); ++i)
            palette.push_back(static_cast<int32_t>(os::loadLe32(bits.palette + 4 * i) & 0xFFFFFF));
    // The info only points at the driver's bits and the local palette, so it is valid just for the
    // writer's call.
    BitmapFileInfo info{.bits = bits.bits,
                        .palette = palette.empty() ? nullptr : palette.data(),
                        .width = l.width,
                        .height = l.height,
                        .bytesPerRow = l.bytesPerRow,
                        .bitsPerPixel = l.bitsPerPixel,
                        .resolutionX = l.dotsPerInch,
                        .resolutionY = l.dotsPerInch,
                        .status = 0,
                        .noFileHeader = 0};
    const int16_t result = writer(stream, path ? path : "", box, &info);
    // The bits may be released only after the writer has returned, and whatever its result.
    sendVgcEscape(vgc, kEscapeFreeBits, 0);
    return result;
}

// Puts the bitmap onto the open clipboard, which owns it from then on.
int16_t putOnClipboard(Vgc* vgc, const BitmapLayout& l) {
    BitmapBits bits{};
    if (!sendVgcEscape(vgc, kEscapeReadBits, reinterpret_cast<intptr_t>(&bits)) || !bits.bits) return 0;
    auto b = std::make_unique<gpi::Bitmap>();
    b->width = l.width;
    b->height = l.height;
    b->bitsPerPixel = l.bitsPerPixel;
    // The clipboard bitmap needs its own copy, since the driver's bits are released below. The
    // size is multiplied as size_t so that a large bitmap does not overflow 32 bits.
    b->bits.assign(bits.bits, bits.bits + size_t(l.bytesPerRow) * size_t(l.height));
    if (bits.palette)
        for (int32_t i = 0; i < (1 << l.bitsPerPixel); ++i)
            b->palette.push_back(gpi::Colour(os::loadLe32(bits.palette + 4 * i) & 0xFFFFFF));
    sendVgcEscape(vgc, kEscapeFreeBits, 0);
    // release() gives up the pointer, so the bitmap is not deleted on return. The clipboard must
    // already be open, as kClipIsOpen tells the callee.
    return putClipboardData(kClipBitmap, kClipHandle | kClipIsOpen, b.release(), 0);
}

// The title of a file entry's box: "Exporting" and the format.
void entryTitle(char* out, int32_t size, const char* format) { formatExportTitle(out, size, format, false); }

} // namespace

int16_t bitsOfDepthCode(int16_t depthCode) {
    switch (depthCode) {
        case 1: return 4;
        case 2: return 8;
        case 3: return 16;
        case 4: return 24;
        default: return 1;
    }
}

// Example: 10000 x 10000 micrometres at 300 dpi and depth code 0 give 118 + 2 = 120 pixels each
// way; a row takes (120 + 31) / 32 * 4 = 16 bytes, so the width becomes 128 and the height stays
// 120.
BitmapLayout layoutBitmap(int32_t width, int32_t height, int16_t depthCode, double resolution) {
    BitmapLayout l{};
    l.bitsPerPixel = bitsOfDepthCode(depthCode);
    // The clamp keeps the value within int16_t and at least 1, whatever resolution the caller
    // computed.
    l.dotsPerInch = static_cast<int16_t>(std::clamp(std::lround(resolution), 1L, 32767L));
    int32_t w = pixelsOf(width, l.dotsPerInch) + 2;
    l.height = pixelsOf(height, l.dotsPerInch) + 2;
    // Four 24-bit pixels fill exactly three 4-byte words, so a multiple of 4 leaves no spare bytes
    // in a row: 121 pixels become 124, or 372 bytes.
    if (l.bitsPerPixel == 24) w = (w + 3) / 4 * 4;
    l.bytesPerRow = static_cast<int32_t>((int64_t(l.bitsPerPixel) * w + 31) / 32 * 4);
    l.width = static_cast<int32_t>(int64_t(l.bytesPerRow) * 8 / l.bitsPerPixel);
    return l;
}

int16_t renderBitmap(GraphDocument* d, RecordList* list, StreamFile* stream, const char* path, BitmapWriter writer,
                     const char* title, int16_t depthCode, double resolution, int16_t previewTitle, int16_t clipboard) {
    char previewText[100];
    if (previewTitle) copyResString(ids::grapheditor::makingPreviewTitle, previewText, sizeof previewText);
    // The clipboard path has no box, so box can be null from here to closeRenderProgress.
    ProgressBox* box =
        clipboard ? nullptr : openRenderProgress(d, kBitmapProgressThreshold, previewTitle ? previewText : title);
    Rect b{};
    if (!getDrawingBounds(list, &b)) b = Rect{0, 0, kEmptyBitmapSide, kEmptyBitmapSide};
    const BitmapLayout l = layoutBitmap(b.w, b.h, depthCode, resolution);
    // Takes the widened width from the layout, because the copying and writing code later steps
    // through the driver's bits by the layout's bytesPerRow.
    BitmapDescription description{l.bitsPerPixel, l.dotsPerInch, l.dotsPerInch, l.width, l.height};
    Vgc* vgc = openVgc(kDeviceMemoryBitmap, 0, nullptr, &description);
    if (!vgc) {
        closeRenderProgress(box);
        return 0;
    }
    // The negated corner shifts the drawing so that it starts at the bitmap's origin wherever it
    // lies on the page.
    setVgcMapping(vgc, -b.x, -b.y, kBitmapRenderUnitsPerInch, kBitmapRenderUnitsPerInch);
    setVgcRounding(vgc, 1);
    const int16_t drawn = renderToDevice(d, box, "", list, vgc, kBitmapSteps);
    int16_t result = 0;
    if (stream && writer) {
        // The writer runs whatever the drawing's outcome; a cancelled drawing
        // stays cancelled, and the caller removes the file.
        result = writeBits(vgc, l, stream, path, box, writer);
        // Only a cancel overrides the writer's result; after any other drawing outcome that result
        // stands.
        if (drawn == -1) result = -1;
    } else if (drawn == 1) {
        result = putOnClipboard(vgc, l);
    } else {
        // Without a stream and writer, every drawing outcome other than 1 ends as -1, and the
        // clipboard is left untouched.
        result = -1;
    }
    // The context is closed only after its bits were used. A failed close turns a success into 0
    // but leaves a cancel at -1.
    if (!closeVgc(vgc) && result == 1) result = 0;
    closeRenderProgress(box);
    return result;
}

int16_t exportTiff(GraphDocument* d, StreamFile* stream, const char* path, int16_t depthCode, double resolution,
                   int16_t previewTitle) {
    char title[200];
    entryTitle(title, sizeof title, "TIFF");
    // With previewTitle set, renderBitmap shows the preview text and this title goes unused.
    return renderBitmap(d, d->elements, stream, path, writeTiff, title, depthCode, resolution, previewTitle, 0);
}

int16_t exportPcx(GraphDocument* d, StreamFile* stream, const char* path, int16_t depthCode, double resolution) {
    char title[200];
    entryTitle(title, sizeof title, "PCX");
    return renderBitmap(d, d->elements, stream, path, writePcx, title, depthCode, resolution, 0, 0);
}

int16_t exportOs2Bmp(GraphDocument* d, StreamFile* stream, const char* path, int16_t depthCode, double resolution) {
    char title[200];
    entryTitle(title, sizeof title, "OS/2 BMP");
    return renderBitmap(d, d->elements, stream, path, writeOs2Bmp, title, depthCode, resolution, 0, 0);
}

int16_t exportWindowsBmp(GraphDocument* d, StreamFile* stream, const char* path, int16_t depthCode, double resolution) {
    char title[200];
    entryTitle(title, sizeof title, "Windows BMP");
    return renderBitmap(d, d->elements, stream, path, writeBmp, title, depthCode, resolution, 0, 0);
}

int16_t renderClipboardBitmap(GraphDocument* d, int16_t depthCode, double resolution, int16_t fromClipboard) {
    RecordList* list = fromClipboard ? clipboardElements : (d ? d->elements : nullptr);
    if (!list) return 0;
    // The null stream and writer are what send renderBitmap down its clipboard branch; the last
    // argument only suppresses the box.
    return renderBitmap(d, list, nullptr, nullptr, nullptr, "", depthCode, resolution, 0, 1);
}

int16_t renderGraphPreview(GraphDocument* d, StreamFile* stream, const char* path, int16_t depthCode) {
    Rect b{};
    // The fit divides by the drawing's sides: a drawing without area (or
    // none at all) gets no preview.
    if (!getDrawingBounds(d->elements, &b) || b.w <= 0 || b.h <= 0) return 0;
    // The smaller of the two resolutions lets both sides fit. A drawing of 254000 x 127000
    // micrometres allows 20 dpi by width and 28 by height, so 20 is used, giving 200 x 100 pixels
    // before layoutBitmap adds the margin and widens the rows. It also rounds the value to whole
    // dpi, so the fit is approximate.
    const double dpi = std::min(double(kGraphPreviewWidth) / b.w * kBitmapRenderUnitsPerInch,
                                double(kGraphPreviewHeight) / b.h * kBitmapRenderUnitsPerInch);
    return renderBitmap(d, d->elements, stream, path, writeImageFile, "", depthCode, dpi, 1, 0);
}
