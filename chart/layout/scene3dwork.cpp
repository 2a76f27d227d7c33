// The scene work record beside a chart.
#include "chart/layout/scene3dwork.h"

#include <algorithm>

#include "chart/model/chart.h"
#include "framework/base/memory.h"

// A failed allocation leaves workPointer2 null, so the next call tries again.
SceneWork* getSceneWork(Chart* chart) {
    if (!chart->workPointer2) chart->workPointer2 = allocMem(sizeof(SceneWork));
    return static_cast<SceneWork*>(chart->workPointer2);
}

const SceneWork* findSceneWork(const Chart* chart) { return static_cast<const SceneWork*>(chart->workPointer2); }

SceneWork* findSceneWork(Chart* chart) { return static_cast<SceneWork*>(chart->workPointer2); }

bool findViewFrameRoom(const Chart* chart, int32_t* width, int32_t* height, FitResultShape* kept) {
    const SceneWork* work = findSceneWork(chart);
    if (!work || !work->viewFrame.kept) return false;
    const KeptViewFrame& f = work->viewFrame;
    // Outside a fit, the frame counts only while every axis length equals exactly what the last
    // turn left. A mismatch returns before an output is written.
    if (!f.fitting)
        for (int i = 0; i < kChartAxisCount; ++i)
            if (chart->axes[i].length != f.fittedLengths[i]) return false;
    *width = std::max(f.frame.w - std::max(f.spareWidth, 0), 0);
    *height = std::max(f.frame.h - std::max(f.spareHeight, 0), 0);
    *kept = f.fitResults;
    // Negative spare room counted as 0; a width of 1000 with 1200 spare gives 0, not a negative
    // room.
    return true;
}
