/*
 * Gathers the drawing and gridding routines of the renderers into three constant tables of
 * function pointers and gives those tables to the setters of the chart layout. Nothing is drawn
 * here; the tables only connect the layout's slots with the functions that fill them.
 */
#include "chart/render/kindrendering.h"

#include "chart/layout/chartaxes.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/surfacegridops.h"
#include "chart/render/bubblechart.h"
#include "chart/render/gridding.h"
#include "chart/render/matrixsurface.h"
#include "chart/render/objectmap.h"
#include "chart/render/piechart.h"
#include "chart/render/polargrid.h"
#include "chart/render/rosechart.h"
#include "chart/render/scatter3d.h"
#include "chart/render/starchart.h"
#include "chart/render/tablechart.h"
#include "chart/render/xyzchart.h"
#include "chart/render/ternarychart.h"

namespace {

// A slot that is not named takes its member's default, so a further renderer needs its own line
// here.
constexpr ChartKindOps kChartKindRenderers{
    .renderTableChart = drawTableChart,
    .renderMultiColumnChart = drawStarChart,
    .renderXYPairChart = drawBubbleChart,
    .renderSpecialChart = drawTernaryChart,
    .renderCircularChart = drawRoseChart,
    .renderPieChart = renderPieChart,
    .renderAreaSurfaceChart = computeMatrixChart,
    .renderMeshChart = drawScatterChart3D,
    .renderFileObjectChart = drawObjectMapChart,
};

// Scattered data is gridded first; the grid is drawn as a contour or cell map.
constexpr SurfaceGridOps kSurfaceGrid{
    .gridScatteredData = gridXyzData,
    .drawSurface3D = drawXyzChart,
};

constexpr PolarGridOps kPolarGrid{
    .drawPolarGrid = drawChartPolarGrid,
    .drawPolarAxes = drawChartPolarAxes,
};

} // namespace

// The setters receive addresses, so the tables must keep static storage; a pointer kept to a local
// table would dangle after the return.
void installChartKindRenderers() {
    setChartKindOps(&kChartKindRenderers);
    setPolarGridOps(&kPolarGrid);
    setSurfaceGridOps(&kSurfaceGrid);
}
