// The packed line attributes that graph elements store, and their unpacking.
#pragma once
#include <cstdint>

#include "framework/base/colour.h"
#include "graphics/attributes.h"
#include "graphics/styleentry.h"

// 12-byte line attribute record of a graph element: colour, width, and one
// word holding the end kind (bits 0-1), join kind (bits 2-3) and style (bits 4-10).
// It is the line record of the style sets as well.
using PackedLineAttr = LineStyleEntry;
static_assert(sizeof(PackedLineAttr) == 12);

// Fills colour, width, lineEnd, lineJoin and style of `out` from `in`; the dash
// mask is left as it is (it follows from the style before every stroke).
void unpackLineAttributes(LineAttr* out, const PackedLineAttr* in);
