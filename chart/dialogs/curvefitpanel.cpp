// The fit panel of a curve.
#include "chart/dialogs/curvefitpanel.h"

#include <utility>

#include "chart/dialogs/curveanalysisfields.h"
#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/numberforms.h"
#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingspage.h"
#include "chart/layout/axischain.h"
#include "chart/layout/numbertext.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "resources/stringids.h"

namespace {

namespace fi = fititem;
namespace ab = analysisbit;

// Runs a modal form over one curve's fit settings and turns the answers into option bits, a degree
// and an x range. The form handler re-applies the enabling rules after each event. Once the form
// is confirmed, a settings change is begun, a working copy of the curve is filled in, the
// nonlinear dialog may edit that copy, and the change is then committed or dropped whole. The
// result number format belongs to the chart's first value box, so an exchange record carries it
// through the same change. For the whole curve set the finished template copy is then spread over
// the other slots.
constexpr int kCurveFitPanelTemplate = 28;
constexpr int16_t kCurveFitPanelHelpPanel = 26410;
constexpr int16_t kMostDegree = 26;

// Global: the installed nonlinear fit dialog (the program's, or a test's).
const NonlinearFitDialogOps* nonlinearOps = nullptr;

// A table with an empty slot counts as no dialog, so this has to be asked before calling through
// nonlinearOps.
bool hasNonlinearDialog() { return nonlinearOps && nonlinearOps->editNonlinearFit; }

// What the handler reaches through the form's userData. It lives in the frame of editCurveFit,
// which also closes the form, so it outlasts the events.
struct FitForm {
    ShortNumberFormat format; // the result number format being edited
    ListBoxBlock windows;
};

bool fitChosen(QplForm* form) {
    for (int16_t item : {fi::straightLine, fi::errorsInBoth, fi::orthogonal, fi::nonlinear, fi::svd})
        if (checked(form, item)) return true;
    return false;
}

// The rules of the items after an event of `item` (and before the form is
// shown, for the straight line, the orthogonal polynomial and the nonlinear
// fit).
void applyFitRules(QplForm* form, int16_t item) {
    // Both merits are read before anything is changed, so the fallback below judges what the user
    // left checked.
    const bool lorentz = checked(form, fi::lorentz), absolute = checked(form, fi::absolute);
    // A newly checked fit that does not go with the present merit falls back to least squares: a
    // straight line gives up lorentz, errorsInBoth gives up absolute and lorentz, and the two
    // polynomials take least squares in any case.
    if (checked(form, item) &&
        ((item == fi::straightLine && lorentz) || (item == fi::errorsInBoth && (absolute || lorentz)) ||
         item == fi::orthogonal || item == fi::svd))
        setFormItemChecked(form, fi::leastSquares, 1);
    // This has to come before fitChosen, which counts errorsInBoth by itself and would otherwise
    // report a fit after the user left the straight line for fi::none.
    if (!checked(form, fi::straightLine)) setFormItemChecked(form, fi::errorsInBoth, 0);
    const bool chosen = fitChosen(form);
    for (int16_t i :
         {fi::writeText, fi::allTexts, fi::numberFormat, fi::rangeLabel1, fi::rangeLabel2, fi::range1, fi::range2})
        enableFormItem(form, i, flag(chosen));
    enableFormItem(form, fi::textWindow, flag(chosen && checked(form, fi::writeText)));
    // The merit items start disabled and are enabled again for the chosen fit, so the branches
    // below name only what that fit allows.
    for (int16_t i : {fi::leastSquares, fi::absolute, fi::lorentz, fi::errorsInBoth}) enableFormItem(form, i, 0);
    const bool polynomial = checked(form, fi::orthogonal) || checked(form, fi::svd);
    enableFormItem(form, fi::degreeLabel, flag(polynomial));
    enableFormItem(form, fi::degree, flag(polynomial));
    if (chosen) enableFormItem(form, fi::leastSquares, 1);
    if (checked(form, fi::nonlinear)) {
        for (int16_t i : {fi::leastSquares, fi::absolute, fi::lorentz}) enableFormItem(form, i, 1);
    } else if (checked(form, fi::straightLine)) {
        enableFormItem(form, fi::absolute, 1);
        enableFormItem(form, fi::errorsInBoth, 1);
        if (checked(form, fi::errorsInBoth)) {
            enableFormItem(form, fi::leastSquares, 1);
            enableFormItem(form, fi::absolute, 0);
        }
    }
    // Weights remain for the svd polynomial, the nonlinear fit and a straight line with neither
    // the absolute merit nor errors in both coordinates.
    const bool weighted = chosen && !(checked(form, fi::straightLine) && checked(form, fi::absolute)) &&
                          !checked(form, fi::errorsInBoth) && !checked(form, fi::orthogonal);
    enableFormItem(form, fi::weighted, flag(weighted));
    enableFormItem(form, fi::nonlinear, flag(hasNonlinearDialog()));
}

int16_t fitFormHandler(QplForm* form, int16_t item) {
    auto& d = *static_cast<FitForm*>(form->userData);
    // Only the copy in d.format is edited; it reaches the chart after OK, so Cancel loses it.
    if (item == fi::numberFormat && fitChosen(form)) editShortNumberFormat(&d.format);
    applyFitRules(form, item);
    // A polynomial's degree outside 1..26 keeps the panel open on the field.
    int32_t degree = 0;
    // The degree is tested only while its field is enabled, so an old number there cannot block OK
    // for a straight line. With svd and a degree of 27 the answer is fi::degree instead of fi::ok.
    if (item == fi::ok && !(form->items[fi::degree].state & itemstate::disabled) &&
        !readFormItemInRange(form, fi::degree, 1, kMostDegree, &degree))
        return fi::degree;
    return item;
}

void showFitItems(QplForm* form, const ChartCurve& c, const Chart& chart, int16_t index) {
    const uint32_t o = c.options6;
    setFormItemChecked(form, fi::none, flag(!(o & fitbit::regressions)));
    // Four different bits show as the one straight line choice, because editCurveFit stores plain,
    // weighted, absolute and errorsInBoth lines under different bits.
    setFormItemChecked(form, fi::straightLine,
                       flag(o & (fitbit::straightLineFit | fitbit::errorsInBothFit | fitbit::lineFitWithUncertainties |
                                 fitbit::lineFitUncertaintiesAlt)));
    setFormItemChecked(form, fi::svd, flag(o & fitbit::svdPolynomialFit));
    setFormItemChecked(form, fi::orthogonal, flag(o & fitbit::orthogonalPolynomialFit));
    setFormItemChecked(form, fi::nonlinear, flag(c.hasFit != 0));
    setFormItemChecked(form, fi::errorsInBoth, flag(o & fitbit::errorsInBothFit));
    // A curve without a regression holds curveMode 0 and shows 1, the least degree the handler
    // accepts.
    setFormItemInt(form, fi::degree, c.curveMode < 2 ? 1 : c.curveMode);
    setFormItemChecked(form, fi::leastSquares, flag(o & fitbit::leastSquaresMerit));
    setFormItemChecked(form, fi::absolute, flag(o & fitbit::absoluteMerit));
    setFormItemChecked(form, fi::lorentz, flag(o & fitbit::lorentzMerit));
    setFormItemChecked(form, fi::weighted, flag(o & fitbit::weightedFit));
    showAllCurvesBox(form, fi::allCurves, index);
    setFormItemChecked(form, fi::writeText, flag(o & fitbit::showRegressionText));
    setFormItemChecked(form, fi::allTexts, flag(chart.valueBoxes[0].value1 & kAllRegressionTexts));
}

// The chart's values the panel changes beside the curves: the legend flags
// and the result number format, both in the first value box.
struct FitChange {
    // Has to stay the first member: exchangeFitValues receives the address of the head and casts
    // it back to the whole FitChange.
    SettingsChange head;
    ChartValueBox box;
};

// Direction 0 copies the box into the record. Any other direction swaps record and chart, so a
// second run puts back what the first one replaced.
int16_t exchangeFitValues(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* r = reinterpret_cast<FitChange*>(record);
    if (direction == 0)
        r->box = chart->valueBoxes[0];
    else
        std::swap(r->box, chart->valueBoxes[0]);
    return 1;
}

// The line style of a fit that is new since the last computation: a bar
// curve's fit line takes its fill colour; any other curve becomes markers
// with the fit line in the curve's line style. A fit that was removed joins
// the points again when the curve is smoothed.
void styleForFit(ChartCurve* c, bool movingAverage, int32_t width) {
    // The two fit bits are tested together: a curve that goes from a polynomial to a nonlinear fit
    // had a fit in options2 already and keeps its line style.
    const uint32_t fits = ab::polynomialFit | ab::nonlinearFit;
    if (c->options & fits) {
        c->options &= ~ab::linearPrediction;
        if (!(c->options2 & fits)) {
            if (c->options & ab::barCurve) {
                c->line4.colour = c->fill2.colour;
            } else {
                c->line4 = c->line2;
                c->options = (c->options & ~ab::joinPolyline) | ab::pointMarkers;
            }
        }
    } else if ((c->options2 & fits) && (movingAverage || width != 0)) {
        c->options |= ab::joinPolyline;
    }
}

// The template's fit given to curve s of the whole set; false when memory
// ran out.
bool copyFitToCurve(ChartCurve* s, const ChartCurve* t) {
    const uint32_t fits = ab::polynomialFit | ab::nonlinearFit;
    if (t->hasFit || (t->options & ab::polynomialFit)) s->options &= ~ab::linearPrediction;
    s->shapeValues[6] = t->shapeValues[6];
    s->shapeValues[7] = t->shapeValues[7];
    s->curveMode = t->curveMode;
    s->options = (s->options & ~fits) | (t->options & fits);
    // The fit bits must be in s->options by now, since they are compared with the slot's own
    // options2; each slot is thus styled by its own earlier state.
    styleForFit(s, (t->options4 & kMovingAverage) != 0, t->curveValue);
    // The whole word is copied, so the merit, the weights and the regression text switch follow
    // the template too.
    s->options6 = t->options6;
    if (s->hasFit && !t->hasFit) {
        s->options5 &= ~kNonlinearFitState;
        dropNonlinearFit(s);
    }
    if (t->hasFit) return copyNonlinearFit(s, t);
    return true;
}

} // namespace

// Only the pointer is kept, so the table must outlive the panels that use it. Null takes the
// dialog away, and the rules then disable fi::nonlinear.
void setNonlinearFitDialogOps(const NonlinearFitDialogOps* ops) { nonlinearOps = ops; }

int16_t editCurveFit(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    int16_t type = 0;
    ChartAxis* axis = getCurveXAxis(chart, curve, &type);
    const RangeItems range{axis, fi::range1, fi::range2};
    FitForm d{readResultNumberFormat(chart->valueBoxes[0]), {}};
    QplForm form{};
    if (!openSettingsPage(&form, kCurveFitPanelTemplate, fitFormHandler, kCurveFitPanelHelpPanel,
                          ids::analysis::curveFitTitle, chart, curve, curve->yColumn, index))
        return 0;
    form.userData = &d;
    showFitItems(&form, *curve, *chart, index);
    showRangeItems(&form, range, curve);
    if (!attachListBox(&d.windows, &form, fi::textWindow) ||
        !insertListBoxItem(&d.windows, 0, getResString(ids::grapheditor::statisticsTitle))) {
        closeForm(&form);
        return 0;
    }
    selectListBoxItem(&d.windows, 0, 1);
    // Only the pass whose item is checked can change the merit; the others just repeat the
    // enabling.
    for (int16_t item : {fi::straightLine, fi::orthogonal, fi::nonlinear}) applyFitRules(&form, item);
    if (runForm(&form, fi::ok) != fi::ok) {
        closeForm(&form);
        return 0;
    }
    // The template, or a curve given to all, changes the whole curve set;
    // so does a regression text switch that the template takes over.
    const bool all = index == 0 || checked(&form, fi::allCurves);
    const bool text = checked(&form, fi::writeText);
    // The template's switch before the change. If it is on and the user turns the text off for
    // curve 3 alone, the two differ and the whole set is opened for change although `all` is
    // false.
    const bool templateText = (chart->templateCurve.options6 & fitbit::showRegressionText) != 0;
    FitChange record{};
    record.head.recordSize = static_cast<int32_t>(sizeof(FitChange));
    record.head.exchange = exchangeFitValues;
    // Fills record.box from the chart, so the edits below start from the present box and its other
    // values survive the exchange.
    exchangeFitValues(&record.head, chart, 0);
    if (!beginSettingsChange(window, &record.head, chart, curve, flag(all || text != templateText))) {
        closeForm(&form);
        return 0;
    }
    CurveChange& change = record.head.curves;
    // In a change of the whole set workingCurve is the template, so a curve edited by itself has
    // to be taken from its own slot.
    ChartCurve* c = all || !change.wholeSet ? workingCurve(&change) : workingSlot(&change, index);
    // Read now because the nonlinear dialog may add a fit record to the same curve further down.
    const bool hadNonlinear = c->hasFit != 0;
    readRangeItems(&form, range, c);
    // The handler passes over a disabled field, so the number is brought into 1..26 once more: 0
    // becomes 1, and 30 becomes 26 with a message.
    int32_t degree = getFormItemInt(&form, fi::degree);
    if (degree < 1) degree = 1;
    if (degree > kMostDegree) {
        degree = kMostDegree;
        showMessage(ids::analysis::degreeLimited, 1, kMostDegree);
    }
    uint32_t o = c->options6 & ~fitbit::regressions;
    // The order sets the precedence: errorsInBoth, then absolute, then weighted. The degree
    // becomes 1 whatever the field holds.
    if (checked(&form, fi::straightLine)) {
        degree = 1;
        if (checked(&form, fi::errorsInBoth))
            o |= fitbit::errorsInBothFit;
        else if (checked(&form, fi::absolute))
            o |= fitbit::lineFitWithUncertainties;
        else if (checked(&form, fi::weighted))
            o |= fitbit::lineFitWithUncertainties | fitbit::lineFitUncertaintiesAlt;
        else
            o |= fitbit::straightLineFit;
    }
    if (checked(&form, fi::svd)) o |= fitbit::svdPolynomialFit;
    if (checked(&form, fi::orthogonal)) o |= fitbit::orthogonalPolynomialFit;
    const bool regression = (o & fitbit::regressions) != 0;
    setBit(&c->options, ab::polynomialFit, regression);
    c->curveMode = static_cast<int16_t>(regression ? degree : 0);
    // Without an installed dialog a curve can keep the nonlinear fit it has but cannot get a new
    // one.
    const bool nonlinear = checked(&form, fi::nonlinear) && (hasNonlinearDialog() || c->hasFit);
    setBit(&c->options, ab::nonlinearFit, nonlinear);
    if (o & (fitbit::svdPolynomialFit | fitbit::lineFitWithUncertainties | fitbit::lineFitUncertaintiesAlt))
        setBit(&o, fitbit::weightedFit, checked(&form, fi::weighted));
    setBit(&o, fitbit::leastSquaresMerit, checked(&form, fi::leastSquares));
    setBit(&o, fitbit::absoluteMerit, checked(&form, fi::absolute));
    setBit(&o, fitbit::lorentzMerit, checked(&form, fi::lorentz));
    setBit(&o, fitbit::showRegressionText, text);
    c->options6 = o;
    const bool allTexts = checked(&form, fi::allTexts);
    record.box.value1 =
        allTexts ? (record.box.value1 | kAllRegressionTexts) : (record.box.value1 & ~kAllRegressionTexts);
    // The edited format is stored only when some regression text is asked for.
    if (allTexts || text) writeResultNumberFormat(record.box, d.format);
    // The answers needed from here on are in local variables, since the form is gone before the
    // nonlinear dialog opens.
    closeForm(&form);
    if (nonlinear && hasNonlinearDialog()) {
        if (nonlinearOps->editNonlinearFit(chart, c, axis, flag(all)) <= 0) {
            // The change is rolled back whole: nothing of the panel stays.
            dropSettingsChange(&record.head);
            return 0;
        }
        // Unless the fit uses the simplex method, the merit goes back to least squares, whatever
        // the panel had checked.
        if (!(c->options6 & fitbit::useSimplex))
            c->options6 = (c->options6 | fitbit::leastSquaresMerit) & ~(fitbit::absoluteMerit | fitbit::lorentzMerit);
    }
    // The option bit was set ahead of the dialog; it must not stand without a fit record.
    if (!c->hasFit) c->options &= ~ab::nonlinearFit;
    if (hadNonlinear && !nonlinear) {
        c->options5 &= ~kNonlinearFitState;
        dropNonlinearFit(c);
        c->options &= ~ab::nonlinearFit;
    }
    // Has to wait until the nonlinear bit is final, because the style depends on which fit bits
    // are set.
    styleForFit(c, (c->options4 & kMovingAverage) != 0, c->curveValue);
    // Every copy is made inside the change: a lack of memory fails it with
    // the chart as it was.
    if (all) {
        for (int32_t n = 1; n < kChartSlotCount; ++n) {
            if (copyFitToCurve(workingSlot(&change, n), c)) continue;
            dropSettingsChange(&record.head);
            alertMessage(ids::framework::outOfMemory);
            return 0;
        }
    } else if (change.wholeSet) {
        // The edited slot has the switch already; the template takes it too, which is why the
        // whole set was opened.
        setBit(&workingCurve(&change)->options6, fitbit::showRegressionText, text);
    }
    return commitSettingsChange(window, &record.head, 0) ? 1 : 0;
}
