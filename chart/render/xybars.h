// Bars of the curves of an X-Y chart: every point of a bar curve gets a bar
// from the curve's reference value to its Y value at its own X; side-by-side
// curves share the width of one X unit, interval bars fill the space from
// one point's X to the next; bars may be 3-D blocks or shapes scaled by the
// row's X-error and Z values, and carry vertical error bars.
//
// Coordinates are drawing units, X along x and values along y; a chart with
// horizontalLayout is turned as a whole after drawing. The curve and chart
// fields under the names of this code are listed in categorybars.h.
#pragma once
#include <cstdint>
#include <span>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/viewprojection.h"

struct Chart;
struct ChartAxis;
struct ChartCurve;

// The parameter block of one walk over a curve's points. x, y and rows are
// the curve's 1-based arrays (rows[i] the data-store row of point i, which
// gives the row name and the values that scale shapes); the profiles are
// the bar's cross-section (empty for flat bars).
struct CurveBarRun {
    ChartAxis* xAxis;
    const double* x;
    const double* y;
    const int32_t* rows;
    int32_t unit;   // the width of one X unit, shared among side-by-side curves
    int32_t offset; // subtracted (times step) from every bar's x
    int32_t depth;  // the depth cursor; the largest depth reached afterwards
    std::span<ChartPoint> outer;
    std::span<ChartPoint> inner;
    int32_t first;
    int32_t last;
    int16_t step; // +1 or -1
    int16_t drawn;
    ViewProjection view;
    int16_t reverse;
    double sizeReferenceX; // the largest X-error value of the chart's curves
    double sizeReferenceZ; // the largest Z value
};

// The curve's errorPointStep: error bars go to every (step + 1)-th point.
int32_t getErrorPointStep(const ChartCurve* curve);

// The bars of curve curveNumber (slots wrap by 32) and their error bars. The
// caller clears the curve's legendFlags first; *legendWanted and
// *registerWanted say whether the curve wants its legend entry and its
// element registered. The curve's option to use only the rows in the X range
// is on while the bars are computed and as the user left it afterwards; the
// data store's rows keep their order. 1, or 0 with the chart's error bit set
// when memory ran out; bars already emitted stay.
int16_t drawCurveBars(Chart* chart, int32_t* depth, int32_t curveNumber, double sizeReferenceX, double sizeReferenceZ,
                      int16_t* legendWanted, int16_t* registerWanted);
// One curve's bars from its arrays (count points): unit, width and profiles,
// the order of the walk, the result-table columns. sorted: the X values are
// row numbers or the bars are not interval bars. 1 or 0.
int16_t drawCurveBarRun(Chart* chart, ChartCurve* curve, int32_t curveNumber, double sizeReferenceX,
                        double sizeReferenceZ, ChartAxis* xAxis, const double* x, const double* y, const int32_t* rows,
                        int16_t sorted, int32_t offset, int32_t count, int32_t* depth, int16_t* drawn);
// The bars of points run->first to run->last by run->step: the point at
// which the painter's order of 3-D bars turned, or baroption::noTurn.
int32_t drawCurveBarRows(Chart* chart, ChartCurve* curve, int32_t curveNumber, CurveBarRun* run);
// The same for interval bars: each bar spans from its point to the next
// point with an X in the direction of the walk.
int32_t drawIntervalBars(Chart* chart, ChartCurve* curve, int32_t curveNumber, CurveBarRun* run);
// The 3-D shape of row run->rows[point], its profile scaled across by the
// row's X-error value over the first size reference and in depth by its Z
// value over the second (factor 1 without the column, for a missing value
// or a reference of 0). *depthReached = depth times the depth factor. 1.
int16_t emitScaledBarShape(Chart* chart, const ChartCurve* curve, const ChartAxis* yAxis, int32_t curveNumber,
                           const CurveBarRun* run, int32_t point, int32_t x, int32_t yBase, int32_t z, int32_t height,
                           int32_t depth, int32_t* depthReached);
// The error bars of curve curveNumber at points first..last of x and y
// (rows as in CurveBarRun), moved by xShift along x: vertical ones from its
// error columns, horizontal ones (vertical 0) from its X-error column. 1
// when any was drawn.
int16_t drawBarErrorBars(Chart* chart, int32_t xShift, const int32_t* rows, const double* x, const double* y,
                         int32_t first, int32_t last, int32_t depth, int32_t curveNumber, int16_t vertical);
// The error bars of count points at every (pointStep + 1)-th point from the
// first: with a symmetric array two bars of +e and -e, else one of +upper
// and one of -lower (any array may be null). The curve's legendFlags record
// what was drawn. 1 when any bar was drawn.
int16_t emitBarErrorBars(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curveNumber,
                         int32_t count, const double* x, const double* y, const double* symmetric, const double* upper,
                         const double* lower, int32_t xShift, int32_t depth, int32_t pointStep, int16_t vertical);
