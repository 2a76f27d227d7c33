// The value that marks an empty cell in numeric columns and data stores.
#pragma once
#include <limits>

constexpr double kMissingValue = std::numeric_limits<double>::infinity();

inline bool isMissingValue(double v) { return v == kMissingValue; }
