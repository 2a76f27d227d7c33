// Line, area and text attribute blocks of a graphics context, their setters,
// the packed line records of graph elements, and the colour of labels.
#pragma once
#include <cstdint>

#include "framework/base/colour.h"
#include "graphics/styleentry.h"

struct Vgc;

// Line attributes of a context (its `line`). Plain value record.
struct LineAttr {
    ColourRecord colour;
    int16_t width;     // page units; 0 or less: the thinnest line of the device
    int16_t lineEnd;   // 0, 1 or 2 (2 round on GPI devices; 1 needs capRoundEnds)
    int16_t lineJoin;  // as lineEnd
    int16_t style;     // 1 solid, 2..6 dashed; other values keep dashMask
    uint16_t dashMask; // 16-bit on/off pattern, 0xFFFF solid
};

// 12-byte line attribute record of a graph element: colour, width, and one
// word holding the end kind (bits 0-1), join kind (bits 2-3) and style (bits 4-10).
// It is the line record of the style sets as well.
using PackedLineAttr = LineStyleEntry;
static_assert(sizeof(PackedLineAttr) == 12);

// Fills colour, width, lineEnd, lineJoin and style of `out` from `in`, and the
// dash mask of the style: a stored line type outside 1..6 is drawn solid.
void unpackLineAttributes(LineAttr* out, const PackedLineAttr* in);

// Fill kinds of FillAttr::kind.
inline constexpr uint8_t kFillNone = 0;
inline constexpr uint8_t kFillSolid = 1;
inline constexpr uint8_t kFillHatch = 3;
inline constexpr uint8_t kFillPattern = 4;  // two colours: dots (flags bit 5) or RGB gradient
inline constexpr uint8_t kFillGradient = 5; // gradient interpolated in HSV

// FillAttr::flags bits.
inline constexpr uint8_t kFillSingleLines = 0x01;
inline constexpr uint8_t kFillDoubleLines = 0x02;
inline constexpr uint8_t kFillCrossed = 0x04;
inline constexpr uint8_t kFillNoBackground = 0x08;
inline constexpr uint8_t kFillLinearReversed = 0x10;
inline constexpr uint8_t kFillDots = 0x20;

// Area attributes of a context (its `fill`). Plain value record.
struct FillAttr {
    uint8_t kind;
    uint8_t flags;
    int16_t spacing; // sixtieths of a millimetre (1524 per inch)
    ColourRecord colour;
    ColourRecord background;
    int16_t angle;  // degrees
    int16_t width1; // sixtieths of a millimetre
    int16_t width2;
    uint8_t style1; // LineAttr style of the first set of hatch lines
    uint8_t style2;
};

// Text attributes of a context (its `text`). Plain value record.
struct TextAttr {
    ColourRecord colour;
    int32_t size;        // thousandths of a point
    int16_t fontId;      // index into the font table
    int16_t textOptions; // carried for the element; not read here
    int32_t reserved;    // always 0
    int16_t angle;       // tenths of a degree, counter-clockwise
    int16_t spare;
};

// The blocks every new context starts with, and the small label text block
// (its font id is filled by the first screen open).
extern const LineAttr kDefaultLineAttr;
extern const FillAttr kDefaultFillAttr;
extern const TextAttr kDefaultTextAttr;
extern TextAttr smallTextAttr;

// Copy the block into the context; except on PostScript and EPS contexts the
// red, green and blue are clamped to 0..255 (the fill background never is).
void setLineAttr(Vgc* vgc, const LineAttr& attr);
void setFillAttr(Vgc* vgc, const FillAttr& attr);
void setTextAttr(Vgc* vgc, const TextAttr& attr);

// Hatch pattern rows of the pattern table; spacing of the coarse and fine rows.
inline constexpr int16_t kPatternSpacing = 120;
inline constexpr int16_t kFinePatternSpacing = 80;

// Sets the hatch fields of `fill` from pattern row `index` (0..11, others as 0).
void setFillPattern(FillAttr* fill, int16_t index);
// The pattern row that `fill` shows, for dialogs and pattern-based writers.
int16_t getFillPatternIndex(const FillAttr& fill);

// 1 when labels on this colour are to be white, 0 when black.
int16_t needsWhiteText(int16_t red, int16_t green, int16_t blue, int16_t black);

// The dash mask of a line style (styles 1..6); other styles keep `current`.
uint16_t getDashMask(int16_t style, uint16_t current);

// The pattern every device draws a stroke of `line` with, as a style: the
// styles 1..6 themselves, 7 for the alternating dots of style 7 with the
// mask 0x5555 or 0xAAAA, and 1 (solid) for any other style or mask.
int16_t getDrawnLineStyle(const LineAttr& line);
