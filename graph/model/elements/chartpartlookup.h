// The chart parts of one chart in a document, found by the chart's identity
// key: finding a part, the group the user put the chart in, the chart's
// bounds and the removal of every part with its members.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;
struct GraphElement;

// The first registered chart part of the chart with that part id; null when
// there is none.
GraphElement* findChartPart(GraphDocument* document, int32_t chartKey, int16_t partId);
// The group number of the first registered part of the chart that lies in a
// group that is not a chart part (the user grouped the chart with other
// elements); 0 when none.
int16_t chartOuterGroupNumber(GraphDocument* document, int32_t chartKey);
// The union of the bounds (without extent) of every part of the chart; an
// empty rectangle at 0, 0 when it has none.
void unionChartPartBounds(GraphDocument* document, int32_t chartKey, Rect* out);
// Removes every part of the chart with its members, compacts the list and
// marks the document modified; the lowest position (1-based, counted before
// the removal) of a removed member, or 0 when nothing was removed. One pass
// over the list whatever the number of parts.
int32_t removeChartParts(GraphDocument* document, int32_t chartKey);
// Turns a chart part into a plain group of the same name, in place (the
// name moves behind the group fields; registry entry and members stay).
void makePlainGroup(GraphElement* part);
