// Text attributes of elements on a graphics context, and the measure of one
// line of text.
#pragma once
#include <cstdint>

#include "graph/model/element.h"

struct TextAttr;
struct Vgc;

// Fills the context's text block from an element's text attributes: colour,
// size, font and style copied, the two fields after the style 0, the angle
// copied.
void toDeviceTextAttributes(TextAttr* vgcText, const ElementTextAttr* elementText);
// The width of `text` in page units with the context's current font, and the
// line height: ascender plus descender plus 1. With `baseline` also the
// baseline's distance from the line's top, 3/4 of the line height. Any output
// may be null.
void measureTextLine(Vgc* vgc, const char* text, int32_t* width, int32_t* lineHeight, int32_t* baseline);
