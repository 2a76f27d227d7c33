// The cairo fonts behind the user-interface fonts; seen only inside platform/gpi.
#pragma once
#include <cairo.h>

#include "platform/gpi/font.h"

namespace gpi {

// Null when no font could be loaded (text then draws nothing).
cairo_scaled_font_t* scaledFont(UiFont font);

} // namespace gpi
