// The settings page of star charts (the special charts 1 and 2): the outer
// and inner size, the start angle and direction, percentages, the scale,
// the spokes and sorted stars; chart and axis values saved beside the
// curves as one undo step.
#pragma once
#include <cstdint>

#include "chart/dialogs/curvechange.h"

struct Chart;
struct ChartCurve;
struct QplWindow;

// Item numbers of the page.
namespace special5item {
constexpr int16_t sizesHeading = 2, outerUnit = 3, outerLabel = 4, outer = 5, innerUnit = 6, inner = 7;
constexpr int16_t innerLabel = 8, clockwise = 9, percent = 10, sorted = 11, scale = 12, startLabel = 13;
constexpr int16_t startAngle = 14, startUnit = 15, ok = 16, cancel = 17, optionsHeading = 18, axesSpokes = 19;
} // namespace special5item

// The undo record of the page: the settings-change head, then the values
// (before the commit the new ones, after it the ones they replaced). Owns
// nothing.
struct Special5Change {
    SettingsChange head;
    double innerLength; // of axis 2: half the inner size (cm)
    double outerLength; // of axis 4: half the outer size (cm)
    uint32_t status;    // the chart's whole state word
    int16_t startAngle; // tenths of a degree
    int16_t direction;  // 1, or -1 clockwise
};

// Direction 0 fills the record from the chart, 1 exchanges the record's
// values with the chart's. Always 1.
int16_t exchangeSpecial5Values(SettingsChange* record, Chart* chart, int16_t direction);
// Fills the record from the chart and begins the settings change on the
// target (the whole curve set with wholeSet). 1, or 0 after the
// undo-failed message.
int16_t beginSpecial5Change(QplWindow* window, Special5Change* record, Chart* chart, ChartCurve* target,
                            int16_t wholeSet);

// The page on curve `curveId` (0: the template, and every curve takes its
// state word). 1 when the chart changed, 0 on Cancel or when the form
// cannot open.
int16_t editSpecial5Settings(QplWindow* window, Chart* chart, int16_t curveId);
