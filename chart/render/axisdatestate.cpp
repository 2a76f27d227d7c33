// The date state of a grid chart's coordinate axes.
#include "chart/render/axisdatestate.h"

#include "chart/layout/autoscale.h"
#include "chart/layout/columnscans.h"
#include "chart/model/chart.h"

namespace {
constexpr uint32_t kAutomaticStep = 0x08; // ChartAxis::flags
}

bool axisDateStateChanged(const Chart* chart, ChartAxis& axis, int16_t type, bool* isDate) {
    // The old state is read first because collectAxisDateFormats receives the axis and merges into
    // it; reading it afterwards could hide the change.
    const bool was = axis.dateFlags & 0x01;
    int32_t count = 0;
    *isDate = collectAxisDateFormats(chart, &axis, type, &count) != 0;
    return *isDate != was;
}

void takeDataLimits(Chart* chart, ChartAxis& axis, double lo, double hi, bool isDate) {
    axis.minimum = lo;
    axis.maximum = hi;
    axis.flags |= kAutomaticStep;
    // Any other axis leaves with only limits and flag changed; lo and hi are stored unsorted.
    if (isDate) {
        double step = 0;
        autoscaleAxis(chart, &axis, &step);
    }
}
