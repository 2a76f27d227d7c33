// Making charts: a new chart of a kind from the selection of a table window,
// placed in a new graph window or dragged open in an existing one; a change
// of the kind of a chart; and the statistics and histogram of a selection,
// which use a scratch chart to hold the copied data.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct Chart;
struct QplWindow;

// A new chart on its way from the table to its graph window. Owned by
// createChart until the chart is placed or given up.
struct NewChartRequest {
    QplWindow* table;
    QplWindow* graph; // the frame
    Chart* chart;
    int16_t dataSetWord; // from the kind set-up: the copy-name flag of the data copy
};

// The table window's chart commands: sets up a chart of the kind from the
// selection and places it (in a new window at once, or by a rectangle the
// user drags in the window the set-up chose). 1 when the command ran.
int16_t createChart(QplWindow* table, int16_t kind);
// Places the request's chart in the rectangle (document units; width and
// height -1: cancelled) of its graph window, copies the data and computes
// it; releases the request (and the chart unless it was placed).
void placeNewChart(NewChartRequest* request, const Rect& rect);
// Moves a computed chart of the graph window whose drawing stands past an
// edge of the page's printable area as far onto it as the room on the other
// side allows, and computes it again (a chart turned in its 3-D view takes
// another box than before). Nothing changes for a chart on the area. The
// move is no undo step of its own: the caller's step keeps the origin.
void moveChartOntoPage(QplWindow* graph, Chart* chart);
// The box of everything drawn for a computed chart of the graph window (its
// lines' widths included; document units); false when nothing is.
bool measureDrawnChart(QplWindow* graph, Chart* chart, Rect* box);
// Keeps a computed chart of the graph window inside `frame` (document
// units), the box its drawing filled before a change that draws it larger
// or elsewhere (a chart turned in its 3-D view): a drawing larger than the
// frame shortens every axis of the chart by as much, to a third of its
// length at most; the drawing is then centred on the frame and brought onto
// the page (moveChartOntoPage). The chart is computed again after each
// change; no undo step of its own.
void keepChartInFrame(QplWindow* graph, Chart* chart, const Rect& frame);
// The override handler of a graph view while a new chart waits to be placed.
int32_t newChartPlacementHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
// The request waiting in the graph view, or null.
NewChartRequest* pendingNewChart(QplWindow* view);

// When a chart command made the chart and no document holds it yet: forgets
// that and answers 1 (the graph window then adds the chart to its document
// as an undoable step); else 0.
int16_t takeNewChartFlag(Chart* chart);

// Runs the set-up of `kind` on a working copy of the chart; confirmed, the
// chart takes the new kind (with undo: one undo step and a recalculation;
// without: the caller recalculates). A chart that stood whole on the page
// and would reach past it in its new kind is fitted onto it as a new chart
// is, within the same step; one that goes from a flat kind to one in depth,
// or back, is laid out as a new chart of its new kind in the frame its
// drawing filled. 1 / 0; 0 when cancelled with undo on.
int16_t changeChartKind(QplWindow* graph, Chart* chart, int16_t kind);

// The statistics and the histogram of the table window's selection: their
// result window, or null.
QplWindow* showSelectionStatistics(QplWindow* table);
QplWindow* showSelectionHistogram(QplWindow* table);
// Whether the statistics or the histogram can be computed: their slot of
// SelectionStatisticsOps is filled. Until it is, their commands are disabled.
bool offersSelectionStatistics();
bool offersSelectionHistogram();
// The statistics summary text of the selection: its 16-bit result.
int16_t selectionStatisticsText(QplWindow* table);
