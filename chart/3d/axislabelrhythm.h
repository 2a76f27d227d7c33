// The texts of each axis of a 3-D chart kept off each other once the chart
// is projected: turned and tilted, an axis runs short on the page (and,
// seen in central projection, shorter still towards its far end), and the
// room between the axis and its title shrinks with it, while the texts
// keep their size; neighbouring labels stood on each other (the last
// categories of a category axis), and a title on its axis's labels.
#pragma once
#include <cstdint>

struct Chart;

// For a chart seen in a 3-D view (primitives 1..n, projected): where two
// neighbouring major labels of an axis across or along the plot (axes 1 to
// 19) meet on the page, only every k-th label of that axis is kept, counted
// from the first of each row of its labels (an axis labelled at two edges
// has a row at each), with the smallest k for which no two kept labels
// meet; the others are left out of the output, as a flat axis leaves them
// out by its label interval. Copies of a label at one place count as one.
// The labels of the depth axes, each naming a curve or a column, are kept,
// but for those of bars in depth, thinned where they meet; the depth axis of
// a surface over a value matrix is a scale of its columns' places and is
// thinned as well.
// Pies and flat charts are left alone; it changes no stored value.
void thinCrowdedAxisLabels(Chart* chart, int32_t n);

// For a chart seen in a 3-D view: an axis title that meets one of its own
// axis's labels on the page moves away from them across its baseline, in
// steps of half its height, until it meets none and keeps a tenth of its
// height clear of them (at most twenty of its heights).
void keepAxisTitlesOffTheirLabels(Chart* chart, int32_t n);
