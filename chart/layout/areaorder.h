// The painting order of the areas that a flat chart's curves fill: every
// area is painted before the lines, markers, error bars and labels of the
// curves, the largest area first, so that an area is never hidden whole
// under a larger one drawn after it and no area covers another curve's line
// (the curves themselves are drawn from the last to the first, and the
// first curve's area came out on top of all the others).
#pragma once
#include <cstdint>
#include <span>

struct Chart;
struct ChartPoint;

// What the curve pass put into the output list while it drew one curve:
// the positions first .. last (1-based; last < first when nothing).
struct CurveOutputRun {
    int32_t curve;
    int32_t first;
    int32_t last;
};

// The area that a filled outline of n points covers (the even-odd rule),
// in square drawing units; 0 for fewer than 3 points.
double measureCoveredArea(const ChartPoint* points, int32_t n);

// Moves the filled areas of the runs' area curves (a curve filled down to
// its baseline or, on a polar chart, around the centre; not a bar) to the
// front of the output from `first` on: the curve with the largest area
// first, curves of equal area in the order they were drawn, each curve's
// pieces in their order; everything else keeps its order after them. Lines
// that belong to a moved primitive follow it. Nothing changes in a chart
// drawn in depth (its depth orders it). 1; 0 when memory ran out (the
// chart's error bit set, the order unchanged).
int16_t paintAreasLargestFirst(Chart* chart, int32_t first, std::span<const CurveOutputRun> runs);
