// The driver of a chart's emission into graph elements.
#include "chart/3d/chartemission.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "chart/3d/axistextclearance.h"
#include "chart/3d/axislabelrhythm.h"
#include "chart/3d/chartpartemit.h"
#include "chart/3d/charttitles.h"
#include "chart/3d/emittarget.h"
#include "chart/3d/paintingorder.h"
#include "chart/3d/partoffsets.h"
#include "chart/3d/primitiveemit.h"
#include "chart/3d/surfaceorder.h"
#include "chart/3d/titlespread.h"
#include "chart/3d/wallclearance.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/scene3d.h"
#include "chart/layout/scene3dbox.h"
#include "chart/layout/scene3dkinds.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

namespace {

constexpr uint32_t kFramedScene = 0x200; // kindFlags: the whole scene turns, titles around the scene box
constexpr double kLegendObliqueness = 0.2;

bool inRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

ChartPrimitive* primitiveAt(RecordList* list, int32_t i) { return static_cast<ChartPrimitive*>(getRecord(list, i)); }

bool overflowed(const Chart* chart) { return (chart->stateFlags & chartstate::overflow) != 0; }

bool isWholeScene(const Chart* chart) {
    return ((chart->kindFlags & scenekind::pie) && (pieOptions(chart) & wholescene::pieBits)) ||
           (chart->kindFlags & kFramedScene);
}

// The legend and page parts of a chart that is not whole-scene: drawn with
// a fixed oblique offset of 0.2 per unit of depth, never shaded.
bool isUprightPart(int32_t signedId) { return inRange(signedId, 10022, 19996) || inRange(signedId, 22000, 23000); }

// Projects the primitives the filter takes; false on overflow.
template <typename Filter>
bool projectWhere(Chart* chart, int32_t n, Filter takes) {
    for (int32_t i = 1; i <= n; ++i) {
        ChartPrimitive* p = primitiveAt(chart->primitives, i);
        if (!p || primitiveKind(p) == primkind::none || !takes(p)) continue;
        projectPrimitive3D(chart, p);
        if (overflowed(chart)) return false;
    }
    return true;
}

bool projectUprightParts(Chart* chart, int32_t n) {
    ChartView& view = chart->view;
    const int16_t shading = shadingOn(view);
    const int16_t projection = sceneProjection(view);
    const double halfX = halfObliqueX(view), halfY = halfObliqueY(view);
    shadingOn(view) = 0;
    sceneProjection(view) = projectionkind::halfOblique;
    halfObliqueX(view) = halfObliqueY(view) = kLegendObliqueness;
    const bool done = projectWhere(chart, n, [](const ChartPrimitive* p) { return isUprightPart(p->elementId); });
    shadingOn(view) = shading;
    sceneProjection(view) = projection;
    halfObliqueX(view) = halfX;
    halfObliqueY(view) = halfY;
    return done;
}

// Emits every primitive in list order, or in the painting order given
// (paintingorder.h); the emitted records are released in batches of a
// tenth of the list. 0 on a refused element.
int16_t emitInListOrder(Chart* chart, int32_t n, const std::vector<int32_t>& order) {
    RecordList* list = chart->primitives;
    if (!order.empty()) {
        // Another order than the list's: the records are released at the
        // end, so that every index still finds its record.
        std::vector<int32_t> all = order;
        for (int32_t i = static_cast<int32_t>(order.size()) + 1; i <= n; ++i) all.push_back(i);
        for (const int32_t i : all) {
            ChartPrimitive* p = primitiveAt(list, i);
            if (!p || isRecordDeleted(p) || primitiveKind(p) == primkind::none) continue;
            setEmitGroupNumber(chart, static_cast<int16_t>(-p->elementId));
            if (!emitPrimitive(chart, p)) return 0;
            markRecordDeleted(list, p);
        }
        freeDeletedRecords(list);
        return 1;
    }
    const int32_t batch = std::max(n / 10, 1);
    int32_t sinceRelease = 0;
    for (int32_t i = 1; i <= n; ++i) {
        ChartPrimitive* p = primitiveAt(list, i);
        if (!p || isRecordDeleted(p) || primitiveKind(p) == primkind::none) continue;
        setEmitGroupNumber(chart, static_cast<int16_t>(-p->elementId));
        if (!emitPrimitive(chart, p)) return 0;
        markRecordDeleted(list, p);
        if (++sinceRelease == batch) {
            freeDeletedRecords(list);
            sinceRelease = 0;
        }
    }
    return 1;
}

ExtentBox titleFrame(Chart* chart) {
    if ((chart->kindFlags & scenekind::view3D) || (chart->kindFlags & kFramedScene)) return sceneBox(chart);
    ExtentBox frame = chart->textExtent; // the axis items with their labels give the y range
    frame.minX = chart->plotExtent.minX; // the axis lines give the x range
    frame.maxX = chart->plotExtent.maxX;
    return frame;
}

int16_t projectAndEmitPrimitives(Chart* chart, const std::vector<int32_t>& order) {
    RecordList* list = chart->primitives;
    const int32_t n = list ? countRecords(list, 0) : 0;
    PartOffsetSwitches switches{isWholeScene(chart), false};
    if (overflowed(chart)) return 0;
    const bool whole = switches.wholeScene;
    if (!projectWhere(chart, n, [whole](const ChartPrimitive* p) {
            return whole || turnsWithScene(std::abs(int32_t{p->elementId}));
        }))
        return 0;
    if (!switches.wholeScene && !projectUprightParts(chart, n)) return 0;

    ExtentBox& box = sceneBox(chart);
    box.maxX = box.maxY = -kSceneLimit;
    box.minX = box.minY = kSceneLimit;
    if (const uint32_t options = chart->templateCurve.options; options & wholescene::templateBits) {
        switches.wholeScene = true;
        switches.legendUpright = (options & wholescene::keepLegendUpright) != 0;
    }
    applyPartOffsets(chart, switches);
    if (overflowed(chart)) return 0;
    thinCrowdedAxisLabels(chart, n);
    moveLabelsOffWalls(chart, n);
    keepAxisTitlesOffTheirLabels(chart, n);
    spreadCrowdedTitles(chart, n);
    keepAxisTextsApart(chart, n);

    int16_t result = 1;
    const bool pie3D =
        (chart->kindFlags & (scenekind::view3D | scenekind::pie)) == (scenekind::view3D | scenekind::pie);
    if (pie3D)
        result = emitSurfaceGroupsOrdered(chart, n); // the titles and parts follow all the same
    else if (!emitInListOrder(chart, n, order))
        return 0;
    if (!placeChartTitles(chart, titleFrame(chart))) return 0;
    if (!emitRegisteredParts(chart)) return 0;
    return result;
}

} // namespace

int16_t emitChartPrimitives(Chart* chart) {
    prepareScene3D(chart);
    const std::vector<int32_t> order = paintingOrder(chart);
    RecordList* list = chart->primitives;
    if (list) rotatePrimitives3D(chart, 1, countRecords(list, 0));
    return projectAndEmitPrimitives(chart, order);
}

int16_t emitChartOutput(GraphDocument* document, Chart* chart) {
    if (!chart || !document || getEmitDocument(chart) != document) return 0;
    return emitChartPrimitives(chart);
}
