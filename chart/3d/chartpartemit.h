// The chart-part elements that group what a chart emitted: one for each
// registered part, each title and the whole chart.
#pragma once
#include <cstdint>

struct Chart;

// Creates the chart-part element of part `id` in the chart's document: its
// record holds the chart's key, the flags, the id, the value and the link
// -id, which joins the elements emitted with the group number -id; the
// element itself is in the group -(group base) (0: at the top). 1, or 0
// when the element was refused (out-of-memory bit set).
int16_t emitChartPart(Chart* chart, int16_t id, int16_t value, int32_t flags, int16_t groupBase);

// One chart part for each registry entry with a positive id, in registry
// order; a later entry with an id already taken is cleared (id 0) and
// makes none. 1, or 0 when an element was refused.
int16_t emitRegisteredParts(Chart* chart);
