// The services of the OS/2 metafile import: starting attributes, value
// formats, the picture transform, colours by index, font sizes and widths.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/base/colour.h"
#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "graph/model/graphdocument.h"
#include "graphics/fontman.h"
#include "graphics/pixelimage.h"
#include "io/graphics/metcursor.h"
#include "io/graphics/metstate.h"

namespace {

// A double truncated toward zero into int32, saturating beyond its range.
int32_t truncToInt32(double v) {
    // NaN fails both range tests below and its cast to an integer is undefined, so it is caught
    // first.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The default colours of indexes with the high byte set, red, green, blue.
constexpr uint8_t kDefaultColours[10][3] = {
    {255, 255, 255}, {0, 0, 255},   {255, 0, 0},     {255, 0, 255}, {0, 255, 0},
    {0, 255, 255},   {255, 255, 0}, {255, 255, 255}, {0, 0, 0},     {0, 0, 0},
};

} // namespace

MetImportState::~MetImportState() {
    // An image belongs either to the directory or to currentImage. Code that files a finished
    // image in the directory must clear currentImage, or the image would be freed twice here.
    for (ImageDirectoryEntry& e : images) freeMetImage(e.image);
    freeMetImage(currentImage);
    freeMem(points);
    freeMem(pointTypes);
    releaseMetSavedPath(&savedPath);
}

void releaseMetSavedPath(MetSavedPath* path) {
    freeMem(path->points);
    freeMem(path->types);
    *path = MetSavedPath{};
}

void freeMetImage(PixelImage* image) {
    if (!image) return;
    // The palette and data pointers live in the image block itself, so that block goes last.
    freeMem(image->palette);
    freeMem(image->data);
    freeMem(image);
}

void setMetStartingAttributes(MetImportState* s) {
    s->line = ElementLineAttr{{0, 0, 0, 255}, 100, linebits::pack(2, 2, 1, 1)};
    s->fill = ElementFillAttr{1, 0x10, 80, {222, 222, 222, 33}, {255, 255, 255, 0}, 0, 6, 6, 1, 1};
    s->textColour = {0, 0, 0, 255};
    const GraphDocument* d = s->document;
    // Sizes are in 1/1000 pt, so 12000 is 12 pt. It also serves an import without a document,
    // which then takes font id 0.
    s->fontSize = d && d->defaultText.size > 0 ? d->defaultText.size : 12000;
    s->fontId = d ? d->defaultText.fontId : 0;
    std::memset(s->savedFill, 0, sizeof s->savedFill);
    std::memset(s->background, 0, sizeof s->background);
    s->characterAngle = 0;
    s->markerSize = 0;
    s->markerSymbol = 0;
    s->strokeWidth = 0;
    // The arc parameters of a picture that sets none draw the unit circle.
    s->arcP = s->arcQ = 1;
    s->arcR = s->arcS = 0;
    s->group = -1;
    s->xFactor = s->yFactor = 1.0;
    s->transform = MetTransform{};
    s->transformActive = 0;
}

int32_t readMetValue(MetCursor& in, uint8_t format) { return format == 4 ? int32_t{in.le16()} : in.le32(); }
int32_t readCoordinate(const MetImportState* s, MetCursor& in) { return readMetValue(in, s->coordinateFormat); }
int32_t readTransformValue(const MetImportState* s, MetCursor& in) { return readMetValue(in, s->transformFormat); }
int32_t readGeometricsValue(const MetImportState* s, MetCursor& in) { return readMetValue(in, s->geometricsFormat); }

int32_t readScaledLength(const MetImportState* s, MetCursor& in) {
    return truncToInt32(readGeometricsValue(s, in) * s->transform.m11);
}

Point gpsToPage(const MetImportState* s, int32_t x, int32_t y) {
    const MetTransform& t = s->transform;
    double px = x, py = y;
    // The flag gates only the matrix part; the offsets m31 and m32 are added either way. pageToGps
    // follows the same rule.
    if (s->transformActive) {
        px = x * t.m11 + y * t.m21;
        py = x * t.m12 + y * t.m22;
    }
    px += t.m31;
    py += t.m32;
    // The clamp comes before the rounding, so the rounded value fits 32 bits.
    auto within = [](double v) {
        return roundToInt(std::clamp(v, -double{kMetMaxCoordinate}, double{kMetMaxCoordinate}));
    };
    // The y axis is turned over: with height 1000, factor 10 and no offsets, picture y 200 becomes
    // (1000 - 200) x 10 = 8000 on the page.
    return {within(px * s->xFactor), within((s->pictureHeight - py) * s->yFactor)};
}

Point pageToGps(const MetImportState* s, int32_t x, int32_t y) {
    const MetTransform& t = s->transform;
    // The steps of gpsToPage in reverse: factor, flip, offsets, then matrix. Page y 8000 with
    // factor 10 and height 1000 gives back 200.
    const double gx = roundToInt(x / s->xFactor);
    const double gy = s->pictureHeight - static_cast<double>(roundToInt(y / s->yFactor));
    const double u = gx - t.m31, v = gy - t.m32;
    if (t.determinant != 0 && s->transformActive)
        return {truncToInt32(t.i11 * u + t.i21 * v), truncToInt32(t.i12 * u + t.i22 * v)};
    return {truncToInt32(u), truncToInt32(v)};
}

void setMetTransform(MetImportState* s, double m11, double m12, double m21, double m22, double m31, double m32) {
    MetTransform& t = s->transform;
    t.m11 = m11;
    t.m12 = m12;
    t.m21 = m21;
    t.m22 = m22;
    t.m31 = m31;
    t.m32 = m32;
    t.determinant = m11 * m22 - m12 * m21;
    // The old inverse is stale from here on, so its users must test the determinant first, as
    // pageToGps does.
    if (t.determinant == 0) return;
    t.i11 = m22 / t.determinant;
    t.i12 = -m12 / t.determinant;
    t.i21 = -m21 / t.determinant;
    t.i22 = m11 / t.determinant;
}

ColourRecord metColourByIndex(const MetImportState* s, int16_t index) {
    // These tests must come first: -2 and -1 have a high byte set and low bytes 254 and 255, so
    // the default colour branch would make both black.
    if (index == 7 || index == -2) return {255, 255, 255, 0};
    if (index == 8 || index == -1) return {0, 0, 0, 0};
    const auto low = static_cast<uint8_t>(index & 0xFF);
    // For example -254 is X'FF02', whose low byte 2 picks red from the default colours.
    if ((index & 0xFF00) != 0) {
        if (low > 9) return {0, 0, 0, 0};
        const uint8_t* c = kDefaultColours[low];
        return {c[0], c[1], c[2], 0};
    }
    const auto& e = s->colourTable[low];
    return {e[2], e[1], e[0], 0};
}

void applyMetColour(MetImportState* s, const ColourRecord& colour) {
    s->line.colour = colour;
    // An open area keeps the fill it began with; only its line colour follows.
    if (s->areaOpen) return;
    s->fill.colour = colour;
    packColour(s->savedFill, colour);
    s->textColour = colour;
}

void setMetFontSize(MetImportState* s, int32_t cy, uint16_t cyf) {
    // The divisor is picture units per point: at 1000 units per centimetre it is about 35.28, so a
    // height of 423 gives 11.99, stored as 12000.
    const double pointsTall = (cy + cyf / 65536.0) / (2.54 / 72 * s->unitsPerCentimetre);
    // A zero scale yields infinity or NaN and ends here. The limit of 2e6 points keeps the product
    // with 1000 inside 32 bits.
    if (!std::isfinite(pointsTall) || std::fabs(pointsTall) > 2e6) return;
    s->fontSize = roundToInt(pointsTall) * 1000;
}

int16_t metFontId(MetImportState* s, uint8_t lcid) {
    int16_t& id = s->fontIds[lcid];
    // The reference writes the result into the cache. Code that changes a name in fontNames must
    // set its id back to -1, or the earlier face stays in use.
    if (id < 0) id = getFontIdByName(0, 0, s->fontNames[lcid].data(), 0, 1);
    return id;
}

int16_t metWidth(const MetImportState* s, int32_t length) {
    return static_cast<int16_t>(roundToInt(length * s->xFactor));
}

uint16_t metDashPattern(uint8_t type) {
    switch (type) {
        case 1: return 3;
        case 2: return 5;
        case 3: return 4;
        case 4: return 3;
        case 5: return 2;
        case 6: return 6;
        default: return 1;
    }
}

void setMetLineEnds(MetImportState* s, uint8_t end) {
    const unsigned style = end == 1 || end == 2 ? 0 : 2;
    // Line type and mode share the packed word with the ends, so they are read out and packed
    // again unchanged.
    const uint16_t p = s->line.packed;
    s->line.packed = linebits::pack(style, style, linebits::lineType(p), linebits::lineMode(p));
}
