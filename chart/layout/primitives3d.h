// Turning and moving ranges of a chart's output list in three dimensions:
// the chart layout applies them while it lays out 3-D axes, legends and
// pies, and to give a finished chart its vertical category layout.
//
// Scene rules: with all three view angles 0 nothing turns; the parts of the
// legend, the titles and the other page parts (element ids 10022 to 30000,
// but 19997 and 19998) stay upright unless the whole scene turns: a pie with
// labels around it, in columns or of one value (scene3dview.h), or a
// template curve with option 0x400000, 0x800000, 0x1000000 or 0x2000000
// (with 0x1000000 the legend parts 10022 and 10023 still stay). A
// coordinate that a turn would carry beyond the drawing range, and angles
// that are not numbers, stop the turn and set the chart's overflow bit.
#pragma once
#include <cstdint>

struct Chart;

// The rotation matrix of the chart's view angles (rotationmatrix.h), times
// 16384, rounded, stored column by column: m[0..2] the coefficients of
// input x for the outputs x, y, z, then those of input y, then those of
// input z. 0 (and the identity) when an angle is not a finite number.
int16_t computeRotationMatrix(const Chart* chart, int32_t matrix[9]);
// One point through the matrix, each output truncated; 0 when an output
// left the drawing range (it is clamped there).
int16_t rotatePoint3D(const int32_t matrix[9], int32_t* x, int32_t* y, int32_t* z);
// Turns primitives first..last (1-based, inclusive; last clamped to the
// list) by the chart's view angles.
void rotatePrimitives3D(Chart* chart, int32_t first, int32_t last);
// Moves primitives first..last by dx, dy, dz centimetres (converted with
// toDrawingCoord); nothing moves once the chart's overflow bit is set.
void translatePrimitives3D(Chart* chart, double dx, double dy, double dz, int32_t first, int32_t last);
// Gives primitives first..end of the list the vertical category layout
// about the pivot (x, y) in centimetres with category axis length d: moved
// by (-x, -y), turned by -90 degrees in the page plane, moved by
// (y, x + d). The view angles and projection are restored afterwards.
void rotatePrimitivesAbout(Chart* chart, int32_t first, double x, double y, double d);
