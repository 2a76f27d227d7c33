// Bitmaps on cairo image data: pixels are combined with the target by
// raster operations on the pixel words themselves.
#include "platform/gpi/bitmap.h"

#include <algorithm>
#include <cmath>

#include "platform/gpi/ps_data.h"
#include "platform/gpi/surface_data.h"

namespace gpi {

// Moves pixels between palette or true-colour bitmaps and cairo image memory. makeBitmap and
// readBits produce Bitmap values, drawBitmap scales one onto a space, and bitBlt joins the two by
// reading an area and drawing it again. They share one row layout, given by bitmapStride, and
// drawing combines colours through applyRop on 24-bit words. Spaces count rows upward while cairo
// stores the top row first, so rows are flipped wherever image memory is addressed. Cairo must be
// flushed before its pixels are touched directly and told with mark_dirty after they are written.
int32_t bitmapStride(int32_t width, int16_t bitsPerPixel) {
    // Rounds the row's bits up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 +
    // 31) / 32 = 8 words, so 32 bytes. The product is 64-bit so that a wide row cannot overflow
    // it.
    return static_cast<int32_t>((int64_t{width} * bitsPerPixel + 31) / 32 * 4);
}

std::vector<Colour> defaultPalette(int16_t bitsPerPixel) {
    if (bitsPerPixel == 1) return {0x000000, 0xFFFFFF};
    if (bitsPerPixel == 4)
        return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    if (bitsPerPixel != 8) return {};
    std::vector<Colour> p;
    // Entry 36 * r + 6 * g + b of the cube; the step of 51 makes level 5 exactly 255, so black is
    // entry 0 and white entry 215.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(makeColour(static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                                       static_cast<uint8_t>(b * 51)));
    // Entries 216 to 255. The greys run from 255 / 41 = 6 to 40 * 255 / 41 = 248, leaving out
    // black and white, which the cube already holds.
    for (int i = 0; i < 40; ++i) {
        auto v = static_cast<uint8_t>((i + 1) * 255 / 41);
        p.push_back(makeColour(v, v, v));
    }
    return p;
}

Bitmap makeBitmap(int32_t width, int32_t height, int16_t bitsPerPixel) {
    Bitmap b;
    b.width = std::max(width, 0);
    b.height = std::max(height, 0);
    b.bitsPerPixel = bitsPerPixel;
    b.palette = defaultPalette(bitsPerPixel);
    // 24-bit white is simply all bytes 0xFF. Indexed depths start from zero because the loop below
    // ORs the 1-bit and 4-bit indices into place.
    b.bits.assign(static_cast<size_t>(bitmapStride(b.width, bitsPerPixel)) * static_cast<size_t>(b.height),
                  bitsPerPixel == 24 ? 0xFF : 0);
    if (bitsPerPixel <= 8) {
        // Fill with the index of white.
        int32_t w = nearestIndex(b.palette, 0xFFFFFF);
        for (int32_t y = 0; y < b.height; ++y)
            for (int32_t x = 0; x < b.width; ++x) {
                uint8_t* row = b.bits.data() + static_cast<size_t>(y) * bitmapStride(b.width, bitsPerPixel);
                if (bitsPerPixel == 8) row[x] = static_cast<uint8_t>(w);
                // Even x takes the high half of the byte: with white at index 15, x = 0 sets 0xF0
                // and x = 1 adds 0x0F.
                if (bitsPerPixel == 4) row[x / 2] |= static_cast<uint8_t>((x & 1) ? w : w << 4);
                if (bitsPerPixel == 1 && w) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
    }
    return b;
}

// Compares squared distances in RGB. The strict comparison lets the lowest index win a tie, and an
// empty palette yields 0, so callers must still check the index against the palette's size.
int32_t nearestIndex(std::span<const Colour> palette, Colour c) {
    int32_t best = 0;
    int64_t bestD = INT64_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        int64_t dr = redOf(palette[i]) - redOf(c), dg = greenOf(palette[i]) - greenOf(c),
                db = blueOf(palette[i]) - blueOf(c);
        int64_t d = dr * dr + dg * dg + db * db;
        if (d < bestD) bestD = d, best = static_cast<int32_t>(i);
        if (d == 0) break;
    }
    return best;
}

namespace {

// The leftmost pixel sits in the highest bits: at 1 bit, x = 10 reads byte 1 shifted right by 7 -
// 2 = 5.
uint32_t indexAt(const uint8_t* row, int32_t x, int16_t bits) {
    switch (bits) {
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        default: return row[x];
    }
}

// Counterpart of indexAt. Below 8 bits it rewrites only the pixel's own bits, so neighbours in the
// same byte survive; at 1 bit any non-zero v sets the bit.
void putIndex(uint8_t* row, int32_t x, int16_t bits, uint32_t v) {
    switch (bits) {
        case 1: {
            auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = static_cast<uint8_t>(v ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case 4:
            row[x >> 1] = static_cast<uint8_t>((x & 1) ? (row[x >> 1] & 0xF0) | (v & 0x0F)
                                                       : (row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
            break;
        default: row[x] = static_cast<uint8_t>(v); break;
    }
}

// The stride counts bytes, so the row offset is added before the cast to pixel words.
uint32_t* pixelRow(Surface* s, int32_t topDownRow) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s->image) +
                                       topDownRow * cairo_image_surface_get_stride(s->image));
}

// Calls put(surface x, top-down row) for every pixel of the box (surface
// coordinates, bottom-up) that the space's clip region holds.
template <typename Fn>
void forClippedPixels(PresSpace* ps, const Bounds& box, Fn put) {
    // Works on a copy of the clip, moved from the space's coordinates to the surface's. The last
    // intersection keeps put inside the image memory, since pixelRow checks nothing.
    Region r = ps->clip;
    r.translate(ps->origin.x, ps->origin.y);
    r.intersect(box);
    r.intersect(Bounds{0, 0, ps->surface->w, ps->surface->h});
    for (const Bounds& b : r.rects())
        for (int32_t y = b.bottom; y < b.top; ++y)
            for (int32_t x = b.left; x < b.right; ++x) put(x, y, ps->surface->h - 1 - y);
}

} // namespace

// Gives black (0) outside the bitmap and for an index beyond the palette, so a short palette is
// never overrun.
Colour bitmapPixel(const Bitmap& b, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= b.width || y >= b.height) return 0;
    const uint8_t* row = b.bits.data() + static_cast<size_t>(y) * bitmapStride(b.width, b.bitsPerPixel);
    if (b.bitsPerPixel == 24) return makeColour(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    uint32_t i = indexAt(row, x, b.bitsPerPixel);
    return i < b.palette.size() ? b.palette[i] : 0;
}

// Each set bit i of rop adds the pixels' bits where pattern, source and destination match bits 4,
// 2 and 1 of i. For 0xCC, i is 2, 3, 6 and 7, exactly the cases with the source bit set, so the
// result is s. All 24 colour bits are computed in parallel; the mask drops the top byte that the
// complements fill.
uint32_t applyRop(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((rop >> i) & 1)) continue;
        out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return out & 0xFFFFFF;
}

namespace {

// A printer's page has no pixels of its own: the bitmap becomes an image of
// its own size, stretched onto `dest` nearest-neighbour as on the screen. The
// raster operation meets white paper; inversion leaves the paper alone.
void drawBitmapOnPage(PresSpace* ps, const Bitmap& b, const Bounds& dest, uint8_t rop, const Colour* mono) {
    if (ps->mix == Mix::invert) return;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.width, b.height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return;
    }
    cairo_surface_flush(image);
    uint8_t* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int32_t row = 0; row < b.height; ++row) {
        const int32_t y = b.height - 1 - row;
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
        const uint8_t* in = b.bits.data() + static_cast<size_t>(y) * bitmapStride(b.width, b.bitsPerPixel);
        for (int32_t x = 0; x < b.width; ++x) {
            const Colour c = (mono && b.bitsPerPixel == 1) ? mono[indexAt(in, x, 1)] : bitmapPixel(b, x, y);
            // With a constant white destination, 0x66 (source XOR destination) yields the inverted
            // source.
            out[x] = applyRop(rop, ps->colour, c, 0xFFFFFF);
        }
    }
    cairo_surface_mark_dirty(image);
    cairo_t* cr = ps->cr;
    cairo_save(cr);
    // Cairo's y runs down from the top, so the upper edge is subtracted from the surface height:
    // height 800 and an edge at 300 give 500.
    const double left = ps->origin.x + dest.left, top = ps->surface->h - (ps->origin.y + dest.top);
    cairo_translate(cr, left, top);
    // One unit now equals one bitmap pixel: 50 pixels onto a width of 100 scale by 2. drawBitmap
    // has already refused zero sizes, so the divisors are positive.
    cairo_scale(cr, static_cast<double>(widthOf(dest)) / b.width, static_cast<double>(heightOf(dest)) / b.height);
    cairo_set_source_surface(cr, image, 0, 0);
    // The filter belongs to the current source pattern, so it must be set after the source
    // surface.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, b.width, b.height);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    markChanged(ps, offsetBounds(dest, ps->origin.x, ps->origin.y));
}

} // namespace

void drawBitmap(PresSpace* ps, const Bitmap& b, const Bounds& dest, uint8_t rop, const Colour* mono) {
    if (isEmpty(dest) || b.width <= 0 || b.height <= 0 || ps->mix == Mix::leaveAlone) return;
    // Bits shorter than the stated size are refused here because both drawing paths compute row
    // addresses without checking the vector.
    if (b.bits.size() < static_cast<size_t>(bitmapStride(b.width, b.bitsPerPixel)) * static_cast<size_t>(b.height))
        return;
    if (ps->surface->vector) return drawBitmapOnPage(ps, b, dest, rop, mono);
    cairo_surface_flush(ps->surface->image);
    const Bounds box = offsetBounds(dest, ps->origin.x, ps->origin.y);
    const int32_t w = widthOf(dest), h = heightOf(dest);
    const uint32_t pattern = ps->colour;
    forClippedPixels(ps, box, [&](int32_t x, int32_t y, int32_t row) {
        // Nearest neighbour, measured from the unclipped box, so a partly clipped draw picks the
        // same source pixels as a full one. With 4 pixels onto 8, offset 5 reads column 5 * 4 / 8
        // = 2. The offset is below w, so the result stays below b.width.
        int32_t sx = static_cast<int32_t>((int64_t{x - box.left} * b.width) / w);
        int32_t sy = static_cast<int32_t>((int64_t{y - box.bottom} * b.height) / h);
        Colour c = (mono && b.bitsPerPixel == 1)
                       ? mono[indexAt(b.bits.data() + static_cast<size_t>(sy) * bitmapStride(b.width, 1), sx, 1)]
                       : bitmapPixel(b, sx, sy);
        uint32_t& px = pixelRow(ps->surface, row)[x];
        // In invert mode the bitmap's colours and the raster operation have no effect; the box
        // alone decides which pixels flip.
        uint32_t v = ps->mix == Mix::invert ? ~px : applyRop(rop, pattern, c, px);
        px = (v & 0xFFFFFF) | (px & 0xFF000000);
    });
    cairo_surface_mark_dirty(ps->surface->image);
    markChanged(ps, box);
}

void bitBlt(PresSpace* ps, Point to, const Surface* source, const Bounds& area, uint8_t rop) {
    const Bounds src = intersectBounds(area, Bounds{0, 0, source->w, source->h});
    if (isEmpty(src) || ps->mix == Mix::leaveAlone) return;
    // Take a copy first: source and target may be one surface.
    Bitmap copy = readBits(source, src, 24);
    // Moves the target by what clipping trimmed: if area.left is -5, src.left is 0 and drawing
    // starts 5 pixels further right.
    const Point at{to.x + (src.left - area.left), to.y + (src.bottom - area.bottom)};
    drawBitmap(ps, copy, Bounds{at.x, at.y, at.x + widthOf(src), at.y + heightOf(src)}, rop);
}

Bitmap readBits(const Surface* s, const Bounds& area, int16_t bitsPerPixel, std::span<const Colour> palette) {
    Bitmap b;
    b.width = widthOf(area);
    b.height = heightOf(area);
    b.bitsPerPixel = bitsPerPixel;
    if (b.width <= 0 || b.height <= 0) return Bitmap{0, 0, bitsPerPixel, {}, {}};
    if (bitsPerPixel <= 8)
        b.palette =
            palette.empty() ? defaultPalette(bitsPerPixel) : std::vector<Colour>(palette.begin(), palette.end());
    const int32_t stride = bitmapStride(b.width, bitsPerPixel);
    b.bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(b.height), 0);
    if (s->vector) return b; // a printer's page has no pixels to read
    cairo_surface_flush(s->image);
    const uint8_t* data = cairo_image_surface_get_data(s->image);
    const int surfaceStride = cairo_image_surface_get_stride(s->image);
    // Neighbouring pixels mostly share their colour: remember the last match.
    Colour lastColour = 0xFFFFFFFF;
    // The starting lastColour has its top byte set, which no masked pixel has, so the first pixel
    // always looks up its index.
    uint32_t lastIndex = 0;
    for (int32_t y = 0; y < b.height; ++y) {
        uint8_t* row = b.bits.data() + static_cast<size_t>(y) * stride;
        const int32_t sy = area.bottom + y;
        const bool inside = sy >= 0 && sy < s->h;
        // Rows and columns outside the surface read as black; the bitmap keeps the full size of
        // the requested area.
        const auto* src = inside ? reinterpret_cast<const uint32_t*>(data + (s->h - 1 - sy) * surfaceStride) : nullptr;
        for (int32_t x = 0; x < b.width; ++x) {
            const int32_t sx = area.left + x;
            const Colour c = (src && sx >= 0 && sx < s->w) ? (src[sx] & 0xFFFFFF) : 0;
            if (bitsPerPixel == 24) {
                row[3 * x] = blueOf(c), row[3 * x + 1] = greenOf(c), row[3 * x + 2] = redOf(c);
                continue;
            }
            if (c != lastColour) {
                lastColour = c;
                lastIndex = static_cast<uint32_t>(nearestIndex(b.palette, c));
            }
            putIndex(row, x, bitsPerPixel, lastIndex);
        }
    }
    return b;
}

} // namespace gpi
