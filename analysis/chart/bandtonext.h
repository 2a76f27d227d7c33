// The band of a chart's first curve: the area between its own X and Y
// columns and the next X and Y columns of the same types, filled as one
// region, with both pairs copied into the result table.
#pragma once
#include <cstdint>

struct Chart;

namespace analysis {

// The band of curve `curve` (folded to 1..32) at depth *depthShift; the
// curve is marked drawn, so that the ordinary pass leaves it. 1 when the
// band was drawn; 0 when the curve was drawn already, a load, allocation or
// result cell failed, or no second column follows. The curve's own columns
// are kept.
int16_t drawBandToNextColumn(Chart* chart, int32_t curve, int32_t* depthShift);

} // namespace analysis
