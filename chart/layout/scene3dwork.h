// The scene work record beside a chart: what the 3-D scene keeps from one
// preparation to the next and the chart record has no field for. It hangs
// on the chart's workPointer2, is plain memory released with the chart
// (freeChart) and is not copied with it: a copy starts without one.
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"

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
};

// The chart's record, made (zeroed) on first use; null when memory ran out.
SceneWork* getSceneWork(Chart* chart);
// The chart's record if it has one, else null.
const SceneWork* findSceneWork(const Chart* chart);
SceneWork* findSceneWork(Chart* chart);
