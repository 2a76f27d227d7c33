// The plot zoom's table, filled with the chart model and layout. The
// conversions take an axis by the number the layout placed it as.
#include "chart/3d/plotzoomfill.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "chart/layout/axisconversion.h"
#include "chart/layout/axisdatetext.h"
#include "chart/model/chart.h"
#include "chart/model/chartcollect.h"
#include "chart/model/chartframes.h"
#include "chart/model/chartrecalc.h"
#include "graph/editor/tools/plotzoom.h"

namespace {

constexpr uint16_t kDateAxis = 0x01;

// Axis numbers are 1-based. A missing chart or a number out of range gives null, which the axis
// functions below turn into a zero result or no action.
ChartAxis* axisOf(Chart* chart, int16_t n) {
    return chart && n >= 1 && n <= kChartAxisCount ? &chart->axes[n - 1] : nullptr;
}
const ChartAxis* axisOf(const Chart* chart, int16_t n) {
    return chart && n >= 1 && n <= kChartAxisCount ? &chart->axes[n - 1] : nullptr;
}

// Selector 1 reads kindFlags and 2 reads stateFlags; any other selector, like a missing chart,
// gives 0.
uint32_t flagsOf(const Chart* chart, int16_t which) {
    if (!chart) return 0;
    return which == 1 ? chart->kindFlags : which == 2 ? chart->stateFlags : 0;
}

int16_t plotsAgainstZ(const Chart* chart) { return chart ? usesAxes20And21(chart) : 0; }

int16_t kindOfPlotZoomFill(const Chart* chart, int16_t n) {
    const ChartAxis* axis = axisOf(chart, n);
    return axis ? axis->placement : 0;
}

// Both results are written even without an axis, as zeros, unlike in extentOf.
void limitsOf(const Chart* chart, int16_t n, double* min, double* max) {
    const ChartAxis* axis = axisOf(chart, n);
    *min = axis ? axis->minimum : 0;
    *max = axis ? axis->maximum : 0;
}

// Only the two fields change here. The chart is not recalculated until the table's updateChart
// entry is called.
void storeLimits(Chart* chart, int16_t n, double min, double max) {
    if (ChartAxis* axis = axisOf(chart, n)) {
        axis->minimum = min;
        axis->maximum = max;
    }
}

void pageToChart(const Chart* chart, int32_t x, int32_t y, double* chartX, double* chartY) {
    toChartCoordinates(chart, Point{x, y}, chartX, chartY);
}

int16_t valueAtPosition(const Chart* chart, int16_t n, double chartX, double chartY, int16_t exchanged, double* value) {
    const ChartAxis* axis = axisOf(chart, n);
    // The conversion gets the axis's placement, not n, since an axis may be laid out under another
    // number than its own. Without an axis, value is left unwritten.
    return axis ? findAxisValueAtChartPosition(chart, axis, axis->placement, chartX, chartY, exchanged, value) : 0;
}

int16_t extentOf(const Chart* chart, int16_t n, int16_t exchanged, double* start, double* end) {
    const ChartAxis* axis = axisOf(chart, n);
    AxisExtent extent{};
    // On a 0 result start and end keep what they held, so the caller must test the result before
    // using them.
    if (!axis || !getAxisExtent(chart, axis, axis->placement, exchanged, &extent)) return 0;
    *start = extent.start;
    *end = extent.end;
    return 1;
}

void recalculate(QplWindow* view, Chart* chart) { updateCharts(view, chart, nullptr, nullptr, 1); }

// The date or time text of a value on a date axis in the axis's format.
int16_t dateText(const Chart* chart, int16_t n, double value, char* text, int32_t size) {
    const ChartAxis* axis = axisOf(chart, n);
    // A size below 1 has no room even for the terminator, and size - 1 would become a huge count
    // once cast to size_t.
    if (!axis || !(axis->dateFlags & kDateAxis) || size < 1) return 0;
    const std::string out = formatAxisDate(axis, value);
    // One byte is kept for the terminator: with size 5, a text of 8 characters is cut to its first
    // 4. Being cut still counts as success.
    const size_t n2 = std::min(out.size(), static_cast<size_t>(size - 1));
    std::memcpy(text, out.data(), n2);
    text[n2] = 0;
    return 1;
}

// The table is handed over by address and has static storage, so the pointer stays valid for as
// long as the program runs. The initialisers must follow the order in which PlotZoomChartOps
// declares its fields.
constexpr PlotZoomChartOps kPlotZoomChartOps{
    .findChartAt = findChartAt,
    .getChartFlags = flagsOf,
    .usesAxes20And21 = plotsAgainstZ,
    .getAxisKind = kindOfPlotZoomFill,
    .getAxisLimits = limitsOf,
    .setAxisLimits = storeLimits,
    .toChartCoordinates = pageToChart,
    .axisValueAtChartPosition = valueAtPosition,
    .getAxisExtent = extentOf,
    .updateChart = recalculate,
    .formatAxisDate = dateText,
};

} // namespace

void installPlotZoomChartOps() { setPlotZoomChartOps(&kPlotZoomChartOps); }
// Installing a null table takes the chart functions out again.
void removePlotZoomChartOps() { setPlotZoomChartOps(nullptr); }
