// The chart renderers' operations for the curve passes.
#include "chart/render/curverendering.h"

#include <algorithm>

#include "chart/layout/axischain.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/curveoptions.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/curverenderers.h"
#include "chart/model/chart.h"
#include "chart/render/boxplots.h"
#include "chart/render/areapolygon.h"
#include "chart/render/categorybars.h"
#include "chart/render/curveband.h"
#include "chart/render/curvepolyline.h"
#include "chart/render/highlow.h"
#include "chart/render/pairfill.h"
#include "chart/render/pointlabels.h"
#include "chart/render/stackedareas.h"
#include "chart/render/xybars.h"
#include "framework/base/memory.h"

namespace {

constexpr uint32_t kCurveDrawn = 0x08; // ChartCurve::options5
constexpr uint32_t kGapsAtMissing = 0x02;

// The filled area of a curve down to the minimum of its Y axis.
int16_t drawAreaUnderCurve(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                           const double* y, int32_t n, int32_t z) {
    double* lower = static_cast<double*>(allocMem(static_cast<int32_t>(sizeof(double)) * (std::max(n, 0) + 1)));
    if (!lower) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    for (int32_t i = 0; i <= n; ++i) lower[i] = yAxis->minimum;
    lower[0] = n;
    const int16_t drawn = drawCurveArea(chart, xAxis, yAxis, curve, x, y, lower, n, z);
    freeMem(lower);
    return drawn;
}

int16_t drawBars(Chart* chart, int32_t* depthShift, int32_t curve, double widthMaximum, double depthMaximum,
                 int16_t* legendWanted, int16_t* elementWanted) {
    return drawCurveBars(chart, depthShift, curve, widthMaximum, depthMaximum, legendWanted, elementWanted);
}

// A line with block bars in a 3-D chart (the ribbon chart's curves): its
// band along the depth on Cartesian axes, its plain line elsewhere.
int16_t drawRibbonBand(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted,
                       int16_t* elementWanted) {
    *legendWanted = *elementWanted = 0;
    ChartCurve* c = &chart->slots[wrapCurveNumber(curve)];
    int16_t type = 0;
    const ChartAxis* xAxis = getCurveXAxis(chart, c, &type);
    const ChartAxis* yAxis = getCurveYAxis(chart, c, &type);
    if (!xAxis || !yAxis || !(xAxis->valueMode & 0x01) || (c->options5 & kCurveDrawn))
        return drawPlainCurveLine(chart, depthShift, curve, legendWanted, elementWanted);
    int32_t* rows = nullptr;
    double *x = nullptr, *y = nullptr;
    int32_t n = 0;
    const int16_t loaded = loadCurveRows(chart, c, &rows, &x, &y, &n);
    setElementId(chart, static_cast<int16_t>(wrapCurveNumber(curve) + 21), 0);
    const int16_t drawn = loaded ? drawCurveBand(chart, xAxis, yAxis, curve, x, y, n, *depthShift) : 0;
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
    // Two-column curves come with their renderer; until then such charts
    // fail.
    .drawColumnBoxes = drawBoxCharts,
    .drawXYPairCurves = fillPairs,
    .collectStackedData = collectStackedAreaData,
    .drawStackedAreas = drawStackedAreas,
    .drawStackedOutlines = drawStackedOutlines,
    .releaseStackedData = releaseStackedAreaData,
    .drawStackedBars = drawBarsBeside,
    .drawStockCurve = drawHighLowCurve,
    .drawBarCurve = drawBars,
    .analyseCurve = drawPlainCurveLine,
    .drawRibbonCurve = drawRibbonBand,
    .beginPointLabels = beginPointLabels,
    .endPointLabels = endPointLabels,
};

} // namespace

void installCurveRenderers() { setCurveRendererOps(&kCurveRendererOps); }

int16_t drawPlainCurveLine(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted,
                           int16_t* elementWanted) {
    *legendWanted = *elementWanted = 0;
    ChartCurve* c = &chart->slots[wrapCurveNumber(curve)];
    if (c->options & (curveoption::interpolation | curveoption::fits)) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    if (!(c->options & curveoption::line)) return 1;
    int16_t type = 0;
    const ChartAxis* xAxis = getCurveXAxis(chart, c, &type);
    const ChartAxis* yAxis = getCurveYAxis(chart, c, &type);
    if (!xAxis || !yAxis) return 1;
    int32_t* rows = nullptr;
    double *x = nullptr, *y = nullptr;
    int32_t n = 0;
    const int16_t loaded = loadCurveRows(chart, c, &rows, &x, &y, &n);
    // The line is the curve's own element.
    setElementId(chart, static_cast<int16_t>(wrapCurveNumber(curve) + 21), 0);
    int16_t drawn = 0;
    if (loaded) {
        const bool cartesian = (xAxis->valueMode & 0x01) != 0;
        if (cartesian && (c->options & kBandOptions) == kBandOptions && !(c->options5 & kCurveDrawn)) {
            drawn = drawCurveBand(chart, xAxis, yAxis, curve, x, y, n, *depthShift);
        } else if (cartesian && (c->options & curveoption::areaFill)) {
            drawn = drawAreaUnderCurve(chart, xAxis, yAxis, curve, x, y, n, *depthShift);
        } else {
            // One line through the rows that have values; broken at the
            // missing ones only when the curve asks for gaps.
            const int16_t breakAtGaps = (c->options5 & kGapsAtMissing) ? 1 : 0;
            drawn = drawCurvePolyline(chart, xAxis, yAxis, curve, x, y, n, *depthShift, breakAtGaps);
        }
    }
    freeMem(rows);
    freeMem(x);
    freeMem(y);
    if (!loaded || (chart->stateFlags & chartstate::error)) return 0;
    *legendWanted = *elementWanted = drawn ? 1 : 0;
    return 1;
}
