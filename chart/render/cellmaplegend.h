// The legend entries of a cell map coloured by level: one entry a level
// slot, its cells' colour beside the level's label.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// The entries of the first `count` levels (ascending; level i in curve
// slot i mod 31 + 1, so at most 31 entries), each with its slot's style
// and its label: the next entry of the level axis's tick list inside the
// axis range that has a label of its own, otherwise the level value in the
// slot's number format. The number of entries, or 0 when a label or an
// entry could not be made (the chart's error bit set).
int16_t addCellMapLevelEntries(Chart* chart, const ChartAxis* levelAxis, const double* levels, int32_t count);
