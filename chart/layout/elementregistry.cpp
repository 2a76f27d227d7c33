// Element identifiers and the element registry of a chart.
#include "chart/layout/elementregistry.h"

#include <algorithm>

#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/base/memory.h"

namespace {

constexpr int16_t kRegistryStep = 10;

// Returns null for ids that are not switchable groups; callers take that as "no switch to obey".
const SwitchablePartGroup* findPartGroup(int16_t id) {
    for (const SwitchablePartGroup& g : kSwitchablePartGroups)
        if (g.id == id) return &g;
    return nullptr;
}

} // namespace

int16_t getElementGroupBase(int16_t group) {
    if (group >= 0 && group <= 3) return static_cast<int16_t>(group * 10000);
    // Group 5, for example, gives 30100 + 1 * 100 = 30200.
    if (group >= 4 && group <= 10) return static_cast<int16_t>(30100 + (group - 4) * 100);
    return 0;
}

void setElementId(Chart* chart, int16_t index, int16_t group) {
    chart->currentElementId = static_cast<int16_t>(getElementGroupBase(group) + index);
}

// Entries count from 1, so the capacity must exceed `index`: with capacity 10, index 9 fits and
// index 10 grows the array to 20.
int growElementRegistry(Chart* chart, int16_t index) {
    if (index < chart->registryCapacity) return 1;
    // Doubling (at least one step of 10) keeps many registrations linear;
    // the count is 16 bits wide.
    const int32_t grown = std::min<int32_t>(
        chart->registryCapacity + std::max<int32_t>(kRegistryStep, chart->registryCapacity), INT16_MAX);
    // One call doubles at most once, which is enough for registerElement because it asks for one
    // entry more each time. At the 16-bit limit nothing larger is left and the call fails.
    if (grown <= index) return 0;
    void* block = reallocMem(chart->registry, grown * static_cast<int32_t>(sizeof(ElementRegistryEntry)),
                             chart->registryCapacity * static_cast<int32_t>(sizeof(ElementRegistryEntry)));
    if (!block) return 0;
    // Pointer and capacity change together, and only after success.
    chart->registry = static_cast<ElementRegistryEntry*>(block);
    chart->registryCapacity = static_cast<int16_t>(grown);
    return 1;
}

void registerElement(Chart* chart, int16_t index, int16_t group, int16_t value, int32_t flags, int16_t parentId) {
    // The test looks at the bare index, whatever the group.
    if (const SwitchablePartGroup* self = findPartGroup(index); self && !(chart->groupSwitches & self->switchBit))
        return;
    if (const SwitchablePartGroup* parent = findPartGroup(parentId)) {
        // The flag is added before the switch is tested, so a child of a switched-off parent still
        // carries it although it moves to the top level.
        flags |= parent->partFlag;
        if (!(chart->groupSwitches & parent->switchBit)) parentId = 0;
    }
    if (chart->stateFlags & chartstate::measuring) return;
    // Stopping here keeps the highest entry at 32766, which the largest capacity of 32767 can
    // still hold.
    if (chart->registryCount >= INT16_MAX - 1 ||
        !growElementRegistry(chart, static_cast<int16_t>(chart->registryCount + 1))) {
        chart->stateFlags |= chartstate::error;
        return;
    }
    // The increment comes first, so slot 0 of the array stays unused.
    ElementRegistryEntry& entry = chart->registry[++chart->registryCount];
    entry.parentId = parentId;
    entry.id = static_cast<int16_t>(getElementGroupBase(group) + index);
    entry.value = value;
    entry.flags = flags;
}

void registerCurveElement(Chart* chart, int32_t curve, int32_t flags) {
    // Curve 0 becomes id 21, since group 0 has base 0.
    registerElement(chart, static_cast<int16_t>(curve + 21), 0, 3, flags, 20000);
}
