// The bitmap record of the program and the software operations that drawing
// needs: run-length unpacking, resampling and rotation by quarter turns.
#pragma once
#include <cstdint>

inline constexpr uint16_t kImageVersion = 101;

// One bitmap. The record owns `palette` and `data`; copies made by the
// operations below own only the `data` they allocate (see each function).
struct PixelImage {
    uint16_t version;      // 101; images below 100 are not drawn
    int16_t encoding;      // 0 or 255 raw rows, 1 run-length data
    uint16_t bitsPerPixel; // 1, 4, 8, 16 or 24
    int16_t resolution;    // dots per inch
    int32_t bytesPerRow;   // stride of unpacked rows, a multiple of 4
    int32_t width;
    int32_t height;
    int32_t* palette;
    uint16_t paletteBytes;
    uint8_t* data;
    int32_t dataBytes;
};

// The most raw bytes that `dataBytes` bytes of run-length data can describe:
// every pair a count of 63 and its byte, a last odd byte one data byte.
int64_t maxRunLengthBytes(int64_t dataBytes);
// The largest unpacked image the program builds from run-length data (rows x
// stride), so that a damaged record cannot make it allocate gigabytes.
inline constexpr int64_t kMaxUnpackedImageBytes = int64_t{1} << 28;

// 1 when the record describes rows that its data really holds (a supported
// depth, positive size, a stride wide enough for the width and, for raw rows,
// data for every row; run-length data able to describe every row, within
// kMaxUnpackedImageBytes).
int16_t isImageUsable(const PixelImage& image);

// Copies the source's fields into `dest` and unpacks its run-length data into
// new raw rows (height x bytesPerRow bytes, allocMem; dest owns them, the
// palette stays the source's). 1, or 0 on lack of memory or a bad size (rows
// that the data cannot describe, or more than kMaxUnpackedImageBytes).
int16_t unpackImage(PixelImage* dest, const PixelImage* src);

// Resamples the source to newWidth x newHeight into dest, whose bytesPerRow
// and data (room for max(source height, newHeight) rows) the caller sets.
// 1, or 0 on lack of memory.
int16_t scaleImage(PixelImage* dest, const PixelImage* src, int32_t newWidth, int32_t newHeight);

// A copy rotated by 900, 1800 or 2700 tenths of a degree; other angles copy
// the record unchanged. Rotations by 900 and 2700 give dest a new data block
// (allocMem) and set its stride, size, width and height; 1800 reverses in
// place when dest and src share their data, else allocates dest's data when
// it has none. 1, or 0 on lack of memory.
int16_t rotateImage(PixelImage* dest, const PixelImage* src, int16_t angle);

// Bresenham mask of n source steps onto m target steps, most significant bit first.
void makeStepMask(int32_t n, int32_t m, uint8_t* mask);
