// The short text style of chart texts and settings: the leading fields of the
// text engine's TextFormat, from font to line spacing, laid out alike (the
// text engine checks the layout at compile time).
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"

// Plain value record; copied with copyCharStyle or by assignment.
struct CharStyle {
    int16_t font;      // font id of the font manager
    int32_t size;      // thousandths of a point
    int16_t charFlags; // underline, superscript, subscript
    ColourRecord colour;
    int16_t alignment;   // 1 left, 2 centred, 4 right, 8 justified
    int32_t lineSpacing; // page units
};

// Copies the style fields (font to lineSpacing).
void copyCharStyle(CharStyle* destination, const CharStyle* source);
