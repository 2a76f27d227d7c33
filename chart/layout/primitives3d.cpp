// Turning and moving ranges of the output list.
#include "chart/layout/primitives3d.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/rotationmatrix.h"
#include "chart/layout/scene3dview.h"
#include "chart/model/drawingcoord.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

namespace {

// Truncates into the drawing range; false when the value lay beyond it.
bool truncateInRange(double v, int32_t* out) {
    // A value exactly on the limit still counts as inside. The cast drops the fraction towards
    // zero, so 12.9 gives 12 and -12.9 gives -12.
    if (v > kMaxDrawingCoord) {
        *out = kMaxDrawingCoord;
        return false;
    }
    if (v < kMinDrawingCoord) {
        *out = kMinDrawingCoord;
        return false;
    }
    *out = static_cast<int32_t>(v);
    return true;
}

// True for elements that rotatePrimitives3D must leave unturned. Id 10500, for instance, stays
// upright normally but turns with a whole scene, where only 10022 and 10023 can be held back.
bool keepsUpright(int32_t id, bool wholeScene, bool legendUpright) {
    if (wholeScene) return legendUpright && (id == 10022 || id == 10023);
    return id >= 10022 && id <= 30000 && id != 19997 && id != 19998;
}

} // namespace

// A result of 0 means no usable matrix; rotatePrimitives3D then sets the overflow bit and moves
// nothing.
int16_t computeRotationMatrix(const Chart* chart, int32_t matrix[9]) {
    return fillRotationMatrix(chart->view.angles[0], chart->view.angles[1], chart->view.angles[2], matrix);
}

int16_t rotatePoint3D(const int32_t matrix[9], int32_t* x, int32_t* y, int32_t* z) {
    // All three inputs are copied first, since each output depends on all of them and the results
    // overwrite the same variables.
    const double px = *x, py = *y, pz = *z;
    bool inside = true;
    int32_t out[3];
    for (int k = 0; k < 3; ++k) {
        // The point is a row vector, so output k uses column k of the matrix. Entries are fixed
        // point with 16384 as 1.0: x = 100 with an entry of 8192 contributes 50.
        const double v = (px * matrix[k] + py * matrix[3 + k] + pz * matrix[6 + k]) / 16384.0;
        // The call stands before the && so that the remaining coordinates are still computed and
        // limited after one has left the range.
        inside = truncateInRange(v, &out[k]) && inside;
    }
    *x = out[0];
    *y = out[1];
    *z = out[2];
    return inside ? 1 : 0;
}

void rotatePrimitives3D(Chart* chart, int32_t first, int32_t last) {
    const uint32_t templateOptions = chart->templateCurve.options;
    const bool byTemplate = (templateOptions & wholescene::templateBits) != 0;
    // The pie options are consulted only for a pie kind; the template bits apply to every kind.
    const bool wholeScene =
        byTemplate || ((chart->kindFlags & scenekind::pie) && (pieOptions(chart) & wholescene::pieBits));
    const bool legendUpright = byTemplate && (templateOptions & wholescene::keepLegendUpright) != 0;
    const double* angles = chart->view.angles;
    // With all angles zero the points stay untouched, which also avoids any rounding.
    if (angles[0] == 0.0 && angles[1] == 0.0 && angles[2] == 0.0) return;
    int32_t matrix[9];
    // Angles that are not numbers cannot place a point.
    if (!computeRotationMatrix(chart, matrix)) {
        chart->stateFlags |= chartstate::overflow;
        return;
    }
    RecordList* list = chart->primitives;
    if (!list) return;
    // Record numbers start at 1 and last is inclusive, so an empty list gives an empty loop.
    if (last > list->count) last = list->count;
    if (first < 1) first = 1;
    for (int32_t i = first; i <= last; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(list, i));
        if (!p || primitiveKind(p) == primkind::none) continue;
        // The sign of the id is ignored: -10022 is treated like 10022.
        if (keepsUpright(std::abs(static_cast<int32_t>(p->elementId)), wholeScene, legendUpright)) continue;
        ChartPoint* points = primitivePoints(p);
        bool inside = true;
        for (int32_t k = 0; k < p->pointCount; ++k) {
            inside = rotatePoint3D(matrix, &points[k].x, &points[k].y, &points[k].z) && inside;
        }
        // Points are changed in place, so on overflow this primitive and those before it stay
        // turned while later ones keep their old position.
        if (!inside) {
            chart->stateFlags |= chartstate::overflow;
            return;
        }
    }
}

void translatePrimitives3D(Chart* chart, double dx, double dy, double dz, int32_t first, int32_t last) {
    const int32_t mx = toDrawingCoord(chart, dx);
    const int32_t my = toDrawingCoord(chart, dy);
    const int32_t mz = toDrawingCoord(chart, dz);
    // The bit may also stem from an earlier step; in either case no primitive is moved.
    if (chart->stateFlags & chartstate::overflow) return;
    RecordList* list = chart->primitives;
    if (!list) return;
    if (last > list->count) last = list->count;
    if (first < 1) first = 1;
    for (int32_t i = first; i <= last; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(list, i));
        if (!p || primitiveKind(p) == primkind::none) continue;
        ChartPoint* points = primitivePoints(p);
        for (int32_t k = 0; k < p->pointCount; ++k) {
            // Sums beyond the drawing range stay at its edge.
            const auto clampSum = [](int64_t v) {
                return static_cast<int32_t>(v > kMaxDrawingCoord   ? kMaxDrawingCoord
                                            : v < kMinDrawingCoord ? kMinDrawingCoord
                                                                   : v);
            };
            // The sum is formed in 64 bits so that it cannot wrap before it is limited.
            points[k].x = clampSum(static_cast<int64_t>(points[k].x) + mx);
            points[k].y = clampSum(static_cast<int64_t>(points[k].y) + my);
            points[k].z = clampSum(static_cast<int64_t>(points[k].z) + mz);
        }
    }
}

void rotatePrimitivesAbout(Chart* chart, int32_t first, double x, double y, double d) {
    const int32_t n = chart->primitives ? chart->primitives->count : 0;
    // rotatePrimitives3D takes its angles from the chart's view, so the view is borrowed for a
    // quarter turn and must be put back afterwards.
    double savedAngles[3];
    for (int k = 0; k < 3; ++k) savedAngles[k] = chart->view.angles[k];
    const int16_t savedProjection = chart->view.viewFlag;
    // Brings the point (x, y) to the origin, because the rotation always turns about the origin.
    translatePrimitives3D(chart, -x, -y, 0.0, first, n);
    chart->view.angles[0] = 0.0;
    chart->view.angles[1] = 0.0;
    chart->view.angles[2] = -std::numbers::pi / 2;
    chart->view.viewFlag = 0;
    rotatePrimitives3D(chart, first, n);
    for (int k = 0; k < 3; ++k) chart->view.angles[k] = savedAngles[k];
    chart->view.viewFlag = savedProjection;
    // The pivot ends at (y, x + d): for x = 2, y = 3, d = 1 it lands on (3, 3). Elements kept
    // upright skip the turn but take part in both moves.
    translatePrimitives3D(chart, y, x + d, 0.0, first, n);
}
