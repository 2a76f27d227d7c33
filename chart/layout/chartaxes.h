// Everything of a chart that belongs to its axes and is drawn before its
// curves: the walls of charts drawn with depth, the plot frames, the axes
// with their ticks, labels and titles, and reference lines.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// The grid of a polar chart, drawn by the polar layout. Empty slot, or no
// table: a polar chart draws no grid and no left Y axis.
struct PolarGridOps {
    // 1 when drawn, 0 when it failed (the chart's error bit set).
    int16_t (*drawPolarGrid)(Chart* chart);
    // The axes of a polar chart drawn without its grid ("Circles and
    // rays" not chosen): the outer circle with the angle axis's ticks and
    // labels and the radius axis, as the grid draws them, without the rays
    // and the circles inside. 1 when drawn, 0 when it failed. An empty
    // slot draws nothing: the chart still spans the circle of its radius.
    int16_t (*drawPolarAxes)(Chart* chart);
};
// Installs `ops` (kept, not copied); null takes the empty table.
void setPolarGridOps(const PolarGridOps* ops);
// The polar grid through the table; 1 without one.
int16_t drawPolarGrid(Chart* chart);
// The axes of a polar chart without its grid through the table; without
// the slot the chart spans the circle of its radius axis (left Y) around
// the angle axis's origin (1).
int16_t drawPolarAxes(Chart* chart);

// 1, or 0 when the Y axes failed (a text that could not be measured, which
// also sets the chart's error bit, or a failure of the 3-D axes).
int16_t drawChartAxes(Chart* chart);
int16_t drawXAxes(Chart* chart);
int16_t drawYAxes(Chart* chart);
// The left wall of rotated output (a box of depth -tickSize / 10000 from
// `from` to `to` along the axis when walls are boxes, else a line along an
// axis without the wall and right-axis flags) and the grid lines of the
// axis's major and minor lists that are on, from `from` to `to`.
void drawYWallAndGrid(Chart* chart, double from, double to, ChartAxis* axis);
// The wall of an axis with flag 0x10 as a box along it, registered as a
// wall element; the number of primitives written (0 without a wall).
int32_t drawAxisWall(Chart* chart, ChartAxis* axis);
// A line across the plot at the position of mark `mark` of `axis` (a value
// within its limits), from the partner axis's origin along its length,
// registered under the partner's number and `group` when it has a line or
// a text. `scale` is cm per transformed unit of the axis.
void drawReferenceLine(Chart* chart, const ChartAxis* partner, const ChartAxis* axis, double scale, int16_t group,
                       int16_t partnerNumber, int16_t mark);
