// The painter's order of the sectors of a 3-D pie: each sector is a group
// of primitives with a depth range, painted from back to front as a whole,
// so that no sector's faces are split by another sector.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <utility>

struct Chart;

// One entry of the ordering table. Allocated zeroed with the table by
// emitSurfaceGroupsOrdered, which frees it before it returns.
struct SurfaceGroup {
    int32_t minZ;
    int32_t maxZ;
    int16_t id;    // the signed element id of the group's primitives
    int16_t state; // surfacestate
    int32_t face;  // 1-based list index of the group's face primitive, 0 none
};

namespace surfacestate {
constexpr int16_t deferred = 0;
constexpr int16_t pending = 1;
constexpr int16_t emitted = -1;
} // namespace surfacestate

// Chooses the groups one by one. The next group is the farthest back
// (smallest minimum z, the first in table order among equals); when several
// start equally far back, the one ending farthest back goes first. Once a
// group is out, a group that alone starts farthest back must also end
// first (no group left ends before it); with groups left that end equally
// far, it must start behind none of them. A group that fails waits until
// the next one is out. The order ends when no group left qualifies.
//
// Each choice and each removal costs O(log m) for m groups: the groups left
// are kept by start and by end, and the start ranks of the groups that
// qualify in a set of their own.
class SurfaceOrder {
public:
    explicit SurfaceOrder(std::span<const SurfaceGroup> groups);
    // The index of the group to paint next, or -1 when none qualifies.
    int32_t next() const;
    // Takes the group out (after it was painted).
    void remove(int32_t index);

private:
    using Members = std::set<std::pair<int32_t, int32_t>>; // (the other z, index)
    void refresh(int32_t minZ);
    bool qualifies(int32_t minZ) const;

    std::span<const SurfaceGroup> groups_;
    std::map<int32_t, Members> byMin_; // minZ -> (maxZ, index)
    std::map<int32_t, Members> byMax_; // maxZ -> (minZ, index)
    std::set<int32_t> ready_;          // minZ of the start ranks that qualify
    bool anyOut_ = false;
};

// Emits a 3-D pie in painter's order: its sector outlines (filled polygons
// or polylines of more than 5 points at shade level -1) give the depth
// ranges and leave the drawing; the faces take the shade levels their
// sector's outline and rim follow; each sector's primitives are emitted
// together, and what no sector took (its texts, the legend, the axes, the
// sectors still waiting) follows in list order. `n` is the list's count.
// The table has room for the registry entries of ids 22..1021 + 2;
// outlines and faces beyond it stay in the list and are emitted in list
// order. 1, or 0 when the table could not be made or an element was
// refused (the out-of-memory bit is then set).
int16_t emitSurfaceGroupsOrdered(Chart* chart, int32_t n);
