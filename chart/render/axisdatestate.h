// The date state of a grid chart's coordinate axes: whether the data's
// columns of a type carry date formats, and limits taken from the data.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// Merges the date formats of the data's columns of `type` into the axis;
// *isDate tells whether there is one. True when that differs from the
// axis's date state before.
bool axisDateStateChanged(const Chart* chart, ChartAxis& axis, int16_t type, bool* isDate);
// New limits from the data: the axis finds its own step, a date axis
// through the date autoscaling.
void takeDataLimits(Chart* chart, ChartAxis& axis, double lo, double hi, bool isDate);
