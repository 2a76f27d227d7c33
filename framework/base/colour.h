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
