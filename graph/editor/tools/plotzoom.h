// The plot zoom of the zoom tool (its sub-tool 4): a rectangle dragged over
// a chart sets the limits of the chart's axes to the data values at the
// rectangle's edges, as one undo step. And the chart value display: with
// Shift held, a move over a chart shows the data values under the pointer
// in the status field instead of the page position.
#pragma once
#include <cstdint>
#include <string>

#include "framework/base/dynarray.h"
#include "framework/base/rect.h"

struct Chart;
struct GraphDocument;
struct QplMouseEvent;
struct QplWindow;

// One zoomed axis: the limits to put into it and its number (1 to 21).
struct AxisLimits {
    double min;
    double max;
    int16_t axisNumber;
};

// An undo step of the plot zoom: the limits to put into the chart's axes
// when the step is applied (AxisLimits entries, owned).
struct PlotZoomUndo {
    Chart* chart;
    DynArray limits;
};

// What the plot zoom and the value display ask of the chart modules, which
// lie above the graph editor. The chart modules install the table at
// start-up; without it (or with an empty findChartAt) no press or move lies
// over a chart, and every other empty slot answers as its comment says.
struct PlotZoomChartOps {
    // The chart whose parts' bounds hold the page point (of several, the
    // one of the highest group number); null when none.
    Chart* (*findChartAt)(GraphDocument* document, int32_t x, int32_t y);
    // The chart's first flag word (which=1) or its second (which=2). Empty: 0.
    uint32_t (*getChartFlags)(const Chart* chart, int16_t which);
    // 1 when the chart plots against axes 20 and 21. Empty: 0.
    int16_t (*usesAxes20And21)(const Chart* chart);
    // The kind of axis `axisNumber` (1 to 21): 0 not in use, 1 to 21.
    // Empty: 0.
    int16_t (*getAxisKind)(const Chart* chart, int16_t axisNumber);
    // The axis's limits as stored. Empty: both 0.
    void (*getAxisLimits)(const Chart* chart, int16_t axisNumber, double* min, double* max);
    // Stores the axis's limits. Empty: nothing.
    void (*setAxisLimits)(Chart* chart, int16_t axisNumber, double min, double max);
    // A page point in chart centimetres (from the chart's origin, y upward).
    // Empty: 0, 0.
    void (*toChartCoordinates)(const Chart* chart, int32_t x, int32_t y, double* chartX, double* chartY);
    // The axis's value at a chart position: 1 and the value, 0 when the
    // axis cannot convert (no scale). Empty: 0.
    int16_t (*axisValueAtChartPosition)(const Chart* chart, int16_t axisNumber, double chartX, double chartY,
                                        int16_t exchanged, double* value);
    // The axis's extent along its direction in chart centimetres: 1 with its
    // start and start + length, 0 for an axis without one. Empty: 0.
    int16_t (*getAxisExtent)(const Chart* chart, int16_t axisNumber, int16_t exchanged, double* start, double* end);
    // Recalculates and redraws the chart in the window. Empty: nothing.
    void (*updateChart)(QplWindow* view, Chart* chart);
    // For a date axis (bit 0 of its display flag word): 1 and the value as a
    // date and time in the axis's format; 0 for other axes. Empty: 0.
    int16_t (*formatAxisDate)(const Chart* chart, int16_t axisNumber, double value, char* text, int32_t size);
};
// Installs `ops` (kept, not copied); null removes them.
void setPlotZoomChartOps(const PlotZoomChartOps* ops);

// A press (device pixels of the view) with the plot-zoom sub-tool: the
// rectangle is tracked until a button message, Esc or the close request.
void startPlotZoom(GraphDocument* document, int32_t deviceX, int32_t deviceY);
// The view's handler while the rectangle is tracked.
int32_t plotZoomHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
// 1 while a plot-zoom rectangle is tracked.
int16_t isPlotZoomActive();
// Zooms the chart under the centre of the page rectangle (positive size)
// into the rectangle, as one undo step. 1 when limits changed.
int16_t applyPlotZoom(QplWindow* view, const Rect& rect);

// Fills `axes` (AxisLimits, limits as stored) with the chart's zoomable
// axes; 0 when the chart cannot be zoomed or memory ran out (after the
// out-of-memory box).
int16_t collectZoomAxes(const Chart* chart, DynArray* axes);
// Limits the chart coordinates of the lower-left corner `a` and the
// upper-right corner `b` to the extents of the collected axes, each in its
// direction. The coordinates are x, y pairs.
void clampToAxes(const DynArray* axes, const Chart* chart, double a[2], double b[2], int16_t exchanged);
// The undo handler of the plot zoom (mode 0 first run, 1 undo, 2 redo, -1
// release): puts the record's limits into the chart's axes and, for modes 0
// and 1 with undo on, records the limits it replaced as the opposite step.
int16_t plotZoomUndoHandler(QplWindow* view, void* data, int16_t mode);

// The chart value display for a pointer move over the view: 1 when it
// showed the values of a chart, 0 when the caller shows the page position.
int16_t showChartValues(QplWindow* view, const QplMouseEvent* event);
// The text the display shows for a page point, "" when no chart's values
// are shown there (Shift and the button state are the caller's).
std::string formatChartValues(GraphDocument* document, int32_t x, int32_t y);
