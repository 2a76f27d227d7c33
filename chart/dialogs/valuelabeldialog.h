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
constexpr int16_t ok = 2, rowName = 3, cancel = 4, font = 6, none = 13, alongCurve = 15, angle = 16;
constexpr int16_t plotBottom = 8, plotTop = 9, above = 10, below = 11, centred = 12, halfWay = 19;
constexpr int16_t baseCentred = 36, baseBelow = 37, baseAbove = 38, fitsOnly = 35;
constexpr int16_t spread = 21, value = 23, format = 24, boxSize = 25, boxFill = 26, boxOutline = 27;
constexpr int16_t allCurves = 28, overCurve = 30, distance = 32, unitName = 33, curveColour = 34;
constexpr int16_t angleLabel = 17, spreadLabel = 20, spreadUnit = 22, distanceLabel = 31;
} // namespace valuelabelitem

// Bits of ChartCurve::options3 (the label settings) and of
// ChartCurve::allowedFeatures (what the chart kind offers, alike). They are
// the bits the label layout reads: across the point at the plot's bottom or
// top, below, above, centred or half way down to the base; at a bar's base
// end centred, above or below it; the row name and the value.
namespace valuelabelbit {
constexpr uint32_t shown = 0x1, plotBottom = 0x2, plotTop = 0x4, below = 0x8, above = 0x10, centred = 0x20;
constexpr uint32_t halfWay = 0x40, value = 0x80, rowName = 0x100, alongCurve = 0x200, angle = 0x1000;
constexpr uint32_t fixedSpread = 0x10000, underCurve = 0x20000, curveColour = 0x40000, fitsOnly = 0x80000;
constexpr uint32_t baseCentred = 0x200000, baseAbove = 0x400000, baseBelow = 0x800000;
} // namespace valuelabelbit

// The dialog on curve `curveId` (0: the template and every curve). 1 when
// the labels were changed, 0 on Cancel, when the form cannot open or the
// undo step cannot begin (the curves unchanged).
int16_t editValueLabels(QplWindow* window, Chart* chart, int16_t curveId);
