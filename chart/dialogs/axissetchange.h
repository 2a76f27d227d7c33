// A change of a chart's 21 axes made in a copy of them (`AxisSet`): with
// undo the copy becomes the undo step's snapshot, without it the axes change
// places with the copy's. The axis notebook and the axis format paste both
// write their changes this way, so a failed write leaves the chart as it was.
#pragma once
#include <cstdint>

struct AxisSet;
struct Chart;
struct QplWindow;

// Takes `set` (made by copyAxisSet over `chart->axes`, `bytes` its size)
// into the chart as one undo step "Axis properties", or straight in when
// `undo` is false; the set is owned by the change or freed. Answers what
// commitSnapshotChange answers.
int16_t commitAxisSetChange(QplWindow* window, Chart* chart, AxisSet* set, int32_t bytes, bool undo);
