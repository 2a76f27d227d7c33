// Grid lines and the registration of axis lines.
#include "chart/layout/gridlines.h"

#include <cmath>

#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"

namespace {

constexpr uint32_t kGridLinesHorizontalAxis = 0x2000;
constexpr int32_t kAxisLineFlags = 516;
constexpr int16_t kGroupBase = 20000;

bool isHorizontal(const ChartAxis* axis) {
    return (axis->flags & kGridLinesHorizontalAxis) || axis->placement == 1 || axis->placement == 2;
}

// The index into farCorner comes from the axis's address, so the axis has to be an element of
// chart->axes. Without layout work, or with an index out of range, the axis's own offset serves as
// z.
double farZOf(const Chart* chart, const ChartAxis* axis) {
    const ChartLayoutWork* work = getLayoutWork(chart);
    const auto n = axis - chart->axes;
    if (!work || n < 0 || n >= kChartAxisCount) return axis->offset;
    return work->farCorner[n][2];
}

} // namespace

void drawGridLines(Chart* chart, const ChartAxis* axis, double from, double to, const AxisTickSet& list) {
    setAttributes(chart, &list.line, nullptr);
    const double eps = axis->length / 1000;
    const double z = farZOf(chart, axis);
    const bool horizontal = isHorizontal(axis);
    int32_t skip = 0;
    for (int32_t i = 0; i < list.values.count; ++i) {
        const double p = getValueListItem(&list.values, i);
        // Ticks left out at the ends are passed over before the thinning count is looked at, so
        // they neither draw a line nor use up a skip.
        if ((list.flags & gridflag::noLowerEnd) && std::fabs(p) <= eps) continue;
        if ((list.flags & gridflag::noUpperEnd) && std::fabs(p - axis->length) <= eps) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        // With ticks 0 to 6 and a length of 2, lines are drawn at ticks 0, 3 and 6; if tick 0 is
        // left out, at 1 and 4. A negative length counts as no thinning.
        skip = list.length > 0 ? list.length : 0;
        if (horizontal)
            emitLineAt(chart, axis->originX + p, from, z, axis->originX + p, to, z);
        else
            emitLineAt(chart, from, axis->originY + p, z, to, axis->originY + p, z);
    }
}

int16_t registerAxisLine(Chart* chart, const ChartAxis* axis, int16_t number) {
    if (axis->axisLine.width <= 0) return 0;
    registerElement(chart, number, 0, 4, kAxisLineFlags, kGroupBase);
    return 1;
}
