// The document and group of the elements a chart emits.
#include "chart/3d/emittarget.h"

#include "chart/model/chart.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elementfactory.h"

// The current group is kept in the chart's workWord, so it belongs to one chart and holds until
// the next setEmitGroupNumber.
int16_t getEmitGroupNumber(const Chart* chart) { return static_cast<int16_t>(chart->workWord); }

void setEmitGroupNumber(Chart* chart, int16_t group) { chart->workWord = group; }

QplWindow* getEmitWindow(const Chart* chart) { return static_cast<QplWindow*>(chart->owner); }

GraphDocument* getEmitDocument(const Chart* chart) {
    QplWindow* window = getEmitWindow(chart);
    return window ? graphDocumentOf(window) : nullptr;
}

GraphElement* createChartElement(Chart* chart, uint8_t type, const ElementParams& params, uint8_t flags) {
    // The group number is read at this moment, so it must be set before the call. Without a window
    // the document passed is null.
    GraphElement* element = createGraphObject(getEmitDocument(chart), type, &params, getEmitGroupNumber(chart), flags);
    if (!element) chart->stateFlags |= chartstate::error;
    return element;
}
