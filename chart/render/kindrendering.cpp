#include "chart/render/kindrendering.h"

#include "chart/layout/chartkinds.h"
#include "chart/render/matrixsurface.h"

namespace {

constexpr ChartKindOps kChartKindRenderers{
    .renderAreaSurfaceChart = computeMatrixChart,
};

} // namespace

void installChartKindRenderers() { setChartKindOps(&kChartKindRenderers); }
