// The settings page of line-variant (ribbon) curves: the line width, the
// band offset and the depth, and the grid lines over the fill, of one curve
// or, from the template, of every such curve, as one undo step.
#pragma once
#include <cstdint>

struct Chart;
struct QplWindow;

// Item numbers of the line-variant page.
namespace variantitem {
constexpr int16_t widthLabel = 3, width = 4, widthUnit = 5, offsetLabel = 6, offset = 7, offsetUnit = 8;
constexpr int16_t depthLabel = 9, depth = 10, depthUnit = 11, allCurves = 12, ok = 13, cancel = 14;
constexpr int16_t gridOverFillH = 16, gridOverFillV = 18, gridLabel = 15;
} // namespace variantitem

// The page on curve `curveId` (0: the template and every such curve). 1
// when the chart changed, 0 on Cancel or when the form cannot open.
int16_t editLineVariantSettings(QplWindow* window, Chart* chart, int16_t curveId);
