// The BMP reader.
#include "io/graphics/bmpimport.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "framework/windows/progressbox.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "io/graphics/importedbitmap.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"

namespace {

constexpr int32_t kNoCompression = 0;
constexpr int32_t kRle8 = 1;
constexpr int32_t kRle4 = 2;
constexpr int32_t kRle24 = 4;
// Pixels by colour masks (16 and 32 bits), with an alpha mask too; in the
// Windows headers 4 and 5 say the bits are a JPEG or PNG picture.
constexpr int32_t kBitfields = 3;
constexpr int32_t kAlphaBitfields = 6;
constexpr int32_t kJpeg = 4;
constexpr int32_t kPng = 5;
// Dots per inch when the resolution rounds to none.
constexpr int16_t kFallbackDpi = 92;
constexpr int32_t kMicronsPerInch = 25400;
// The largest side of an imported element, micrometres (about 500 m).
constexpr int64_t kMaxElementSide = int64_t{1} << 29;
// Bytes of compressed data read from the file at a time.
constexpr int32_t kChunkBytes = 1 << 16;

void reportUnsupported(BitmapReader* r, const char* text) {
    showMessage(ids::grapheditor::bitmapUnsupported, 1, text);
    r->error = bitmaperror::unsupported;
}

template <typename... Values>
void reportUnsupported(BitmapReader* r, const char* format, Values... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    reportUnsupported(r, static_cast<const char*>(text));
}

int16_t readExact(BitmapReader* r, void* out, int32_t n) {
    if (readBytes(r->stream, out, n)) return 1;
    r->error = bitmaperror::read;
    return 0;
}

// Rows the file holds, whatever their order.
int32_t rowCount(const BitmapInfoHeader& h) { return h.height < 0 ? -h.height : h.height; }
bool isTopDown(const BitmapInfoHeader& h) { return h.height < 0; }

// Bytes of one stored row of `bits` per pixel, padded to 4 bytes.
int64_t paddedRow(int64_t width, int32_t bits) { return (bits * width + 31) / 32 * 4; }

// One progress step every `rows` / 100 rows: false once the user cancelled.
struct RowProgress {
    ProgressBox* box;
    int32_t step;
    explicit RowProgress(BitmapReader* r, int32_t rows) : box(r->progress), step(std::max(rows / 100, 1)) {}
    bool update(BitmapReader* r, int32_t row) {
        if (!box || row % step != 0) return true;
        if (updateFileProgressBox(box)) return true;
        r->error = bitmaperror::cancelled;
        return false;
    }
};

// One colour of a pixel by its mask, scaled to 8 bits.
uint8_t maskedColour(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint64_t top = (uint64_t{mask} >> shift);
    if (top == 255) return static_cast<uint8_t>((pixel & mask) >> shift);
    const uint64_t value = (pixel & mask) >> shift;
    return static_cast<uint8_t>(std::min<uint64_t>((value * 255 + top / 2) / top, 255));
}

// The 16-bit or 32-bit row `in` as 24-bit pixels in `out`, by the header's
// colour masks (5-5-5 and 8-8-8 unless BI_BITFIELDS gives others).
void convertRow(const uint8_t* in, uint8_t* out, int32_t width, const BitmapInfoHeader& h) {
    for (int32_t x = 0; x < width; ++x, out += 3) {
        const uint32_t v = h.bitCount == 32 ? os::loadLe32(in + 4 * x) : os::loadLe16(in + 2 * x);
        out[0] = maskedColour(v, h.blueMask);
        out[1] = maskedColour(v, h.greenMask);
        out[2] = maskedColour(v, h.redMask);
    }
}

int16_t readUncompressed(BitmapReader* r, uint8_t* bits, const PixelImage& image) {
    const BitmapInfoHeader& h = r->info;
    const int32_t rows = image.height;
    const bool converted = h.bitCount != static_cast<int32_t>(image.bitsPerPixel);
    const auto fileRow = static_cast<int32_t>(paddedRow(h.width, h.bitCount));
    // The file must hold every row before anything is read: no partial picture.
    const int64_t left = getStreamBytesLeft(r->stream);
    if (left >= 0 && left < int64_t{fileRow} * rows) {
        r->error = bitmaperror::read;
        return 0;
    }
    std::vector<uint8_t> source;
    if (converted) source.resize(static_cast<size_t>(fileRow));
    RowProgress progress(r, rows);
    for (int32_t i = 0; i < rows; ++i) {
        // Rows are kept bottom-up, as every bitmap of the program; the file
        // holds them so unless its height is negative.
        const int32_t row = isTopDown(h) ? rows - 1 - i : i;
        uint8_t* target = bits + int64_t{row} * image.bytesPerRow;
        if (!readExact(r, converted ? source.data() : target, fileRow)) return 0;
        if (converted) convertRow(source.data(), target, h.width, h);
        if (!progress.update(r, i)) return 0;
    }
    return 1;
}

// The compressed bytes, read from the stream a chunk at a time.
struct ByteSource {
    BitmapReader* reader;
    std::vector<uint8_t> chunk;
    size_t pos = 0;
    bool next(uint8_t* out) {
        if (pos == chunk.size()) {
            int64_t left = getStreamBytesLeft(reader->stream);
            if (left <= 0) {
                reader->error = bitmaperror::read;
                return false;
            }
            chunk.resize(static_cast<size_t>(std::min<int64_t>(left, kChunkBytes)));
            if (!readExact(reader, chunk.data(), static_cast<int32_t>(chunk.size()))) return false;
            pos = 0;
        }
        *out = chunk[pos++];
        return true;
    }
    bool pair(uint8_t* a, uint8_t* b) { return next(a) && next(b); }
};

// The decoder's place in the picture: pixels are counted along the padded
// row, rows in file order.
struct RleCursor {
    BitmapReader* reader;
    uint8_t* bits;
    int32_t rowBytes;
    int32_t rows;
    int32_t pixelsPerRow; // of the padded row
    int32_t bitsPerPixel; // 4, 8 or 24
    int32_t x = 0;
    int32_t y = 0;

    int32_t bytesDone(int32_t pixels) const { return static_cast<int32_t>((int64_t{pixels} * bitsPerPixel + 7) / 8); }
    // A run of `n` pixels from here must stay inside the row and the picture.
    bool fits(int64_t n) {
        if (y < rows && x + n <= pixelsPerRow) return true;
        reportUnsupported(reader, "BMP cbLineWidth = %i cnt = %i", static_cast<int>(rowBytes),
                          static_cast<int>((int64_t{x} + n) * bitsPerPixel / 8));
        return false;
    }
    uint8_t* rowStart() const { return bits + int64_t{y} * rowBytes; }
    void putNibble(uint8_t v) {
        uint8_t& b = rowStart()[x / 2];
        b = static_cast<uint8_t>(x % 2 == 0 ? (b & 0x0F) | (v << 4) : (b & 0xF0) | (v & 0x0F));
        ++x;
    }
};

int16_t decodeRle(BitmapReader* r, uint8_t* bits, const PixelImage& image) {
    const int32_t bpp = image.bitsPerPixel;
    RleCursor c{r,  bits, image.bytesPerRow, image.height, static_cast<int32_t>(int64_t{image.bytesPerRow} * 8 / bpp),
                bpp};
    ByteSource in{r, {}, 0};
    RowProgress progress(r, image.height);
    int32_t lines = 0;
    uint8_t count = 0, value = 0;
    for (;;) {
        if (!in.pair(&count, &value)) return 0;
        if (count > 0) {
            if (!c.fits(count)) return 0;
            if (bpp == 8) {
                std::memset(c.rowStart() + c.x, value, count);
                c.x += count;
            } else if (bpp == 4) {
                for (int32_t i = 0; i < count; ++i)
                    c.putNibble(static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F));
            } else {
                uint8_t g = 0, red = 0;
                if (!in.pair(&g, &red)) return 0;
                for (int32_t i = 0; i < count; ++i, ++c.x) {
                    uint8_t* p = c.rowStart() + 3 * c.x;
                    p[0] = value;
                    p[1] = g;
                    p[2] = red;
                }
            }
            continue;
        }
        if (value == 0) { // end of line: what the line left out stays index 0
            if (!progress.update(r, lines++)) return 0;
            c.x = 0;
            if (c.y < c.rows) ++c.y;
            continue;
        }
        if (value == 1) return 1; // end of the picture
        if (value == 2) {         // a delta: the pixels passed over stay index 0
            uint8_t dx = 0, dy = 0;
            if (!in.pair(&dx, &dy)) return 0;
            c.x += dx;
            c.y += dy;
            if (c.y > c.rows || c.x > c.pixelsPerRow || (c.y == c.rows && c.x > 0)) return c.fits(1) ? 1 : 0;
            continue;
        }
        // An absolute run of `value` pixels, padded to an even byte count.
        const int32_t n = value;
        if (!c.fits(n)) return 0;
        const int32_t bytes = bpp == 8 ? n : bpp == 4 ? (n + 1) / 2 : 3 * n;
        uint8_t run[3 * 255 + 1];
        for (int32_t i = 0; i < bytes + (bytes & 1); ++i)
            if (!in.next(&run[i])) return 0;
        if (bpp == 4) {
            for (int32_t i = 0; i < n; ++i)
                c.putNibble(static_cast<uint8_t>(i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 0x0F));
        } else {
            std::memcpy(c.rowStart() + c.bytesDone(c.x), run, static_cast<size_t>(bytes));
            c.x += n;
        }
    }
}

// Walks the codes of an RLE stream without drawing them: true when the
// stream reaches its end-of-picture code (or a delta past the picture)
// inside the file, so that a cut stream is refused before the picture is
// allocated. The stream is left where it was.
bool rleStreamReachesItsEnd(BitmapReader* r, int32_t bitsPerPixel) {
    const int64_t start = tellStream(r->stream);
    if (start < 0) return false;
    ByteSource in{r, {}, 0};
    bool ended = false;
    uint8_t count = 0, value = 0, skip = 0;
    while (!ended && in.pair(&count, &value)) {
        if (count > 0) {
            if (bitsPerPixel == 24 && !in.pair(&skip, &skip)) break;
            continue;
        }
        if (value == 0) continue;
        if (value == 1) ended = true;
        if (value <= 2) {
            if (value == 2 && !in.pair(&skip, &skip)) break;
            continue;
        }
        const int32_t bytes = bitsPerPixel == 8 ? value : bitsPerPixel == 4 ? (value + 1) / 2 : 3 * value;
        bool whole = true;
        for (int32_t i = 0; whole && i < bytes + (bytes & 1); ++i) whole = in.next(&skip);
        if (!whole) break;
    }
    if (!seekStream(r->stream, 0, static_cast<int32_t>(start))) return false;
    if (ended) r->error = bitmaperror::none;
    return ended;
}

// Whether the file can hold the bits the header declares: every row of an
// uncompressed picture, an RLE stream up to its end. Checked before the
// picture is allocated, so that a small file never costs the memory and
// time of a large picture it does not hold.
bool checkFileHoldsBits(BitmapReader* r, const PixelImage& image) {
    const BitmapInfoHeader& h = r->info;
    const int32_t compression = h.compression;
    if (compression == kRle8 || compression == kRle4 || compression == kRle24) {
        if (rleStreamReachesItsEnd(r, image.bitsPerPixel)) return true;
        r->error = bitmaperror::read;
        return false;
    }
    const int64_t left = getStreamBytesLeft(r->stream);
    if (left < 0 || left >= paddedRow(h.width, h.bitCount) * image.height) return true;
    r->error = bitmaperror::read;
    return false;
}

// Reverses the order of the rows in place; false without scratch memory.
bool flipRows(uint8_t* bits, int32_t rows, int32_t rowBytes) {
    auto* scratch = static_cast<uint8_t*>(allocMem(rowBytes));
    if (!scratch) return false;
    for (int32_t i = 0, j = rows - 1; i < j; ++i, --j) {
        uint8_t* a = bits + int64_t{i} * rowBytes;
        uint8_t* b = bits + int64_t{j} * rowBytes;
        std::memcpy(scratch, a, static_cast<size_t>(rowBytes));
        std::memcpy(a, b, static_cast<size_t>(rowBytes));
        std::memcpy(b, scratch, static_cast<size_t>(rowBytes));
    }
    freeMem(scratch);
    return true;
}

int16_t dotsPerInch(int32_t pelsPerMeter) {
    const double ppm = pelsPerMeter > 0 ? pelsPerMeter : kCoreHeaderPelsPerMeter;
    const double dpi = std::round(ppm * 2.54 / 100);
    if (dpi < 1) return kFallbackDpi;
    return static_cast<int16_t>(std::min(dpi, 32767.0));
}

int16_t readFileHeaders(BitmapReader* r) {
    uint8_t type[2];
    if (!readExact(r, type, 2)) {
        r->error = bitmaperror::none; // too short to be a bitmap file
        return 0;
    }
    const uint16_t word = os::loadLe16(type);
    if (word != kBmpTypeBitmap && word != kBmpTypeArray) return 0;
    if (word == kBmpTypeArray) {
        // Only the first bitmap of an array: skip the array header and the
        // type word of its file header.
        uint8_t array[kBmpArrayHeaderSize + 2];
        if (!readExact(r, array, sizeof array)) return 0;
    }
    uint8_t rest[kBmpFileHeaderSize - 2 + 4];
    if (!readExact(r, rest, sizeof rest)) return 0;
    uint8_t header[kBmpFileHeaderSize] = {'B', 'M'};
    std::memcpy(header + 2, rest, kBmpFileHeaderSize - 2);
    const uint32_t offset = loadBitmapBitsOffset(std::span<const uint8_t, kBmpFileHeaderSize>(header));
    const auto size = static_cast<int32_t>(os::loadLe32(rest + kBmpFileHeaderSize - 2));
    if (!readBitmapInfoHeader(r, size)) {
        r->error = bitmaperror::read;
        return 0;
    }
    // The offset counts from the start of the file, in arrays too.
    const int64_t base = r->start;
    if (base + offset > INT32_MAX) {
        r->error = bitmaperror::read;
        return 0;
    }
    if (!seekStream(r->stream, 0, static_cast<int32_t>(base + offset))) return 0;
    return 1;
}

} // namespace

int16_t readBitmapInfoHeader(BitmapReader* r, int32_t size) {
    const int32_t fieldBytes = bitmapInfoFieldBytes(size);
    if (fieldBytes < 0) return 0;
    uint8_t fields[kBmpMaxInfoSize];
    if (!readExact(r, fields, fieldBytes)) return 0;
    loadBitmapInfoHeader(std::span<const uint8_t>(fields, static_cast<size_t>(fieldBytes)), size, &r->info);
    // After the 40-byte header the masks of BI_BITFIELDS follow it (red,
    // green, blue, and alpha for the alpha kind).
    const int32_t compression = r->info.compression;
    const int32_t depth = r->info.bitCount;
    if (size == 40 && (compression == kBitfields || compression == kAlphaBitfields) && (depth == 16 || depth == 32)) {
        uint8_t masks[16];
        if (!readExact(r, masks, compression == kBitfields ? 12 : 16)) return 0;
        r->info.redMask = os::loadLe32(masks);
        r->info.greenMask = os::loadLe32(masks + 4);
        r->info.blueMask = os::loadLe32(masks + 8);
    }
    std::fill(std::begin(r->palette), std::end(r->palette), 0);
    const int32_t bits = r->info.bitCount;
    if (bits < 1 || bits > 8) return 1;
    // 2^bits entries whatever the number of colours used says.
    const int32_t entries = 1 << bits;
    const int32_t entryBytes = bitmapPaletteEntryBytes(size);
    uint8_t bytes[256 * 4];
    if (!readExact(r, bytes, entries * entryBytes)) return 0;
    for (int32_t i = 0; i < entries; ++i) {
        const uint8_t* e = bytes + i * entryBytes;
        r->palette[i] = static_cast<int32_t>(e[0] | (e[1] << 8) | (e[2] << 16));
    }
    return 1;
}

int16_t describeBitmap(BitmapReader* r, PixelImage* image) {
    const BitmapInfoHeader& h = r->info;
    const int32_t bits = h.bitCount;
    // A JPEG or PNG picture inside the file (Windows headers; an OS/2
    // header's 4 is RLE24 and is for 24 bits only).
    if (h.size != 64 && ((h.compression == kJpeg && bits != 24) || h.compression == kPng)) {
        reportUnsupported(r, h.compression == kPng ? "BMP with embedded PNG is not supported"
                                                   : "BMP with embedded JPEG is not supported");
        return 0;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        reportUnsupported(r, "BMP unsupported bit count = %i\n", static_cast<int>(bits));
        return 0;
    }
    const bool masked = (h.compression == kBitfields || h.compression == kAlphaBitfields) && h.size != 64;
    const bool compressionFits = h.compression == kNoCompression || (h.compression == kRle8 && bits == 8) ||
                                 (h.compression == kRle4 && bits == 4) || (h.compression == kRle24 && bits == 24) ||
                                 (masked && (bits == 16 || bits == 32));
    if (!compressionFits) {
        reportUnsupported(r, "BMP unsupported compression = %i\n", static_cast<int>(h.compression));
        return 0;
    }
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) {
        r->error = bitmaperror::read;
        return 0;
    }
    if (!masked && (bits == 16 || bits == 32)) {
        // Without BI_BITFIELDS: 5-5-5 and 8-8-8.
        r->info.redMask = bits == 16 ? 0x7C00 : 0xFF0000;
        r->info.greenMask = bits == 16 ? 0x03E0 : 0x00FF00;
        r->info.blueMask = bits == 16 ? 0x001F : 0x0000FF;
    }
    if (masked && (h.redMask | h.greenMask | h.blueMask) == 0) {
        reportUnsupported(r, "BMP with colour masks of no colour");
        return 0;
    }
    const int32_t depth = bits > 8 ? 24 : bits;
    const int64_t rowBytes = paddedRow(h.width, depth);
    const int32_t rows = rowCount(h);
    const int16_t dpi = dotsPerInch(h.xPelsPerMeter);
    const int64_t sideW = (int64_t{h.width} * kMicronsPerInch + dpi / 2) / dpi;
    const int64_t sideH = (int64_t{rows} * kMicronsPerInch + dpi / 2) / dpi;
    if (rowBytes > r->maxPixelBytes || rows > r->maxPixelBytes / rowBytes || paddedRow(h.width, bits) > INT32_MAX ||
        sideW > kMaxElementSide || sideH > kMaxElementSide) {
        reportUnsupported(r, "BMP %i x %i pixels is too large\n", static_cast<int>(h.width), static_cast<int>(rows));
        return 0;
    }
    *image = PixelImage{};
    image->version = kImageVersion;
    image->encoding = 0;
    image->bitsPerPixel = static_cast<uint16_t>(depth);
    image->resolution = dpi;
    image->bytesPerRow = static_cast<int32_t>(rowBytes);
    image->width = h.width;
    image->height = rows;
    return 1;
}

int16_t readBitmapBits(BitmapReader* r, uint8_t* bits, PixelImage* image) {
    const int32_t compression = r->info.compression;
    if (compression == kNoCompression || ((compression == kBitfields || compression == kAlphaBitfields) &&
                                          (r->info.bitCount == 16 || r->info.bitCount == 32)))
        return readUncompressed(r, bits, *image);
    if (compression != kRle8 && compression != kRle4 && compression != kRle24) {
        reportUnsupported(r, "BMP unsupported compression = %i\n", static_cast<int>(compression));
        return 0;
    }
    if (!decodeRle(r, bits, *image)) return 0;
    // Decoded in file order, which is the program's (bottom row first) unless
    // the height is negative.
    if (!isTopDown(r->info) || flipRows(bits, image->height, image->bytesPerRow)) return 1;
    showMessage(ids::graph::outOfMemory, 1);
    r->error = bitmaperror::unsupported;
    return 0;
}

PixelImage* readBitmap(BitmapReader* r) {
    r->error = bitmaperror::none;
    if (!readFileHeaders(r)) return nullptr;
    return readBitmapPicture(r);
}

PixelImage* readBitmapPicture(BitmapReader* r) {
    PixelImage described{};
    if (!describeBitmap(r, &described) || !checkFileHoldsBits(r, described)) return nullptr;
    auto* image = static_cast<PixelImage*>(allocMem(sizeof(PixelImage)));
    if (!image) {
        r->error = bitmaperror::memory;
        return nullptr;
    }
    *image = described;
    const int64_t dataBytes = int64_t{image->bytesPerRow} * image->height;
    if (image->bitsPerPixel <= 8) {
        const int32_t entries = 1 << image->bitsPerPixel;
        image->palette = static_cast<int32_t*>(allocMem(entries * 4));
        image->paletteBytes = static_cast<uint16_t>(entries * 4);
        if (image->palette) std::memcpy(image->palette, r->palette, static_cast<size_t>(entries) * 4);
    }
    image->data = static_cast<uint8_t*>(allocMem(static_cast<int32_t>(dataBytes)));
    image->dataBytes = static_cast<int32_t>(dataBytes);
    if ((image->bitsPerPixel <= 8 && !image->palette) || !image->data) {
        r->error = bitmaperror::memory;
        freeImageData(image);
        freeMem(image);
        return nullptr;
    }
    std::memset(image->data, 0, static_cast<size_t>(dataBytes));
    if (!readBitmapBits(r, image->data, image)) {
        freeImageData(image);
        freeMem(image);
        return nullptr;
    }
    return image;
}

int16_t importBitmapFile(GraphDocument* d, StreamFile* stream, const char* path, int16_t flags) {
    BitmapReader reader;
    reader.stream = stream;
    reader.start = tellStream(stream);
    if (reader.start < 0) return -1;
    const bool withBox = path && path[0] && !(flags & 4);
    if (withBox) reader.progress = openFileProgressBox(nullptr, stream, path, 0);
    PixelImage* image = readBitmap(&reader);
    if (withBox) closeProgressBox(reader.progress);
    if (!image) {
        switch (reader.error) {
            case bitmaperror::read: return -1;
            case bitmaperror::memory: showMessage(ids::graph::outOfMemory, 1); return -2;
            case bitmaperror::unsupported:
            case bitmaperror::cancelled: return -2;
            default: return 0;
        }
    }
    const Rect placement{0, 0, pictureLength(image->width, image->resolution),
                         pictureLength(image->height, image->resolution)};
    if (!addPictureElement(d, image, placement, 0)) {
        showMessage(ids::graph::outOfMemory, 1);
        return -2;
    }
    return 1;
}
