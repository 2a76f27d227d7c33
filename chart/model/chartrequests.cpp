// The graph window's answers to the requests of a chart computation.
#include "chart/model/chartrequests.h"

#include <cmath>

#include "chart/model/chart.h"
#include "chart/model/chartprogress.h"
#include "chart/model/fitprogress.h"
#include "framework/windows/pointers.h"

namespace {

// Global: the dialogs and 3-D operations installed at start-up, one set for
// the program.
const ChartRequestOps* requestOps = nullptr;

constexpr uint32_t kRequestSpectrumKind = 0x40000; // kindFlags of request 286
constexpr uint32_t kFreshSpectrumFilter = 0x1000;  // filterFlags: parameters not yet chosen
constexpr int16_t kDefaultSpectrumPoints = 512;

// Segments of the second spectrum form: trunc(5 log10(rows)), 0 without rows.
int16_t defaultSegments(int32_t rows) {
    if (rows < 1) return 0;
    return static_cast<int16_t>(std::trunc(5.0 * std::log10(static_cast<double>(rows))));
}

// A confirmed dialog leaves the wait pointer for the computation that follows.
int32_t confirmed(int16_t answer) {
    if (!answer) return 0;
    setPointer(pointershape::wait);
    return 1;
}

int32_t askSpectrum(QplWindow* view, Chart* chart) {
    if (!chart) return 0;
    // A chart that was no spectrum of this form at its last computation
    // starts from fresh filter parameters.
    if (!(chart->previousKindFlags & kRequestSpectrumKind)) chart->templateCurve.filterFlags |= kFreshSpectrumFilter;
    if (!requestOps || !requestOps->editSpectrumParameters) return 1;
    return confirmed(requestOps->editSpectrumParameters(chart, view, &chart->templateCurve));
}

int32_t askSpectrumForm2(QplWindow* view, Chart* chart) {
    if (!chart) return 0;
    ChartCurve& t = chart->templateCurve;
    if (t.curveWord1 == 0) t.curveWord1 = defaultSegments(chart->dataStore.rows);
    if (t.curveWord2 == 0) t.curveWord2 = kDefaultSpectrumPoints;
    if (!requestOps || !requestOps->editSpectrumParameters) return 1;
    return confirmed(requestOps->editSpectrumParameters(chart, view, &t));
}

int32_t askPeriodogram(QplWindow* view, Chart* chart) {
    if (!chart) return 0;
    if (!requestOps || !requestOps->editPeriodogramParameters) return 1;
    return confirmed(requestOps->editPeriodogramParameters(chart, view, &chart->templateCurve));
}

int32_t runViewRequest(QplWindow* view, int32_t msg, intptr_t payload) {
    if (requestOps && requestOps->handleViewRequest) requestOps->handleViewRequest(view, msg, payload);
    return 1;
}

int32_t runContourRequest(int32_t msg, intptr_t payload) {
    if (!requestOps || !requestOps->handleContourRequest) return 1;
    return requestOps->handleContourRequest(msg, payload);
}

} // namespace

void setChartRequestOps(const ChartRequestOps* ops) { requestOps = ops; }

int32_t handleChartRequest(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t) {
    auto* chart = reinterpret_cast<Chart*>(mp1);
    switch (msg) {
        case chartrequest::view3D:
        case chartrequest::view3DLast: return runViewRequest(view, msg, mp1);
        case chartrequest::contour:
        case chartrequest::contour + 1:
        case chartrequest::contourLast: return runContourRequest(msg, mp1);
        case chartrequest::spectrum: return askSpectrum(view, chart);
        case chartrequest::spectrumForm2: return askSpectrumForm2(view, chart);
        case chartrequest::periodogram: return askPeriodogram(view, chart);
        case chartrequest::progress: return showProgressBox(reinterpret_cast<ProgressBoxState*>(mp1));
        case chartrequest::fitProgress:
        case chartrequest::fitProgressEnd: return handleFitProgressRequest(reinterpret_cast<FitProgress*>(mp1), msg);
        default: return 1;
    }
}
