// What the rendering tests share: a chart whose output has begun, with a
// Cartesian pair of axes (1 and 4) or a polar pair, and readers of the
// primitives it emitted.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/model/chart.h"

struct RenderChartDeleter {
    void operator()(Chart* chart) const;
};
using RenderChartPtr = std::unique_ptr<Chart, RenderChartDeleter>;

// Axes 1 (X) and 4 (Y), linear, limits 0..10 on 10 cm each from the origin
// (0, 0); the plot box is 0..100000 in both directions. Curve 1 has a line
// style of width 1. Output has begun.
RenderChartPtr makeRenderChart();
// The same with axis 1 a polar angle axis in degrees centred at (5, 5) cm
// and axis 4 its radius axis 0..10 over 5 cm.
RenderChartPtr makePolarChart();

struct EmittedPrimitive {
    uint32_t kind;
    uint16_t drawFlags;
    std::vector<ChartPoint> points;
    int16_t elementId = 0;
    int32_t ownerIndex = 0;
    const LineStyleEntry* attrRecord = nullptr; // the record the primitive borrows
    const FillStyleEntry* attrData = nullptr;
};
std::vector<EmittedPrimitive> emittedPrimitives(const Chart* chart);
// The primitives with a kind (what a picture shows).
std::vector<EmittedPrimitive> drawnPrimitives(const Chart* chart);
// The width of a polygon at height y (between its leftmost and rightmost
// points at that height; 0 when it has none there).
int32_t widthAt(const EmittedPrimitive& p, int32_t y);
