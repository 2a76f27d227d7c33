#include "chart/render/kindrendering.h"

#include "chart/layout/chartaxes.h"
#include "chart/layout/chartkinds.h"
#include "chart/render/bubblechart.h"
#include "chart/render/matrixsurface.h"
#include "chart/render/polargrid.h"
#include "chart/render/rosechart.h"
#include "chart/render/starchart.h"
#include "chart/render/ternarychart.h"

namespace {

constexpr ChartKindOps kChartKindRenderers{
    .renderMultiColumnChart = drawStarChart,
    .renderXYPairChart = drawBubbleChart,
    .renderSpecialChart = drawTernaryChart,
    .renderCircularChart = drawRoseChart,
    .renderAreaSurfaceChart = computeMatrixChart,
};

constexpr PolarGridOps kPolarGrid{
    .drawPolarGrid = drawChartPolarGrid,
};

} // namespace

void installChartKindRenderers() {
    setChartKindOps(&kChartKindRenderers);
    setPolarGridOps(&kPolarGrid);
}
