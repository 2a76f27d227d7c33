// Work state of one chart computation that the chart record has no field
// for. beginChartOutput allocates it and hangs it on the chart's workPointer
// (not owned by the chart, cleared by a copy); endChartOutput releases it.
#pragma once
#include <cstdint>

struct Chart;

struct ChartLayoutWork {
    int16_t markerSymbol; // marker symbol code copied into marker primitives
};

// The work record of the running computation, or null outside one.
ChartLayoutWork* getLayoutWork(const Chart* chart);
