// The grid of a graph view: dots at the grid points, thinned to dotted
// lines at small zooms; the first row (column) is drawn dot by dot and the
// others copied on the device.
#include <cmath>
#include <vector>

#include "graph/editor/graphpaint.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"

namespace {

constexpr int32_t kDotBatch = 1023;
constexpr LineAttr kGridPen = {{0, 0, 0, 255}, -1, 0, 0, 1, 0xFFFF};

int32_t roundAway(double v) { return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// One line of dots along x (row) or y (column) from `start`, one dot per
// grid step f, in batches of 1023, until a dot lies beyond `end`.
void drawDotLine(Vgc* vgc, std::vector<Point>& dots, const std::vector<int32_t>& offsets, double f, int32_t start,
                 int32_t end, int32_t across, bool row) {
    for (int64_t batch = 0;; ++batch) {
        const int32_t base = start + roundAway(double(batch) * kDotBatch * f);
        int32_t n = 0;
        bool beyond = false;
        for (int32_t i = 0; i < kDotBatch && !beyond; ++i) {
            const int32_t along = base + offsets[static_cast<size_t>(i)];
            if (along > end)
                beyond = true;
            else
                dots[static_cast<size_t>(n++)] = row ? Point{along, across} : Point{across, along};
        }
        if (n > 0) drawPixels(vgc, n, dots.data());
        if (beyond) return;
    }
}

} // namespace

void drawGrid(GraphDocument* d, const Rect& deviceRect) {
    Vgc* vgc = d->viewVgc;
    if (!vgc || d->gridStepX <= 0) return;
    Rect a{};
    vgc->fromLogical.rect(&vgc->fromLogical, &deviceRect, &a);
    int32_t ox = 0, oy = 0;
    cmPointToUnits(vgc, 0, 0, &ox, &oy);
    const double f = d->gridStepX * kUnitsPerCm;
    const bool thinned = d->gridStepX * d->zoom < 0.25;
    const int32_t k = !thinned ? 1 : (d->unit == 0 || d->unit == 1) ? 10 : 4;
    const double l = k * f;
    std::vector<Point> dots;
    std::vector<int32_t> offsets;
    try {
        dots.resize(2 * kDotBatch);
        offsets.resize(kDotBatch);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int32_t i = 0; i < kDotBatch; ++i) offsets[static_cast<size_t>(i)] = roundAway(i * f);
    setLineAttr(vgc, kGridPen);
    vgc->drawMode = 1;
    // Rows, always.
    const int32_t rows = roundAway(d->pageHeight / l);
    const double y0 = oy + l * std::trunc(double(a.y - oy) / l);
    bool drawn = false;
    int32_t firstY = 0;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t y = roundAway(y0 + i * l);
        if (!isPointInRect(a, a.x, y)) {
            if (drawn) break;
            continue;
        }
        if (!drawn) {
            drawDotLine(vgc, dots, offsets, f, ox, a.x + a.w, y, true);
            firstY = y;
            drawn = true;
        } else {
            copyViewArea(d, a.x, firstY, a.w, 0, a.x, y);
        }
    }
    if (!thinned) return;
    // Columns of the thinned grid.
    const int32_t columns = roundAway(d->pageWidth / l);
    const double x0 = ox + l * std::trunc(double(a.x - ox) / l);
    drawn = false;
    int32_t firstX = 0;
    for (int32_t i = 0; i < columns; ++i) {
        const int32_t x = roundAway(x0 + i * l);
        if (!isPointInRect(a, x, a.y)) {
            if (drawn) break;
            continue;
        }
        if (!drawn) {
            drawDotLine(vgc, dots, offsets, f, oy, a.y + a.h, x, false);
            firstX = x;
            drawn = true;
        } else {
            copyViewArea(d, firstX, a.y, 0, a.h, x, a.y);
        }
    }
}
