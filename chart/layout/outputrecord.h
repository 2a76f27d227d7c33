// The common steps of every storing emitter: appending a zero-filled record
// and copying the emit state into it. For the emitters of this folder.
#pragma once
#include <cstdint>

#include "chart/layout/chartprimitive.h"

struct Chart;

// Appends a zero-filled primitive with room for `points` points and
// `extraBytes` after them. On failure (or without an output list) sets the
// chart's error bit and returns null.
ChartPrimitive* appendPrimitive(Chart* chart, int32_t points, int32_t extraBytes);
// Writes the kind and the copied emit state: level, element id, attribute
// records, draw flags, override colour.
void fillPrimitiveState(const Chart* chart, ChartPrimitive* primitive, uint32_t kind);
// The line style (LineStyleEntry::width) of the current attribute record; 0
// without one.
int16_t currentLineStyle(const Chart* chart);
