// The smoothing panel of a curve: none, a smoothing spline with its factor
// (optionally weighted), 1-2-1 passes, Savitzky-Golay smoothing with its
// window width and order, or a moving average with its window width.
#pragma once
#include <cstdint>

struct Chart;
struct QplWindow;

namespace smoothingitem {
constexpr int16_t spline = 3, factor = 4, ok = 5, weighted = 6, cancel = 7, passes = 8, passCount = 10, allCurves = 11,
                  savitzkyGolay = 14, sgWidth = 16, sgOrder = 17, none = 19, movingAverage = 20, maWidth = 22;
} // namespace smoothingitem

// The panel for the curve of `curveId` (0: the template and all curves).
// 1 when confirmed and the change was made, else 0.
int16_t editSmoothing(QplWindow* window, Chart* chart, int16_t curveId);
