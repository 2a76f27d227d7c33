// Saturating integer scaling.
#include "chart/model/scaledvalues.h"

#include <algorithm>
#include <cmath>

#include "framework/base/numfunc.h"

// Computes scaled and shifted integers in a wider type, double or 64 bits, and narrows them only
// after limiting the result.
int32_t scaleRounded(int32_t value, double factor) {
    if (std::isnan(factor)) return value;
    return roundToInt(value * factor);
}

int32_t scaleTruncated(int32_t value, double factor) {
    if (std::isnan(factor)) return value;
    // The clamp precedes the cast because converting an out-of-range double is undefined. -7 by
    // 0.5 gives -3.
    const double product = std::clamp(std::trunc(value * factor), double(INT32_MIN), double(INT32_MAX));
    return static_cast<int32_t>(product);
}

int16_t scaleWidth(int16_t width, double factor) {
    return static_cast<int16_t>(std::clamp(scaleRounded(width, factor), int32_t{INT16_MIN}, int32_t{INT16_MAX}));
}

int32_t shiftValue(int32_t value, int64_t delta) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + delta, INT32_MIN, INT32_MAX));
}

bool isUsableScale(double factor) { return std::isfinite(factor) && factor > 0.0; }
