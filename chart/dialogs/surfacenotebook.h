// The two settings notebooks of surface charts: the level scale page with
// the surface options (the first), or with the chart or object switches
// (the second, also of object charts), as one undoable change of the
// chart's status, its value and level axes and its curves.
#pragma once
#include <cstdint>

#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/surfacelevels.h"
#include "chart/model/chart.h"
#include "framework/windows/form.h"

struct QplWindow;

namespace surfacebookitem {
constexpr int16_t caption = 1, notebook = 2, ok = 3, cancel = 4;
}
namespace surfaceoptionitem {
constexpr int16_t spacingLabel = 3, spacing = 4, spacingUnit = 5, hachures = 7, hachureSpacing = 8,
                  hachureSpacingLabel = 9, hachureSpacingUnit = 10, hachureLength = 11, hachureLengthLabel = 12,
                  hachureLengthUnit = 13, levelLines = 14, lastLevelOpen = 15, smoothed = 16, colourRamp = 17,
                  allCurves = 19;
}
namespace chartswitchitem {
constexpr int16_t colourRamp = 2, allCurves = 3;
}
namespace objectswitchitem {
constexpr int16_t levelLines = 2, colourRamp = 3;
}

// The user record of the first notebook's options page.
struct SurfaceNotebookState {
    QplForm* levelPage;
    int16_t depthEffect;    // of the chart
    int16_t fillToBaseline; // of the edited curve
    int16_t lastSlotFlag;   // options item 15
};

// The undoable change of a notebook: the settings-change head, then the
// end styles (applied to the slots, not exchanged), the chart status and
// the copies of the value axis (none on charts of the template only) and
// of the level axis, which the change owns.
struct SurfaceChange {
    SettingsChange head;
    LevelEndStyles ends;
    uint32_t chartStatus;
    int16_t valueNumber; // axis number of the value axis, 0 none
    int16_t levelNumber;
    ChartAxis valueAxis;
    ChartAxis levelAxis;
};

// The first notebook (surface curves of charts without the surface grid
// page) and the second (their other surface curves, and object curves):
// 1 when the chart changed, 0 otherwise.
int16_t editSurfaceSettings(QplWindow* window, Chart* chart, int16_t curveId);
int16_t editSurfaceLevels(QplWindow* window, Chart* chart, int16_t curveId);

// The notebook form's callback: OK passes only with an accepted level page.
int16_t surfaceNotebookItemChanged(QplForm* form, int16_t item);
// The options page's callback.
int16_t surfaceOptionsItemChanged(QplForm* page, int16_t item);
// Enables or disables the length group of the options page together.
void enableSurfaceLengthItems(QplForm* page, bool on);

int16_t exchangeSurfaceValues(SettingsChange* record, Chart* chart, int16_t direction);
void releaseSurfaceValues(SettingsChange* record);
// Fills the record from the chart and begins the change (the caller has
// set the axis numbers); 0, with nothing begun and nothing owned, when an
// axis copy or the curve copy cannot be made.
int16_t beginSurfaceChange(QplWindow* window, SurfaceChange* record, Chart* chart, ChartCurve* target,
                           int16_t wholeSet);

// For tests: the running notebook's form and its pages (0 the level page,
// 1 the second page); null when none runs.
QplForm* getSurfaceNotebookForm();
QplForm* getSurfaceNotebookPage(int16_t order);
