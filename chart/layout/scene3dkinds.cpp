// The scene operations of each primitive kind.
#include "chart/layout/scene3dkinds.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/scene3dbox.h"
#include "chart/layout/scene3dprojection.h"
#include "chart/layout/scene3dshading.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/drawingcoord.h"
#include "graph/model/recordlist.h"

namespace {

// The range is cut to the points the primitive really has, so the fixed counts passed by the
// wrappers below are upper limits: a line with a single point measures just that one.
void measurePoints(ExtentBox* box, const ChartPrimitive* p, int32_t first, int32_t count) {
    const ChartPoint* points = primitivePoints(p);
    const int32_t end = std::min(p->pointCount, first + count);
    for (int32_t k = std::max(first, 0); k < end; ++k) widenExtentBox(box, points[k]);
}

void projectPoints(Chart* chart, ChartPrimitive* p, int32_t count) {
    ChartPoint* points = primitivePoints(p);
    const int32_t end = std::min(p->pointCount, count);
    for (int32_t k = 0; k < end; ++k) projectPoint3D(chart->view, &points[k]);
}

// Carries the view's overflow mark over to the chart's state flags. The chart's bit is only set
// here, never cleared, so one overflowing primitive marks the whole chart.
void noteOverflow(Chart* chart) {
    if (overflowSeen(chart->view)) chart->stateFlags |= chartstate::overflow;
}

void measureScene3dkindsLine(ExtentBox* box, const ChartPrimitive* p) { measurePoints(box, p, 0, 2); }
void measureQuad(ExtentBox* box, const ChartPrimitive* p) { measurePoints(box, p, 0, 4); }
// Only the centre counts: a marker's second and third points carry its size, not places in the
// scene.
void measureCentre(ExtentBox* box, const ChartPrimitive* p) { measurePoints(box, p, 0, 1); }
void measureAll(ExtentBox* box, const ChartPrimitive* p) { measurePoints(box, p, 0, p->pointCount); }
// Text does not widen the box, but its table entry still needs a function, because
// measurePrimitive3D calls measure without testing it for null.
void measureNothing(ExtentBox*, const ChartPrimitive*) {}

void projectLine(Chart* chart, ChartPrimitive* p) {
    // A line that belongs to another primitive goes when its owner has been dropped: the low four
    // bits are cleared, the other flags stay, and nothing is projected. This works only if the
    // owner was dropped before the line is reached.
    if (p->ownerIndex > 0 && chart->primitives) {
        const auto* owner = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, p->ownerIndex));
        if (owner && primitiveKind(owner) == primkind::none) {
            p->kindAndFlags &= ~0x0Fu;
            return;
        }
    }
    projectPoints(chart, p, 2);
    noteOverflow(chart);
}

void projectFace(Chart* chart, ChartPrimitive* p, int32_t count) {
    projectPoints(chart, p, count);
    shadePrimitive(chart->view, p);
    noteOverflow(chart);
}

void projectQuad(Chart* chart, ChartPrimitive* p) { projectFace(chart, p, 4); }
// Projects up to five points, one more than measureQuad measures for the same kind.
void projectEllipse(Chart* chart, ChartPrimitive* p) { projectFace(chart, p, 5); }
// A projected text seen from behind (its corners run clockwise on the page)
// that reads from either side turns to the viewer: its two ends swap, so
// that it runs the other way along the same box and reads from the left.
void turnTextToViewer(ChartPrimitive* p) {
    if (!(p->kindAndFlags & kTextReadsFromEitherSide) || p->pointCount < 4) return;
    ChartPoint* c = primitivePoints(p);
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const ChartPoint& a = c[i];
        const ChartPoint& b = c[(i + 1) % 4];
        // Sums twice the signed area, in doubles because products of coordinates can exceed 32
        // bits. Corners (0,0), (10,0), (10,5), (0,5) give +100; the same box run the other way
        // gives -100.
        area += (static_cast<double>(a.x) - b.x) * (static_cast<double>(b.y) + a.y);
    }
    // A text seen edge-on has area 0 and keeps its corners.
    if (area >= 0) return;
    // Corners (10,0), (0,0), (0,5), (10,5) become (0,0), (10,0), (10,5), (0,5): the same box with
    // its area now positive, so a second pass would change nothing.
    std::swap(c[0], c[1]);
    std::swap(c[2], c[3]);
}

void projectText(Chart* chart, ChartPrimitive* p) {
    // Projection has to come first, since the order of the corners on the page tells whether the
    // text is seen from behind.
    projectPoints(chart, p, 4);
    turnTextToViewer(p);
    shadePrimitive(chart->view, p);
    noteOverflow(chart);
}

void projectPolyline(Chart* chart, ChartPrimitive* p) {
    projectPoints(chart, p, p->pointCount);
    // Level -1 leaves out the shading only; the points are projected all the same.
    if (p->level != -1) shadePrimitive(chart->view, p);
    noteOverflow(chart);
}

void projectImage(Chart* chart, ChartPrimitive* p) {
    projectPoints(chart, p, 2);
    noteOverflow(chart);
}

// Takes 64 bits so that the marker's sums reach the clamp before they could overflow a 32-bit
// coordinate.
int32_t clampKindPointToDrawing(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, kMinDrawingCoord, kMaxDrawingCoord));
}

// The marker's size is the larger span of its second and third points in x
// and in z; it is laid out again in x about the projected centre.
void projectMarker(Chart* chart, ChartPrimitive* p) {
    // Only the centre is projected. The second and third points must keep their scene coordinates
    // until the size has been read from them.
    projectPoints(chart, p, 1);
    if (p->pointCount >= 3) {
        ChartPoint* points = primitivePoints(p);
        int64_t s =
            std::max(std::llabs(int64_t{points[1].x} - points[2].x), std::llabs(int64_t{points[1].z} - points[2].z));
        ChartView& view = chart->view;
        const double d = eyeDistance(view);
        if (sceneProjection(view) == projectionkind::central && d != 0.0) {
            // Central projection scales the size by the centre's depth: s = 200, z = 1000 and d =
            // 10000 give 220, so a centre at x = 500 gets ends at 390 and 610.
            const double scaled = static_cast<double>(s) * (points[0].z + d) / d;
            // Bounded before the cast, because converting a double that does not fit into int64_t
            // is undefined.
            s = scaled >= 4e9    ? int64_t{4000000000}
                : scaled <= -4e9 ? int64_t{-4000000000}
                                 : static_cast<int64_t>(scaled);
        }
        // The second point always becomes the one at minus s / 2, whichever side it was on before.
        // The halves are whole numbers, so s = 5 puts the ends 2 away on either side.
        points[1].x = clampKindPointToDrawing(points[0].x - s / 2);
        points[2].x = clampKindPointToDrawing(points[0].x + s / 2);
    }
    noteOverflow(chart);
}

// By kind 0..9.
const SceneKindOps kKindOps[10] = {
    {nullptr, nullptr},                      // 0 dropped
    {measureScene3dkindsLine, projectLine},  // 1 line
    {measureQuad, projectQuad},              // 2 quadrilateral
    {measureCentre, projectMarker},          // 3 marker
    {measureQuad, projectEllipse},           // 4 ellipse: the four axis ends
    {measureAll, projectPolyline},           // 5 polyline
    {nullptr, nullptr},                      // 6
    {measureAll, projectPolyline},           // 7 polygon
    {measureNothing, projectText},           // 8 text
    {measureScene3dkindsLine, projectImage}, // 9 image: the first two points
};

} // namespace

const SceneKindOps* findSceneKindOps(uint32_t kind) {
    // The range test comes first because it guards the table index. Testing project alone is
    // enough: the entries without it, kinds 0 and 6, have no measure either.
    if (kind >= 10 || !kKindOps[kind].project) return nullptr;
    return &kKindOps[kind];
}

void measurePrimitive3D(ExtentBox* box, const ChartPrimitive* primitive) {
    if (const SceneKindOps* ops = findSceneKindOps(primitiveKind(primitive))) ops->measure(box, primitive);
}

// Replaces the points by their projections, so it may run only once for each primitive, and after
// anything that still needs scene coordinates, such as measurePrimitive3D.
void projectPrimitive3D(Chart* chart, ChartPrimitive* primitive) {
    if (const SceneKindOps* ops = findSceneKindOps(primitiveKind(primitive))) ops->project(chart, primitive);
}
