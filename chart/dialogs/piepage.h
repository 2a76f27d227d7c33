// The settings page of pies: the size of the pie and of its hole, its
// thickness, the gap, start and total angle, the direction, a fixed total,
// and the pull-out of a sector; chart-level values and curve fields saved
// together as one undo step.
#pragma once
#include <cstdint>

#include "chart/dialogs/curvechange.h"

struct Chart;
struct ChartCurve;
struct QplForm;
struct QplWindow;

// Item numbers of the pie page.
namespace pieitem {
constexpr int16_t thicknessLabel = 2, thickness = 3, thicknessUnit = 4, diameter = 6, diameterUnit = 7;
constexpr int16_t hole = 9, holeUnit = 10, gapLabel = 11, gap = 12, gapUnit = 13, startAngle = 15;
constexpr int16_t percent = 17, ok = 18, cancel = 19, clockwise = 21, totalAngle = 23, pulledOut = 25;
constexpr int16_t fixedTotal = 27, total = 28, pullOutLabel = 30, pullOut = 31, pullOutUnit = 32;
} // namespace pieitem

// The undo record of the page: the settings-change head, then the
// chart-level values (before the commit the new ones, after it the ones
// they replaced). It owns placeMarks.
struct PieChange {
    SettingsChange head;
    double axisLength;  // of axis 1: the size of the pie (cm)
    double pieLength;   // the hole (cm)
    double secondAngle; // the total angle, tenths of a degree
    int16_t direction;  // 1, or -1 clockwise
    int16_t startAngle; // tenths of a degree
    uint32_t status;    // the chart's whole state word
    int16_t placeCount;
    int16_t* placeMarks; // the placement mark of each of the chart's text places
};

// The exchange of the record's values with the chart's: direction 0 fills
// the record from the chart (a fresh copy of the marks; 0 when memory ran
// out, the record untouched), 1 exchanges them.
int16_t exchangePieValues(SettingsChange* record, Chart* chart, int16_t direction);
// Fills the record from the chart and begins the settings change. 1, or 0
// (the record owns nothing then).
int16_t beginPieChange(QplWindow* window, PieChange* record, Chart* chart, ChartCurve* target, int16_t wholeSet);

// The page on curve `curveId` (0: the template and all curves). 1 when the
// chart changed, 0 on Cancel or when the form cannot open.
int16_t editPieSettings(QplWindow* window, Chart* chart, int16_t curveId);
// The page's item callback (also run once before the form opens): the total
// follows its box, and negative values go back. Answers the item.
int16_t piePageItemChanged(QplForm* form, int16_t item);
