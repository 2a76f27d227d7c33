// Undo steps that save curves: the change of one curve or of a chart's
// whole curve set (the template, the curve count and all 33 slots), and the
// settings change, which saves chart-level values of a dialog beside them.
//
// Calling order of a dialog: begin; let the user edit; on OK write the items
// into the working curve (workingCurve, and for the whole set the slots of
// workingSlot) and the record's values; commit with mode 0; on Cancel call
// dropCurveChange (dropSettingsChange). Every copy a step needs is made in
// the begin, and a commit only exchanges the working copy with the chart:
// a lack of memory fails the change with the chart as it was. With undo off
// the working curves are the chart's own and nothing is recorded.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"

struct Chart;
struct ChartCurve;
struct CurveSet;
struct QplWindow;

struct CurveChange {
    Chart* chart;
    ChartCurve* target; // the curve in the chart; the template for the whole set
    int16_t wholeSet;
    void* copy;       // ChartCurve*, or CurveSet* for the whole set; null with undo off
    int32_t byteSize; // bytes of the copy
};

// The curve the dialog edits.
ChartCurve* workingCurve(CurveChange* change);
// Slot n (0 to 32) of the working curve set; null for a one-curve change.
ChartCurve* workingSlot(CurveChange* change, int32_t n);

int16_t beginCurveChange(QplWindow* window, CurveChange* change, Chart* chart, ChartCurve* target, int16_t wholeSet);
// Mode 0: the working copy replaces the chart's curves as one undo step
// (menu text: curve settings). 1, or 0 after the undo-failed message. Any
// other mode drops the change (the steps' own undo runs inside).
int16_t commitCurveChange(QplWindow* window, CurveChange* change, int16_t mode);
// Cancel: frees the working copy.
void dropCurveChange(CurveChange* change);

// A settings change: this head, then the dialog's own values up to
// recordSize (the record is copied byte by byte into the undo step).
struct SettingsChange {
    int32_t recordSize;
    // Direction 0 stores fresh copies of the chart's current settings into
    // the record's values, without releasing what they held (0 when memory
    // ran out, the values untouched); direction 1 exchanges the record's
    // values with the chart's (cannot fail). May be null.
    int16_t (*exchange)(SettingsChange* record, Chart* chart, int16_t direction);
    // Frees what the record's values own. May be null.
    void (*release)(SettingsChange* record);
    int16_t hasCurves; // 0: the change saves no curve
    CurveChange curves;
    StringId menuText; // of the undo step; 0: "Curve settings"
};

// Begins the change; the caller has set recordSize, the callbacks and its
// values (the new settings are written into the values before the commit).
// target null: no curve part.
int16_t beginSettingsChange(QplWindow* window, SettingsChange* change, Chart* chart, ChartCurve* target,
                            int16_t wholeSet);
// Mode 0: the chart takes the values and the working curves as one undo
// step; afterwards the caller's record owns nothing. Values and curves the
// chart holds already make no step (the record released, 1). 1, or 0 after
// the undo-failed message (the record's values released).
int16_t commitSettingsChange(QplWindow* window, SettingsChange* change, int16_t mode);
// Whether the record's values and working curves differ from the chart's
// as a graph file keeps them; the chart is left as it was.
bool changesChartSettings(SettingsChange* change);
// Cancel: frees the working copy and the record's values.
void dropSettingsChange(SettingsChange* change);

// One undoable curve-style command (0x0EA100A4 to 0x0EA100B7) on the curve
// of `curveId`; 0 gives the template, and then the template and every one of
// the 33 slots take the command inside the one step. 1, or 0 when the
// change could not begin.
int16_t applyCurveStyleCommand(QplWindow* window, Chart* chart, int16_t curveId, int32_t commandId);
