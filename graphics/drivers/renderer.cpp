// The GPI renderer on the graphics engine: attributes are sent only when
// they differ from the state's caches; primitives go to a presentation
// space's pixels or to a metafile's orders.
#include "graphics/drivers/renderer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "graphics/attributes.h"
#include "graphics/fontman.h"
#include "graphics/pixelimage.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/bitmap.h"
#include "platform/gpi/metafile.h"
#include "platform/gpi/path.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/text.h"
#include "resources/stringids.h"

namespace {

// Draws lines, areas, text, images and clip paths for a graphics context on a presentation space,
// a metafile or both, whichever the RendererState holds. Line, area and text primitives first call
// applyLine, applyArea or applyText, which compare the context's attributes with the state's
// caches and send only changes; then the shape is built and passed on. The caches must match what
// the target has in force, so code that changes a setting directly has to restore it or call
// invalidateRendererCaches. A metafile's colour serves lines, areas and text alike, so setting it
// for one marks the other two stale.
void applyMix(Vgc* vgc, RendererState* s) {
    if (s->mixCache == vgc->drawMode) return;
    s->mixCache = vgc->drawMode;
    if (s->ps) gpi::setMix(s->ps, vgc->drawMode == 3 ? gpi::Mix::invert : gpi::Mix::overpaint);
}

gpi::LineType lineTypeOf(const LineAttr& l) {
    switch (getDrawnLineStyle(l)) {
        case 2: return gpi::LineType::longDash;
        case 3: return gpi::LineType::dot;
        case 4: return gpi::LineType::dashDot;
        case 5: return gpi::LineType::shortDash;
        case 6: return gpi::LineType::dashDoubleDot;
        case 7: return gpi::LineType::alternate;
        // Style 1 and unknown styles are drawn solid.
        default: return gpi::LineType::solid;
    }
}

void applyLine(Vgc* vgc, RendererState* s) {
    applyMix(vgc, s);
    const LineAttr& l = vgc->line;
    // Every attribute that goes into the style below has to be part of this test, or a change of
    // it alone would not reach the target.
    if (s->lineValid && isSameRgb(s->lineColour, l.colour) && s->lineWidth == vgc->deviceLineWidth &&
        s->lineEnd == l.lineEnd && s->lineJoin == l.lineJoin && s->lineMask == l.dashMask && s->lineStyle == l.style)
        return;
    s->lineColour = l.colour;
    s->lineWidth = vgc->deviceLineWidth;
    s->lineEnd = l.lineEnd;
    s->lineJoin = l.lineJoin;
    s->lineMask = l.dashMask;
    s->lineStyle = l.style;
    s->lineValid = 1;
    // Round ends and round joins come as a pair: a value of 2 in either one makes both round.
    const bool round = l.lineEnd == 2 || l.lineJoin == 2;
    gpi::LineStyle style{toDeviceColour(l.colour), static_cast<double>(vgc->deviceLineWidth), lineTypeOf(l),
                         round ? gpi::LineEnd::round : gpi::LineEnd::flat,
                         round ? gpi::LineJoin::round : gpi::LineJoin::mitre};
    if (s->ps) gpi::setLineStyle(s->ps, style);
    if (s->metafile) {
        gpi::setMetafileColour(s->metafile, style.colour);
        gpi::setMetafileLine(s->metafile, style);
        s->fillValid = 0;
        s->textValid = 0;
    }
}

// A presentation space receives the colour with each fill call, so only a metafile has to be told
// of a change here.
void applyArea(Vgc* vgc, RendererState* s) {
    applyMix(vgc, s);
    if (s->fillValid && isSameRgb(s->fillColour, vgc->fill.colour)) return;
    s->fillColour = vgc->fill.colour;
    s->fillValid = 1;
    if (s->metafile) {
        gpi::setMetafileColour(s->metafile, toDeviceColour(vgc->fill.colour));
        s->lineValid = 0;
        s->textValid = 0;
    }
}

// The logical font slot of a font id (1-based); 0 when none can be had.
int16_t logicalFont(RendererState* s, int16_t fontId) {
    for (int32_t i = 0; i < s->fontSlots.count; ++i)
        if (*static_cast<int16_t*>(getArrayItem(&s->fontSlots, i)) == fontId) return static_cast<int16_t>(i + 1);
    int16_t slot;
    // Slots are appended until topFontSlot + 1 of them exist. With topFontSlot 2, the counter
    // values 0, 1 and 2 append slots 1, 2 and 3.
    if (s->fontCounter <= s->topFontSlot) {
        if (!appendArrayItem(&s->fontSlots, &fontId)) return 0;
        slot = static_cast<int16_t>(s->fontSlots.count);
    } else {
        if (!s->reuseFontIds) {
            showPlainMessage(ids::framework::systemFailed);
            return 0;
        }
        // Once the slots are full they are overwritten in turn: with topFontSlot 2, counter 3
        // gives index 0 and so slot 1, and counter 4 gives slot 2.
        const int32_t index = s->fontCounter % (s->topFontSlot + 1);
        *static_cast<int16_t*>(getArrayItem(&s->fontSlots, index)) = fontId;
        slot = static_cast<int16_t>(index + 1);
    }
    ++s->fontCounter;
    // Restarting at topFontSlot + 1 keeps the counter within 16 bits and still above the appending
    // range, so no further slots are added.
    if (s->fontCounter > 32000) s->fontCounter = static_cast<int16_t>(s->topFontSlot + 1);
    return slot;
}

// The character bundle; false when the text cannot be drawn at all.
bool applyText(Vgc* vgc, RendererState* s) {
    applyMix(vgc, s);
    const TextAttr& t = vgc->text;
    if (s->textValid && isSameRgb(s->textColour, t.colour) && s->textFont == t.fontId &&
        s->textAngle == vgc->deviceTextAngle && s->textSize == vgc->fontDeviceSize)
        return s->textFontInForce >= 0;
    s->textColour = t.colour;
    s->textValid = 1;
    if (s->metafile) {
        gpi::setMetafileColour(s->metafile, toDeviceColour(t.colour));
        s->lineValid = 0;
        s->fillValid = 0;
    }
    // An id outside the font table falls back to font 0.
    const int16_t id = (t.fontId >= 0 && t.fontId < fontTable.count) ? t.fontId : 0;
    // Font, angle and size are left as they were, so the next call sees a difference and tries
    // again. Text is meanwhile drawn with the earlier font, if there is one, in the new colour.
    if (!logicalFont(s, id)) return s->textFontInForce >= 0; // the attributes in force stay
    // The cache keeps the id that was asked for, not the fallback, so that repeated requests for
    // an unknown id still match.
    s->textFont = t.fontId;
    s->textAngle = vgc->deviceTextAngle;
    s->textSize = vgc->fontDeviceSize;
    s->textFontInForce = id;
    return true;
}

const FontRecord* fontOfRenderer(int16_t id) {
    if (id < 0 || id >= fontTable.count) return nullptr;
    return static_cast<const FontRecord*>(getArrayItem(&fontTable, id));
}

// Turns the cached integers into the engine's units: a size of 12000 becomes 12.0 and an angle of
// 900 becomes 90.0. Without a font record the match number is 0.
gpi::TextStyle textStyle(const RendererState* s) {
    const FontRecord* f = fontOfRenderer(s->textFontInForce);
    return {f ? f->matchNumber : 0, s->textSize / 1000.0, s->textAngle / 10.0, toDeviceColour(s->textColour)};
}

// Builds a path from points with their types (bit 1 new figure, bit 0 a
// cubic segment through the next three points). With `closeRings` a figure
// of more than two points that ends on its first point is closed, so that a
// wide outline joins there as at its other corners.
gpi::Path makePath(int32_t n, const uint8_t* types, const Point* p, bool closeRings = false) {
    gpi::Path path;
    bool afterCurve = false;
    int32_t start = 0; // the first point of the current figure
    auto endFigure = [&](int32_t last) {
        if (closeRings && last - start >= 2 && p[start] == p[last]) gpi::closeFigure(path);
    };
    for (int32_t i = 0; i < n; ++i) {
        // Without a type array the points form one open run of straight lines.
        const uint8_t t = types ? types[i] : 0;
        if (i == 0 || (t & kPointNewFigure)) {
            if (i > 0) endFigure(i - 1);
            start = i;
            gpi::moveTo(path, p[i].x, p[i].y);
        } else if (!afterCurve) {
            gpi::lineTo(path, p[i].x, p[i].y);
        }
        afterCurve = false;
        // A curve needs three more points; with fewer left the flag is ignored and the points are
        // joined by lines. For four points with the flag on the first, curveTo takes points 1 to
        // 3, `i` goes to 2 and the loop steps to 3. That point may in turn start another curve.
        if ((t & kPointBezier) && i + 3 < n) {
            gpi::curveTo(path, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y, p[i + 3].x, p[i + 3].y);
            i += 2; // the loop steps onto the curve's end point
            afterCurve = true;
        }
    }
    if (n > 0) endFigure(n - 1);
    return path;
}

gpi::Path polylinePath(int32_t n, const Point* p, bool closeWhenRound) {
    gpi::Path path;
    for (int32_t i = 0; i < n; ++i) {
        if (i == 0)
            gpi::moveTo(path, p[i].x, p[i].y);
        else
            gpi::lineTo(path, p[i].x, p[i].y);
    }
    // Closing makes the ends join like other corners. It takes more than two points, since two
    // equal points enclose nothing.
    if (closeWhenRound && n > 2 && p[0] == p[n - 1]) gpi::closeFigure(path);
    return path;
}

// Colour and width are not passed, so applyLine has to run first.
void strokeOn(RendererState* s, const gpi::Path& path) {
    if (s->ps) gpi::strokePath(s->ps, path);
    if (s->metafile) gpi::strokeMetafilePath(s->metafile, path);
}

// The colour argument reaches only the presentation space; the metafile fills with the colour set
// by applyArea, which has to run first. Under the alternate rule a figure inside another one
// leaves a hole.
void fillOn(RendererState* s, const gpi::Path& path, gpi::Colour colour) {
    if (s->ps) gpi::fillPath(s->ps, path, gpi::FillRule::alternate, colour);
    if (s->metafile) gpi::fillMetafilePath(s->metafile, path, gpi::FillRule::alternate, false);
}

// The image's rows as a bitmap of its own depth, each row padded to 4 bytes;
// up to 8 bits a pixel with the image's palette. Throws std::bad_alloc.
gpi::Bitmap bitmapOfImage(const PixelImage* image) {
    gpi::Bitmap b;
    b.width = image->width;
    b.height = image->height;
    b.bitsPerPixel = static_cast<int16_t>(image->bitsPerPixel);
    const int32_t stride = gpi::bitmapStride(b.width, b.bitsPerPixel);
    b.bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(b.height), 0);
    for (int32_t y = 0; y < b.height; ++y)
        std::memcpy(b.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(stride),
                    image->data + static_cast<size_t>(y) * static_cast<size_t>(image->bytesPerRow),
                    static_cast<size_t>(std::min(stride, image->bytesPerRow)));
    if (b.bitsPerPixel <= 8) {
        const int bits = b.bitsPerPixel;
        b.palette.assign(size_t{1} << bits, 0);
        // The palette always has 2^bits entries, 256 for 8 bits, so that any pixel value has one.
        // Entries the image does not supply stay 0, and the mask below drops the top byte of those
        // it does.
        const int entries = std::min<int>(image->paletteBytes / 4, 1 << bits);
        for (int i = 0; i < entries && image->palette; ++i)
            b.palette[static_cast<size_t>(i)] = image->palette[i] & 0xFFFFFF;
    }
    return b;
}

// A 16-bit bitmap (little-endian words, 5 bits each of blue, green and red
// from the low end) as 24 bits, which presentation spaces draw. Throws
// std::bad_alloc.
gpi::Bitmap widen16(const gpi::Bitmap& in) {
    gpi::Bitmap b;
    b.width = in.width;
    b.height = in.height;
    b.bitsPerPixel = 24;
    const size_t inStride = static_cast<size_t>(gpi::bitmapStride(in.width, 16));
    const size_t stride = static_cast<size_t>(gpi::bitmapStride(b.width, 24));
    b.bits.assign(stride * static_cast<size_t>(b.height), 0);
    for (size_t y = 0; y < static_cast<size_t>(b.height); ++y) {
        const uint8_t* src = in.bits.data() + y * inStride;
        uint8_t* dst = b.bits.data() + y * stride;
        for (size_t x = 0; x < static_cast<size_t>(b.width); ++x) {
            // The low byte comes first: the bytes 00 7C give 0x7C00, whose top five bits are 31.
            // Shifted left by 3 that is 248 in the third byte, red, with blue and green 0.
            const uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
            dst[3 * x] = static_cast<uint8_t>((v & 0x1F) << 3);
            dst[3 * x + 1] = static_cast<uint8_t>(((v >> 5) & 0x1F) << 3);
            dst[3 * x + 2] = static_cast<uint8_t>(((v >> 10) & 0x1F) << 3);
        }
    }
    return b;
}

} // namespace

// Packs the parts as 0xRRGGBB after limiting each to 0 to 255: red 300, green 128, blue -5 gives
// 0xFF8000.
uint32_t toDeviceColour(const ColourRecord& c) {
    auto part = [](int16_t v) { return static_cast<uint32_t>(std::clamp<int16_t>(v, 0, 255)); };
    return (part(c.red) << 16) | (part(c.green) << 8) | part(c.blue);
}

// Clears the whole record without freeing anything, so a state already in use has to go through
// freeRendererState first. The space and the metafile are only referred to; freeRendererState
// releases the font slots alone.
void initRendererState(RendererState* s, gpi::PresSpace* ps, gpi::Metafile* metafile, int16_t reuse, int16_t topSlot) {
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->ps = ps;
    s->metafile = metafile;
    s->presentationSpace = ps ? reinterpret_cast<uintptr_t>(ps) : reinterpret_cast<uintptr_t>(metafile);
    s->reuseFontIds = reuse;
    s->topFontSlot = topSlot;
    s->codePage = 850;
    s->textFontInForce = -1;
    initArrayStep(&s->fontSlots, sizeof(int16_t), 16);
    invalidateRendererCaches(s);
}

void freeRendererState(RendererState* s) { freeArray(&s->fontSlots); }

void invalidateRendererCaches(RendererState* s) {
    // -1 rather than 0, so that the next applyMix sends the mode even when the context's draw mode
    // is 0.
    s->mixCache = -1;
    s->fillValid = 0;
    s->lineValid = 0;
    s->textValid = 0;
}

void setRendererHeight(RendererState* s, int32_t height) {
    s->height = height;
    // Turns y upside down within the height: for a height of 100, y 0 maps to 99 and y 99 to 0.
    const double m[6] = {1, 0, 0, -1, 0, static_cast<double>(height - 1)};
    std::memcpy(s->matrix, m, sizeof m);
}

int16_t gpiPolyline(Vgc* vgc, RendererState* s, int32_t n, const Point* points) {
    if (n < 1) return 0;
    applyLine(vgc, s);
    // Wide means wider than the driver's own line width limit. Only such outlines are closed,
    // because only there does the join at the start point matter.
    const bool wide = vgc->driver->capLineWidth < vgc->deviceLineWidth;
    const bool close = wide && n > 2 && points[0] == points[n - 1];
    if (s->ps) {
        // Points are x, y pairs of 32 bits, as the engine takes them.
        static_assert(sizeof(Point) == 2 * sizeof(int32_t));
        gpi::strokePolyline(s->ps, &points[0].x, static_cast<size_t>(n), close);
        // A dashed line's dashes end flat; its round ends are a dot at
        // either end, as on paper.
        const gpi::LineStyle style = gpi::currentLineStyle(s->ps);
        if (style.type != gpi::LineType::solid && style.end == gpi::LineEnd::round && !wide) {
            gpi::LineStyle dot = style;
            dot.type = gpi::LineType::solid;
            gpi::setLineStyle(s->ps, dot);
            // Each dot is a line of no length whose round ends make the visible mark.
            for (const Point& end : {points[0], points[n - 1]}) {
                const int32_t xy[4] = {end.x, end.y, end.x, end.y};
                gpi::strokePolyline(s->ps, xy, 2, false);
            }
            // The dots changed the style behind the caches' back; without restoring it the next
            // applyLine would find nothing to send and later lines would come out solid.
            gpi::setLineStyle(s->ps, style);
        }
    }
    if (s->metafile) gpi::strokeMetafilePath(s->metafile, polylinePath(n, points, wide));
    return 1;
}

int16_t gpiPolygon(Vgc* vgc, RendererState* s, int32_t n, const Point* points) {
    if (n < 3) return 0;
    applyArea(vgc, s);
    gpi::Path path = polylinePath(n, points, false);
    // Closed here in every case, whether or not the last point repeats the first.
    gpi::closeFigure(path);
    fillOn(s, path, toDeviceColour(vgc->fill.colour));
    return 1;
}

int16_t gpiPath(Vgc* vgc, RendererState* s, int32_t n, const uint8_t* types, const Point* points, int16_t fill) {
    if (n < 1) return 0;
    if (fill) {
        applyArea(vgc, s);
        fillOn(s, makePath(n, types, points), toDeviceColour(vgc->fill.colour));
    } else {
        applyLine(vgc, s);
        // Closed rings of a wide outline join at their first point, as a
        // closed polyline does.
        const bool wide = vgc->driver->capLineWidth < vgc->deviceLineWidth;
        strokeOn(s, makePath(n, types, points, wide));
    }
    return 1;
}

int16_t gpiBox(Vgc* vgc, RendererState* s, Point a, Point b) {
    applyArea(vgc, s);
    // The right column and the bottom row are left out, so boxes that share an edge do not
    // overlap. Corners (10,20) and (14,23) give columns 10 to 13 and rows 21 to 23, 4 by 3 pixels.
    const int32_t x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x) - 1;
    const int32_t y0 = std::min(a.y, b.y) + 1, y1 = std::max(a.y, b.y);
    // A box without width or height covers no pixel; that counts as success.
    if (x1 < x0 || y1 < y0) return 1;
    if (s->ps) {
        // Whole pixels from the first to the last corner, both included.
        gpi::Region r(gpi::Bounds{x0, y0, x1 + 1, y1 + 1});
        gpi::Path exact;
        for (const gpi::Bounds& bb : r.rects()) {
            // Pixel centres lie on whole coordinates, so the edges are moved by half a pixel:
            // columns 10 to 13 are filled from 9.5 to 13.5.
            gpi::moveTo(exact, bb.left - 0.5, bb.bottom - 0.5);
            gpi::lineTo(exact, bb.right - 0.5, bb.bottom - 0.5);
            gpi::lineTo(exact, bb.right - 0.5, bb.top - 0.5);
            gpi::lineTo(exact, bb.left - 0.5, bb.top - 0.5);
            gpi::closeFigure(exact);
        }
        gpi::fillPath(s->ps, exact, gpi::FillRule::winding, toDeviceColour(vgc->fill.colour));
    }
    // A metafile has no pixels: the box's own corners.
    if (s->metafile) gpi::fillMetafileBox(s->metafile, x0, std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    return 1;
}

int16_t gpiText(Vgc* vgc, RendererState* s, int32_t x, int32_t y, const char* text) {
    // Answers 0 for null or empty text and when no font is in force.
    if (!text || !*text || !applyText(vgc, s)) return 0;
    const gpi::TextStyle style = textStyle(s);
    if (s->ps) gpi::drawOutlineText(s->ps, style, x, y, text);
    if (s->metafile) {
        const FontRecord* f = fontOfRenderer(s->textFontInForce);
        gpi::drawMetafileText(s->metafile, f ? f->outputName : "", style.size, style.angle, x, y, text);
    }
    return 1;
}

int16_t gpiTextPositioned(Vgc* vgc, RendererState* s, int32_t x, int32_t y, int32_t n, const char* chars,
                          const int32_t* advances) {
    if (n < 1 || !applyText(vgc, s)) return 0;
    // The driver is given offsets from the first character; the engine takes
    // the increments between successive characters.
    std::vector<double> increments(static_cast<size_t>(n));
    // Offsets 0, 7, 12 become increments 7, 5 and 0; the last character has no successor and keeps
    // 0. The characters are passed with their count and need no terminating zero.
    for (int32_t i = 0; i + 1 < n; ++i) increments[static_cast<size_t>(i)] = advances[i + 1] - advances[i];
    if (s->ps)
        gpi::drawOutlineText(s->ps, textStyle(s), x, y, std::string_view(chars, static_cast<size_t>(n)), increments);
    return 1;
}

int16_t gpiImage(Vgc*, RendererState* s, const Rect* rect, const PixelImage* image) {
    const uint16_t bits = image->bitsPerPixel;
    // The answers are -1000 for a depth not handled, -1 when memory runs out and 0 when drawn.
    // Both bitmaps are built before any output, so a failure leaves the targets untouched.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24) return -1000;
    gpi::Bitmap b;
    gpi::Bitmap wide; // a 16-bit image widened for a presentation space
    try {
        b = bitmapOfImage(image);
        if (s->ps && bits == 16) wide = widen16(b);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const gpi::Bounds dest{rect->x, rect->y - rect->h, rect->x + rect->w, rect->y};
    // The corner's row is the image's top row, as it is a box's: the space
    // takes the rows below its top edge.
    const gpi::Bounds rows{dest.left, dest.bottom + 1, dest.right, dest.top + 1};
    if (s->ps) {
        if (bits == 1) {
            // Monochrome images show in black and white whatever their palette says.
            const bool blackFirst = image->palette && image->paletteBytes >= 4 && (image->palette[0] & 0xFF) == 0;
            const gpi::Colour mono[2] = {blackFirst ? 0x000000u : 0xFFFFFFu, blackFirst ? 0xFFFFFFu : 0x000000u};
            gpi::drawBitmap(s->ps, b, rows, gpi::kRopSrcCopy, mono);
        } else {
            gpi::drawBitmap(s->ps, bits == 16 ? wide : b, rows);
        }
    }
    // The metafile records the image at its own depth.
    if (s->metafile) gpi::drawMetafileBitmap(s->metafile, b, dest);
    return 0;
}

int16_t gpiClipPath(Vgc*, RendererState* s, int32_t n, const uint8_t* types, const Point* points) {
    // Null points or a count below 1 remove the clip path.
    if (!points || n < 1) {
        if (s->ps) gpi::setClipPath(s->ps, nullptr, gpi::FillRule::alternate);
        if (s->metafile) gpi::setMetafileClipPath(s->metafile, nullptr);
        return 1;
    }
    const gpi::Path path = makePath(n, types, points);
    if (s->ps) gpi::setClipPath(s->ps, &path, gpi::FillRule::alternate);
    if (s->metafile) gpi::setMetafileClipPath(s->metafile, &path);
    return 1;
}

void gpiHandles(Vgc* vgc, RendererState* s, int32_t n, const Point* points, int16_t filled) {
    if (!s->ps) return;
    if (filled) {
        applyArea(vgc, s);
        for (int32_t i = 0; i < n; ++i)
            gpiBox(vgc, s, {points[i].x - 3, points[i].y - 4}, {points[i].x + 4, points[i].y + 3});
        return;
    }
    applyLine(vgc, s);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = points[i].x, y = points[i].y;
        // The first corner is repeated to draw the fourth side. The corners lie 3 from the centre,
        // as the outermost pixels of a filled handle do.
        const Point square[5] = {{x - 3, y - 3}, {x + 3, y - 3}, {x + 3, y + 3}, {x - 3, y + 3}, {x - 3, y - 3}};
        strokeOn(s, polylinePath(5, square, false));
    }
}

void gpiPixels(Vgc* vgc, RendererState* s, int32_t n, const Point* points) {
    if (!s->ps) return;
    applyLine(vgc, s);
    // Read after applyLine, so its colour is the context's current line colour.
    const gpi::LineStyle saved = gpi::currentLineStyle(s->ps);
    for (int32_t i = 0; i < n; ++i) {
        gpi::Path dot;
        // Fills a square of one unit around the point, so the mark is one pixel whatever the line
        // width: (7,4) covers 6.5 to 7.5 by 3.5 to 4.5.
        gpi::moveTo(dot, points[i].x - 0.5, points[i].y - 0.5);
        gpi::lineTo(dot, points[i].x + 0.5, points[i].y - 0.5);
        gpi::lineTo(dot, points[i].x + 0.5, points[i].y + 0.5);
        gpi::lineTo(dot, points[i].x - 0.5, points[i].y + 0.5);
        gpi::closeFigure(dot);
        gpi::fillPath(s->ps, dot, gpi::FillRule::winding, saved.colour);
    }
}
