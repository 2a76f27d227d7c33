// The ends of bars: a flat bar (rectangle, trapezoid or pyramid) or a 3-D
// block, each with the axis grid lines drawn again across it so that the
// bar does not hide the grid; the test that tells a bar renderer when the
// painter's order of its bars must turn; and the merge of the stacked bar
// segments of a depth chart into the output list, bottom first.
//
// Coordinates are drawing units. Bars are laid out with the categories
// along x and the values along y; a chart with horizontalLayout is turned as
// a whole after drawing. Fields under the names of this code
// (chartnames.h): barShape = ChartCurve::sectionShape, optionFlags =
// options, optionFlags2 = options5; of an axis the major grid is
// tickSets[0] (positions and line), the clip box endPoints[0..5];
// verticalPartFill = Chart::plotFill, horizontalPartFill = secondFill,
// currentLineValue = lineSegmentValue.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ChartCurve;
struct RecordList;
struct ViewProjection;

namespace barshape {
constexpr uint32_t intervalBars = 0x40;            // ChartCurve::options
constexpr uint32_t verticalGridOverBars = 0x40000; // ChartCurve::options5
constexpr uint32_t horizontalGridOverBars = 0x2000000;
constexpr uint32_t barBreakMarks = 0x20000000;
constexpr int16_t trapezoid = 1; // barShape
} // namespace barshape

// A flat bar centred on x from yBase to yBase + height (height signed) at
// depth z: a trapezoid (barShape 1; a triangle for a top width of 0) or a
// rectangle (any other shape, and always for interval bars). With break
// marks on and the axis range cutting the bar (lowerBreak at yBase,
// upperBreak at its end) the bar is an outline with zigzags at the cut ends.
// Then the grid lines of the Y axis (and, for interval bars, of the X axis)
// across the bar, owned by it. The index of the bar's primitive, or 0 when
// nothing was emitted (height 0, a rectangle side of 1 unit or less,
// output suppressed).
int32_t emitBarShape(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t x,
                     int32_t yBase, int32_t z, int32_t bottomWidth, int32_t topWidth, int32_t height,
                     int16_t lowerBreak, int16_t upperBreak);
// A block from left to left + width, yBase to yBase + height and zFront -
// depth to zFront: its left, right, front, back and top faces (no bottom),
// then the grid lines across its side faces, each owned by its face. The
// index of the last face emitted, 0 when none was (height 0).
int32_t emitBarBlock(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis,
                     int32_t left, int32_t yBase, int32_t zFront, int32_t width, int32_t depth, int32_t height);
// 1 when the bar at x (width, depth) of a value axis with clip box
// `axisBox` has its front before its back on the screen the other way from
// the painter's order: the renderer then draws the rest of the bars from the
// far end, with `reverse` set.
int16_t hasDrawingOrderTurned(const Chart* chart, const ViewProjection* view, const int32_t axisBox[6], int32_t x,
                              int32_t width, int32_t depth, int16_t reverse);

// The segments of one category's stacked bars, one slot per curve.
struct BarListSlot {
    RecordList* list; // owned until merged; null when the slot is empty
    int32_t barTop;
    int32_t barBottom;
};
// Appends the slots' lists (1..curveCount) to the chart's output list, the
// lowest bottom first and equal bottoms in curve order, and frees them. 1.
int16_t mergeBarListsByDepth(Chart* chart, BarListSlot* slots, int32_t curveCount);
// Copies the records of `list` to the end of the chart's output list; a
// line that names its owner (index above 0) is moved along with it. 1, or 0
// when memory ran out (the chart's error bit set, the rest not copied).
int16_t appendPrimitiveList(Chart* chart, const RecordList* list);
