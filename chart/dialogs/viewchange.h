// The undoable change of a chart's 3-D view: the record that the view
// rotation dialog fills, its exchange with the chart, and the service that
// applies such a change record as one undo step and recomputes the chart.
#pragma once
#include <cstdint>

#include "chart/dialogs/curvechange.h"
#include "chart/layout/scene3dwork.h"
#include "chart/model/chartenums.h"
#include "chart/model/chartparts.h"

struct Chart;
struct QplWindow;

// Lives in the dialog's storage until the change copies it into its undo
// step; owns nothing (no release operation). The values are the view's
// fields by the names of the scene code (scene3dview.h); angleZ is not
// among them and never changes.
struct ViewChangeRecord {
    SettingsChange head;
    double angleX; // radians
    double angleY;
    double shadingPercent;
    double viewScale;
    double light[3];
    double secondPoint[3];
    double eyeX; // drawing units
    double eyeY;
    double eyeDistance;
    double obliqueX;
    double obliqueY;
    double halfObliqueX;
    double halfObliqueY;
    int16_t projection; // ProjectionKind
    // The chart's origin (drawing units) and the lengths of its axes (cm):
    // a view that would draw the chart larger than its frame, or past the
    // page, shortens the axes and moves the chart back into the frame, and
    // undo puts it as it stood.
    int32_t originX;
    int32_t originY;
    double axisLengths[kChartAxisCount];
    // The scene box the eye was last fitted to (the scene work's saved
    // extent): the eye follows the scene's size from it, so it goes with the
    // eye, and the chart computed again after undo or redo draws the picture
    // it drew before.
    ExtentBox sceneExtent;
    // The frame the turned views keep the chart in (scene work): undo and
    // redo put back the frame that goes with the chart's place and axes.
    KeptViewFrame viewFrame;
};

// Direction 0 copies the chart's view into the record; 1 exchanges the
// record's values with the chart's. Always 1.
int16_t exchangeViewValues(SettingsChange* record, Chart* chart, int16_t direction);
// Sets the head of a view change of `chart` and fills its values from the
// chart (direction 0).
void initViewChange(ViewChangeRecord* record, Chart* chart);

// Applies the change record (mode 0) to its chart through the record's
// exchange operation as one undo step (menu text: curve settings) and
// recomputes the chart; a new view keeps the chart inside the frame its
// drawing filled before its first turn (keepChartInFrame), drawn from the
// axes it had then, within the same step: turned again and again it keeps
// its size, and turned back it draws the picture it drew first. A chart
// resized or drawn otherwise since the last turn takes its drawing as its
// new frame. 1 on
// success; 0 when the change was refused (the chart and the undo list as
// they were, after the lack-of-memory report).
int16_t applyChartChange(QplWindow* window, SettingsChange* change, int16_t mode);
