// The RTF writer: formatted text written as Rich Text Format for other
// programs (the clipboard's "Rich Text Format").
#pragma once
#include <cstdint>
#include <vector>

#include "text/charsink.h"
#include "text/formattedtext.h"

// writeRtfText options.
inline constexpr int32_t kRtfSelection = 1; // the range only (the editor binding chooses it)
inline constexpr int32_t kRtfCrLf = 2;      // lines end with CR LF, else LF

struct RtfFontEntry {
    int16_t font;     // font id
    int16_t codePage; // as getFontName reports it
    char faceName[32];
    bool symbol; // a symbol font: its bytes are glyph numbers, not text
};

// The font and colour lists of one write: one entry per distinct font id and
// per distinct colour of the format table, in table order. An entry's index
// is its RTF number.
struct RtfTables {
    std::vector<RtfFontEntry> fonts;
    std::vector<ColourRecord> colours;
};

void buildRtfTables(const FormattedText& view, RtfTables* tables);

// The control words of the fields of `next` that differ from `previous` (all
// of them with full), font and colour numbers from the tables. 1, or 0 when
// the sink refused.
int16_t writeRtfFormat(const RtfTables& tables, void* context, CharSink sink, int16_t full, const TextFormat* previous,
                       const TextFormat* next);

// Writes the whole document for the view's range. 1, or 0 when the sink
// refused or memory ran out.
int16_t writeRtfText(const FormattedText& view, void* context, CharSink sink, int32_t options);
