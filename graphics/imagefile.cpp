// Reading and writing image records, field by field.
#include "graphics/imagefile.h"

#include "framework/base/memory.h"

namespace {

// Image records are read and written as a size, a version, the header fields, the palette and the
// pixel data. Versions up to 100 have a shorter header without a width, later ones the layout that
// writeImage also produces. The readers throw on a failed read, a bad header, lack of memory or
// too many pixels, and readImageWithin turns each case into a stream status and releases the
// partial image. Both layouts pass the pixel budget and the header checks before palette or data
// are allocated.
constexpr StreamStatus kOutOfMemoryStatus = 1;

// Raised inside the reader; the entry releases what was built.
struct ImageFormatError {};
struct ImageMemoryError {};
struct ImageSizeError {};

int16_t read16(StreamFile* s) {
    int16_t v = 0;
    if (!readInt16(s, &v)) throw ImageFormatError{};
    return v;
}

int32_t read32(StreamFile* s) {
    int32_t v = 0;
    if (!readInt32(s, &v)) throw ImageFormatError{};
    return v;
}

// Bytes from the current position to the end of the file.
int64_t bytesLeft(StreamFile* s) {
    const int64_t left = getStreamBytesLeft(s);
    if (left < 0) throw ImageFormatError{};
    return left;
}

bool isSupportedDepth(uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24; }

void checkHeader(const PixelImage& im) {
    if (!isSupportedDepth(im.bitsPerPixel) || im.width < 0 || im.height < 0 || im.bytesPerRow < 0 || im.dataBytes < 0)
        throw ImageFormatError{};
    // The pixels of a row must fit its stride: 10 pixels of 1 bit need (10 + 7) / 8 = 2 bytes. The
    // product is taken in 64 bits, as a damaged width may be huge.
    if ((int64_t{im.width} * im.bitsPerPixel + 7) / 8 > im.bytesPerRow) throw ImageFormatError{};
    if (im.paletteBytes % 4 != 0) throw ImageFormatError{};
    // A palette entry takes 4 bytes, so a 4-bit image may have at most 4 * 16 = 64 bytes of
    // palette.
    if (im.bitsPerPixel <= 8 && im.paletteBytes > 4 * (1 << im.bitsPerPixel)) throw ImageFormatError{};
    const int64_t rows = int64_t{im.bytesPerRow} * im.height;
    if (im.encoding != 1 && rows > im.dataBytes) throw ImageFormatError{};
    // Run-length rows are unpacked into height x stride bytes: no more than the
    // data can describe, and no more than a sane image.
    if (im.encoding == 1 && (rows > maxRunLengthBytes(im.dataBytes) || rows > kMaxUnpackedImageBytes))
        throw ImageFormatError{};
}

void readBody(StreamFile* s, PixelImage* im) {
    // Compared before allocating, so a damaged size cannot ask for more memory than the file has
    // bytes left.
    if (int64_t{im->paletteBytes} + im->dataBytes > bytesLeft(s)) throw ImageFormatError{};
    if (im->paletteBytes > 0) {
        // The block goes straight into the record, where the entry's cleanup finds it if a later
        // read throws.
        im->palette = static_cast<int32_t*>(allocMem(im->paletteBytes));
        if (!im->palette) throw ImageMemoryError{};
        for (int i = 0; i < im->paletteBytes / 4; ++i) im->palette[i] = read32(s);
    }
    if (im->dataBytes > 0) {
        im->data = static_cast<uint8_t*>(allocMem(im->dataBytes));
        if (!im->data) throw ImageMemoryError{};
        if (!readBytes(s, im->data, im->dataBytes)) throw ImageFormatError{};
    }
}

// The pixels a header declares, within the budget.
void checkPixels(const PixelImage& im, int64_t maxPixels) {
    if (int64_t{im.width} * im.height > maxPixels) throw ImageSizeError{};
}

void readCurrent(StreamFile* s, PixelImage* im, int32_t dataBytes, uint16_t version, int64_t maxPixels) {
    im->version = version;
    im->dataBytes = dataBytes;
    im->encoding = read16(s);
    im->bitsPerPixel = static_cast<uint16_t>(read16(s));
    im->resolution = read16(s);
    im->bytesPerRow = read32(s);
    im->width = read32(s);
    im->height = read32(s);
    im->paletteBytes = static_cast<uint16_t>(read16(s));
    // The budget comes first, so an image over it is reported as too large even when its header is
    // also inconsistent.
    checkPixels(*im, maxPixels);
    checkHeader(*im);
    readBody(s, im);
}

void readOlder(StreamFile* s, PixelImage* im, int32_t size, uint16_t version, int64_t maxPixels) {
    im->version = version;
    im->encoding = read16(s);
    // Read only to step over the field; the value is dropped.
    read16(s);
    im->bitsPerPixel = static_cast<uint16_t>(read16(s));
    im->resolution = read16(s);
    // The cast keeps large values positive: a row of 40000 bytes arrives as -25536 and becomes
    // 40000 again.
    im->bytesPerRow = static_cast<uint16_t>(read16(s));
    im->height = static_cast<uint16_t>(read16(s));
    im->paletteBytes = static_cast<uint16_t>(read16(s));
    // The width was never stored: it follows from the row size, for known depths only.
    if (!isSupportedDepth(im->bitsPerPixel)) throw ImageFormatError{};
    // Any padding counts as pixels here: a 4-byte row at 1 bit gives width 32. The depth check
    // above also rules out a division by zero.
    im->width = static_cast<int32_t>(int64_t{im->bytesPerRow} * 8 / im->bitsPerPixel);
    // The stored size counts the header and the palette; a damaged size may lie
    // anywhere in 32 bits, so the difference is taken in 64.
    const int64_t dataBytes = int64_t{size} - 16 - im->paletteBytes;
    // The 16 bytes are the eight 16-bit fields from the version to the palette size. A size of
    // 1000 with a 64-byte palette leaves 920 bytes of data; a size of 10 goes negative and is
    // refused.
    if (dataBytes < 0 || dataBytes > INT32_MAX) throw ImageFormatError{};
    im->dataBytes = static_cast<int32_t>(dataBytes);
    checkPixels(*im, maxPixels);
    checkHeader(*im);
    readBody(s, im);
}

} // namespace

void freeImageData(PixelImage* image) {
    freeMem(image->palette);
    freeMem(image->data);
    image->palette = nullptr;
    image->data = nullptr;
}

// No product of two int32 values reaches INT64_MAX, so this budget never refuses an image.
PixelImage* readImage(StreamFile* stream, PixelImage* image) { return readImageWithin(stream, image, INT64_MAX); }

// With a null `image` the record is allocated here and passes to the caller, who must free its
// blocks and the record itself. On failure such a record is freed again, while a caller's own
// record stays, with both pointers null.
PixelImage* readImageWithin(StreamFile* stream, PixelImage* image, int64_t maxPixels) {
    PixelImage* im = image;
    if (!im) {
        im = static_cast<PixelImage*>(allocMem(sizeof(PixelImage)));
        if (!im) {
            stream->status = kOutOfMemoryStatus;
            return nullptr;
        }
    }
    // Cleared before the first read, so the cleanup frees only blocks made in this call. Blocks
    // the record held on entry are not freed, so the caller must release them beforehand.
    im->palette = nullptr;
    im->data = nullptr;
    try {
        const int32_t size = read32(stream);
        const auto version = static_cast<uint16_t>(read16(stream));
        if (version <= 100)
            readOlder(stream, im, size, version, maxPixels);
        else
            readCurrent(stream, im, size, version, maxPixels);
        return im;
    } catch (const ImageMemoryError&) {
        stream->status = kOutOfMemoryStatus;
    } catch (const ImageFormatError&) {
        stream->status = kStreamReadFailed;
    } catch (const ImageSizeError&) {
        stream->status = kImageTooLarge;
    }
    freeImageData(im);
    if (!image) freeMem(im);
    return nullptr;
}

int16_t writeImage(StreamFile* stream, const PixelImage* image) {
    const bool hasData = image->data && image->dataBytes > 0;
    // The palette size written must equal the bytes that follow it, so it is 0 whenever no palette
    // is written, as for depths above 8 bits.
    const uint16_t paletteBytes = image->bitsPerPixel > 8 || !image->palette ? 0 : image->paletteBytes;
    // The leading size counts the pixel data alone, as readCurrent expects, unlike the older
    // layout, whose size includes header and palette. The chain stops at the first failed write.
    bool ok = writeInt32(stream, hasData ? image->dataBytes : 0) && writeInt16(stream, kImageVersion) &&
              writeInt16(stream, image->encoding) && writeInt16(stream, static_cast<int16_t>(image->bitsPerPixel)) &&
              writeInt16(stream, image->resolution) && writeInt32(stream, image->bytesPerRow) &&
              writeInt32(stream, image->width) && writeInt32(stream, image->height) &&
              writeInt16(stream, static_cast<int16_t>(paletteBytes));
    for (int i = 0; ok && i < paletteBytes / 4; ++i) ok = writeInt32(stream, image->palette[i]);
    if (ok && hasData) ok = writeBytes(stream, image->data, image->dataBytes);
    return ok ? 1 : 0;
}
