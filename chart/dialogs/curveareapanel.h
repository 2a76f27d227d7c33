// The area panel ("RSCPANEL" 18): the area under a curve between two
// limits above a base value, computed from the chart's data store and shown
// in the panel. It changes nothing in the chart.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;
struct QplWindow;

// Items of the panel.
namespace curveareaitem {
constexpr int16_t close = 2, from = 4, to = 5, area = 6, base = 10, compute = 11;
} // namespace curveareaitem

// The area between the curve's points and the base value over from..to
// (from <= to): the trapezoids of the segments inside, and the parts of the
// segments that enter or leave the range. A row with an empty x or y
// breaks the curve. x is the row number when the chart takes its X values
// from row numbers.
double measureCurveArea(const Chart* chart, const ChartCurve* curve, double from, double to, double base);

// The panel for the curve part `curveId`; 1 (also when no panel opens).
int16_t showCurveArea(QplWindow* window, Chart* chart, int16_t curveId);
