// The level scale page of the surface notebooks: the levels of a surface or
// contour chart edited as the scale of its level axis (first and last value,
// step, scale, tick mode, an own list of level values, the number of levels)
// and the styles of the first and the last level.
#pragma once
#include <cstdint>

#include "chart/dialogs/settingspage.h"
#include "chart/model/chart.h"
#include "framework/windows/form.h"
#include "framework/windows/listcontrol.h"

struct QplWindow;

namespace levelitem {
constexpr int16_t firstLabel = 2, ownList = 3, levelList = 4, stepLabel = 5, step = 6, first = 7, last = 8,
                  dataMinimum = 10, dataMaximum = 11, lastLabel = 13, firstStyle = 14, lastStyle = 15, styleNote = 16,
                  scaleLabel = 17, scaleList = 18, levelCount = 19, linear = 21, log10 = 22, ln = 23, log2 = 24;
} // namespace levelitem

// The page's user record. The notebook owns it and fills it before the
// page is set up; the page edits the working axis (the notebook's) and the
// four end styles.
struct LevelPageState {
    double shownOrigin; // the level axis's tick origin at opening
    double shownEnd;    // its maximum, or its minimum when reversed
    double shownStep;   // its step
    int16_t levelCount; // the number of levels (the curve's bar factor)
    ChartAxis* workingAxis;
    ListBoxBlock scaleList; // item 18
    QplWindow* window;
    int16_t curveId;
    int16_t maxSteps; // the most steps the range may hold
    FillStyleEntry startFill;
    FillStyleEntry endFill;
    LineStyleEntry startLine;
    LineStyleEntry endLine;
    int16_t lineMode; // the style buttons edit the lines
    Chart* chart;
    int16_t lineSwitch; // offered to the line dialog
    int16_t kindChanged;
    int16_t spacingChanged;
    int16_t wordChanged;
    int16_t shareSpacing; // a new hatch spacing of one end fill goes to the other
    int16_t shareWord;    // likewise the first word of the fill
    int16_t allowedFillKinds;
    int16_t adjusting; // set while the page rewrites its own items
    // The step, first and last level as the page showed them: a text left
    // as it was keeps the axis's own value.
    ShownFields shown;
};

// The step last shown while a level scale was linear, for the program run.
double& previousLinearLevelStep();

// Sets the page up from the level axis (the working copy); 1, or 0 when
// an entry of the scale list cannot be inserted.
int16_t fillLevelPage(Chart* chart, QplForm* page, ChartAxis* levelAxis);
// The item callback: the item, or -1 after the style buttons.
int16_t levelPageItemChanged(QplForm* page, int16_t item);
// Enables the tick-mode radios as the scale and the own list allow; a
// logarithmic scale gets its tick mode.
void applyLevelTickModeRule(QplForm* page, ChartAxis* axis);
// Corrects a step that the tick mode cannot take (after a tick-mode radio).
void checkLevelTickStep(QplForm* page, ChartAxis* axis);
// 1 when the page may be accepted; 0 after its message (the values shown
// again as described), the notebook then stays open.
int16_t checkLevelPage(QplForm* page);
// Writes the page into the target (the level-axis copy of the undoable
// change); *changed = 1 when the levels must be computed again.
void readLevelPage(QplForm* page, ChartAxis* target, bool reversed, int16_t* changed);
