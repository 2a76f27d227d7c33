// The parts that stand upright beside a 3-D chart's scene, and the box of
// the points a projected primitive draws.
#pragma once

#include <algorithm>
#include <cstdint>

#include "chart/3d/textbox.h"
#include "chart/layout/chartprimitive.h"

// The legend with its entries, the fit results and the colour scale: they
// are placed beside the scene as projected, before the axis texts move; a
// text moved out of the way does not go onto them.
inline bool standsBesideChart(int32_t id) { return (id >= 10022 && id <= 19996) || (id >= 22000 && id <= 23999); }

// The box of the points a primitive draws, in drawing coordinates.
inline ProjectedTextBox drawnPointsBox(const ChartPrimitive* p) {
    const ChartPoint* pt = primitivePoints(p);
    ProjectedTextBox b{double(pt[0].x), double(pt[0].y), double(pt[0].x), double(pt[0].y), 0, 0, 0};
    for (int32_t k = 1; k < drawnPointCount(p); ++k) {
        b.minX = std::min<double>(b.minX, pt[k].x);
        b.minY = std::min<double>(b.minY, pt[k].y);
        b.maxX = std::max<double>(b.maxX, pt[k].x);
        b.maxY = std::max<double>(b.maxY, pt[k].y);
    }
    return b;
}
