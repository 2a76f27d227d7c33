// The curve titles of a profile kept apart on the page once the chart is
// projected: in a view from aside the axes they stand over draw close
// together while each title keeps its width, so that they met.
#pragma once
#include <cstdint>

struct Chart;

// Moves each curve title of a profile chart (primitives 1..n, projected)
// that meets another text of the chart away from it, upwards across its own
// baseline in steps of half its height, in the order of the curves; the
// other texts stay where they are. Charts of other kinds are left alone.
void spreadCrowdedTitles(Chart* chart, int32_t n);
