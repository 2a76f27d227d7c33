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
struct TextMeasure {
    void (*getCharWidths)(Vgc* vgc, uint8_t character, int32_t* advance, int32_t* leading, int32_t* trailing);
    void (*getFontMetrics)(Vgc* vgc, TextMetrics* metrics);
    // Character i at offsets[i] from x along the baseline at y.
    void (*drawTextPositioned)(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* characters,
                               const int32_t* offsets);
};

// The table in use: the graphics context's text output (graphics/textout.h)
// unless replaced (tests measure with their own fonts); null measures every
// character as 0 wide and draws no text.
extern const TextMeasure* textMeasure;
// The table of the graphics context's text output, textMeasure's default.
extern const TextMeasure contextTextMeasure;

// Through textMeasure; without a context nothing is measured (0) or drawn.
int32_t measureCharAdvance(Vgc* vgc, uint8_t character);
void measureFontMetrics(Vgc* vgc, TextMetrics* metrics);
void drawCharsPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* characters, const int32_t* offsets);
