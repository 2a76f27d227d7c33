// The coordinate frames of a chart: chart positions in centimetres (y
// upward, relative to the chart's origin) and drawing points in drawing
// units (10000 per centimetre, y downward), and the reference point that the
// offset pairs of the axes and labels are measured from.
#pragma once
#include <cstdint>

#include "graphics/point.h"

struct Chart;

// (round(x x 10000) - originX, originY - round(y x 10000)); coordinates
// beyond the int32 range saturate.
Point toDrawingPoint(const Chart* chart, double x, double y);
// The inverse: x = (originX + px) / 10000, y = (originY - py) / 10000.
void toChartCoordinates(const Chart* chart, Point point, double* x, double* y);
// The drawing point of a page position in centimetres (title frames): no
// origin and no turn of direction.
Point toPageDrawingPoint(double x, double y);
// Whether the chart plots against axes 20 and 21 instead of the Y axes 4 to
// 19 (layout mode 0x200, read the other way round by the kinds that are
// both 0x8 and 0x1); 1 or 0.
int16_t usesAxes20And21(const Chart* chart);
// The point the offset pairs of the chart's axes and labels are measured
// from: a text table's position, else the origin of axis 1 in x and of axis
// 20 (when the chart plots against it) or axis 4 in y.
Point chartReferencePoint(const Chart* chart);
