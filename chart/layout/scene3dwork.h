// The scene work record beside a chart: what the 3-D scene keeps from one
// preparation to the next and the chart record has no field for. It hangs
// on the chart's workPointer2, is plain memory released with the chart
// (freeChart) and is not copied with it: a copy starts without one.
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"

struct Chart;

struct SceneWork {
    // The scene box of the previous preparation; all zero before the first.
    ExtentBox savedExtent;
};

// The chart's record, made (zeroed) on first use; null when memory ran out.
SceneWork* getSceneWork(Chart* chart);
// The chart's record if it has one, else null.
const SceneWork* findSceneWork(const Chart* chart);
