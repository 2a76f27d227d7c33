// The texts of the axes of a 3-D chart kept off each other on the page once
// the chart is projected: turned and tilted, the axes run close together
// on the page where they meet at a corner of the floor, and the labels and
// titles laid out beside each axis stood on those of the axis next to it.
#pragma once
#include <cstdint>

struct Chart;

// Moves each axis text of a 3-D area, surface or mesh chart (primitives 1..n, projected) that
// meets a text of another axis to the nearest place, in steps of half its
// height, across the page and away from the middle of the scene, where it
// meets no other axis text; the titles go first, then the labels of the
// depth axis, then those of the axes across. A text that finds no such place
// within twenty of its heights stays where it is. Flat charts and other
// kinds are left alone; it changes no stored value.
void keepAxisTextsApart(Chart* chart, int32_t n);
