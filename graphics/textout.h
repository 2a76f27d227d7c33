// Text output and metrics of a graphics context. Measurements come from the
// screen fonts, measured once per font at a reference size and scaled, so
// that text laid out for the screen measures the same on every device.
#pragma once
#include <cstdint>

#include "graphics/fontcache.h"
#include "graphics/fontman.h"

struct Vgc;

// Sets the context's device text angle and font size from its TextAttr and transform.
void prepareText(Vgc* vgc);

// Page-unit advance and bearings of a character (leading and trailing may be null).
void getCharWidths(Vgc* vgc, uint8_t c, int32_t* advance, int32_t* leading, int32_t* trailing);
// One advance per character; the first character's leading and the last
// one's trailing bearing (either may be null).
void getStringAdvances(Vgc* vgc, const char* text, int32_t* advances, int32_t* firstLeading, int32_t* lastTrailing);
// The sum of the advances; an empty text gives 0 for all three.
void getTextWidth(Vgc* vgc, const char* text, int32_t* width, int32_t* firstLeading, int32_t* lastTrailing);
void getFontMetrics(Vgc* vgc, TextMetrics* out);
// Copies the font's record; 0, or -1 for an id outside the font table.
int16_t getFontRecord(int16_t fontId, FontRecord* out);

// Draws the text starting at the page point; nothing when the driver has no text.
void drawText(Vgc* vgc, int32_t x, int32_t y, const char* text);
// Draws n characters, character i offsets[i] page units along the baseline from x.
void drawTextPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars, const int32_t* offsets);
