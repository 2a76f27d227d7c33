// What the chart model asks of the chart dialogs, which lie above it: the
// property panels of chart parts, the text edit and 3-D view dialogs, the
// curve operations and the curve data tool, the chart transaction that
// makes a change of one chart one undo step, and the template options
// dialog. The chart dialogs install the table at start-up; a test installs
// a double. Each slot's comment says what an empty slot (or no table) does.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct GraphDocument;
struct QplWindow;

// One undoable change of one chart: the chart and the working copy the
// change is made on (a deep copy when the document keeps undo, else the
// chart itself).
struct ChartTransaction {
    QplWindow* window;
    Chart* chart;
    Chart* working;
    void* dialogData; // the dialogs' own record, or null
};

struct ChartDialogOps {
    // Opens the property panel of the part kind; non-zero when something
    // changed. Empty: nothing changes (0).
    int16_t (*editChartElement)(QplWindow* window, Chart* chart, int16_t elementId, int16_t registryValue,
                                int32_t partKind);
    // Whether editChartElement opens an editor for the part kind of the
    // part (for 0x80 only where a settings page or the kind panel opens):
    // the part's menu entry of that kind is enabled only then. Empty: those
    // entries are disabled.
    bool (*offersChartElement)(QplWindow* window, Chart* chart, int16_t elementId, int16_t registryValue,
                               int32_t partKind);
    // The second panel dispatcher (the area style of all curves). Empty: 0.
    int16_t (*editChartElementAlt)(QplWindow* window, Chart* chart, int16_t elementId, int16_t registryValue,
                                   int32_t partKind);
    // The text edit dialog of a chart part; non-zero when changed. Empty: 0.
    int16_t (*editElementText)(QplWindow* window, Chart* chart, int16_t elementId, int16_t registryValue);
    // The picture a curve or the axis parts 30104..30121 draw in place of
    // their marker: whether the part has one (the part menu offers its
    // removal only then), and its removal as one undo step, the chart
    // recalculated while immediate recalculation is on; non-zero when taken.
    // Empty: no removal is offered.
    bool (*hasPartPicture)(Chart* chart, int16_t elementId, int16_t registryValue);
    int16_t (*removePartPicture)(QplWindow* window, Chart* chart, int16_t elementId, int16_t registryValue);
    // Applies a curve operation (0x0EA100A4 to 0x0EA100B7) to the part's
    // curve. Empty: nothing is applied.
    void (*runCurveOperation)(GraphDocument* document, Chart* chart, int16_t elementId, int32_t command);
    // The 3-D view rotation dialog; non-zero when confirmed. Empty: 0.
    int16_t (*editViewRotation)(QplWindow* window, Chart* chart);
    // Starts the curve data tool on the part's curve; its result. Empty: 0.
    int32_t (*runCurveDataTool)(GraphDocument* document, Chart* chart, int16_t elementId);
    // Begins a change of transaction->chart: sets transaction->working; 1,
    // or 0 when memory ran out (after the dialogs' own report). Empty: 0.
    int16_t (*beginChartChange)(ChartTransaction* transaction);
    // Step 0 commits the working copy as one undo step and recalculates the
    // chart; step -1 drops the working copy. The commit's result. Empty: 0,
    // and the working copy is left to the caller.
    int16_t (*commitChartChange)(ChartTransaction* transaction, int16_t step);
    // The template options: the option word (bits 0 to 6) in and out and
    // the graph window chosen (null: a new one); 1 when confirmed. Empty:
    // cancelled (0).
    int16_t (*templateOptionsDialog)(QplWindow** window, QplWindow* table, int16_t* options);
    // The graph window's chart commands: the title dialog of a title part
    // (20001 to 20003), the chart's lettering dialog, the lettering page of
    // one curve and the property dialog of one curve (0: the template),
    // chosen by the chart's kind. Non-zero when something changed. Empty:
    // nothing changes (0).
    int16_t (*editChartTitle)(QplWindow* window, Chart* chart, int16_t titleId);
    int16_t (*editChartLettering)(QplWindow* window, Chart* chart);
    int16_t (*editCurveLettering)(QplWindow* window, Chart* chart, int16_t curve);
    int16_t (*editCurveProperties)(QplWindow* window, Chart* chart, int16_t curve);
    // Whether editCurveProperties would open something for the chart's
    // curve in the window (a settings page or the kind panel): the chart
    // settings command is enabled only then. Empty: that command is
    // disabled.
    bool (*offersCurveProperties)(QplWindow* window, Chart* chart, int16_t curve);
    // The X range of the table columns of a computed curve: *from, *to and
    // *step come in as proposed and go out as chosen (*from <= *to); *mode
    // comes in non-zero when the values at the data points are offered and
    // goes out 1 when they were chosen (0: at steps from *from to *to);
    // `title` names the curve. 1 when confirmed. Empty: cancelled (0).
    int16_t (*askCurveRange)(Chart* chart, int32_t curve, const ChartAxis* xAxis, const char* title, int16_t* mode,
                             double* from, double* to, double* step);
};
void setChartDialogOps(const ChartDialogOps* ops);
const ChartDialogOps* getChartDialogOps();
// askCurveRange of the installed table; 0 (cancelled) without it.
int16_t askCurveRange(Chart* chart, int32_t curve, const ChartAxis* xAxis, const char* title, int16_t* mode,
                      double* from, double* to, double* step);
