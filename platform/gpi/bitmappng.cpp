// PNG encoding and decoding of bitmaps through cairo's PNG streams.
#include "platform/gpi/bitmappng.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace gpi {

namespace {

// Converts bitmaps to PNG data and back in memory, with cairo doing the compression. Encoding
// fills a temporary RGB surface and collects cairo's output through appendBytes. Decoding takes
// the size from the header, copies the needed chunks, and only then lets cairo pull that copy
// through readBytes. The size check has to precede the cairo call, which allocates the image from
// the header's dimensions. Both directions flip the rows, since bitmaps start at the bottom and
// PNG images at the top.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Read position over bytes it does not own; they must outlive the decoding call. `at` never passes
// the end, because readBytes checks before it advances.
struct PngSource {
    std::span<const uint8_t> data;
    size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* src = static_cast<PngSource*>(closure);
    // A request is served whole or refused; comparing with the remainder avoids overflow in an
    // addition.
    if (src->data.size() - src->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, src->data.data() + src->at, length);
    src->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// PNG images start with these eight bytes; anything else is refused before
// cairo sees it.
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Width and height from the IHDR chunk, which must come first.
bool pngSize(std::span<const uint8_t> png, int64_t* w, int64_t* h) {
    // 24 bytes cover the signature (8), chunk length (4), type (4), width (4) and height (4),
    // hence the offsets 12, 16 and 20 below.
    if (png.size() < 24 || std::memcmp(png.data(), kPngSignature, 8) != 0) return false;
    if (std::memcmp(png.data() + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](size_t at) {
        // Widened before shifting so that a first byte of 0x80 or more gives a large positive
        // number, not a negative one.
        return (int64_t{png[at]} << 24) | (int64_t{png[at + 1]} << 16) | (int64_t{png[at + 2]} << 8) | png[at + 3];
    };
    *w = be32(16);
    *h = be32(20);
    return true;
}

// The image without its ancillary chunks but transparency: compressed text
// and profiles of another program could unpack to far more than the image.
// Empty when a chunk runs past the end.
std::vector<uint8_t> essentialChunks(std::span<const uint8_t> png) {
    // Needs at least 8 bytes; decodeBitmapPng ensures this by calling pngSize first.
    std::vector<uint8_t> out(png.begin(), png.begin() + 8);
    size_t at = 8;
    // 12 bytes are the smallest chunk: length, type and checksum of 4 bytes each, around an empty
    // body.
    while (at + 12 <= png.size()) {
        const uint32_t length =
            (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
        // The loop condition keeps this subtraction from wrapping. With 100 bytes and a chunk at
        // 60, the body may hold at most 28.
        if (length > png.size() - at - 12) return {};
        const char* type = reinterpret_cast<const char*>(png.data() + at + 4);
        const bool keep = std::memcmp(type, "IHDR", 4) == 0 || std::memcmp(type, "PLTE", 4) == 0 ||
                          std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0 ||
                          std::memcmp(type, "tRNS", 4) == 0;
        if (keep)
            out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at),
                       png.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
        at += 12 + length;
        // Anything after IEND is dropped. Data that ends without an IEND falls out of the loop and
        // gives an empty result, which the decoder refuses.
        if (std::memcmp(type, "IEND", 4) == 0) return out;
    }
    return {};
}

} // namespace

std::vector<uint8_t> encodeBitmapPng(const Bitmap& bitmap) {
    std::vector<uint8_t> out;
    if (bitmap.width <= 0 || bitmap.height <= 0) return out;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return out;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int32_t y = 0; y < bitmap.height; ++y) {
        // Bitmap rows run bottom-up, PNG rows top-down.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(bitmap.height - 1 - y) * stride);
        // bitmapPixel resolves the palette, so every depth is written as plain RGB.
        for (int32_t x = 0; x < bitmap.width; ++x) row[x] = 0xFF000000u | bitmapPixel(bitmap, x, y);
    }
    cairo_surface_mark_dirty(s);
    // A failure may leave part of the stream in out; clearing it keeps the promise of an empty
    // result.
    if (cairo_surface_write_to_png_stream(s, appendBytes, &out) != CAIRO_STATUS_SUCCESS) out.clear();
    cairo_surface_destroy(s);
    return out;
}

std::optional<Bitmap> decodeBitmapPng(std::span<const uint8_t> png, int64_t maxPixels) {
    int64_t w = 0, h = 0;
    // Dividing avoids overflow in w * h, and h is known to be positive by then. With maxPixels 100
    // and h 30, w may be at most 3.
    if (!pngSize(png, &w, &h) || w <= 0 || h <= 0 || w > maxPixels / h) return std::nullopt;
    const std::vector<uint8_t> essential = essentialChunks(png);
    if (essential.empty()) return std::nullopt;
    // src only views essential, so that vector has to stay alive until cairo has read the stream.
    PngSource src{essential};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &src);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return std::nullopt;
    }
    cairo_surface_flush(s);
    const int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Only ARGB32 carries alpha; in RGB24 the top byte has no meaning and must not enter the
    // calculation.
    const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    const unsigned char* data = cairo_image_surface_get_data(s);
    Bitmap b = makeBitmap(width, height, 24);
    const int32_t bstride = bitmapStride(width, 24);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* out = b.bits.data() + static_cast<size_t>(height - 1 - y) * bstride;
        for (int x = 0; x < width; ++x) {
            uint32_t px = row[x];
            // Premultiplied: over white, each channel gains 255 - alpha.
            uint32_t lift = alpha ? 255 - (px >> 24) : 0;
            // Red at alpha 128 is stored as red 128, green 0, blue 0; the lift of 127 makes it
            // 255, 127, 127. The minimum guards against channels larger than their alpha.
            out[3 * x] = static_cast<uint8_t>(std::min<uint32_t>(255, (px & 0xFF) + lift));
            out[3 * x + 1] = static_cast<uint8_t>(std::min<uint32_t>(255, ((px >> 8) & 0xFF) + lift));
            out[3 * x + 2] = static_cast<uint8_t>(std::min<uint32_t>(255, ((px >> 16) & 0xFF) + lift));
        }
    }
    cairo_surface_destroy(s);
    return b;
}

} // namespace gpi
