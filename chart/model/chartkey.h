// The identity key of a chart: the number by which the chart-part elements
// of a graph document refer to their chart. A process-wide counter, never an
// address, kept in the chart's headerValue.
#pragma once
#include <cstdint>

struct Chart;

// The chart's key. A chart without one yet (0, as initChart leaves it, or the
// non-positive key a read chart waits under until it is bound) gets the next
// value of the counter first. Always positive.
int32_t chartKey(Chart* chart);
// Gives the chart the next value of the counter whatever it held (a chart
// read, pasted or duplicated once its parts are bound to it). The new key.
int32_t renewChartKey(Chart* chart);
