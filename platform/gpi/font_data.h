// The cairo fonts behind the user-interface fonts; seen only inside platform/gpi.
#pragma once
#include <cairo.h>

#include "platform/gpi/font.h"

namespace gpi {

// Null when no font could be loaded (text then draws nothing).
cairo_scaled_font_t* scaledFont(UiFont font);

} // namespace gpi

namespace gpi {

// The cairo face of an installed outline font (owned by the font list, valid
// for the run); null for an unknown match number.
cairo_font_face_t* outlineFace(int32_t match);
// The glyph of a code page 850 character in an outline font (symbol fonts
// by their own encoding); 0 when the font has none.
unsigned long outlineGlyph(int32_t match, uint8_t code);
// Advance of a glyph at an em of `size` device units, from the font's
// unhinted design metrics (so that drawing and measuring agree).
double outlineAdvance(int32_t match, uint8_t code, double size);

} // namespace gpi
