// Line and fill attribute records: the 12-byte line and 28-byte fill records
// that graph elements, style sets and chart records share. Plain data, copied
// byte for byte.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"

// Bits of LineStyleEntry::packed.
namespace linebits {
constexpr uint16_t startStyleMask = 0x0003; // bits 0-1
constexpr uint16_t endStyleMask = 0x000C;   // bits 2-3
constexpr uint16_t lineTypeMask = 0x07F0;   // bits 4-10
constexpr uint16_t lineModeMask = 0x1800;   // bits 11-12: 0 no line, 1 drawn
constexpr uint16_t pack(unsigned start, unsigned end, unsigned type, unsigned mode) {
    return static_cast<uint16_t>((start & 3) | (end & 3) << 2 | (type & 0x7F) << 4 | (mode & 3) << 11);
}
constexpr unsigned lineType(uint16_t packed) { return (packed & lineTypeMask) >> 4; }
constexpr unsigned lineMode(uint16_t packed) { return (packed & lineModeMask) >> 11; }
constexpr uint16_t withLineType(uint16_t packed, unsigned type) {
    return static_cast<uint16_t>((packed & ~lineTypeMask) | (type & 0x7F) << 4);
}
} // namespace linebits

struct LineStyleEntry {
    ColourRecord colour;
    int16_t width;   // thousandths of a millimetre; 0 or less: the thinnest line
    uint16_t packed; // start style, end style, line type, line mode (linebits)
};
static_assert(sizeof(LineStyleEntry) == 12);

struct FillStyleEntry {
    uint8_t kind;            // bits 0-2: 0 not filled, else the fill kind
    uint8_t style;           // flag bits (hatch form, 0x10 kept by presets, ...)
    int16_t spacing;         // first word: hatch spacing
    ColourRecord colour;     // colour 1 (foreground)
    ColourRecord background; // colour 2
    int16_t angle;           // second word: hatch angle
    int16_t hatchA;          // third word
    int16_t hatchB;          // fourth word
    uint8_t hatchC;          // first byte
    uint8_t hatchD;          // second byte
};
static_assert(sizeof(FillStyleEntry) == 28);
