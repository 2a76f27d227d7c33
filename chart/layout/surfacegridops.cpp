/*
 * Forwards the two surface operations through one replaceable table of function pointers, shared
 * by all charts. Until a table is installed, or where its slot is empty, a call fails through the
 * chart's error bit.
 */
#include "chart/layout/surfacegridops.h"

#include "chart/model/chart.h"

namespace {
// Value initialisation makes every slot null, so callers test the slot and never the table
// pointer.
constexpr SurfaceGridOps kNoSurfaceGridOps{};
// Global: the installed table of the seam (start-up, or a test).
const SurfaceGridOps* gSurfaceGridOps = &kNoSurfaceGridOps;

int16_t failSurfaceGridOpsMissing(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return 0;
}
} // namespace

// Only the pointer is stored, so the table must outlive its use here.
void setSurfaceGridOps(const SurfaceGridOps* ops) { gSurfaceGridOps = ops ? ops : &kNoSurfaceGridOps; }

int16_t gridScatteredData(Chart* chart, ColumnTypeCounts* counts, int16_t* rescaleX, int16_t rescaleY) {
    const auto grid = gSurfaceGridOps->gridScatteredData;
    return grid ? grid(chart, counts, rescaleX, rescaleY) : failSurfaceGridOpsMissing(chart);
}

int16_t drawSurface3D(Chart* chart, ColumnTypeCounts* counts, double** cells, int32_t rows, int32_t columns,
                      const char* xTitle, const char* valueTitle, const char* depthTitle, int16_t rescaleX,
                      int16_t rescaleY) {
    const auto draw = gSurfaceGridOps->drawSurface3D;
    return draw ? draw(chart, counts, cells, rows, columns, xTitle, valueTitle, depthTitle, rescaleX, rescaleY)
                : failSurfaceGridOpsMissing(chart);
}
