// What every rendering of an element list needs first: the bounds of the
// drawing and the fonts its elements use.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct RecordList;
struct Vgc;

// The union of the bounds, line widths included, of the list's top-level
// elements that are drawn on output (group members, elements never drawn
// and elements not printed are left out). 0 and an empty rectangle when
// there is none.
int16_t getDrawingBounds(RecordList* list, Rect* out);
// Declares every font the list's elements use to the device (those the
// font table knows), each once.
void declareElementFonts(Vgc* vgc, RecordList* list);
