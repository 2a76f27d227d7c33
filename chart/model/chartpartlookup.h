// Finding the part element of a chart in a graph document. The part
// elements (element type 65) and their lookup belong to the graph document
// model; until that module lands, whoever builds them hands the lookup in
// here at start-up, and a test installs its own.
#pragma once
#include <cstdint>

struct Chart;
struct GraphDocument;
struct GraphElement;

struct ChartPartLookupOps {
    // The first registered part element of the chart with the part id (a
    // group-kind record that starts with GroupElement), or null. Empty (or
    // no table): no part element is found, so resizing leaves charts alone.
    GraphElement* (*findChartPartElement)(GraphDocument* document, Chart* chart, int16_t id);
};
void setChartPartLookupOps(const ChartPartLookupOps* ops);

GraphElement* findChartPartElement(GraphDocument* document, Chart* chart, int16_t id);
