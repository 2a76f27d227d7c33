// Chart-part elements (type 65): groups that bind the elements drawn for one
// part of a computed chart (the whole chart, its legend, a title, a curve, an
// axis) to that chart and part. The record, the parameter record of create
// and the class row.
#pragma once
#include <cstdint>

#include "graph/model/element.h"

struct ElementClass;
struct GraphDocument;

// Part ids with a meaning to the graph model.
namespace chartpartid {
constexpr int16_t wholeChart = 20000;
constexpr int16_t firstTitle = 20001; // titles 1 to 3: 20001..20003
} // namespace chartpartid

// A chart part is a group (GroupElement first: the group operations work on
// it) followed by its chart and part; the zero-terminated name comes last.
// The chart is referred to by its identity key (a counter the chart model
// gives every chart, never an address): positive once the part belongs to a
// chart of the document, non-positive while it waits for its chart after a
// read, paste or duplicate.
struct ChartPartElement {
    GroupElement group;
    int32_t chartKey;
    int32_t partFlags; // element-kind flags as the chart code registered the part
    int16_t partId;    // the part's ChartElementId
    int16_t partKind;  // 3 a curve, 4 an axis or a labelled part of an axis
};
static_assert(sizeof(ChartPartElement) == 44);

// The parameter record of create. The chart output creates each part with
// link = -partId after giving its members the group number -partId; the group
// relinking then joins them.
struct ChartPartParams {
    int32_t chartKey; // the chart's identity key
    int32_t partFlags;
    int16_t partId;
    int16_t partKind;
    int16_t link;     // must be negative
    const char* name; // null or "" for none
};

extern const ElementClass kChartPartClass;

// The element as a chart part; null when it is not one (type 65).
ChartPartElement* asChartPart(GraphElement* element);
const ChartPartElement* asChartPart(const GraphElement* element);
// The name behind the record ("" when unnamed).
const char* chartPartName(const ChartPartElement* part);
