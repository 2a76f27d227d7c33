// The wrappers of the curve renderers' operations and their defaults.
#include "chart/layout/curverenderers.h"

#include "chart/model/chart.h"

namespace {

constexpr CurveRendererOps kNoRenderers{};
// Global: the renderers' operations, installed once at start-up by the
// chart renderers (or by a test).
const CurveRendererOps* gOps = &kNoRenderers;

// A renderer that is not there: the chart cannot be drawn.
int16_t missing(Chart* chart) {
    // The bit is or-ed in so that the other state flags survive. The 0 returned here becomes the
    // result of the wrapper that found its slot empty.
    chart->stateFlags |= chartstate::error;
    return 0;
}

} // namespace

// Only the pointer is stored, so the table must outlive its use here. Null selects the empty table
// instead of leaving gOps null, because the wrappers dereference gOps without a test.
void setCurveRendererOps(const CurveRendererOps* ops) { gOps = ops ? ops : &kNoRenderers; }

const CurveRendererOps* getCurveRendererOps() { return gOps; }

bool drawsRibbonCurves() { return gOps->drawRibbonCurve != nullptr; }

int16_t renderColumnBoxes(Chart* chart, int32_t* depthShift) {
    return gOps->drawColumnBoxes ? gOps->drawColumnBoxes(chart, depthShift) : missing(chart);
}

int16_t renderXYPairCurves(Chart* chart, int32_t* depthShift) {
    return gOps->drawXYPairCurves ? gOps->drawXYPairCurves(chart, depthShift) : missing(chart);
}

// Clears the output before the slot is tried. After an empty slot or an early failure the caller
// can still pass it to releaseStackedCurves, which then sees null pointers and a count of 0
// instead of leftover stack values.
int16_t collectStackedCurves(Chart* chart, ChartAxis* axis, StackedCurveData* out) {
    *out = StackedCurveData{};
    return gOps->collectStackedData ? gOps->collectStackedData(chart, axis, out) : missing(chart);
}

int16_t renderStackedAreas(Chart* chart, ChartAxis* axis, const StackedCurveData* data, int32_t* depthShift) {
    return gOps->drawStackedAreas ? gOps->drawStackedAreas(chart, axis, data, depthShift) : missing(chart);
}

int16_t renderStackedOutlines(Chart* chart, ChartAxis* axis, const StackedCurveData* data, int32_t* depthShift) {
    return gOps->drawStackedOutlines ? gOps->drawStackedOutlines(chart, axis, data, depthShift) : missing(chart);
}

void releaseStackedCurves(StackedCurveData* data) {
    // An empty slot is no failure here. The struct is reset afterwards in either case, so a second
    // release finds null pointers and not the ones already handed back.
    if (gOps->releaseStackedData) gOps->releaseStackedData(data);
    *data = StackedCurveData{};
}

int16_t renderStackedBars(Chart* chart, int32_t* depthShift) {
    return gOps->drawStackedBars ? gOps->drawStackedBars(chart, depthShift) : missing(chart);
}

int16_t renderTwoColumnCurve(Chart* chart, int32_t curve, int32_t* depthShift) {
    return gOps->drawTwoColumnCurve ? gOps->drawTwoColumnCurve(chart, curve, depthShift) : missing(chart);
}

int16_t renderStockCurve(Chart* chart, int32_t* depthShift, int32_t curve) {
    return gOps->drawStockCurve ? gOps->drawStockCurve(chart, depthShift, curve) : missing(chart);
}

int16_t renderBarCurve(Chart* chart, int32_t* depthShift, int32_t curve, double widthMaximum, double depthMaximum,
                       int16_t* legendWanted, int16_t* elementWanted) {
    *legendWanted = *elementWanted = 0;
    // Both flags are zeroed before this test, so a caller that reads them after a failure finds
    // that neither a legend entry nor an element is wanted.
    if (!gOps->drawBarCurve) return missing(chart);
    return gOps->drawBarCurve(chart, depthShift, curve, widthMaximum, depthMaximum, legendWanted, elementWanted);
}

int16_t renderAnalysedCurve(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted,
                            int16_t* elementWanted) {
    if (!gOps->analyseCurve) return missing(chart);
    return gOps->analyseCurve(chart, depthShift, curve, legendWanted, elementWanted);
}

int16_t renderRibbonCurve(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted,
                          int16_t* elementWanted) {
    *legendWanted = *elementWanted = 0;
    if (!gOps->drawRibbonCurve) return missing(chart);
    return gOps->drawRibbonCurve(chart, depthShift, curve, legendWanted, elementWanted);
}

int16_t beginCurvePointLabels(Chart* chart, int32_t curve) {
    // Labels are optional, so an empty slot counts as success. Going through missing() would fail
    // the whole chart merely because no value labels can be placed.
    return gOps->beginPointLabels ? gOps->beginPointLabels(chart, curve) : 1;
}

void endCurvePointLabels(Chart* chart, int32_t curve, int16_t labelBars) {
    if (gOps->endPointLabels) gOps->endPointLabels(chart, curve, labelBars);
}
