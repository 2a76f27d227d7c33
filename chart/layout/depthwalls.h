// The walls of a chart drawn with depth and the grid lines on them: the
// back wall box, the grid lines of an axis pair on the back wall and of the
// depth axis on the floor, an axis laid out for a depth pass, and the
// merge of the axis parts that were set aside into the chart's output.
//
// Fields under the names of this code (chartnames.h): wallThickness =
// ChartAxis::tickSize, drawnObjects = drawnItems, the grid records
// tickSets[0] and [1] (gridFlags = flags, positions = values, gridStyle =
// line, interval = length), wallLineStyle = Chart::plotFrame,
// verticalPartFill = plotFill; the far corners are the layout's work state.
#pragma once
#include <cstdint>

struct AxisTickSet;
struct Chart;
struct ChartAxis;
struct RecordList;

namespace wallside {
constexpr int16_t greatestX = 0x01; // the side wall at the greatest X, not the least
constexpr int16_t nearDepth = 0x02; // the back wall at the near depth, not the far one
} // namespace wallside

namespace depthwall {
constexpr uint32_t wall = 0x10;         // ChartAxis::flags: the axis has a depth wall
constexpr uint32_t noWall = 0x04000000; // ticks and labels point into the depth
constexpr uint32_t drawnIn3D = 0x08000000;
} // namespace depthwall

// The sides of the scene's box that the walls of a 3-D chart take for its
// view (wallside bits): each wall stands on the side of the data away from
// the eye: the side wall of the vertical axis at the greatest X where the
// eye stands on the side of the least X from the middle of the plot and the
// view looks from that side, the back wall at the near depth where both are
// behind `middleDepth` (the middle of the plot's depth, drawing units). The eye of a central
// projection stands at its eye point from the middle, that of a parallel
// one infinitely far. Seen within a few degrees of straight along a wall's
// face (from high above, along an axis), and in a chart with its axes
// exchanged, a wall keeps its place at the least X or the far depth. The
// floor always stays below.
int16_t chooseWallSides(const Chart* chart, double middleDepth);
// 1 when the chart wants walls (state bit 0x02) with a visible outline (a
// wall line of positive width and line type 1): the wall edges then stand
// for the outermost grid lines.
int16_t isWallOutlineVisible(const Chart* chart);
// The back wall box behind the plot of yAxis and xAxis (only when the chart
// wants walls), under identifier 30100 + number; *faceA and *faceB get the
// indices of its two visible faces (0 when nothing was emitted).
void emitBackWall(Chart* chart, int32_t* faceA, int32_t* faceB, double depth, int16_t number, const ChartAxis* yAxis,
                  const ChartAxis* xAxis);
// Grid lines on the back wall from the stored positions of a grid record:
// across at y = origin y + p from x1 to x2 (drawWallGridY), or upright at
// x = origin x + p from y1 to y2 (drawWallGridX), at the z of the axis's far
// corner; every (interval + 1)-th position, with omitEdges none within
// length / 1000 of either end.
void drawWallGridY(Chart* chart, const ChartAxis* yAxis, double x1, double x2, const AxisTickSet& grid,
                   int16_t omitEdges);
void drawWallGridX(Chart* chart, const ChartAxis* xAxis, double y1, double y2, const AxisTickSet& grid,
                   int16_t omitEdges);
// Grid lines of a depth axis on the floor: at depth -q for each (interval +
// 1)-th position q, at the axis's origin height from its far x to its
// origin x.
void drawDepthGrid(Chart* chart, const ChartAxis* axis, const AxisTickSet& grid);
// drawAxis in a depth pass: an axis without wall in a chart with walls
// points its marks and labels into the depth (orientation 90 on the far
// side, -90 on the near side), any other axis orientation 0.
int16_t drawAxisForDepth(Chart* chart, ChartAxis* axis, int16_t number);
// An axis at the front (far-side flag cleared) or at the back edge (set) of
// a chart with depth: its far corner collapsed onto its origin (in x, and
// in y too unless it has a wall), laid out by drawAxisForDepth, the owner
// value reset. The result of drawAxis.
int16_t drawAxisAtFront(Chart* chart, ChartAxis* axis, int16_t number);
int16_t drawAxisAtBack(Chart* chart, ChartAxis* axis, int16_t number);
// An axis of a 3-D chart seen from behind: marked as laid out by the 3-D
// layout (flag 0x08000000), laid out (as a category axis when
// `categoryAxis`), and its texts given mirrored corners (first and second,
// third and fourth exchanged) so that they read correctly from behind. The
// result of the layout.
int16_t mirrorAxisTexts3D(int16_t orientation, ChartAxis* axis, int16_t number, Chart* chart, int16_t categoryAxis);
// For a chart drawn with depth, moves the set-aside parts of axes a and b
// into the chart's output list, without the grid lines of an axis with a
// depth wall, and clears the axes' lists. 1; a chart without depth: 1 and
// nothing changes.
int16_t commitAxisObjects(Chart* chart, int16_t a, int16_t b);

// Puts a new empty output list in place of the chart's and hands the old
// one to *saved: 1, or 0 when no list can be made (the chart's error bit
// set, the output left as it was).
int16_t keepAside(Chart* chart, RecordList** saved);
// Hands what was emitted since keepAside to *kept and puts the saved
// output list back.
void restoreOutput(RecordList** kept, Chart* chart, RecordList* saved);
// The grid lines of an axis pair on the back wall, owned by the wall face
// `owner`: those of the vertical axis across the plot of the horizontal
// one, those of the horizontal axis upright over the height of the vertical
// one, each kind under the axis's grid identifier (10000 + n major, 30500 +
// n minor) when switched on and drawn with a visible line. With `backEdge`
// and any grid of the vertical axis on, the top edge of the wall in the
// vertical axis's line style.
void drawWallGrids(Chart* chart, const ChartAxis* yAxis, int16_t yNumber, const ChartAxis* xAxis, int16_t xNumber,
                   int32_t owner, int16_t backEdge);
// The mirrored copy of an axis of a chart drawn with depth, standing at
// (x, z) on the far side: no title, grid, markers or wall; major and minor
// tick marks and labels only as the axis's mirror bits (0x20000, 0x40000,
// 0x10000) allow. The axis record is given back as it came. The result of
// the layout.
int16_t drawMirrorCopyForDepth(Chart* chart, ChartAxis* axis, int16_t number, double x, double z);
// The axis pair of a chart drawn with depth in painter's order for the
// chart's view: the back wall, the grid lines on it, the axes whose walls
// lie behind the plot, the mirrored copy of the vertical axis, then the
// axes whose walls stand in front of the plot. 1, or 0 when a list could
// not be made or merged (the chart's error bit set).
int16_t drawDepthAxisPair(Chart* chart, ChartAxis* yAxis, int16_t drawY, int16_t yNumber, ChartAxis* xAxis,
                          int16_t drawX, int16_t xNumber, double depth);
// The three axes of a 3-D chart: the floor box when axis 1 or the depth
// axis has a wall; axis 1 in front; the depth axis (mirrored texts when the
// chart is seen from behind; a measuring pass when it is not drawn but its
// grid positions are needed) with its floor grids; the vertical axis and
// axis 1 as the pair of a chart with depth. Roles: vertical axis 4 (5 when
// 4 has no columns) and depth axis 20; with the Z axis upright (layout
// mode 0x200) vertical axis 20 (21) and depth axis 4. Every part of an axis
// carries the axis's own number, the vertical axis's too where it is laid
// out in the place of axis 4 or 5: the parts of the depth axis 4 and of
// the upright axis 20 stay two parts. `columnCounts` by
// axis number (1..21), null for none. Every axis record comes back as it
// was but for what drawAxis keeps. `surface` 1 for a surface over a grid:
// its depth axis runs back from the end of axis 1 where the depth runs
// right on the screen, its title clear of the first depth label. 1, or 0
// when the pair failed.
int16_t drawAxes3D(Chart* chart, const int16_t* columnCounts, int16_t draw, double depth, int16_t surface = 0);
// The number of the axis that the 3-D layout stands upright on the side of
// axis 4 (`side` 0) or axis 5 (`side` 1): 4 or 5, or 20 or 21 where the
// chart switches axes 20 and 21 upright (layout mode 0x200; a 3-D line
// chart, kind 8, carries the switch greyed from its panel and does not
// follow it).
int16_t uprightAxisNumber(const Chart* chart, int16_t side);
