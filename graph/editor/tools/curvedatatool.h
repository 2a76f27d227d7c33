// The curve data tool: the data points of one curve of a chart are copied
// into a new table window and shown as handles on the chart; the user
// selects, drags, stretches, adds and deletes points, and every changed
// point is written back into its table line as values of the curve's axes.
// The chart itself does not change: the table is the result.
#pragma once
#include <cstdint>

struct Chart;
struct CurveDataState;
struct GraphDocument;
struct QplWindow;

// Starts the tool on curve `curve` (1 to 32) of a chart of the document: 1
// when it runs, 0 when it cannot (the chart modules refuse the curve, no
// table window opens, the table cannot be filled).
int16_t startCurveDataTool(GraphDocument* document, Chart* chart, int16_t curve);
// Ends the tool: marks erased, pointer and view handler back, state freed.
// The table window stays open with its values.
void endCurveDataTool(QplWindow* view);
// The view's handler while the tool runs.
int32_t curveDataHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
// The running tool's state, or null.
CurveDataState* activeCurveData();
