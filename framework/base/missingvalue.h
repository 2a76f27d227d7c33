// The value that marks an empty cell in numeric columns and data stores.
#pragma once
#include <cmath>
#include <limits>

constexpr double kMissingValue = std::numeric_limits<double>::infinity();

inline bool isMissingValue(double v) { return v == kMissingValue; }

// Whether a value can be drawn: neither missing (either infinity) nor NaN.
inline bool isValidValue(double v) { return std::isfinite(v); }
