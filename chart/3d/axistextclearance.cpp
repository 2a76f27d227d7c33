// Axis texts of a 3-D chart kept apart on the page.
#include "chart/3d/axistextclearance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "chart/3d/besideparts.h"
#include "chart/3d/textbox.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/scene3dview.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

namespace {

constexpr int32_t kAxisTitleIdBase = 30000, kAxisMajorLabelIdBase = 30600, kAxisMinorLabelIdBase = 30700;
constexpr int32_t kLastTextAxis = 21;
constexpr int32_t kFirstDepthTextAxis = 20;
constexpr int32_t kUprightDepthAxis = 4;
// How far a text may go, in half its height: two and a half heights keep
// a label beside its tick and a title beside its axis's labels.
constexpr int kMostClearingSteps = 5;
// The titles of the areas, surfaces, 3-D contours and 3-D scatter: as far
// as six heights (their axes have no walls to stand beside; a title goes
// round the labels of another axis that reach into its place).
constexpr int kMostSurfaceTitleSteps = 12;

struct AxisTextBox {
    ChartPrimitive* primitive;
    int32_t id;
    int32_t axis;
    int rank; // the lower moves first
    ProjectedTextBox box;
    // A copy of an earlier text (the same text of the same part, drawn on
    // the same place, as an axis labelled at two edges that meet on the
    // page draws it): it goes where that one goes.
    bool twin = false;
    bool leftOut = false; // no longer drawn
};

bool sameText(const ChartPrimitive* a, const ChartPrimitive* b) {
    return a->level == b->level && std::equal(primitiveText(a), primitiveText(a) + a->level, primitiveText(b));
}

// Moves a text primitive by (dx, dy) on the page.
void shiftText(AxisTextBox& t, int32_t dx, int32_t dy) {
    ChartPoint* pt = primitivePoints(t.primitive);
    for (int k = 0; k < 4; ++k) {
        pt[k].x += dx;
        pt[k].y += dy;
    }
    t.box = shiftedTextBox(t.box, dx, dy);
}

// The axis a text belongs to and how readily it moves: the titles first,
// then the depth axis's labels, then the labels of the other axes. The
// depth axis is axis 20 (21), or axis 4 where axis 20 stands upright.
// Chart::kindFlags of the areas and surfaces in depth, the contours in
// 3-D and the 3-D scatter.
constexpr uint32_t kSurfaceKinds = 0x04 | 0x08 | 0x1000;

// The labels of the vertical axes of the kinds with walls along their axes
// (ribbons, 3-D lines, bars, high-low charts) stand where the walls left
// them (moveLabelsOffWalls: off the walls, as near them as they can): the
// other texts make way for them. The vertical axes are 4 and 5, or 20 and
// 21 stood upright in their place.
bool isVerticalLabel(const Chart* chart, int32_t id) {
    for (const int32_t base : {kAxisMajorLabelIdBase, kAxisMinorLabelIdBase})
        for (const int16_t side : {0, 1})
            if (id == base + uprightAxisNumber(chart, side)) return true;
    return false;
}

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

struct Direction {
    double x, y;
};

// The tick marks of each label part (a label's tick is drawn under the
// label's own identifier): their ends on the page.
struct TickMark {
    int32_t id;
    double x0, y0, x1, y1;
};

// The way a label stands off its axis: from the far end of its nearest
// tick mark to the end nearer the label, the tick's own direction on the
// page, whichever side of the axis the ticks point to. Without a tick (a
// title, an axis drawn without marks): away from the middle of the scene.
Direction outwardOf(const AxisTextBox& t, const std::vector<TickMark>& ticks, double middleX, double middleY) {
    const double cx = (t.box.minX + t.box.maxX) / 2, cy = (t.box.minY + t.box.maxY) / 2;
    double best = -1;
    Direction way{cx - middleX, cy - middleY};
    for (const TickMark& m : ticks) {
        if (m.id != t.id) continue;
        const double d0 = std::hypot(m.x0 - cx, m.y0 - cy), d1 = std::hypot(m.x1 - cx, m.y1 - cy);
        const double nearest = std::min(d0, d1);
        if (best >= 0 && nearest >= best) continue;
        const double dx = d0 < d1 ? m.x0 - m.x1 : m.x1 - m.x0, dy = d0 < d1 ? m.y0 - m.y1 : m.y1 - m.y0;
        if (std::hypot(dx, dy) < 1) continue;
        best = nearest;
        way = {dx, dy};
    }
    const double length = std::hypot(way.x, way.y);
    return length > 0 ? Direction{way.x / length, way.y / length} : Direction{0, 1};
}

} // namespace

void keepAxisTextsApart(Chart* chart, int32_t n) {
    if (!chart->primitives || !(chart->kindFlags & scenekind::view3D) || (chart->kindFlags & scenekind::pie)) return;
    const bool surfaces = (chart->kindFlags & kSurfaceKinds) != 0;
    const bool upright = uprightAxisNumber(chart, 0) != 4;
    std::vector<AxisTextBox> texts;
    std::vector<TickMark> ticks;
    std::vector<ProjectedTextBox> beside;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool scene = false;
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || isRecordDeleted(p)) continue;
        const uint32_t kind = primitiveKind(p);
        const int32_t id = std::abs(int32_t{p->elementId});
        if (kind != primkind::text) {
            const ChartPoint* pt = primitivePoints(p);
            const int32_t count = drawnPointCount(p);
            for (int32_t k = 0; k < count; ++k) {
                minX = scene ? std::min<double>(minX, pt[k].x) : pt[k].x;
                maxX = scene ? std::max<double>(maxX, pt[k].x) : pt[k].x;
                minY = scene ? std::min<double>(minY, pt[k].y) : pt[k].y;
                maxY = scene ? std::max<double>(maxY, pt[k].y) : pt[k].y;
                scene = true;
            }
            if (kind == primkind::line && count >= 2 && id > kAxisMajorLabelIdBase &&
                id <= kAxisMinorLabelIdBase + kLastTextAxis)
                ticks.push_back({id, double(pt[0].x), double(pt[0].y), double(pt[1].x), double(pt[1].y)});
            if (standsBesideChart(id) && kind != primkind::none && count > 0) beside.push_back(drawnPointsBox(p));
            continue;
        }
        if (standsBesideChart(id)) {
            const ProjectedTextBox box = projectedTextBox(chart, p, 0);
            beside.push_back({box.minX, box.minY, box.maxX, box.maxY});
            continue;
        }
        int32_t axis = 0;
        int rank = 0;
        if (p->pointCount < 4 || p->level < 0 || !readAxisText(id, upright, &axis, &rank)) continue;
        // A quarter of the text's height kept clear around it.
        const ProjectedTextBox box = projectedTextBox(chart, p, primitivePoints(p)[4].y / 4.0);
        if (box.maxX > box.minX && box.maxY > box.minY) texts.push_back({p, id, axis, rank, box});
    }
    if (!scene || texts.size() < 2) return;
    const double middleX = (minX + maxX) / 2, middleY = (minY + maxY) / 2;
    std::stable_sort(texts.begin(), texts.end(),
                     [](const AxisTextBox& a, const AxisTextBox& b) { return a.rank < b.rank; });
    const auto near = [](double a, double b) { return std::fabs(a - b) < 1; };
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = 0; j < i && !texts[i].twin; ++j) {
            const ProjectedTextBox &a = texts[i].box, &b = texts[j].box;
            texts[i].twin = !texts[j].twin && texts[j].id == texts[i].id && near(a.minX, b.minX) &&
                            near(a.minY, b.minY) && near(a.maxX, b.maxX) && near(a.maxY, b.maxY) &&
                            sameText(texts[i].primitive, texts[j].primitive);
        }
    const auto twinsOf = [&](size_t self) {
        std::vector<size_t> twins;
        for (size_t j = self + 1; j < texts.size(); ++j)
            if (texts[j].twin && texts[j].id == texts[self].id && textBoxesMeet(texts[j].box, texts[self].box) &&
                sameText(texts[j].primitive, texts[self].primitive))
                twins.push_back(j);
        return twins;
    };
    const auto meetsOther = [&](size_t self, const ProjectedTextBox& box, bool anyAxis) {
        for (size_t j = 0; j < texts.size(); ++j)
            if (j != self && !texts[j].twin && !texts[j].leftOut && (anyAxis || texts[j].axis != texts[self].axis) &&
                textBoxesMeet(box, texts[j].box))
                return true;
        return false;
    };
    const auto meetsBeside = [&](const ProjectedTextBox& box) {
        return std::any_of(beside.begin(), beside.end(), [&](const ProjectedTextBox& b) {
            return box.minX < b.maxX && b.minX < box.maxX && box.minY < b.maxY && b.minY < box.maxY;
        });
    };
    // The nearest clear place of a text within reach: its own way off its
    // axis first, then eight directions across the page, those towards the
    // middle of the scene left out; the own way where it is as near as
    // another. Off every other axis's texts, its own axis's others and the
    // parts beside the chart. false: none.
    const auto findPlace = [&](size_t self, int32_t* placeX, int32_t* placeY) {
        const AxisTextBox& t = texts[self];
        const double half = t.box.height / 2;
        const double cx = (t.box.minX + t.box.maxX) / 2 - middleX, cy = (t.box.minY + t.box.maxY) / 2 - middleY;
        std::vector<Direction> ways;
        ways.push_back(outwardOf(t, ticks, middleX, middleY));
        const int reach = surfaces && t.rank == 0 ? kMostSurfaceTitleSteps : kMostClearingSteps;
        for (int d = 0; d < 8; ++d) {
            const double a = d * std::numbers::pi / 4;
            const Direction way{std::cos(a), std::sin(a)};
            if (way.x * cx + way.y * cy >= 0) ways.push_back(way);
        }
        int best = 0;
        for (const Direction& way : ways)
            for (int step = 1; step <= reach && (best == 0 || step < best); ++step) {
                const double dx = way.x * step * half, dy = way.y * step * half;
                const ProjectedTextBox moved = shiftedTextBox(t.box, dx, dy);
                if (meetsOther(self, moved, true) || meetsBeside(moved)) continue;
                best = step;
                *placeX = static_cast<int32_t>(std::lround(dx));
                *placeY = static_cast<int32_t>(std::lround(dy));
                break;
            }
        return best > 0;
    };
    const auto moveWithTwins = [&](size_t self, int32_t dx, int32_t dy) {
        for (size_t j : twinsOf(self)) shiftText(texts[j], dx, dy);
        shiftText(texts[self], dx, dy);
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        AxisTextBox& t = texts[i];
        if (t.twin || isVerticalLabel(chart, t.id) || !meetsOther(i, t.box, false)) continue;
        int32_t dx = 0, dy = 0;
        if (findPlace(i, &dx, &dy)) {
            moveWithTwins(i, dx, dy);
            continue;
        }
        // No clear place beside its tick: the labels of other axes placed
        // before it that it stands on make way where they find a place of
        // their own; else it stays (a chart with walls keeps every label).
        if (t.rank == 0) continue;
        for (size_t j = 0; j < texts.size(); ++j) {
            AxisTextBox& other = texts[j];
            if (j >= i || other.twin || other.rank == 0 || other.axis == t.axis || isVerticalLabel(chart, other.id) ||
                !textBoxesMeet(t.box, other.box))
                continue;
            int32_t ox = 0, oy = 0;
            if (findPlace(j, &ox, &oy)) moveWithTwins(j, ox, oy);
        }
        // A label of a surface that still stands on a text of another axis
        // is left out, as a scale leaves out a label where it would crowd.
        if (surfaces && meetsOther(i, t.box, false)) {
            for (size_t j : twinsOf(i)) texts[j].primitive->kindAndFlags &= ~uint32_t{0x0F};
            t.primitive->kindAndFlags &= ~uint32_t{0x0F};
            t.leftOut = true;
        }
    }
}
