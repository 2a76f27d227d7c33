// The icon, as SVG text and as a small PNG drawn pixel by pixel.
#include "desktop/desktopicons.h"

#include <cstdio>

#include "platform/gpi/bitmap.h"
#include "platform/gpi/bitmappng.h"

namespace {

// The bars: left, top and right edges in 1/16 of the side, and the colour.
struct Bar {
    int32_t left, top, right;
    uint8_t red, green, blue;
};
constexpr Bar kBars[] = {{4, 9, 6, 0x2a, 0x6f, 0xc9}, {7, 5, 9, 0xd9, 0x4a, 0x3b}, {10, 7, 12, 0x3c, 0xa5, 0x5a}};
// The bars share the bottom edge kBase, and all right and bottom bounds are exclusive. The page
// runs from 2 to 14 and from 1 to 15, which makeIconSvg writes out as width 12 and height 14, so a
// change here has to be made there too.
constexpr int32_t kBase = 13, kPageLeft = 2, kPageRight = 14, kPageTop = 1, kPageBottom = 15;

} // namespace

std::string makeIconSvg() {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 16 16\">\n"
                      "  <rect x=\"2\" y=\"1\" width=\"12\" height=\"14\" fill=\"#ffffff\" stroke=\"#555555\" "
                      "stroke-width=\"0.5\"/>\n";
    char line[160];
    for (const Bar& b : kBars) {
        // SVG wants a width and a height, so the edges are subtracted: the first bar becomes x 4,
        // y 9, width 2, height 4.
        std::snprintf(line, sizeof line,
                      "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%02x%02x%02x\"/>\n", b.left, b.top,
                      b.right - b.left, kBase - b.top, b.red, b.green, b.blue);
        svg += line;
    }
    return svg + "</svg>\n";
}

std::vector<uint8_t> makeIconPng(int32_t size) {
    gpi::Bitmap bitmap = gpi::makeBitmap(size, size, 24);
    const int32_t stride = gpi::bitmapStride(size, 24);
    auto put = [&](int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
        // Rows are stored bottom up, so y = 0 lands in the last row, and the stride rather than 3
        // * size separates rows because it includes their padding. A pixel is blue, green, red.
        uint8_t* p = bitmap.bits.data() + size_t(size - 1 - y) * stride + 3 * x;
        p[0] = b;
        p[1] = g;
        p[2] = r;
    };
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            // Scales pixels to the 16-unit grid by integer division: at size 48 a unit is 3
            // pixels, so x = 12 to 14 give u = 4. A size of 0 never enters the loop, hence never
            // divides.
            const int32_t u = x * 16 / size, v = y * 16 / size;
            const bool page = u >= kPageLeft && u < kPageRight && v >= kPageTop && v < kPageBottom;
            const bool edge = page && (u == kPageLeft || u == kPageRight - 1 || v == kPageTop || v == kPageBottom - 1);
            uint8_t r = 0xee, g = 0xee, b = 0xee;
            if (page) r = g = b = edge ? 0x55 : 0xff;
            // Bars are tested after the page so that their colour replaces its white.
            for (const Bar& bar : kBars)
                if (u >= bar.left && u < bar.right && v >= bar.top && v < kBase)
                    r = bar.red, g = bar.green, b = bar.blue;
            put(x, y, r, g, b);
        }
    return gpi::encodeBitmapPng(bitmap);
}
