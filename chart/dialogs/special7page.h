// The settings page of frequency charts (the special charts 10 and 12,
// the circular histograms of directions): the angle unit, the number of
// sectors, the start angle and direction, axial data, the radial axis and
// filled sectors; chart values saved beside the curves as one undo step.
#pragma once
#include <cstdint>

#include "chart/dialogs/curvechange.h"

struct Chart;
struct ChartCurve;
struct QplWindow;

// Item numbers of the page.
namespace special7item {
constexpr int16_t unitBox = 2, degrees = 3, radians = 4, grads = 5, startAngle = 6, clockwise = 7;
constexpr int16_t startLabel = 8, startUnit = 9, radialAxis = 10, axial = 11, countLabel = 12, filled = 13;
constexpr int16_t count = 14, ok = 15, cancel = 16;
} // namespace special7item

// The undo record of the page: the settings-change head, then the values
// (before the commit the new ones, after it the ones they replaced). Owns
// nothing.
struct Special7Change {
    SettingsChange head;
    int16_t startAngle;   // tenths of a degree
    int16_t specialCount; // the number of sectors, at least 1
    int16_t axial;        // the chart's second pie angle used as a switch, 0 or 1
    int16_t direction;    // 1, or -1 clockwise
    int16_t specialStyle; // the chart's style word: its angle unit
    int16_t radialAxis;   // the chart's state bit 0x1
    int16_t filled;       // the template's fillToBaseline
};

// Direction 0 fills the record from the chart, 1 exchanges the record's
// values with the chart's. Always 1.
int16_t exchangeSpecial7Values(SettingsChange* record, Chart* chart, int16_t direction);
// Fills the record from the chart and begins the settings change on the
// target (the whole curve set with wholeSet). 1, or 0 after the
// undo-failed message.
int16_t beginSpecial7Change(QplWindow* window, Special7Change* record, Chart* chart, ChartCurve* target,
                            int16_t wholeSet);

// The page; the settings command opens it for the template (curve id 0),
// and then every curve takes the template's state word and fill. 1 when
// the chart changed, 0 on Cancel or when the form cannot open.
int16_t editSpecial7Settings(QplWindow* window, Chart* chart, int16_t curveId);
