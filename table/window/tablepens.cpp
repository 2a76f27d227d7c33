// The pens, fills and text attributes of the table view.
#include "table/window/tablepens.h"

#include <algorithm>
#include <vector>

#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgc.h"
#include "table/tabledocument.h"

namespace {

// The widest or tallest picture one call draws.
constexpr int32_t kMaxPictureSide = 32000;

// The parity of the window coordinate decides, not the index within a picture, so pieces split at
// kMaxPictureSide keep the pattern. With phase 1, coordinates 3 and 5 get ink and 4 does not.
bool inkAt(int32_t along, int32_t phase) { return ((along + phase) & 1) == 0; }

// Set bits take the ink colour, clear ones turn white or leave the ground alone. Each row in bits
// is padded to 16 bits, and both callers keep the sides within 32000, which the int16_t casts
// need.
void drawInk(Vgc* vgc, const Rect& target, const std::vector<uint8_t>& bits, ColourRecord colour, bool overWhite) {
    const MonoBitmap picture{bits.data(), static_cast<int16_t>(target.h), static_cast<int16_t>(target.w)};
    const ColourRecord colours[2] = {colour, ColourRecord{255, 255, 255, 0}};
    drawMonoBitmap(vgc, &target, overWhite ? 0 : 2, &picture, colours);
}

} // namespace

TextAttr tableTextAttr(const TableDocument* doc) {
    TextAttr text = kDefaultTextAttr;
    text.colour = {0, 0, 0, 0};
    text.fontId = doc->fontId;
    text.size = doc->fontSize;
    text.angle = 0;
    return text;
}

void unclipTableVgc(Vgc* vgc, const Rect& client) {
    const Rect whole{0, 0, client.w, client.h};
    setVgcClipRect(vgc, &whole);
}

void fillTableRect(Vgc* vgc, const Rect& rect, ColourRecord colour, int16_t mode) {
    // An empty or negative size returns before the fill and draw mode are touched.
    if (rect.w <= 0 || rect.h <= 0) return;
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = colour;
    setFillAttr(vgc, fill);
    vgc->drawMode = mode;
    drawRect(vgc, rect);
    // The inverting mode must not outlive this call, since later drawing on the context would
    // invert too.
    vgc->drawMode = 1;
}

void drawTableHLine(Vgc* vgc, int32_t x0, int32_t x1, int32_t y, ColourRecord colour) {
    // The + 1 includes the pixel at x1: 10 to 14 gives a width of 5. An x1 left of x0 gives no
    // positive width, so nothing is drawn.
    fillTableRect(vgc, Rect{x0, y, x1 - x0 + 1, 1}, colour, 1);
}

void drawTableVLine(Vgc* vgc, int32_t x, int32_t y0, int32_t y1, ColourRecord colour) {
    fillTableRect(vgc, Rect{x, y0, 1, y1 - y0 + 1}, colour, 1);
}

void drawDottedHLine(Vgc* vgc, int32_t x0, int32_t x1, int32_t y, int32_t phase, ColourRecord colour, bool overWhite) {
    for (int32_t from = x0; from <= x1; from += kMaxPictureSide) {
        const int32_t width = std::min(kMaxPictureSide, x1 - from + 1);
        // One row, padded to 16 bits, the leftmost pixel in the high bit.
        std::vector<uint8_t> bits(static_cast<size_t>((width + 15) / 16 * 2), 0);
        for (int32_t i = 0; i < width; ++i)
            if (inkAt(from + i, phase)) bits[static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(0x80 >> (i % 8));
        drawInk(vgc, Rect{from, y, width, 1}, bits, colour, overWhite);
    }
}

void drawDottedVLine(Vgc* vgc, int32_t x, int32_t y0, int32_t y1, int32_t phase, ColourRecord colour, bool overWhite) {
    for (int32_t from = y0; from <= y1; from += kMaxPictureSide) {
        const int32_t height = std::min(kMaxPictureSide, y1 - from + 1);
        // One pixel a row, rows bottom-up.
        std::vector<uint8_t> bits(static_cast<size_t>(height) * 2, 0);
        // With rows stored bottom-up, the topmost pixel (i = 0) goes into the last row; each row
        // takes two bytes, of which only the first one's high bit is used.
        for (int32_t i = 0; i < height; ++i)
            if (inkAt(from + i, phase)) bits[static_cast<size_t>(height - 1 - i) * 2] = 0x80;
        drawInk(vgc, Rect{x, from, 1, height}, bits, colour, overWhite);
    }
}
