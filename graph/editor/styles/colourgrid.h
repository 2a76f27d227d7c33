// The grid of the 64 standard colours in the fill and line style dialogs:
// eight columns of eight, filled column by column, on a white ground.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"

struct QplFormItem;
struct Vgc;

// The standard colours and the grid's geometry, for an item of w x h.
struct ColourGrid {
    ColourRecord colours[64];
    int32_t cellWidth, cellHeight, x0, y0;
};
void initColourGrid(ColourGrid* grid, int32_t itemWidth, int32_t itemHeight);
// Paints the grid at (x, y), or only the dialog background when disabled.
void paintColourGrid(const ColourGrid& grid, Vgc* vgc, const QplFormItem& item, int32_t x, int32_t y);
// The colour index under a point of the item (y from the top), -1 for none.
int16_t colourIndexAt(const ColourGrid& grid, int32_t x, int32_t y);
