// Where the elements made from a chart's primitives go: the document of the
// graph window that shows the chart, each element in the emission's current
// group. The driver of the emission sets the group number before every
// primitive.
//
// Fields under the names of the emission: the current group number =
// Chart::workWord (work, never saved); the chart's graph window = owner.
#pragma once
#include <cstdint>

struct Chart;
struct GraphDocument;
struct GraphElement;
struct QplWindow;
union ElementParams;

int16_t getEmitGroupNumber(const Chart* chart);
void setEmitGroupNumber(Chart* chart, int16_t group);
// The graph window showing the chart, and its document; null without one.
QplWindow* getEmitWindow(const Chart* chart);
GraphDocument* getEmitDocument(const Chart* chart);

// Creates an element of `type` from its parameter record (the member of
// that type) through the element factory, in the current element list of
// the chart's document, with `flags` and the current group number. Null when the element was refused (or the chart has
// no window); the chart's out-of-memory bit (stateFlags 0x800) is then set.
GraphElement* createChartElement(Chart* chart, uint8_t type, const ElementParams& params, uint8_t flags);
