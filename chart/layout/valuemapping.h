// Values in axis units to drawing coordinates: the position of a value along
// its axis (scale transform, limits, scale factor, origin), Cartesian and
// polar point mapping, and the way back from a position to a value.
//
// Axis fields under the names of this code (chartnames.h): axisKind =
// placement, transform = scaleTransform, origin = originX, originY, offset,
// polarMode = valueMode, angleOffset = renderOption, angleDirection =
// renderOption2, clipBox = endPoints.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// The plot rectangle of an axis in drawing units: left, right, top, bottom.
inline constexpr int kClipLeft = 0;
inline constexpr int kClipRight = 1;
inline constexpr int kClipTop = 2;
inline constexpr int kClipBottom = 3;

// World coordinate (cm) of the value along the axis; kMissingValue for a
// missing value.
double axisWorldPosition(const Chart* chart, double value, const ChartAxis* axis);
// toDrawingCoordQuiet of axisWorldPosition (a missing value clamps high).
int32_t mapAxisValue(const Chart* chart, double value, const ChartAxis* axis);
// 1 mapped (and, with checkInside, inside the Y axis's plot rectangle), 0
// for a missing value (outputs untouched) or a point outside.
int16_t mapPointToDrawing(Chart* chart, double xValue, double yValue, int32_t* outX, int32_t* outY,
                          const ChartAxis* xAxis, const ChartAxis* yAxis, int16_t checkInside);
// Slides a world point beyond the drawing range along its ray from the
// origin back into the range.
void pullPointIntoRange(double* x, double* y);
// Inclusive test against {left, right, top, bottom}.
int16_t pointInClipBox(int32_t x, int32_t y, const int32_t* clipBox);
// The point at `radius` drawing units from the angle axis's origin in the
// direction of the angle value.
void polarToDrawing(const Chart* chart, int32_t* outX, int32_t* outY, double radius, double angleValue,
                    const ChartAxis* angleAxis);
// 0 for a missing value (outputs untouched); with checkRange 0 also when
// the radius value lies outside the radius axis's limits.
int16_t mapPolarPoint(Chart* chart, int32_t* outX, int32_t* outY, double angleValue, double radiusValue,
                      const ChartAxis* angleAxis, const ChartAxis* radiusAxis, int16_t checkRange);
// The entry for curve points: Cartesian when the X axis's valueMode has
// 0x01, else polar (X the angle, Y the radius).
int16_t mapCurvePoint(Chart* chart, int32_t* outX, int32_t* outY, double xValue, double yValue, const ChartAxis* xAxis,
                      const ChartAxis* yAxis, int16_t check);
// The value at `position` (transformed units times factor) from the axis
// minimum; 0 and the minimum when the transform cannot take the position.
int16_t axisPositionToValue(const ChartAxis* axis, double factor, double position, double* outValue);
