// The bar of the progress box.
#include "graphics/progressbar.h"

#include <cstdio>

#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/geometry.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"

namespace {

constexpr ColourRecord kBarColour{0, 150, 80, 0};
constexpr ColourRecord kWhite{255, 255, 255, 0};
constexpr int32_t kPercentTextSize = 14000;
constexpr int16_t kGenericFontKind = 4;

// Leaves its fill set in the context; nothing here puts the earlier one back.
void fillBox(Vgc* vgc, const ColourRecord& colour, const CornerBox& box) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = colour;
    setFillAttr(vgc, fill);
    drawBox(vgc, box);
}

} // namespace

// Draws the outline, then both parts of the bar, and the label last so that it lies on top. Only
// the draw mode is restored; line, fill and text attributes stay changed.
void paintProgressBar(Vgc* vgc, int32_t x, int32_t y, int32_t w, int32_t h, int16_t percent) {
    LineAttr line = kDefaultLineAttr;
    line.colour = {0, 0, 0, 255};
    line.width = 0;
    line.style = 1;
    line.dashMask = 0xFFFF;
    setLineAttr(vgc, line);
    const Point outline[5] = {{x, y}, {x + w - 1, y}, {x + w - 1, y + h - 1}, {x, y + h - 1}, {x, y}};
    drawPolyline(vgc, 5, outline);
    // The share of the width between the side borders, rounded down: w = 102 at 50 percent gives
    // 50. A narrow bar at a low percentage gives 0 and no green part.
    const int32_t filled = percent * (w - 2) / 100;
    if (filled > 0) fillBox(vgc, kBarColour, CornerBox{x + 1, y + 1, x + filled + 1, y + h - 1});
    // At 100 percent this start lies past the right border, so no white part is drawn.
    if (x + filled + 2 < x + w - 1) fillBox(vgc, kWhite, CornerBox{x + filled + 2, y + 1, x + w - 1, y + h - 1});
    const int16_t oldMode = vgc->drawMode;
    vgc->drawMode = 2;
    TextAttr text = kDefaultTextAttr;
    text.colour = {0, 0, 0, 255};
    text.size = kPercentTextSize;
    text.fontId = getFontIdByName(0, kGenericFontKind, "*", -1, 0);
    // Set before measuring, so that the width belongs to the font and size drawn.
    setTextAttr(vgc, text);
    char label[16];
    std::snprintf(label, sizeof label, "%i%%", percent);
    int32_t width = 0, leading = 0, trailing = 0;
    getTextWidth(vgc, label, &width, &leading, &trailing);
    drawText(vgc, x + (w - width) / 2, y + h * 3 / 4, label);
    vgc->drawMode = oldMode;
}

const ProgressBoxOps progressBarOps{
    .paintBar = paintProgressBar,
};
