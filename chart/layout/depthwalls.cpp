// Walls and wall grids of charts drawn with depth.
#include "chart/layout/depthwalls.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <initializer_list>
#include <vector>

#include "chart/layout/axisrecordguard.h"
#include "chart/layout/axisitems.h"
#include "chart/layout/axisplacement.h"
#include "chart/layout/axislayout.h"
#include "chart/layout/axistitle.h"
#include "chart/layout/categoryaxis.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/gridlines.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/valuelist.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/recordlist.h"
#include "graphics/styleentry.h"

namespace {

constexpr uint32_t kDepthWallsFarSide = 0x02;
constexpr uint32_t kWallsWanted = 0x02; // Chart::stateFlags
constexpr uint32_t kWithDepth = 0x01;   // Chart::kindFlags

int16_t numberOfDepthWalls(const Chart* chart, const ChartAxis* axis) {
    return static_cast<int16_t>(axis - chart->axes + 1);
}

double farZ(const Chart* chart, const ChartAxis* axis) {
    const ChartLayoutWork* work = getLayoutWork(chart);
    const int16_t n = numberOfDepthWalls(chart, axis);
    if (!work || n < 1 || n > kChartAxisCount) return axis->offset;
    return work->farCorner[n - 1][2];
}

// Calls line(p) for every (interval + 1)-th stored position, leaving out
// those at the ends with omitEdges.
template <typename Line>
void forGridPositions(const ChartAxis* axis, const AxisTickSet& grid, bool omitEdges, Line line) {
    const double eps = axis->length / 1000;
    int32_t counter = 1;
    for (int32_t i = 0; i < grid.values.count; ++i) {
        const double p = getValueListItem(&grid.values, i);
        if (omitEdges && (std::fabs(p) <= eps || std::fabs(p - axis->length) <= eps)) continue;
        if (--counter > 0) continue;
        counter += grid.length + 1;
        line(p);
    }
}

} // namespace

int16_t chooseWallSides(const Chart* chart, double middleDepth) {
    if (chart->stateFlags & chartstate::turned) return 0;
    ViewProjection view{};
    setupViewProjection(chart, &view);
    // The eye as the view turns it back into the scene: that of a central
    // projection stands at (eyeX, eyeY, eyeDistance) from the scene's
    // centre (the drawing before placed both: they follow the scene's size
    // only); that of a parallel one infinitely far along the direction it
    // looks from (a point moved along it keeps its place on the page).
    const bool central = view.projection == projectionkind::central;
    double along[3] = {0, 0, 1};
    if (central) {
        along[0] = view.eyeX;
        along[1] = view.eyeY;
        along[2] = view.eyeDistance;
    } else if (view.projection == projectionkind::oblique) {
        along[0] = view.obliqueX;
        along[1] = view.obliqueY;
    } else if (view.projection == projectionkind::halfOblique) {
        along[0] = view.halfObliqueX;
        along[1] = view.halfObliqueY;
    }
    // The turn is a rotation: its inverse is its transpose. The scene's
    // centre, about which the eye of a central projection stands, is taken
    // as the middle of the plot in x and y and the plane of depth 0 (that of
    // the drawing before stood where the chart stood then, and a chart moved
    // into its frame chose anew); the eye's depth is then measured from the
    // middle of the plot's depth.
    double eye[3];
    for (int k = 0; k < 3; ++k) {
        eye[k] = (view.rotationMatrix[k][0] * along[0] + view.rotationMatrix[k][1] * along[1] +
                  view.rotationMatrix[k][2] * along[2]) /
                 16384.0;
        if (central && k == 2) eye[k] -= middleDepth;
    }
    // A wall leaves its place only where the view looks from beyond it as
    // well, and not within a few degrees of along its face (a fifth of the
    // way to it): the eye of a central projection stands above the scene's
    // middle and to its right, which from high above put it behind the
    // back wall in a view from the front; and seen nearly straight down or
    // along a face, the walls stand beside the data, their labelled edges
    // best where they were.
    constexpr double kFromBeyond = 0.2;
    double looksFrom[3];
    for (int k = 0; k < 3; ++k) looksFrom[k] = central ? view.rotationMatrix[k][2] / 16384.0 : eye[k];
    const double length =
        std::sqrt(looksFrom[0] * looksFrom[0] + looksFrom[1] * looksFrom[1] + looksFrom[2] * looksFrom[2]);
    const auto fromBeyond = [&](int k) { return eye[k] < 0 && looksFrom[k] < -kFromBeyond * length; };
    int16_t sides = 0;
    if (fromBeyond(0)) sides |= wallside::greatestX;
    if (fromBeyond(2)) sides |= wallside::nearDepth;
    return sides;
}

int16_t isWallOutlineVisible(const Chart* chart) {
    return (chart->stateFlags & kWallsWanted) && chart->plotFrame.width > 0 &&
                   linebits::lineType(chart->plotFrame.packed) == 1
               ? 1
               : 0;
}

void emitBackWall(Chart* chart, int32_t* faceA, int32_t* faceB, double depth, int16_t number, const ChartAxis* yAxis,
                  const ChartAxis* xAxis) {
    *faceA = *faceB = 0;
    if (!(chart->stateFlags & kWallsWanted)) return;
    if (!(yAxis->flags & depthwall::wall)) registerElement(chart, number, 4, 4, 0x14, 20000);
    setElementId(chart, number, 4);
    setAttributes(chart, &chart->plotFrame, &chart->plotFill);
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, 0x0d);
    // Beyond the plot's depth from the vertical axis; at the near depth the
    // box starts at its outer face, so that its faces keep their turn.
    const double thickness = yAxis->tickSize / 10000.0;
    const ChartLayoutWork* work = getLayoutWork(chart);
    const bool nearDepth = work && (work->wallSides & wallside::nearDepth);
    const double z = farZ(chart, yAxis) + (nearDepth ? thickness : 0.0);
    const int32_t box = emitBoxAt(chart, xAxis->originX - depth, xAxis->originY, z, xAxis->length + 2 * depth,
                                  yAxis->length, -thickness);
    if (box <= 3) return;
    *faceA = box - 3;
    *faceB = box - 1;
}

void drawWallGridY(Chart* chart, const ChartAxis* yAxis, double x1, double x2, const AxisTickSet& grid,
                   int16_t omitEdges) {
    setAttributeRecord(chart, &grid.line);
    const double z = farZ(chart, yAxis);
    forGridPositions(yAxis, grid, omitEdges != 0,
                     [&](double p) { emitLineAt(chart, x1, yAxis->originY + p, z, x2, yAxis->originY + p, z); });
}

void drawWallGridX(Chart* chart, const ChartAxis* xAxis, double y1, double y2, const AxisTickSet& grid,
                   int16_t omitEdges) {
    setAttributeRecord(chart, &grid.line);
    const double z = farZ(chart, xAxis);
    forGridPositions(xAxis, grid, omitEdges != 0,
                     [&](double p) { emitLineAt(chart, xAxis->originX + p, y1, z, xAxis->originX + p, y2, z); });
}

void drawDepthGrid(Chart* chart, const ChartAxis* axis, const AxisTickSet& grid) {
    setAttributeRecord(chart, &grid.line);
    const ChartLayoutWork* work = getLayoutWork(chart);
    const int16_t n = numberOfDepthWalls(chart, axis);
    const double farX = work && n >= 1 && n <= kChartAxisCount ? work->farCorner[n - 1][0] : axis->originX;
    forGridPositions(axis, grid, false,
                     [&](double q) { emitLineAt(chart, farX, axis->originY, -q, axis->originX, axis->originY, -q); });
}

int16_t drawAxisForDepth(Chart* chart, ChartAxis* axis, int16_t number) {
    int16_t orientation = 0;
    if ((chart->stateFlags & kWallsWanted) && (axis->flags & depthwall::noWall))
        orientation = (axis->flags & kDepthWallsFarSide) ? 90 : -90;
    return drawAxis(orientation, axis, number, chart, 1);
}

int16_t commitAxisObjects(Chart* chart, int16_t a, int16_t b) {
    if (!(chart->kindFlags & kWithDepth)) return 1;
    for (const int16_t n : {a, b}) {
        if (n < 1 || n > kChartAxisCount) continue;
        ChartAxis& axis = chart->axes[n - 1];
        if (!axis.drawnItems) continue;
        const bool wall = (axis.flags & depthwall::wall) != 0;
        mergeAxisItems(chart, axis.drawnItems, wall ? static_cast<int16_t>(10000 + n) : int16_t{0},
                       wall ? static_cast<int16_t>(30500 + n) : int16_t{0});
        axis.drawnItems = nullptr;
    }
    return 1;
}

namespace {

int16_t drawAxisAtEdge(Chart* chart, ChartAxis* axis, int16_t number, bool back) {
    if (back)
        axis->flags |= kDepthWallsFarSide;
    else
        axis->flags &= ~kDepthWallsFarSide;
    ChartLayoutWork* work = getLayoutWork(chart);
    if (work && number >= 1 && number <= kChartAxisCount) {
        double* corner = work->farCorner[number - 1];
        corner[0] = axis->originX;
        if (!(axis->flags & depthwall::wall)) corner[1] = axis->originY;
    }
    const int16_t r = drawAxisForDepth(chart, axis, number);
    setLineSegmentValue(chart, 0);
    return r;
}

} // namespace

int16_t drawAxisAtFront(Chart* chart, ChartAxis* axis, int16_t number) {
    return drawAxisAtEdge(chart, axis, number, false);
}

int16_t drawAxisAtBack(Chart* chart, ChartAxis* axis, int16_t number) {
    return drawAxisAtEdge(chart, axis, number, true);
}

int16_t mirrorAxisTexts3D(int16_t orientation, ChartAxis* axis, int16_t number, Chart* chart, int16_t categoryAxis) {
    (void)orientation; // the axis is laid out as an ordinary one and mirrored
    const bool measuring = (chart->stateFlags & chartstate::measuring) != 0;
    const int32_t first = measuring ? 0 : countRecords(chart->primitives, 0) + 1;
    axis->flags |= depthwall::drawnIn3D;
    const int16_t r = categoryAxis ? drawCategoryAxis(chart, axis, number, nullptr, nullptr, 0, 0)
                                   : drawAxis(0, axis, number, chart, 0);
    if (measuring) return r;
    const int32_t last = countRecords(chart->primitives, 0);
    for (int32_t i = first; i <= last; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || primitiveKind(p) != primkind::text) continue;
        ChartPoint* corners = primitivePoints(p);
        std::swap(corners[0], corners[1]);
        std::swap(corners[2], corners[3]);
    }
    return r;
}

int16_t keepAside(Chart* chart, RecordList** saved) {
    RecordList* fresh = newRecordList();
    if (!fresh) {
        chart->stateFlags |= chartstate::error;
        *saved = nullptr;
        return 0;
    }
    *saved = chart->primitives;
    chart->primitives = fresh;
    return 1;
}

void restoreOutput(RecordList** kept, Chart* chart, RecordList* saved) {
    *kept = chart->primitives;
    chart->primitives = saved;
}

namespace {

constexpr uint32_t kDepthWallsMirrored = 0x04;
constexpr uint32_t kMirrorLabels = 0x10000;
constexpr uint32_t kMirrorMajorTicks = 0x20000;
constexpr uint32_t kMirrorMinorTicks = 0x40000;
constexpr uint32_t kNoMajorTicks = 0x01000000;
constexpr uint32_t kNoMinorTicks = 0x02000000;
constexpr uint16_t kGridOn = 0x01;
constexpr int16_t kLabelsOn = 0x02;

bool isGridShown(const AxisTickSet& grid) { return (grid.flags & kGridOn) && grid.line.width > 0; }

// Releases a set-aside list that is not wanted any more.
void discardList(RecordList*& list) {
    if (!list) return;
    for (int32_t i = 1; i <= list->count; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(list, i));
        if (p && primitiveKind(p) == primkind::object && p->object) {
            destroyElement(nullptr, p->object);
            p->object = nullptr;
        }
    }
    freeRecordList(list);
    list = nullptr;
}

// Appends a set-aside list to the output and releases it; false when memory
// ran out on the way.
bool mergeList(Chart* chart, RecordList*& list) {
    RecordList* l = list;
    list = nullptr;
    mergeAxisItems(chart, l, 0, 0);
    return !(chart->stateFlags & chartstate::error);
}

// The painter's test for the wall of a vertical axis, taken in the facing
// view (setupFacingView), where the depth runs the same way on the page
// everywhere in the plot: 1 when the depth recedes towards the axis (to
// the left of a left axis, to the right of one on the far side; in rotated
// output, where the axes lie along x, up or down), so that the viewer sees
// the outer face of its wall and the wall stands in front. Seen straight
// along the depth, the viewer sees no outer face: every wall stands behind.
bool isSideWallInFront(const Chart* chart, const ViewProjection& view, const ChartAxis* yAxis, int32_t depth) {
    int32_t x1 = 0, y1 = 0, z1 = 0;
    int32_t x2 = 0, y2 = 0, z2 = -depth;
    rotateAndProjectPoint(&view, &x1, &y1, &z1);
    rotateAndProjectPoint(&view, &x2, &y2, &z2);
    const bool turned = (chart->stateFlags & chartstate::turned) != 0;
    const bool farSide = (yAxis->flags & kDepthWallsFarSide) != 0;
    // Where the far end of the depth lies from its near end on the page.
    const int64_t recedes = turned ? int64_t{y2} - y1 : int64_t{x2} - x1;
    if (turned) return farSide ? recedes < 0 : recedes > 0;
    return farSide ? recedes > 0 : recedes < 0;
}

// The same test across the other direction of the plot for the floor of a
// horizontal axis (the ceiling for one on the far side): 1 when the floor is
// seen from below.
bool isFloorInFront(const Chart* chart, const ViewProjection& view, const ChartAxis* xAxis, const ChartAxis* yAxis,
                    int32_t depth) {
    const bool turned = (chart->stateFlags & chartstate::turned) != 0;
    const bool top = (xAxis->flags & kDepthWallsFarSide) != 0;
    const int32_t half = toDrawingCoordQuiet(chart, yAxis->length) / 2;
    const int32_t q = top ? half : -half;
    int32_t x1 = turned ? q : 0, y1 = turned ? 0 : q, z1 = 0;
    int32_t x2 = x1, y2 = y1, z2 = -depth;
    rotateAndProjectPoint(&view, &x1, &y1, &z1);
    rotateAndProjectPoint(&view, &x2, &y2, &z2);
    const int32_t front = turned ? x1 : y1;
    const int32_t back = turned ? x2 : y2;
    return top ? back > front : back < front;
}

// Lays out one axis of the pair at its edge into a list of its own.
bool drawAxisAside(Chart* chart, ChartAxis* axis, int16_t number, bool vertical, RecordList*& list) {
    RecordList* saved = nullptr;
    if (!keepAside(chart, &saved)) return false;
    setLineSegmentValue(chart, 0);
    // The grid lines of a horizontal axis run along the floor into the
    // depth: its far corner is taken down to the floor for the layout.
    ChartLayoutWork* work = getLayoutWork(chart);
    double* corner = work && number >= 1 && number <= kChartAxisCount ? work->farCorner[number - 1] : nullptr;
    const bool floor = corner && !vertical;
    const double farY = corner ? corner[1] : 0;
    if (floor) corner[1] = axis->originY;
    if (axis->flags & kDepthWallsFarSide)
        drawAxisAtBack(chart, axis, number);
    else
        drawAxisAtFront(chart, axis, number);
    if (floor) corner[1] = farY;
    restoreOutput(&list, chart, saved);
    return true;
}

} // namespace

void drawWallGrids(Chart* chart, const ChartAxis* yAxis, int16_t yNumber, const ChartAxis* xAxis, int16_t xNumber,
                   int32_t owner, int16_t backEdge) {
    const int16_t omit = isWallOutlineVisible(chart);
    const double x1 = xAxis->originX, x2 = xAxis->originX + xAxis->length;
    const double y1 = yAxis->originY, y2 = yAxis->originY + yAxis->length;
    setLineSegmentValue(chart, owner);
    for (int k = 0; k < 2; ++k) {
        if (!isGridShown(yAxis->tickSets[k])) continue;
        setElementId(chart, yNumber, k == 0 ? 1 : 8);
        drawWallGridY(chart, yAxis, x1, x2, yAxis->tickSets[k], omit);
    }
    const bool anyGrid = (yAxis->tickSets[0].flags & kGridOn) || (yAxis->tickSets[1].flags & kGridOn);
    if (backEdge && anyGrid) {
        setElementId(chart, yNumber, 0);
        setAttributeRecord(chart, &yAxis->axisLine);
        const double z = farZ(chart, yAxis);
        emitLineAt(chart, x1, y2, z, x2, y2, z);
    }
    for (int k = 0; k < 2; ++k) {
        if (!isGridShown(xAxis->tickSets[k])) continue;
        setElementId(chart, xNumber, k == 0 ? 1 : 8);
        drawWallGridX(chart, xAxis, y1, y2, xAxis->tickSets[k], omit);
    }
    setLineSegmentValue(chart, 0);
}

int16_t drawMirrorCopyForDepth(Chart* chart, ChartAxis* axis, int16_t number, double x, double z) {
    const uint32_t flags = axis->flags;
    ChartLayoutWork* work = getLayoutWork(chart);
    double* corner = work && number >= 1 && number <= kChartAxisCount ? work->farCorner[number - 1] : nullptr;
    const AxisRecordGuard guard(axis, corner, axisrecord::switches);

    for (AxisTickSet& set : axis->tickSets) set.flags &= ~kGridOn;
    for (AxisMark& mark : axis->marks) mark.kind = 0;
    axis->titleText = nullptr;
    // On the side of the plot away from the axis's wall: the far side, or
    // the near one where the walls stand at the greatest X.
    const bool besideWall = work && (work->wallSides & wallside::greatestX);
    uint32_t copy = flags & ~(kDepthWallsMirrored | depthwall::wall | kDepthWallsFarSide);
    if (!besideWall) copy |= kDepthWallsFarSide;
    if (!(flags & kMirrorMajorTicks)) copy |= kNoMajorTicks;
    if (!(flags & kMirrorMinorTicks)) copy |= kNoMinorTicks;
    axis->flags = copy;
    if (!(flags & kMirrorLabels)) {
        axis->labels.style.flags &= ~kLabelsOn;
        axis->labels2.style.flags &= ~kLabelsOn;
    }
    axis->originX = x;
    axis->offset = z;
    if (corner) {
        corner[0] = x;
        corner[2] = z;
    }
    const int16_t r = drawAxisForDepth(chart, axis, number);
    setLineSegmentValue(chart, 0);
    return r;
}

// Design decision: the emission order is derived from the painter's test
// (which way the depth runs on the page, across the plot and across the
// floor, in the facing view) instead of tabling the cases of which axes
// are drawn, which walls are turned and which have walls. Each drawn axis
// is laid out into a list of its own first (the wall grids need the tick
// positions the layout stores); the output then gets the back wall, the
// grid lines on it (after the wall, owned by its face), the axes whose
// walls lie behind the plot, the mirrored copy of the vertical axis at the
// back edge, and last the axes whose walls stand in front, so that a part
// facing away is always painted before the parts in front of it.
int16_t drawDepthAxisPair(Chart* chart, ChartAxis* yAxis, int16_t drawY, int16_t yNumber, ChartAxis* xAxis,
                          int16_t drawX, int16_t xNumber, double depth) {
    ViewProjection view{};
    setupFacingView(chart, &view);
    const double extent = std::max(std::fabs(farZ(chart, yAxis) - yAxis->offset), depth);
    const int32_t d = std::max(toDrawingCoord(chart, extent), 1);
    bool yFront = false, xFront = false;
    if (drawY) {
        discardList(yAxis->drawnItems);
        discardList(yAxis->drawnItems2);
        yFront = isSideWallInFront(chart, view, yAxis, d);
    }
    if (drawX) {
        discardList(xAxis->drawnItems);
        discardList(xAxis->drawnItems2);
        xFront = isFloorInFront(chart, view, xAxis, yAxis, d);
    }
    setLineSegmentValue(chart, 0);

    RecordList* yList = nullptr;
    RecordList* xList = nullptr;
    if (drawY && !drawAxisAside(chart, yAxis, yNumber, true, yList)) return 0;
    if (drawX && !drawAxisAside(chart, xAxis, xNumber, false, xList)) {
        discardList(yList);
        return 0;
    }
    // The vertical axis keeps its part until the end of the pair.
    yAxis->drawnItems2 = yList;

    int32_t faceA = 0, faceB = 0;
    const bool mirrored = drawY && (yAxis->flags & kDepthWallsMirrored);
    if (drawY || drawX) {
        emitBackWall(chart, &faceA, &faceB, depth, yNumber, yAxis, xAxis);
        drawWallGrids(chart, yAxis, yNumber, xAxis, xNumber, faceA, !yFront && !mirrored);
    }

    bool ok = true;
    if (drawX && !xFront) ok = mergeList(chart, xList) && ok;
    if (drawY && !yFront) ok = mergeList(chart, yAxis->drawnItems2) && ok;
    if (mirrored) {
        // At the other end of the horizontal axis from the vertical one.
        const ChartLayoutWork* work = getLayoutWork(chart);
        const bool atGreatestX = work && (work->wallSides & wallside::greatestX);
        const double x = atGreatestX ? xAxis->originX - depth : xAxis->originX + xAxis->length + depth;
        const bool nearDepth = work && (work->wallSides & wallside::nearDepth);
        drawMirrorCopyForDepth(chart, yAxis, yNumber, x, farZ(chart, yAxis) + (nearDepth ? depth : -depth));
    }
    if (drawX && xFront) ok = mergeList(chart, xList) && ok;
    discardList(xList);
    if (yAxis->drawnItems2) ok = mergeList(chart, yAxis->drawnItems2) && ok;
    setLineSegmentValue(chart, 0);
    return ok ? 1 : 0;
}

namespace {

constexpr uint32_t kDepthWallsRowCategories = 0x200000; // Chart::layoutFlags
constexpr int16_t kVerticalNumbers[2] = {4, 5};         // the pair's vertical axis
constexpr int16_t kUprightNumbers[2] = {20, 21};        // with the Z axis upright
constexpr int32_t kTitleIdBase = 30000;                 // ChartElementId of an axis title: + the axis number
constexpr int32_t kMajorLabelIdBase = 30600;            // of its major labels
constexpr int32_t kMinorLabelIdBase = 30700;            // of its minor labels

// The fields of an axis that the 3-D layout moves for a while.
struct AxisPlacementSave {
    ChartAxis* axis;
    double* corner;
    uint32_t flags;
    int16_t placement;
    double origin[3];
    double farCorner[3];
    uint16_t grids[2];
    AxisPlacementSave(ChartAxis* a, double* c)
        : axis(a), corner(c), flags(a->flags), placement(a->placement), origin{a->originX, a->originY, a->offset},
          farCorner{c[0], c[1], c[2]}, grids{a->tickSets[0].flags, a->tickSets[1].flags} {}
    void restoreRecord() const {
        axis->flags = (flags & ~kDepthWallsFarSide) | (axis->flags & kDepthWallsFarSide);
        axis->placement = placement;
        axis->originX = origin[0];
        axis->originY = origin[1];
        axis->offset = origin[2];
        axis->tickSets[0].flags = grids[0];
        axis->tickSets[1].flags = grids[1];
    }
};

} // namespace

namespace {

// The depth axis laid out along the floor: nothing of it reaches into the
// depth.
void drawDepthAxisFlat(Chart* chart, ChartAxis* z, int16_t number, double* corner, int16_t pass) {
    const double farZ = corner[2];
    corner[2] = z->offset;
    drawAxis(0, z, number, chart, pass);
    corner[2] = farZ;
}

// The texts emitted from `first` on, read from behind: each turned over
// its first edge (its first and fourth corners), so that it still starts at
// its anchor and stands where it is drawn, reading the other way.
void mirrorTexts(Chart* chart, int32_t first) {
    const int32_t last = countRecords(chart->primitives, 0);
    const auto clampToDrawing = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, kMinDrawingCoord, kMaxDrawingCoord));
    };
    const auto across = [&](const ChartPoint& edge, const ChartPoint& far) {
        ChartPoint q = far;
        q.x = clampToDrawing(2 * int64_t{edge.x} - far.x);
        q.y = clampToDrawing(2 * int64_t{edge.y} - far.y);
        q.z = clampToDrawing(2 * int64_t{edge.z} - far.z);
        return q;
    };
    for (int32_t i = first; i <= last; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || primitiveKind(p) != primkind::text || p->pointCount < 4) continue;
        ChartPoint* corners = primitivePoints(p);
        corners[1] = across(corners[0], corners[1]);
        corners[2] = across(corners[3], corners[2]);
    }
}

// The texts of a depth axis emitted from `first` on: its titles and its
// labels.
struct DepthAxisTexts {
    std::vector<ChartPrimitive*> titles, labels;
};
DepthAxisTexts findDepthAxisTexts(Chart* chart, int16_t number, int32_t first) {
    DepthAxisTexts texts;
    const int32_t last = countRecords(chart->primitives, 0);
    for (int32_t i = first; i <= last; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || primitiveKind(p) != primkind::text || p->pointCount < 4) continue;
        const int32_t id = p->elementId;
        if (id == kTitleIdBase + number)
            texts.titles.push_back(p);
        else if (id == kMajorLabelIdBase + number || id == kMinorLabelIdBase + number)
            texts.labels.push_back(p);
    }
    return texts;
}

// The box a text takes in the view, moved by (`dx`, `dy`, `dz`): its anchor, the
// first corner, seen as the scene draws it, and its width and height, which
// the view leaves alone. The scene is later made smaller to fit its frame,
// and its texts keep their size: the box is taken half as large again, as
// the texts come out beside a scene made two thirds as large.
constexpr int32_t kTextGrowth = 3; // halves
struct ViewBox {
    int32_t x0, y0, x1, y1;
};
ViewBox boxInView(const ViewProjection& view, const ChartPrimitive* text, int32_t dx, int32_t dy, int32_t dz) {
    const ChartPoint* points = primitivePoints(text);
    int32_t x = points[0].x + dx, y = points[0].y + dy, z = points[0].z + dz;
    rotateAndProjectPoint(&view, &x, &y, &z);
    return {x, y, x + points[4].x * kTextGrowth / 2, y + points[4].y * kTextGrowth / 2};
}

// Moves the title of a depth axis emitted from `first` on by steps of a
// quarter of its height along the world direction `along` (of length 1)
// until, as the view shows it, it stands a quarter of its height clear of
// every label of its axis; it stays where it is when eighty of its heights
// are not enough (a view from straight above brings heights together).
// It goes further by `slant` along x: the perspective of the scene slants
// the labels across the page.
void moveTitleOffLabels(Chart* chart, const ViewProjection& view, int16_t number, int32_t first, const double along[3],
                        int32_t slant) {
    const DepthAxisTexts texts = findDepthAxisTexts(chart, number, first);
    if (texts.labels.empty()) return;
    for (ChartPrimitive* title : texts.titles) {
        ChartPoint* points = primitivePoints(title);
        const int32_t quarter = std::max(points[4].y / 4, 1);
        const auto offset = [&](int32_t step, int k) {
            return static_cast<int32_t>(std::lround(step * quarter * along[k]));
        };
        const auto clear = [&](int32_t step) {
            const ViewBox t = boxInView(view, title, offset(step, 0), offset(step, 1), offset(step, 2));
            for (const ChartPrimitive* label : texts.labels) {
                const ViewBox l = boxInView(view, label, 0, 0, 0);
                if (t.x0 < l.x1 + quarter && l.x0 < t.x1 + quarter && t.y0 < l.y1 + quarter && l.y0 < t.y1 + quarter)
                    return false;
            }
            return true;
        };
        constexpr int32_t kMostSteps = 320;
        int32_t step = 0;
        while (step < kMostSteps && !clear(step)) ++step;
        if (step >= kMostSteps) continue;
        for (int32_t k = 0; k < 4; ++k) {
            points[k].x += offset(step, 0) + slant;
            points[k].y += offset(step, 1);
            points[k].z += offset(step, 2);
        }
    }
}

// A surface's depth axis runs back from the end of axis 1, on the side away
// from the value axis, its labels outside the floor: where the depth runs
// to the right on the screen they face the viewer, where it runs to the
// left they are seen from behind and are mirrored to read. They are never
// left out as faces turned away (the floor before them asks for that), so
// that they stay where the depth runs straight up the page too. Where it
// runs more up the page than across, its title, under the middle of the
// labels, would stand on them: it moves out beside them, past the widest.
void drawSurfaceDepthAxis(Chart* chart, const ViewProjection& view, ChartAxis* z, int16_t number, const ChartAxis& x,
                          double* corner, double depth, int16_t pass) {
    const uint16_t drawFlags = chart->drawFlags;
    setDrawFlags(chart, drawflag::clearCull);
    const double originX = z->originX;
    z->originX = x.originX + x.length + depth;
    int32_t nearX = toDrawingCoord(chart, z->originX), nearY = toDrawingCoord(chart, x.originY);
    int32_t nearZ = toDrawingCoord(chart, x.offset);
    int32_t farX = nearX, farY = nearY, farZ = toDrawingCoord(chart, x.offset - z->length);
    rotateAndProjectPoint(&view, &nearX, &nearY, &nearZ);
    rotateAndProjectPoint(&view, &farX, &farY, &farZ);
    const bool measuring = (chart->stateFlags & chartstate::measuring) != 0;
    const int32_t first = measuring ? 0 : countRecords(chart->primitives, 0) + 1;
    if (farX > nearX) {
        drawDepthAxisFlat(chart, z, number, corner, pass);
    } else {
        corner[0] = x.originX;
        z->flags |= depthwall::drawnIn3D;
        drawAxis(0, z, number, chart, pass);
        mirrorTexts(chart, first);
    }
    if (!measuring) {
        if (std::abs(farX - nearX) < std::abs(farY - nearY)) {
            // How far the labels run across the page as the scene draws
            // them, in perspective where it has one.
            ViewProjection drawn{};
            setupViewProjection(chart, &drawn);
            int32_t endX = toDrawingCoord(chart, z->originX), endY = toDrawingCoord(chart, x.originY);
            int32_t endZ = toDrawingCoord(chart, x.offset);
            int32_t backX = endX, backY = endY, backZ = toDrawingCoord(chart, x.offset - z->length);
            rotateAndProjectPoint(&drawn, &endX, &endY, &endZ);
            rotateAndProjectPoint(&drawn, &backX, &backY, &backZ);
            constexpr double kOutwards[3] = {1, 0, 0};
            moveTitleOffLabels(chart, view, number, first, kOutwards, std::abs(backX - endX));
        } else {
            // Straight down the page: the world direction that the view
            // turns into it.
            const double down[3] = {-view.rotationMatrix[0][1] / 16384.0, -view.rotationMatrix[1][1] / 16384.0,
                                    -view.rotationMatrix[2][1] / 16384.0};
            moveTitleOffLabels(chart, view, number, first, down, 0);
        }
    }
    z->originX = originX;
    chart->drawFlags = drawFlags;
}

} // namespace

int16_t uprightAxisNumber(const Chart* chart, int16_t side) {
    const bool upright = (chart->layoutMode & 0x200) && chart->kind != 8;
    return (upright ? kUprightNumbers : kVerticalNumbers)[side ? 1 : 0];
}

int16_t drawAxes3D(Chart* chart, const int16_t* columnCounts, int16_t draw, double depth, int16_t surface) {
    ChartLayoutWork* work = getLayoutWork(chart);
    if (!work) return 1;
    const auto columns = [&](int16_t n) { return columnCounts ? columnCounts[n] : int16_t{0}; };
    // The Z axis stands upright with the switch of axes 20 and 21; a 3-D line
    // chart (kind 8) carries the switch from its panel, where it is greyed,
    // and plots against the left axis all the same.
    const bool upright = uprightAxisNumber(chart, 0) != kVerticalNumbers[0];
    const int16_t* numbers = upright ? kUprightNumbers : kVerticalNumbers;
    const int16_t verticalN = columns(numbers[0]) > 0 ? numbers[0] : numbers[1];
    const int16_t pairNumber = columns(numbers[0]) > 0 ? kVerticalNumbers[0] : kVerticalNumbers[1];
    const int16_t depthN = upright ? int16_t{4} : int16_t{20};
    ChartAxis& x = chart->axes[0];
    ChartAxis& z = chart->axes[depthN - 1];
    ChartAxis& v = chart->axes[verticalN - 1];
    double* xc = work->farCorner[0];
    double* zc = work->farCorner[depthN - 1];
    double* vc = work->farCorner[verticalN - 1];
    const bool category = (chart->layoutFlags & kDepthWallsRowCategories) != 0;

    // The floor under the plot.
    if (draw && ((x.flags & depthwall::wall) || (z.flags & depthwall::wall))) {
        const double thickness = std::max(x.tickSize, z.tickSize) / 10000.0;
        registerElement(chart, 1, 4, 4, 0x214, 20000);
        setElementId(chart, 1, 4);
        setAttributes(chart, &chart->plotFrame, &chart->secondFill);
        setPrimitiveLevel(chart, 255);
        setDrawFlags(chart, 0x0d);
        emitBoxAt(chart, x.originX - depth, x.originY, x.offset, x.length + 2 * depth, -thickness,
                  -(z.length + 2 * depth));
    }

    // Axis 1 in front.
    xc[0] = x.originX - depth;
    xc[1] = x.originY;
    xc[2] = x.offset - (z.length + depth);
    x.flags &= ~kDepthWallsFarSide;
    if (draw) {
        if (category)
            drawCategoryAxis(chart, &x, 1, &v, nullptr, 1, 0);
        else
            drawAxis(0, &x, 1, chart, 1);
    }

    // The depth axis along the floor.
    zc[0] = x.originX;
    zc[1] = x.originY;
    zc[2] = x.offset - (2 * depth + z.length);
    {
        const AxisPlacementSave saved(&z, zc);
        const bool hasGrid = (saved.grids[0] & kGridOn) || (saved.grids[1] & kGridOn);
        z.flags &= ~(depthwall::wall | kDepthWallsFarSide);
        z.tickSets[0].flags &= ~kGridOn;
        z.tickSets[1].flags &= ~kGridOn;
        bool drawn = false;
        const bool countsCurves = (chart->layoutFlags & layoutflag::noZColumns) != 0;
        // A surface with its value axis on the
        // left runs its depth axis back from the end of axis 1 as well where
        // the depth runs to the right on the screen there: from the origin
        // its title, below the depth labels, stood on the first labels of
        // axis 1. In the other views it stays at the origin.
        const bool surfaceAtEnd = surface && verticalN == numbers[0];
        const int16_t pass = surface ? depthpass::surface : int16_t{1};
        // Stacked curves stand in one depth, each on the sum below it: a
        // depth axis that counts them has no place of its own for each, and
        // its labels, crowded together at the end of axis 1 ("1²³"), are
        // left out. So are those of bars side by side, or ranged, in one
        // row of blocks: the axis counted their curves along the short
        // depth of that row, and the one label that found room there, a
        // stray "3" beyond the end of axis 1, named no curve.
        const bool oneDepth =
            countsCurves && ((chart->layoutFlags & layoutflag::stacked) || curvesShareOneDepth(chart));
        const int16_t labelFlags[2] = {z.labels.style.flags, z.labels2.style.flags};
        if (oneDepth) {
            z.labels.style.flags &= ~kLabelsOn;
            z.labels2.style.flags &= ~kLabelsOn;
        }
        if (draw) {
            // The depth axis's line is a part of the chart like the other
            // axes' lines: without it the line stayed a loose element, which
            // the next computation left where it stood (over the blocks of a
            // chart that moved or grew) and added another.
            registerAxisLine(chart, &z, depthN);
            ViewProjection view{};
            setupFacingView(chart, &view);
            const int32_t y0 = toDrawingCoord(chart, x.originY), z0 = toDrawingCoord(chart, x.offset);
            // Seen from behind when the far end of axis 1 shows left of its
            // origin.
            const bool behind = isDepthFlippedOnScreen(chart, &view, toDrawingCoord(chart, x.originX + x.length), y0,
                                                       z0, toDrawingCoord(chart, x.originX), y0, z0) == 0;
            // Seen straight along axis 1, from its end, the depth axis is
            // seen from aside, not from behind.
            const bool alongX =
                behind && isDepthFlippedOnScreen(chart, &view, toDrawingCoord(chart, x.originX), y0, z0,
                                                 toDrawingCoord(chart, x.originX + x.length), y0, z0) == 0;
            if (surfaceAtEnd && (!behind || alongX)) {
                drawSurfaceDepthAxis(chart, view, &z, depthN, x, zc, depth, pass);
            } else if (behind) {
                z.originX = x.originX - depth;
                zc[0] = x.originX + x.length;
                mirrorAxisTexts3D(0, &z, depthN, chart, 0);
                z.originX = saved.origin[0];
            } else if (countsCurves) {
                // A depth axis that counts the curves runs back from the end
                // of axis 1, as it does seen from behind, with its labels
                // outside the floor: from the origin its labels lay over the
                // floor and ran into the first labels of axis 1. Where the
                // depth runs to the left on the screen there, its texts are
                // seen from behind and are mirrored to read.
                z.originX = x.originX + x.length + depth;
                const int32_t end = toDrawingCoord(chart, z.originX);
                const bool leftwards = isDepthFlippedOnScreen(chart, &view, end, y0, z0, end, y0,
                                                              toDrawingCoord(chart, x.offset - z.length)) != 0;
                if (leftwards) {
                    zc[0] = x.originX;
                    mirrorAxisTexts3D(0, &z, depthN, chart, 0);
                } else {
                    drawDepthAxisFlat(chart, &z, depthN, zc, pass);
                }
                z.originX = saved.origin[0];
            } else {
                drawDepthAxisFlat(chart, &z, depthN, zc, pass);
            }
            drawn = true;
        }
        if (!drawn && hasGrid) {
            const uint32_t measuring = chart->stateFlags & chartstate::measuring;
            chart->stateFlags |= chartstate::measuring;
            drawAxis(0, &z, depthN, chart, 1);
            chart->stateFlags = (chart->stateFlags & ~chartstate::measuring) | measuring;
        }
        z.labels.style.flags = labelFlags[0];
        z.labels2.style.flags = labelFlags[1];
        z.tickSets[0].flags = saved.grids[0];
        z.tickSets[1].flags = saved.grids[1];
        zc[0] = x.originX + x.length;
        const int16_t groups[2] = {1, 8};
        for (int k = 0; k < 2; ++k) {
            if (!draw || !isGridShown(z.tickSets[k])) continue;
            registerElement(chart, depthN, groups[k], 4, 0x204, 20000);
            setElementId(chart, depthN, groups[k]);
            drawDepthGrid(chart, &z, z.tickSets[k]);
        }
        saved.restoreRecord();
        zc[0] = x.originX;
    }

    // The vertical axis and axis 1 as the pair of a chart with depth. The
    // walls stand on the sides of the data away from the viewer: seen from
    // beyond the greatest X, the vertical axis with its wall stands there,
    // the picture of the other side's mirrored (its side flag turned for
    // the layout and given back after it, so that the record keeps its
    // meaning).
    const int16_t sides = chooseWallSides(chart, double(toDrawingCoord(chart, x.offset - (z.length + 2 * depth) / 2)));
    const bool atGreatestX = (sides & wallside::greatestX) != 0;
    const bool nearDepth = (sides & wallside::nearDepth) != 0;
    const double farDepth = x.offset - (z.length + 2 * depth);
    const AxisPlacementSave saved(&v, vc);
    v.originX = atGreatestX ? x.originX + x.length : x.originX;
    v.originY = x.originY;
    // Seen from behind, the axis stands at the far depth, the edge of its
    // wall before the eye, and the back wall at the near one.
    v.offset = nearDepth ? farDepth : x.offset;
    if (atGreatestX) v.flags ^= kDepthWallsFarSide;
    vc[0] = v.originX;
    vc[1] = x.originY + v.length;
    vc[2] = nearDepth ? x.offset : farDepth;
    // It stands in the place of axis 4 or 5 and keeps its own number: its
    // parts are its own, not those of the depth axis 4 beside it.
    v.placement = pairNumber;
    work->wallSides = sides;
    const int16_t r = drawDepthAxisPair(chart, &v, draw, verticalN, &x, 0, 1, depth);
    work->wallSides = 0;
    saved.restoreRecord();
    v.flags = (v.flags & ~kDepthWallsFarSide) | (saved.flags & kDepthWallsFarSide);
    return r;
}
