// The axis notebook: one modal notebook in which the user sets everything
// about one axis of a chart. It edits a working copy of the axis and, on OK,
// writes its pages into a snapshot of the chart's 21 axes, which becomes one
// undo step of the graph window. The pages live in files of their own
// (axisrangepage, axisscalepage, axismajortickpage, axisminortickpage,
// axisreflinepage, axisticklabelpage, axistitlepage, axissegmentpage) and
// share the record of axisnotebookstate.h.
#pragma once
#include <cstdint>

#include "framework/base/date.h"

struct Chart;
struct ChartAxis;
struct LineStyleEntry;
struct QplForm;
struct QplWindow;
struct AxisNotebook;

// Runs the notebook on the axis of the part id (an axis, its title, tick
// labels or reference lines). 0 when nothing changed (Cancel, an OK that
// changed nothing, an id that is no axis, a form that failed to open, a
// failed write-back), else the answer of the undo step.
int16_t editAxisProperties(QplWindow* window, Chart* chart, int16_t partId);

// The notebook's title for axis n, at most `size` bytes; sets the direction
// flags of the notebook when one is given.
void makeAxisCaption(const ChartAxis* axis, int16_t n, AxisNotebook* notebook, char* text, int size);

// The span from `first` to `second` counted in the unit of the date flags
// (months of 30 days, years of 12 months); `result` unchanged without a unit
// bit. A second value before the first gives a negative span.
void dateSpanInUnits(int16_t dateFlags, DateValue first, DateValue second, double* result);

// Edits one line of an axis with the line dialog (its visible switch
// offered); 1 when confirmed, the line unchanged otherwise.
int16_t editAxisLineStyle(QplWindow* window, LineStyleEntry* line);

// The switches the notebook keeps from one run to the next for the program
// run: stored only after OK, the page after every run.
struct AxisDialogMemory {
    int16_t minorLineLikeMajor;
    int16_t majorLineLikeAxis;
    int16_t minorTickHalf;
    int16_t labelSetShown;
    int16_t secondSetLikeFirst;
    int16_t lastPage;
};
AxisDialogMemory& axisDialogMemory();
// Back to the values of a fresh start.
void resetAxisDialogMemory();

// The running notebook's form and its pages (in notebook order: range,
// scale, major ticks, minor ticks, reference lines, tick labels, title and,
// where offered, segments); null when none runs.
QplForm* getAxisNotebookForm();
QplForm* getAxisNotebookPage(int16_t order);
