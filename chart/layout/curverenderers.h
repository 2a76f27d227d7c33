// What the curve passes ask of the renderers and analyses above the chart
// layout: one table of operations, filled by the chart renderers at
// start-up (tests install recorders). The passes call it only through the
// wrappers below, which supply the default of an empty slot: a renderer
// that is not there fails the chart with its error bit, so a chart that
// needs it is reported, never drawn wrong.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// The stacked values of a chart: X values and one row of Y values per
// stacked curve, owned by the renderer that collected them and released
// through releaseStackedData.
struct StackedCurveData {
    double* x;
    double** y;
    int32_t count; // stacked curves
};

struct CurveRendererOps {
    // Charts whose every column is a value (boxes per column). What it
    // reports is not used.
    int16_t (*drawColumnBoxes)(Chart* chart, int32_t* depthShift);
    // X-Y pairs; 1, or 0 on failure.
    int16_t (*drawXYPairCurves)(Chart* chart, int32_t* depthShift);
    // The stacked values along `axis`; 1, or 0 on failure (what was
    // collected is still released by releaseStackedData).
    int16_t (*collectStackedData)(Chart* chart, ChartAxis* axis, StackedCurveData* out);
    // The areas and the outlines of stacked curves; 1, or 0 on failure.
    int16_t (*drawStackedAreas)(Chart* chart, ChartAxis* axis, const StackedCurveData* data, int32_t* depthShift);
    int16_t (*drawStackedOutlines)(Chart* chart, ChartAxis* axis, const StackedCurveData* data, int32_t* depthShift);
    void (*releaseStackedData)(StackedCurveData* data);
    // Stacked bars and bars side by side; 1, or 0 on failure.
    int16_t (*drawStackedBars)(Chart* chart, int32_t* depthShift);
    // The first curve of a chart that gives it two Y columns; 1 when it drew.
    int16_t (*drawTwoColumnCurve)(Chart* chart, int32_t curve, int32_t* depthShift);
    // A curve of a stock chart from its three or four Y columns; 1 or 0.
    int16_t (*drawStockCurve)(Chart* chart, int32_t* depthShift, int32_t curve);
    // The bars of an X-Y curve; says whether a legend entry and an element
    // are wanted. 1, or 0 on failure.
    int16_t (*drawBarCurve)(Chart* chart, int32_t* depthShift, int32_t curve, double widthMaximum, double depthMaximum,
                            int16_t* legendWanted, int16_t* elementWanted);
    // The analysis and line drawing of a curve (lines, markers, fits,
    // interpolation); says whether a legend entry and an element are wanted.
    // 1, or 0 on failure.
    int16_t (*analyseCurve)(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted,
                            int16_t* elementWanted);
    // The ribbon of a line curve with block bars in a 3-D chart (the
    // curves of the ribbon chart kind), along the depth; says whether a
    // legend entry and an element are wanted. 1, or 0 on failure. Empty:
    // such a chart fails, and the commands that make one are not offered.
    int16_t (*drawRibbonCurve)(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted,
                               int16_t* elementWanted);
    // The point-label registry of one curve's drawing: begun before, ended
    // after it; with `labelBars` the value labels of its bars are placed.
    // Empty: no value labels.
    int16_t (*beginPointLabels)(Chart* chart, int32_t curve);
    void (*endPointLabels)(Chart* chart, int32_t curve, int16_t labelBars);
};

// Installs the operations (kept, not copied); null removes them.
void setCurveRendererOps(const CurveRendererOps* ops);
// The installed operations (an empty table when none are).
const CurveRendererOps* getCurveRendererOps();
// Whether ribbon curves can be drawn (their slot is filled).
bool drawsRibbonCurves();

int16_t renderColumnBoxes(Chart* chart, int32_t* depthShift);
int16_t renderXYPairCurves(Chart* chart, int32_t* depthShift);
int16_t collectStackedCurves(Chart* chart, ChartAxis* axis, StackedCurveData* out);
int16_t renderStackedAreas(Chart* chart, ChartAxis* axis, const StackedCurveData* data, int32_t* depthShift);
int16_t renderStackedOutlines(Chart* chart, ChartAxis* axis, const StackedCurveData* data, int32_t* depthShift);
void releaseStackedCurves(StackedCurveData* data);
int16_t renderStackedBars(Chart* chart, int32_t* depthShift);
int16_t renderTwoColumnCurve(Chart* chart, int32_t curve, int32_t* depthShift);
int16_t renderStockCurve(Chart* chart, int32_t* depthShift, int32_t curve);
int16_t renderBarCurve(Chart* chart, int32_t* depthShift, int32_t curve, double widthMaximum, double depthMaximum,
                       int16_t* legendWanted, int16_t* elementWanted);
int16_t renderAnalysedCurve(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted,
                            int16_t* elementWanted);
int16_t renderRibbonCurve(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted,
                          int16_t* elementWanted);
int16_t beginCurvePointLabels(Chart* chart, int32_t curve);
void endCurvePointLabels(Chart* chart, int32_t curve, int16_t labelBars);
