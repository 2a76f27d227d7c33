// The value labels of a curve: where the value of each point is written,
// in which number format and text style, at which angle, spread and
// distance, in which box; for one curve or, from the template curve, for
// all curves, as one undo step.
#pragma once
#include <cstdint>

struct Chart;
struct QplWindow;

// Item numbers of the value-label form.
namespace valuelabelitem {
constexpr int16_t ok = 2, number = 3, cancel = 4, font = 6, none = 13, alongCurve = 15, angle = 16;
constexpr int16_t above = 8, below = 9, right = 10, left = 11, inside = 12, beside = 19;
constexpr int16_t barTop = 36, barBottom = 37, barHalfWay = 38, besideOnly = 35;
constexpr int16_t spread = 21, ownFormat = 23, format = 24, boxSize = 25, boxFill = 26, boxOutline = 27;
constexpr int16_t allCurves = 28, overCurve = 30, distance = 32, unitName = 33, curveColour = 34;
constexpr int16_t angleLabel = 17, spreadLabel = 20, spreadUnit = 22, distanceLabel = 31;
} // namespace valuelabelitem

// Bits of ChartCurve::options3 (the label settings) and of
// ChartCurve::allowedFeatures (what the chart kind offers, alike).
namespace valuelabelbit {
constexpr uint32_t shown = 0x1, above = 0x2, below = 0x4, left = 0x8, right = 0x10, inside = 0x20, beside = 0x40;
constexpr uint32_t ownFormat = 0x80, number = 0x100, alongCurve = 0x200, angle = 0x1000, fixedSpread = 0x10000;
constexpr uint32_t underCurve = 0x20000, curveColour = 0x40000, besideOnly = 0x80000;
constexpr uint32_t barTop = 0x200000, barHalfWay = 0x400000, barBottom = 0x800000;
} // namespace valuelabelbit

// The dialog on curve `curveId` (0: the template and every curve). 1 when
// the labels were changed, 0 on Cancel, when the form cannot open or the
// undo step cannot begin (the curves unchanged).
int16_t editValueLabels(QplWindow* window, Chart* chart, int16_t curveId);
