// The chart commands of the graph window (137 recalculate, 139 to 151 the
// chart kinds, 153 to 156 the title, lettering and curve dialogs, 158 the
// results table, 165 the linked tables): on the charts with a selected part,
// or on the document's only chart when none is selected.
#pragma once
#include <cstdint>

struct Chart;
struct QplWindow;

// Runs the command on the charts of the view's document. 137: the charts'
// linked tables are read again and the charts recalculated as one undoable
// change (its result; 1 with no chart). Others: 0 when no chart is selected
// and the document does not hold exactly one, else 1; the charts whose
// command changed them are recalculated at once.
// A command that is not a chart command changes nothing.
int32_t runChartCommand(QplWindow* view, int16_t command);
// Whether the command reaches a built operation: 153 to 156 while their
// slot of ChartDialogOps is filled (156 with its query), the others always.
bool offersChartCommand(int16_t command);
// The chart kind a new-chart or kind command makes (0: none).
int16_t chartKindOfCommand(int16_t command);
// Whether the command would do something on the charts it takes in the
// view's document now: 156 when the settings of one of them open a page or
// panel (offersCurveProperties); the others always.
bool chartCommandApplies(QplWindow* view, int16_t command);
// Asks the chart's next computation for a results table: the chart's
// results request and that of the curve (0: the template and curves 1 to
// 32). 1.
int16_t flagChartCurves(QplWindow* window, Chart* chart, int16_t curve);
