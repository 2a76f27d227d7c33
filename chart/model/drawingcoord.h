// Chart values to integer drawing coordinates (10000 per centimetre), and
// the range tests that the chart code shares.
#pragma once
#include <cstdint>

struct Chart;

inline constexpr int32_t kMaxDrawingCoord = 2147483600;  // 0x7FFFFFD0
inline constexpr int32_t kMinDrawingCoord = -2147483600; // 0x80000030

// value x 10000, rounded halves away from zero; a product beyond
// +-2147483600 is clamped there and sets the chart's overflow bit (0x1000).
// A value that is not a number counts as beyond the upper limit.
int32_t toDrawingCoord(Chart* chart, double value);
// The same conversion and clamping without touching the chart
// (kMissingValue gives 2147483600).
int32_t toDrawingCoordQuiet(const Chart* chart, double value);
// True when a lies between b and c in either order, bounds included; false
// for unordered values.
bool isInRange(double a, double b, double c);
bool isIntInRange(int32_t a, int32_t b, int32_t c);
// flag set: a >= b; clear: b >= a.
bool isOrdered(int16_t flag, int32_t a, int32_t b);
