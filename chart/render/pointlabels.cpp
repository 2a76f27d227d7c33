// The point-label registry of the curve being drawn.
#include "chart/render/pointlabels.h"

#include "chart/layout/curvecount.h"
#include "chart/layout/layoutwork.h"
#include "chart/model/chart.h"
#include "chart/render/barlabels.h"
#include "chart/render/labelregistry.h"
#include "framework/base/memory.h"

namespace {

constexpr uint32_t kBarCurve = 0x04; // ChartCurve::options
constexpr uint32_t kRangeBars = 0x10 | 0x20;
constexpr uint32_t kPointLabelsValueLabels = 0x01; // ChartCurve::defaultFeatures

// The row may equal the stored row count, so both ends of 0 to rows are valid indexes. A missing
// table, an index outside that range or a null entry gives an empty string, so a caller gets a
// usable pointer in each case.
const char* rowName(const Chart* chart, int32_t row) {
    const ChartDataStore& s = chart->dataStore;
    if (!s.rowNames || row < 0 || row > s.rows || !s.rowNames[row]) return "";
    return s.rowNames[row];
}

// Frees the registry's contents before its own block and then clears the pointer, so a second
// close finds nothing to do.
void closeRegistry(ChartLayoutWork* work) {
    auto* registry = static_cast<LabelRegistry*>(work->pointLabels);
    if (!registry) return;
    freeLabelRegistry(registry);
    freeMem(registry);
    work->pointLabels = nullptr;
}

} // namespace

int16_t beginPointLabels(Chart* chart, int32_t curve) {
    ChartLayoutWork* work = getLayoutWork(chart);
    if (!work) return 1;
    // Closed before the tests below, so a curve that collects no labels cannot go on with the
    // registry of an earlier curve.
    closeRegistry(work);
    const ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    if (!(chart->stateFlags & chartstate::barValueLabels) || !(c.options & kBarCurve) || (c.options & kRangeBars) ||
        !(c.defaultFeatures & kPointLabelsValueLabels))
        return 1;
    auto* registry = static_cast<LabelRegistry*>(allocMem(sizeof(LabelRegistry)));
    // The registry is stored in the work record only once it is fully set up, so a failure here
    // leaves pointLabels null.
    if (!registry || !newLabelRegistry(chart, registry)) {
        freeMem(registry);
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    work->pointLabels = registry;
    return 1;
}

LabelRegistry* openPointLabels(const Chart* chart) {
    const ChartLayoutWork* work = getLayoutWork(chart);
    return work ? static_cast<LabelRegistry*>(work->pointLabels) : nullptr;
}

void endPointLabels(Chart* chart, int32_t curve, int16_t labelBars) {
    (void)curve;
    ChartLayoutWork* work = getLayoutWork(chart);
    if (!work) return;
    if (labelBars && work->pointLabels)
        placeCurveBarLabels(chart, static_cast<LabelRegistry*>(work->pointLabels), rowName);
    // Runs whether or not the labels were placed; with labelBars 0 the collected labels are
    // dropped.
    closeRegistry(work);
}
