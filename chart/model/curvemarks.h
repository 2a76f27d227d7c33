// The derived layout bit of the curves (options5 0x10000000), which the
// computation's pre-pass and the conversion of old chart records both set.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;

inline constexpr uint32_t kCurveLayoutBit = 0x10000000;

// Writes the derived layout bit of one curve; number 0 is the template or slot 0.
void markCurve(const Chart* chart, ChartCurve* curve, int32_t number);
// markCurve on the template and slots 0 to 32.
void markCurves(Chart* chart);
