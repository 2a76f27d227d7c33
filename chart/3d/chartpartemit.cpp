// Chart-part elements of an emitted chart.
#include "chart/3d/chartpartemit.h"

#include <vector>

#include "chart/3d/emittarget.h"
#include "chart/layout/elementregistry.h"
#include "chart/model/chart.h"
#include "chart/model/chartkey.h"
#include "graph/model/element.h"
#include "graph/model/elements/elementparams.h"

int16_t emitChartPart(Chart* chart, int16_t id, int16_t value, int32_t flags, int16_t groupBase) {
    ElementParams params{};
    params.chartPart = ChartPartParams{chartKey(chart), flags, id, value, static_cast<int16_t>(-id), ""};
    const int16_t group = getEmitGroupNumber(chart);
    setEmitGroupNumber(chart, static_cast<int16_t>(-groupBase));
    const GraphElement* element = createChartElement(chart, elementtype::chartPart, params, 0);
    setEmitGroupNumber(chart, group);
    return element ? 1 : 0;
}

int16_t emitRegisteredParts(Chart* chart) {
    ElementRegistryEntry* entries = chart->registry;
    const int32_t count = entries ? chart->registryCount : 0;
    // Entries are numbered from 1. Clearing the later entries of an id already taken, by a table of the
    // ids seen: one pass, whatever the registry's size.
    std::vector<bool> seen(32768, false);
    for (int32_t i = 1; i <= count; ++i) {
        const int16_t id = entries[i].id;
        if (id <= 0) continue;
        if (seen[static_cast<size_t>(id)])
            entries[i].id = 0;
        else
            seen[static_cast<size_t>(id)] = true;
    }
    for (int32_t i = 1; i <= count; ++i) {
        const ElementRegistryEntry& e = entries[i];
        if (e.id > 0 && !emitChartPart(chart, e.id, e.value, e.flags, e.parentId)) return 0;
    }
    return 1;
}
