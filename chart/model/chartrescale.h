// The rescaling of charts when a region of the page is resized: a plan made
// before the elements are transformed takes the selected chart parts out of
// the element transform; the step applied afterwards scales each chart's
// stored geometry, recalculates the charts that need it, selects the parts
// again and records the inverse plan as the undo step.
#pragma once
#include <cstdint>

#include "chart/model/chartpartscale.h"
#include "framework/base/dynarray.h"
#include "framework/base/rect.h"

struct GraphDocument;
struct QplWindow;

// The plan. Owns its entries (RescaleEntry).
struct ChartRescale {
    Rect from;
    Rect to;
    DynArray entries;
    int32_t undoSize; // 60 + 8 per entry: what the plan counts in the undo memory
    int16_t mode;     // the caller's transform mode
    int16_t undoing;  // 1: the inverse of a resize, which takes back the fit of its charts before it scales
};

// Null when `to` has the size of `from`, when no selected, unlocked part of a
// chart's whole, containers, curves or titles is selected, or when memory ran
// out (after the lack-of-memory box). Each planned part is deselected, its
// members too, so that the element transform leaves it to the chart.
ChartRescale* planChartPartRescale(GraphDocument* document, const Rect& from, const Rect& to, int16_t mode);
// Runs the rescale step with mode 0 on the window's document; null does
// nothing.
void applyChartPartRescale(QplWindow* window, ChartRescale* plan);
// Frees the entries and the plan; null is ignored.
void freeChartPartRescale(ChartRescale* plan);
// The rescale step and its undo handler: mode 0 applied first, 1 undo and 2
// redo, -1 releases the plan. 1, or 0 when memory ran out (undo abandoned).
// A resized whole chart whose legend (which keeps its size in a free
// resize) stands past the box the chart's drawing was resized to, the box
// it drew before mapped as its part was, is kept inside that box
// (keepChartInFrame) within the same step; its undo takes the fit back
// before it scales, its redo gives the same fit again.
int16_t runChartRescaleStep(QplWindow* window, void* plan, int16_t mode);
