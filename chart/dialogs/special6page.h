// The settings page of range charts (the special charts 7 and 8): the
// length and the top of the Z axis, the start angle, the angle unit and
// the direction; chart-level values only, saved as one undo step.
#pragma once
#include <cstdint>

#include "chart/dialogs/curvechange.h"

struct Chart;
struct QplWindow;

// Item numbers of the page.
namespace special6item {
constexpr int16_t lengthLabel = 2, length = 3, lengthUnit = 4, zMaximum = 5, zMaximumLabel = 6, startLabel = 7;
constexpr int16_t startUnit = 8, unitBox = 9, degrees = 10, radians = 11, grads = 12, startAngle = 13;
constexpr int16_t clockwise = 14, ok = 17, cancel = 18;
} // namespace special6item

// The undo record of the page: the settings-change head, then the values
// (before the commit the new ones, after it the ones they replaced). Owns
// nothing.
struct Special6Change {
    SettingsChange head;
    double zLength;     // of axis 20 (cm)
    double zMaximum;    // of axis 20
    int16_t angleUnit;  // axis 20's mode word
    int16_t direction;  // 1, or -1 clockwise
    int16_t startAngle; // tenths of a degree
};

// Direction 0 fills the record from the chart, 1 exchanges the record's
// values with the chart's. Always 1.
int16_t exchangeSpecial6Values(SettingsChange* record, Chart* chart, int16_t direction);
// Fills the record from the chart and begins a change without curves;
// always 1.
int16_t beginSpecial6Change(Special6Change* record, Chart* chart);

// The page of the chart; the curve id only names the caption's prefix.
// The commit's result after OK, else 0.
int16_t editSpecial6Settings(QplWindow* window, Chart* chart, int16_t curveId);
