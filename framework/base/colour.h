// Colour records and the colour arithmetic shared by drawing and export code.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"

// ColourRecord (colourrecord.h): red, green, blue (0..255) and a black share
// read by CMYK output. Plain value record; copied byte for byte.
static_assert(sizeof(ColourRecord) == 8);

// Hue, saturation and value of the colour, each on a 0..255 scale (integer
// arithmetic, divisions truncate).
void rgbToHsv(const ColourRecord& colour, int16_t* hue, int16_t* saturation, int16_t* value);

// The red, green and blue of a hue, saturation and value on the 0..255 scale;
// the black share of `out` is left as it is.
void hsvToRgb(int16_t hue, int16_t saturation, int16_t value, ColourRecord* out);

// Each of the four components v becomes (255 - v) * (255 - amount) / 255 + v:
// amount 255 keeps the colour, 0 gives white with black share 255.
void tintColour(ColourRecord* out, const ColourRecord& colour, int16_t amount);
// Componentwise sum, each at most 255; difference, each at least 0.
void addColours(ColourRecord* a, const ColourRecord& b);
void subtractColours(ColourRecord* a, const ColourRecord& b);
// R = 255 - black - cyan and so on, black share = black (no clamping).
void cmykToColour(int16_t cyan, int16_t magenta, int16_t yellow, int16_t black, ColourRecord* out);
// black = the black share, or 255 for pure black; cyan = 255 - R - black and so on.
void colourToCmyk(const ColourRecord& colour, int16_t* cyan, int16_t* magenta, int16_t* yellow, int16_t* black);
// (R, G, B, 0) with negative components made 0.
void clampColourRgb(ColourRecord* out, const ColourRecord& colour);
// Four unsigned bytes (R, G, B, black) to a colour and back; packing keeps
// each component's low byte and writes negative components as 0.
void unpackColour(ColourRecord* out, const uint8_t bytes[4]);
void packColour(uint8_t bytes[4], const ColourRecord& colour);
// Whether two colours have the same red, green and blue (the black share is not compared).
bool isSameRgb(const ColourRecord& a, const ColourRecord& b);
// Whether two colours have the same red, green, blue and black share.
bool isSameColour(const ColourRecord& a, const ColourRecord& b);
// A component limited to 0..255.
int16_t clampColourComponent(int32_t value);
// Percentages of the colour dialogs: 0..255 shown as 0..100 and back.
int16_t componentToPercent(int16_t value);
int16_t percentToComponent(int16_t percent);
