// Attributes of elements made from chart primitives.
#include "chart/3d/primitivestyle.h"

#include <algorithm>

#include "chart/layout/chartprimitive.h"

namespace {

constexpr uint16_t kOutlineModeMask = 0x1800;
constexpr uint16_t kOutlineModeShift = 11;

void setOutlineMode(LineStyleEntry* line, unsigned mode) {
    line->packed = static_cast<uint16_t>((line->packed & ~kOutlineModeMask) | (mode & 3) << kOutlineModeShift);
}

int16_t tintComponent(int16_t v, int32_t level) {
    const int32_t c = v < 0 ? 0 : (v > 255 ? 255 : v);
    return static_cast<int16_t>((255 - c) * (255 - level) / 255 + c);
}

// The colour moved towards white: each of red, green and blue keeps the
// share level / 255 of its distance from white. The black share,
// which red, green and blue already hold (a grey of 155 has 100 of black),
// shrinks in the same proportion, so that a device that prints the black
// share (the PostScript export in CMYK) shows the shade the screen shows.
void tintPrimitiveStyleColour(ColourRecord* colour, int32_t level) {
    colour->red = tintComponent(colour->red, level);
    colour->green = tintComponent(colour->green, level);
    colour->blue = tintComponent(colour->blue, level);
    const int32_t black = colour->black < 0 ? 0 : (colour->black > 255 ? 255 : colour->black);
    colour->black = static_cast<int16_t>(black * std::clamp<int32_t>(level, 0, 255) / 255);
}

bool isTwoColourKind(uint8_t kind) { return (kind & 7) == 4 || (kind & 7) == 5; }

} // namespace

void setLineEndOption(LineStyleEntry* line) {
    line->packed = static_cast<uint16_t>((line->packed & ~linebits::endStyleMask) | 1u << 2);
}

PrimitiveStyle preparePrimitiveStyle(const ChartPrimitive* primitive, bool lineEndRule) {
    using namespace drawflag;
    PrimitiveStyle s{};
    if (primitive->attrRecord) s.line = *primitive->attrRecord;
    if (primitive->attrData) s.fill = *primitive->attrData;
    const uint16_t flags = primitiveDrawFlags(primitive);
    const int16_t id = primitive->elementId;
    if ((flags & outline) && id >= 10022 && id <= 19999 && s.line.width < 1) s.line.width = 100;
    if (lineEndRule && (flags & lineOption)) setLineEndOption(&s.line);
    if (!(flags & outline))
        setOutlineMode(&s.line, 0);
    else if (flags & outlineMode2)
        setOutlineMode(&s.line, 2);
    if (flags & overrideColour) {
        s.fill.colour = primitive->overrideColour;
        if (isTwoColourKind(s.fill.kind)) s.fill.kind = 1;
    }
    if (!(flags & filled)) s.fill.kind = 0;
    s.tintMode = (flags & solidForeground) ? 1 : ((flags & solidBackground) ? 2 : 0);
    if (flags & filled) tintFill(&s.fill, primitive->level, s.tintMode);
    return s;
}

void tintFill(FillStyleEntry* fill, int32_t level, int16_t tintMode) {
    if (level < 0 || level > 255) level = 255;
    if (isTwoColourKind(fill->kind)) {
        tintPrimitiveStyleColour(&fill->colour, level);
        tintPrimitiveStyleColour(&fill->background, level);
        if (tintMode == 1) fill->background = fill->colour;
        if (tintMode == 2) fill->colour = fill->background;
        if (tintMode == 1 || tintMode == 2) fill->kind = 1;
    } else if ((fill->kind & 7) == 3) {
        tintPrimitiveStyleColour(&fill->background, level);
    } else {
        tintPrimitiveStyleColour(&fill->colour, level);
    }
}

uint8_t makeVisible(LineStyleEntry* line, const FillStyleEntry* fill) {
    if (linebits::lineMode(line->packed) != 0) return 0;
    if (fill && fill->kind != 0) return 0;
    setOutlineMode(line, 1);
    return kInvisibleElementFlag;
}
