// Axis markers: the three reference lines of an axis drawn across the plot
// at a chosen axis value, each with an optional text beside the axis, and
// the test that keeps a tick label from standing under a marker's text.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct AxisMark;

// Draws one marker of axis `axisNumber` as part `group` (5, 6, 7: parts
// 30200 + n, 30300 + n, 30400 + n): nothing when it is off, its value lies
// outside the limits (bounds included) or it has neither a line nor a text;
// otherwise a registry entry, the line across the plot (`crossDistance` cm
// long, starting `overhang` beyond the axis on its outer side; a full circle
// on a polar radial axis) and the text `textGap` from the line's start.
// `factor`: drawing length (cm) per transformed value unit. A text that
// cannot be measured is left out.
void drawAxisMarker(Chart* chart, const ChartAxis* axis, int16_t group, int16_t axisNumber, double factor,
                    const AxisMark& marker, double crossDistance);
// 1 when one of the axis's markers is on, has a text and stands exactly at
// `value`.
int16_t isMarkerValue(double value, const ChartAxis* axis);
