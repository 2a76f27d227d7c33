// The panels of the computed curves of a curve: the linear prediction (the
// stretch used, how far it predicts, its order) and the interpolation (a
// cubic spline or an Akima curve and its x range).
#pragma once
#include <cstdint>

struct Chart;
struct QplWindow;

namespace predictionitem {
constexpr int16_t from = 2, order = 6, to = 7, until = 11, ok = 12, cancel = 13, axisMaximum = 16, setAxisMaximum = 17,
                  on = 18, allCurves = 19;
} // namespace predictionitem

namespace interpolationitem {
constexpr int16_t akima = 2, cubic = 3, from = 5, to = 7, ok = 9, cancel = 10, allCurves = 12, none = 13;
} // namespace interpolationitem

// The panels for the curve of `curveId` (0: the template and all curves).
// 1 when confirmed and the change was made, else 0.
int16_t editLinearPrediction(QplWindow* window, Chart* chart, int16_t curveId);
int16_t editInterpolation(QplWindow* window, Chart* chart, int16_t curveId);
