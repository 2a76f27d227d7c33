// The chart kinds that are not drawn by the standard passes of a chart
// computation: each is handed whole to its renderer, which draws the chart
// completely into the output list. The renderers live above the layout and
// reach it through ChartKindOps; dispatchChartKind picks the renderer by
// the chart's kind bits and prepares the curves' text styles and feature
// masks first.
#pragma once
#include <cstdint>

struct Chart;
struct ColumnTypeCounts;

// Every slot returns 1 when the chart was drawn and 0 when it failed. An
// empty slot (or no table): the chart's error bit is set and the chart
// fails, as for a renderer that ran out of memory.
struct ChartKindOps {
    int16_t (*renderTableChart)(void* window, Chart* chart); // kind bit 0x200
    int16_t (*renderMultiColumnChart)(Chart* chart);         // 0x80
    int16_t (*renderXYPairChart)(Chart* chart);              // 0x100
    int16_t (*renderSpecialChart)(Chart* chart);             // 0x20
    int16_t (*renderCircularChart)(Chart* chart);            // 0x40
    // Pie charts (0x02): variant 0 or 1, angle 90 or 35; `split` the
    // second form (angle 35).
    int16_t (*renderPieChart)(Chart* chart, int16_t variant, int16_t angle, int16_t split);
    int16_t (*renderAreaSurfaceChart)(Chart* chart, ColumnTypeCounts* counts); // 0x04, 0x08
    int16_t (*renderMeshChart)(Chart* chart, ColumnTypeCounts* counts);        // 0x1000
    int16_t (*renderFileObjectChart)(Chart* chart);                            // 0x01000000
};
// Installs `ops` (kept, not copied); null takes the empty table.
void setChartKindOps(const ChartKindOps* ops);
// The installed table (the empty one when none is).
const ChartKindOps* getChartKindOps();

// The result of dispatchChartKind when no special kind applies.
inline constexpr int16_t kStandardChartKind = 2;
// The kind bits of a chart that has been computed with a kind of its own.
inline constexpr uint32_t kComputedKindMask = 0x7e1fffe;

// The renderer's result for a chart of a special kind, else
// kStandardChartKind. `window` is handed to the table renderer.
int16_t dispatchChartKind(void* window, Chart* chart, ColumnTypeCounts* counts);
// Whether a chart with these kind bits and subtype is drawn: by the standard
// passes or by a renderer that is installed.
bool rendersChartKind(uint32_t kindFlags, int16_t subtype);
