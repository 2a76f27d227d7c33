// The ranges of the axes of a chart before it is drawn: the data range of
// every axis in use (values[0] and values[1]), its limits when it is
// rescaled, and its ticks through autoscaleAxis. Stored values are never
// changed; a range without any value falls back to a unit range.
#pragma once
#include <cstdint>

#include "chart/layout/extraaxes.h"

struct Chart;
struct ChartAxis;
struct ColumnTypeCounts;

// The ranges of every axis in use. rescaleX rescales the bottom and top X
// axes, rescaleY the Y axes and the depth axis; a new axis (placement 0)
// is always rescaled. The chart's state bit 0x04000000 recomputes the data
// ranges and keeps the limits of an axis not rescaled. 1 on success, 0
// when a step failed (after its message).
// Titles are taken from column names through `setTitle` (null leaves them
// alone) when the axis is rescaled or the chart's title bits (0x200,
// 0x02000000) ask for it. With chained or joined axes (state bits
// 0x40000000, 0x08000000) every main axis ranged passes its range on to
// its chain and to the extra axes of its kind (shareAxisRange).
int16_t computeAxisRanges(Chart* chart, const ColumnTypeCounts* counts, int16_t rescaleX, int16_t rescaleY,
                          AxisTitleFromColumn setTitle = nullptr);
// An X axis: type 2 or 9 (X or top X columns), 0 (row numbers), -1 (curve
// numbers), -2 (curve numbers less 2). 1 on success.
int16_t computeXAxisRange(Chart* chart, ChartAxis* axis, int16_t type, const ColumnTypeCounts* counts, int16_t rescale);
// A Y axis: type 1 or 8. 0 after the message on negative values in a stack
// that forbids them.
int16_t computeYAxisRange(Chart* chart, ChartAxis* axis, int16_t type, const ColumnTypeCounts* counts, int16_t rescale);
// A depth axis: type 3 or -1 (curve numbers); no autoscaling. Always 1.
int16_t computeSimpleAxisRange(Chart* chart, ChartAxis* axis, int16_t type, const ColumnTypeCounts* counts,
                               int16_t rescale);
// The value axis of charts whose every column is a value (box charts):
// class 1 takes the columns of types 1, 2 and 3, class 0 the others.
// Leaves room above the data for the sample-size label. The title comes
// from the single right-Y (else Y) column through `setTitle`. Never fails.
int16_t computeCountAxisRange(Chart* chart, ChartAxis* axis, int16_t valueClass, int16_t rescale,
                              AxisTitleFromColumn setTitle = nullptr);
// The data range of every curve drawn on the axis; 0 on failure.
int16_t axisCurvesRange(Chart* chart, ChartAxis* axis, int16_t type);
// Widens the axis's data range by the Y values of one curve; 0 on failure.
int16_t curveValueRange(Chart* chart, int32_t curve, ChartAxis* axis, int16_t type);
// The range over every column of the class; a column without any value is
// reported (0x0EA10018) unless quiet. 1 when any column gave a value.
int16_t dataColumnsRange(const Chart* chart, int16_t valueClass, double* minimum, double* maximum, int16_t quiet);
// The range of the running sums of the stacked curves over the rows. 0
// when a stack that forbids negative values holds one.
int16_t stackedValueRange(int16_t type, const Chart* chart, double* minimum, double* maximum);
// Limits of an axis of whole numbers moved to the halves around them
// (halves going away from zero); equal limits get upper + 1. Nothing
// unless apply.
void snapToHalfUnits(ChartAxis* axis, int16_t apply);
