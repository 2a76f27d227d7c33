#include "chart/render/kindrendering.h"

#include "chart/layout/chartaxes.h"
#include "chart/layout/chartkinds.h"
#include "chart/render/matrixsurface.h"
#include "chart/render/polargrid.h"
#include "chart/render/rosechart.h"
#include "chart/render/tablechart.h"
#include "chart/render/scatter3d.h"

namespace {

constexpr ChartKindOps kChartKindRenderers{
    .renderTableChart = drawTableChart,
    .renderCircularChart = drawRoseChart,
    .renderAreaSurfaceChart = computeMatrixChart,
    .renderMeshChart = drawScatterChart3D,
};

constexpr PolarGridOps kPolarGrid{
    .drawPolarGrid = drawChartPolarGrid,
};

} // namespace

void installChartKindRenderers() {
    setChartKindOps(&kChartKindRenderers);
    setPolarGridOps(&kPolarGrid);
}
