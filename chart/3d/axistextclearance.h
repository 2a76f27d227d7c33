// The texts of the axes of a 3-D chart kept off each other on the page once
// the chart is projected: turned and tilted, the axes run close together
// on the page where they meet at a corner of the floor, and the labels and
// titles laid out beside each axis stood on those of the axis next to it.
#pragma once
#include <cstdint>

struct Chart;

// Moves each axis text of a 3-D chart (primitives 1..n, projected) that
// meets a text of another axis to the nearest place, in steps of half its
// height and at most two and a half heights away, where it meets no other
// axis text: its own tick's way off the axis first, then across the page
// away from the middle of the scene. The titles go first, then the labels of
// the depth axis, then those of the axes across. A label with no such place
// that stands on a text placed before it is left out (its tick stays); a
// title stays where it is, and the labels make way for it. Copies of a text
// on the same place go with it. Flat charts and pies are left alone; it
// changes no stored value. Runs inside each computation of the chart, so
// that the fitting into its frame and onto the page measures the texts
// where they are drawn.
void keepAxisTextsApart(Chart* chart, int32_t n);
