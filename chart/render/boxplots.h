// Box plots: every column of the chart's data store in range of the bottom
// X axis is one category at X = column, drawn as a box between the hinges
// with whiskers, a box with notch lines, fences and outside markers, a
// notched box between the 25th and 75th percentiles, or a dot plot of
// every value, as the curve slot that styles the category asks.
//
// Curve fields under the names of this code: optionFlags, optionFlags2 =
// options, options5; labelOptions = options3; labelStyle = valueLabels;
// barWidthPercent, barDepthPercent = shapeValues[3], [4]; errorCapWidth =
// shapeValues[0] (cm); lineAttr, fillAttr = line2, fill2; markerAttr,
// markerAttrData = line1, fill1; markerSymbol, markerSize = styleWord,
// styleValue. Chart: dataToTable = stateFlags 0x800000, horizontalLayout =
// stateFlags 0x8000, tableColumnCounter = resultColumn.
//
// The data store is never changed: the statistics and the dot plots sort
// copies of a column's values.
#pragma once
#include <cstdint>

struct Chart;

namespace boxoption {
constexpr uint32_t hingeBoxes = 0x00400000; // ChartCurve::options
constexpr uint32_t notchedBoxes = 0x00800000;
constexpr uint32_t outlierBoxes = 0x01000000;
constexpr uint32_t dotPlot = 0x02000000;
constexpr uint32_t anyBox = hingeBoxes | notchedBoxes | outlierBoxes;
constexpr uint32_t countLabel = 0x01; // ChartCurve::options3
constexpr uint32_t labelAtTop = 0x04;
constexpr uint32_t labelAtBottom = 0x02;
} // namespace boxoption

// Draws every column in range of axis 1 at the depth in *depthCursor (not
// changed). 1, or 0 when the result table or a legend entry failed for lack
// of memory (what was drawn stays).
int16_t drawBoxCharts(Chart* chart, int32_t* depthCursor);

// The outline of the trapezoid centred on cx between bottomY and topY, cut
// to the clip box's top and bottom ({left, right, top, bottom}, top the
// larger y); a cut end narrows as the sides run and, with breakMarks, shows
// a zig-zag. Nothing when the clipped ends meet or both ends lie beyond the
// same edge; a trapezoid reaching past both edges is drawn cut at both.
// The result of emitTrapezoidOutline, or 0 when nothing was drawn.
int32_t emitClippedTrapezoid(Chart* chart, int16_t breakMarks, int32_t cx, int32_t bottomWidth, int32_t topWidth,
                             int32_t topY, int32_t bottomY, int32_t z, const int32_t* clipBox);
