// Setting the line, area and text attributes of a context, dash masks by
// style, the hatch pattern table, and the unpacking of packed line records.
#include "graphics/attributes.h"

#include <algorithm>

#include "graphics/vgc.h"

// Holds the starting attribute blocks and the rules that turn stored or chosen settings into line,
// fill and text values. The setters copy a whole block into the context and then limit its colour
// there; setFillPattern and getFillPatternIndex translate between a pattern number and the hatch
// fields, using the spacing to tell the two halves of the numbering apart. getDashMask supplies
// the mask for unpacked lines, and needsWhiteText judges a colour by its hue, saturation and
// value.
const LineAttr kDefaultLineAttr = {{0, 0, 0, 255}, -1, 0, 0, 1, 0xFFFF};
const FillAttr kDefaultFillAttr = {kFillSolid, 0, 80, {222, 222, 222, 33}, {255, 255, 255, 0}, 0, 6, 6, 1, 1};
const TextAttr kDefaultTextAttr = {{0, 0, 0, 255}, 10000, 1, 0, 0, 0, 0};
// Global: its font is looked up once, at the first context opened, and shared by
// every context.
TextAttr smallTextAttr = {{0, 0, 0, 255}, 6000, -1, 0, 0, 0, 0};

namespace {

bool keepsFullColour(const Vgc* vgc) { return vgc->kind == kDevicePostScript || vgc->kind == kDeviceEps; }

// Limits three components in place; the record's fourth one passes through unchanged.
void clampRgb(ColourRecord* c) {
    c->red = std::clamp<int16_t>(c->red, 0, 255);
    c->green = std::clamp<int16_t>(c->green, 0, 255);
    c->blue = std::clamp<int16_t>(c->blue, 0, 255);
}

struct PatternRow {
    uint8_t flags;
    int16_t angle;
};

constexpr PatternRow kPatternRows[6] = {{1, 0}, {1, 90}, {1, 45}, {1, 135}, {4, 0}, {4, 45}};

} // namespace

void setLineAttr(Vgc* vgc, const LineAttr& attr) {
    vgc->line = attr;
    if (!keepsFullColour(vgc)) clampRgb(&vgc->line.colour);
}

void setFillAttr(Vgc* vgc, const FillAttr& attr) {
    vgc->fill = attr;
    if (!keepsFullColour(vgc)) clampRgb(&vgc->fill.colour);
}

void setTextAttr(Vgc* vgc, const TextAttr& attr) {
    vgc->text = attr;
    if (!keepsFullColour(vgc)) clampRgb(&vgc->text.colour);
}

uint16_t getDashMask(int16_t style, uint16_t current) {
    switch (style) {
        case 1: return 0xFFFF;
        case 2: return 0xFCFC;
        case 3: return 0xAAAA;
        case 4: return 0xFAFA;
        case 5: return 0xF0F0;
        case 6: return 0xEAEA;
        default: return current;
    }
}

int16_t getDrawnLineStyle(const LineAttr& line) {
    if (line.style >= 1 && line.style <= 6) return line.style;
    if (line.style == 7 && (line.dashMask == 0xAAAA || line.dashMask == 0x5555)) return 7;
    return 1;
}

void setFillPattern(FillAttr* fill, int16_t index) {
    if (index < 0 || index > 11) index = 0;
    const PatternRow& row = kPatternRows[index % 6];
    // 0xD0 keeps kFillLinearReversed and the two top bits and drops the line, background and dot
    // bits before the row's own is set: 0x35 with row 4 becomes 0x14.
    fill->flags = static_cast<uint8_t>((fill->flags & 0xD0) | row.flags);
    if (fill->kind != kFillPattern) fill->angle = row.angle;
    fill->spacing = index < 6 ? kPatternSpacing : kFinePatternSpacing;
    fill->width1 = 6;
    fill->width2 = 6;
    fill->style1 = 1;
    fill->style2 = 1;
}

// Works back from spacing, crossing and angle: spacing 80, uncrossed, at 135 degrees gives 6 + 3 =
// 9. An unknown spacing gives 0, and an angle without a case of its own falls to the first row of
// its group.
int16_t getFillPatternIndex(const FillAttr& fill) {
    const bool coarse = fill.spacing == kPatternSpacing;
    const bool fine = fill.spacing == kFinePatternSpacing;
    if (fill.flags & kFillCrossed) {
        if (coarse) return fill.angle == 45 ? 5 : 4;
        if (fine) return fill.angle == 45 ? 11 : 10;
        return 0;
    }
    const int16_t base = coarse ? 0 : fine ? 6 : -1;
    if (base < 0) return 0;
    switch (fill.angle) {
        case 90: return static_cast<int16_t>(base + 1);
        case 45: return static_cast<int16_t>(base + 2);
        case 135: return static_cast<int16_t>(base + 3);
        default: return base;
    }
}

void unpackLineAttributes(LineAttr* out, const PackedLineAttr* in) {
    out->colour = in->colour;
    out->width = in->width;
    // For a packed word of 0x26 the end is 2, the join 1 and the style 2.
    out->lineEnd = static_cast<int16_t>(in->packed & 0x3);
    out->lineJoin = static_cast<int16_t>((in->packed >> 2) & 0x3);
    out->style = static_cast<int16_t>((in->packed >> 4) & 0x7F);
    // A stored line carries no mask of its own: the mask a stroke drew
    // before must not dot it.
    out->dashMask = getDashMask(out->style, 0xFFFF);
}

// Whether labels on a colour are to be drawn white or black.
namespace {

// The value a colour needs to count as light falls as the hue rises: 100 up to hue 8, 85 at 9, 80
// up to 11 and 75 from 12.
bool isLightWarm(int h, int v) {
    return (h <= 8 && v >= 100) || (h <= 9 && v >= 85) || (h <= 11 && v >= 80) || (h >= 12 && v >= 75);
}

bool isLightCool(int h, int s) {
    return (h <= 58 && s > 90) || (h >= 59 && h <= 62 && s < 80) || (h >= 64 && h <= 65 && s < 70) ||
           (h >= 66 && h <= 74 && s < 60) || (h >= 75 && h <= 80 && s < 75) || (h >= 80 && h <= 84 && s < 80) ||
           (h >= 85 && s < 90);
}

} // namespace

int16_t needsWhiteText(int16_t red, int16_t green, int16_t blue, int16_t black) {
    int16_t hue, saturation, value;
    rgbToHsv(ColourRecord{red, green, blue, black}, &hue, &saturation, &value);
    const int h = static_cast<int>(hue / 2.55), s = static_cast<int>(saturation / 2.55);
    const int v = static_cast<int>(value / 2.55);
    if (h >= 0 && h < 54) return isLightWarm(h, v) ? 0 : 1;
    // From hue 54 on only full value can give black text: a value of 254 scales to 99 and already
    // ends here with white.
    if (v < 100) return 1;
    return isLightCool(h, s) ? 0 : 1;
}
