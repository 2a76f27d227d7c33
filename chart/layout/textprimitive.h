// Text primitives of the output list: a rotated box of four corners, seven
// parameter points (size, character style, alignment and angle, box fill)
// and the text, stripped of the markup its style overrides. The points:
// 0..3 the corners from the anchor; 4 {width, height}; 5 {font, size,
// character flags}; 6 {alignment, line spacing, angle}; 7..10 the box fill
// ({style, kind, angle}, colour, background, {black, background black}) or
// 7.x -100000 for none; 4.z and 10.z the margins of a shown box (across and
// up, drawing units), else 0. The text follows with its terminating zero, then
// the text colour of the style (a ColourRecord, unaligned).
#pragma once
#include <cstdint>

#include "chart/layout/chartprimitive.h"
#include "text/charstyle.h"

struct Chart;
struct ChartTextStyle;
struct RecordList;

// Stores the text at (x, y, z) in a box of width + 7 by height + 7, turned by
// the whole degrees of `angle` (tenths; the tenths are stored as given).
// stripFlags 0x20, 0x40, 0x80 also strip the font, size and colour tags.
// 1 (also when there was nothing to store), 0 when memory failed.
int emitText(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, const char* text,
             const CharStyle* style, uint16_t stripFlags, int16_t angle, const FillStyleEntry* boxFill);
// emitText in the character style of a chart text style with a box: the
// box's frame line and background become the text's attribute record and
// data for this text only, and, when the box shows (a drawn frame line or a
// fill), its margins (`margin` across, `storedValue` up) go with the text.
// The box is the style's own unless given; the output list borrows its
// records, so it must be a chart's, not a copy on the stack.
int emitStyledText(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, const char* text,
                   const ChartTextStyle* style, uint16_t stripFlags, int16_t angle,
                   const ChartTextStyle* box = nullptr);
// Whether a text style's box shows: a drawn frame line or a fill.
bool textBoxShown(const ChartTextStyle* style);
// The text colour stored behind the text of a text primitive.
ColourRecord getTextPrimitiveColour(const ChartPrimitive* primitive);
// Gives text record n (1-based) of the list a new width (hAlign 1 keeps the
// anchor, 0 keeps the far end, 5 the middle; other codes keep the width) and
// height (vAlign 2 keeps the anchor, 3 the far end, 6 the middle; others keep
// the height) and recomputes its corners. 1; -1 when record n is not a text;
// -4 when n < 0; -5 when the list is null.
int fitTextBox(RecordList* list, int32_t n, int32_t newWidth, int16_t hAlign, int32_t newHeight, int16_t vAlign);
