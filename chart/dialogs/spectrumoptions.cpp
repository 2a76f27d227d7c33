// The option dialogs of the FFT spectrum, the maximum-entropy spectrum and
// the periodogram.
#include "chart/dialogs/spectrumoptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/pageflags.h"
#include "chart/layout/chartcolumns.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/filteroptions.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

// Edits the settings of three spectrum computations in the chart's template curve. Each editor
// copies the template's option word, fills a form from it, runs the form and hands a store
// function to commitOptions, which writes the items into the working curve and commits them as one
// undo step. The option word copied at the start is compared with the template afterwards to see
// whether the abscissa unit changed. The periodogram editor first derives the permitted frequency
// range from the chart's data, and its handler keeps the entries within it.
constexpr const char* kSpectrumOptionsResource = "RSCSPTYP";
constexpr int16_t kSpectrumOptionsFormFlags = 5; // titled, centred
constexpr uint32_t kSpectrumKind = 0x40000;
constexpr uint32_t kPeriodogramKind = 0x2000000;

void setSpectrumOptionsBit(uint32_t& word, uint32_t bit, bool on) {
    if (on)
        word |= bit;
    else
        word &= ~bit;
}

// Writes the edited options into the template curve as one undo step; 0
// when the change could not begin.
template <typename Store>
int16_t commitOptions(QplWindow* view, Chart* chart, ChartCurve* templateCurve, QplForm* form, Store store) {
    // This function closes the form on both of its paths, so a caller must not close it again or
    // read its items afterwards.
    CurveChange change{};
    if (!beginCurveChange(view, &change, chart, templateCurve, 0)) {
        closeForm(form);
        return 0;
    }
    // The store function reads the form's items, so it has to run while the form is still open.
    store(*workingCurve(&change));
    closeForm(form);
    return commitCurveChange(view, &change, 0) ? 1 : 0;
}

// A changed unit of the abscissa asks the computation for a new X scale.
void noteUnitChange(Chart* chart, uint32_t before, const ChartCurve* templateCurve) {
    // The exclusive or leaves the unit bit set only when the two words differ in it, so a switch
    // in either direction requests the new scale and an untouched unit does not.
    if ((before ^ templateCurve->filterFlags) & filteropt::periodUnits) chart->stateFlags |= chartstate::rescaleX;
}

// FFT spectrum.

constexpr int kFftTemplate = 2;
constexpr int16_t kFftHelp = 26138;

int16_t editFft(Chart* chart, QplWindow* view, ChartCurve* t) {
    namespace fi = fftspectrumitem;
    QplForm form{};
    if (!openForm(&form, kSpectrumOptionsResource, kFftTemplate, nullptr, kSpectrumOptionsFormFlags)) return 0;
    form.helpId = kFftHelp;
    // A copy, not a reference: the commit changes the template's word, and noteUnitChange needs
    // the value from before it.
    const uint32_t options = t->filterFlags;
    setFormItemChecked(&form, (options & filteropt::truncateToPowerOfTwo) ? fi::truncateLength : fi::padLength, 1);
    // One window item is checked even if several window bits are set: parabolic goes before
    // triangular, and triangular before cosine. Without any of the bits the item for no window is
    // checked.
    int16_t window = fi::noWindow;
    if (options & filteropt::parabolicWindow)
        window = fi::parabolicWindow;
    else if (options & filteropt::triangularWindow)
        window = fi::triangularWindow;
    else if (options & filteropt::cosineWindow)
        window = fi::cosineWindow;
    setFormItemChecked(&form, window, 1);
    setFormItemChecked(&form, (options & filteropt::periodUnits) ? fi::periods : fi::frequencies, 1);
    setFormItemChecked(&form, fi::powerSpectrum, (options & filteropt::powerSpectrum) ? 1 : 0);
    setFormItemChecked(&form, fi::detrend, (options & filteropt::detrendFirst) ? 1 : 0);
    setFormItemChecked(&form, fi::normalize, (options & filteropt::normalizeToMaximum) ? 1 : 0);
    if (runForm(&form, fi::ok) != fi::ok) {
        closeForm(&form);
        return 0;
    }
    const int16_t done = commitOptions(view, chart, t, &form, [&](ChartCurve& c) {
        uint32_t& f = c.filterFlags;
        setSpectrumOptionsBit(f, filteropt::truncateToPowerOfTwo, checked(&form, fi::truncateLength));
        // The three window bits are written separately, so choosing no window has to clear each of
        // them; a bit left standing would select its window again when the dialog next opens.
        const bool none = checked(&form, fi::noWindow);
        setSpectrumOptionsBit(f, filteropt::parabolicWindow, !none && checked(&form, fi::parabolicWindow));
        setSpectrumOptionsBit(f, filteropt::triangularWindow, !none && checked(&form, fi::triangularWindow));
        setSpectrumOptionsBit(f, filteropt::cosineWindow, !none && checked(&form, fi::cosineWindow));
        setSpectrumOptionsBit(f, filteropt::periodUnits, checked(&form, fi::periods));
        setSpectrumOptionsBit(f, filteropt::powerSpectrum, checked(&form, fi::powerSpectrum));
        setSpectrumOptionsBit(f, filteropt::detrendFirst, checked(&form, fi::detrend));
        setSpectrumOptionsBit(f, filteropt::normalizeToMaximum, checked(&form, fi::normalize));
    });
    // The rescale is requested only after a successful commit, because until then the template
    // still holds the old unit.
    if (done) noteUnitChange(chart, options, t);
    return done;
}

// Maximum-entropy spectrum.

constexpr int kMemTemplate = 3;
constexpr int16_t kMemHelp = 26139;
constexpr int32_t kLeastOrder = 2;
constexpr int32_t kLeastSteps = 10;
constexpr int32_t kMostWord = 32767;

// OK with too small an order or too few steps puts the least into the item
// and keeps the form open.
int16_t memHandler(QplForm* form, int16_t item) {
    namespace mi = memspectrumitem;
    // Both items are checked in one pass. With order 1 and 5 steps, the first OK writes 2 and 10
    // and answers 0; the next OK finds both large enough and goes through.
    if (item != mi::ok) return item;
    int16_t answer = item;
    if (getFormItemInt(form, mi::order) < kLeastOrder) {
        setFormItemInt(form, mi::order, kLeastOrder);
        answer = 0;
    }
    if (getFormItemInt(form, mi::steps) < kLeastSteps) {
        setFormItemInt(form, mi::steps, kLeastSteps);
        answer = 0;
    }
    return answer;
}

// The clamp comes before the narrowing: an entry of 40000 is stored as 32767, where the bare cast
// would wrap it to -25536. The least order and step count are not enforced here but by memHandler
// at OK.
int16_t readWord(QplForm* form, int16_t item) {
    return static_cast<int16_t>(std::clamp<int32_t>(getFormItemInt(form, item), 0, kMostWord));
}

int16_t editMem(Chart* chart, QplWindow* view, ChartCurve* t) {
    namespace mi = memspectrumitem;
    QplForm form{};
    if (!openForm(&form, kSpectrumOptionsResource, kMemTemplate, memHandler, kSpectrumOptionsFormFlags)) return 0;
    form.helpId = kMemHelp;
    // Kept from before the commit for the comparison in noteUnitChange.
    const uint32_t options = t->filterFlags;
    setFormItemChecked(&form, (options & filteropt::periodUnits) ? mi::periods : mi::frequencies, 1);
    setFormItemInt(&form, mi::order, getMemOrder(t));
    setFormItemInt(&form, mi::steps, getMemSteps(t));
    setFormItemChecked(&form, mi::normalize, (options & filteropt::normalizeToMaximum) ? 1 : 0);
    setFormItemChecked(&form, mi::detrend, (options & filteropt::detrendFirst) ? 1 : 0);
    if (runForm(&form, mi::order) != mi::ok) {
        closeForm(&form);
        return 0;
    }
    const int16_t done = commitOptions(view, chart, t, &form, [&](ChartCurve& c) {
        setSpectrumOptionsBit(c.filterFlags, filteropt::periodUnits, checked(&form, mi::periods));
        setMemOrder(&c, readWord(&form, mi::order));
        setMemSteps(&c, readWord(&form, mi::steps));
        setSpectrumOptionsBit(c.filterFlags, filteropt::normalizeToMaximum, checked(&form, mi::normalize));
        setSpectrumOptionsBit(c.filterFlags, filteropt::detrendFirst, checked(&form, mi::detrend));
    });
    if (done) noteUnitChange(chart, options, t);
    return done;
}

// Periodogram.

constexpr int kLombTemplate = 4;
constexpr int16_t kLombHelp = 26142;
constexpr int32_t kLeastRows = 8;
// An extent has to exceed this, so its reciprocal, the lowest frequency, stays below about 1e300
// and cannot overflow.
constexpr double kLeastExtent = 1e-300;
constexpr double kLeastOversampling = 1.0;
constexpr double kMostOversampling = 10.0;

// The frequencies the data offer: from one cycle over the whole extent to
// half a cycle over the smallest step.
struct LombRange {
    // Both are in cycles per unit of the abscissa, whatever unit the dialog shows; editLomb
    // converts them for display.
    double lowest = 0.0;
    double highest = 0.0;
};

// Abscissa and value columns as the periodogram takes them; without an
// abscissa column the row number. False with fewer than eight rows that
// hold both, or without two abscissae or any extent.
bool findLombRange(const Chart* chart, LombRange* range) {
    const ChartDataStore& store = chart->dataStore;
    // Column number 0 stands for "none" here, so the second X column is tried only when the first
    // is missing, and likewise for Y. Without any Y column there is no range.
    int32_t xColumn = findXColumn(chart);
    if (!xColumn) xColumn = findX2Column(chart);
    int32_t yColumn = findYColumn(chart);
    if (!yColumn) yColumn = findY2Column(chart);
    if (!yColumn || !store.cells) return false;
    std::vector<double> abscissae;
    // Rows count from 1. When the row number serves as abscissa, a skipped row leaves a gap: with
    // row 5 missing, the abscissae run 4, 6.
    for (int32_t r = 1; r <= store.rows; ++r) {
        const double x = xColumn ? store.cells[r][xColumn] : static_cast<double>(r);
        const double y = store.cells[r][yColumn];
        if (x == kMissingValue || y == kMissingValue || !std::isfinite(x)) continue;
        abscissae.push_back(x);
    }
    if (abscissae.size() < static_cast<size_t>(kLeastRows)) return false;
    // The rows in the order of their abscissae (the store keeps its own).
    std::sort(abscissae.begin(), abscissae.end());
    const double first = abscissae.front(), last = abscissae.back();
    // upper_bound steps over repeated abscissae to the first larger one, which keeps the divisor
    // below from being zero. If it finds none, all abscissae are equal and there is no range.
    const auto next = std::upper_bound(abscissae.begin(), abscissae.end(), first);
    if (next == abscissae.end() || !(std::fabs(last - first) > kLeastExtent)) return false;
    // The step used is the one from the lowest abscissa to the next different one. For 0, 0, 2, 4,
    // 6, 8, 10, 12 that is 2, so the highest frequency is 0.5 / 2 = 0.25, and the lowest is 1 /
    // 12, about 0.083.
    range->highest = 0.5 / (*next - first);
    range->lowest = 1.0 / (last - first);
    // A tiny step between the first two abscissae can still overflow the quotient, even when the
    // whole extent is large enough.
    return std::isfinite(range->highest) && std::isfinite(range->lowest);
}

// A value as the dialog shows it: six significant digits.
double roundedForShow(double value) {
    // The value goes through the same format the items use, so 0.1234567 becomes 0.123457. Limits
    // rounded this way equal the numbers on the screen, and a user who types a displayed limit is
    // not clamped away from it.
    char text[40];
    std::snprintf(text, sizeof text, "%-.6g", value);
    return std::strtod(text, nullptr);
}

// The periodogram form's user data. It lives on the stack of editLomb for as long as the form
// runs, and lower and upper are kept in ascending order in either unit.
struct LombDialog {
    double lower; // the two limits shown, in the units shown
    double upper;
    bool periodsShown;
};

void showNumber(QplForm* form, int16_t item, double value) { setFormItemNumber(form, item, "%-.6g", value); }

void showLimits(QplForm* form, const LombDialog& d) {
    showNumber(form, lombitem::lowerLimit, d.lower);
    showNumber(form, lombitem::upperLimit, d.upper);
}

// The unit rule, then the highest value clamped between the limits and the
// oversampling factor into 1 to 10, each written back when clamped.
void applyLombRules(QplForm* form) {
    namespace li = lombitem;
    auto& d = *static_cast<LombDialog*>(form->userData);
    const bool periods = checked(form, li::periods);
    // periodsShown is the unit the numbers are in, the checked item the unit wanted. They differ
    // just after a switch, and only then is anything converted.
    if (periods != d.periodsShown) {
        // Taking reciprocals reverses the order, hence the minimum and maximum: frequencies 0.1 to
        // 0.5 give 10 and 2, stored as periods 2 to 10. A highest value of 0.25 becomes 4.
        const double a = roundedForShow(1.0 / d.lower), b = roundedForShow(1.0 / d.upper);
        d.lower = std::min(a, b);
        d.upper = std::max(a, b);
        showLimits(form, d);
        const double shown = getFormItemNumber(form, li::highest);
        // Zero has no reciprocal and stays as it is; the clamp below then raises it to the lower
        // limit.
        if (shown != 0.0) showNumber(form, li::highest, roundedForShow(1.0 / shown));
        // Without this update the next call would take the reciprocals again and return to the old
        // unit.
        d.periodsShown = periods;
    }
    const double highest = getFormItemNumber(form, li::highest);
    // std::clamp passes a NaN through unchanged, so an entry that is not finite is first replaced
    // by the lower limit. As the result then differs from the entry, it is also written back.
    const double inRange = std::clamp(std::isfinite(highest) ? highest : d.lower, d.lower, d.upper);
    if (inRange != highest) showNumber(form, li::highest, inRange);
    const double factor = getFormItemNumber(form, li::oversampling);
    const double factorInRange =
        std::clamp(std::isfinite(factor) ? factor : kLeastOversampling, kLeastOversampling, kMostOversampling);
    if (factorInRange != factor) showNumber(form, li::oversampling, factorInRange);
}

int16_t lombHandler(QplForm* form, int16_t item) {
    // Typed numbers are checked at OK or at a change of unit, not while typing. The item is
    // returned unchanged, so OK closes the form with corrected values instead of refusing them.
    if (item == lombitem::ok || item == lombitem::periods || item == lombitem::frequencies) applyLombRules(form);
    return item;
}

int16_t editLomb(Chart* chart, QplWindow* view, ChartCurve* t) {
    namespace li = lombitem;
    LombRange range;
    // The range is found before the form opens: with too little data the user gets the message and
    // no dialog, and the answer 0 stops the computation.
    if (!findLombRange(chart, &range)) {
        alertMessage(ids::analysis::noChartData);
        return 0;
    }
    // A chart that was no periodogram at its last computation is offered the
    // highest frequency of the data without oversampling; they are stored
    // only on OK.
    const bool fresh = !(chart->previousKindFlags & kPeriodogramKind);
    double highest = fresh ? range.highest : getLombHighest(t);
    const double factor = fresh ? 1.0 : getLombOversampling(t);
    const uint32_t options = t->filterFlags;
    const bool periods = (options & filteropt::periodUnits) != 0;
    LombDialog d{roundedForShow(range.lowest), roundedForShow(range.highest), periods};
    if (periods) {
        // In periods the limits change places: the highest frequency gives the shortest period, so
        // it supplies the lower limit. The stored highest value is a frequency and is converted
        // too, with 0 kept as 0.
        d = {roundedForShow(1.0 / range.highest), roundedForShow(1.0 / range.lowest), true};
        highest = highest != 0.0 ? 1.0 / highest : 0.0;
    }
    QplForm form{};
    if (!openForm(&form, kSpectrumOptionsResource, kLombTemplate, lombHandler, kSpectrumOptionsFormFlags)) return 0;
    form.helpId = kLombHelp;
    // applyLombRules dereferences the user data without a test, so it must be set before the call
    // below and before the form runs.
    form.userData = &d;
    showNumber(&form, li::highest, roundedForShow(highest));
    showNumber(&form, li::oversampling, roundedForShow(factor));
    showLimits(&form, d);
    setFormItemChecked(&form, periods ? li::periods : li::frequencies, 1);
    const bool linesBefore = !(options & filteropt::noSignificanceLines);
    setFormItemChecked(&form, li::significanceLines, linesBefore ? 1 : 0);
    // A highest value stored for earlier data may lie outside the range of the present data; this
    // brings it inside before the user sees it. The unit shown matches the checked item here, so
    // nothing is converted.
    applyLombRules(&form);
    if (runForm(&form, li::oversampling) != li::ok) {
        closeForm(&form);
        return 0;
    }
    // Read now because commitOptions closes the form, and the value is needed again after the
    // commit.
    const bool linesNow = checked(&form, li::significanceLines);
    const int16_t done = commitOptions(view, chart, t, &form, [&](ChartCurve& c) {
        setLombOversampling(&c, getFormItemNumber(&form, li::oversampling));
        const bool inPeriods = checked(&form, li::periods);
        setSpectrumOptionsBit(c.filterFlags, filteropt::periodUnits, inPeriods);
        // The stored bit has the opposite sense of the check box: it is set when the lines are not
        // wanted.
        setSpectrumOptionsBit(c.filterFlags, filteropt::noSignificanceLines, !linesNow);
        const double shown = getFormItemNumber(&form, li::highest);
        // The template holds a frequency in either unit, so a period of 4 is stored as 0.25. The
        // handler has already clamped the item during the OK that led here.
        setLombHighest(&c, inPeriods ? 1.0 / shown : shown);
    });
    if (!done) return 0;
    noteUnitChange(chart, options, t);
    if (!linesBefore && linesNow) chart->valueBoxes[0].workWord = 1; // the legend is laid out anew
    return 1;
}

} // namespace

// Without a chart or a template curve the answer is 0, the same as Cancel, so the computation does
// not go on.
int16_t editFftSpectrumOptions(Chart* chart, QplWindow* view, ChartCurve* templateCurve) {
    if (!chart || !templateCurve) return 0;
    return editFft(chart, view, templateCurve);
}

int16_t editMemSpectrumOptions(Chart* chart, QplWindow* view, ChartCurve* templateCurve) {
    if (!chart || !templateCurve) return 0;
    return editMem(chart, view, templateCurve);
}

int16_t editLombOptions(Chart* chart, QplWindow* view, ChartCurve* templateCurve) {
    if (!chart || !templateCurve) return 0;
    return editLomb(chart, view, templateCurve);
}

int16_t editSpectrumOptions(Chart* chart, QplWindow* view, ChartCurve* templateCurve) {
    if (!chart) return 0;
    // The template curve is not tested here because both functions called do so themselves.
    if (chart->kindFlags & kSpectrumKind) return editFftSpectrumOptions(chart, view, templateCurve);
    return editMemSpectrumOptions(chart, view, templateCurve);
}
