// The records that the gridding of scattered X, Y, Z data hands to the
// graph window showing its chart (requests 279 to 281 of
// chart/model/chartrequests.h): the settings it asks the user for, and its
// progress box. The gridding runs in any thread; the window runs the dialog
// and the box in the GUI thread and answers.
#pragma once
#include <cstdint>

#include "chart/layout/dateformatfields.h"
#include "framework/resources/dateformat.h"
#include "framework/windows/form.h"

struct Chart;

// The settings of one gridding run, as stored in the chart
// (surfaceValues[0..6], surfaceWords[0..1]).
struct GridSettings {
    double rowMinimum;
    double rowMaximum;
    double columnMinimum;
    double columnMaximum;
    double rowStep;
    double columnStep;
    double power;       // of the inverse-distance weights, at least 0.1
    int16_t neighbours; // N per quadrant or octant, 1 to 255
    int16_t mode;       // gridsearch
};

namespace gridsearch {
constexpr int16_t quadrants = 1;
constexpr int16_t octants = 2;
} // namespace gridsearch

// Payload of request 279 (chartrequest::contour): the settings to edit, the
// data ranges shown beside them and the date formats of date coordinates.
// The answer is 1 when the user confirmed (settings, rowNodes and
// columnNodes then hold the new values), 0 when cancelled.
struct GridSettingsRequest {
    Chart* chart; // read only
    GridSettings settings;
    double rowDataMinimum;
    double rowDataMaximum;
    double columnDataMinimum;
    double columnDataMaximum;
    int32_t rowNodes;
    int32_t columnNodes;
    int16_t rowIsDate; // 1: the coordinate's limits are dates, its step a duration
    int16_t columnIsDate;
    DateToken rowDateFormat[kDateFormatTokens];
    DateToken columnDateFormat[kDateFormatTokens];
};

// Payload of requests 280 (open or update) and 281 (close): owned by the
// gridding run, zero-initialised.
struct GridProgress {
    QplForm form;
    int16_t open;    // 1 while the box is shown
    double percent;  // nodes done, 0 to 100
    int16_t stopped; // set by the box's stop button
};

// The grid is limited to this many nodes.
inline constexpr int64_t kMaxGridNodes = 10000000;
