// The decorations of a curve's points after its line: markers, drop lines,
// stems, the step line through the points with its optional fill, and the
// value labels; and the clipped line that the vector curves draw with too.
// Everything is emitted through the chart's emitters; nothing outlives the
// drawing except the legend sample bits of the curve.
//
// Arrays are 1-based (element 1 the first point); `rows` holds the chart
// row of each point. All clipping is against the plot rectangle of the
// Y-value axis (endPoints: left, right, top, bottom; top the larger y).
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

namespace analysis {

// The decoration modes (ChartCurve::options bits).
namespace decoration {
constexpr uint32_t stems = 0x2000;
constexpr uint32_t dropLines = 0x4000;
constexpr uint32_t markers = 0x8000;
} // namespace decoration

// Sets *value to the nearer bound when it lies outside [low, high] (either
// order); true when it did.
bool clampToRange(int32_t* value, int32_t low, int32_t high);

// The line (x1, y1, z1)-(x2, y2, z2) clamped into `rect`; skipped when both
// ends lie outside its vertical range or both outside its horizontal range.
// With flagSwitch the line option draw flags bracket it. 1 when emitted.
int16_t drawClippedLine(Chart* chart, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                        const int32_t* rect, bool flagSwitch);

// One kind of decoration (decoration::markers, dropLines or stems) at the
// points 1, 2 + interval, 3 + 2·interval, ... (markerInterval); stems and
// the drop lines of a polar chart are radial lines at every point. 1 when
// anything was emitted.
int16_t drawPointDecorations(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve,
                             const double* x, const double* y, const int32_t* rows, int32_t n, int32_t z,
                             uint32_t mode);

// The step line through the points, with the area down to the base filled
// first when the curve asks for it and has at most 2043 points. Fewer than
// 2 points: the too-few-points message and 0. 1 when anything was drawn; 0
// also when the fill ran out of memory (the chart's error bit set).
int16_t drawStepLine(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                     const double* y, int32_t n, int32_t z);

// The value labels of the points (the curve's labelOptions: at the plot's
// outer bottom or top edge, half way down, or at the point), each `width`
// wide. 1 when a label was drawn.
int16_t drawValueLabels(Chart* chart, ChartAxis* xAxis, ChartAxis* yAxis, const int32_t* rows, int32_t curve,
                        const double* x, const double* y, int32_t n, int32_t z, int32_t width);

} // namespace analysis
