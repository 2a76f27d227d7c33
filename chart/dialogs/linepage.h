// The settings page of line curves: markers, drop lines, joins, gaps at
// missing values, grid lines over the fill, the marker interval, the cap
// width of error bars and the depth of one curve or, from the template, of
// every line curve, as one undo step.
#pragma once
#include <cstdint>

struct Chart;
struct QplForm;
struct QplWindow;

// Item numbers of the line page.
namespace lineitem {
constexpr int16_t markers = 3, dropLines = 4, polyline = 5, allCurves = 6, joinEvery = 7;
constexpr int16_t capLabel = 9, capWidth = 10, capUnit = 11, intervalLabel = 12, interval = 13, intervalUnit = 14;
constexpr int16_t depthLabel = 15, depth = 16, depthUnit = 17, ok = 18, cancel = 19;
constexpr int16_t gaps = 21, gridOverFillV = 22, gridOverFillH = 23, gridLabel = 24;
} // namespace lineitem

// The page on curve `curveId` (0: the template and every line curve). 1
// when the chart changed, 0 on Cancel or when the form cannot open.
int16_t editLineSettings(QplWindow* window, Chart* chart, int16_t curveId);
// The page's item callback (also run once before the form runs): the join
// and interval items follow the boxes they depend on. Answers the item.
int16_t linePageItemChanged(QplForm* form, int16_t item);
