// The chart pre-pass: before a computation, brings the chart record in line
// with its current kind, options and state by comparing them with the
// copies of the last successful computation, and tells whether the X and
// the Y axes must be scaled anew.
#pragma once
#include <cstdint>

#include "chart/model/curvemarks.h"

struct Chart;
struct ChartAxis;
struct ChartCurve;

// A word of 19 bits derived from kind bits and template options; 0 for
// kind bits 0.
using KindTraits = uint32_t;

KindTraits deriveKindTraits(uint32_t kindFlags, uint32_t options);
// Exchanges minimum and maximum when the minimum is larger.
void orderAxisLimits(ChartAxis* axis);
// Clears bits 0x8 and 0x10 of the flags of both label formats.
void clearAxisLabelBits(ChartAxis* axis);
// When the axis has a chain predecessor: the chain is dissolved and the
// axis takes the length (cm).
void setChainedAxisLength(Chart* chart, ChartAxis* axis, double length);
// The 3-D view's angles, given in degrees, kept in radians.
void setViewAngles(Chart* chart, double a, double b, double c);
// The 3-D view's extents, given in cm, kept in drawing units.
void setViewExtents(Chart* chart, double a, double b, double c);
// 0 when the data store has no columns (nothing is changed), else 1 after
// the pre-pass. A failed re-initialisation of an axis sets the error bit.
int16_t prepareChart(Chart* chart, int16_t* rescaleX, int16_t* rescaleY);
