// Chart positions back to axis values and values to chart positions: the
// inverse of the way the layout places curve values (valuemapping.h), for
// the tools that read or edit a computed chart on the page.
//
// Chart positions are centimetres relative to the chart's origin, y upward
// (toChartCoordinates of chartframes.h). A curve value lies along its axis
// at (T(v) - T(minimum)) x scaleFactor from the axis's start: the x of the
// axis origin for axis numbers 1 to 3, the y for 4 to 21. A chart whose axes
// are exchanged (chartstate::turned) is drawn like the plain one and then
// turned by -90 degrees about the bottom X axis's origin (x0, y0) and moved
// up by the X chain's drawn length d (rotatePrimitivesAbout): a value of an
// axis 4 to 21 then lies along chart x at the same distance from the axis's
// y origin, and a value of an axis 1 to 3 along chart y at 2 x0 + d - x,
// that is measured from the axis's maximum from the start 2 x0 + d - (x
// origin + length).
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// Where an axis's positions are measured from in the chart.
struct AxisStart {
    double start;     // cm, chart x or chart y
    int16_t vertical; // 1: along chart y, 0: along chart x
    int16_t fromMax;  // 1: the distance counts from the maximum
};

// The start of axis `axisNumber` (the AxisNumber the layout placed it as).
// 0 and a zeroed start for numbers outside 1 to 21.
int16_t getAxisStart(const Chart* chart, const ChartAxis* axis, int16_t axisNumber, int16_t exchanged, AxisStart* out);

// The scale factor the conversions use: the axis's own, or when that is 0
// the one computeAxisScale gives (on a copy: the chart's record is not
// changed). 0 when the factor stays 0 or cannot be computed (equal limits);
// *transform gets the transform the factor belongs to.
double getConversionScale(const ChartAxis* axis, uint8_t* transform);

// The value at distance d (cm) along the axis from its minimum, or from its
// maximum with fromMax. 0 (and *value untouched) when the scale factor stays
// 0 or the value is not finite.
int16_t positionToValue(const ChartAxis* axis, double distance, int16_t fromMax, double* value);
// The distance (cm) of the value from the minimum, or from the maximum with
// fromMax. Not finite for a value the transform cannot take (0 or a
// negative value on a logarithmic axis); 0.0 when the scale factor stays 0.
double valueToPosition(const ChartAxis* axis, double value, int16_t fromMax);

// The value at chart position (chartX, chartY) on the axis; 0.0 for axis
// numbers outside 1 to 21 and for an axis whose scale factor stays 0.
double axisValueAtChartPosition(const Chart* chart, const ChartAxis* axis, int16_t axisNumber, double chartX,
                                double chartY, int16_t exchanged);
// The same with an answer: 1 and the value, or 0 (axis number outside 1 to
// 21, a scale factor that stays 0, a value that is not finite).
int16_t findAxisValueAtChartPosition(const Chart* chart, const ChartAxis* axis, int16_t axisNumber, double chartX,
                                     double chartY, int16_t exchanged, double* value);
// The chart coordinate (x or y as getAxisStart says) of the value on the
// axis: start + valueToPosition. Not finite for a value the axis cannot
// place; 0.0 for axis numbers outside 1 to 21.
double axisChartCoordinate(const Chart* chart, const ChartAxis* axis, int16_t axisNumber, double value,
                           int16_t exchanged);

// The axis's extent along its direction: the chart coordinates of start and
// start + length (the minimum's and the maximum's ends, in the order the
// start table gives). 0 for axis numbers outside 1 to 21.
struct AxisExtent {
    double start; // cm
    double end;   // start + length
    int16_t vertical;
};
int16_t getAxisExtent(const Chart* chart, const ChartAxis* axis, int16_t axisNumber, int16_t exchanged,
                      AxisExtent* out);
