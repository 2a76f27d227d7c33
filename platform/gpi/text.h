// Text in the installed outline fonts: at a point, along an angle, and with
// an increment per character. Characters are code page 850 bytes.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/gpi/rgbcolour.h"
#include "platform/gpi/ps.h"

namespace gpi {

struct TextStyle {
    int32_t match = 0; // the font (index of outlineFonts)
    double size = 12;  // em height in pixels
    double angle = 0;  // baseline direction, degrees counter-clockwise
    Colour colour = 0;
};

// Draws the text with its baseline starting at (x, y) under the space's mix
// and clip. Without increments each character advances by its own width;
// with them, character i + 1 starts increments[i] pixels after character i
// along the baseline.
void drawOutlineText(PresSpace* ps, const TextStyle& style, double x, double y, std::string_view text,
                     std::span<const double> increments = {});
// The advance of the text along its baseline, pixels.
double outlineTextWidth(const TextStyle& style, std::string_view text);

} // namespace gpi
