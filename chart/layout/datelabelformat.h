// The tick-label format of a date axis for a unit, cut from the axis's
// date/time format.
#pragma once
#include <cstdint>

#include "framework/base/date.h"

struct ChartAxis;

// Builds axis->labelTokens from axis->dateTokens for the unit of `flags`
// over the span low..high (calendar bit of `flags`). 0 when the unit can be
// labelled; 1 when the format shows a coarser field but not the unit's own
// (try a coarser unit); -1 when it shows the unit's field but not the
// coarser one, 2 when neither (try a finer unit).
int16_t selectDateLabelFormat(ChartAxis* axis, DateValue low, DateValue high, int16_t flags);
