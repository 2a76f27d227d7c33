// Whether a value of a numeric column or data store can be drawn.
#pragma once
#include <cmath>

#include "framework/base/missingvalue.h"

// Neither missing (kMissingValue, or its negative) nor NaN.
inline bool isValidValue(double v) { return std::isfinite(v); }
