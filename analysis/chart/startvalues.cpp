// The start values of a curve's built-in fit model: the curve's points are
// loaded and handed to the rules of startvaluerules.cpp, with the curve's
// Fourier filter as the pre-filter of the peak models and the fit failure
// box for a failed sub-fit.
#include "analysis/chart/startvalues.h"

#include <string>

#include "analysis/chart/curvefilter.h"
#include "analysis/chart/curvepoints.h"
#include "analysis/chart/nonlinearfitrun.h"
#include "analysis/filterrecord.h"
#include "analysis/startvaluerules.h"
#include "chart/dialogs/panelcaption.h"
#include "chart/layout/axischain.h"
#include "chart/layout/curvedata.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"

namespace analysis {

namespace {

// ChartCurve::options5: the filtered column goes to the result table. The
// pre-filter's column is a working copy and is never written there.
constexpr uint32_t kStartValuesCopyToResultTable = 0x1000000;

struct EstimateContext {
    Chart* chart;
    ChartCurve* curve;
};

// The curve's filter settings put aside and restored on every ending.
struct FilterSettingsKept {
    explicit FilterSettingsKept(ChartCurve* c)
        : curve(c), filter(c->filter), flags(c->filterFlags), state(c->options5) {}
    ~FilterSettingsKept() {
        freeMem(curve->filter);
        curve->filter = filter;
        curve->filterFlags = flags;
        curve->options5 = state;
    }
    FilterSettingsKept(const FilterSettingsKept&) = delete;
    FilterSettingsKept& operator=(const FilterSettingsKept&) = delete;
    ChartCurve* curve;
    CurveFilter* filter;
    uint32_t flags;
    uint32_t state;
};

// prefilterCurve: a low pass at `fraction` of the Nyquist frequency through
// the curve's own Fourier filter, with a temporary record.
int16_t prefilterCurve(void* context, const double* xs, double* ys, int32_t n, double fraction) {
    auto* c = static_cast<EstimateContext*>(context);
    ChartCurve* curve = c->curve;
    FilterSettingsKept kept(curve);
    curve->filter = nullptr;
    auto* record = static_cast<FilterRecord*>(allocMem(static_cast<int32_t>(sizeof(FilterRecord))));
    if (!record) return 0;
    *record = FilterRecord{};
    const double dt = (xs[n] - xs[1]) / n;
    record->lowPassEdge = fraction * 0.5 / dt;
    record->lowPassWidth = 1.0;
    record->lowPassFactor = 1.0;
    int32_t length = 2;
    while (length < n) length *= 2;
    record->transformLength = length;
    curve->filter = reinterpret_cast<CurveFilter*>(record);
    uint32_t flags = curve->filterFlags;
    flags &= ~(filteropt::lowPass | filteropt::highPass | filteropt::bandPass | filteropt::bandStop |
               filteropt::cosineWindow | filteropt::parabolicWindow | filteropt::triangularWindow |
               filteropt::periodUnits | filteropt::detrendFirst);
    curve->filterFlags = flags | filteropt::lowPass | filteropt::useFactors;
    curve->options5 &= ~kStartValuesCopyToResultTable;
    return fftFilterCurve(c->chart, curve, xs, ys, n) ? 1 : 0;
}

void reportSubFit(void*, int16_t model, int n, const double* params, const FitStatus& status) {
    int16_t count = 0;
    std::string name;
    loadCountedString(model, &count, &name);
    reportFitFailure(name.c_str(), n, params, status.failureX, status.overflow, status.evaluationFailed,
                     status.errorId);
}

} // namespace

int16_t estimateStartValues(Chart* chart, ChartCurve* curve, int16_t formulaNo, double* values, double* steps) {
    if (formulaNo < 1 || formulaNo > 29) return 1;
    int16_t type = 0;
    const ChartAxis* axis = getCurveXAxis(chart, curve, &type);
    const uint8_t scale = axis ? static_cast<uint8_t>(axis->scaleTransform & 0xFF) : 0;
    CurvePoints p;
    if (!loadCurvePoints(chart, curve, &p) || p.n < 1) return 0;
    EstimateContext context{chart, curve};
    const StartValueHooks hooks{prefilterCurve, reportSubFit, &context};
    return estimateFromPoints(formulaNo, p.x, p.y, p.n, scale, hooks, values, steps);
}

} // namespace analysis
