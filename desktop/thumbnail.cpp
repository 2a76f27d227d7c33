// Thumbnails from the preview chunk of graph files.
#include "desktop/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>

#include "framework/base/memory.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "graph/editor/graphfilepreview.h"
#include "graphics/imagefile.h"
#include "graphics/imagerows.h"
#include "graphics/pixelimage.h"
#include "platform/gpi/bitmappng.h"
#include "platform/os/file.h"

namespace {

constexpr double kLobes = 3.0;

double sinc(double x) {
    if (x == 0.0) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos(double x) {
    x = std::fabs(x);
    return x < kLobes ? sinc(x) * sinc(x / kLobes) : 0.0;
}

// One channel plane of float values in [0, 1], top row first.
struct Plane {
    int32_t width = 0, height = 0;
    std::vector<float> values; // width * height * 3
};

// Resamples along one axis: `count` source samples to `newCount`, at a step
// of `stride` floats between samples and `lines` lines of samples.
struct Contribution {
    int32_t start = 0;
    std::vector<double> weights;
};

std::vector<Contribution> contributions(int32_t count, int32_t newCount) {
    const double factor = double(newCount) / count;
    double scale = std::max(1.0 / factor, 1.0);
    const double support = scale * kLobes;
    scale = 1.0 / scale;
    std::vector<Contribution> out(newCount);
    for (int32_t x = 0; x < newCount; ++x) {
        const double centre = (x + 0.5) / factor + 1.0e-12;
        const auto start = static_cast<int32_t>(std::max(centre - support + 0.5, 0.0));
        const auto stop = static_cast<int32_t>(std::min(centre + support + 0.5, double(count)));
        Contribution& c = out[x];
        c.start = start;
        double density = 0;
        for (int32_t n = start; n < stop; ++n) {
            const double w = lanczos((n - centre + 0.5) * scale);
            c.weights.push_back(w);
            density += w;
        }
        if (density != 0.0 && density != 1.0)
            for (double& w : c.weights) w /= density;
    }
    return out;
}

Plane resampleColumns(const Plane& p, int32_t width) {
    Plane out{width, p.height, std::vector<float>(size_t(width) * p.height * 3)};
    const std::vector<Contribution> cs = contributions(p.width, width);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k) {
                double sum = 0;
                const Contribution& c = cs[x];
                for (size_t n = 0; n < c.weights.size(); ++n)
                    sum += c.weights[n] * p.values[(size_t(y) * p.width + c.start + n) * 3 + k];
                out.values[(size_t(y) * width + x) * 3 + k] = float(std::clamp(sum, 0.0, 1.0));
            }
    return out;
}

Plane resampleRows(const Plane& p, int32_t height) {
    Plane out{p.width, height, std::vector<float>(size_t(p.width) * height * 3)};
    const std::vector<Contribution> cs = contributions(p.height, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            for (int k = 0; k < 3; ++k) {
                double sum = 0;
                const Contribution& c = cs[y];
                for (size_t n = 0; n < c.weights.size(); ++n)
                    sum += c.weights[n] * p.values[((c.start + n) * p.width + x) * 3 + k];
                out.values[(size_t(y) * p.width + x) * 3 + k] = float(std::clamp(sum, 0.0, 1.0));
            }
    return out;
}

void releaseImage(PixelImage* image) {
    if (!image) return;
    freeImageData(image);
    freeMem(image);
}

// The planes' channels in the order of a 24-bit bitmap's bytes (blue, green,
// red): each colour of the image's palette, and for fewer than 8 bits a
// pixel the sum of the colours of every byte's pixels.
struct PixelColours {
    std::vector<float> palette;  // 3 per entry, all 2^depth entries
    std::vector<float> byteSums; // 3 per byte value
};

bool isThumbnailDepth(const PixelImage& image) {
    const uint16_t depth = image.bitsPerPixel;
    return depth == 24 || ((depth == 1 || depth == 4 || depth == 8) && image.palette);
}

PixelColours coloursOf(const PixelImage& image) {
    PixelColours c;
    const int32_t depth = image.bitsPerPixel;
    if (depth > 8) return c;
    const int32_t entries = 1 << depth, given = image.paletteBytes / 4;
    c.palette.assign(size_t(entries) * 3, 0.0f);
    for (int32_t i = 0; i < entries && i < given; ++i)
        for (int k = 0; k < 3; ++k)
            c.palette[size_t(i) * 3 + k] = float((uint32_t(image.palette[i]) >> (8 * k)) & 0xFF) / 255.0f;
    if (depth == 8) return c;
    c.byteSums.assign(256 * 3, 0.0f);
    for (int32_t b = 0; b < 256; ++b)
        for (int32_t p = 0; p < 8 / depth; ++p) {
            const int32_t index = (b >> (8 - depth * (p + 1))) & (entries - 1);
            for (int k = 0; k < 3; ++k) c.byteSums[size_t(b) * 3 + k] += c.palette[size_t(index) * 3 + k];
        }
    return c;
}

// Adds one pixel of a stored row to its cell.
void addPixel(const PixelImage& image, const PixelColours& colours, const uint8_t* row, int32_t x, float* cell) {
    const int32_t depth = image.bitsPerPixel;
    if (depth == 24) {
        for (int k = 0; k < 3; ++k) cell[k] += row[3 * x + k] / 255.0f;
        return;
    }
    const int32_t bit = x * depth;
    const int32_t index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
    const float* colour = colours.palette.data() + size_t(index) * 3;
    for (int k = 0; k < 3; ++k) cell[k] += colour[k];
}

// Adds one stored row to the plane's row `to`, `step` source columns a cell.
// Where a cell holds whole bytes of pixels, a byte at a time.
void addRow(const PixelImage& image, const PixelColours& colours, const uint8_t* row, int32_t step, float* to) {
    int32_t x = 0;
    const int32_t perByte = 8 / std::min<int32_t>(image.bitsPerPixel, 8);
    if (!colours.byteSums.empty() && step % perByte == 0)
        for (const int32_t bytes = image.width / perByte; x / perByte < bytes; x += perByte) {
            const float* sum = colours.byteSums.data() + size_t(row[x / perByte]) * 3;
            float* cell = to + size_t(x / step) * 3;
            for (int k = 0; k < 3; ++k) cell[k] += sum[k];
        }
    for (; x < image.width; ++x) addPixel(image, colours, row, x, to + size_t(x / step) * 3);
}

// The image averaged over cells of stepX x stepY pixels (the cells of the
// last column and row may be smaller), top row first, read one row at a
// time: the memory is that of the result.
bool averageCells(const PixelImage& image, int32_t stepX, int32_t stepY, Plane& out) {
    ImageRowReader rows;
    if (!startImageRows(&rows, &image)) return false;
    const PixelColours colours = coloursOf(image);
    out.width = (image.width + stepX - 1) / stepX;
    out.height = (image.height + stepY - 1) / stepY;
    out.values.assign(size_t(out.width) * out.height * 3, 0.0f);
    for (int32_t y = 0; const uint8_t* row = readImageRow(&rows); ++y) {
        // The record's rows run from the picture's top down.
        addRow(image, colours, row, stepX, out.values.data() + size_t(y / stepY) * out.width * 3);
    }
    for (int32_t cy = 0; cy < out.height; ++cy) {
        const int32_t h = std::min(stepY, image.height - cy * stepY);
        for (int32_t cx = 0; cx < out.width; ++cx) {
            const float area = float(std::min(stepX, image.width - cx * stepX)) * float(h);
            float* cell = out.values.data() + (size_t(cy) * out.width + cx) * 3;
            for (int k = 0; k < 3; ++k) cell[k] = area == 1.0f ? cell[k] : cell[k] / area;
        }
    }
    return true;
}

// The filter's resampling of a plane; the axis reduced less goes first (the
// common filter's order).
Plane scalePlane(const Plane& p, int32_t width, int32_t height) {
    if (width == p.width && height == p.height) return p;
    const double widthFactor = double(width) / p.width, heightFactor = double(height) / p.height;
    return widthFactor > heightFactor ? resampleRows(resampleColumns(p, width), height)
                                      : resampleColumns(resampleRows(p, height), width);
}

gpi::Bitmap bitmapOfPlane(const Plane& p) {
    gpi::Bitmap out = gpi::makeBitmap(p.width, p.height, 24);
    const int32_t stride = gpi::bitmapStride(p.width, 24);
    for (int32_t y = 0; y < p.height; ++y) {
        uint8_t* row = out.bits.data() + size_t(p.height - 1 - y) * stride;
        for (int32_t x = 0; x < p.width * 3; ++x)
            row[x] = static_cast<uint8_t>(std::lround(p.values[size_t(y) * p.width * 3 + x] * 255.0f));
    }
    return out;
}

// The thumbnail of an image: first averaged over whole cells down to no
// more than twice the thumbnail's size, then filtered to it.
bool thumbnailOfImage(const PixelImage& image, int32_t size, gpi::Bitmap& out) {
    if (!isThumbnailDepth(image)) return false;
    int32_t width = 0, height = 0;
    fitThumbnailSize(image.width, image.height, size, &width, &height);
    const int32_t stepX = std::max(1, image.width / (2 * width)), stepY = std::max(1, image.height / (2 * height));
    Plane cells;
    if (!averageCells(image, stepX, stepY, cells)) return false;
    out = bitmapOfPlane(scalePlane(cells, width, height));
    return true;
}

} // namespace

int16_t makeThumbnail(const char* graphFile, int32_t size, gpi::Bitmap& out) {
    PixelImage* image = nullptr;
    if (size <= 0) return 1;
    const PreviewRead read = readGraphPreviewRecord(graphFile, &image);
    if (read == PreviewRead::tooLarge) return 3;
    if (read != PreviewRead::read) return 1;
    bool ok = false;
    try {
        ok = thumbnailOfImage(*image, size, out);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    releaseImage(image);
    return ok ? 0 : 1;
}

void fitThumbnailSize(int32_t width, int32_t height, int32_t size, int32_t* outWidth, int32_t* outHeight) {
    *outWidth = width;
    *outHeight = height;
    if (width <= size && height <= size) return;
    const double scale = std::min(double(size) / width, double(size) / height);
    *outWidth = std::max(1, static_cast<int32_t>(std::floor(width * scale + 0.5)));
    *outHeight = std::max(1, static_cast<int32_t>(std::floor(height * scale + 0.5)));
}

gpi::Bitmap resampleBitmap(const gpi::Bitmap& source, int32_t width, int32_t height) {
    // Rows of the bitmap run bottom-up; the planes top-down, as the filter's
    // centres count from the top edge.
    Plane p{source.width, source.height, std::vector<float>(size_t(source.width) * source.height * 3)};
    const int32_t stride = gpi::bitmapStride(source.width, 24);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* row = source.bits.data() + size_t(source.height - 1 - y) * stride;
        for (int32_t x = 0; x < source.width * 3; ++x) p.values[size_t(y) * source.width * 3 + x] = row[x] / 255.0f;
    }
    return bitmapOfPlane(scalePlane(p, width, height));
}

int16_t writeThumbnail(const char* graphFile, int32_t size, const char* out) {
    gpi::Bitmap thumbnail;
    if (const int16_t made = makeThumbnail(graphFile, size, thumbnail); made != 0) return made;
    const std::vector<uint8_t> png = gpi::encodeBitmapPng(thumbnail);
    if (png.empty()) return 2;
    // The work file lies beside the output and is noted nowhere: a thumbnail
    // leaves the settings directory alone.
    StreamFile stream;
    char work[kMaxPath];
    if (!beginUnnotedSave(&stream, out, work)) return 2;
    if (!writeBytes(&stream, png.data(), static_cast<int32_t>(png.size()))) {
        closeStream(&stream);
        os::removeFile(work);
        return 2;
    }
    return finishUnnotedSave(&stream, out, work) ? 0 : 2;
}
