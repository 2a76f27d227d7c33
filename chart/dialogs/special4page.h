// The settings page of bubble charts (the special chart 3): the largest
// bubble, the top of the Z range, the reference cross of the X and Y
// axes, filled bubbles and whether a bubble's area or its diameter grows
// with Z; chart and axis values saved beside the curves as one undo step.
#pragma once
#include <cstdint>

#include "chart/dialogs/curvechange.h"

struct Chart;
struct ChartCurve;
struct QplForm;
struct QplWindow;

// Item numbers of the page.
namespace special4item {
constexpr int16_t lengthLabel = 2, length = 3, lengthUnit = 4, zMaximum = 5, filled = 6, referenceCross = 7;
constexpr int16_t referenceX = 8, referenceY = 9, sizeBox = 10, byArea = 11, byDiameter = 12, zMaximumLabel = 13;
constexpr int16_t referenceHeading = 14, referenceXLabel = 15, referenceYLabel = 16, allCurves = 17, ok = 18;
constexpr int16_t cancel = 19;
} // namespace special4item

// The undo record of the page: the settings-change head, then the values
// (before the commit the new ones, after it the ones they replaced). Owns
// nothing.
struct Special4Change {
    SettingsChange head;
    double referenceX;        // the first reference line of axis 1
    double referenceY;        // and of axis 4
    double zMaximum;          // of axis 20
    int16_t dateFlags[3];     // of axes 1, 4 and 20, only carried
    int32_t specialLength;    // the template's largest bubble, hundredths of a cm
    int16_t referenceCross;   // the chart's state bit 0x8
    int16_t areaProportional; // the template's curveState bit 0x800000
};

// Direction 0 fills the record from the chart, 1 exchanges the record's
// values with the chart's. Always 1.
int16_t exchangeSpecial4Values(SettingsChange* record, Chart* chart, int16_t direction);
// Fills the record from the chart and begins the settings change on the
// target (the whole curve set with wholeSet). 1, or 0 after the
// undo-failed message.
int16_t beginSpecial4Change(QplWindow* window, Special4Change* record, Chart* chart, ChartCurve* target,
                            int16_t wholeSet);

// The page on curve `curveId` (0: the template and all curves). 1 when the
// chart changed, 0 on Cancel or when the form cannot open.
int16_t editSpecial4Settings(QplWindow* window, Chart* chart, int16_t curveId);
// The item callback: the reference cross enables its values; OK stays
// open (-1) after the message when a date axis's value is no date.
int16_t special4ItemChanged(QplForm* form, int16_t item);
