// The settings page of surface grid curves: the value range and scale of
// the level axis (axis 6), how the grid nodes and the cells are drawn.
#pragma once
#include <cstdint>

#include "chart/dialogs/curvechange.h"
#include "framework/windows/form.h"

struct Chart;
struct QplWindow;

namespace surfacegriditem {
constexpr int16_t ok = 2, cancel = 3, lines = 6, markers = 7, low = 11, high = 12, dataMaximum = 14, dataMinimum = 15,
                  scaleList = 17, scaleLabel = 18, points = 20, areas = 21;
}

// The undoable change: the template's option word and the range and scale
// of axis 6, beside curve 1.
struct SurfaceGridChange {
    SettingsChange head;
    uint32_t curveOptions;
    double tickOrigin;
    double maximum;
    double scaleTransform; // written back truncated
};

// 1 when the chart changed, 0 when cancelled.
int16_t editSurfaceGridSettings(QplWindow* window, Chart* chart);
// The page's callback: the OK check, and the choice of the scale.
int16_t surfaceGridItemChanged(QplForm* form, int16_t item);
int16_t exchangeSurfaceGridValues(SettingsChange* record, Chart* chart, int16_t direction);
int16_t beginSurfaceGridChange(QplWindow* window, SurfaceGridChange* record, Chart* chart, ChartCurve* target);
// The settings-page form of the selector: the chart without curve id.
int16_t editSurfaceGridPage(QplWindow* window, Chart* chart, int16_t curveId);
