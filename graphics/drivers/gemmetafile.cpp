// The GEM metafile driver (kind 1): a page as the records of GEM VDI calls
// (attributes, polylines, fill areas, drawing primitives, escapes) on a
// stream of the caller, attributes written only when they change.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/drivers/filedevice.h"
#include "graphics/drivers/vectorfile.h"
#include "graphics/textout.h"
#include "resources/stringids.h"

namespace {

// Turns drawing calls into GEM records on a stream. gemOpen sets up the state but writes no record
// itself; the document bounds escape must follow before any drawing, since it writes the header
// and gives the attribute cache its starting values. A drawing function first brings the line,
// fill or text attributes up to date, then sends its own record through writeRecord. The colour
// mode taken at opening (1 colour escapes, 2 sixteen standard colours, otherwise RGB records)
// decides how colours, fills, fonts and groups are written. gemClose writes the end mark, flushes
// and frees the state.
constexpr int16_t kResolution = 1542;

// The position in this table is the colour index written to the file in colour mode 2, so the
// order is fixed. nearestColour picks 0 (white) and 1 (black) by a test for grey and searches only
// from 2 on.
constexpr int16_t kStandardColours[16][3] = {
    {255, 255, 255}, {0, 0, 0},    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255}, {255, 255, 0}, {255, 0, 255},
    {170, 170, 170}, {85, 85, 85}, {85, 0, 0},  {0, 85, 0},  {0, 0, 85},  {0, 85, 85},   {85, 85, 0},   {85, 0, 85}};

// The attributes last written; compared before every record.
struct GemAttributeCache {
    int16_t writeMode;
    int16_t fillKind;
    ColourRecord fillColour;
    int16_t fillInterior;
    int16_t fillStyle;
    ColourRecord lineColour;
    int16_t lineStart;
    int16_t lineEnd;
    int16_t lineType;
    int16_t lineWidth;
    // This flag, textGroup and fillGroup outrank the cached values: while one is 0, its writer
    // sends the attributes it caches even when they compare equal.
    int16_t lineGroup; // the line group was written
    ColourRecord textColour;
    int16_t textSize;
    int16_t font;
    int16_t textEffects;
    int16_t alignHorizontal;
    int16_t alignVertical;
    int16_t textRotation;
    int16_t textGroup;
    int16_t fillGroup;
};

// Allocated by gemOpen, freed by gemClose; the stream stays the caller's.
struct GemDriverState {
    int16_t nextFontSlot;
    DynArray fonts; // int16 font ids in definition order
    GemAttributeCache cache;
    int16_t colourMode;
    VectorFile out;
    double matrix[6];
};

GemDriverState* stateOf(Vgc* vgc) { return static_cast<GemDriverState*>(vgc->driverState); }

// One record: opcode, vertex count, integer count, sub-opcode, vertices, integers.
void writeRecord(GemDriverState* s, int16_t opcode, int16_t sub, int32_t n, const Point* vertices,
                 const std::vector<int16_t>& integers) {
    if (s->out.error) return;
    putInt16(&s->out, opcode);
    // Both counts precede the data and are written as 16 bits; they must match what the two loops
    // below put.
    putInt16(&s->out, n);
    putInt16(&s->out, static_cast<int32_t>(integers.size()));
    putInt16(&s->out, sub);
    for (int32_t i = 0; i < n; ++i) {
        putInt16(&s->out, vertices[i].x);
        putInt16(&s->out, vertices[i].y);
    }
    for (int16_t v : integers) putInt16(&s->out, v);
}

void writeValues(GemDriverState* s, int16_t opcode, const std::vector<int16_t>& integers) {
    writeRecord(s, opcode, 0, 0, nullptr, integers);
}

void writeEscape(GemDriverState* s, const std::vector<int16_t>& integers) {
    writeRecord(s, 5, 99, 0, nullptr, integers);
}

// Maps 0..255 to 0..1000: 200/51 equals 1000/255, and 25 is half the divisor, which rounds the
// result. 255 gives 51025 / 51 = 1000 and 85 gives 17025 / 51 = 333. The product is computed in
// int, beyond the 16-bit range.
int16_t scaled(int16_t c) { return static_cast<int16_t>((c * 200 + 25) / 51); }

// The nearest of the 16 standard colours.
int16_t nearestColour(const ColourRecord& c) {
    // Any grey other than pure white becomes black, even a very light one; in fills its lightness
    // is carried by the density from patternFillOf.
    if (c.red == c.green && c.green == c.blue) return c.red == 255 ? 0 : 1;
    int16_t best = 2;
    int32_t bestDistance = INT32_MAX;
    for (int16_t i = 2; i < 16; ++i) {
        const int32_t d = std::abs(c.red - kStandardColours[i][0]) + std::abs(c.green - kStandardColours[i][1]) +
                          std::abs(c.blue - kStandardColours[i][2]);
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

// A fill of the 16-colour mode: a standard colour in a pattern whose density
// is style / 8 (8 solid), on white paper.
struct PatternFill {
    int16_t colour;
    int16_t style;
};

// The pattern fill that shows a colour: a grey is black at its darkness;
// any other colour takes the standard colour and density that come nearest
// to it on white (the denser on a tie), so that the standard colours
// themselves fill solid.
PatternFill patternFillOf(const ColourRecord& c) {
    if (c.red == c.green && c.green == c.blue) {
        const int16_t d = static_cast<int16_t>(255 - c.red);
        // Rounds the darkness to eighths: grey 128 has d = 127, and (1016 + 127) / 255 = 4, black
        // at half density. Greys of 240 and above get style 0.
        return {nearestColour(c), static_cast<int16_t>((d * 8 + 127) / 255)};
    }
    PatternFill best{2, 8};
    int32_t bestDistance = INT32_MAX;
    for (int16_t i = 2; i < 16; ++i)
        for (int16_t style = 8; style >= 1; --style) {
            // Sums the differences between the wanted colour and the pattern as seen on white. For
            // 255, 128, 128, red at style 4 gives 255 - 255 * 4 / 8 = 128 in green and blue, so
            // the distance is 0 and the result is {2, 4}.
            int32_t d = 0;
            const int16_t components[3] = {c.red, c.green, c.blue};
            for (int k = 0; k < 3; ++k)
                d += std::abs(components[k] - (255 - (255 - kStandardColours[i][k]) * style / 8));
            if (d < bestDistance) best = {i, style}, bestDistance = d;
        }
    return best;
}

// A colour of one use by the colour mode: RGB record (sub-opcode), colour
// escape (attribute) or standard colour index (opcode).
void writeColour(GemDriverState* s, const ColourRecord& c, int16_t rgbSub, int16_t attribute) {
    if (s->colourMode == 1) {
        const int16_t grey = scaled(static_cast<int16_t>((c.red + c.green + c.blue) / 3));
        writeRecord(s, 5, 18500, 0, nullptr, {attribute, scaled(c.red), scaled(c.green), scaled(c.blue), grey});
    } else if (s->colourMode == 2) {
        // Here the attribute number is itself the opcode: 17 for lines, 22 for text, 25 for fills.
        writeValues(s, attribute, {nearestColour(c)});
    } else {
        writeRecord(s, 138, rgbSub, 0, nullptr, {scaled(c.red), scaled(c.green), scaled(c.blue)});
    }
}

void writeWriteMode(Vgc* vgc, GemDriverState* s) {
    GemAttributeCache& a = s->cache;
    // An unchanged mode is still repeated while one of the three groups is unwritten, so the
    // header's first pass over lines, text and fills sends it each time.
    if (a.writeMode == vgc->drawMode && a.lineGroup && a.textGroup && a.fillGroup) return;
    a.writeMode = vgc->drawMode;
    writeValues(s, 32, {vgc->drawMode});
}

void writeLineAttributes(Vgc* vgc, GemDriverState* s) {
    GemAttributeCache& a = s->cache;
    const LineAttr& l = vgc->line;
    writeWriteMode(vgc, s);
    if (!a.lineGroup || !isSameRgb(a.lineColour, l.colour)) {
        a.lineColour = l.colour;
        writeColour(s, l.colour, 2, 17);
    }
    // The fill kind goes out with the lines and updates the cache that fills use too. If it is a
    // pattern that writeFillAttributes turns into a solid, the kinds differ there and the fill
    // colour is sent again.
    if (!a.lineGroup || a.fillKind != vgc->fill.kind) {
        a.fillKind = vgc->fill.kind;
        writeValues(s, 23, {vgc->fill.kind});
    }
    if (!a.lineGroup || a.lineType != l.style) {
        a.lineType = l.style;
        writeValues(s, 15, {l.style});
    }
    if (!a.lineGroup || a.lineWidth != vgc->deviceLineWidth) {
        a.lineWidth = vgc->deviceLineWidth;
        const Point width{vgc->deviceLineWidth, 0};
        writeRecord(s, 16, 0, 1, &width, {});
    }
    // LineAttr::lineEnd holds the style at the line's start and lineJoin the one at its end, so
    // the names cross over here.
    if (!a.lineGroup || a.lineStart != l.lineEnd || a.lineEnd != l.lineJoin) {
        a.lineStart = l.lineEnd;
        a.lineEnd = l.lineJoin;
        writeValues(s, 108, {l.lineEnd, l.lineJoin});
    }
    a.lineGroup = 1;
}

void writeFillAttributes(Vgc* vgc, GemDriverState* s) {
    GemAttributeCache& a = s->cache;
    const FillAttr& f = vgc->fill;
    int16_t kind = f.kind;
    // Only RGB mode writes the two-colour pattern escape; in the other modes a pattern becomes a
    // solid in its foreground colour.
    if (kind == kFillPattern && s->colourMode != 0) kind = kFillSolid;
    // Must precede writeWriteMode and the colour test: both look at fillGroup, and a changed kind
    // has to make them write again.
    if (kind != a.fillKind) a.fillGroup = 0;
    writeWriteMode(vgc, s);
    const bool colourChanged = !a.fillGroup || !isSameRgb(a.fillColour, f.colour);
    a.fillKind = kind;
    if (kind == kFillPattern) {
        writeValues(s, 23, {4});
        writeEscape(s, {118, f.colour.red, f.colour.green, f.colour.blue, getFillPatternIndex(f), f.background.red,
                        f.background.green, f.background.blue, static_cast<int16_t>(f.flags & 0x10 ? 1 : 0)});
    } else if (kind == kFillHatch) {
        writeValues(s, 23, {3});
        writeValues(s, 24, {getFillPatternIndex(f)});
    } else if (kind == kFillSolid || colourChanged) {
        // d is the mean darkness, 0 for white to 255 for black. Mode 1 sends it twice, as a
        // density in eighths and in thousandths: grey 128 gives d = 127, style 4 and 25425 / 51 =
        // 498.
        const int16_t d = static_cast<int16_t>(255 - (f.colour.red + f.colour.green + f.colour.blue) / 3);
        const int16_t style = static_cast<int16_t>((d * 8 + 127) / 255);
        if (s->colourMode == 1) {
            writeValues(s, 23, {4});
            writeValues(s, 23, {2});
            writeValues(s, 24, {style});
            writeValues(s, 133, {static_cast<int16_t>((d * 200 + 25) / 51)});
        } else if (s->colourMode == 2) {
            writeValues(s, 23, {2});
            writeValues(s, 24, {patternFillOf(f.colour).style});
        } else {
            writeValues(s, 23, {1});
        }
    }
    // The interior records above go out for every solid, hatch and pattern fill; the colour is
    // sent only when it differs or the group was reset.
    if (colourChanged) {
        a.fillColour = f.colour;
        if (s->colourMode == 2)
            writeValues(s, 25, {patternFillOf(f.colour).colour});
        else
            writeColour(s, f.colour, 1, 25);
    }
    a.fillGroup = 1;
}

// Gives the font number for record 21. In RGB mode it is the position in the list that
// gemDefineFont builds, and an undefined font falls back to 0, the first position. Mode 1 uses the
// id itself; so does mode 2, except that ids above 1000 become 2.
int16_t fontOf(Vgc* vgc, GemDriverState* s) {
    const int16_t id = vgc->text.fontId;
    if (s->colourMode == 2 && id > 1000) return 2;
    if (s->colourMode != 0) return id;
    for (int32_t i = 0; i < s->fonts.count; ++i)
        if (*static_cast<int16_t*>(getArrayItem(&s->fonts, i)) == id) return static_cast<int16_t>(i);
    return 0;
}

void writeTextAttributes(Vgc* vgc, GemDriverState* s) {
    GemAttributeCache& a = s->cache;
    const TextAttr& t = vgc->text;
    writeWriteMode(vgc, s);
    if (!a.textGroup || !isSameRgb(a.textColour, t.colour)) {
        a.textColour = t.colour;
        writeColour(s, t.colour, 0, 22);
    }
    const int16_t font = fontOf(vgc, s);
    if (!a.textGroup || a.font != font) {
        a.font = font;
        writeValues(s, 21, {font});
    }
    // The size is kept in thousandths and the record takes whole units: 10500 gives 11 and 10499
    // gives 10.
    const auto size = static_cast<int16_t>((t.size + 500) / 1000);
    if (!a.textGroup || a.textSize != size) {
        a.textSize = size;
        writeValues(s, 107, {size});
    }
    if (!a.textGroup || a.textEffects != t.textOptions) {
        a.textEffects = t.textOptions;
        writeValues(s, 106, {t.textOptions});
    }
    const auto rotation = static_cast<int16_t>(vgc->deviceTextAngle);
    if (!a.textGroup || a.textRotation != rotation) {
        a.textRotation = rotation;
        writeValues(s, 13, {rotation});
    }
    // The text block carries no alignment of its own: left and baseline.
    if (!a.textGroup || a.alignHorizontal != 0 || a.alignVertical != 0) {
        a.alignHorizontal = a.alignVertical = 0;
        writeValues(s, 39, {0, 0});
    }
    a.textGroup = 1;
}

// Packs two type bytes into each integer, the first in the low byte: types 1, 2, 0 become 513 and
// 0. An odd count leaves the last high byte 0, and a null array counts as all zeros, plain line
// points.
std::vector<int16_t> packedTypes(int32_t n, const uint8_t* types) {
    std::vector<int16_t> out(static_cast<size_t>((n + 1) / 2), 0);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t t = types ? types[i] : 0;
        out[static_cast<size_t>(i / 2)] = static_cast<int16_t>(out[static_cast<size_t>(i / 2)] | (i % 2 ? t << 8 : t));
    }
    return out;
}

int16_t gemPolyline(Vgc* vgc, int32_t n, const Point* points) {
    GemDriverState* s = stateOf(vgc);
    writeLineAttributes(vgc, s);
    writeRecord(s, 6, 0, n, points, {});
    return 1;
}

// Brackets a path record in mode 1 and does nothing in the others. The vertex count itself is the
// switch: 1 with a dummy point for on, 0 for off.
void bezierMode(GemDriverState* s, bool on) {
    if (s->colourMode != 1) return;
    const Point origin{0, 0};
    writeRecord(s, 11, 13, on ? 1 : 0, &origin, {});
}

int16_t gemStrokePath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    GemDriverState* s = stateOf(vgc);
    writeLineAttributes(vgc, s);
    bezierMode(s, true);
    writeRecord(s, 6, 13, n, points, packedTypes(n, types));
    bezierMode(s, false);
    return 1;
}

int16_t gemFillPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    GemDriverState* s = stateOf(vgc);
    writeFillAttributes(vgc, s);
    bezierMode(s, true);
    writeRecord(s, 9, 13, n, points, packedTypes(n, types));
    bezierMode(s, false);
    return 1;
}

int16_t gemPolygon(Vgc* vgc, int32_t n, const uint8_t*, const Point* points) {
    GemDriverState* s = stateOf(vgc);
    writeFillAttributes(vgc, s);
    writeRecord(s, 9, 0, n, points, {});
    return 1;
}

int16_t gemBox(Vgc* vgc, Point a, Point b) {
    GemDriverState* s = stateOf(vgc);
    writeFillAttributes(vgc, s);
    // Mode 2 gets the corners with their y values exchanged: (0, 0), (10, 20) is written as (0,
    // 20), (10, 0).
    if (s->colourMode == 2) std::swap(a.y, b.y);
    const Point corners[2] = {a, b};
    writeRecord(s, 11, 1, 2, corners, {});
    return 1;
}

int16_t gemArc(Vgc* vgc, int16_t filled, Point centre, int32_t rx, int32_t ry, int16_t start, int16_t end, int16_t) {
    GemDriverState* s = stateOf(vgc);
    if (filled)
        writeFillAttributes(vgc, s);
    else
        writeLineAttributes(vgc, s);
    // The second vertex is not a position but the two radii; the angles follow as integers, just
    // as they were passed in.
    const Point v[2] = {centre, {rx, ry}};
    writeRecord(s, 11, filled ? 7 : 6, 2, v, {start, end});
    return 1;
}

int16_t gemText(Vgc* vgc, int32_t x, int32_t y, const char* text) {
    GemDriverState* s = stateOf(vgc);
    if (!text || !text[0]) return 0;
    writeTextAttributes(vgc, s);
    const Point v[2] = {{x, y}, {0, 0}};
    // Only the first character is written, so a longer string needs one call per character. The
    // cast through uint8_t keeps codes above 127 from turning negative.
    writeRecord(s, 11, 10, 2, v, {0, 0, static_cast<int16_t>(static_cast<uint8_t>(text[0]))});
    return 1;
}

void gemDefineColor(Vgc* vgc, int16_t index, int16_t red, int16_t green, int16_t blue) {
    writeValues(stateOf(vgc), 14, {index, red, green, blue});
}

void gemTagObject(Vgc* vgc, int16_t a, int16_t b, int16_t c, int16_t d) {
    GemDriverState* s = stateOf(vgc);
    if (s->colourMode == 0) writeEscape(s, {103, a, b, c, d});
}

void gemDefineFont(Vgc* vgc, int16_t fontId, const char* faceName) {
    GemDriverState* s = stateOf(vgc);
    // The escape below carries the name but no id, so the order of the escapes has to equal the
    // order of this list, whose positions fontOf returns. Skipping a known id and returning on a
    // failed append keep the two in step.
    for (int32_t i = 0; i < s->fonts.count; ++i)
        if (*static_cast<int16_t*>(getArrayItem(&s->fonts, i)) == fontId) return;
    if (!appendArrayItem(&s->fonts, &fontId)) {
        alertMessage(ids::framework::outOfMemory);
        return;
    }
    std::vector<int16_t> escape{120};
    for (const char* p = faceName ? faceName : ""; *p; ++p) escape.push_back(static_cast<uint8_t>(*p));
    writeEscape(s, escape);
}

// The page's side in tenths of a millimetre: the side the header's window
// (the same page in device units) is drawn onto by a reader.
int16_t pageTenthsOfMm(int32_t deviceUnits) {
    // Units divided by 1542 are inches, and an inch is 254 tenths of a millimetre, so 771 units
    // give 127. Halves round away from zero.
    const double v = deviceUnits / static_cast<double>(kResolution) * 254;
    return static_cast<int16_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

int16_t writeHeader(Vgc* vgc, const DocumentBounds* b) {
    GemDriverState* s = stateOf(vgc);
    const DocumentBounds none{};
    if (!b) b = &none;
    const Rect& page = b->page;
    // The second word is the number of words, so it and the array size change together. The window
    // runs from lower left to upper right: a page of 1542 by 3084 at 0, 0 gives the sides 254 and
    // 508, then 0, 3083, 1541, 0.
    const int32_t words[24] = {-1,
                               24,
                               101,
                               2,
                               b->x0,
                               b->y0,
                               b->x1,
                               b->y1,
                               pageTenthsOfMm(page.w),
                               pageTenthsOfMm(page.h),
                               page.x,
                               page.y + page.h - 1,
                               page.x + page.w - 1,
                               page.y,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0};
    for (int32_t w : words) putInt16(&s->out, w);
    // Clears the three group flags, which makes the attribute writers below send their groups in
    // full.
    s->cache = GemAttributeCache{};
    vgc->drawMode = 1;
    s->cache.writeMode = 1;
    writeValues(s, 32, {1});
    vgc->line = kDefaultLineAttr;
    vgc->fill = kDefaultFillAttr;
    vgc->text = kDefaultTextAttr;
    // The writers below read deviceLineWidth and deviceTextAngle besides the attributes, so the
    // preparation stands between the new defaults and the writing.
    prepareLine(vgc);
    prepareText(vgc);
    writeLineAttributes(vgc, s);
    writeTextAttributes(vgc, s);
    writeFillAttributes(vgc, s);
    return s->out.error ? 0 : 1;
}

int16_t gemEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
    GemDriverState* s = stateOf(vgc);
    switch (code) {
        case kEscapeBeginGroup:
        case kEscapeEndGroup:
            // Groups are marked outside mode 1, ids in RGB mode only. Both cases return 0 whether
            // or not a record was written; only the bounds case can report success.
            if (s->colourMode != 1) writeEscape(s, {static_cast<int16_t>(code == kEscapeBeginGroup ? 80 : 81)});
            return 0;
        case kEscapeGroupId:
            if (s->colourMode == 0) writeEscape(s, {102, static_cast<int16_t>(parameter)});
            return 0;
        case kEscapeDocumentBounds: return writeHeader(vgc, reinterpret_cast<const DocumentBounds*>(parameter));
        default: return 0;
    }
}

int16_t gemOpen(Vgc* vgc, int16_t, void*, void* parameter) {
    const auto* p = static_cast<const FileDeviceParams*>(parameter);
    if (!p || !p->stream || !p->stream->open) {
        // The context reports nothing of its own: say why it did not open.
        showMessage(ids::framework::fileNotOpened, 1, p && p->fileName ? p->fileName : "");
        return 0;
    }
    auto* s = static_cast<GemDriverState*>(allocMem(sizeof(GemDriverState)));
    if (!s) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    vgc->driverState = s;
    vgc->driver = &kGemDriver;
    attachVectorFile(&s->out, p->stream);
    s->colourMode = p->option;
    const double m[6] = {1, 0, 0, 1, 0, 0};
    std::copy(m, m + 6, s->matrix);
    initArrayStep(&s->fonts, sizeof(int16_t), 4);
    return 1;
}

int16_t gemClose(Vgc* vgc) {
    GemDriverState* s = stateOf(vgc);
    if (!s) return 1;
    putInt16(&s->out, -1);
    // The output buffer's record is a member of the state, so the flush has to come before
    // freeMem.
    const int16_t ok = flushVectorFile(&s->out);
    freeArray(&s->fonts);
    freeMem(s);
    vgc->driverState = nullptr;
    return ok;
}

intptr_t gemQueryKind(int16_t code) { return code == 5 || code == 6 ? kResolution : 0; }

intptr_t gemQuery(Vgc* vgc, int16_t code) {
    if (code == 5 || code == 6) return kResolution;
    if (code == 7) return reinterpret_cast<intptr_t>(stateOf(vgc)->matrix);
    return 0;
}

} // namespace

// Wide, dashed and round-ended lines and two-colour patterns are the
// reader's to draw; hatches and gradients come from the software fills.
constinit const VgcDriver kGemDriver = {
    .capBase = 1,
    .capLineWidth = 1,
    .capWideLines = 1,
    .capWideDashed = 1,
    .capRoundEnds = 1,
    .capPatternFill = 1,
    .drvOpen = gemOpen,
    .drvClose = gemClose,
    .drvDefineColor = gemDefineColor,
    .drvTagObject = gemTagObject,
    .drvDefineFont = gemDefineFont,
    .drvFillPath = gemFillPath,
    .drvStrokePath = gemStrokePath,
    .drvPolyline = gemPolyline,
    .drvPolygon = gemPolygon,
    .drvBox = gemBox,
    .drvArc = gemArc,
    .drvText = gemText,
    .drvQueryKind = gemQueryKind,
    .drvQuery = gemQuery,
    .drvEscape = gemEscape,
};
