// The grid of a polar chart: the angle axis drawn as a circle with tick
// marks across it, radial grid lines to the centre and labels around it (in
// degrees, grads, radians or multiples of pi), the radius axis drawn as a
// straight axis whose grid lines are circles, and the outer circle.
//
// Fields under the names of this code (chart/layout/chartnames.h):
// angleOffset, angleDirection = renderOption, renderOption2; polarMode =
// valueMode; majorGrid, minorGrid = tickSets[0], tickSets[1] (grid interval
// = length); majorLabels = labels (interval labelOption, distance
// labelDistance); coordinateMode = Chart::layoutMode; horizontalPartFill =
// Chart::secondFill.
#pragma once
#include <cstdint>
#include <string>

struct Chart;
struct ChartAxis;
struct ChartTextStyle;

// Angle ticks one circle gets at most, whatever the step: a step too small to
// advance the angle, or one of 0, ends the circle.
inline constexpr int32_t kMaxAngleTicks = 10000;

// The angle axis, the radius axis and the outer circle, in this order.
void drawPolarGrid(ChartAxis* radiusAxis, int16_t radiusNumber, ChartAxis* angleAxis, int16_t angleNumber,
                   Chart* chart);
// The angle axis and its extent boxes; 1.
int16_t drawPolarAngleAxis(ChartAxis* radiusAxis, ChartAxis* angleAxis, int16_t angleNumber, Chart* chart);
// The radius axis when the chart is polar (coordinateMode bits 0x02 to
// 0x10), and its extent boxes.
void drawPolarRadiusAxis(ChartAxis* radiusAxis, int16_t radiusNumber, Chart* chart);
// The ticks, radial grid lines and labels of the angle axis around the
// circle of `radius` drawing units; *rightmost (cm) is raised to the right
// end of every label. 1, or 0 when a label could not be made or measured
// (the chart's error bit is set; what was emitted stays, nothing is
// registered).
int16_t drawAngleTicks(Chart* chart, ChartAxis* angleAxis, int16_t angleNumber, int32_t radius, double* rightmost);
// The label text of the tick at `angle` degrees from the axis's offset
// (the label value in the axis's unit, |value|), in the label format of the
// axis; radians in multiples of pi when its power notation is on. 1, or 0
// when the text could not be made or measured.
int16_t formatAngleLabel(Chart* chart, const ChartAxis* angleAxis, double angle, std::string& text, int32_t* width,
                         int32_t* height);
// Emits one label of size w x h next to its point (px, py) on the circle
// around (cx, cy): centred at the top and bottom, else beside the point.
void placeAngleLabel(Chart* chart, const char* text, const ChartTextStyle* style, int32_t cx, int32_t cy, int32_t px,
                     int32_t py, int32_t w, int32_t h, double* rightmost);

// The slot of PolarGridOps: the grid of axis 4 over the angle axis 1. 1, or
// 0 when the chart's error bit is set.
int16_t drawChartPolarGrid(Chart* chart);
// The slot of PolarGridOps for a chart without its grid: the same axes, the
// outer circle and the labels, with the grid lines of both axes (the rays
// and the circles inside) left out; the axes' settings stay as they are.
int16_t drawChartPolarAxes(Chart* chart);
