// The kinds whose categories are the columns of the chart's data store:
// column k stands at X = k as a class of its own values.
#pragma once

#include <cstdint>

struct Chart;

// Box plots, bars without box, dot plots and notched box plots.
bool drawsColumnsAsCategories(const Chart* chart);

// Puts the value columns of the chart's data store (the Y roles of either
// side) first, in their order, and the others (X, Z, deviations) after them
// in theirs, so that the classes along the category axis are the value
// columns: a chart of other roles given such a kind has the classes a new
// chart of the kind has of its value columns. Every column keeps its role,
// name, values and source; the curves refer to their columns where they
// now stand.
void putValueColumnsFirst(Chart* chart);
