// Level values as the level axis names them: a level read back from its
// place on the axis carries the rounding of that trip, and a cell or a
// colour limit compared with it must see the value the axis shows.
#pragma once
#include <cstdint>

struct ChartAxis;

// The value passed through the axis's scale transform and back, rounded on
// linear axes to a trillionth of the axis's span, on logarithmic and
// reciprocal axes to twelve significant digits. 1, or 0 with *out
// the axis's minimum when the value is missing or the scale cannot take it.
int16_t normaliseLevelValue(const ChartAxis& axis, double value, double* out);
