// The chart renderers' operations for the curve passes.
#include "chart/render/curverendering.h"

#include "chart/layout/axischain.h"
#include "chart/layout/curvedata.h"
#include "chart/layout/curveoptions.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/curverenderers.h"
#include "chart/model/chart.h"
#include "chart/render/boxplots.h"
#include "chart/render/curvepolyline.h"
#include "chart/render/highlow.h"
#include "chart/render/xybars.h"
#include "framework/base/memory.h"

namespace {

int16_t drawBars(Chart* chart, int32_t* depthShift, int32_t curve, double widthMaximum, double depthMaximum,
                 int16_t* legendWanted, int16_t* elementWanted) {
    return drawCurveBars(chart, depthShift, curve, widthMaximum, depthMaximum, legendWanted, elementWanted);
}

constexpr CurveRendererOps kCurveRendererOps{
    // X-Y pairs, stacked curves and bars and two-column curves come with
    // their renderers; until then such charts fail.
    .drawColumnBoxes = drawBoxCharts,
    .drawStockCurve = drawHighLowCurve,
    .drawBarCurve = drawBars,
    .analyseCurve = drawPlainCurveLine,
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
    const int16_t drawn = loaded ? drawCurvePolyline(chart, xAxis, yAxis, curve, x, y, n, *depthShift, 1) : 0;
    freeMem(rows);
    freeMem(x);
    freeMem(y);
    if (!loaded) return 0;
    *legendWanted = *elementWanted = drawn ? 1 : 0;
    return 1;
}
