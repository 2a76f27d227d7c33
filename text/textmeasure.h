// Where the text engine measures and draws characters: the graphics
// context's text metric calls (character advances, font metrics, positioned
// text), reached through one table so that the engine stays independent of
// which text output the program links.
#pragma once
#include <cstdint>

#include "graphics/fontcache.h"

struct Vgc;

// All values are page units of the context, under its current text
// attributes (font, size, colour).
struct TextMeasureOps {
    // Advance and bearings of a character. Empty: every character is 0 wide.
    void (*getCharWidths)(Vgc* vgc, uint8_t character, int32_t* advance, int32_t* leading, int32_t* trailing);
    // Metrics of the current font. Empty: all 0.
    void (*getFontMetrics)(Vgc* vgc, TextMetrics* metrics);
    // Character i at offsets[i] from x along the baseline at y. Empty: no
    // text is drawn.
    void (*drawTextPositioned)(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* characters,
                               const int32_t* offsets);
};

// The table of the graphics context's text output, the one in use unless a
// test installs its own.
extern const TextMeasureOps kContextTextMeasure;
// Installs `ops` (kept, not copied); null goes back to kContextTextMeasure.
void setTextMeasureOps(const TextMeasureOps* ops);
// The table in use.
const TextMeasureOps* getTextMeasureOps();

// Through the installed table; without a context nothing is measured (0) or
// drawn.
int32_t measureCharAdvance(Vgc* vgc, uint8_t character);
void measureFontMetrics(Vgc* vgc, TextMetrics* metrics);
void drawCharsPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* characters, const int32_t* offsets);
