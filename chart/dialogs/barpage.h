// The settings page of bar curves: group and bar width, error-bar caps,
// the 3-D shape of the bars, the base value, the depth and the switches
// of one curve or, from the template, of every bar curve, as one undo step.
#pragma once
#include <cstdint>

struct Chart;
struct QplForm;
struct QplWindow;

// Item numbers of the bar page.
namespace baritem {
constexpr int16_t groupWidth = 4, barWidth = 7, barWidthUnit = 8, capWidth = 10, capUnit = 11;
constexpr int16_t wallLabel = 12, wall = 13, wallUnit = 14, baseValue = 16, ok = 17, cancel = 18;
constexpr int16_t prism = 21, pyramid = 22, hollow = 23, star = 33;
constexpr int16_t facetsLabel = 24, facets = 25, facetsUnit = 26, gridOverBarsH = 27, depthLabel = 28, depth = 29;
constexpr int16_t depthUnit = 2, allCurves = 31, seriesLines = 32, innerRadius = 34, innerRadiusLabel = 35;
constexpr int16_t gridOverBarsV = 36, breakMarks = 38, factorLabel = 39, factor = 40, factorUnit = 41;
} // namespace baritem

// The page on curve `curveId` (0: the template and every bar curve). 1
// when the chart changed, 0 on Cancel or when the form cannot open.
int16_t editBarSettings(QplWindow* window, Chart* chart, int16_t curveId);
// The page's item callback: the shape radio items enable their details
// (-1, handled); any other item is answered with itself.
int16_t barPageItemChanged(QplForm* form, int16_t item);
