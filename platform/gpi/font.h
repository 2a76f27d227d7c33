// The user-interface fonts, found through fontconfig (DejaVu Sans, else the
// URW sans serif), measured with FreeType.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace gpi {

enum class UiFont { normal, bold, small };

struct FontMetrics {
    int32_t ascent = 0;       // pixels above the baseline
    int32_t descent = 0;      // pixels below the baseline
    int32_t height = 0;       // line height
    int32_t averageWidth = 0; // width of an average character
    int32_t maxWidth = 0;
};

FontMetrics fontMetrics(UiFont font);
// Advance width of a code page 850 text in pixels.
int32_t measureText(UiFont font, std::string_view text);
// The font file fontconfig chose for the user interface; empty when none.
std::string uiFontFile();

} // namespace gpi
