// The layout of one value axis: its depth wall or back line, major and minor
// ticks with grid lines, tick marks and tick labels, the three axis markers,
// the axis line with its break mark, the title, and the mirrored copy on
// the far side of the plot, all emitted into the chart's output list under
// the element identifiers of the axis.
//
// Axis fields under the names of this code (see chartnames.h): majorGrid,
// minorGrid = tickSets[0], [1] (gridFlags = flags, positions = values,
// gridStyle = line, interval = length, overhang = value); majorLabels,
// minorLabels = labels, labels2 with distance = labelDistance,
// labelDistance2 and interval = labelOption, labelOption2; wallThickness =
// tickSize; breakWidth = halfTickLength.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct NumberLabelFormat;

// Lays out `axis` under the identifiers of axis number `axisNumber`.
// `orientation`: 0 an ordinary axis, 90 / -90 tick marks and labels along
// -z / +z (axes of 3-D charts), -1000 a flat pass; above 100 no title.
// `depthPass` nonzero when the chart is drawn with depth. 1 when laid out;
// 0 when abandoned (equal limits, a label that cannot be measured). On
// every path the axis record is given back as it came, but for bit 0x01 of
// its flags (cleared), bit 0x02 (recomputed: the side of the plot), the
// step of an automatic axis, the grid positions and the extent boxes.
int16_t drawAxis(int16_t orientation, ChartAxis* axis, int16_t axisNumber, Chart* chart, int16_t depthPass);

// 0 for kMissingValue or a value the axis's transform cannot take; else
// *position = (T(value) - T(minimum)) x factor + offset and 1.
int16_t mapTickPosition(const ChartAxis* axis, double factor, double value, double offset, double* position);
// 1 when the value maps to a position between low and high (either order,
// bounds included).
int16_t isTickVisible(const ChartAxis* axis, double factor, double offset, double value, double low, double high);
// Angles (tenths of a degree) of a polar grid arc: mode 0 a full circle
// (0, 3600); otherwise the direction angle of each vector, 900 / 2700 for a
// vertical one (positive / not positive).
void gridArcAngles(int16_t mode, double dx1, double dy1, double dx2, double dy2, int16_t* start, int16_t* end);
// The x of a label on a horizontal axis at tick position `position`, and
// through *start the coordinate that the label collision test compares.
int32_t labelStartAlongAxis(const NumberLabelFormat& label, int32_t* start, int32_t position, int32_t width,
                            int32_t height);
// The break mark at the joint of a linked axis chain (chains drawn as
// broken axes, an axis with a previous member, a visible axis line and the
// zigzag 0x100 or the two strokes 0x20000000): it stays within the tick
// length around the end of the axis, where the previous member follows
// after the gap.
void drawAxisBreak(Chart* chart, const ChartAxis* axis, int16_t vertical);
