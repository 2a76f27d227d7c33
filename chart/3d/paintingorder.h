// The order in which a 3-D chart's primitives are painted: the list order,
// with the axis items (axis lines, titles, labels and ticks) that stand
// wholly in front of the data painted after it, and those that stand wholly
// behind it painted before it.
#pragma once
#include <cstdint>
#include <vector>

struct Chart;

// The 1-based list indices of the chart's primitives in painting order, or
// an empty list when the list order stands. The data are the curve parts
// (ids 22 to 9999); their box is measured from the untransformed points (the
// scene centred, not yet turned). An axis item stands in front of the data
// when all its points lie beyond a face of that box which the eye sees, and
// behind it when they lie beyond a face turned away from the eye; an item
// that is both, or neither, keeps its place. Walls, floors, grids, the
// legend and the titles keep their places. Only for charts drawn through the
// 3-D view, pies aside (they order their sectors themselves).
std::vector<int32_t> paintingOrder(Chart* chart);
