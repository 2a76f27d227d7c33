// The per-curve analysis of a chart computation: what is drawn of a curve
// (its joined or filled line, smoothing, step line, interpolated and fitted
// curves, error bars, markers, drop lines, stems, vectors, value labels)
// and what goes into the chart's result table, in that order. The chart
// layout's curve passes reach it through CurveRendererOps::analyseCurve.
//
// A curve that is not plain is worked on in the order of its X values: the
// pass sorts a copy of the chart's store and puts the store back when it
// ends, so the rows the user gave keep their order.
#pragma once
#include <cstdint>

struct Chart;

namespace analysis {

// The working arrays of one pass: row indices, X, Y, weights, the extra
// array of a regression and the baseline; all released (and nulled) at
// once.
void freeCurveArrays(int32_t** rows, double** x, double** y, double** weights, double** extra, double** baseline);

// The analysis and drawing of curve `curve` (folded to 1..32) at depth
// *depthShift. *legendWanted is 1 when something was drawn and the chart
// keeps legend entries, *elementWanted 1 when something was drawn. A failed
// load, allocation or table write ends the pass with nothing reported and
// the curve not marked drawn. 1, or 0 when the chart's error bit is set.
int16_t analyseCurve(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted, int16_t* elementWanted);

// Installs the analysis into the chart layout's one table of curve
// operations, beside the chart renderers' own operations; start-up calls
// it once (after installCurveRenderers).
void installCurveAnalysis();

} // namespace analysis
