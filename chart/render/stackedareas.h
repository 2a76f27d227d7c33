// Stacked areas: the curves with stacked bars and a line or staircase are
// drawn as the areas between the running sums of their values, the first
// from zero, each next one on top of the ones before. The values come from
// the stacked value matrix (buildBarArrays mode 1; hidden curves keep their
// column but add nothing).
//
// The passes of the chart layout call the stacked renderer twice: first the
// areas (drawStackedAreas, the curves with option 0x200 filled down to the
// previous sum, their value labels, result-table columns and legend
// entries), then, with two or more stacked curves, the outlines
// (drawStackedOutlines: the upper boundary of each curve without option
// 0x200). A single stacked curve gets its boundary from the first call,
// since the second is not made for it. Nothing is drawn twice.
//
// Curve fields under the names of this code: see areapolygon.h and
// categorybars.h; labelOptions = options3, labelStyle = valueLabels.style,
// depthPosition = depthOffset.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct StackedCurveData;

// x[0] and every y[k][0] hold the row count; y has one column per curve
// with stacked bars, in curve order. 1, or 0 with the error bit set.
int16_t collectStackedAreaData(Chart* chart, ChartAxis* axis, StackedCurveData* out);
void releaseStackedAreaData(StackedCurveData* data);
// 1, or 0 when memory or the result table failed (error bit set).
int16_t drawStackedAreas(Chart* chart, ChartAxis* axis, const StackedCurveData* data, int32_t* depthShift);
int16_t drawStackedOutlines(Chart* chart, ChartAxis* axis, const StackedCurveData* data, int32_t* depthShift);
