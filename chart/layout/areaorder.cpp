// The painting order of a flat chart's filled curve areas.
#include "chart/layout/areaorder.h"

#include <algorithm>
#include <new>
#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/curveoptions.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"

namespace {

// Moves a flat chart's filled curve areas to the front of the reorderable part of its primitive
// list, the largest first, so that a small area is drawn after a larger one instead of vanishing
// under it. For the curve runs passed in, it collects the filled outlines, sums their measured
// areas, sorts the curves by that sum and builds one permutation of the list positions. Primitives
// refer to each other by position, so the stored positions are translated right after the list is
// reordered. Failure sets the chart's error flag and returns 0.
constexpr uint32_t kKindInDepth = 0x1;  // Chart::kindFlags
constexpr int32_t kCurveIdBase = 21;    // the element id of curve n: 21 + n
constexpr int32_t kScanLines = 128;     // the rows an area is measured in
constexpr uint8_t kFillKindBits = 0x07; // FillStyleEntry::kind

bool isAreaCurve(const ChartCurve& c) {
    return (c.options & curveoption::areaFill) && !(c.options & (curveoption::barCurve | curveoption::boxKinds));
}

// A filled outline of curve n: a polygon or quadrilateral with its id,
// drawn filled with a fill.
bool isAreaOf(const ChartPrimitive* p, int32_t curve) {
    if (!p || isRecordDeleted(p) || p->elementId != kCurveIdBase + curve) return false;
    const uint32_t kind = primitiveKind(p);
    if (kind != primkind::polygon && kind != primkind::quad) return false;
    // attrData may be null, so it is tested before its kind is read; zero in the low three bits
    // counts as unfilled.
    return (primitiveDrawFlags(p) & drawflag::filled) && p->attrData && (p->attrData->kind & kFillKindBits);
}

struct CurveAreas {
    int32_t curve;
    double area = 0;
    std::vector<int32_t> positions; // of its filled pieces, in list order
};

} // namespace

// Sums the widths inside the outline along 128 rows, by the even-odd rule. Both lobes of a
// self-crossing outline add to the result, where a signed sum could cancel them. A square of side
// 10 has crossings 0 and 10 in each row: 128 * 10 * 10/128 = 100.
double measureCoveredArea(const ChartPoint* points, int32_t n) {
    if (!points || n < 3) return 0;
    int32_t low = points[0].y, high = points[0].y;
    for (int32_t i = 1; i < n; ++i) {
        low = std::min(low, points[i].y);
        high = std::max(high, points[i].y);
    }
    if (high <= low) return 0;
    const double step = (static_cast<double>(high) - low) / kScanLines;
    std::vector<double> crossings;
    double area = 0;
    for (int32_t row = 0; row < kScanLines; ++row) {
        const double y = low + (row + 0.5) * step;
        crossings.clear();
        for (int32_t i = 0; i < n; ++i) {
            const ChartPoint& a = points[i];
            const ChartPoint& b = points[(i + 1) % n];
            // An edge counts only when its ends lie on different sides of the row, with an end
            // exactly on the row taken as below or equal. This skips horizontal edges, which would
            // divide by zero, and keeps the crossings of the closed outline even in number, so
            // they pair up.
            if ((a.y <= y) == (b.y <= y)) continue;
            crossings.push_back(a.x + (y - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) area += (crossings[k + 1] - crossings[k]) * step;
    }
    return area;
}

int16_t paintAreasLargestFirst(Chart* chart, int32_t first, std::span<const CurveOutputRun> runs) {
    RecordList* list = chart->primitives;
    if (!list || (chart->kindFlags & kKindInDepth) || first < 1) return 1;
    const int32_t count = countRecords(list, 0);
    try {
        std::vector<CurveAreas> areas;
        for (const CurveOutputRun& run : runs) {
            // The range test must come first, since it guards the index into slots.
            if (run.curve < 1 || run.curve >= kChartSlotCount || !isAreaCurve(chart->slots[run.curve])) continue;
            CurveAreas a{run.curve};
            for (int32_t i = std::max(run.first, first); i <= std::min(run.last, count); ++i) {
                const auto* p = static_cast<const ChartPrimitive*>(getRecord(list, i));
                if (!isAreaOf(p, run.curve)) continue;
                a.positions.push_back(i);
                a.area += measureCoveredArea(primitivePoints(p), drawnPointCount(p));
            }
            if (!a.positions.empty()) areas.push_back(std::move(a));
        }
        if (areas.empty()) return 1;
        // Stable, so curves of equal area keep the order of their runs.
        std::stable_sort(areas.begin(), areas.end(),
                         [](const CurveAreas& a, const CurveAreas& b) { return a.area > b.area; });
        // The new order of the positions first .. count: the areas, then the rest.
        std::vector<int32_t> order;
        std::vector<bool> moved(static_cast<size_t>(count - first + 1), false);
        order.reserve(moved.size());
        for (const CurveAreas& a : areas)
            for (const int32_t i : a.positions) {
                // The order must name each position once, so runs of the same curve must not
                // overlap.
                order.push_back(i);
                moved[static_cast<size_t>(i - first)] = true;
            }
        for (int32_t i = first; i <= count; ++i)
            if (!moved[static_cast<size_t>(i - first)]) order.push_back(i);
        bool same = true;
        for (size_t k = 0; k < order.size() && same; ++k) same = order[k] == first + static_cast<int32_t>(k);
        if (same) return 1;
        // Where each position goes, for the lines that name their owner.
        std::vector<int32_t> placed(order.size());
        // The inverse of order: with first 5, count 8 and one area at 7, order is 7, 5, 6, 8 and
        // placed maps 5 to 6, 6 to 7, 7 to 5 and 8 to itself.
        for (size_t k = 0; k < order.size(); ++k)
            placed[static_cast<size_t>(order[k] - first)] = first + static_cast<int32_t>(k);
        if (!reorderRecords(list, first, order)) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        auto follow = [&](int32_t owner) {
            return owner >= first && owner <= count ? placed[static_cast<size_t>(owner - first)] : owner;
        };
        // Starts at 1, not at first, because a line ahead of the reordered part may name an owner
        // inside it.
        for (int32_t i = 1; i <= count; ++i) {
            auto* p = static_cast<ChartPrimitive*>(getRecord(list, i));
            if (p && primitiveKind(p) == primkind::line) p->ownerIndex = follow(p->ownerIndex);
        }
        chart->lineSegmentValue = follow(chart->lineSegmentValue);
    } catch (const std::bad_alloc&) {
        // The vectors here are all allocated before the reorder, so running out of memory for them
        // leaves the list and its owner positions as they were.
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    return 1;
}
