// The 3-D scatter chart: every data row a point in the box of axis 1 (X), a
// vertical value axis and a depth axis. The columns come in sets of one X,
// one value and one depth column; set s is drawn with curve slot s (folded
// into 1..32) under element 21 + s, its error bars under 1021 + s. A point
// carries a marker (sized by a deviation column when asked), a drop line or
// narrow bar to the floor, lines to the side and back walls, error bars, a
// value label and a line to the previous point of its set.
//
// Roles: without Z value columns (layoutMode 0x200) the values are Y on
// axis 4 (Y2 on 5) and the depth is Z on axis 20; with them the values are
// Z on axis 20 (Z2 on 21) and the depth Y on axis 4.
//
// Fields under the names of this code: coordinateMode = Chart::layoutMode;
// calcStatus = stateFlags (0x800 out of memory); kind flag bytes 9 to 11 =
// stateFlags bytes 1 to 3; tableColumnCounter = resultColumn; the two 3-D
// view words = view.workWords. Curve: optionFlags = options (0x100 outlined
// markers and drop bars with markerBars, 0x400 error bars, 0x4000 drop
// lines, 0x8000 markers), optionFlags2 = options5 (0x40 slot drawn, 0x80000
// joined points, 0x400000 sizeFromDeviation, 0x800000 areaProportional,
// 0x1000000 curveToTable), markerSize = styleValue, markerSymbol =
// styleWord, markerBars = shapeWords[2], errorCapWidth = shapeValues[0],
// labelOptions = options3, legendFlags = legendSymbolWord; lines line2 with
// fill2, error bars line3 with fill2, markers line1 with fill1. Axis:
// axisKind = placement, origin z = offset, segmentLength = length,
// dataMinimum/Maximum = values[0], [1], wallThickness = tickSize,
// majorTickLength = tickLength, transform = scaleTransform.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ColumnTypeCounts;

// The renderer of kind bit 0x1000. 1 when drawn, 0 when refused or failed.
int16_t drawScatterChart3D(Chart* chart, ColumnTypeCounts* counts);

// (T(v) - T(minimum)) x factor for the cell of the row and column, T the
// axis's scale transform; the missing value for an empty cell.
double cellAxisOffset(double factor, int32_t row, int32_t column, const ChartAxis* axis, const Chart* chart);
// The height of a value on a value axis: (T(value) - T(minimum)) x factor +
// origin y; the missing value when the axis is not linear and the value or
// the axis minimum is 0 or below.
double valueAxisPosition(const ChartAxis* axis, double factor, double value);
// An error bar from (x, y) up by delta (down when negative), chart units: an
// end beyond the value axis's top or below its origin is cut there and the
// bar drawn without a cap, otherwise with a cap of capWidth.
void drawClippedErrorBar(Chart* chart, const ChartAxis* valueAxis, double x, double y, double z, double capWidth,
                         double delta);
