// Ranges and tick steps of chart axes: widening the data range of an axis to
// rounded limits, the tick step and label format from the labels that fit,
// and the check that a range the user fixed still gives readable ticks.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// Scales one axis (limits, step, label format; date axes their unit and
// steps) and returns the step (date axes: units per major tick). Equal
// limits become lower..lower + 1; axes with a non-linear scale transform
// keep their limits. A Y or Z axis takes 0 into its range unless the chart
// says otherwise. A computation whose result is not finite leaves the
// axis's step and limits as they were. Limits whose span a double cannot
// hold (1.7e308 and -1e308) throw ChartLayoutError, which the computation
// reports as a floating-point error.
void autoscaleAxis(Chart* chart, ChartAxis* axis, double* step);
// The step (1, 2, 2.5 or 5 times a power of ten, or whole decades for
// logarithmic labels) and the decimals, exponent form and exponent of the
// first label format, from how many labels fit along the axis. Nothing
// unless the axis is scaled automatically (flag 0x8). 1 when the axis got
// a step, 0 when it was left unchanged (always for limits whose span a
// double cannot hold).
int16_t computeTickStep(Chart* chart, ChartAxis* axis, double* step);
// The step of an axis that counts (the curves along a depth axis): the
// smallest whole step at which the labels of the whole numbers up to its
// upper limit fit along it, so that every count carries its label where
// there is room. 1 with *step, 0 (*step unchanged) for an axis without
// length or span, or when the label could not be measured.
int16_t computeCountStep(Chart* chart, ChartAxis* axis, double* step);
// The automatic step of a value axis before its layout: for an axis scaled
// automatically (flag 0x8) the step and label precision of computeTickStep
// come back through *step (a date axis gets its unit, minor step and label
// angle, and its tick origin at the start of the step's period at the
// minimum); the axis's own step stays. 0 with *step unchanged otherwise.
int16_t prepareAxisTicks(Chart* chart, ChartAxis* axis, double* step);
// 1 when the present limits and step give readable ticks.
int16_t ticksAcceptable(const Chart* chart, const ChartAxis* axis);
