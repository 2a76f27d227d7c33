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
void fillTableRect(Vgc* vgc, const Rect& rect, ColourRecord colour, int16_t mode);
// The thinnest line in a colour, solid or dotted (every other pixel).
void setTablePen(Vgc* vgc, ColourRecord colour, bool dotted);
// Lines with the current pen, both ends included.
void drawTableHLine(Vgc* vgc, int32_t x0, int32_t x1, int32_t y);
void drawTableVLine(Vgc* vgc, int32_t x, int32_t y0, int32_t y1);
