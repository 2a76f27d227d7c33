// The scene work record beside a chart.
#include "chart/layout/scene3dwork.h"

#include "chart/model/chart.h"
#include "framework/base/memory.h"

SceneWork* getSceneWork(Chart* chart) {
    if (!chart->workPointer2) chart->workPointer2 = allocMem(sizeof(SceneWork));
    return static_cast<SceneWork*>(chart->workPointer2);
}

const SceneWork* findSceneWork(const Chart* chart) { return static_cast<const SceneWork*>(chart->workPointer2); }

SceneWork* findSceneWork(Chart* chart) { return static_cast<SceneWork*>(chart->workPointer2); }
