// The reference drawing, in page micrometres on a 400 x 300 pixel screen at
// 80 dots per inch (317.5 micrometres a pixel).
#include "tests/graphics/drivers/reference_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontcache.h"
#include "graphics/fontman.h"
#include "graphics/pixelimage.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"

namespace {

// Paints a fixed picture into a drawing context and works out the device boxes its texts may ink,
// so that a painted surface can be compared with a stored image. Positions are multiples of kPx,
// which lays the page out as a grid of 40 by 30 cells. The groups that need line, fill or text
// attributes set them just before drawing and leave them set. Painting and measuring both go
// through setTextFor, so the boxes follow a change of face, size or place. A requested fault
// alters only the dash lines or the text faces.
constexpr int32_t kPx = 3175; // ten pixels

// The mask follows from the style: 0xAAAA, every second bit set, for style 7 and 0xFFFF, every bit
// set, for the others. Fields not named here stay zero through the empty initialiser.
LineAttr line(int16_t r, int16_t g, int16_t b, int16_t width, int16_t style, int16_t end, int16_t join) {
    LineAttr l{};
    l.colour = {r, g, b, 0};
    l.width = width;
    l.style = style;
    l.lineEnd = end;
    l.lineJoin = join;
    l.dashMask = style == 7 ? 0xAAAA : 0xFFFF;
    return l;
}

void dashes(Vgc* vgc, ReferenceFault fault) {
    for (int16_t style = 1; style <= 7; ++style) {
        // Only this line drops out: y comes from the style and not from a running position, so the
        // lines after it keep their places.
        if (style == 3 && fault == ReferenceFault::dottedLineMissing) continue;
        const int16_t drawn = style == 3 && fault == ReferenceFault::dottedLineSolid ? 1 : style;
        setLineAttr(vgc, line(0, 0, 0, 0, drawn, 0, 0));
        // Style 1 lies at 6350 micrometres, pixel 20, and style 7 at 25400, pixel 80. The fault
        // adds 3175 / 10 = 317 micrometres, just under the 317.5 of one pixel.
        const int32_t y = kPx + style * kPx + (fault == ReferenceFault::dashesPixelLower ? kPx / 10 : 0);
        const Point p[2] = {{kPx, y}, {13 * kPx, y}};
        drawPolyline(vgc, 2, p);
    }
}

void widthsEndsJoins(Vgc* vgc) {
    const int16_t widths[] = {0, 1000, 3000, 5000};
    for (int i = 0; i < 4; ++i) {
        // Widths 0 and 3000 get end and join 0, widths 1000 and 5000 get 2, so both kinds appear
        // on a wide line.
        setLineAttr(vgc, line(200, 0, 0, widths[i], 1, i % 2 ? 2 : 0, i % 2 ? 2 : 0));
        // The chevrons start 50 pixels apart and are 30 wide along their centre lines. The 20
        // pixels between leave room for the widest line, which adds about 8 on each side.
        const int32_t x = 15 * kPx + i * 5 * kPx;
        const Point p[3] = {{x, 2 * kPx}, {x + 3 * kPx, 5 * kPx}, {x, 8 * kPx}};
        drawPolyline(vgc, 3, p);
    }
    setLineAttr(vgc, line(0, 100, 0, 2000, 2, 0, 0));
    const Point wideDash[2] = {{15 * kPx, 10 * kPx}, {34 * kPx, 10 * kPx}};
    drawPolyline(vgc, 2, wideDash);
}

void fills(Vgc* vgc) {
    FillAttr hatch{};
    hatch.kind = kFillHatch;
    hatch.colour = {0, 0, 160, 0};
    hatch.background = {255, 255, 200, 0};
    // The pattern goes into the local record, so it has to be set before setFillAttr hands that
    // record to the context.
    setFillPattern(&hatch, 4);
    setFillAttr(vgc, hatch);
    setLineAttr(vgc, line(0, 0, 0, 0, 1, 0, 0));
    const Point a[4] = {{kPx, 11 * kPx}, {10 * kPx, 11 * kPx}, {10 * kPx, 17 * kPx}, {kPx, 17 * kPx}};
    fillPolygon(vgc, 4, a);
    FillAttr gradient{};
    gradient.kind = kFillGradient;
    gradient.colour = {255, 0, 0, 0};
    gradient.background = {0, 0, 255, 0};
    gradient.angle = 0;
    setFillAttr(vgc, gradient);
    const Point b[4] = {{11 * kPx, 11 * kPx}, {20 * kPx, 11 * kPx}, {20 * kPx, 17 * kPx}, {11 * kPx, 17 * kPx}};
    fillPolygon(vgc, 4, b);
}

void curves(Vgc* vgc) {
    setLineAttr(vgc, line(0, 120, 120, 1000, 1, 0, 0));
    drawArc(vgc, 25 * kPx, 14 * kPx, 4 * kPx, 3 * kPx, 0, 2700, 0);
    FillAttr solid{};
    solid.kind = kFillSolid;
    solid.colour = {255, 160, 0, 0};
    setFillAttr(vgc, solid);
    fillArc(vgc, 34 * kPx, 14 * kPx, 3 * kPx, 3 * kPx, 450, 3150, 0);
    setLineAttr(vgc, line(120, 0, 120, 0, 1, 0, 0));
    const Point bez[7] = {{kPx, 26 * kPx},      {5 * kPx, 19 * kPx},  {9 * kPx, 29 * kPx}, {13 * kPx, 20 * kPx},
                          {15 * kPx, 18 * kPx}, {17 * kPx, 28 * kPx}, {19 * kPx, 22 * kPx}};
    // Two cubic curves share point 3: the first uses points 0 to 3, the second points 3 to 6. The
    // mark stands on the start point of each curve, and the control points and the last point
    // carry 0.
    const uint8_t types[7] = {kPointBezier, 0, 0, kPointBezier, 0, 0, 0};
    strokePath(vgc, 7, types, bez);
}

struct TextSpec {
    const char* face;
    const char* boldFace;
    int16_t angle;
};
// Angles are in tenths of a degree, so the texts run at 0, 30 and 90 degrees. The loops over this
// table count to 3 and must be kept in step with it.
constexpr TextSpec kTexts[3] = {{"Nimbus Sans", "Nimbus Sans Bold", 0},
                                {"Nimbus Roman Regular", "Nimbus Roman Bold", 300},
                                {"Nimbus Mono PS Regular", "Nimbus Mono PS Bold", 900}};
constexpr const char* kText = "Qavo 12";

// Sets the attributes of text i; its page start point.
Point setTextFor(Vgc* vgc, int i, bool bold) {
    // Changes the context's text attributes as well as returning a point. The caller draws or
    // measures straight afterwards, while they are in force. Sizes are 12000, 14000 and 16000, and
    // the starts lie at pixels 210, 270 and 330 across and 270 down.
    TextAttr t{};
    t.colour = {0, 0, 0, 0};
    t.size = 12000 + i * 2000;
    t.fontId = getFontIdByName(0, 0, bold ? kTexts[i].boldFace : kTexts[i].face, 0, 0);
    t.angle = kTexts[i].angle;
    setTextAttr(vgc, t);
    return {21 * kPx + i * 6 * kPx, 27 * kPx};
}

void texts(Vgc* vgc, ReferenceFault fault) {
    for (int i = 0; i < 3; ++i) {
        const Point at = setTextFor(vgc, i, fault == ReferenceFault::boldText);
        drawText(vgc, at.x, at.y, kText);
    }
}

PixelImage image(uint16_t bits, int32_t w, int32_t h, std::vector<uint8_t>& data, std::vector<int32_t>& palette) {
    // The result points into the caller's two vectors, which must outlive it and must not be
    // resized while it is in use. The palette has to arrive empty, because the 24-bit case leaves
    // it as it is.
    PixelImage im{};
    im.version = kImageVersion;
    im.bitsPerPixel = bits;
    im.resolution = 92;
    im.width = w;
    im.height = h;
    // Rows are rounded up to whole 32-bit words. At 16 pixels wide, 1 bit gives 47 / 32 * 4 = 4
    // bytes, two of them padding; 8 bits give 16 and 24 bits give 48.
    im.bytesPerRow = (w * bits + 31) / 32 * 4;
    data.assign(static_cast<std::size_t>(im.bytesPerRow * h), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* row = data.data() + y * im.bytesPerRow;
            // A checkerboard of 2 x 2 pixel squares, with the leftmost pixel in the highest bit: x
            // = 2, y = 0 sets 0x20 in the first byte. The OR relies on the buffer having been
            // zeroed.
            if (bits == 1 && ((x / 2 + y / 2) & 1)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            if (bits == 8) row[x] = static_cast<uint8_t>((x + y) % 4);
            if (bits == 24) {
                row[3 * x] = static_cast<uint8_t>(x * 255 / w);
                row[3 * x + 1] = static_cast<uint8_t>(y * 255 / h);
                row[3 * x + 2] = 128;
            }
        }
    if (bits == 1) palette = {0x000000, 0xFFFFFF};
    if (bits == 8) palette = {0xFF0000, 0x00A000, 0x0000FF, 0xFFFF00};
    im.palette = palette.empty() ? nullptr : palette.data();
    im.paletteBytes = static_cast<uint16_t>(4 * palette.size());
    im.data = data.data();
    im.dataBytes = static_cast<int32_t>(data.size());
    return im;
}

void bitmaps(Vgc* vgc) {
    const uint16_t depths[3] = {1, 8, 24};
    for (int i = 0; i < 3; ++i) {
        // Fresh vectors for each depth keep the palette of the 8-bit picture out of the 24-bit
        // one.
        std::vector<uint8_t> data;
        std::vector<int32_t> palette;
        PixelImage im = image(depths[i], 16, 12, data, palette);
        // Top right, clear of the chevrons and of the rotated texts.
        const Rect where{36 * kPx, kPx + i * 3 * kPx, 25 * kPx / 10, 2 * kPx};
        drawImage(vgc, where, &im, 0);
    }
}

} // namespace

void drawReferencePicture(Vgc* vgc, ReferenceFault fault) {
    dashes(vgc, fault);
    widthsEndsJoins(vgc);
    fills(vgc);
    curves(vgc);
    texts(vgc, fault);
    bitmaps(vgc);
}

std::vector<gpi::Bounds> referenceTextAreas(Vgc* vgc) {
    constexpr int32_t margin = 3;
    std::vector<gpi::Bounds> out;
    for (int i = 0; i < 3; ++i) {
        // Measures the regular faces, so the boxes stay those of the correct picture even when the
        // texts are painted bold. The call also leaves the context with the attributes of the last
        // text.
        const Point at = setTextFor(vgc, i, false);
        int32_t width = 0;
        getTextWidth(vgc, kText, &width, nullptr, nullptr);
        TextMetrics m{};
        getFontMetrics(vgc, &m);
        // Page y grows downwards: the baseline runs along (cos, -sin), up is (-sin, -cos).
        const double a = kTexts[i].angle / 10.0 * std::numbers::pi / 180;
        const double c = std::cos(a), s = std::sin(a);
        // Absolute values make the box independent of the sign the metrics use for the descender.
        const double up = std::abs(m.maxAscender), down = std::abs(m.maxDescender);
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        // Turns the four corners of the unrotated text box about the start point and takes the box
        // around them on the device. At 90 degrees c is about 0 and s is 1, so the text's width
        // runs up the page and its ascent to the left.
        for (double along : {0.0, static_cast<double>(width)})
            for (double across : {up, -down}) {
                const auto pageX = static_cast<int32_t>(at.x + along * c - across * s);
                const auto pageY = static_cast<int32_t>(at.y - along * s - across * c);
                int32_t dx, dy;
                vgc->toDevice.point(&vgc->toDevice, pageX, pageY, &dx, &dy);
                x0 = std::min(x0, dx), x1 = std::max(x1, dx);
                y0 = std::min(y0, dy), y1 = std::max(y1, dy);
            }
        // The extra 1 makes the far edges exclusive, as in the bounds {0, 0, width, height} of a
        // whole surface. The margin also absorbs the truncation to whole micrometres above.
        out.push_back({x0 - margin, y0 - margin, x1 + 1 + margin, y1 + 1 + margin});
    }
    return out;
}
