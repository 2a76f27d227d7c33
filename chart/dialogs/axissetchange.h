// A change of a chart's 21 axes made in a copy of them (`AxisSet`): with
// undo the copy becomes the undo step's snapshot, without it the axes change
// places with the copy's. The axis notebook, the axis format paste and the
// join and removal of axes write their changes this way, so a failed write
// leaves the chart as it was.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"

struct AxisSet;
struct Chart;
struct QplWindow;

// The chart's 21 axes copied for a change (their bytes into *bytes), and
// through *undo whether the graph window keeps undo. Null when memory ran
// out, after the report: with undo the undo-failed message (the window's
// undo list is cleared), without it the memory message; the change is
// then dropped.
AxisSet* copyAxesForChange(QplWindow* window, Chart* chart, int32_t* bytes, bool* undo);

// Takes `set` (made by copyAxisSet over `chart->axes`, `bytes` its size)
// into the chart as one undo step named by `menuText`, or straight in when
// `undo` is false; the set is owned by the change or freed. Answers what
// commitSnapshotChange answers.
int16_t commitAxisSetChange(QplWindow* window, Chart* chart, AxisSet* set, int32_t bytes, bool undo, StringId menuText);
