// The pens, fills and text attributes of the table view.
#include "table/window/tablepens.h"

#include "graphics/draw.h"
#include "graphics/vgc.h"
#include "table/tabledocument.h"

namespace {

// A line style that keeps the context's own dash mask.
constexpr int16_t kOwnDashStyle = 7;
constexpr uint16_t kDotted = 0x5555;

} // namespace

TextAttr tableTextAttr(const TableDocument* doc) {
    TextAttr text = kDefaultTextAttr;
    text.colour = {0, 0, 0, 0};
    text.fontId = doc->fontId;
    text.size = doc->fontSize;
    text.angle = 0;
    return text;
}

void fillTableRect(Vgc* vgc, const Rect& rect, ColourRecord colour, int16_t mode) {
    if (rect.w <= 0 || rect.h <= 0) return;
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = colour;
    setFillAttr(vgc, fill);
    vgc->drawMode = mode;
    drawRect(vgc, rect);
    vgc->drawMode = 1;
}

void setTablePen(Vgc* vgc, ColourRecord colour, bool dotted) {
    LineAttr pen = kDefaultLineAttr;
    pen.colour = colour;
    pen.width = 0;
    pen.style = dotted ? kOwnDashStyle : 1;
    pen.dashMask = dotted ? kDotted : 0xFFFF;
    setLineAttr(vgc, pen);
}

void drawTableHLine(Vgc* vgc, int32_t x0, int32_t x1, int32_t y) {
    const Point line[2] = {{x0, y}, {x1, y}};
    drawPolyline(vgc, 2, line);
}

void drawTableVLine(Vgc* vgc, int32_t x, int32_t y0, int32_t y1) {
    const Point line[2] = {{x, y0}, {x, y1}};
    drawPolyline(vgc, 2, line);
}
