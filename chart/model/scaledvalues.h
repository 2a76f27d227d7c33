// Stored integers of a chart scaled or shifted by a resize: the results
// saturate at the limits of their field instead of wrapping, and a factor
// that is not a number leaves the value as it was.
#pragma once
#include <cstdint>

// round(value x factor), halves away from zero.
int32_t scaleRounded(int32_t value, double factor);
// value x factor cut toward zero.
int32_t scaleTruncated(int32_t value, double factor);
// A 16-bit width: round(width x factor).
int16_t scaleWidth(int16_t width, double factor);
// value + delta.
int32_t shiftValue(int32_t value, int64_t delta);
// A scale factor a resize may apply: finite and above 0.
bool isUsableScale(double factor);
