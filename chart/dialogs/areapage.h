// The settings page of 3-D scatter charts among the area charts (subtypes
// 5 to 8): a fixed marker size or one from the deviation column, growing
// with area or diameter, the cap width of error bars, markers, drop lines
// and joined points, of one curve or, from the template, of all curves, as
// one undo step.
#pragma once
#include <cstdint>

struct Chart;
struct QplForm;
struct QplWindow;

// Item numbers of the page.
namespace areaitem {
constexpr int16_t ok = 2, cancel = 3, fixedSize = 7, deviationSize = 8, sizeBox = 9, growthBox = 10;
constexpr int16_t byArea = 12, byDiameter = 13, capLabel = 14, capWidth = 15, capUnit = 16, markers = 17;
constexpr int16_t dropLines = 18, joined = 19;
} // namespace areaitem

// The page on curve `curveId` (0: the template and all curves). 1 when the
// chart changed, 0 on Cancel or when the form cannot open.
int16_t editAreaSettings(QplWindow* window, Chart* chart, int16_t curveId);
// The item callback: the two size items switch what depends on them (-1);
// any other item is answered with itself.
int16_t areaPageItemChanged(QplForm* form, int16_t item);
// Enables the items by the chart's subtype and the size chosen.
void updateAreaItems(QplForm* form);
