// Pictures of what the screen shows, as plain rows of pixels: a window's
// client read from the desktop image, a surface (a PNG file, a picture
// grabbed from an X server), and their comparison with a golden picture,
// counted as the share of pixels off by more than 24 in a channel.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gpi/surface.h"
#include "platform/win/test.h"
#include "platform/win/types.h"

namespace screenpicture {

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, rows from the top
    uint32_t at(int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The client of `hwnd`, `width` x `height` pixels, as drawn so far into the
// desktop image (nothing is processed meanwhile). A window's points lie on
// the desktop shifted by its origin, which is looked up once: the test code
// runs unoptimised, and a lookup per pixel cost a whole-page picture
// seconds under the sanitizers.
inline Picture clientPicture(win::Hwnd hwnd, int32_t width, int32_t height) {
    Picture p{width, height, {}};
    if (width <= 0 || height <= 0) return p;
    p.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const win::Point origin = win::test::toDesktop(hwnd, {0, 0});
    uint32_t* out = p.pixels.data();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            *out++ = win::test::peekDesktopPixel({origin.x + x, origin.y + height - 1 - y}) & 0xFFFFFFu;
    return p;
}

// The surface's pixels, its top row first.
inline Picture pictureOf(const gpi::Surface* s) {
    Picture p{gpi::surfaceWidth(s), gpi::surfaceHeight(s), {}};
    int32_t stride = 0;
    const uint8_t* rows = gpi::surfaceRows(s, &stride);
    if (p.width <= 0 || p.height <= 0) return p;
    p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    uint32_t* out = p.pixels.data();
    for (int32_t y = 0; y < p.height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(rows + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int32_t x = 0; x < p.width; ++x) *out++ = row[x] & 0xFFFFFFu;
    }
    return p;
}

// The picture of a PNG file; empty when the file cannot be read.
inline Picture loadPicture(const std::string& path) {
    gpi::Surface* s = gpi::loadSurfacePng(path);
    if (!s) return {};
    Picture p = pictureOf(s);
    gpi::destroySurface(s);
    return p;
}

inline bool savePicture(const Picture& p, const std::string& path) {
    const int32_t stride = (p.width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * static_cast<size_t>(p.height));
    for (int32_t y = 0; y < p.height; ++y) {
        uint8_t* row = rows.data() + static_cast<size_t>(p.height - 1 - y) * static_cast<size_t>(stride);
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t c = p.at(x, y);
            row[3 * x] = static_cast<uint8_t>(c);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return gpi::savePixelRowsPng(path, p.width, p.height, rows.data(), stride);
}

// The share of the pixels of `a` off by more than 24 in a channel from `b`
// read shifted by (dx, dy) (clamped at the edges); pictures of different
// sizes differ everywhere.
inline double shareOff(const Picture& a, const Picture& b, int32_t dx, int32_t dy) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
    int64_t off = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) {
            const uint32_t p = a.at(x, y);
            const uint32_t q = b.at(std::clamp(x + dx, 0, a.width - 1), std::clamp(y + dy, 0, a.height - 1));
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 24) {
                    ++off;
                    break;
                }
        }
    return static_cast<double>(off) / (static_cast<double>(a.width) * static_cast<double>(a.height));
}

// Pixels that are not exactly the same; pictures of different sizes differ
// everywhere.
inline int64_t pixelsDifferent(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return std::max<int64_t>(int64_t{a.width} * a.height, 1);
    int64_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i]) ++n;
    return n;
}

} // namespace screenpicture
