// The scene work record beside a chart: what the 3-D scene keeps from one
// preparation to the next and the chart record has no field for. It hangs
// on the chart's workPointer2, is plain memory released with the chart
// (freeChart) and is not copied with it: a copy starts without one.
#pragma once
#include <cstdint>

#include "chart/model/chartenums.h"
#include "chart/model/chartparts.h"
#include "framework/base/rect.h"

struct Chart;

// The view fields that follow the scene's size (adaptViewToExtent).
struct SceneViewScales {
    double eyeX, eyeY, eyeDistance, lightX, secondX;
};

// One rescale that changed the view: the boxes it went from and to, and the
// view fields before and after it.
struct SceneRescale {
    ExtentBox from, to;
    SceneViewScales before, after;
};

// How the fit results of a chart were set where the page's room placed
// them: the side of the chart (0 beside, 1 below, 2 above), the character
// size (thousandths of a point; 0: not set yet) and the columns.
struct FitResultShape {
    int32_t place;
    int32_t size;
    int32_t columns;
};

// The frame that a chart turned in its 3-D view is kept in: the box its
// drawing filled when it was first turned (document units), with the axes'
// lengths (cm) and the origin (drawing units) it had then. Every later turn
// fits the chart into that frame from those axes, not into the drawing the
// turn before left, which may fill a little less of it each time. It holds
// while the chart stands as the last turn left it (its axes' lengths and
// the size of its drawing); a chart moved since takes the frame along.
struct KeptViewFrame {
    int32_t kept;    // 0: no turn yet
    int32_t fitting; // 1 while the turn fits the chart into the frame
    Rect frame;
    // What the parts placed by the room they find (the fit results) leave
    // of the frame's width and height beyond the chart as the layout sees
    // it: the chart as drawn (its texts kept upright) may take more.
    int32_t spareWidth, spareHeight;
    // How the fit results stood before the first turn (FitResultShape of
    // SceneWork): the turned chart keeps them on that side where the frame
    // holds them there, and never larger.
    FitResultShape fitResults;
    double lengths[kChartAxisCount];
    int32_t originX, originY;
    // The chart as the last turn left it: its drawing's box, axes and origin.
    Rect fitted;
    double fittedLengths[kChartAxisCount];
    int32_t fittedOriginX, fittedOriginY;
};

struct SceneWork {
    // The scene box of the previous preparation; all zero before the first.
    ExtentBox savedExtent;
    // The latest rescales, newest last (the oldest drops out when it is
    // full). A preparation that goes back to the box of the newest one while
    // the view is still as that rescale left it gives back the earlier fields
    // bit for bit and drops the entry: scaling by b/a and then by a/b rounds,
    // so without it a size change and its undo would move the eye.
    static constexpr int32_t kRescalesKept = 8;
    SceneRescale rescales[kRescalesKept];
    int32_t rescaleCount;
    // The frame of the turned views; goes with the view's undo steps.
    KeptViewFrame viewFrame;
    // How the page's room set the chart's fit results last.
    FitResultShape fitResults;
};

// The room of the frame a chart turned in its 3-D view is kept in (drawing
// units, less the spare room), while a turn fits the chart into it or the
// chart stands with the axes that turn left it: the parts the layout places
// by the room they find (the fit results) take their room in it, with the
// chart. false: the chart has no such frame.
// *kept gets how the fit results stood before the first turn.
bool findViewFrameRoom(const Chart* chart, int32_t* width, int32_t* height, FitResultShape* kept);

// The chart's record, made (zeroed) on first use; null when memory ran out.
SceneWork* getSceneWork(Chart* chart);
// The chart's record if it has one, else null.
const SceneWork* findSceneWork(const Chart* chart);
SceneWork* findSceneWork(Chart* chart);
