// The standard colour grid of the style dialogs.
#include "graph/editor/styles/colourgrid.h"

#include "framework/files/palette.h"
#include "framework/resources/formitem.h"
#include "framework/windows/form.h"
#include "graph/editor/styles/stylepaint.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

namespace {

// Lays out the standard colours in an item, paints them and finds the colour under a point.
// initColourGrid has to run first, since painting and hit testing both work from the geometry it
// stores and must use the same cell steps.
constexpr int32_t kGap = 2;

void fillBox(Vgc* vgc, const ColourRecord& colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = colour;
    setFillAttr(vgc, fill);
    LineAttr line = kDefaultLineAttr;
    line.colour = colour;
    line.width = 0;
    setLineAttr(vgc, line);
    drawBox(vgc, CornerBox{x0, y0, x1, y1});
}

} // namespace

void initColourGrid(ColourGrid* g, int32_t w, int32_t h) {
    initStandardColours(g->colours);
    // What the division by 8 leaves over is shared between the two sides: w 200 gives cells of 21,
    // a remainder of 4 and x0 8.
    g->cellWidth = (w - 28) / 8;
    g->cellHeight = (h - 28) / 8;
    g->x0 = ((w - 28) % 8 + 12) / 2;
    g->y0 = ((h - 28) % 8 + 12) / 2 - 3;
}

void paintColourGrid(const ColourGrid& g, Vgc* vgc, const QplFormItem& item, int32_t x, int32_t y) {
    if (item.state & itemstate::disabled) {
        paintDialogBackground(vgc, x, y, x + item.w - 1, y + item.h - 1);
        return;
    }
    fillBox(vgc, {255, 255, 255, 0}, x, y, x + item.w - 1, y + item.h - 1);
    for (int k = 0; k < 64; ++k) {
        const int32_t cx = x + g.x0 + 2 + (k / 8) * (g.cellWidth + kGap);
        const int32_t cy = y + g.y0 + 2 + (k % 8) * (g.cellHeight + kGap);
        fillBox(vgc, g.colours[k], cx, cy, cx + g.cellWidth - 1, cy + g.cellHeight - 1);
    }
}

int16_t colourIndexAt(const ColourGrid& g, int32_t x, int32_t y) {
    if (x < g.x0 || y < g.y0 || g.cellWidth <= 0 || g.cellHeight <= 0) return -1;
    // The gap after a cell counts as part of it, and because division truncates towards zero, so
    // do the two pixels before the first cell: with x0 8 and cells of 21, x 8 to 32 is column 0.
    const int32_t column = (x - g.x0 - 2) / (g.cellWidth + kGap);
    const int32_t row = (y - g.y0 - 2) / (g.cellHeight + kGap);
    if (column >= 8 || row >= 8) return -1;
    return static_cast<int16_t>(column * 8 + row);
}
