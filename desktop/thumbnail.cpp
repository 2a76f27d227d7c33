// Thumbnails from the preview chunk of graph files.
#include "desktop/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "framework/base/memory.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "graph/editor/graphfilepreview.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "platform/gpi/bitmappng.h"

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

bool toBitmap(const PixelImage& source, gpi::Bitmap& out) {
    PixelImage image{};
    if (!isImageUsable(source) || !unpackImage(&image, &source)) return false;
    const int16_t depth = static_cast<int16_t>(image.bitsPerPixel);
    bool ok = depth == 24 || ((depth == 1 || depth == 4 || depth == 8) && image.palette);
    if (ok) {
        out = gpi::makeBitmap(image.width, image.height, 24);
        const int32_t stride = gpi::bitmapStride(image.width, 24);
        const int32_t entries = image.paletteBytes / 4;
        for (int32_t y = 0; y < image.height && ok; ++y) {
            const uint8_t* row = image.data + size_t(y) * image.bytesPerRow;
            uint8_t* to = out.bits.data() + size_t(y) * stride;
            for (int32_t x = 0; x < image.width; ++x) {
                if (depth == 24) {
                    std::copy_n(row + 3 * x, 3, to + 3 * x);
                    continue;
                }
                const int32_t bit = x * depth;
                const int32_t index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
                const uint32_t colour = index < entries ? uint32_t(image.palette[index]) : 0;
                to[3 * x] = uint8_t(colour);
                to[3 * x + 1] = uint8_t(colour >> 8);
                to[3 * x + 2] = uint8_t(colour >> 16);
            }
        }
    }
    freeMem(image.data);
    return ok;
}

} // namespace

bool readPreviewBitmap(const char* path, gpi::Bitmap& out) {
    PixelImage* image = nullptr;
    if (readGraphPreviewQuietly(path, &image) != PreviewRead::read) return false;
    const bool ok = toBitmap(*image, out);
    releaseImage(image);
    return ok;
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
    // The axis reduced less goes first (the common filter's order).
    const double widthFactor = double(width) / source.width, heightFactor = double(height) / source.height;
    const Plane scaled = widthFactor > heightFactor ? resampleRows(resampleColumns(p, width), height)
                                                    : resampleColumns(resampleRows(p, height), width);
    gpi::Bitmap out = gpi::makeBitmap(width, height, 24);
    const int32_t outStride = gpi::bitmapStride(width, 24);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = out.bits.data() + size_t(height - 1 - y) * outStride;
        for (int32_t x = 0; x < width * 3; ++x)
            row[x] = static_cast<uint8_t>(std::lround(scaled.values[size_t(y) * width * 3 + x] * 255.0f));
    }
    return out;
}

int16_t writeThumbnail(const char* graphFile, int32_t size, const char* out) {
    gpi::Bitmap preview;
    if (size <= 0 || !readPreviewBitmap(graphFile, preview)) return 1;
    int32_t width = 0, height = 0;
    fitThumbnailSize(preview.width, preview.height, size, &width, &height);
    const gpi::Bitmap thumbnail =
        width == preview.width && height == preview.height ? preview : resampleBitmap(preview, width, height);
    const std::vector<uint8_t> png = gpi::encodeBitmapPng(thumbnail);
    if (png.empty()) return 2;
    StreamFile stream;
    char work[kMaxPath];
    if (!beginSafeSave(&stream, out, work)) return 2;
    if (!writeBytes(&stream, png.data(), static_cast<int32_t>(png.size()))) {
        abandonSafeSave(&stream, work);
        return 2;
    }
    return finishSafeSave(&stream, out, work) ? 0 : 2;
}
