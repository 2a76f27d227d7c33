// The texts of the axes of a 3-D chart kept off each other on the page once
// the chart is projected: turned and tilted, the axes run close together
// on the page where they meet at a corner of the floor, and the labels and
// titles laid out beside each axis stood on those of the axis next to it.
#pragma once
#include <cstdint>

struct Chart;

// Moves each axis text of a 3-D chart (primitives 1..n, projected) that
// meets a text of another axis to the nearest place, in steps of half its
// height, where it meets no other axis text; the titles go first, then the
// labels of the depth axis, then those of the axes across. A label goes at
// most two and a half of its heights, its own tick's way off the axis
// first, never onto the legend or the parts beside the chart, so that it
// stays beside its tick; a title of the areas, surfaces, 3-D contours and
// 3-D scatter goes up to six heights. The labels of the vertical axes stay
// where the walls left them (moveLabelsOffWalls). A label with no such
// place lets the labels placed before it that it stands on make way where
// they can; copies of a text on one place go together. The kinds with
// walls along their axes (ribbons, 3-D lines, bars, high-low charts) keep
// every label; a surface's label that still stands on another axis's text
// is left out, as a scale leaves out a label where it would crowd. A title
// with no clear place stays where it is. Flat charts and pies are left
// alone; it changes no stored value. Runs inside each computation of the
// chart, so that the fitting into its frame and onto the page measures the
// texts where they are drawn.
void keepAxisTextsApart(Chart* chart, int32_t n);
