// The curves of a vector chart: at every point a line whose length comes
// from the curve's Z column and whose direction from its second deviation
// column, with the point's marker, the copy of the four columns into the
// result table and labels that name the rows.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

namespace analysis {

// The vectors of curve `curve` (X, Y, lengths, directions 1-based, point i
// = chart row i) at depth z. The direction is turned by the chart's start
// angle (tenths of a degree) and direction and read in the Z axis's angle
// unit; the length is measured from the Z axis's minimum. Without a Z axis
// no vectors are drawn, only the markers and labels. 1 when a vector was
// drawn; 0 also when the result table could not be written (the chart's
// resultWriteFailed bit set, no labels drawn).
int16_t drawVectorCurve(Chart* chart, const ChartAxis* xAxis, ChartAxis* yAxis, const ChartAxis* zAxis, int32_t curve,
                        const double* x, const double* y, const double* lengths, const double* directions, int32_t n,
                        int32_t z);

} // namespace analysis
