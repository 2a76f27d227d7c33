// Axis texts of a 3-D chart kept apart on the page.
#include "chart/3d/axistextclearance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "chart/3d/textbox.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/scene3dview.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

namespace {

// Chart::kindFlags of the areas and surfaces in depth and of the meshes.
constexpr uint32_t kSurfaceKinds = 0x04 | 0x08 | 0x1000;
constexpr int32_t kAxisTitleIdBase = 30000, kAxisMajorLabelIdBase = 30600, kAxisMinorLabelIdBase = 30700;
constexpr int32_t kLastTextAxis = 21;
constexpr int32_t kFirstDepthTextAxis = 20;
constexpr int32_t kUprightDepthAxis = 4;
constexpr int kMostClearingSteps = 40; // half heights

struct AxisTextBox {
    ChartPrimitive* primitive;
    int32_t axis;
    int rank; // the lower moves first
    ProjectedTextBox box;
};

// The axis a text belongs to and how readily it moves: the titles first,
// then the depth axis's labels, then the labels of the other axes. The
// depth axis is axis 20 (21), or axis 4 where axis 20 stands upright.
bool readAxisText(int32_t id, bool upright, int32_t* axis, int* rank) {
    for (const int32_t base : {kAxisTitleIdBase, kAxisMajorLabelIdBase, kAxisMinorLabelIdBase}) {
        if (id <= base || id > base + kLastTextAxis) continue;
        *axis = id - base;
        const bool depth = upright ? *axis == kUprightDepthAxis : *axis >= kFirstDepthTextAxis;
        *rank = base == kAxisTitleIdBase ? 0 : (depth ? 1 : 2);
        return true;
    }
    return false;
}

} // namespace

void keepAxisTextsApart(Chart* chart, int32_t n) {
    if (!chart->primitives || !(chart->kindFlags & scenekind::view3D) || (chart->kindFlags & scenekind::pie) ||
        !(chart->kindFlags & kSurfaceKinds))
        return;
    const bool upright = uprightAxisNumber(chart, 0) != 4;
    std::vector<AxisTextBox> texts;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool scene = false;
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || isRecordDeleted(p)) continue;
        const uint32_t kind = primitiveKind(p);
        if (kind != primkind::text) {
            const ChartPoint* pt = primitivePoints(p);
            for (int32_t k = 0, count = drawnPointCount(p); k < count; ++k) {
                minX = scene ? std::min<double>(minX, pt[k].x) : pt[k].x;
                maxX = scene ? std::max<double>(maxX, pt[k].x) : pt[k].x;
                minY = scene ? std::min<double>(minY, pt[k].y) : pt[k].y;
                maxY = scene ? std::max<double>(maxY, pt[k].y) : pt[k].y;
                scene = true;
            }
            continue;
        }
        int32_t axis = 0;
        int rank = 0;
        if (p->pointCount < 4 || p->level < 0 || !readAxisText(std::abs(int32_t{p->elementId}), upright, &axis, &rank))
            continue;
        // A quarter of the text's height kept clear around it: the scene is
        // fitted into its frame afterwards, and the texts keep their size.
        const ProjectedTextBox box = projectedTextBox(chart, p, primitivePoints(p)[4].y / 4.0);
        if (box.maxX > box.minX && box.maxY > box.minY) texts.push_back({p, axis, rank, box});
    }
    if (!scene || texts.size() < 2) return;
    const double middleX = (minX + maxX) / 2, middleY = (minY + maxY) / 2;
    std::stable_sort(texts.begin(), texts.end(),
                     [](const AxisTextBox& a, const AxisTextBox& b) { return a.rank < b.rank; });
    const auto meetsOther = [&](size_t self, const ProjectedTextBox& box, bool anyAxis) {
        for (size_t j = 0; j < texts.size(); ++j)
            if (j != self && (anyAxis || texts[j].axis != texts[self].axis) && textBoxesMeet(box, texts[j].box))
                return true;
        return false;
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        AxisTextBox& t = texts[i];
        if (!meetsOther(i, t.box, false)) continue;
        const double half = t.box.height / 2;
        const double cx = (t.box.minX + t.box.maxX) / 2 - middleX, cy = (t.box.minY + t.box.maxY) / 2 - middleY;
        double bestX = 0, bestY = 0, best = -1;
        // Eight directions across the page, those towards the middle of
        // the scene left out.
        for (int d = 0; d < 8; ++d) {
            const double a = d * 3.14159265358979323846 / 4;
            const double ux = std::cos(a), uy = std::sin(a);
            if (ux * cx + uy * cy < 0) continue;
            for (int step = 1; step <= kMostClearingSteps; ++step) {
                const double dx = ux * step * half, dy = uy * step * half;
                if (best >= 0 && step * half >= best) break;
                // Off every other axis's texts and its own axis's others.
                if (!meetsOther(i, shiftedTextBox(t.box, dx, dy), true)) {
                    best = step * half;
                    bestX = dx;
                    bestY = dy;
                    break;
                }
            }
        }
        if (best < 0) continue;
        const auto dx = static_cast<int32_t>(std::lround(bestX)), dy = static_cast<int32_t>(std::lround(bestY));
        ChartPoint* pt = primitivePoints(t.primitive);
        for (int k = 0; k < 4; ++k) {
            pt[k].x += dx;
            pt[k].y += dy;
        }
        t.box = shiftedTextBox(t.box, dx, dy);
    }
}
