// The emit operation of every primitive kind, and the one call that runs
// the operation of a primitive's kind.
#pragma once
#include <cstdint>

struct Chart;
struct ChartPrimitive;

using PrimitiveEmitFunction = int16_t (*)(Chart* chart, ChartPrimitive* primitive);

// Indexed by primitive kind 0..9; kinds 0 and 6 have none (null).
extern const PrimitiveEmitFunction kPrimitiveEmitters[10];

// Makes the primitive into graph elements of the chart's document with the
// emission's current group number. 1, or 0 when the emission must stop (a
// refused element: the out-of-memory bit is set; a marker or ellipse whose
// dropped object was not placed). Kinds without operation make nothing (1).
int16_t emitPrimitive(Chart* chart, ChartPrimitive* primitive);
