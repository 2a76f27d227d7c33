// Error bars: a vertical or horizontal bar from a data point to the point
// plus its error, kept inside the plot box, with a cap at its end; in a
// polar chart a radial bar with a cap across the radius. All draw with the
// emit state in force. Coordinates are drawing units unless the name ends
// in At (world units).
//
// Axis fields under the names of this code (chartnames.h): transform =
// scaleTransform, origin = originX, originY, segmentLength = length,
// polarMode = valueMode, clipBox = endPoints (left, right, top, bottom; top
// the larger y).
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// The line from (x, yStart) up by length (down when negative) and a cap of
// capWidth across its end.
void emitVerticalCapBar(Chart* chart, int32_t x, int32_t yStart, int32_t z, int32_t capWidth, int32_t length);
// The same turned: from (xStart, y) along x, the cap of capHeight upright.
void emitHorizontalCapBar(Chart* chart, int32_t xStart, int32_t y, int32_t z, int32_t length, int32_t capHeight);
// emitVerticalCapBar in world units.
void emitCapBarAt(Chart* chart, double x, double y, double z, double capWidth, double length);

// The bar from y to yEnd at x, both ends kept in [low, high]; an end cut
// there loses its cap, as does every bar with noCap. 0 and nothing drawn
// when both ends lie on one side outside the range, else 1.
int16_t emitVerticalErrorBar(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t capWidth, int32_t yEnd,
                             int32_t high, int32_t low, int16_t noCap);
int16_t emitHorizontalErrorBar(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t capHeight, int32_t xEnd,
                               int32_t high, int32_t low, int16_t noCap);
// A cap of half length h (world units) through (x, y) across the radius of
// the radius axis's origin.
void emitRadialErrorCap(Chart* chart, const ChartAxis* radiusAxis, double h, int32_t x, int32_t y, int32_t z);

// The error bar of the point (xValue, yValue) of a curve, moved by xShift
// along x, at depth z: vertical (in a polar chart along the radius) for an
// error of the Y value, else horizontal. 1 drawn (a horizontal bar in a
// polar chart draws nothing and still answers 1), 0 nothing drawn: a
// missing error or point, or a bar wholly outside the box.
int16_t drawErrorBar(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, double xValue, double yValue,
                     int32_t xShift, int32_t z, double error, int32_t capWidth, int16_t vertical);
