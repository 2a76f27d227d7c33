// The character and paragraph format of the text engine (TextFormat with its
// tab stops) and its conversions from and to the short CharStyle.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/base/colourrecord.h"
#include "text/charstyle.h"

// charFlags bits.
inline constexpr int16_t kCharUnderline = 0x01;
inline constexpr int16_t kCharSuperscript = 0x02;
inline constexpr int16_t kCharSubscript = 0x04;

// alignment values (one bit each).
inline constexpr int16_t kAlignLeft = 1;
inline constexpr int16_t kAlignCentre = 2;
inline constexpr int16_t kAlignRight = 4;
inline constexpr int16_t kAlignJustify = 8;

// Tab stop kinds.
inline constexpr uint8_t kTabLeft = 0;
inline constexpr uint8_t kTabRight = 1;
inline constexpr uint8_t kTabCentre = 2;
inline constexpr uint8_t kTabDecimal = 3;

inline constexpr int kMaxTabStops = 16;

// One tab stop; its position is measured from where the line's text begins.
struct TabStop {
    int32_t position;    // page units
    uint8_t kind;        // kTabLeft .. kTabDecimal
    uint8_t decimalChar; // the character a decimal stop aligns on
};

// A character and paragraph format. Plain value record. Formats are compared
// over every field and all 16 tab stops, so the stops beyond tabCount stay
// zero: build formats from `TextFormat f{}` or copies of other formats.
struct TextFormat {
    int16_t font;        // font id of the font manager
    int32_t size;        // thousandths of a point
    int16_t charFlags;   // kCharUnderline | kCharSuperscript | kCharSubscript
    ColourRecord colour; // 0..255 each; black is (0, 0, 0, 255)
    int16_t alignment;   // kAlignLeft .. kAlignJustify
    int32_t lineSpacing; // smallest line height, page units
    int32_t spaceBefore; // above a paragraph's first line, page units
    int32_t spaceAfter;  // below a paragraph's last line, page units
    int32_t leftIndent;
    int32_t rightIndent;
    int32_t firstIndent;        // added to leftIndent on a paragraph's first line
    int16_t tabCount;           // 0..16
    TabStop tabs[kMaxTabStops]; // sorted by position
};

// CharStyle is the head of TextFormat: same fields at the same places.
static_assert(offsetof(CharStyle, font) == offsetof(TextFormat, font));
static_assert(offsetof(CharStyle, size) == offsetof(TextFormat, size));
static_assert(offsetof(CharStyle, charFlags) == offsetof(TextFormat, charFlags));
static_assert(offsetof(CharStyle, colour) == offsetof(TextFormat, colour));
static_assert(offsetof(CharStyle, alignment) == offsetof(TextFormat, alignment));
static_assert(offsetof(CharStyle, lineSpacing) == offsetof(TextFormat, lineSpacing));

// 1 when the two formats are equal in every field and every tab stop.
bool sameTextFormat(const TextFormat& a, const TextFormat& b);
// A hash over the fields sameTextFormat compares: equal formats hash alike.
uint64_t hashTextFormat(const TextFormat& format);
// 1 when the short forms (font to tabCount and the stops in use) are equal.
bool sameShortFormat(const TextFormat& a, const TextFormat& b);

// Copies the style into the format and sets spaceBefore, spaceAfter, the three
// indents and tabCount to 0 (the stops themselves are not touched).
void charStyleToFormat(TextFormat* format, const CharStyle* style);
// The style fields of a format.
void formatToCharStyle(CharStyle* style, const TextFormat* format);

// The display size of a format: two thirds for super- and subscript.
int32_t getDisplaySize(const TextFormat& format);
