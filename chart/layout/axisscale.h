// The scale check of an axis, its scale factor, the plot rectangle of the
// axes in drawing units, and settings pushed along a linked axis chain.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// Resets an axis whose limits its scale transform cannot show to linear
// (clearing the log label bits 0x780000 of its flags) and reports it with
// message 0x0EA10158 naming the axis.
void checkAxisScale(ChartAxis* axis, const char* axisName);
// The same reset without a message, then scaleFactor = length / (T(maximum)
// - T(minimum)). 1 when the transform was kept, 0 when it was reset. Throws
// ChartLayoutError when the factor is not finite (equal transformed limits).
int16_t computeAxisScale(ChartAxis* axis);
// The plot rectangle {left, right, top, bottom} in drawing units into the
// endPoints of the vertical axis (of the horizontal one for the X form, of
// the depth axis for the Z form).
void setAxisEndCoords(Chart* chart, ChartAxis* vertical, const ChartAxis* horizontal);
void setAxisEndCoordsX(Chart* chart, ChartAxis* horizontal, const ChartAxis* vertical);
void setAxisEndCoordsZ(Chart* chart, ChartAxis* depth, const ChartAxis* other);
// Sets every bit of the mask in the target when the source has any of them,
// else clears them.
void copyFlagBits(uint32_t* target, const uint32_t* source, uint32_t mask);
// Sets (set != 0) or clears the mask bits of flags2 on the axis and every
// axis of its chain. `axes` is the chart's axis array (AxisNumber n is
// axes[n - 1]). A chain longer than 21 axes or with a cycle counts as none:
// only the axis itself changes.
void setAxisChainFlags(ChartAxis* axes, ChartAxis* axis, uint32_t mask, int16_t set);
// The same walk storing the axis shift.
void setAxisChainShift(ChartAxis* axes, ChartAxis* axis, int32_t value);
// The same walk on flags.
void setAxisChainLayoutFlags(ChartAxis* axes, ChartAxis* axis, uint32_t mask, int16_t set);
// 1 when a mark of the axis is on, lies between the limits and has a
// positive line style.
int16_t hasVisibleValueMarker(const ChartAxis* axis);
