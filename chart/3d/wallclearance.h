// The labels of the vertical axes of a chart with walls kept off the walls
// on the page once the chart is projected: in a view from aside the wall of
// an axis, or the back wall, shows as a wide face beside the axis, where the
// labels laid out beside the axis's edge stood on it.
#pragma once
#include <cstdint>

struct Chart;

// Moves the labels of each vertical axis (primitives 1..n, projected) that
// meet a face of a wall, the floor or the back wall outwards across the
// page, away from the middle of the walls: each column of labels (an
// axis's labels on one side of the scene, one column for each edge of the
// scene the axis is labelled at) by one distance so that they stay in
// line, in steps of half a label's height, until none meets a face. A column whose place there is taken by the legend,
// the fit results or the colour scale (laid out beside the scene before) stays where it is. Flat charts, and labels
// that meet no face, are left alone. Runs inside each computation of the chart, so that what measures the drawn chart
// afterwards (the fitting into its frame and onto the page) sees the labels where they are drawn; it changes no stored
// value. Then the labels of each axis across the front (1 or 2), as one
// row, until none meets a face nor a vertical axis's label: up or down the
// page, else sideways; a surface's row to the nearest such place along the
// way its ticks point, or back across its axis, where that is within three
// label heights or no farther than the other ways (which slide the row
// along its axis too). A row whose place is taken by a part beside the
// chart stays.
void moveLabelsOffWalls(Chart* chart, int32_t n);
