// Chart part identifiers: axis and curve lookups.
#include "chart/model/chartpartids.h"

#include "chart/model/chart.h"

namespace {

// The id groups that carry an axis number, and the offset pair of ChartAxis
// that displaces each of them.
struct AxisPartGroup {
    int16_t base;
    int16_t offsetPair;
};
constexpr AxisPartGroup kAxisPartGroups[] = {
    {0, 0},     // axis line, ticks and labels
    {10000, 1}, // major grid
    {30000, 2}, // title
    {30100, 4}, // wall or plot frame
    {30200, 5}, // mark 1
    {30300, 6}, // mark 2
    {30400, 7}, // mark 3
    {30500, 3}, // minor grid
    {30600, 8}, // major ticks
    {30700, 9}, // minor ticks
};

const AxisPartGroup* findAxisPartGroup(int16_t id) {
    for (const AxisPartGroup& group : kAxisPartGroups)
        if (id > group.base && id <= group.base + kChartAxisCount) return &group;
    return nullptr;
}

} // namespace

int16_t mapPartIdToAxis(int16_t id) {
    const AxisPartGroup* group = findAxisPartGroup(id);
    return group ? static_cast<int16_t>(id - group->base) : 0;
}

int16_t mapPartIdToOffsetPair(int16_t id) {
    const AxisPartGroup* group = findAxisPartGroup(id);
    return group ? group->offsetPair : -1;
}

ChartAxis* getChartAxis(Chart* chart, int16_t id) {
    const int16_t n = mapPartIdToAxis(id);
    return chart && n > 0 ? &chart->axes[n - 1] : nullptr;
}

int16_t mapCurveIdToIndex(int16_t id) {
    if (id == partid::firstExtraLabel || id == partid::secondExtraLabel) return 1;
    if (id <= 0) return 0;
    int32_t n = id >= partid::firstPlace ? id - partid::firstPlace : id - partid::firstCurve;
    if (n < 0) return 0;
    n %= 1000;
    return static_cast<int16_t>(n % 32 + 1);
}

ChartCurve* getChartCurve(Chart* chart, int16_t id) {
    const int16_t index = mapCurveIdToIndex(id);
    return index == 0 ? &chart->templateCurve : &chart->slots[index];
}
