// The line and fill attributes an element made from a chart primitive gets:
// copies of the primitive's records changed by its draw flags, the fill
// tinted toward white by the primitive's shade level. The chart's own
// records never change.
#pragma once
#include <cstdint>

#include "graphics/styleentry.h"

struct ChartPrimitive;

// Element flag of an element that would be invisible and got an outline.
inline constexpr uint8_t kInvisibleElementFlag = 0x10;

struct PrimitiveStyle {
    LineStyleEntry line;
    FillStyleEntry fill;
    int16_t tintMode; // 1 the first tinted colour for both, 2 the second, 0 none
};

// Copies and adapts the primitive's attributes (a missing record counts as
// a zero one). `lineEndRule`: draw flag 0x0100 sets the finish end style
// (bits 2..3 of the packed word) to 1; ellipses are prepared without it.
PrimitiveStyle preparePrimitiveStyle(const ChartPrimitive* primitive, bool lineEndRule);
// Tints the fill by shade level `level` (0 white .. 255 full colour; a
// level outside that range counts as 255, an unshaded face keeps its
// colour): each component v becomes (255 - v)(255 - level) / 255 + v.
void tintFill(FillStyleEntry* fill, int32_t level, int16_t tintMode);
// The element flags for these attributes: 0, or kInvisibleElementFlag when
// the line mode is 0 and there is no fill (without `fill`: for lines, the
// line mode alone), in which case the line mode becomes 1.
uint8_t makeVisible(LineStyleEntry* line, const FillStyleEntry* fill);
// Sets the finish end style of the packed word to 1 (draw flag 0x0100).
void setLineEndOption(LineStyleEntry* line);
