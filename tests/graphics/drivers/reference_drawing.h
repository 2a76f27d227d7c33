// The reference drawing of the golden-image test: every dash type, several
// widths, ends and joins, hatch and gradient fills, arcs, Bezier curves,
// rotated text in three fonts and bitmaps of 1, 8 and 24 bits.
#pragma once

struct Vgc;

void drawReferencePicture(Vgc* vgc);
