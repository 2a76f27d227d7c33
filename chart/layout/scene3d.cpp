// Preparing a chart's 3-D scene.
#include "chart/layout/scene3d.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/scene3dbox.h"
#include "chart/layout/scene3dkinds.h"
#include "chart/layout/scene3dprojection.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/scene3dwork.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/drawingcoord.h"
#include "graph/model/recordlist.h"

namespace {

bool measuredInScene(int32_t id) {
    return (id >= 22 && id <= 9999) || (id >= 4 && id <= 19) || id == 19997 || id == 19998 || id > 30200;
}

// The lines of the two vertical axes and of the depth axis.
bool isVerticalOrDepthAxisLine(uint32_t kind, int32_t id) {
    return kind == primkind::line && (id == 1 || id == 2 || id == 20);
}

void measureScene(Chart* chart, ExtentBox* sceneBox, ExtentBox* axisBox) {
    RecordList* list = chart->primitives;
    const int32_t n = list ? countRecords(list, 0) : 0;
    const bool pie = (chart->kindFlags & scenekind::pie) != 0;
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(list, i));
        if (!p) continue;
        const uint32_t kind = primitiveKind(p);
        if (kind == primkind::none) continue;
        const int32_t id = std::abs(static_cast<int32_t>(p->elementId));
        if (pie) {
            if (kind == primkind::polygon && p->pointCount > 5 && id >= 22 && id <= 9999)
                measurePrimitive3D(sceneBox, p);
        } else if (isVerticalOrDepthAxisLine(kind, id)) {
            measurePrimitive3D(axisBox, p);
        } else if (measuredInScene(id)) {
            measurePrimitive3D(sceneBox, p);
        }
        if (chart->stateFlags & chartstate::overflow) return;
    }
}

// A range that nothing widened holds no scene: 0..1. One of 1 or less
// becomes minimum..minimum + 1.
void settleRange(int32_t* minimum, int32_t* maximum) {
    if (isEmptyRange(*minimum, *maximum)) {
        *minimum = 0;
        *maximum = 1;
    } else if (int64_t{*maximum} - *minimum <= 1) {
        *maximum = *minimum + 1;
    }
}

int32_t middleOf(int32_t minimum, int32_t maximum) {
    return static_cast<int32_t>((int64_t{maximum} - minimum) / 2 + minimum);
}

// Moves every point so that the centre is the origin.
void subtractCentre(Chart* chart) {
    RecordList* list = chart->primitives;
    const int32_t n = list ? countRecords(list, 0) : 0;
    const int32_t* centre = sceneCentre(chart);
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(list, i));
        if (!p || primitiveKind(p) == primkind::none) continue;
        ChartPoint* points = primitivePoints(p);
        for (int32_t k = 0; k < p->pointCount; ++k) {
            const int64_t x = int64_t{points[k].x} - centre[0];
            const int64_t y = int64_t{points[k].y} - centre[1];
            if (x > kMaxDrawingCoord || x < kMinDrawingCoord || y > kMaxDrawingCoord || y < kMinDrawingCoord) {
                chart->stateFlags |= chartstate::overflow;
                return;
            }
            points[k].x = static_cast<int32_t>(x);
            points[k].y = static_cast<int32_t>(y);
        }
    }
}

// The size of a range, or 0 when it holds nothing.
double spanOf(int32_t minimum, int32_t maximum) {
    return isEmptyRange(minimum, maximum) ? 0.0 : static_cast<double>(int64_t{maximum} - minimum);
}

// value * now / before, unless a size is 0 (a flat scene) or unknown.
void rescale(double* value, double now, double before) {
    if (now > 0.0 && before > 0.0) *value *= now / before;
}

void rescaleView(ChartView& view, const ExtentBox& s, const ExtentBox& b) {
    const bool central = sceneProjection(view) == projectionkind::central;
    const bool oblique =
        sceneProjection(view) == projectionkind::halfOblique || sceneProjection(view) == projectionkind::oblique;
    if (s.maxX == s.minX || s.maxY == s.minY) return;
    if (b.maxX != s.maxX || b.minX != s.minX) {
        const double ws = spanOf(s.minX, s.maxX), wb = spanOf(b.minX, b.maxX);
        if (central && ws > 0.0 && wb > 0.0) eyeX(view) += (wb - ws) / 2;
        rescale(&lightPosition(view)[0], wb, ws);
        rescale(&secondPoint(view)[0], wb, ws);
    }
    if (central && (b.maxY != s.maxY || b.minY != s.minY))
        rescale(&eyeY(view), spanOf(b.minY, b.maxY), spanOf(s.minY, s.maxY));
    if (oblique && (b.maxZ != s.maxZ || b.minZ != s.minZ))
        rescale(&eyeDistance(view), spanOf(b.minZ, b.maxZ), spanOf(s.minZ, s.maxZ));
}

SceneViewScales viewScalesOf(ChartView& view) {
    return {eyeX(view), eyeY(view), eyeDistance(view), lightPosition(view)[0], secondPoint(view)[0]};
}

void setViewScales(ChartView& view, const SceneViewScales& v) {
    eyeX(view) = v.eyeX;
    eyeY(view) = v.eyeY;
    eyeDistance(view) = v.eyeDistance;
    lightPosition(view)[0] = v.lightX;
    secondPoint(view)[0] = v.secondX;
}

// Bit for bit: a value that differs in its last bit is another value here.
bool sameScales(const SceneViewScales& a, const SceneViewScales& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameBox(const ExtentBox& a, const ExtentBox& b) {
    return a.minX == b.minX && a.minY == b.minY && a.minZ == b.minZ && a.maxX == b.maxX && a.maxY == b.maxY &&
           a.maxZ == b.maxZ;
}

// Measures the scene into the box (which keeps what the layout widened it
// by) and settles its ranges as the preparation uses them.
void settleSceneBox(Chart* chart, ExtentBox* box) {
    ExtentBox axisBox;
    clearExtentBox(&axisBox);
    measureScene(chart, box, &axisBox);
    if (chart->stateFlags & chartstate::overflow) return;
    if (!(chart->kindFlags & scenekind::pie)) {
        // A 3-D line chart (kind 8) carries the switch of axes 20 and 21
        // (0x200) from its panel, where it is greyed: it does not count.
        const int16_t mode = chart->kind == 8 ? static_cast<int16_t>(chart->layoutMode & ~0x200) : chart->layoutMode;
        const bool polarView =
            (chart->kindFlags & scenekind::view3D) && mode == 1 && !(chart->kindFlags & scenekind::noAxisBox);
        if (polarView) {
            if (!isEmptyRange(axisBox.minX, axisBox.maxX)) {
                box->minX = axisBox.minX;
                box->maxX = axisBox.maxX;
            }
            if (!isEmptyRange(axisBox.minZ, axisBox.maxZ)) {
                box->minZ = axisBox.minZ;
                box->maxZ = axisBox.maxZ;
            }
        } else {
            box->maxX = std::max(box->maxX, axisBox.maxX);
            box->minX = std::min(box->minX, axisBox.minX);
        }
    }
    settleRange(&box->minY, &box->maxY);
    settleRange(&box->minX, &box->maxX);
}

// The eye stays in front of the scene's farthest point; an eye below the
// scene moves up to just below the centre's height.
void placeEye(ChartView& view, const ExtentBox& box, const int32_t* centre) {
    const double farthest = -static_cast<double>(box.minZ);
    if (!(eyeDistance(view) > farthest)) eyeDistance(view) = farthest + 10000;
    const int32_t below = static_cast<int32_t>(int64_t{box.minY} - centre[1]);
    if (eyeY(view) < below) eyeY(view) = below / 10000;
}

int32_t clampToDrawing(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, kMinDrawingCoord, kMaxDrawingCoord));
}

// The parts the preparation turns and the emission projects with the scene;
// the legend and the other page parts stay upright.
bool drawnWithScene(int32_t id) {
    const bool upright = id >= 10022 && id <= 30000 && id != 19997 && id != 19998;
    return turnsWithScene(id) && !upright;
}

} // namespace

void adaptViewToExtent(Chart* chart) {
    ChartView& view = chart->view;
    SceneWork* work = findSceneWork(chart);
    const ExtentBox s = work ? work->savedExtent : ExtentBox{};
    const ExtentBox& b = sceneBox(chart);
    const SceneViewScales before = viewScalesOf(view);
    SceneRescale* last = work && work->rescaleCount > 0 ? &work->rescales[work->rescaleCount - 1] : nullptr;
    if (last && sameBox(b, last->from) && sameBox(s, last->to) && sameScales(before, last->after)) {
        setViewScales(view, last->before);
        --work->rescaleCount;
    } else {
        rescaleView(view, s, b);
        const SceneViewScales after = viewScalesOf(view);
        if (work && !sameScales(before, after)) {
            if (work->rescaleCount == SceneWork::kRescalesKept) {
                std::memmove(work->rescales, work->rescales + 1, sizeof work->rescales - sizeof work->rescales[0]);
                --work->rescaleCount;
            }
            work->rescales[work->rescaleCount++] = SceneRescale{s, b, before, after};
        }
    }
    computeObliqueFactors(view);
}

void prepareScene3D(Chart* chart) {
    ChartView& view = chart->view;
    overflowSeen(view) = 0;
    ExtentBox& box = sceneBox(chart);
    settleSceneBox(chart, &box);
    if (chart->stateFlags & chartstate::overflow) return;
    int32_t* centre = sceneCentre(chart);
    centre[0] = middleOf(box.minX, box.maxX);
    centre[1] = middleOf(box.minY, box.maxY);
    centre[2] = 0;
    placeEye(view, box, centre);
    adaptViewToExtent(chart);
    if (SceneWork* work = getSceneWork(chart)) work->savedExtent = box;
    subtractCentre(chart);
}

bool findSceneCentre(Chart* chart, int32_t centre[2]) {
    if (chart->stateFlags & chartstate::overflow) return false;
    ExtentBox box = sceneBox(chart);
    settleSceneBox(chart, &box);
    if (chart->stateFlags & chartstate::overflow) return false;
    centre[0] = middleOf(box.minX, box.maxX);
    centre[1] = middleOf(box.minY, box.maxY);
    return true;
}

bool turnsWithScene(int32_t id) { return id <= 10021 || id == 19997 || id == 19998 || (id >= 30001 && id <= 30722); }

bool measureDrawnScene(Chart* chart, ExtentBox* drawn, ExtentBox* flat) {
    clearExtentBox(drawn);
    clearExtentBox(flat);
    if (chart->stateFlags & chartstate::overflow) return false;
    ExtentBox box = sceneBox(chart);
    settleSceneBox(chart, &box);
    const int32_t centre[2] = {middleOf(box.minX, box.maxX), middleOf(box.minY, box.maxY)};
    // The view as the preparation will adapt it to this box.
    ChartView view = chart->view;
    placeEye(view, box, centre);
    const SceneWork* work = findSceneWork(chart);
    rescaleView(view, work ? work->savedExtent : ExtentBox{}, box);
    computeObliqueFactors(view);
    const double* angles = view.angles;
    const bool turns = angles[0] != 0.0 || angles[1] != 0.0 || angles[2] != 0.0;
    int32_t matrix[9];
    if (turns && !computeRotationMatrix(chart, matrix)) return false;
    RecordList* list = chart->primitives;
    const int32_t n = list ? countRecords(list, 0) : 0;
    for (int32_t i = 1; i <= n; ++i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(list, i));
        if (!p) continue;
        const int32_t count = drawnPointCount(p);
        if (count == 0 || !drawnWithScene(std::abs(static_cast<int32_t>(p->elementId)))) continue;
        // A line without a level is measured by the layout but never drawn
        // (the edge into the depth of an axis laid out from behind, as long
        // as the floor is deep): the parts beside the chart would stand
        // beside it, past the picture.
        if (primitiveKind(p) == primkind::line && p->level < 0) continue;
        const ChartPoint* points = primitivePoints(p);
        for (int32_t k = 0; k < count; ++k) {
            widenExtentBox(flat, points[k]);
            ChartPoint q = points[k];
            q.x = clampToDrawing(int64_t{q.x} - centre[0]);
            q.y = clampToDrawing(int64_t{q.y} - centre[1]);
            if (turns) rotatePoint3D(matrix, &q.x, &q.y, &q.z);
            projectPoint3D(view, &q);
            q.x = clampToDrawing(int64_t{q.x} + centre[0]);
            q.y = clampToDrawing(int64_t{q.y} + centre[1]);
            widenExtentBox(drawn, q);
        }
    }
    return !isEmptyRange(drawn->minX, drawn->maxX) && !isEmptyRange(drawn->minY, drawn->maxY);
}
