// The painting order of a 3-D chart's axis items around its data.
#include "chart/3d/paintingorder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/primitives3d.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

namespace {

// How far away a parallel projection's eye stands, in drawing units: past
// every point of the drawing range.
constexpr double kFarEyeDistance = 1e12;

bool withinIds(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

bool isDataPart(int32_t id) { return withinIds(id, 22, 9999); }

// The line (n), title (30000 + n), labels (30600 + n) and ticks (30700 + n)
// of axis n.
bool isAxisItem(int32_t id) {
    return withinIds(id, 1, 21) || withinIds(id, 30001, 30021) || withinIds(id, 30601, 30621) ||
           withinIds(id, 30701, 30721);
}

// The box starts inverted, so the first point sets both bounds. The three axes are always widened
// together, which is why empty() needs to test only the first.
struct DataBox {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool empty() const { return low[0] > high[0]; }
};

const ChartPrimitive* orderedPrimitiveAt(RecordList* list, int32_t i) {
    return static_cast<const ChartPrimitive*>(getRecord(list, i));
}

// Primitives without drawn points must be kept from sideOfData: with no point to refute it, they
// would count as beyond every face of the box.
bool placesSomething(const ChartPrimitive* p) { return p && drawnPointCount(p) > 0; }

double axisCoordinate(const ChartPoint& q, int k) { return k == 0 ? q.x : k == 1 ? q.y : q.z; }

// The eye in the coordinates of the untransformed scene: the eye of a
// central projection, else a point far along the direction the parallel
// projection looks from.
bool sceneEyeOf(Chart* chart, double eye[3]) {
    ChartView& view = chart->view;
    double turned[3];
    switch (sceneProjection(view)) {
        case projectionkind::central:
            turned[0] = eyeX(view);
            turned[1] = eyeY(view);
            turned[2] = eyeDistance(view);
            break;
        case projectionkind::oblique:
            // The three coordinates share one large factor, so the direction (obliqueX, obliqueY,
            // 1) is kept while the eye moves out of reach of the data.
            turned[0] = kFarEyeDistance * obliqueX(view);
            turned[1] = kFarEyeDistance * obliqueY(view);
            turned[2] = kFarEyeDistance;
            break;
        case projectionkind::halfOblique:
            turned[0] = kFarEyeDistance * halfObliqueX(view);
            turned[1] = kFarEyeDistance * halfObliqueY(view);
            turned[2] = kFarEyeDistance;
            break;
        default:
            turned[0] = turned[1] = 0;
            turned[2] = kFarEyeDistance;
            break;
    }
    const double* angles = view.angles;
    if (angles[0] == 0.0 && angles[1] == 0.0 && angles[2] == 0.0) {
        std::copy(turned, turned + 3, eye);
    } else {
        // The matrix is in fixed point with 16384 standing for 1, which the division below takes
        // out again.
        int32_t m[9];
        if (!computeRotationMatrix(chart, m)) return false;
        // The turn is a rotation: its inverse is its transpose.
        for (int k = 0; k < 3; ++k)
            eye[k] = (m[3 * k] * turned[0] + m[3 * k + 1] * turned[1] + m[3 * k + 2] * turned[2]) / 16384.0;
    }
    // A NaN would fail every comparison in sideOfData and so pass for an eye behind each face.
    // Returning false makes paintingOrder keep the list order instead.
    return std::isfinite(eye[0]) && std::isfinite(eye[1]) && std::isfinite(eye[2]);
}

// -1 behind the data, 1 in front of it, 0 neither or both.
int sideOfData(const ChartPrimitive* p, const DataBox& data, const double eye[3]) {
    const ChartPoint* points = primitivePoints(p);
    bool front = false, behind = false;
    for (int k = 0; k < 3; ++k) {
        // Both start true and each point can only clear them, so one point short of the face is
        // enough to rule it out. Points lying exactly on the face still count as beyond it.
        bool below = true, above = true;
        for (int32_t i = 0; i < drawnPointCount(p); ++i) {
            const double v = axisCoordinate(points[i], k);
            below = below && v <= data.low[k];
            above = above && v >= data.high[k];
        }
        if (below) (eye[k] < data.low[k] ? front : behind) = true;
        // With data from 0 to 100 on x and an item wholly at x 120, an eye at x 500 sees that face
        // and the item is in front. An eye at x 50 does not, and the item is behind.
        if (above) (eye[k] > data.high[k] ? front : behind) = true;
    }
    // Equal flags mean that no face separates the item from the data, or that two axes contradict
    // each other. Either way it stays where it is.
    return front == behind ? 0 : (front ? 1 : -1);
}

} // namespace

std::vector<int32_t> paintingOrder(Chart* chart) {
    std::vector<int32_t> order;
    RecordList* list = chart->primitives;
    if (!list || !(chart->kindFlags & scenekind::view3D) || (chart->kindFlags & scenekind::pie)) return order;
    const int32_t n = countRecords(list, 0);
    DataBox data;
    int32_t firstData = 0, lastData = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const ChartPrimitive* p = orderedPrimitiveAt(list, i);
        // The sign of the element id is dropped before the ranges are tested. The id is widened
        // first, so that even the lowest 16-bit value has an absolute value.
        if (!placesSomething(p) || !isDataPart(std::abs(int32_t{p->elementId}))) continue;
        if (!firstData) firstData = i;
        lastData = i;
        const ChartPoint* points = primitivePoints(p);
        for (int32_t k = 0; k < drawnPointCount(p); ++k)
            for (int c = 0; c < 3; ++c) {
                data.low[c] = std::min(data.low[c], axisCoordinate(points[k], c));
                data.high[c] = std::max(data.high[c], axisCoordinate(points[k], c));
            }
    }
    double eye[3];
    if (data.empty() || !sceneEyeOf(chart, eye)) return order;
    // The indices are 1-based like the list, hence the extra slot. An entry of 0 means that the
    // primitive keeps its place, and data parts are never given another value.
    std::vector<int8_t> sides(static_cast<size_t>(n) + 1, 0);
    bool moved = false;
    for (int32_t i = 1; i <= n; ++i) {
        const ChartPrimitive* p = orderedPrimitiveAt(list, i);
        if (!placesSomething(p) || !isAxisItem(std::abs(int32_t{p->elementId}))) continue;
        const int s = sideOfData(p, data, eye);
        // Only an item on the wrong side of the data moves.
        if ((s > 0 && i < lastData) || (s < 0 && i > firstData)) {
            sides[static_cast<size_t>(i)] = static_cast<int8_t>(s);
            moved = true;
        }
    }
    if (!moved) return order;
    order.reserve(static_cast<size_t>(n));
    // In a list of five with data at 2 and 4, item 1 in front and item 5 behind, the order becomes
    // 5, 2, 3, 4, 1. Items behind had an index above firstData and items in front one below
    // lastData, so the two inner loops find each moved item exactly once and keep list order among
    // them.
    for (int32_t i = 1; i <= n; ++i) {
        if (i == firstData)
            for (int32_t j = i + 1; j <= n; ++j)
                if (sides[static_cast<size_t>(j)] < 0) order.push_back(j);
        if (sides[static_cast<size_t>(i)] == 0) order.push_back(i);
        if (i == lastData)
            for (int32_t j = 1; j < i; ++j)
                if (sides[static_cast<size_t>(j)] > 0) order.push_back(j);
    }
    return order;
}
