// Undo steps that save whole charts: the change of a list of charts (the
// links dialog, the data files added to a chart, the chart commands) and
// the change of one chart's kind. Both keep the other state of each chart
// in a deep copy; an undo exchanges chart and copy and pushes the redo step,
// which shares the copies with it until both steps are released.
#pragma once
#include <cstdint>

#include "chart/model/diagramchange.h"

struct Chart;
struct ChartTransaction;

// The undoable diagram change, installed with setDiagramChangeOps. The
// caller edits the charts themselves between begin and commit; with undo
// on the begin copies them first, and the commit records the copies as the
// step (menu text: charts). With undo off nothing is copied or recorded.
extern const DiagramChangeOps kUndoableDiagramChanges;

// The kind change: the begin makes transaction->working a deep copy of the
// chart (the chart itself with undo off); commit step 0 puts the working
// copy in the chart's place and records the chart's former state as one
// step (menu text: chart kind), step -1 drops the working copy. 1, or 0
// after the undo-failed message (the chart untouched by a failed begin).
int16_t beginKindChange(ChartTransaction* transaction);
int16_t commitKindChange(ChartTransaction* transaction, int16_t step);

// Exchanges the saved contents of two chart records, leaving in `live` what
// belongs to the chart in its document rather than to a saved state: the
// window, the work parts of the computation, the output list, the element
// registry, the user symbols and the word list. Allocates nothing.
void exchangeChartContents(Chart* live, Chart* saved);
