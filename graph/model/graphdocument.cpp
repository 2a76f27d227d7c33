// The current tool's selection marks of a graph document.
#include "graph/model/graphdocument.h"

void setSelectionMarkOps(GraphDocument* document, const SelectionMarkOps* ops) { document->selectionMarkHook = ops; }

void drawToolSelectionMarks(GraphDocument* document, intptr_t argument) {
    // Both the table and its slot may be empty; then nothing is drawn.
    const SelectionMarkOps* ops = document->selectionMarkHook;
    if (ops && ops->drawMarks) ops->drawMarks(document, argument);
}

void beginChartComputation(GraphDocument* document) { ++document->chartComputations; }

void endChartComputation(GraphDocument* document) {
    // After two begins, one end leaves 1 and the document still counts as computing. A surplus end
    // stays at 0, so the next begin is still seen.
    if (document->chartComputations > 0) --document->chartComputations;
}

int16_t isComputingCharts(const GraphDocument* document) { return document && document->chartComputations > 0 ? 1 : 0; }
