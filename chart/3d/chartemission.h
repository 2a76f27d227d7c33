// The emission of a computed chart: its output list becomes the graph
// elements of its page, in painter's order, with its titles and one
// chart-part element per registered part.
#pragma once
#include <cstdint>

struct Chart;
struct GraphDocument;

// Prepares and turns the 3-D scene, projects every primitive, moves each
// part by its offset, measures the scene, emits the primitives (the sectors
// of a 3-D pie back to front), the titles and the chart parts into the
// current element list of the chart's document. The output list is used up.
// 1, or 0 when the emission stopped: a coordinate overflow (before any
// element is made), a refused element, a title whose text could not be
// prepared.
int16_t emitChartPrimitives(Chart* chart);

// The graph window's conversion of chart output (GraphServiceOps::
// chartOutputToElements): the chart's window shows `document`.
int16_t emitChartOutput(GraphDocument* document, Chart* chart);
