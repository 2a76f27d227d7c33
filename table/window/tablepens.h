// The pens, fills and text attributes the table view draws with on its
// screen context (client pixels, y downwards).
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"
#include "framework/base/rect.h"
#include "graphics/attributes.h"

struct Vgc;
struct TableDocument;

// The table font in black, upright.
TextAttr tableTextAttr(const TableDocument* doc);
// Fills the rectangle in a colour: draw mode 1 paints, 3 inverts. The
// context is left in draw mode 1.
// The whole client area as the clip of a table window's context. The
// window's contexts share one drawing space, which keeps the last clip
// given to it: a context that drew clipped (a paint of the update area)
// hands the whole client back this way, or later drawing outside a paint
// (the selection's inversions) would stay inside the last painted area.
void unclipTableVgc(Vgc* vgc, const Rect& client);
void fillTableRect(Vgc* vgc, const Rect& rect, ColourRecord colour, int16_t mode);
// Solid lines one pixel wide in a colour, both ends included.
void drawTableHLine(Vgc* vgc, int32_t x0, int32_t x1, int32_t y, ColourRecord colour);
void drawTableVLine(Vgc* vgc, int32_t x, int32_t y0, int32_t y1, ColourRecord colour);
// Dotted lines in a colour, both ends included: every other pixel, those
// where the coordinate along the line plus `phase` is even, so that parts
// drawn apart (after scrolling, by separate updates) join without a seam.
// Drawn as one-bit pictures, not stroked dash by dash; `overWhite` paints
// the pixels between the dots white (one pass, for lines on a white ground),
// else they keep what is there.
void drawDottedHLine(Vgc* vgc, int32_t x0, int32_t x1, int32_t y, int32_t phase, ColourRecord colour, bool overWhite);
void drawDottedVLine(Vgc* vgc, int32_t x, int32_t y0, int32_t y1, int32_t phase, ColourRecord colour, bool overWhite);
