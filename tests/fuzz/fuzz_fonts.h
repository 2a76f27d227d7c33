// A small installed-font table for the fuzz targets of formatted text, so
// that face names in the input find fonts, symbol fonts included.
#pragma once
#include <cstdint>
#include <cstring>

#include "framework/base/colourrecord.h"
#include "framework/base/dynarray.h"
#include "graphics/fontman.h"
#include "text/textformat.h"

namespace fuzz {

// Font ids: 0 Arial, 1 Arial Bold, 2 Arial Italic, 3 Helvetica, 4 Symbol,
// 5 Times New Roman.
inline void installFonts() {
    struct Face {
        const char* face;
        const char* family;
        int32_t weight;
        bool italic, symbol;
    };
    static const Face faces[] = {
        {"Arial", "Arial", 400, false, false},       {"Arial Bold", "Arial", 700, false, false},
        {"Arial Italic", "Arial", 400, true, false}, {"Helvetica", "Helvetica", 400, false, false},
        {"Symbol", "Symbol", 400, false, true},      {"Times New Roman", "Times New Roman", 400, false, false},
    };
    for (const Face& f : faces) {
        FontRecord r{};
        std::strcpy(r.faceName, f.face);
        std::strcpy(r.familyName, f.family);
        std::strcpy(r.outputName, f.face);
        r.codePage = 850;
        r.weight = f.weight;
        r.kindFlags = static_cast<uint8_t>(kFontOutline | (f.italic ? kFontItalic : 0));
        r.symbolFlags = f.symbol ? 1 : 0;
        appendArrayItem(&fontTable, &r);
    }
}

// 12 pt black left-aligned Arial, as a new editor has.
inline TextFormat baseFormat() {
    TextFormat f{};
    f.font = 0;
    f.size = 12000;
    f.colour = ColourRecord{0, 0, 0, 255};
    f.alignment = kAlignLeft;
    f.lineSpacing = 12000 * 1270 / 2880;
    return f;
}

} // namespace fuzz
