// Conversions between RGB and HSV colours on the 0..255 scale.
#include "framework/base/colour.h"

#include <algorithm>

// Converts colours between RGB, HSV, CMYK and packed bytes with integer arithmetic, and adds,
// subtracts and tints them. The functions share no state. Some limit one end of the range and
// others neither, so a value outside 0..255 can travel from one to the next. Results written to a
// whole record are built completely before they are stored, so the destination may be the source
// record itself.
void rgbToHsv(const ColourRecord& colour, int16_t* hue, int16_t* saturation, int16_t* value) {
    const int32_t r = colour.red, g = colour.green, b = colour.blue;
    const int32_t maxC = std::max({r, g, b});
    const int32_t minC = std::min({r, g, b});
    const int32_t d = maxC - minC;
    const int32_t s = maxC == 0 ? 0 : d * 255 / maxC;
    *value = static_cast<int16_t>(maxC);
    *saturation = static_cast<int16_t>(s);
    // Greys have no hue, and d is the divisor in the three lines below, so they must leave here
    // with hue 0.
    if (s == 0 || d == 0) {
        *hue = 0;
        return;
    }
    const int32_t rr = (maxC - r) * 255 / d;
    const int32_t gg = (maxC - g) * 255 / d;
    const int32_t bb = (maxC - b) * 255 / d;
    int32_t h;
    // The hue circle is 1530 steps, six sectors of 255. Pure blue gives rr = gg = 255 and bb = 0,
    // so h = 255 + 1020 - 255 = 1020 and the hue is 1023 / 6 = 170.
    if (r == maxC)
        h = bb - gg;
    else if (g == maxC)
        h = rr + 510 - bb;
    else
        h = gg + 1020 - rr;
    // Colours between magenta and red come out negative and wrap to the end of the circle.
    if (h < 0) h += 1530;
    *hue = static_cast<int16_t>((h + 3) / 6);
}

void hsvToRgb(int16_t hue, int16_t saturation, int16_t value, ColourRecord* out) {
    const int32_t s = saturation, v = value;
    if (s == 0) {
        out->red = out->green = out->blue = value;
        return;
    }
    int32_t h = hue * 6;
    // Hue 255 gives 1530, a full turn, which is red again; without this the sector would be 6.
    if (h >= 1530) h = 0;
    const int32_t sector = h / 255;
    const int32_t f = h - 255 * sector;
    const auto p = static_cast<int16_t>(v * (255 - s) / 255);
    // Within a sector q falls and t rises as f grows, while p stays at the lowest level. Hue 170
    // at full saturation and value gives sector 4 with f = 0, so t = p = 0 and the result is pure
    // blue.
    const auto q = static_cast<int16_t>(v * (255 - s * f / 255) / 255);
    const auto t = static_cast<int16_t>(v * (255 - s * (255 - f) / 255) / 255);
    const auto vv = static_cast<int16_t>(v);
    switch (sector) {
        case 0: *out = {vv, t, p, out->black}; break;
        case 1: *out = {q, vv, p, out->black}; break;
        case 2: *out = {p, vv, t, out->black}; break;
        case 3: *out = {p, q, vv, out->black}; break;
        case 4: *out = {t, p, vv, out->black}; break;
        default: *out = {vv, p, q, out->black}; break;
    }
}

namespace {
int16_t addCapped(int32_t a, int32_t b) { return static_cast<int16_t>(std::min(a + b, 255)); }
int16_t subtractFloored(int32_t a, int32_t b) { return static_cast<int16_t>(std::max(a - b, 0)); }
// Moves v towards 255 by the part that amount leaves out: v 100 with amount 127 gives 155 * 128 /
// 255 + 100 = 177.
int16_t tintComponent(int32_t v, int32_t amount) { return static_cast<int16_t>((255 - v) * (255 - amount) / 255 + v); }
} // namespace

void tintColour(ColourRecord* out, const ColourRecord& colour, int16_t amount) {
    *out = {tintComponent(colour.red, amount), tintComponent(colour.green, amount), tintComponent(colour.blue, amount),
            tintComponent(colour.black, amount)};
}

void addColours(ColourRecord* a, const ColourRecord& b) {
    *a = {addCapped(a->red, b.red), addCapped(a->green, b.green), addCapped(a->blue, b.blue),
          addCapped(a->black, b.black)};
}

void subtractColours(ColourRecord* a, const ColourRecord& b) {
    *a = {subtractFloored(a->red, b.red), subtractFloored(a->green, b.green), subtractFloored(a->blue, b.blue),
          subtractFloored(a->black, b.black)};
}

void cmykToColour(int16_t cyan, int16_t magenta, int16_t yellow, int16_t black, ColourRecord* out) {
    *out = {static_cast<int16_t>(255 - black - cyan), static_cast<int16_t>(255 - black - magenta),
            static_cast<int16_t>(255 - black - yellow), black};
}

void colourToCmyk(const ColourRecord& colour, int16_t* cyan, int16_t* magenta, int16_t* yellow, int16_t* black) {
    // Pure black goes wholly to the black share; with k = 255 the other three inks become 0
    // instead of 255 each.
    const int32_t k = colour.red == 0 && colour.green == 0 && colour.blue == 0 ? 255 : colour.black;
    *black = static_cast<int16_t>(k);
    *cyan = static_cast<int16_t>(255 - colour.red - k);
    *magenta = static_cast<int16_t>(255 - colour.green - k);
    *yellow = static_cast<int16_t>(255 - colour.blue - k);
}

// Only the lower end is limited; components above 255 pass through. Cyan 200 with black 100 gives
// red -45 in cmykToColour, which becomes 0 here.
void clampColourRgb(ColourRecord* out, const ColourRecord& colour) {
    *out = {std::max<int16_t>(colour.red, 0), std::max<int16_t>(colour.green, 0), std::max<int16_t>(colour.blue, 0), 0};
}

void unpackColour(ColourRecord* out, const uint8_t bytes[4]) { *out = {bytes[0], bytes[1], bytes[2], bytes[3]}; }

void packColour(uint8_t bytes[4], const ColourRecord& colour) {
    const int16_t parts[4] = {colour.red, colour.green, colour.blue, colour.black};
    for (int i = 0; i < 4; ++i) bytes[i] = parts[i] < 0 ? 0 : static_cast<uint8_t>(parts[i] & 0xFF);
}

bool isSameRgb(const ColourRecord& a, const ColourRecord& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool isSameColour(const ColourRecord& a, const ColourRecord& b) { return isSameRgb(a, b) && a.black == b.black; }

// Clamps while still 32 bits wide, because narrowing first could wrap a large value into the
// range.
int16_t clampColourComponent(int32_t value) { return static_cast<int16_t>(std::clamp(value, 0, 255)); }

// 20 / 51 is 100 / 255 reduced, and 25 rounds to the nearest percent. Percentages 0 to 100 survive
// the trip through percentToComponent and back: 50 gives 128, and 128 gives 2585 / 51 = 50.
int16_t componentToPercent(int16_t value) { return static_cast<int16_t>((value * 20 + 25) / 51); }

int16_t percentToComponent(int16_t percent) { return static_cast<int16_t>((percent * 51 + 10) / 20); }
