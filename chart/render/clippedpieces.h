// Pieces of box plots and bar decorations cut to an axis's plot box
// ({left, right, top, bottom} in drawing units), drawn with the emit state
// in force.
#pragma once
#include <cstdint>

struct Chart;

// The part of the line inside the box; the depths stay as given.
void emitClippedLine(Chart* chart, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                     const int32_t* clipBox);
// The part of the segment inside the box extruded from z to z + depth as
// one quad. The result of emitQuad, or 0 when the segment lies wholly
// outside.
int32_t emitClippedDepthQuad(Chart* chart, int32_t x1, int32_t y1, int32_t z, int32_t x2, int32_t y2, int32_t depth,
                             const int32_t* clipBox);
