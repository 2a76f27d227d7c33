// The rulers of a graph view: two 24-pixel strips along the top and the
// left edge with a corner square, scaled in the document's unit.
#include <cstdio>

#include "framework/resources/systemvalues.h"
#include "framework/windows/window.h"
#include "graph/editor/graphpaint.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/graphdocument.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/geometry.h"
#include "graphics/textout.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"

namespace {

// Draws the rulers of a graph view through the overlay context in device pixels. A scale is worked
// out first from the document's unit and zoom; then the corner, the top strip and the left strip
// are each drawn if the update rectangle meets them. Tick positions are computed in document units
// from the page origin and turned into pixels by the view context's mapping, so the rulers follow
// the page. The overlay context is shared, so its mapping, bounds and text attributes are set on
// each drawing call.
constexpr LineAttr kRulerPen = {{0, 0, 0, 255}, -1, 0, 0, 1, 0xFFFF};
constexpr LineAttr kHighlightPen = {{255, 255, 255, 0}, -1, 0, 0, 1, 0xFFFF};
constexpr LineAttr kShadowPen = {{128, 128, 128, 0}, -1, 0, 0, 1, 0xFFFF};

// The scale of the rulers in one unit.
struct RulerScale {
    int32_t majorStep;    // document units
    int32_t subdivisions; // 1: none
    int32_t labelEvery;   // label every n-th major tick
};

// Picks the distance between major ticks from the unit, then thins out labels as that distance
// shrinks on screen. The tests run from wide to narrow and later ones override earlier ones: 15
// pixels label every 2nd tick, 8 pixels every 4th without subdivisions, 4 pixels every 8th.
RulerScale rulerScale(const GraphDocument* d, double pixelsPerUnit) {
    const int16_t unit = d->unit;
    double stepCm = 1.0;
    if (unit == 2) stepCm = 2.54;
    if (unit == 3 || unit == 4) stepCm = getUnitFactor(unit) * 10;
    RulerScale s{};
    s.majorStep = static_cast<int32_t>(stepCm * kUnitsPerCm);
    const bool inch = unit == 2;
    // From zoom 2 upwards a step is split into 8 parts for unit 2 and 10 for the others; below
    // that into 4 or 2.
    s.subdivisions = d->zoom >= 2 ? (inch ? 8 : 10) : (inch ? 4 : 2);
    const double device = s.majorStep * pixelsPerUnit * d->zoom;
    s.labelEvery = 1;
    if (device <= 19) s.labelEvery = 2;
    if (device <= 9) {
        s.labelEvery = 4;
        s.subdivisions = 1;
    }
    if (device <= 4) s.labelEvery = 8;
    return s;
}

void line(Vgc* vgc, const LineAttr& pen, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    setLineAttr(vgc, pen);
    const Point p[2] = {{x0, y0}, {x1, y1}};
    drawPolyline(vgc, 2, p);
}

// The flag names the ruler, not the line: on the horizontal ruler ticks are upright and get their
// light copy one pixel to the left, on the other ruler one pixel above.
void drawEmbossedTick(Vgc* vgc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool horizontal) {
    line(vgc, kRulerPen, x0, y0, x1, y1);
    if (horizontal)
        line(vgc, kHighlightPen, x0 - 1, y0, x1 - 1, y1);
    else
        line(vgc, kHighlightPen, x0, y0 - 1, x1, y1 - 1);
}

// Background and raised edges of one area.
void drawStrip(Vgc* vgc, const Rect& area) {
    ColourRecord grey{};
    getSystemColour(syscolour::dialogBackground, &grey);
    fillRectSolid(vgc, area, grey);
    vgc->drawMode = 1;
    const int32_t x1 = area.x + area.w - 1, y1 = area.y + area.h - 1;
    line(vgc, kHighlightPen, area.x, area.y, x1, area.y);
    line(vgc, kHighlightPen, area.x, area.y, area.x, y1);
    // Shadow edges come after the light ones and so take the two corners they share. Draw mode 1
    // is left set.
    line(vgc, kShadowPen, area.x, y1, x1, y1);
    line(vgc, kShadowPen, x1, area.y, x1, y1);
}

void label(Vgc* vgc, int32_t x, int32_t y, int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(n));
    drawText(vgc, x, y, text);
}

struct LabelSize {
    int32_t w, h;
};

} // namespace

void drawRulers(QplWindow* view, const Rect& rect) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !d->overlayVgc) return;
    const Rect& hs = view->hScrollArea;
    const Rect& vs = view->vScrollArea;
    const Rect topStrip = {hs.x, hs.y, hs.w, kRulerSize};
    const Rect leftStrip = {vs.x, vs.y, kRulerSize, vs.h};
    const Rect corner = {vs.x, hs.y, kRulerSize, kRulerSize};
    Rect top{}, left{}, square{};
    const bool hasTop = overlapRect(&top, topStrip, rect);
    const bool hasLeft = overlapRect(&left, leftStrip, rect);
    const bool hasCorner = overlapRect(&square, corner, rect);
    if (!hasTop && !hasLeft && !hasCorner) return;
    Vgc* vgc = d->overlayVgc;
    Vgc* viewVgc = d->viewVgc;
    setPixelMapping(vgc);
    setVgcDrawBounds(vgc, &rect);
    TextAttr text = kDefaultTextAttr;
    text.colour = ColourRecord{0, 0, 0, 255};
    text.fontId = getFontIdByName(0, 4, "*", -1, 0);
    text.size = 8000;
    setTextAttr(vgc, text);
    LabelSize ls{};
    // One digit is measured to stand for all digits when labels are placed below.
    getTextWidth(vgc, "8", &ls.w, nullptr, nullptr);
    TextMetrics m{};
    getFontMetrics(vgc, &m);
    ls.h = m.maxAscender;
    const double ppu = getDevicePixelsPerUnit(viewVgc);
    const RulerScale s = rulerScale(d, ppu);
    // Whole-number division drops a remainder, but minor ticks are counted from their own major
    // tick, so the error does not build up along the ruler.
    const int32_t sub = s.majorStep / s.subdivisions;
    if (hasCorner) {
        drawStrip(vgc, corner);
        // In units 3 and 4 a major step spans ten units, so a label of 5 reads as 50; the corner
        // shows the factor.
        if (d->unit == 0 || d->unit == 3 || d->unit == 4) {
            vgc->drawMode = 2;
            drawText(vgc, corner.x + 7, corner.y + ls.h - 2, "x");
            drawText(vgc, corner.x + 4, corner.y + ls.h + 7, "10");
        }
    }
    if (hasTop) {
        drawStrip(vgc, topStrip);
        // Has to follow drawStrip, which leaves mode 1 behind.
        vgc->drawMode = 2;
        const int32_t y = topStrip.y;
        // The product is taken in 64 bits so that the end test cannot overflow. A tick exactly at
        // the page's end is included.
        for (int32_t n = 0; int64_t{n} * s.majorStep <= d->pageWidth; ++n) {
            const int32_t docX = d->pageX + n * s.majorStep;
            int32_t x = 0, unused = 0;
            viewVgc->toLogical.point(&viewVgc->toLogical, docX, d->pageY, &x, &unused);
            // The page origin gets no major tick or label. The range is one ruler size wider than
            // the area to redraw, so a label whose tick lies just outside still has its visible
            // part drawn.
            if (n > 0 && x > top.x - kRulerSize && x < top.x + top.w + kRulerSize) {
                drawEmbossedTick(vgc, x, y + 22, x, y + 14, true);
                if (n % s.labelEvery == 0) {
                    // Shifts the label left by half its estimated width. With digits 6 pixels
                    // wide, 5 moves by 3, 12 by 6 and 120 by 9, before the 2 added in the call.
                    const int32_t lx = n < 10    ? x - ls.w / 2
                                       : n < 100 ? x - ls.w
                                                 : static_cast<int32_t>(x - 1.5 * ls.w);
                    label(vgc, lx + 2, y + ls.h + 2, n);
                }
            }
            for (int32_t j = 1; j < s.subdivisions; ++j) {
                int32_t mx = 0;
                viewVgc->toLogical.point(&viewVgc->toLogical, docX + j * sub, d->pageY, &mx, &unused);
                // Minor ticks that would fall on the corner square or left of it are left out.
                if (mx > leftStrip.x + kRulerSize && mx < rect.x + rect.w)
                    drawEmbossedTick(vgc, mx, y + 22, mx, y + 19, true);
            }
        }
    }
    if (hasLeft) {
        vgc->drawMode = 1;
        drawStrip(vgc, leftStrip);
        vgc->drawMode = 2;
        const int32_t x = leftStrip.x;
        for (int32_t n = 0; int64_t{n} * s.majorStep <= d->pageHeight; ++n) {
            const int32_t docY = d->pageY + n * s.majorStep;
            int32_t y = 0, unused = 0;
            // Only y matters for this ruler; the mapped x is thrown away.
            viewVgc->toLogical.point(&viewVgc->toLogical, d->pageX, docY, &unused, &y);
            if (n > 0 && y > left.y - kRulerSize && y < left.y + left.h + kRulerSize) {
                drawEmbossedTick(vgc, x + 22, y, x + 15, y, false);
                // A single digit is set in by nearly one digit width, so that it stands close to
                // the last digit of two-digit labels.
                if (n % s.labelEvery == 0) label(vgc, n < 10 ? x - 1 + ls.w : x + 1, y + ls.h / 2, n);
            }
            for (int32_t j = 1; j < s.subdivisions; ++j) {
                int32_t my = 0;
                viewVgc->toLogical.point(&viewVgc->toLogical, d->pageX, docY + j * sub, &unused, &my);
                if (my > topStrip.y - kRulerSize && my < hs.y + hs.h)
                    drawEmbossedTick(vgc, x + 22, my, x + 19, my, false);
            }
        }
    }
    // Puts the shared overlay context back to mode 1 for whatever draws with it next.
    vgc->drawMode = 1;
}
