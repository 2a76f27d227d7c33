// Zoom and scroll of a graph view in its graphics contexts.
#include "graph/editor/viewmapping.h"

#include "framework/base/rect.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"

namespace {

// A mapped rectangle with its sizes made positive (a flipped axis gives
// negative ones).
Rect toDeviceRect(Vgc* vgc, const Rect& page) {
    Rect r;
    // toLogical takes page units in and gives device pixels out here; fromLogical goes the other
    // way.
    vgc->toLogical.rect(&vgc->toLogical, &page, &r);
    return normalizedRect(r);
}

Rect pageRect(const GraphDocument* document) {
    return {document->pageX, document->pageY, document->pageWidth, document->pageHeight};
}

} // namespace

void updateViewMapping(GraphDocument* document, const ViewPlacement& placement) {
    Vgc* vgc = document->viewVgc;
    if (!vgc) return;
    // The last two entries shift the page by the visible corner minus the scroll: with visible.x
    // 24 and scrollX 100 the shift is -76.
    const double matrix[6] = {document->zoom,
                              0,
                              0,
                              document->zoom,
                              double(placement.visible.x - placement.scrollX),
                              double(placement.visible.y - placement.scrollY)};
    setVgcMatrix(vgc, matrix);
    setVgcMapping(vgc, document->pageWidth / 2, document->pageHeight / 2, kUnitsPerInch, kUnitsPerInch);
    setVgcRounding(vgc, 1);
    // Has to come last, because setVisibleArea maps the page through the matrix, mapping and
    // rounding set above; run earlier, it would cut the page at the old zoom and scroll.
    setVisibleArea(document, placement.visible);
}

void setVisibleArea(GraphDocument* document, const Rect& visible) {
    Vgc* vgc = document->viewVgc;
    if (!vgc) return;
    setVgcClipPath(vgc, 0, nullptr, nullptr);
    Rect area{};
    // A page scrolled wholly out of view gives empty drawing bounds.
    if (!overlapRect(&area, toDeviceRect(vgc, pageRect(document)), visible)) area = Rect{0, 0, 0, 0};
    setVgcDrawBounds(vgc, &area);
    if (document->overlayVgc) setVgcDrawBounds(document->overlayVgc, &area);
}

int16_t getInvalidDocRect(GraphDocument* document, const Rect& docRect, const Rect& visible, Rect* out) {
    Vgc* vgc = document->viewVgc;
    if (!vgc) return 0;
    // Converting the pixel margin to document units keeps it equally wide on the screen at any
    // zoom: doubling the zoom halves the units.
    const int32_t margin = vgc->fromLogical.lengthX(&vgc->fromLogical, kHandleMarginPixels);
    // The corner moves back by one margin, so the sizes grow by two: w 100 with margin 7 becomes
    // 114.
    const Rect grown = {docRect.x - margin, docRect.y - margin, docRect.w + 2 * margin, docRect.h + 2 * margin};
    Rect device = toDeviceRect(vgc, grown);
    device.w += 1;
    device.h += 1;
    Rect cut{};
    if (!overlapRect(&cut, device, visible)) return 0;
    *out = cut;
    return 1;
}
