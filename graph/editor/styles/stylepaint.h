// Painting in the items of the style dialogs: the dialog background, thin
// black outlines, and lengths in screen pixels.
#pragma once
#include <cstdint>

struct Vgc;

// Fills a box of item coordinates in the dialog background colour.
void paintDialogBackground(Vgc* vgc, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The thinnest solid black line, set on the context.
void setThinBlackLine(Vgc* vgc);
// A thin black rectangle through the corners.
void outlineBox(Vgc* vgc, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// A length in micrometres as screen pixels, rounded (0 without a screen).
int32_t screenPixelsOf(int32_t micrometres);
