// The linear prediction and interpolation panels of a curve.
#include "chart/dialogs/predictionpanels.h"

#include <cmath>
#include <utility>

#include "chart/dialogs/curveanalysisfields.h"
#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingspage.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/layout/axischain.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/base/alert.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace ii = interpolationitem;
namespace ab = analysisbit;

// Two editors set up a curve's linear prediction and its spline interpolation. Each fills a form
// from the curve, runs it, and begins a change only after OK; the form then goes into a working
// curve, and for all curves the result is copied to the slots that qualify before the commit.
// Prediction can also move the axis maximum, so its record wraps the curve change with an exchange
// of that value, while interpolation needs the curve change alone. The item callbacks only adjust
// which items are enabled or ticked.
constexpr int kPredictionTemplate = 20;
constexpr int kInterpolationTemplate = 26;
constexpr int16_t kPredictionHelp = 26411;
constexpr int16_t kInterpolationHelp = 26417;

// A value of an item on the axis of the curve's X values; false, after the
// field alert, when it holds none.
bool readPredictionPanelsValue(QplForm* form, int16_t item, const ChartAxis* axis, double* value) {
    if (readAxisItem(form, item, axis, value)) return true;
    alertMessage(ids::analysis::curveRangeNoValue);
    return false;
}
// Without an axis the value is shown as a plain number.
void showPredictionPanelsValue(QplForm* form, int16_t item, const ChartAxis* axis, double value) {
    if (axis)
        showAxisValue(form, item, "%-.5g", *axis, value);
    else
        setFormItemNumber(form, item, "%-.5g", value);
}

// ---- Linear prediction ----

void applyPredictionRules(QplForm* form) {
    const bool on = checked(form, predictionitem::on);
    for (int16_t item : {4, 2, 3, 7, 8, 6, 10, 11, 17, 15, 16}) enableFormItem(form, item, flag(on));
    const bool maximum = on && checked(form, predictionitem::setAxisMaximum);
    // Items 15 and 16 were enabled with the rest above; this second pass disables them again
    // unless the axis maximum box is ticked too.
    for (int16_t item : {15, 16}) enableFormItem(form, item, flag(maximum));
}

int16_t predictionHandler(QplForm* form, int16_t item) {
    if (item == predictionitem::on || item == predictionitem::setAxisMaximum) applyPredictionRules(form);
    return item;
}

// The other fits a prediction replaces.
void removeOtherFits(ChartCurve* c) {
    // Each fit is cleared together with its option bit and its state, so that no flag stays behind
    // for a fit that is gone.
    if (c->hasFit) {
        c->options5 &= ~kNonlinearFitState;
        dropNonlinearFit(c);
        c->options &= ~ab::nonlinearFit;
    }
    if (c->curveMode != 0) {
        c->options &= ~ab::polynomialFit;
        c->curveMode = 0;
    }
}

// The chart value the panel changes beside the curves: the maximum of the
// axis of the curve's X values.
struct PredictionChange {
    // Must stay the first member, because exchangeAxisMaximum casts the head back to the whole
    // record.
    SettingsChange head;
    int32_t axisIndex; // -1: none
    double maximum;
};

int16_t exchangeAxisMaximum(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* r = reinterpret_cast<PredictionChange*>(record);
    // A curve without an X axis has nothing to exchange, which counts as success.
    if (r->axisIndex < 0) return 1;
    double& maximum = chart->axes[r->axisIndex].maximum;
    // Direction 0 copies the chart's maximum into the record; any other swaps the two, so the
    // replaced maximum stays available for undo.
    if (direction == 0)
        r->maximum = maximum;
    else
        std::swap(r->maximum, maximum);
    return 1;
}

// ---- Interpolation ----

void applyInterpolationRules(QplForm* form) {
    // Ticking either spline clears the box for none and enables items 5 to 8; with neither ticked
    // they are disabled.
    const bool on = checked(form, ii::cubic) || checked(form, ii::akima);
    if (on) setFormItemChecked(form, ii::none, 0);
    for (int16_t item : {6, 8, 5, 7}) enableFormItem(form, item, flag(on));
}

int16_t interpolationHandler(QplForm* form, int16_t item) {
    applyInterpolationRules(form);
    return item;
}

} // namespace

int16_t editLinearPrediction(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    int16_t type = 0;
    ChartAxis* axis = getCurveXAxis(chart, curve, &type);
    const RangeItems range{axis, predictionitem::from, predictionitem::to};
    QplForm form{};
    if (!openSettingsPage(&form, kPredictionTemplate, predictionHandler, kPredictionHelp,
                          ids::analysis::predictionTitle, chart, curve, curve->yColumn, index))
        return 0;
    setFormItemChecked(&form, predictionitem::on, flag(curve->options & ab::linearPrediction));
    showRangeItems(&form, range, curve);
    setFormItemLimit(&form, predictionitem::until, 37);
    setFormItemLimit(&form, predictionitem::axisMaximum, 37);
    showPredictionPanelsValue(&form, predictionitem::until, axis, predictionEnd(curve));
    showPredictionPanelsValue(&form, predictionitem::axisMaximum, axis, axis ? axis->maximum : 0.0);
    // The box starts ticked at every opening, whatever the axis holds.
    setFormItemChecked(&form, predictionitem::setAxisMaximum, 1);
    setFormItemInt(&form, predictionitem::order, getMemOrder(curve));
    showAllCurvesBox(&form, predictionitem::allCurves, index);
    applyPredictionRules(&form);
    if (runForm(&form, predictionitem::ok) != predictionitem::ok) {
        closeForm(&form);
        return 0;
    }
    const bool all = index == 0 || checked(&form, predictionitem::allCurves);
    PredictionChange record{};
    record.head.recordSize = static_cast<int32_t>(sizeof(PredictionChange));
    record.head.exchange = exchangeAxisMaximum;
    // The record keeps the axis as its position in chart->axes, found by pointer difference: the
    // third axis gives 2.
    record.axisIndex = axis ? static_cast<int32_t>(axis - chart->axes) : -1;
    // Loads the present maximum first, so if no new one is read below, the exchange swaps equal
    // values and the axis stays as it is.
    exchangeAxisMaximum(&record.head, chart, 0);
    if (!beginSettingsChange(window, &record.head, chart, curve, flag(all))) {
        closeForm(&form);
        return 0;
    }
    CurveChange& change = record.head.curves;
    ChartCurve* c = workingCurve(&change);
    readRangeItems(&form, range, c);
    double value = 0;
    // When the field holds no value the alert appears, the curve keeps its previous end, and the
    // rest of the form is still saved.
    if (readPredictionPanelsValue(&form, predictionitem::until, axis, &value)) predictionEnd(c) = value;
    if (axis && checked(&form, predictionitem::setAxisMaximum) &&
        readPredictionPanelsValue(&form, predictionitem::axisMaximum, axis, &value))
        record.maximum = value;
    const int32_t order = getFormItemInt(&form, predictionitem::order);
    // Orders from 1 to 32767 are kept; 0, a negative number or 40000 becomes 1 instead of being
    // cut to 16 bits.
    setMemOrder(c, static_cast<int16_t>(order > 0 && order <= INT16_MAX ? order : 1));
    setBit(&c->options, ab::linearPrediction, checked(&form, predictionitem::on));
    removeOtherFits(c);
    closeForm(&form);
    if (all) {
        for (int32_t n = 1; n < kChartSlotCount; ++n) {
            ChartCurve* s = workingSlot(&change, n);
            // Slots without this mark are left entirely alone, including their own fits.
            if (!(s->legendSymbolWord & kPredictionSample)) continue;
            removeOtherFits(s);
            fitRangeStart(s) = fitRangeStart(c);
            fitRangeEnd(s) = fitRangeEnd(c);
            setMemOrder(s, getMemOrder(c));
            // Values are taken from the working curve, not the form, which is already closed here.
            setBit(&s->options, ab::linearPrediction, (c->options & ab::linearPrediction) != 0);
            predictionEnd(s) = predictionEnd(c);
        }
    }
    return commitSettingsChange(window, &record.head, 0) ? 1 : 0;
}

int16_t editInterpolation(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    int16_t type = 0;
    ChartAxis* axis = getCurveXAxis(chart, curve, &type);
    const RangeItems range{axis, ii::from, ii::to};
    QplForm form{};
    if (!openSettingsPage(&form, kInterpolationTemplate, interpolationHandler, kInterpolationHelp,
                          ids::analysis::interpolationTitle, chart, curve, curve->yColumn, index))
        return 0;
    const bool cubic = (curve->options & ab::cubicSpline) != 0;
    // Cubic wins when both bits are set, so at most one spline is shown ticked.
    const bool akima = !cubic && (curve->options & ab::akimaSpline) != 0;
    setFormItemChecked(&form, ii::none, flag(!cubic && !akima));
    setFormItemChecked(&form, ii::cubic, flag(cubic));
    setFormItemChecked(&form, ii::akima, flag(akima));
    showRangeItems(&form, range, curve);
    showAllCurvesBox(&form, ii::allCurves, index);
    applyInterpolationRules(&form);
    if (runForm(&form, ii::ok) != ii::ok) {
        closeForm(&form);
        return 0;
    }
    const bool all = index == 0 || checked(&form, ii::allCurves);
    CurveChange change{};
    if (!beginCurveChange(window, &change, chart, curve, flag(all))) {
        closeForm(&form);
        return 0;
    }
    ChartCurve* c = workingCurve(&change);
    // Must be taken before the bits are overwritten from the form; it tells a spline being
    // switched off from a curve that never had one.
    const bool hadCurve = (c->options & (ab::cubicSpline | ab::akimaSpline)) != 0;
    readRangeItems(&form, range, c);
    setBit(&c->options, ab::cubicSpline, checked(&form, ii::cubic));
    setBit(&c->options, ab::akimaSpline, checked(&form, ii::akima));
    closeForm(&form);
    // Switching a spline off falls back to joining the points by a polyline, unless a smoothing
    // spline is set. A curve that had neither spline keeps its join setting.
    if (hadCurve && !(c->options & (ab::cubicSpline | ab::akimaSpline | ab::smoothingSpline)))
        c->options |= ab::joinPolyline;
    // A cubic or Akima spline excludes the smoothing spline and the polyline, so both bits go and
    // the smoothing width returns to 0.
    if (c->options & (ab::cubicSpline | ab::akimaSpline)) {
        c->options &= ~(ab::smoothingSpline | ab::joinPolyline);
        smoothingWidth(c) = 0;
    }
    if (all) {
        constexpr uint32_t kCopied = ab::joinPolyline | ab::cubicSpline | ab::akimaSpline;
        for (int32_t n = 1; n < kChartSlotCount; ++n) {
            ChartCurve* s = workingSlot(&change, n);
            // Only slots of the line family take the interpolation; the others keep their range
            // and options.
            if (!(s->options5 & settingsbit::lineFamily)) continue;
            fitRangeStart(s) = fitRangeStart(c);
            fitRangeEnd(s) = fitRangeEnd(c);
            // Replaces exactly the three copied bits and keeps the slot's others: a slot with only
            // joinPolyline set, given a cubic spline, loses joinPolyline and gains cubicSpline.
            s->options = (s->options & ~kCopied) | (c->options & kCopied);
            smoothingWidth(s) = smoothingWidth(c);
        }
    }
    return commitCurveChange(window, &change, 0);
}
