// The smoothing panel of a curve.
#include "chart/dialogs/smoothingpanel.h"

#include <algorithm>
#include <cmath>

#include "chart/dialogs/curveanalysisfields.h"
#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingspage.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace si = smoothingitem;
namespace ab = analysisbit;

constexpr int kSmoothingPanelTemplate = 27;
constexpr int16_t kSmoothingPanelHelpPanel = 26418;
// Also stored as the smoothing parameter when neither the spline nor Savitzky-Golay is chosen.
constexpr double kDefaultFactor = 50.0;
constexpr double kMostFactor = 100.0;
constexpr int32_t kMostOrder = 12;
// Odd, so that madeOdd leaves a width capped here at 17.
constexpr int32_t kMostDefaultWidth = 17;

// The form's user data: the values the items show, the choice whose values
// they show (0, smoothingSpline or savitzkyGolay) and whether they show the
// moving average's.
struct SmoothingPanelState {
    // One width serves both the Savitzky-Golay and the moving average items, as the curve too
    // stores a single width.
    int32_t width;
    int32_t passes;
    int32_t order;
    // Rows of the chart's data store: the upper bound for typed widths and the base of the default
    // widths and pass count.
    int32_t rows;
    double factor;
    uint32_t shown;
    // Kept apart from shown because the moving average bit lies in options4, while the two choices
    // held in shown are bits of options.
    int16_t movingShown;
};

// Rounds an even number up, so 8 becomes 9 and 0 becomes 1. An odd window has a middle row with as
// many neighbours on either side.
int32_t madeOdd(int32_t n) { return n % 2 == 0 ? n + 1 : n; }

// The default Savitzky-Golay window and order of a chart of `rows` rows.
void defaultWindow(int32_t rows, int32_t* width, int32_t* order) {
    // 100 rows give 25, capped to 17, with order 4; 40 rows give 10, made 11, also with order 4.
    // Below 24 rows the quarter is at most 5, and the result is width 5 with order 2.
    const int32_t w = madeOdd(std::min(rows / 4, kMostDefaultWidth));
    *width = w <= 6 ? 5 : w;
    *order = w <= 6 ? 2 : 4;
}
int32_t movingAverageDefault(int32_t rows) { return madeOdd(std::min(rows, kMostDefaultWidth)); }

// A window width typed: at least 1, at most the number of rows, odd.
int32_t readWidth(QplForm* form, int16_t item, int32_t rows) {
    // The inner max keeps the upper bound at 1 or more when the chart has no rows, since
    // std::clamp needs its bounds in order. With 100 rows, a typed 0 becomes 1 and a typed 8
    // becomes 9.
    return madeOdd(std::clamp(getFormItemInt(form, item), int32_t{1}, std::max(rows, int32_t{1})));
}
int32_t readOrder(QplForm* form, int32_t width) {
    // A window of width points determines a polynomial of degree width - 1 at most, so width 5
    // turns a typed 9 into 4. The caller therefore has to read the width first.
    return std::min({std::max(getFormItemInt(form, si::sgOrder), int32_t{0}), kMostOrder, width - 1});
}
double readFactor(QplForm* form) {
    const double v = getFormItemNumber(form, si::factor);
    // The finite test comes first because std::clamp would let a NaN through. An infinite value
    // gives 50 too, not the nearer bound.
    return std::isfinite(v) ? std::clamp(v, 0.0, kMostFactor) : kDefaultFactor;
}

// Makes the items of each choice usable only while that choice is checked. It has to run after the
// items are first filled and after each click, because it reads the check marks as they stand.
void applySmoothingRules(QplForm* form) {
    for (int16_t item : {4, 13, 6}) enableFormItem(form, item, flag(checked(form, si::spline)));
    for (int16_t item : {18, 17, 15, 16}) enableFormItem(form, item, flag(checked(form, si::savitzkyGolay)));
    for (int16_t item : {9, 10}) enableFormItem(form, item, flag(checked(form, si::passes)));
    for (int16_t item : {21, 22}) enableFormItem(form, item, flag(checked(form, si::movingAverage)));
}

int16_t smoothingHandler(QplForm* form, int16_t item) {
    // Used without a null test, so userData must point to the state before a click reaches this
    // handler.
    auto& s = *static_cast<SmoothingPanelState*>(form->userData);
    switch (item) {
        case si::spline:
            // If the item already shows a spline factor, the typed one is taken into the state;
            // otherwise the state's factor is written into the item.
            if (s.shown == ab::smoothingSpline)
                s.factor = readFactor(form);
            else
                setFormItemNumber(form, si::factor, "%.2f", s.factor);
            s.shown = ab::smoothingSpline;
            break;
        case si::savitzkyGolay:
            if (s.shown == ab::savitzkyGolay) {
                s.width = readWidth(form, si::sgWidth, s.rows);
                // Bounded by the width just read, so these two lines cannot change places.
                s.order = readOrder(form, s.width);
            } else {
                setFormItemInt(form, si::sgWidth, s.width);
                setFormItemInt(form, si::sgOrder, s.order);
            }
            s.shown = ab::savitzkyGolay;
            break;
        case si::passes:
            // Coming from another choice, the passes start at an eighth of
            // the rows, at least one pass.
            if (s.shown != 0 || s.movingShown) s.passes = std::max(s.rows / 8, int32_t{1});
            setFormItemInt(form, si::passCount, s.passes);
            break;
        case si::movingAverage:
            if (!s.movingShown) {
                setFormItemInt(form, si::maWidth, s.width);
            } else {
                s.width = movingAverageDefault(s.rows);
            }
            s.movingShown = 1;
            break;
        default: break;
    }
    applySmoothingRules(form);
    return item;
}

void showSmoothing(QplForm* form, const ChartCurve* c, SmoothingPanelState* s, int16_t index) {
    // The accessors give assignable references, which readSmoothing writes through; here they are
    // only read.
    auto* curve = const_cast<ChartCurve*>(c);
    const bool sg = (c->options & ab::savitzkyGolay) != 0;
    const bool spline = (c->options & ab::smoothingSpline) != 0;
    const bool moving = (c->options4 & kMovingAverage) != 0;
    const int32_t width = smoothingWidth(curve);
    // Defaults go in first and stored values replace them below, so a curve without Savitzky-Golay
    // or moving average offers a window fitted to its rows.
    defaultWindow(s->rows, &s->width, &s->order);
    if (sg || moving) s->width = width;
    // The curve's one smoothing parameter is a double that holds the order for Savitzky-Golay and
    // the factor for a spline, hence the rounding.
    if (sg) s->order = static_cast<int32_t>(std::lround(smoothingParameter(curve)));
    s->passes = width != 0 ? width : 1;
    s->factor = spline ? smoothingParameter(curve) : kDefaultFactor;
    s->shown = spline ? ab::smoothingSpline : sg ? ab::savitzkyGolay : 0;
    s->movingShown = flag(moving);
    setFormItemChecked(form, si::none, flag(!sg && !spline && !moving && width == 0));
    setFormItemChecked(form, si::spline, flag(spline));
    setFormItemNumber(form, si::factor, "%.2f", s->factor);
    setFormItemChecked(form, si::weighted, flag(c->options6 & fitbit::weightedFit));
    // The stored width doubles as the number of passes: without the Savitzky-Golay or moving
    // average bit, a width of 3 means three passes.
    setFormItemChecked(form, si::passes, flag(width != 0 && !sg && !moving));
    setFormItemInt(form, si::passCount, s->passes);
    setFormItemChecked(form, si::savitzkyGolay, flag(sg));
    setFormItemInt(form, si::sgWidth, s->width);
    setFormItemInt(form, si::sgOrder, s->order);
    setFormItemChecked(form, si::movingAverage, flag(moving));
    setFormItemInt(form, si::maWidth, s->width);
    showAllCurvesBox(form, si::allCurves, index);
}

// Writes the checked choice into the curve. The choices share one width and one parameter, so the
// order of the blocks matters: later ones overwrite what earlier ones reset. For a spline with
// factor 30, the parameter becomes 50 first, the width 0, then the parameter 30.
void readSmoothing(QplForm* form, const SmoothingPanelState& s, ChartCurve* c) {
    if (checked(form, si::savitzkyGolay)) {
        c->options |= ab::savitzkyGolay;
        smoothingWidth(c) = readWidth(form, si::sgWidth, s.rows);
        smoothingParameter(c) = readOrder(form, smoothingWidth(c));
    } else {
        c->options &= ~ab::savitzkyGolay;
        smoothingParameter(c) = kDefaultFactor;
    }
    if (checked(form, si::movingAverage)) {
        c->options4 |= kMovingAverage;
        smoothingWidth(c) = readWidth(form, si::maWidth, s.rows);
    } else {
        c->options4 &= ~kMovingAverage;
    }
    // Must come before the passes are read: they set neither bit, so clearing the width afterwards
    // would wipe out their count.
    if (!(c->options & ab::savitzkyGolay) && !(c->options4 & kMovingAverage)) smoothingWidth(c) = 0;
    if (checked(form, si::passes)) {
        smoothingWidth(c) = std::max(getFormItemInt(form, si::passCount), int32_t{1});
        // Passes get the joined polyline unless a cubic or Akima spline already draws the curve.
        if (!(c->options & (ab::cubicSpline | ab::akimaSpline))) c->options |= ab::joinPolyline;
    }
    if (checked(form, si::spline)) {
        c->options |= ab::smoothingSpline;
        smoothingParameter(c) = readFactor(form);
        c->options &= ~ab::joinPolyline;
        // Written only for a spline; with another choice the stored weighting stays as it was.
        setBit(&c->options6, fitbit::weightedFit, checked(form, si::weighted));
    } else {
        // Choosing the spline cleared the polyline bit, so leaving it sets the bit again. The old
        // spline bit must be tested before the next line clears it.
        if (c->options & ab::smoothingSpline) c->options |= ab::joinPolyline;
        c->options &= ~ab::smoothingSpline;
    }
    // A smoothing spline excludes the two interpolating splines, so their bits go.
    if (c->options & ab::smoothingSpline) c->options &= ~(ab::cubicSpline | ab::akimaSpline);
}

} // namespace

int16_t editSmoothing(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    SmoothingPanelState state{};
    state.rows = chart->dataStore.rows;
    QplForm form{};
    if (!openSettingsPage(&form, kSmoothingPanelTemplate, smoothingHandler, kSmoothingPanelHelpPanel,
                          ids::analysis::smoothingTitle, chart, curve, curve->yColumn, index))
        return 0;
    form.userData = &state;
    showSmoothing(&form, curve, &state, index);
    applySmoothingRules(&form);
    if (runForm(&form, si::ok) != si::ok) {
        closeForm(&form);
        return 0;
    }
    // Index 0 is the template, whose change covers all curves whatever the box says.
    const bool all = index == 0 || checked(&form, si::allCurves);
    CurveChange change{};
    if (!beginCurveChange(window, &change, chart, curve, flag(all))) {
        closeForm(&form);
        return 0;
    }
    ChartCurve* c = workingCurve(&change);
    // Reads the items directly, so the form has to stay open until this is done.
    readSmoothing(&form, state, c);
    closeForm(&form);
    if (all) {
        // The option bits taken over as a group: masking them out of the slot first also removes
        // bits that the edited curve lacks, while the slot's other options stay.
        constexpr uint32_t kCopied = ab::cubicSpline | ab::akimaSpline | ab::smoothingSpline | ab::savitzkyGolay |
                                     ab::joinPolyline | ab::pointMarkers;
        for (int32_t n = 1; n < kChartSlotCount; ++n) {
            ChartCurve* s = workingSlot(&change, n);
            // Curves of other families keep their settings.
            if (!(s->options5 & settingsbit::lineFamily)) continue;
            s->options = (s->options & ~kCopied) | (c->options & kCopied);
            setBit(&s->options4, kMovingAverage, (c->options4 & kMovingAverage) != 0);
            smoothingParameter(s) = smoothingParameter(c);
            setBit(&s->options6, fitbit::weightedFit, (c->options6 & fitbit::weightedFit) != 0);
            smoothingWidth(s) = smoothingWidth(c);
        }
    }
    return commitCurveChange(window, &change, 0);
}
