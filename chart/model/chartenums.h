// The shared enumerations of charts.
#pragma once
#include <cstdint>

#include "framework/base/missingvalue.h" // kMissingValue: an empty cell, compared with ==

// Number of an axis position; axis record i of a chart holds number i + 1.
// 3 is never placed; 6 to 19 are the further Y axes.
enum AxisNumber : int16_t {
    axisBottomX = 1,
    axisTopX = 2,
    axisLeftY = 4,
    axisRightY = 5,
    axisFirstFurtherY = 6,
    axisLastFurtherY = 19,
    axisZ = 20,
    axisZ2 = 21,
};
inline constexpr int kChartAxisCount = 21;

// Chart::kind. 9 is not used; 0 in a chart not yet set up.
enum ChartKind : int16_t {
    chartKindNone = 0,
    chartKindLine = 1,
    chartKindBar = 2,
    chartKindPie = 3,
    chartKindAreaSurface = 4,
    chartKindTable = 5,
    chartKindSpecial = 6,
    chartKindProfile = 7,
    chartKindLine3D = 8,
    chartKindPolar = 10,
    chartKindLine2 = 11,
    chartKindLine3 = 12,
    chartKindFileObject = 13,
};

// Role code of a data column, held as a double in row 0 of a data store.
enum ColumnType : int16_t {
    columnNone = 0,
    columnY = 1,
    columnX = 2,
    columnZ = 3,
    columnYDev = 4,
    columnYDevPlus = 5,
    columnYDevMinus = 6,
    columnXDev = 7,
    columnYRight = 8,
    columnXTop = 9,
    columnZ2 = 10,
    columnYRightDev = 11,
    columnYRightDevPlus = 12,
    columnYRightDevMinus = 13,
    columnXTopDev = 14,
};

// ChartAxis::scaleTransform.
enum ScaleTransform : int16_t {
    scaleLinear = 0,
    scaleLn = 1,
    scaleLog2 = 2,
    scaleLog10 = 3,
    scaleReciprocal = 4,
    scaleDoubleExp = 5,
};
