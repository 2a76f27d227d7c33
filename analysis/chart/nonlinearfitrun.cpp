// The run of a curve's nonlinear fit: settings from the curve's fit record,
// the progress box through the graph window's requests 290 and 291, the
// minimisers, the failure report and the stored result.
#include "analysis/chart/nonlinearfitrun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/chart/curvebits.h"
#include "analysis/chart/startvalues.h"
#include "analysis/nonlinearfit.h"
#include "analysis/resultlines.h"
#include "chart/dialogs/panelcaption.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/model/chart.h"
#include "chart/model/chartrequests.h"
#include "chart/model/fitprogress.h"
#include "chart/render/fitcurve.h"
#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/crossthread.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"
#include "table/formulacode.h"
#include "table/tablewindowops.h"

namespace analysis {

namespace {

namespace nf = nonlinearfit;

constexpr double kNonlinearFitRunLeastTolerance = 1e-12;

constexpr FitClockOps kNoClock{};
// Global: the clock of the progress updates, a test's own or none.
const FitClockOps* gClock = &kNoClock;

uint32_t steadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t fitClockNow() { return gClock->now ? gClock->now() : steadyMilliseconds(); }

// The progress box of one run; `window` null shows none.
struct ProgressLink {
    QplWindow* window = nullptr;
    FitProgress box{};
};

uint32_t hookNow(void*) { return fitClockNow(); }

bool hookUpdate(void* context, int32_t iterations, double merit) {
    auto* link = static_cast<ProgressLink*>(context);
    link->box.iterations = std::max<int32_t>(iterations, 1);
    link->box.merit = merit;
    sendWindowMessage(link->window, chartrequest::fitProgress, reinterpret_cast<intptr_t>(&link->box), 0);
    return link->box.cancel == 0;
}

void openFitProgress(ProgressLink* link, QplWindow* window, int32_t curve) {
    link->window = window;
    link->box.curve = curve;
    if (window) sendWindowMessage(window, chartrequest::fitProgress, reinterpret_cast<intptr_t>(&link->box), 0);
}

void closeFitProgress(ProgressLink* link) {
    if (link->window)
        sendWindowMessage(link->window, chartrequest::fitProgressEnd, reinterpret_cast<intptr_t>(&link->box), 0);
}

// The reason of a formula machine's error id in the failure box, after a
// line break.
std::string reasonOf(int32_t errorId) {
    StringId reason = 0;
    switch (errorId) {
        case 0x04D2000B: reason = ids::analysis::logarithmReason; break;
        case 0x04D2000C: reason = ids::analysis::squareRootReason; break;
        case 0x04D2000A: reason = ids::analysis::divisionReason; break;
        case 0x04D2000D: reason = ids::analysis::exponentialReason; break;
        case 0x04D20010: reason = ids::analysis::acoshReason; break;
        case 0x04D20011: reason = ids::analysis::atanhReason; break;
        case 0x04D2000E: reason = ids::analysis::powerReason; break;
        default: return "";
    }
    return std::string("|") + getResString(reason);
}

// The model's name: its text, or the built-in model's name.
std::string modelNameOf(const ChartCurve& c) {
    if ((c.options6 & nf::modelFromText) || !c.fit) return c.curveText ? c.curveText : "";
    int16_t count = 0;
    std::string name;
    if (!loadCountedString(c.fit->converged, &count, &name)) return c.curveText ? c.curveText : "";
    return name;
}

FitSettings settingsOf(const ChartCurve& c) {
    const CurveFit& f = *c.fit;
    FitSettings s;
    s.maxIterations = f.model;
    s.paramCount = static_cast<int16_t>(std::clamp<int>(f.termCount, 0, kMaxFitParams));
    for (int j = 1; j <= s.paramCount; ++j) {
        s.startParams[j] = f.coefficients[j];
        s.paramSteps[j] = f.errors[j];
    }
    // The dialog takes no tolerance below 1e-12; a record that holds one
    // would keep the simplex from ever finding itself flat.
    s.tolerance = f.tolerance >= kNonlinearFitRunLeastTolerance ? f.tolerance : kNonlinearFitRunLeastTolerance;
    s.meritBits = c.options6 & (nf::absoluteMerit | nf::lorentzMerit);
    return s;
}

// A failed run switches the curve's fit off: later computations draw the
// data until the user switches it on again. The fit record stays, with the
// settings the user gave it.
void switchFitOff(ChartCurve& c) { c.options &= ~curvebit::nonlinearFit; }

int32_t freeParameterCount(const FitSettings& s) {
    int32_t count = 0;
    for (int j = 1; j <= s.paramCount; ++j)
        if (std::fabs(s.paramSteps[j]) > kFixedStep) ++count;
    return count;
}

// The result goes into the fit record: fitted values 0..10, chi-square,
// standard errors, valid. The errors of a fit with unit weights are scaled
// by its residual variance, those of a fit with given sigma stay as its
// curvature gives them; work2[11] says which (1: given sigma).
void storeResult(ChartCurve& c, const FitRunResult& r, const FitPoints& points, const FitSettings& settings) {
    CurveFit& f = *c.fit;
    for (int j = 0; j <= 10; ++j) f.work1[j] = r.params[j];
    f.work1[11] = r.merit;
    GoodnessOfFit fit;
    fit.chiSquare = r.merit;
    fit.points = points.n;
    fit.parameters = freeParameterCount(settings);
    fit.givenSigma = points.sigma != nullptr;
    const double scale = standardErrorScale(fit);
    for (int j = 0; j <= 10; ++j) f.work2[j] = r.errors[j] * scale;
    f.work2[11] = fit.givenSigma ? 1 : 0;
    f.iterations = r.iterations;
    f.workWord = 1;
}

// The graph view that answers the chart's requests: the view of the
// window that shows the chart (its frame or its view), or none.
QplWindow* requestViewOf(const Chart* chart) {
    auto* window = static_cast<QplWindow*>(chart->owner);
    if (!window) return nullptr;
    const GraphDocument* d = graphDocumentOf(window);
    return d && d->viewWindow ? d->viewWindow : window;
}

double meanOf(const double* y, int32_t n) {
    double sum = 0;
    for (int32_t i = 1; i <= n; ++i) sum += y[i];
    return n > 0 ? sum / n : 0;
}

} // namespace

void setFitClockOps(const FitClockOps* ops) { gClock = ops ? ops : &kNoClock; }

std::string fitParameterText(int n, const double* params) {
    std::string text;
    for (int j = 1; j <= n; ++j) {
        char part[48];
        std::snprintf(part, sizeof part, "%c = %-.7g, ", static_cast<char>('a' + j - 1), params[j]);
        text += part;
        if (j % 4 == 0) text += "|";
    }
    return text;
}

void reportFitFailure(const char* modelName, int n, const double* params, double failureX, int16_t overflow,
                      int16_t evaluationFailed, int32_t errorId) {
    if (!overflow && !evaluationFailed && errorId == 0) return;
    const std::string parameters = fitParameterText(n, params);
    char x[40];
    std::snprintf(x, sizeof x, "%-.7g", failureX);
    std::string model = modelName ? modelName : "";
    if (overflow) {
        showMessage(ids::analysis::fitOverflow, 1, model.c_str(), x, parameters.c_str());
        return;
    }
    model += reasonOf(errorId);
    showMessage(ids::analysis::fitEvaluationFailed, 1, model.c_str(), x, parameters.c_str());
}

int16_t runNonlinearFit(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                        const double* y, const double* sigma, int32_t n, int32_t z, int32_t* iterations) {
    *iterations = 0;
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    if (!c.fit) return 0;
    CurveFit& f = *c.fit;
    if (f.workWord) {
        // The stored result keeps the count of the run that found it, so
        // that its text reads the same at every computation.
        *iterations = f.iterations;
        return drawFitCurve(chart, xAxis, yAxis, curve, &f.work1[1], nullptr, nullptr, z);
    }
    FitSettings settings = settingsOf(c);
    if (settings.paramCount < 1) return 0;
    // Start values of a built-in model from the curve's points: the fit
    // starts from them, and only the steps they come with are kept.
    const bool estimate = (c.options6 & nf::builtinModel) && (c.options6 & nf::estimateStart);
    if (estimate && estimateStartValues(chart, &c, f.converged, settings.startParams, settings.paramSteps) != 1) {
        debugMessage("Could not estimate parameters for formula with this dataset!");
        switchFitOff(c);
        return 0;
    }
    // The model's text: the model itself, or the simplex's fallback for an
    // analytic one.
    const char* text = c.curveText ? c.curveText : "";
    FormulaCodeHolder compiled;
    int16_t compileError = 0;
    const bool textCompiles = compileFormula(text, &compiled.code, &compileError, 1) != 0;
    if (textCompiles) compiled.code.meanValue = meanOf(y, n);
    FitModel model;
    const bool analytic = !(c.options6 & nf::modelFromText) && f.converged >= 1 && f.converged <= 3;
    if (!(c.options6 & nf::modelFromText) && f.converged == 0) debugMessage("Error in marqFit: levMarc.formulaNo = 0!");
    if (analytic) {
        model.formulaNo = f.converged;
    } else if (!textCompiles) {
        showFormulaError(text, compiled.code.pos, compileError);
        switchFitOff(c);
        return 0;
    } else {
        model.code = &compiled.code;
    }
    ProgressLink link;
    openFitProgress(&link, requestViewOf(chart), curve);
    FitProgressHook hook{hookNow, hookUpdate, &link};
    FitPoints points{x, y, sigma, n};
    FitRunResult result;
    const int16_t ok = runFitPasses(model, textCompiles ? &compiled.code : nullptr, points, settings, &c.options6,
                                    link.window ? &hook : nullptr, &result);
    closeFitProgress(&link);
    if (result.noModelText) {
        showFormulaError(text, compiled.code.pos, compileError);
        switchFitOff(c);
        return 0;
    }
    if (!ok) {
        const std::string name = modelNameOf(c);
        reportFitFailure(name.c_str(), settings.paramCount, settings.startParams, result.status.failureX,
                         result.status.overflow, result.status.evaluationFailed, result.status.errorId);
        switchFitOff(c);
        return 0;
    }
    storeResult(c, result, points, settings);
    if (estimate)
        for (int j = 1; j <= settings.paramCount; ++j) f.errors[j] = settings.paramSteps[j];
    *iterations = result.iterations;
    drawFitCurve(chart, xAxis, yAxis, curve, &f.work1[1], nullptr, nullptr, z);
    return 1;
}

} // namespace analysis
