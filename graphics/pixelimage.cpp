// Run-length unpacking, resampling by step masks and quarter-turn rotation of
// pixel images.
#include "graphics/pixelimage.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/base/memory.h"

namespace {

// Reads and writes pixels through getPixel and setPixel, so the resampling and rotation loops need
// not know how a depth is packed. Run-length data has to go through unpackImage first, because
// scaling and turning index src->data as raw rows. Scaling builds one step mask per axis and
// applies the column mask, then the row mask. A turn by 900 fills a new block, a turn by 1800
// reverses rows and pixels, and 2700 does both in sequence. These loops take depth, stride and
// size as given; isImageUsable is where they are tested.
bool isPixelImageSupportedDepth(uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24;
}

// Whole bytes that the pixels of one row occupy, without padding: 10 pixels of 1 bit give (10 + 7)
// / 8 = 2.
int64_t minimumStride(const PixelImage& image) { return (int64_t{image.width} * image.bitsPerPixel + 7) / 8; }

// Rounds a row up to whole 32-bit words: 33 bits become 2 words, so 8 bytes.
int32_t paddedPixelImageStride(int64_t bits) { return static_cast<int32_t>(((bits + 31) / 32) * 4); }

// Below 8 bits the leftmost pixel sits in the highest bits: column 10 at 1 bit is byte 1, shifted
// right by 5. At 16 and 24 bits the lowest byte comes first. Any other depth falls into the 24-bit
// case.
uint32_t getPixel(const uint8_t* row, int32_t col, uint16_t bits) {
    switch (bits) {
        case 1: return (row[col >> 3] >> (7 - (col & 7))) & 1;
        case 4: return (col & 1) ? (row[col >> 1] & 0x0F) : (row[col >> 1] >> 4);
        case 8: return row[col];
        case 16: return row[2 * col] | (row[2 * col + 1] << 8);
        default: {
            const uint8_t* p = row + 3 * col;
            return p[0] | (p[1] << 8) | (uint32_t{p[2]} << 16);
        }
    }
}

// Mirrors the layout of getPixel. At 1 and 4 bits it rewrites only its own part of the byte, so
// neighbouring pixels survive.
void setPixel(uint8_t* row, int32_t col, uint16_t bits, uint32_t v) {
    switch (bits) {
        case 1: {
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (col & 7));
            row[col >> 3] = static_cast<uint8_t>(v ? (row[col >> 3] | bit) : (row[col >> 3] & ~bit));
            break;
        }
        case 4:
            if (col & 1)
                row[col >> 1] = static_cast<uint8_t>((row[col >> 1] & 0xF0) | (v & 0x0F));
            else
                row[col >> 1] = static_cast<uint8_t>((row[col >> 1] & 0x0F) | ((v & 0x0F) << 4));
            break;
        case 8: row[col] = static_cast<uint8_t>(v); break;
        case 16:
            row[2 * col] = static_cast<uint8_t>(v);
            row[2 * col + 1] = static_cast<uint8_t>(v >> 8);
            break;
        default:
            row[3 * col] = static_cast<uint8_t>(v);
            row[3 * col + 1] = static_cast<uint8_t>(v >> 8);
            row[3 * col + 2] = static_cast<uint8_t>(v >> 16);
            break;
    }
}

bool maskBit(const uint8_t* mask, int32_t i) { return (mask[i >> 3] >> (7 - (i & 7))) & 1; }

std::vector<uint8_t> buildMask(int32_t n, int32_t m) {
    std::vector<uint8_t> mask((std::max(n, m) + 31) / 8 + 1, 0);
    makeStepMask(n, m, mask.data());
    return mask;
}

// Copies source columns into target columns of one row.
void resampleRow(const uint8_t* src, uint8_t* dst, int32_t n, int32_t m, uint16_t bits, const uint8_t* mask) {
    // Enlarging runs from the right end: each target pixel takes source pixel k, and a set bit
    // moves k one to the left. With n = 2, m = 5 the mask is 01010 and the targets read sources 0
    // 0 0 1 1. The test k > 0 keeps the last set bit from stepping before the row.
    if (n < m) {
        int32_t k = n - 1;
        for (int32_t t = m - 1; t >= 0; --t) {
            setPixel(dst, t, bits, getPixel(src, k, bits));
            if (maskBit(mask, t) && k > 0) --k;
        }
        return;
    }
    // Shrinking keeps the source pixels whose bit is set and packs them to the left.
    int32_t t = 0;
    for (int32_t j = 0; j < n && t < m; ++j)
        if (maskBit(mask, j)) setPixel(dst, t++, bits, getPixel(src, j, bits));
}

// Resamples rows of `image` in place from n rows to m rows.
void resampleRowsInPlace(uint8_t* data, int32_t stride, int32_t n, int32_t m, const uint8_t* mask) {
    // Going from the last row backwards matters here, since source and target share the block: k
    // never exceeds t, so a row is overwritten only after its last use as a source.
    if (n < m) {
        int32_t k = n - 1;
        for (int32_t t = m - 1; t >= 0; --t) {
            if (t != k) std::memmove(data + int64_t{t} * stride, data + int64_t{k} * stride, stride);
            if (maskBit(mask, t) && k > 0) --k;
        }
        return;
    }
    // Shrinking moves rows towards the start, where t never passes j, so the forward order is the
    // one that keeps unread rows intact.
    int32_t t = 0;
    for (int32_t j = 0; j < n && t < m; ++j) {
        if (!maskBit(mask, j)) continue;
        if (t != j) std::memmove(data + int64_t{t} * stride, data + int64_t{j} * stride, stride);
        ++t;
    }
}

// A half turn in place: rows swap top to bottom, then each row is mirrored. The vector may throw
// std::bad_alloc, which rotateImage catches.
void reverseRowsAndPixels(PixelImage* image) {
    const int32_t stride = image->bytesPerRow;
    std::vector<uint8_t> swap(stride);
    for (int32_t top = 0, bottom = image->height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = image->data + int64_t{top} * stride;
        uint8_t* b = image->data + int64_t{bottom} * stride;
        std::memcpy(swap.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, swap.data(), stride);
    }
    for (int32_t r = 0; r < image->height; ++r) {
        uint8_t* row = image->data + int64_t{r} * stride;
        // Swaps by pixel, not by byte, because pixels can share a byte and the padding must stay
        // at the end of the row.
        for (int32_t i = 0, j = image->width - 1; i < j; ++i, --j) {
            const uint32_t pi = getPixel(row, i, image->bitsPerPixel);
            setPixel(row, i, image->bitsPerPixel, getPixel(row, j, image->bitsPerPixel));
            setPixel(row, j, image->bitsPerPixel, pi);
        }
    }
}

// Source pixel (column j, row i) lands in row width - 1 - j, column i; in a 3 x 2 image the last
// pixel of row 0 becomes the first pixel of the result. Leaves dest->bitsPerPixel alone, so it
// must already match the source before reverseRowsAndPixels uses it.
int16_t rotateQuarter(PixelImage* dest, const PixelImage* src) {
    const int32_t stride = paddedPixelImageStride(int64_t{src->bitsPerPixel} * src->height);
    const int64_t size = int64_t{stride} * src->width;
    // The size is computed in 64 bits and tested before the cast to the 32-bit argument of
    // allocMem.
    if (size <= 0 || size > INT32_MAX) return 0;
    auto* data = static_cast<uint8_t*>(allocMem(static_cast<int32_t>(size)));
    if (!data) return 0;
    for (int32_t i = 0; i < src->height; ++i) {
        const uint8_t* row = src->data + int64_t{i} * src->bytesPerRow;
        for (int32_t j = 0; j < src->width; ++j)
            setPixel(data + int64_t{src->width - 1 - j} * stride, i, src->bitsPerPixel,
                     getPixel(row, j, src->bitsPerPixel));
    }
    dest->bytesPerRow = stride;
    dest->dataBytes = static_cast<int32_t>(size);
    dest->width = src->height;
    dest->height = src->width;
    dest->data = data;
    return 1;
}

} // namespace

int64_t maxRunLengthBytes(int64_t dataBytes) {
    if (dataBytes <= 0) return 0;
    // Five bytes, for example, give 2 * 63 + 1 = 127.
    return dataBytes / 2 * 63 + dataBytes % 2;
}

int16_t isImageUsable(const PixelImage& image) {
    if (!isPixelImageSupportedDepth(image.bitsPerPixel)) return 0;
    if (image.width <= 0 || image.height <= 0 || image.bytesPerRow <= 0 || !image.data) return 0;
    if (image.bytesPerRow < minimumStride(image)) return 0;
    const int64_t rows = int64_t{image.bytesPerRow} * image.height;
    // Only encoding 1 is measured by what it could expand to; every other value is treated as raw
    // rows that must be present in full.
    if (image.encoding == 1)
        return image.dataBytes > 0 && rows <= maxRunLengthBytes(image.dataBytes) && rows <= kMaxUnpackedImageBytes;
    return rows <= image.dataBytes;
}

// Sets exactly min(n, m) of the max(n, m) bits, spread evenly; equal sizes set them all. The
// result is the same with n and m exchanged, and the resamplers choose the direction. For n = 4, m
// = 2: a = 4 and d runs 0, 4, 0, 4, which gives 1010.
void makeStepMask(int32_t n, int32_t m, uint8_t* mask) {
    const int32_t count = std::max(n, m);
    const int64_t a = 2 * std::abs(int64_t{n} - m);
    int64_t d = a - count;
    // The loop only sets bits, so old contents must go first. The caller's buffer needs (count +
    // 31) / 8 bytes, which buildMask exceeds by one.
    std::memset(mask, 0, (count + 31) / 8);
    for (int32_t i = 0; i < count; ++i) {
        if (d <= 0)
            mask[i >> 3] = static_cast<uint8_t>(mask[i >> 3] | (0x80 >> (i & 7)));
        else
            d -= 2 * int64_t{count};
        d += a;
    }
}

int16_t unpackImage(PixelImage* dest, const PixelImage* src) {
    const int64_t size = int64_t{src->height} * src->bytesPerRow;
    if (size <= 0 || !src->data || src->dataBytes <= 0) return 0;
    if (size > maxRunLengthBytes(src->dataBytes) || size > kMaxUnpackedImageBytes) return 0;
    auto* out = static_cast<uint8_t*>(allocMem(static_cast<int32_t>(size)));
    if (!out) return 0;
    int64_t o = 0;
    for (int32_t i = 0; i < src->dataBytes && o < size; ++i) {
        const uint8_t b = src->data[i];
        // Values below 192 stand for themselves. From 192 up, the low six bits are a count for the
        // byte that follows: 0xC5 0x41 writes 0x41 five times. A data byte of 192 or more
        // therefore has to be stored as a pair.
        if (b < 192) {
            out[o++] = b;
            continue;
        }
        // A count byte at the very end has no value to repeat, so decoding stops.
        if (i + 1 >= src->dataBytes) break;
        int32_t repeat = b & 0x3F;
        if (repeat == 0) repeat = 1;
        const uint8_t v = src->data[++i];
        while (repeat-- > 0 && o < size) out[o++] = v;
    }
    *dest = *src;
    // The record was copied from the source, so the fields that describe the packed data are
    // replaced; dest is untouched on the failure paths above.
    dest->encoding = 0;
    dest->data = out;
    dest->dataBytes = static_cast<int32_t>(size);
    return 1;
}

int16_t scaleImage(PixelImage* dest, const PixelImage* src, int32_t newWidth, int32_t newHeight) {
    try {
        // The first pass writes src->height rows of the new width into dest; the second then
        // changes the number of rows within dest.
        const std::vector<uint8_t> columns = buildMask(src->width, newWidth);
        for (int32_t r = 0; r < src->height; ++r)
            resampleRow(src->data + int64_t{r} * src->bytesPerRow, dest->data + int64_t{r} * dest->bytesPerRow,
                        src->width, newWidth, src->bitsPerPixel, columns.data());
    } catch (const std::bad_alloc&) {
        dest->height = newHeight;
        return 0;
    }
    try {
        const std::vector<uint8_t> rows = buildMask(src->height, newHeight);
        resampleRowsInPlace(dest->data, dest->bytesPerRow, src->height, newHeight, rows.data());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    dest->width = newWidth;
    dest->height = newHeight;
    return 1;
}

int16_t rotateImage(PixelImage* dest, const PixelImage* src, int16_t angle) {
    try {
        if (angle == 900) return rotateQuarter(dest, src);
        if (angle == 2700) {
            if (!rotateQuarter(dest, src)) return 0;
            // A quarter turn followed by a half turn makes three quarters.
            reverseRowsAndPixels(dest);
            return 1;
        }
        if (angle == 1800) {
            // With shared data the reversal changes the source's pixels as well. Otherwise they
            // are copied first, and a block supplied by the caller must hold bytesPerRow * height
            // bytes of the source.
            if (dest->data != src->data) {
                const int64_t size = int64_t{src->bytesPerRow} * src->height;
                if (!dest->data) {
                    dest->data = static_cast<uint8_t*>(allocMem(static_cast<int32_t>(size)));
                    if (!dest->data) return 0;
                    dest->dataBytes = static_cast<int32_t>(size);
                }
                std::memcpy(dest->data, src->data, size);
                dest->bytesPerRow = src->bytesPerRow;
                dest->width = src->width;
                dest->height = src->height;
            }
            reverseRowsAndPixels(dest);
            return 1;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    *dest = *src;
    return 1;
}
