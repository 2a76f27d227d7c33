// Painting helpers of the style dialogs.
#include "graph/editor/styles/stylepaint.h"

#include <cmath>

#include "framework/resources/systemvalues.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

// Sets line and fill attributes on a context and draws the plain boxes and outlines the style
// dialogs are built from. The attributes stay set after each call, so a painter must set its own
// before it draws further.
void paintDialogBackground(Vgc* vgc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    ColourRecord background{};
    getSystemColour(syscolour::dialogBackground, &background);
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = background;
    setFillAttr(vgc, fill);
    LineAttr line = kDefaultLineAttr;
    line.colour = background;
    line.width = 0;
    setLineAttr(vgc, line);
    drawBox(vgc, CornerBox{x0, y0, x1, y1});
}

void setThinBlackLine(Vgc* vgc) {
    LineAttr line = kDefaultLineAttr;
    line.colour = {0, 0, 0, 255};
    line.width = 0;
    line.style = 1;
    line.dashMask = 0xFFFF;
    setLineAttr(vgc, line);
}

void outlineBox(Vgc* vgc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    setThinBlackLine(vgc);
    const Point points[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    drawPolyline(vgc, 5, points);
}

// Multiplies by the screen's dots per inch and divides by 25400 micrometres per inch: 2000 at 96
// dpi is 7.56, so 8 pixels. Lengths below half a pixel give 0.
int32_t screenPixelsOf(int32_t micrometres) {
    const intptr_t dpi = queryDriverValue(kDeviceScreen, kQueryResolutionX);
    return dpi > 0 ? static_cast<int32_t>(std::lround(micrometres * static_cast<double>(dpi) / 25400.0)) : 0;
}
