// The GEM metafile reader.
#include "io/graphics/gemreader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "framework/base/alert.h"
#include "framework/base/colour.h"
#include "framework/base/memory.h"
#include "framework/base/muldiv.h"
#include "framework/files/streamfile.h"
#include "framework/windows/progressbox.h"
#include "framework/windows/window.h"
#include "graph/editor/graphtext.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphdocument.h"
#include "graphics/attributes.h"
#include "graphics/fontman.h"
#include "graphics/legacytext.h"
#include "graphics/vgc.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"
#include "text/charstyle.h"
#include "text/textformat.h"

namespace {

// Turns a GEM metafile into elements of a graph document. A GemReader carries the shared state:
// stream, current record, scale, attributes, palette, fonts and the shapes waiting for the end of
// an object. After the start attributes and the header, a loop reads one record, scales its points
// to the page and dispatches it, which either changes an attribute or creates an element. Between
// the begin and end records of an object, shapes are collected and then created as one element.
// The first error is kept in the reader, and a 0 travels up to the import function, which turns it
// into a message or a negative result.
constexpr int32_t kHeaderWords = 15;
// This word ends the records by itself; readGemRecord stops on it without reading counts or a
// sub-opcode after it.
constexpr uint16_t kEndRecord = 0xFFFF;
// Records between two updates of the progress box.
constexpr int32_t kProgressStep = 32;
// The largest page side the window's page size is reduced to, tenths of a millimetre.
constexpr int32_t kMaxPageSide = 4318;

// Red, green and blue of palette entries 0 to 15, copied in by readGemHeader. A kSetColour record
// may replace them later.
constexpr int16_t kStandardColours[16][3] = {
    {255, 255, 255}, {0, 0, 0},    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255}, {255, 255, 0}, {255, 0, 255},
    {170, 170, 170}, {85, 85, 85}, {85, 0, 0},  {0, 85, 0},  {0, 0, 85},  {0, 85, 85},   {85, 85, 0},   {85, 0, 85}};

// Record opcodes. An opcode that neither dispatchGemRecord nor setAttribute has a case for, such
// as kPolymarker or kClipping, is read in full and then has no effect on the drawing.
enum : uint16_t {
    kEscape = 5,
    kPolyline = 6,
    kPolymarker = 7,
    kText = 8,
    kFillArea = 9,
    kPrimitive = 11,
    kBaselineAngle = 13,
    kSetColour = 14,
    kLineType = 15,
    kLineWidth = 16,
    kLineColour = 17,
    kMarkerType = 18,
    kMarkerHeight = 19,
    kTextFace = 21,
    kTextColour = 22,
    kFillInterior = 23,
    kFillStyle = 24,
    kFillColour = 25,
    kPerimeter = 104,
    kTextEffects = 106,
    kTextPoints = 107,
    kLineEnds = 108,
    kUserPattern = 112,
    kFilledRectangle = 114,
    kClipping = 129,
    kGreyLevel = 133,
    kRgbColour = 138,
};

// Sub-opcodes of escapes and of the generalized drawing primitives.
enum : uint16_t {
    // In an escape with this sub-opcode, integer 0 holds one of the program's own codes listed
    // further down.
    kOwnRecord = 99,
    kIntensityColour = 18500,
    kBar = 1,
    kEllipse = 5,
    kArc = 6,
    kPie = 7,
    kRoundedBox = 8,
    kFilledRoundedBox = 9,
    kJustifiedText = 10,
};

// Codes of the program's own records.
enum : int16_t {
    kBeginObject = 80,
    kEndObject = 81,
    kGroupOfNext = 102,
    kGroupTag = 103,
    kMarkerPosition = 107,
    kGradientRectangle = 111,
    kGradientEllipse = 115,
    kGradientPie = 117,
    kFillColours = 118,
    kFontName = 120,
};

// GEM fill interiors.
constexpr uint8_t kInteriorPattern = 2;
// With this interior set, a kFillStyle record picks a fill preset at once; the pattern interior is
// resolved later, in applyGemFillColour.
constexpr uint8_t kInteriorHatch = 3;
constexpr uint8_t kInteriorUser = 4;

constexpr uint16_t kOutlineOn = 1;

// Keeps the first error, since a later one may be only its consequence. The 0 it returns lets
// callers leave with a single return statement.
int16_t fail(GemReader* r, int16_t error) {
    if (r->error == gemerror::none) r->error = error;
    return 0;
}

// An index past the record's count gives 0. The buffer is reused from record to record, so reading
// it directly could return a value left by an earlier record.
int16_t integerAt(const GemReader* r, int32_t i) { return i >= 0 && i < r->integerCount ? r->integers[i] : 0; }

// Coordinates lie in pairs, so point 3 is at indexes 6 and 7. A missing point reads as 0, 0.
Point pointAt(const GemReader* r, int32_t i) {
    if (i < 0 || i >= r->vertexCount) return {0, 0};
    return {r->vertices[2 * static_cast<size_t>(i)], r->vertices[2 * static_cast<size_t>(i) + 1]};
}

// A GEM intensity (0..1000) as a colour component.
int16_t fromIntensity(int32_t v) { return clampColourComponent((v * 51 + 100) / 200); }

// Takes three consecutive integers in thousandths. 1000 becomes (51000 + 100) / 200 = 255, and 500
// becomes 25600 / 200 = 128.
ColourRecord intensityColour(const GemReader* r, int32_t first) {
    return {fromIntensity(integerAt(r, first)), fromIntensity(integerAt(r, first + 1)),
            fromIntensity(integerAt(r, first + 2)), 0};
}

// Unlike intensityColour, the three integers are taken as components directly, without scaling;
// the program's own records store them this way.
ColourRecord rgbColour(const GemReader* r, int32_t first) {
    return {clampColourComponent(integerAt(r, first)), clampColourComponent(integerAt(r, first + 1)),
            clampColourComponent(integerAt(r, first + 2)), 0};
}

// A palette entry; an index outside the palette is black.
ColourRecord paletteColour(const GemReader* r, int32_t index) {
    if (index < 0 || index >= 256) return {0, 0, 0, 255};
    return r->palette[index];
}

// Replaces the line mode bits alone; the line type and the end styles in the same packed word stay
// as they are.
void setOutline(GemReader* r, uint16_t mode) {
    r->line.packed = static_cast<uint16_t>((r->line.packed & ~linebits::lineModeMask) | linebits::pack(0, 0, 0, mode));
}

uint16_t outlineOf(const GemReader* r) { return static_cast<uint16_t>(linebits::lineMode(r->line.packed)); }

// The outline flag as the first shape of an object found it.
void saveOutline(GemReader* r) {
    // Later shapes of the same object find a flag that earlier ones have already changed, so
    // saving again would lose the value endObject has to restore.
    if (r->outlineSaved) return;
    r->savedOutline = outlineOf(r);
    r->outlineSaved = true;
}

// ---- scale --------------------------------------------------------------

int32_t roundedTimes(int32_t v, int32_t times, int32_t by) { return mulDivRound(v, times, by); }

// Derives page size, origin, direction of y and length factors from the header. Words 8 and 9 are
// the page size in tenths of a millimetre, words 10 to 13 two window corners; a group of words
// that is entirely zero counts as absent. It changes the header words in place, so it must run
// once, after readGemHeader and before the first record is scaled.
void computeScale(GemReader* r) {
    int16_t* h = r->header;
    const bool window = h[10] != 0 || h[11] != 0 || h[12] != 0 || h[13] != 0;
    const bool page = h[8] != 0 || h[9] != 0;
    if (window) {
        // The + 1 counts both edges, so corners 0 and 999 give 1000. It also keeps the divisor of
        // the later scaling from becoming zero.
        r->windowW = std::abs(int32_t{h[12]} - h[10]) + 1;
        r->windowH = std::abs(int32_t{h[13]} - h[11]) + 1;
        if (page) {
            // Both sides shrink by the same ratio, so the page keeps its proportions: 2100 by 8636
            // becomes 1050 by 4318.
            if (h[9] > kMaxPageSide) {
                const int32_t height = h[9];
                h[8] = static_cast<int16_t>(roundedTimes(h[8], kMaxPageSide, height));
                h[9] = static_cast<int16_t>(roundedTimes(h[9], kMaxPageSide, height));
            }
            // A wide page can still exceed the limit after the height was reduced. This second
            // step shrinks both sides again, so the height stays within the limit.
            if (h[8] > kMaxPageSide) {
                const int32_t width = h[8];
                h[8] = static_cast<int16_t>(roundedTimes(h[8], kMaxPageSide, width));
                h[9] = static_cast<int16_t>(roundedTimes(h[9], kMaxPageSide, width));
            }
            // Page units per window unit, for lengths rather than positions. A page of 2000 and a
            // window width of 1000 give 200000 / 1000 = 200.
            r->lineWidthFactor = h[8] * 100.0 / r->windowW;
            r->markerHeightFactor = h[9] * 100.0 / r->windowH;
        }
        // With a window present, the direction follows from its first corner and replaces the
        // header's own word 3, which is tested further down.
        h[3] = static_cast<int16_t>(h[11] > 0 ? 2 : 0);
        // The origin mixes the two corners: x comes from the first, y from the second.
        r->originX = h[10];
        r->originY = h[13];
    }
    if (page) {
        // Elements use thousandths of a millimetre, so a side of 2970 tenths becomes 297000.
        r->pageW = h[8] * 100;
        r->pageH = h[9] * 100;
    }
    // The value 2 means that y already runs in the document's direction; otherwise transformPoint
    // mirrors it.
    r->flip = h[3] != 2;
    // Half the page is subtracted because the document's origin lies at the centre of the page.
    r->offsetX = -(r->pageW / 2);
    r->offsetY = -(r->pageH / 2);
}

// A coordinate or size on the page; far beyond the page (a window of a few
// units on a large page) it is kept at the element classes' limit, so that
// no element's extent leaves 32 bits.
int32_t pageValue(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kCoordinateLimit, kCoordinateLimit));
}

// Moves a point to the window's origin, scales it to the page and shifts it so that the page's
// centre is 0. With origin 0, a window width of 1000 and a page width of 100000, x = 500 gives
// 50000 - 50000 = 0. The sums are made in 64 bits and limited by pageValue before they are
// narrowed.
Point transformPoint(const GemReader* r, int32_t x, int32_t y) {
    const int64_t px = int64_t{mulDivRound(x - r->originX, r->pageW, r->windowW)} + r->offsetX;
    const int64_t y1 = mulDivRound(y - r->originY, r->pageH, r->windowH);
    // For a page height of 100000, a scaled y of 0 becomes 50000 when mirrored and -50000
    // otherwise.
    return {pageValue(px), pageValue(r->flip ? int64_t{r->pageH} - r->pageH / 2 - y1 : y1 - r->pageH / 2)};
}

// The point of a primitive that holds sizes rather than a position, and
// whether its y is scaled too; -1 for none.
int32_t sizePointOf(uint16_t sub, bool* scalesY) {
    *scalesY = sub == kEllipse || sub == kArc || sub == kPie;
    // The result is a point index. Sub-opcodes 2 to 4 have an entry here, although primitive()
    // creates nothing for them.
    switch (sub) {
        case 2:
        case 3: return 3;
        case 4: return 2;
        case kEllipse:
        case kArc:
        case kPie:
        case kJustifiedText: return 1;
        default: return -1;
    }
}

// Converts the record's points in place, so it may run just once per record. Records in the main
// loop get here through scaleRecord; readGradientShape, which reads its own records, calls it
// directly.
void transformGemPoints(GemReader* r) {
    bool scalesY = false;
    const int32_t sizePoint = r->opcode == kPrimitive ? sizePointOf(r->subOpcode, &scalesY) : -1;
    for (int32_t i = 0; i < r->vertexCount; ++i) {
        int32_t& x = r->vertices[2 * static_cast<size_t>(i)];
        int32_t& y = r->vertices[2 * static_cast<size_t>(i) + 1];
        // A size must not be shifted by the origin and the page offset: a radius would otherwise
        // change by half a page. For justified text only x is scaled, and y stays as read.
        if (i == sizePoint) {
            x = pageValue(mulDivRound(x, r->pageW, r->windowW));
            if (scalesY) y = pageValue(mulDivRound(y, r->pageH, r->windowH));
            continue;
        }
        const Point p = transformPoint(r, x, y);
        x = p.x;
        y = p.y;
    }
}

// A length times a factor, truncated; at least 1.
int32_t scaledLength(int32_t v, double factor) {
    // The limit comes before the cast because converting a double outside the range of int32_t is
    // undefined.
    const double scaled = std::clamp(v * factor, -1e9, 1e9);
    const auto t = static_cast<int32_t>(scaled);
    // A thin line must not vanish: 3 times 0.2 is 0.6, which truncates to 0 and becomes 1.
    return t == 0 ? 1 : t;
}

// Runs between reading and dispatching, so the handlers find page units in the vertices. Positions
// go through the full transformation, while line width and marker height are lengths and take a
// factor alone.
void scaleRecord(GemReader* r) {
    switch (r->opcode) {
        case kEscape:
        case kPolyline:
        case kPolymarker:
        case kText:
        case kFillArea:
        case kPrimitive:
        case kFilledRectangle:
        case kClipping: transformGemPoints(r); break;
        case kLineWidth:
            // Without a point in the record, the buffer still holds an older record's value, which
            // must not be scaled again.
            if (r->vertexCount > 0) r->vertices[0] = scaledLength(r->vertices[0], r->lineWidthFactor);
            break;
        case kMarkerHeight:
            // The marker height is the y of the point, hence the vertical factor.
            if (r->vertexCount > 0) r->vertices[1] = scaledLength(r->vertices[1], r->markerHeightFactor);
            break;
        default: break;
    }
}

// ---- reading ------------------------------------------------------------

// Reads `count` words; those at `keep` and beyond are dropped. Every word
// counts.
int16_t readWords(GemReader* r, int32_t count, int32_t keep, int16_t* into) {
    // The buffer holds 512 words, so 1200 words are read in portions of 512, 512 and 176.
    uint8_t buffer[1024];
    int32_t done = 0;
    while (done < count) {
        const int32_t n = std::min<int32_t>(count - done, static_cast<int32_t>(sizeof buffer / 2));
        if (!readBytes(r->stream, buffer, 2 * n)) return fail(r, gemerror::read);
        for (int32_t i = 0; i < n; ++i)
            if (done + i < keep) into[done + i] = static_cast<int16_t>(os::loadLe16(buffer + 2 * i));
        done += n;
        // Dropped words are included, because this total becomes the result of importGemMetafile
        // and must match what was taken from the stream.
        r->words += n;
    }
    return 1;
}

// The record header and its values: 1 read, 0 at the end record or after an
// error (the error state tells).
int16_t readGemRecord(GemReader* r) {
    int16_t head[4] = {};
    if (!readWords(r, 1, 1, head)) return 0;
    r->opcode = static_cast<uint16_t>(head[0]);
    // The error state stays at none here, which is how readGemRecords tells a regular end from a
    // failure.
    if (r->opcode == kEndRecord) return 0;
    if (!readWords(r, 3, 3, head + 1)) return 0;
    const int32_t vertices = head[1], integers = head[2];
    r->subOpcode = static_cast<uint16_t>(head[3]);
    // The counts are signed 16-bit words, so a stored 0x8000 or more shows up negative and is
    // refused before it is used as a length.
    if (vertices < 0 || integers < 0) return fail(r, gemerror::read);
    // The user is asked once per oversized record; the answer 0 cancels the import, any other
    // continues with the first kGemMaxPoints points.
    if (vertices > kGemMaxPoints && showMessage(ids::grapheditor::gemTooManyPoints, 0, 2 * kGemMaxPoints) == 0)
        return fail(r, gemerror::cancelled);
    // Only what fits is kept, but the calls below still read the full counts. Otherwise the stream
    // would stop inside this record and the next one would start at the wrong word.
    r->vertexCount = std::min(vertices, kGemMaxPoints);
    r->integerCount = std::min(integers, kGemMaxIntegers);
    static_assert(sizeof(int32_t) == 2 * sizeof(int16_t));
    // The file's 16-bit coordinates are read here first and then widened, since page coordinates
    // such as 148500 need 32 bits and the transformation works in place.
    int16_t pointWords[2 * kGemMaxPoints];
    if (!readWords(r, 2 * vertices, 2 * r->vertexCount, pointWords)) return 0;
    for (int32_t i = 0; i < 2 * r->vertexCount; ++i) r->vertices[static_cast<size_t>(i)] = pointWords[i];
    if (!readWords(r, integers, r->integerCount, r->integers.data())) return 0;
    return 1;
}

// ---- elements -----------------------------------------------------------

// The group number of the next element: the one-shot number, else the
// default. A group is never its own member.
int16_t takeGroup(GemReader* r, int16_t ownNumber) {
    int16_t group = r->defaultGroup;
    // A one-shot number is used up by the element that takes it; the next element falls back to
    // the default group.
    if (r->nextGroup != 0) {
        group = r->nextGroup;
        r->nextGroup = 0;
    }
    // A group element numbered -5 that would land in group -5 gets 0, no group, instead of
    // containing itself.
    return ownNumber != 0 && group == ownNumber ? 0 : group;
}

// Element creation during the records passes through here, so the group number is applied and used
// up in one place. A null object is reported as lack of memory. ownNumber is given for group
// elements alone.
int16_t addElement(GraphDocument* d, GemReader* r, uint8_t type, const ElementParams& p, int16_t ownNumber = 0) {
    const int16_t group = takeGroup(r, ownNumber);
    return createGraphObject(d, type, &p, group, 0) ? 1 : fail(r, gemerror::memory);
}

// Removes what a gradient or pattern has left: both colours become equal, and the angle, the
// reversed flag and the preset are reset.
void makeSolid(ElementFillAttr* fill) {
    fill->kind = kFillSolid;
    fill->background = fill->colour;
    fill->angle = 0;
    fill->style = static_cast<uint8_t>(fill->style & ~kFillLinearReversed);
    setFillPreset(fill, 0);
}

// Settles the fill just before an element is created, because interior, style, colour index and
// tint arrive in separate records. The palette is consulted unless a colour was set directly:
// directFill holds for one use, trueColour stays set.
void applyGemFillColour(GemReader* r) {
    ElementFillAttr& f = r->fill;
    if (!r->directFill && !r->trueColour) {
        f.colour = paletteColour(r, r->fillColourIndex);
        if (r->greyLevel) {
            tintColour(&f.colour, f.colour, r->tint);
            // The grey level tints a single fill; without this, later shapes would be tinted as
            // well.
            r->greyLevel = false;
        } else if (f.kind == kInteriorUser) {
            // The tint is a count of pattern bits here. A pattern with all 16 times 16 bits set
            // counts 256, one more than a tint may be.
            r->tint = std::min<int16_t>(r->tint, 255);
            tintColour(&f.colour, f.colour, r->tint);
            makeSolid(&f);
        } else if (f.kind == kInteriorPattern && r->fillStyle >= 0 && r->fillStyle < 9) {
            // Pattern styles 0 to 8 become evenly spaced tints: 0 gives 0, 4 gives 4 * 255 / 8 =
            // 127, and 8 gives 255.
            r->tint = static_cast<int16_t>(r->fillStyle * 255 / 8);
            tintColour(&f.colour, f.colour, r->tint);
        }
    }
    // The pattern is represented by its tinted colour alone, also when the colour was set
    // directly.
    if (f.kind == kInteriorPattern) makeSolid(&f);
    r->directFill = false;
}

// The point-type bytes of the record's integers, one per point.
std::vector<uint8_t> pointTypes(const GemReader* r, int32_t points) {
    std::vector<uint8_t> types(static_cast<size_t>(points), 0);
    for (int32_t i = 0; i < points; ++i) {
        // Each word holds two types, the low byte first: 0x0201 gives type 1 to point 0 and type 2
        // to point 1. Points beyond the last word get type 0.
        const auto word = static_cast<uint16_t>(integerAt(r, i / 2));
        types[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 2 ? word >> 8 : word & 0xFF);
    }
    return types;
}

// Point types decide the element: with them a polyline is created, without them an open polyline.
// `types` must be empty or hold one byte per point. The parameters count coordinates, so 4 points
// are passed as 8 values.
int16_t addPolyline(GraphDocument* d, GemReader* r, const int32_t* coords, int32_t points, std::vector<uint8_t> types,
                    const ElementLineAttr& line, const ElementFillAttr& fill) {
    ElementParams e{};
    const auto values = static_cast<int16_t>(2 * points);
    if (!types.empty()) {
        e.polyline = PolylineParams{coords, types.data(), values, &line, &fill, nullptr};
        return addElement(d, r, elementtype::polyline, e);
    }
    e.freehand = FreehandParams{coords, values, &line, &fill, nullptr};
    return addElement(d, r, elementtype::openPolyline, e);
}

int16_t addRectangle(GraphDocument* d, GemReader* r, Point a, Point b, const ElementLineAttr& line,
                     const ElementFillAttr& fill) {
    ElementParams e{};
    e.rectangle = RectParams{a.x, a.y, b.x, b.y, &line, &fill, nullptr};
    return addElement(d, r, elementtype::rectangle, e);
}

int16_t addRoundRect(GraphDocument* d, GemReader* r, Point a, Point b, const ElementLineAttr& line,
                     const ElementFillAttr& fill) {
    ElementParams e{};
    e.roundRect = RoundRectParams{a.x, a.y, b.x, b.y, 0, &line, &fill, nullptr};
    return addElement(d, r, elementtype::roundRect, e);
}

// Whole ellipses, arcs and pies share one element type and differ in their angles, which are in
// tenths of a degree: 0 to 3600 is the full turn.
int16_t addArc(GraphDocument* d, GemReader* r, Point centre, Point radii, int16_t start, int16_t end,
               const ElementLineAttr& line, const ElementFillAttr& fill) {
    ElementParams e{};
    e.arc = ArcParams{centre.x, centre.y, radii.x, radii.y, start, end, 0, &line, &fill, nullptr};
    return addElement(d, r, elementtype::ellipse, e);
}

// Uses the marker type and height current at the time of the call, which is the end of the object
// and not the moment the position was read. The marker record is a local that lives just until
// addElement returns.
int16_t addMarker(GraphDocument* d, GemReader* r, Point at) {
    const MarkerRecord marker{r->markerHeight, r->markerType};
    ElementParams e{};
    e.marker = MarkerParams{at.x, at.y, 0, &marker, &r->line, &r->fill, nullptr};
    return addElement(d, r, elementtype::marker, e);
}

// Width, line height and baseline offset of the markup with the reader's
// text attributes, unrotated, on the view's context; estimated from the
// size without one.
void measureGemText(GraphDocument* d, const GemReader* r, const char* text, int32_t* w, int32_t* h, int32_t* b) {
    Vgc* vgc = d->viewVgc;
    // A text size of 12000 gives a height of 12000 * 25400 / 72000 = 4233, half of that for each
    // byte of the text, and a baseline offset of 3174. The product is formed in 64 bits and
    // limited so that a long text cannot overflow the width.
    if (!vgc) {
        *h = static_cast<int32_t>(int64_t{r->textSize} * 25400 / 72000);
        *w =
            static_cast<int32_t>(std::min<int64_t>(int64_t{*h} / 2 * static_cast<int64_t>(std::strlen(text)), 1 << 29));
        *b = *h * 3 / 4;
        return;
    }
    // The context belongs to the view, so its text attributes are put back after measuring.
    const TextAttr saved = vgc->text;
    ElementTextAttr attr{};
    attr.colour = r->textColour;
    attr.size = r->textSize;
    attr.fontId = r->fontId;
    TextAttr device{};
    toDeviceTextAttributes(&device, &attr);
    setTextAttr(vgc, device);
    measureTextLine(vgc, text, w, h, b);
    setTextAttr(vgc, saved);
}

// Collects one character from the low byte of each integer, starting at firstInteger, up to a zero
// or the length limit. The text is converted to markup, measured and placed by its baseline.
// Unlike shapes, text is created at once, even inside an object bracket.
int16_t createGemText(GraphDocument* d, GemReader* r, Point at, int32_t firstInteger) {
    char text[kGemMaxText + 1] = {};
    int32_t length = 0;
    for (int32_t i = firstInteger; i < r->integerCount && length < kGemMaxText; ++i) {
        const auto c = static_cast<char>(r->integers[static_cast<size_t>(i)] & 0xFF);
        if (c == 0) break;
        text[length++] = c;
    }
    // An empty text is valid input and creates nothing.
    if (length == 0) return 1;
    applyGemFillColour(r);
    if (r->options & gemoption::legacyChars) {
        // The rewriting inserts marks only in texts shorter than its limit,
        // which leaves room in a buffer of twice that.
        char wide[2 * 1024] = {};
        // `wide` was cleared beforehand, so the copied characters are followed by a zero.
        std::memcpy(wide, text, static_cast<size_t>(length));
        convertLegacyChars(wide);
        // The rewritten text may be longer than before; what exceeds kGemMaxText is cut, and the
        // next line ends the string again.
        std::memcpy(text, wide, kGemMaxText);
        text[kGemMaxText] = 0;
    }
    // The conversion may return null, in which case the unconverted text serves as markup.
    char* converted = legacyTextToMarkup(text);
    const char* markup = converted ? converted : text;
    int32_t w = 0, h = 0, b = 0;
    measureGemText(d, r, markup, &w, &h, &b);
    const int16_t a = r->baselineAngle;
    int32_t dx = 0, dy = b;
    // The record gives a point on the baseline, but the box starts at its top. The offset b is
    // therefore turned with the text: at angle 0 it is purely vertical, at 900, which is 90
    // degrees, sin is 1 and the whole of it goes to x.
    if (a != 0) {
        const double radians = a / 10.0 * std::numbers::pi / 180;
        dx = static_cast<int32_t>(std::sin(radians) * b);
        dy = static_cast<int32_t>(std::cos(radians) * b);
    }
    CharStyle style{};
    style.font = r->fontId;
    style.size = r->textSize;
    style.colour = r->textColour;
    style.alignment = kAlignLeft;
    style.lineSpacing = h;
    ElementParams e{};
    e.text = TextParams{};
    e.text.box = {at.x - dx, at.y - dy, w + 1, h + 1};
    e.text.line = ElementLineAttr{{0, 0, 0, 255}, 100, 0};
    e.text.text = markup;
    e.text.textLength = static_cast<int32_t>(std::strlen(markup));
    e.text.angle = a;
    charStyleToFormat(&e.text.format, &style);
    const int16_t made = addElement(d, r, elementtype::text, e);
    // Must come after addElement, since the parameters point into this buffer.
    freeMem(converted);
    return made;
}

// ---- object brackets ----------------------------------------------------

// Creates the first pending shape of the closed bracket.
int16_t createPending(GraphDocument* d, GemReader* r) {
    // One bracket yields at most one element. If several shapes are pending, the order of these
    // tests decides and the rest is discarded by endObject. A bracket with nothing pending counts
    // as success.
    GemPending& p = r->pending;
    if (p.marker) return addMarker(d, r, p.markerAt);
    if (p.polygon) {
        const auto points = static_cast<int32_t>(p.polygonCoords.size() / 2);
        return addPolyline(d, r, p.polygonCoords.data(), points, p.polygonTypes, r->line, r->fill);
    }
    if (p.ellipse) return addArc(d, r, p.centre, p.radii, p.start, p.end, r->line, r->fill);
    if (p.rectangle) return addRectangle(d, r, p.rectA, p.rectB, r->line, r->fill);
    if (p.roundRect) return addRoundRect(d, r, p.roundA, p.roundB, r->line, r->fill);
    return 1;
}

// Closes the bracket: the fill is settled first, then the pending shape is created with the
// outline flag its records have left.
int16_t endObject(GraphDocument* d, GemReader* r) {
    r->bracketOpen = false;
    applyGemFillColour(r);
    const int16_t made = createPending(d, r);
    // The flag goes back after the element was made; restoring it earlier would give the shape the
    // wrong outline.
    if (r->outlineSaved) setOutline(r, r->savedOutline);
    r->outlineSaved = false;
    // Without a fresh state the next bracket would create this shape again.
    r->pending = GemPending{};
    return made;
}

// The points are copied because the next record overwrites the reader's buffers. A polygon already
// pending in this bracket is replaced, and its types are cleared so that they cannot be combined
// with the new points.
void keepPolygon(GemReader* r) {
    GemPending& p = r->pending;
    p.polygon = true;
    p.polygonCoords.assign(r->vertices.begin(), r->vertices.begin() + 2 * r->vertexCount);
    p.polygonTypes.clear();
    if (r->integerCount > 0) p.polygonTypes = pointTypes(r, r->vertexCount);
}

// A polyline inside a bracket is a separate line, the outline of a shape already pending, or a new
// pending polygon. The number of points and the pending flags tell which.
int16_t polylineInBracket(GraphDocument* d, GemReader* r) {
    GemPending& p = r->pending;
    const int32_t n = r->vertexCount;
    // Two points become a line element immediately, and a pending polygon is dropped. The outline
    // mode is switched on in a copy, so the line shows whatever the current flag is.
    if (n == 2) {
        p.polygon = false;
        applyGemFillColour(r);
        ElementLineAttr line = r->line;
        line.packed = static_cast<uint16_t>((line.packed & ~linebits::lineModeMask) | linebits::pack(0, 0, 0, 1));
        const Point a = pointAt(r, 0), b = pointAt(r, 1);
        ElementParams e{};
        e.line = LineParams{a.x, a.y, b.x, b.y, &line, nullptr};
        return addElement(d, r, elementtype::line, e);
    }
    // Three points after an ellipse or five after a rectangle, its four corners and the first
    // again, merely trace the pending shape. Keeping them as a polygon would win over that shape
    // in createPending.
    if ((n == 3 && p.ellipse) || (n == 5 && p.rectangle)) {
        setOutline(r, kOutlineOn);
        return 1;
    }
    // The order matters: save the flag first, then switch it on. The polygon ends up both filled
    // and outlined.
    saveOutline(r);
    keepPolygon(r);
    setOutline(r, kOutlineOn);
    return 1;
}

// ---- drawing records ----------------------------------------------------

int16_t polyline(GraphDocument* d, GemReader* r) {
    // A single point makes no line; the record is skipped without an error.
    if (r->vertexCount < 2) return 1;
    if (r->bracketOpen) return polylineInBracket(d, r);
    applyGemFillColour(r);
    ElementLineAttr line = r->line;
    // An open polyline is always drawn and never filled. Both settings go into copies, so the
    // reader's attributes for later shapes are untouched.
    line.packed = static_cast<uint16_t>((line.packed & ~linebits::lineModeMask) | linebits::pack(0, 0, 0, 1));
    ElementFillAttr fill = r->fill;
    fill.kind = kFillNone;
    std::vector<uint8_t> types;
    if (r->integerCount > 0) types = pointTypes(r, r->vertexCount);
    return addPolyline(d, r, r->vertices.data(), r->vertexCount, std::move(types), line, fill);
}

int16_t fillArea(GraphDocument* d, GemReader* r) {
    if (r->vertexCount < 2) return 1;
    // Inside a bracket the area is only remembered, with the outline off. A polyline that follows
    // in the same bracket switches the outline on.
    if (r->bracketOpen) {
        saveOutline(r);
        setOutline(r, 0);
        keepPolygon(r);
        return 1;
    }
    applyGemFillColour(r);
    std::vector<uint8_t> types;
    if (r->integerCount > 0) types = pointTypes(r, r->vertexCount);
    // Outside a bracket, the outline flag of the last kPerimeter record applies, as r->line is
    // passed unchanged.
    return addPolyline(d, r, r->vertices.data(), r->vertexCount, std::move(types), r->line, r->fill);
}

int16_t filledRectangle(GraphDocument* d, GemReader* r) {
    const Point a = pointAt(r, 0), b = pointAt(r, 1);
    if (r->bracketOpen) {
        saveOutline(r);
        setOutline(r, 0);
        r->pending.rectangle = true;
        r->pending.rectA = a;
        r->pending.rectB = b;
        return 1;
    }
    applyGemFillColour(r);
    ElementLineAttr line = r->line;
    // This record is drawn without an outline whatever the current flag says, in contrast to kBar,
    // which passes r->line as it is.
    line.packed &= static_cast<uint16_t>(~linebits::lineModeMask);
    return addRectangle(d, r, a, b, line, r->fill);
}

void pendEllipse(GemReader* r, Point centre, Point radii, int16_t start, int16_t end) {
    r->pending.ellipse = true;
    r->pending.centre = centre;
    r->pending.radii = radii;
    r->pending.start = start;
    r->pending.end = end;
}

// An outline only: not filled, outlined, for this element.
int16_t openShape(GraphDocument* d, GemReader* r, bool arc, Point a, Point b) {
    // The fill is settled even though the shape has none, which also uses up a directly set fill
    // colour.
    applyGemFillColour(r);
    ElementLineAttr line = r->line;
    line.packed = static_cast<uint16_t>((line.packed & ~linebits::lineModeMask) | linebits::pack(0, 0, 0, 1));
    ElementFillAttr fill = r->fill;
    fill.kind = kFillNone;
    if (arc) return addArc(d, r, a, b, integerAt(r, 0), integerAt(r, 1), line, fill);
    return addRoundRect(d, r, a, b, line, fill);
}

// Outside a bracket each shape is created at once. Inside, the filled kinds are stored with the
// outline off, and the arc or rounded box that follows switches it on, so a fill and its border
// become one element instead of two.
int16_t primitive(GraphDocument* d, GemReader* r) {
    const Point a = pointAt(r, 0), b = pointAt(r, 1);
    GemPending& p = r->pending;
    const bool in = r->bracketOpen;
    switch (r->subOpcode) {
        case kBar:
        case kFilledRoundedBox:
            if (!in) {
                applyGemFillColour(r);
                if (r->subOpcode == kBar) return addRectangle(d, r, a, b, r->line, r->fill);
                return addRoundRect(d, r, a, b, r->line, r->fill);
            }
            saveOutline(r);
            setOutline(r, 0);
            (r->subOpcode == kBar ? p.rectangle : p.roundRect) = true;
            (r->subOpcode == kBar ? p.rectA : p.roundA) = a;
            (r->subOpcode == kBar ? p.rectB : p.roundB) = b;
            return 1;
        case kEllipse:
        case kPie: {
            // Only a pie carries its angles in the record; an ellipse gets the full turn.
            const int16_t start = r->subOpcode == kPie ? integerAt(r, 0) : int16_t{0};
            const int16_t end = r->subOpcode == kPie ? integerAt(r, 1) : int16_t{3600};
            if (!in) {
                applyGemFillColour(r);
                return addArc(d, r, a, b, start, end, r->line, r->fill);
            }
            saveOutline(r);
            setOutline(r, 0);
            pendEllipse(r, a, b, start, end);
            return 1;
        }
        case kArc:
            if (!in) return openShape(d, r, true, a, b);
            // An arc without a filled ellipse before it supplies centre and radii itself. If one
            // is pending, its geometry stays and the arc contributes its angles and the outline.
            if (!p.ellipse) {
                saveOutline(r);
                pendEllipse(r, a, b, 0, 3600);
            }
            p.start = integerAt(r, 0);
            p.end = integerAt(r, 1);
            setOutline(r, kOutlineOn);
            return 1;
        case kRoundedBox:
            if (!in) return openShape(d, r, false, a, b);
            // A pending filled box keeps its own corners; the outline box then only turns the
            // border on.
            if (!p.roundRect) {
                saveOutline(r);
                p.roundRect = true;
                p.roundA = a;
                p.roundB = b;
            }
            setOutline(r, kOutlineOn);
            return 1;
        // The characters start at integer 2; the two before them are not part of the text.
        case kJustifiedText: return createGemText(d, r, a, 2);
        default: return 1;
    }
}

// ---- attributes ---------------------------------------------------------

// The font of a GEM face number: generic kind and style flags.
int16_t faceFont(int16_t face) {
    // These values also serve faces not listed below. Style 3 combines the flags 1 and 2, so 1014
    // gives kind 3 with both.
    int16_t kind = 4, style = 0;
    switch (face) {
        case 1004: style = 2; break;
        case 1005: style = 1; break;
        case 1006: style = 3; break;
        case 14:
        case 1011: kind = 3; break;
        case 1012: kind = 3, style = 2; break;
        case 1013: kind = 3, style = 1; break;
        case 1014: kind = 3, style = 3; break;
        case 10830: kind = 5; break;
        default: break;
    }
    return getFontIdByName(style, kind, "*", 0, 1);
}

void setTextFace(GemReader* r) {
    const int16_t face = integerAt(r, 0);
    // Until a font name record has arrived, the number is a GEM face. After that it is a position
    // in the font table, so the same number can mean a different font.
    if (!r->fontTableInUse) {
        r->fontId = faceFont(face);
        return;
    }
    const bool inTable = face >= 0 && face < static_cast<int32_t>(r->fontTable.size());
    if (inTable) {
        r->fontId = r->fontTable[static_cast<size_t>(face)];
        return;
    }
    // The export's variants write font ids, with the names beside them: a
    // number past the table that one of its fonts has is that font.
    const bool named = std::find(r->fontTable.begin(), r->fontTable.end(), face) != r->fontTable.end();
    r->fontId = named ? face : r->defaultFontId;
}

// Looks in a small list of earlier results before asking the font manager, since the same name may
// occur repeatedly.
int16_t fontByName(GemReader* r, const std::string& name) {
    for (const GemFontLookup& f : r->fontNames)
        if (f.name == name) return f.fontId;
    const int16_t id = getFontIdByName(0, 0, name.c_str(), 0, 1);
    // At 16 entries the oldest one makes room, so the list stays bounded for a file with many
    // names.
    if (r->fontNames.size() >= 16) r->fontNames.erase(r->fontNames.begin());
    r->fontNames.push_back({name, id});
    return id;
}

int16_t addFontName(GemReader* r) {
    std::string name;
    // Integer 0 is the record's code, so the name starts at 1. It ends at a zero, at the last
    // integer or at the length limit.
    for (int32_t i = 1; i < r->integerCount && static_cast<int32_t>(name.size()) < kGemMaxFontName; ++i) {
        const auto c = static_cast<char>(r->integers[static_cast<size_t>(i)] & 0xFF);
        if (c == 0) break;
        name += c;
    }
    // A repeated name is appended again, because the position in this table is the face number the
    // text records use.
    r->fontTable.push_back(fontByName(r, name));
    r->fontTableInUse = true;
    return 1;
}

// Sets the two colours, the angle and the reversed flag; the fill's kind is left to the caller.
void setFillColours(GemReader* r, ColourRecord fg, ColourRecord bg, int16_t angle, bool reversed, ElementFillAttr* f) {
    f->colour = fg;
    f->background = bg;
    f->angle = angle;
    f->style = static_cast<uint8_t>(reversed ? f->style | kFillLinearReversed : f->style & ~kFillLinearReversed);
    (void)r;
}

int16_t groupTag(GraphDocument* d, GemReader* r) {
    // A positive number in the file turns negative: 5 becomes -5. Zero is refused here, while
    // kGroupOfNext accepts it as no group.
    const int16_t number = static_cast<int16_t>(-integerAt(r, 3));
    // A group number must be negative until the groups are relinked.
    if (number >= 0) return fail(r, gemerror::read);
    const int16_t a = integerAt(r, 1), b = integerAt(r, 2);
    ElementParams e{};
    // Nonzero values in integers 1 or 2 make a chart part, unless the caller asked for plain
    // groups; the number is handled alike in both cases.
    if ((a != 0 || b != 0) && !(r->options & gemoption::plainGroups)) {
        e.chartPart = ChartPartParams{0, 0, a, b, number, nullptr};
        return addElement(d, r, elementtype::chartPart, e, number);
    }
    e.group = GroupParams{number, nullptr};
    return addElement(d, r, elementtype::group, e, number);
}

int16_t readGemGradient(GraphDocument* d, GemReader* r, int16_t code);

// Integer 0 selects the action. Unknown codes are skipped, so a file with further records still
// loads.
int16_t handleGemComment(GraphDocument* d, GemReader* r) {
    switch (integerAt(r, 0)) {
        case kBeginObject: r->bracketOpen = true; return 1;
        case kEndObject: return endObject(d, r);
        case kGroupOfNext: {
            // Numbers of a file are negative until the groups are relinked; a
            // positive one would join a group of the document.
            const auto number = static_cast<int16_t>(-integerAt(r, 1));
            if (number > 0) return fail(r, gemerror::read);
            r->nextGroup = number;
            return 1;
        }
        case kGroupTag: return groupTag(d, r);
        case kMarkerPosition:
            // The marker waits for the next end-object record, where it takes precedence over any
            // other pending shape.
            r->pending.marker = true;
            r->pending.markerAt = pointAt(r, 0);
            return 1;
        case kGradientRectangle:
        case kGradientEllipse:
        // This call also reads the records that follow, up to the end of the object, so the main
        // loop never sees them.
        case kGradientPie: return readGemGradient(d, r, integerAt(r, 0));
        case kFillColours:
            // The integers are the foreground in 1 to 3, the angle in 4, the background in 5 to 7
            // and the direction in 8.
            setFillColours(r, rgbColour(r, 1), rgbColour(r, 5), integerAt(r, 4), integerAt(r, 8) != 0, &r->fill);
            return 1;
        case kFontName: return addFontName(r);
        default: return 1;
    }
}

void intensityEscape(GemReader* r) {
    const ColourRecord c = intensityColour(r, 1);
    // Integer 0 names the attribute by the opcode of its ordinary colour record.
    switch (integerAt(r, 0)) {
        case kLineColour: r->line.colour = c; break;
        case kTextColour: r->textColour = c; break;
        case kFillColour:
            r->fill.colour = c;
            // Without this flag, applyGemFillColour would replace the colour by the palette entry.
            // Line and text colours need no flag, as they are not looked up again.
            r->directFill = true;
            break;
        default: break;
    }
}

int16_t setColour(GemReader* r) {
    const int16_t index = integerAt(r, 0);
    // An index outside the palette is ignored. Line and text colours already taken from the entry
    // do not change, but the fill colour does, since it is looked up when a shape is created.
    if (index >= 0 && index < 256) r->palette[index] = intensityColour(r, 1);
    return 1;
}

// The components are intensities up to 1000, and the sub-opcode selects fill, line or text.
void rgbRecord(GemReader* r) {
    const ColourRecord c = intensityColour(r, 0);
    if (r->subOpcode == 1)
        r->fill.colour = c;
    else if (r->subOpcode == 2)
        r->line.colour = c;
    else
        r->textColour = c;
    // From here on the palette no longer determines the fill colour; nothing in the reader's
    // functions clears this flag.
    r->trueColour = true;
}

// The number of set bits in a 16 by 16 pattern measures its density and later serves as the tint:
// 128 bits give a half tint.
int16_t countBits(const GemReader* r) {
    int32_t n = 0;
    for (int32_t i = 0; i < 16; ++i) n += std::popcount(static_cast<uint16_t>(integerAt(r, i)));
    return static_cast<int16_t>(n);
}

// Stores an attribute for the shapes that follow. Opcodes without a case are ignored and reported
// as success, so they do not stop the import.
int16_t setAttribute(GemReader* r) {
    const int16_t v = integerAt(r, 0);
    switch (r->opcode) {
        case kBaselineAngle: r->baselineAngle = v; break;
        case kSetColour: return setColour(r);
        case kLineType: {
            // Only the low seven bits count: 131 gives type 3. A type outside 1 to 6 becomes 1.
            const int16_t type = static_cast<int16_t>(v & 0x7F);
            r->line.packed = linebits::withLineType(r->line.packed, type >= 1 && type <= 6 ? type : 1);
            break;
        }
        // The value was scaled by scaleRecord and may exceed the 16-bit field, hence the limit. A
        // record without a point gives width 0.
        case kLineWidth: r->line.width = static_cast<int16_t>(std::clamp(pointAt(r, 0).x, 0, 32767)); break;
        case kLineColour: r->line.colour = paletteColour(r, v); break;
        case kMarkerType: r->markerType = v; break;
        case kMarkerHeight: r->markerHeight = pointAt(r, 0).y; break;
        case kTextFace: setTextFace(r); break;
        case kTextColour: r->textColour = paletteColour(r, v); break;
        case kFillInterior: r->fill.kind = static_cast<uint8_t>(v); break;
        case kFillStyle:
            // The style is kept for a pattern interior, which uses it when the next shape is
            // created. The hatch preset is chosen here, so the interior record has to come first.
            r->fillStyle = v;
            if (r->fill.kind == kInteriorHatch) setFillPreset(&r->fill, v);
            break;
        case kFillColour: r->fillColourIndex = v; break;
        case kPerimeter: setOutline(r, static_cast<uint16_t>(v & 3)); break;
        case kTextEffects: r->effects = v; break;
        // Sizes are in thousandths of a point, so 12 becomes 12000; zero and negative sizes are
        // raised to one point.
        case kTextPoints: r->textSize = std::max(v * 1000, 1000); break;
        case kLineEnds:
            // Clears the two end styles before inserting the new ones, each limited to 0 to 3;
            // line type and mode keep their bits.
            r->line.packed =
                static_cast<uint16_t>((r->line.packed & ~(linebits::startStyleMask | linebits::endStyleMask)) |
                                      linebits::pack(v & 3, integerAt(r, 1) & 3, 0, 0));
            break;
        case kUserPattern: r->tint = countBits(r); break;
        case kGreyLevel:
            r->tint = fromIntensity(v);
            r->greyLevel = true;
            break;
        case kRgbColour: rgbRecord(r); break;
        default: break;
    }
    return 1;
}

// Routes a scaled record. A 0 comes back only after fail() has set the error, which
// readGemMetafile's callers rely on to choose their result.
int16_t dispatchGemRecord(GraphDocument* d, GemReader* r) {
    switch (r->opcode) {
        case kEscape:
            if (r->subOpcode == kOwnRecord) return handleGemComment(d, r);
            if (r->subOpcode == kIntensityColour) intensityEscape(r);
            return 1;
        case kPolyline: return polyline(d, r);
        case kText: return createGemText(d, r, pointAt(r, 0), 0);
        case kFillArea: return fillArea(d, r);
        case kPrimitive: return primitive(d, r);
        case kFilledRectangle: return filledRectangle(d, r);
        default: return setAttribute(r);
    }
}

// ---- gradient blocks ----------------------------------------------------

int16_t gradientAngle(int16_t code) {
    // Codes 1 to 3 mean 360 minus code times 90; others give 0.
    switch (code) {
        case 3: return 90;
        case 2: return 180;
        case 1: return 270;
        default: return 0;
    }
}

// The fill of a gradient block from its record; false when its band
// rectangles are not to be united.
bool gradientGemReaderFill(GemReader* r, ElementFillAttr* f) {
    *f = r->fill;
    // The number of integers tells the layout. With six, the colours are given through the
    // palette: below kind 10 as two tints of the current fill colour, otherwise as two palette
    // indexes.
    if (r->integerCount == 6) {
        const ColourRecord base = paletteColour(r, r->fillColourIndex);
        const int16_t kind = integerAt(r, 2);
        ColourRecord fg = base, bg = base;
        if (kind < 10) {
            // The stored tint is doubled and limited: 50 becomes 100, while 200 becomes 255.
            tintColour(&fg, base, static_cast<int16_t>(std::clamp(integerAt(r, 3) * 2, 0, 255)));
            tintColour(&bg, base, static_cast<int16_t>(std::clamp(integerAt(r, 4) * 2, 0, 255)));
        } else {
            fg = paletteColour(r, integerAt(r, 3));
            bg = paletteColour(r, integerAt(r, 4));
        }
        // The last digit of the kind sets the direction: 2 and 12 are not reversed, other values
        // are.
        setFillColours(r, fg, bg, gradientAngle(integerAt(r, 1)), kind % 10 != 2, f);
        return true;
    }
    // Eleven integers hold RGB colours and a direction code in integer 10. The remaining layout
    // stores the angle itself in integer 8.
    if (r->integerCount == 11) {
        setFillColours(r, rgbColour(r, 2), rgbColour(r, 5), gradientAngle(integerAt(r, 10)), integerAt(r, 9) != 0, f);
        return true;
    }
    setFillColours(r, rgbColour(r, 2), rgbColour(r, 5), integerAt(r, 8), integerAt(r, 9) != 0, f);
    return false;
}

// What a gradient block has shown so far. Ellipse and rectangle can both be found; the block's
// code decides which one is used.
struct GradientShape {
    bool ellipse = false, rectangle = false;
    Point centre{}, radii{};
    int16_t start = 0, end = 3600;
    Point a{}, b{};
};

// The first band sets the rectangle. With `unite`, later bands extend it, so bands from 0 to 10
// and 10 to 20 give 0 to 20; without it they are ignored.
void takeBand(GemReader* r, GradientShape* s, bool unite) {
    const Point a = pointAt(r, 0), b = pointAt(r, 1);
    if (!s->rectangle) {
        s->rectangle = true;
        s->a = a;
        s->b = b;
    } else if (unite) {
        s->a = {std::min({s->a.x, a.x, b.x}), std::min({s->a.y, a.y, b.y})};
        s->b = {std::max({s->b.x, a.x, b.x}), std::max({s->b.y, a.y, b.y})};
    }
}

// Reads the block's records up to its end-object record.
int16_t readGradientShape(GemReader* r, GradientShape* s, bool unite) {
    for (;;) {
        if (!readGemRecord(r)) {
            // The end record inside a block: the file is damaged.
            return r->error == gemerror::none ? fail(r, gemerror::read) : 0;
        }
        const uint16_t op = r->opcode, sub = r->subOpcode;
        // This record is consumed here, so endObject is not called for the block.
        if (op == kEscape && sub == kOwnRecord && integerAt(r, 0) == kEndObject) return 1;
        const bool shape = op == kPrimitive && (sub == kEllipse || sub == kPie);
        const bool band = (op == kPrimitive && sub == kBar) || op == kFilledRectangle;
        // These records bypass scaleRecord and have to be converted before their points are used.
        // Other records in the block, attributes included, are not applied.
        if (shape || band) transformGemPoints(r);
        // The first ellipse or pie counts. Its angles are stored in either case, but
        // readGemGradient uses them for a pie alone.
        if (shape && !s->ellipse) {
            s->ellipse = true;
            s->centre = pointAt(r, 0);
            s->radii = pointAt(r, 1);
            s->start = integerAt(r, 0);
            s->end = integerAt(r, 1);
        } else if ((op == kPrimitive && sub == kArc) || op == kPolyline) {
            // An outline drawn in the block shows up only as the flag in the line attributes,
            // which the caller restores.
            setOutline(r, kOutlineOn);
        } else if (band) {
            takeBand(r, s, unite);
        }
    }
}

int16_t readGemGradient(GraphDocument* d, GemReader* r, int16_t code) {
    const uint16_t outline = outlineOf(r);
    ElementFillAttr fill{};
    // Has to precede readGradientShape, which overwrites the integers the fill is taken from.
    const bool unite = gradientGemReaderFill(r, &fill);
    GradientShape s;
    if (!readGradientShape(r, &s, unite)) return 0;
    // The block's end record closed the bracket without passing through endObject.
    r->bracketOpen = false;
    // A block without the shape its code calls for creates nothing and is not an error.
    int16_t made = 1;
    if (code == kGradientRectangle && s.rectangle)
        made = addRectangle(d, r, s.a, s.b, r->line, fill);
    else if (code == kGradientEllipse && s.ellipse)
        made = addArc(d, r, s.centre, s.radii, 0, 3600, r->line, fill);
    else if (code == kGradientPie && s.ellipse)
        made = addArc(d, r, s.centre, s.radii, s.start, s.end, r->line, fill);
    setOutline(r, outline);
    return made;
}

// ---- the import ---------------------------------------------------------

void setStartAttributes(GraphDocument* d, GemReader* r) {
    for (int32_t i = 0; i < 256; ++i) r->palette[i] = {0, 0, 0, 0};
    r->line = ElementLineAttr{{0, 0, 0, 255}, 100, linebits::pack(2, 2, 1, 0)};
    r->fill = ElementFillAttr{};
    r->fill.kind = kFillSolid;
    r->fill.colour = {222, 222, 222, 33};
    r->fill.background = {255, 255, 255, 0};
    r->textColour = {0, 0, 0, 255};
    // Falls back to 12 points when the document has no default size.
    r->textSize = d->defaultText.size > 0 ? d->defaultText.size : 12000;
    r->fontId = r->defaultFontId = d->defaultText.fontId;
    // Both buffers get their full size once; readGemRecord and the transformation index them by
    // limited counts and do not resize them.
    r->vertices.assign(2 * kGemMaxPoints, 0);
    r->integers.assign(kGemMaxIntegers, 0);
}

int16_t readGemHeader(GemReader* r) {
    uint8_t bytes[2 * kHeaderWords];
    if (!readBytes(r->stream, bytes, sizeof bytes)) return fail(r, gemerror::read);
    for (int32_t i = 0; i < kHeaderWords; ++i) r->header[i] = static_cast<int16_t>(os::loadLe16(bytes + 2 * i));
    // The first word identifies the format; anything else is reported as not a GEM file rather
    // than as a read error.
    if (static_cast<uint16_t>(r->header[0]) != 0xFFFF) return fail(r, gemerror::notGem);
    const int32_t length = r->header[1];
    // The records cannot begin inside the header words just read.
    if (length < kHeaderWords) return fail(r, gemerror::read);
    // Skips header words beyond the 15 already read: a length of 24 moves on by 2 * 9 = 18 bytes.
    if (length > kHeaderWords && !seekStream(r->stream, 1, 2 * (length - kHeaderWords))) return fail(r, gemerror::read);
    r->words = length;
    for (int32_t i = 0; i < 16; ++i)
        r->palette[i] = {kStandardColours[i][0], kStandardColours[i][1], kStandardColours[i][2], 0};
    return 1;
}

int16_t readGemRecords(GraphDocument* d, GemReader* r) {
    computeScale(r);
    for (;;) {
        // A 0 means the end record if no error is set, and then the import has succeeded.
        if (!readGemRecord(r)) return r->error == gemerror::none ? 1 : 0;
        // Records are counted only while there is a progress box; its update returning 0 cancels
        // the import.
        if (r->progress && ++r->records % kProgressStep == 0 && !updateFileProgressBox(r->progress))
            return fail(r, gemerror::cancelled);
        scaleRecord(r);
        if (!dispatchGemRecord(d, r)) return 0;
    }
}

} // namespace

// With `wrap`, elements without a group of their own get kGemWrapGroup by default, and the group
// element itself is created after the records have been read successfully.
int16_t readGemMetafile(GraphDocument* d, GemReader* r, int16_t wrap) {
    setStartAttributes(d, r);
    r->defaultGroup = wrap ? kGemWrapGroup : int16_t{0};
    if (!readGemHeader(r) || !readGemRecords(d, r)) return 0;
    if (!wrap) return 1;
    ElementParams group{};
    group.group = GroupParams{kGemWrapGroup, nullptr};
    return createGraphObject(d, elementtype::group, &group, 0, 0) ? 1 : fail(r, gemerror::memory);
}

// Returns the number of words read, at least 1, on success. Lack of memory and a foreign format
// show a message and give 0, a read error gives -1, and cancelling gives -2.
int32_t importGemMetafile(GraphDocument* d, StreamFile* stream, const char* path, int16_t options, int16_t wrap,
                          int16_t flags) {
    GemReader reader;
    reader.stream = stream;
    reader.path = path;
    reader.options = options;
    const bool remote = d && d->frameWindow && d->frameWindow->ownerTag > 0;
    const bool withBox = path && !(flags & 4) && !remote;
    if (withBox) reader.progress = openFileProgressBox(nullptr, stream, path, 0);
    const int16_t read = readGemMetafile(d, &reader, wrap);
    // The box is closed before the error is examined, so no message appears while it is still
    // open.
    if (withBox) closeProgressBox(reader.progress);
    if (read) return std::max(reader.words, 1);
    switch (reader.error) {
        case gemerror::memory: showMessage(ids::graph::outOfMemory, 1); return 0;
        case gemerror::notGem: showMessage(ids::grapheditor::notGemMetafile, 1); return 0;
        case gemerror::read: return -1;
        default: return -2;
    }
}

int16_t importGemDrawing(GraphDocument* d, StreamFile* stream, const char* path, int16_t flags) {
    const int32_t result =
        importGemMetafile(d, stream, path, gemoption::plainGroups | gemoption::legacyChars, 1, flags);
    // The word count is reduced to 1 because a large file's count, such as 40000, would not fit
    // into 16 bits; 0 and negative results pass unchanged.
    return static_cast<int16_t>(result > 0 ? 1 : result);
}

int32_t readGemGraphData(GraphDocument* d, StreamFile* stream) {
    // Without a path and with flag 4 there is no progress box. The word count is returned as it
    // is, and elements are not wrapped in a group.
    return importGemMetafile(d, stream, nullptr, 2, 0, 4);
}

int16_t readGemGraphChunk(GraphDocument* d, QplWindow*, StreamFile* stream, const char* fileName, int16_t mode,
                          int16_t flags) {
    // Bit 0 of the flags asks for the wrapping group, while `mode` is passed on as the reader's
    // options.
    const int32_t result = importGemMetafile(d, stream, fileName, mode, static_cast<int16_t>(flags & 1), flags);
    return static_cast<int16_t>(result > 0 ? 1 : result);
}
