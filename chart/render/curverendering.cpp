// The chart renderers' operations for the curve passes.
#include "chart/render/curverendering.h"

#include <algorithm>
#include <cstdint>

#include "chart/layout/axischain.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/curveoptions.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/curverenderers.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/boxplots.h"
#include "chart/render/areapolygon.h"
#include "chart/render/categorybars.h"
#include "chart/render/curveband.h"
#include "chart/render/curvepolyline.h"
#include "chart/render/highlow.h"
#include "chart/render/pairfill.h"
#include "chart/render/pointlabels.h"
#include "chart/render/roworderkeeper.h"
#include "chart/render/stackedareas.h"
#include "chart/render/xybars.h"
#include "framework/base/memory.h"

namespace {

constexpr uint32_t kCurveDrawn = 0x08;        // ChartCurve::options5
constexpr uint32_t kRowsSortedByX = 0x100000; // ChartCurve::options5: "Rows sorted by X"
constexpr int kRibbonDepthField = 1;          // ChartCurve::shapeValues: the depth of the band

int16_t drawBars(Chart* chart, int32_t* depthShift, int32_t curve, double widthMaximum, double depthMaximum,
                 int16_t* legendWanted, int16_t* elementWanted) {
    return drawCurveBars(chart, depthShift, curve, widthMaximum, depthMaximum, legendWanted, elementWanted);
}

// A line with block bars in a 3-D chart (the ribbon chart's curves): its
// band along the depth on Cartesian axes, its plain line elsewhere. A
// filled one (the ribbon chart's walls) is its area down to the value
// axis's minimum, with the same depth.
int16_t drawRibbonBand(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted,
                       int16_t* elementWanted) {
    *legendWanted = *elementWanted = 0;
    ChartCurve* c = &chart->slots[wrapCurveNumber(curve)];
    int16_t type = 0;
    const ChartAxis* xAxis = getCurveXAxis(chart, c, &type);
    const ChartAxis* yAxis = getCurveYAxis(chart, c, &type);
    if (!xAxis || !yAxis || !(xAxis->valueMode & 0x01) || (c->options5 & kCurveDrawn))
        return renderAnalysedCurve(chart, depthShift, curve, legendWanted, elementWanted);
    const bool wall = (c->options & curveoption::areaFill) != 0;
    // A wall is an area over X: it runs from the least X to the greatest
    // whatever the order of the rows (taken in row order, unsorted X drew
    // faces that crossed themselves). A ribbon follows its line: row by
    // row, or from the least X to the greatest when the rows are sorted by
    // X for the line.
    const bool sorted = wall || (c->options5 & kRowsSortedByX);
    RowOrderKeeper order;
    if (sorted && c->xColumn > 0 && !(chart->layoutFlags & baroption::rowCategories) &&
        !sortRowsForDrawing(&order, chart, c->xColumn)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    int32_t* rows = nullptr;
    double *x = nullptr, *y = nullptr;
    int32_t n = 0;
    const int16_t loaded = loadCurveRows(chart, c, &rows, &x, &y, &n);
    setElementId(chart, static_cast<int16_t>(wrapCurveNumber(curve) + 21), 0);
    // The layout gives each ribbon its gap and its own depth along the depth
    // axis: the band reaches back from the front of its share to the gap,
    // and the next curve stands in front of it (the band drawn at the gap
    // reached behind the back wall and covered the ribbon behind it).
    const int32_t extent = std::max(toDrawingCoordQuiet(chart, c->shapeValues[kRibbonDepthField]), 0);
    const int32_t front = static_cast<int32_t>(std::min<int64_t>(int64_t{*depthShift} + extent, kMaxDrawingCoord));
    const int16_t drawn = !loaded ? 0
                          : wall  ? drawCurveArea(chart, xAxis, yAxis, curve, x, y, nullptr, n, front)
                                  : drawCurveBand(chart, xAxis, yAxis, curve, x, y, n, front);
    if (drawn) *depthShift = front;
    freeMem(rows);
    freeMem(x);
    freeMem(y);
    if (!loaded || (chart->stateFlags & chartstate::error)) return 0;
    *legendWanted = *elementWanted = drawn ? 1 : 0;
    return 1;
}

int16_t fillPairs(Chart* chart, int32_t* depthShift) { return fillCurvePairs(chart, *depthShift); }

// Side-by-side block bars and range bars beside bar curves.
int16_t drawBarsBeside(Chart* chart, int32_t* depthShift) { return drawBarPasses(chart, depthShift); }

constexpr CurveRendererOps kCurveRendererOps{
    // The analysis of a curve and the band of two columns are the curve
    // analysis's (installCurveAnalysis); without it such charts fail.
    .drawColumnBoxes = drawBoxCharts,
    .drawXYPairCurves = fillPairs,
    .collectStackedData = collectStackedAreaData,
    .drawStackedAreas = drawStackedAreas,
    .drawStackedOutlines = drawStackedOutlines,
    .releaseStackedData = releaseStackedAreaData,
    .drawStackedBars = drawBarsBeside,
    .drawStockCurve = drawHighLowCurve,
    .drawBarCurve = drawBars,
    .drawRibbonCurve = drawRibbonBand,
    .beginPointLabels = beginPointLabels,
    .endPointLabels = endPointLabels,
};

} // namespace

void installCurveRenderers() { setCurveRendererOps(&kCurveRendererOps); }

const CurveRendererOps& getChartRendererTable() { return kCurveRendererOps; }
