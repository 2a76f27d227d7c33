// The charts of a graph document: the document's chart list, the undo step
// of an added chart, and the conversion of a chart's output into elements.
#pragma once
#include <cstdint>

struct Chart;
struct GraphDocument;
struct GraphElement;
struct QplWindow;

// Appends the chart to the document's charts without undo; 0 when the list
// cannot grow.
int16_t addChartToGraph(QplWindow* frame, Chart* chart);
// Appends the chart and, with the document's undo on, records the step
// ("Add chart", 8 bytes of undo memory). 1, or 0 after the undo list was
// abandoned.
int16_t addChartWithUndo(QplWindow* frame, Chart* chart);
// Takes the first entry of that chart out of the document's charts; nothing
// when it is absent.
void removeChartFromGraph(QplWindow* frame, Chart* chart);
// The undo handlers of an added and of a removed chart; each pushes the
// other when its step is undone.
int16_t undoAddChart(QplWindow* view, void* data, int16_t type);
int16_t undoRemoveChart(QplWindow* view, void* data, int16_t type);

// Recomputes the element's bounds and then those of each enclosing group up
// to the top-level element.
void updateBoundsUpward(GraphDocument* document, GraphElement* element);
// Turns the chart's output into elements of the document at `position`
// (1-based; appended when below 1), members of `groupNumber` where they have
// no group of their own. 1, or 0 when nothing could be converted; after a
// failed insertion the new elements are taken out again and the answer is 1.
int16_t insertChartOutput(QplWindow* frame, Chart* chart, int32_t position, int16_t groupNumber);
