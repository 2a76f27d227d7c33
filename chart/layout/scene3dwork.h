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

// The frame that a chart turned in its 3-D view is kept in: the box its
// drawing filled when it was first turned (document units), with the axes'
// lengths (cm) and the origin (drawing units) it had then. Every later turn
// fits the chart into that frame from those axes, not into the drawing the
// turn before left, which may fill a little less of it each time. It holds
// while the chart stands as the last turn left it (its axes' lengths and
// the size of its drawing); a chart moved since takes the frame along.
struct KeptViewFrame {
    int32_t kept; // 0: no turn yet
    Rect frame;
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
};

// The chart's record, made (zeroed) on first use; null when memory ran out.
SceneWork* getSceneWork(Chart* chart);
// The chart's record if it has one, else null.
const SceneWork* findSceneWork(const Chart* chart);
SceneWork* findSceneWork(Chart* chart);
