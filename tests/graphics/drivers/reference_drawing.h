// The reference drawing of the golden-image test: every dash type, several
// widths, ends and joins, hatch and gradient fills, arcs, Bezier curves,
// rotated text in three fonts and bitmaps of 1, 8 and 24 bits, each kept
// clear of the others.
#pragma once
#include <vector>

#include "platform/gpi/bounds.h"

struct Vgc;

// Faults the golden-image comparison must catch, drawn on purpose.
enum class ReferenceFault {
    none,
    dottedLineSolid,   // the dotted line (style 3) drawn solid
    dottedLineMissing, // the dotted line left out
    boldText,          // the texts in the bold faces of their families
    dashesPixelLower,  // the seven dash lines one pixel lower
};

void drawReferencePicture(Vgc* vgc, ReferenceFault fault = ReferenceFault::none);

// The device boxes (space coordinates, bottom-up) that the texts of the
// drawing may ink, with a margin of a few pixels; measured with the
// context's own fonts and transform.
std::vector<gpi::Bounds> referenceTextAreas(Vgc* vgc);
