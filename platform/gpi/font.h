// The user-interface fonts, found through fontconfig (DejaVu Sans, else the
// URW sans serif), measured with FreeType.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Installed outline fonts: the fonts documents and drawings use. Found once
// per run through fontconfig, measured and drawn with FreeType and cairo.

namespace gpi {

// One installed outline font. Sizes are at an em of 1000 units.
struct OutlineFont {
    std::string faceName; // Type 1: the file's /FullName; else fontconfig's full name
    std::string familyName;
    std::string postScriptName; // e.g. "NimbusSans-Regular"
    std::string file;
    int16_t weightClass = 5; // 1 (thin) .. 9 (black); 7 and up is bold
    int16_t widthClass = 5;  // 1 (ultra-condensed) .. 9 (ultra-expanded)
    bool fixedPitch = false;
    bool italic = false; // the character slope is not 0
    bool type1 = false;  // the file is a PostScript Type 1 font
    bool symbol = false; // glyphs by the font's own encoding, not by character
};

// The installed outline fonts, one per PostScript name (a Type 1 file
// preferred over other formats of the same font), in a fixed order for the
// run; a font's index is its match number.
const std::vector<OutlineFont>& outlineFonts();
// The installed Type 1 font files (.pfb or .pfa), sorted by path.
std::vector<std::string> type1FontFiles();

// Measurements of one outline font at a size in device units (the em).
struct CharBox {
    int32_t advance = 0;
    int32_t leading = 0;  // left edge of the glyph's box from the start point
    int32_t trailing = 0; // advance minus the right edge of the box
};
struct OutlineMetrics {
    int32_t lowerCaseAscent = 0;
    int32_t lowerCaseDescent = 0;
    int32_t maxAscender = 0;
    int32_t maxDescender = 0;
    int16_t slope = 0; // degrees; non-zero for italic fonts
};

// false when the match number is not an installed font.
bool measureOutlineChar(int32_t match, double size, uint8_t code, CharBox* out);
bool measureOutlineFont(int32_t match, double size, OutlineMetrics* out);

} // namespace gpi
