// Depth ordering of the sectors of a 3-D pie.
#include "chart/3d/surfaceorder.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

#include "chart/3d/emittarget.h"
#include "chart/3d/primitiveemit.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/elementregistry.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"

SurfaceOrder::SurfaceOrder(std::span<const SurfaceGroup> groups) : groups_(groups) {
    for (int32_t i = 0; i < static_cast<int32_t>(groups.size()); ++i) {
        byMin_[groups[i].minZ].emplace(groups[i].maxZ, i);
        byMax_[groups[i].maxZ].emplace(groups[i].minZ, i);
    }
    for (const auto& [minZ, members] : byMin_)
        if (qualifies(minZ)) ready_.insert(minZ);
}

// Several groups starting equally far back always qualify (the one ending
// first goes). A group alone at its start qualifies when it starts before
// every other group ending where it ends, or, ending alone, when it ends
// before all others.
bool SurfaceOrder::qualifies(int32_t minZ) const {
    const auto rank = byMin_.find(minZ);
    if (rank == byMin_.end()) return false;
    if (rank->second.size() > 1) return true;
    const int32_t maxZ = rank->second.begin()->first;
    const Members& sameEnd = byMax_.at(maxZ);
    if (sameEnd.size() > 1) return sameEnd.begin()->first == minZ;
    return byMax_.begin()->first == maxZ;
}

void SurfaceOrder::refresh(int32_t minZ) {
    if (qualifies(minZ))
        ready_.insert(minZ);
    else
        ready_.erase(minZ);
}

int32_t SurfaceOrder::next() const {
    if (byMin_.empty()) return -1;
    // The first group goes without a test.
    if (!anyOut_) return byMin_.begin()->second.begin()->second;
    if (ready_.empty()) return -1;
    return byMin_.at(*ready_.begin()).begin()->second;
}

void SurfaceOrder::remove(int32_t index) {
    const SurfaceGroup& g = groups_[static_cast<size_t>(index)];
    anyOut_ = true;
    auto rank = byMin_.find(g.minZ);
    rank->second.erase({g.maxZ, index});
    if (rank->second.empty()) byMin_.erase(rank);
    auto end = byMax_.find(g.maxZ);
    end->second.erase({g.minZ, index});
    if (end->second.empty()) byMax_.erase(end);
    // Only these can change: the removed group's start rank, the group now
    // starting first among those ending where it ended, and the group that
    // now ends first of all.
    refresh(g.minZ);
    if (auto same = byMax_.find(g.maxZ); same != byMax_.end()) refresh(same->second.begin()->first);
    if (!byMax_.empty()) refresh(byMax_.begin()->second.begin()->first);
}

namespace {

constexpr int16_t kOutlineLevel = -1;
constexpr int32_t kFirstSectorId = 22;
constexpr int32_t kLastSectorId = 1021;
constexpr int16_t kRimIdOffset = 10000;
constexpr int32_t kFirstRimId = 10022;

ChartPrimitive* primitiveAtSurfaceOrder(RecordList* list, int32_t i) {
    return static_cast<ChartPrimitive*>(getRecord(list, i));
}

bool isFilledArea(const ChartPrimitive* p) {
    const uint32_t kind = primitiveKind(p);
    return (kind == primkind::polygon || kind == primkind::polyline) && (primitiveDrawFlags(p) & drawflag::filled) &&
           p->pointCount > 5;
}

int32_t countSectorEntries(const Chart* chart) {
    int32_t count = 0;
    // The registry's entries are numbered from 1.
    for (int32_t i = 1; i <= chart->registryCount && chart->registry; ++i) {
        const int32_t id = std::abs(int32_t{chart->registry[i].id});
        if (id >= kFirstSectorId && id <= kLastSectorId) ++count;
    }
    return count;
}

SurfaceGroup outlineGroup(ChartPrimitive* p) {
    const ChartPoint* points = primitivePoints(p);
    SurfaceGroup g{points[0].z, points[0].z, p->elementId, surfacestate::pending, 0};
    for (int32_t k = 1; k < p->pointCount; ++k) {
        g.minZ = std::min(g.minZ, points[k].z);
        g.maxZ = std::max(g.maxZ, points[k].z);
    }
    return g;
}

// Fills the table: the outlines first (taken out of the drawing), then the
// faces' list indices; the faces of the sides and the rims take the shade
// levels of the faces they belong to. The number of outline entries.
int32_t collectSurfaceGroups(RecordList* list, int32_t n, std::span<SurfaceGroup> table) {
    int32_t outlines = 0;
    for (int32_t i = 1; i <= n; ++i) {
        ChartPrimitive* p = primitiveAtSurfaceOrder(list, i);
        if (!p || !isFilledArea(p) || p->level != kOutlineLevel) continue;
        if (outlines >= static_cast<int32_t>(table.size())) continue; // no room: stays in the drawing
        table[static_cast<size_t>(outlines++)] = outlineGroup(p);
        p->kindAndFlags &= ~uint32_t{0x0F};
    }
    // The faces: the last face of each id gives the shade level.
    std::unordered_map<int16_t, int32_t> faceLevel;
    ChartPrimitive* lastNegative = nullptr;
    size_t faces = 0;
    for (int32_t i = 1; i <= n && faces < table.size(); ++i) {
        ChartPrimitive* p = primitiveAtSurfaceOrder(list, i);
        if (!p || !isFilledArea(p) || p->level == kOutlineLevel) continue;
        table[faces++].face = i;
        faceLevel[p->elementId] = p->level;
        if (p->elementId < 0) lastNegative = p;
    }
    if (lastNegative) {
        if (auto f = faceLevel.find(static_cast<int16_t>(-lastNegative->elementId)); f != faceLevel.end())
            lastNegative->level = f->second;
    }
    for (int32_t i = 1; i <= n; ++i) {
        ChartPrimitive* p = primitiveAtSurfaceOrder(list, i);
        if (!p || primitiveKind(p) != primkind::quad || p->elementId < kFirstRimId) continue;
        if (auto f = faceLevel.find(static_cast<int16_t>(p->elementId - kRimIdOffset)); f != faceLevel.end())
            p->level = f->second;
    }
    return outlines;
}

// Emits the primitives of one group (list indices by signed id); texts get
// their positive id and wait for the final step. 0 when an element was
// refused.
int16_t emitGroupPrimitives(Chart* chart, int16_t id, const std::vector<int32_t>& members) {
    const auto positive = static_cast<int16_t>(std::abs(int32_t{id}));
    for (int32_t i : members) {
        ChartPrimitive* p = primitiveAtSurfaceOrder(chart->primitives, i);
        if (!p || primitiveKind(p) == primkind::none || p->elementId != id) continue;
        p->elementId = positive;
        if (primitiveKind(p) == primkind::text) continue;
        setEmitGroupNumber(chart, static_cast<int16_t>(-positive));
        if (!emitPrimitive(chart, p)) return 0;
        p->elementId = 0;
    }
    return 1;
}

// Paints the outline groups back to front. 0 on a refused element.
int16_t emitOrderedGroups(Chart* chart, int32_t n, std::span<SurfaceGroup> groups) {
    if (groups.empty()) return 1;
    std::unordered_map<int16_t, std::vector<int32_t>> members;
    for (const SurfaceGroup& g : groups) members.try_emplace(g.id);
    for (int32_t i = 1; i <= n; ++i) {
        const ChartPrimitive* p = primitiveAtSurfaceOrder(chart->primitives, i);
        if (!p || primitiveKind(p) == primkind::none) continue;
        if (auto m = members.find(p->elementId); m != members.end()) m->second.push_back(i);
    }
    SurfaceOrder order(groups);
    for (int32_t next = order.next(); next >= 0; next = order.next()) {
        SurfaceGroup& g = groups[static_cast<size_t>(next)];
        if (!emitGroupPrimitives(chart, g.id, members[g.id])) return 0;
        g.state = surfacestate::emitted;
        order.remove(next);
        if (chart->stateFlags & chartstate::error) return 0;
    }
    return 1;
}

// Everything no group took, in list order.
int16_t emitRemaining(Chart* chart, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) {
        ChartPrimitive* p = primitiveAtSurfaceOrder(chart->primitives, i);
        if (!p || primitiveKind(p) == primkind::none || p->elementId == 0) continue;
        setEmitGroupNumber(chart, static_cast<int16_t>(-p->elementId));
        if (!emitPrimitive(chart, p)) return 0;
    }
    return 1;
}

} // namespace

int16_t emitSurfaceGroupsOrdered(Chart* chart, int32_t n) {
    const int32_t room = countSectorEntries(chart) + 2;
    auto* table = static_cast<SurfaceGroup*>(allocMem(room * static_cast<int32_t>(sizeof(SurfaceGroup))));
    if (!table) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    int16_t result = 0;
    try {
        const int32_t outlines = collectSurfaceGroups(chart->primitives, n, {table, static_cast<size_t>(room)});
        result = emitOrderedGroups(chart, n, {table, static_cast<size_t>(outlines)});
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::error;
        result = 0;
    }
    freeMem(table);
    if (!result) return 0;
    return emitRemaining(chart, n);
}
