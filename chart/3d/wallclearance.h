// The labels of the vertical axes of a chart with walls kept off the walls
// on the page once the chart is projected: in a view from aside the wall of
// an axis, or the back wall, shows as a wide face beside the axis, where the
// labels laid out beside the axis's edge stood on it.
#pragma once
#include <cstdint>

struct Chart;

// Moves the labels of each vertical axis (primitives 1..n, projected) that
// meet a face of a wall, the floor or the back wall outwards across the
// page (away from the walls, the way the labels stand from them), all the
// labels of one axis by the same distance so that they stay in line, in
// steps of half a label's height. Charts without walls are left alone.
void moveLabelsOffWalls(Chart* chart, int32_t n);
