// Where the axes of a chart stand once they have their ranges: the length
// of the depth axis of a chart drawn with depth, the origins and far
// corners of every axis in use, the scale check with the drawing end
// positions, and the move of the two main axes of a polar chart to its
// centre. All positions are in cm.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// The length of the depth axis (axis 20) from the depths of the curves,
// at least 0.03; nothing unless the chart has a depth side in use.
void computeChartDepth(Chart* chart, const ChartAxis* bottomX);
// Whether the chart's curves all stand in one row of the depth: every curve
// shown is a bar of the bars side by side, stacked or ranged (which share
// one place of the depth, the bars of a category beside or on each other),
// and there is at least one. The depth axis then has no place of a curve.
bool curvesShareOneDepth(const Chart* chart);
// Origins and far corners of every axis in use: the X and Y axes meet at
// one corner, the opposite axes stand at the ends of the chains.
void placeAxes(Chart* chart);
// The scale factor of every axis in use (computeAxisScale); an axis that
// cannot show its scale is reset to linear and named in message 0x0EA10158
// ("L Y", "R Y", "U X", "O X", "Z"). Then the drawing end positions. Throws
// ChartLayoutError for an axis whose transformed limits are equal.
void checkAxisScales(Chart* chart);
// Polar charts: the bottom X and the left Y axis move to the centre of the
// plot, the length of the left Y axis down and to the left.
void shiftPolarAxes(Chart* chart);
// Moves every axis in use standing on the far side to the coordinate: the
// horizontal ones to that y (top != 0), the vertical ones to that x.
void alignFlaggedAxes(Chart* chart, double coordinate, int16_t top);
