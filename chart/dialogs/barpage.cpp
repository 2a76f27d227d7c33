// The settings page of bar curves.
#include "chart/dialogs/barpage.h"

#include <algorithm>
#include <cmath>

#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingspage.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/base/alert.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace bi = baritem;
namespace co = curveoption;
namespace cs = curvestatebit;
namespace cf = curvefield;

constexpr int kBarPageTemplate = 0;
constexpr int16_t kBarPageHelpPanel = 26070;
// Axis numbers count from one, so valueAxisIndex subtracts one and yields index 3 or 4 of the axes
// array.
constexpr int16_t kLeftY = 4, kRightY = 5;
constexpr double kLeastPercent = 5;
// The value of sectionShape for a star, equal to the star's place in the styles list of
// showBarPageItems.
constexpr int16_t kStarStyle = 3;
constexpr int32_t kLeastFacets = 3, kMostFacets = 64;

// The form's user data: what the callback reads.
struct BarPage {
    int16_t absolute; // the curve has absoluteBarWidth
    int16_t styled;   // the curve has altLineStyle
};

// What the step saves beside the curves: the value of the first reference
// line of the bars' value axis, which the all-curves mode sets to the base
// value (the record's value is the new one until the commit exchanges it).
struct BarChange {
    // Has to stay the first member: exchangeReference receives a pointer to the head and casts it
    // back to the whole record.
    SettingsChange head;
    int16_t axis; // index into Chart::axes
    double referenceValue;
};

// Direction 0 copies the chart's value into the record; any other direction swaps the two. With
// the line at 0 and 10 in the record, one swap puts the line at 10 and keeps 0, and a second swap
// restores both, so the same function serves both ways.
int16_t exchangeReference(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* r = reinterpret_cast<BarChange*>(record);
    double& value = chart->axes[r->axis].marks[0].position;
    if (direction == 0)
        r->referenceValue = value;
    else
        std::swap(r->referenceValue, value);
    return 1;
}

// The axis whose values the bars stand on: the left Y axis, or the right
// one when the left is not in use.
int16_t valueAxisIndex(const Chart* chart) { return chart->axes[kLeftY - 1].placement == 0 ? kRightY - 1 : kLeftY - 1; }

// Worked out once from the curve's options before the form opens. No item on this page changes
// those options, so the values hold until the form closes.
struct Derived {
    bool absolute, styled, multiBand, banded, stacked;
};

// Fills the fields first, then checks the boxes, then decides which items are available. It only
// reads the curve; readBarPageItems is its counterpart and has to use the same units and the same
// conversions.
void showBarPageItems(QplForm* form, QplWindow* window, const Chart* chart, const ChartCurve& c, const Derived& f,
                      const ChartAxis& axis) {
    const uint32_t options = c.options, state = c.options5;
    const double* v = c.shapeValues;
    setFormItemNumber(form, bi::groupWidth, "%-.3g", v[cf::barGroupPercent]);
    // One field serves two stored values: a length for absolute widths, a percentage otherwise.
    // The other value is not shown and stays untouched on reading back.
    if (f.absolute)
        showLength(form, bi::barWidth, "%-.3g", window, v[cf::barWidthCm]);
    else
        setFormItemNumber(form, bi::barWidth, "%-.3g", v[cf::barWidthPercent]);
    // These item lists end with -1, which takes the place of a count.
    const int16_t units[] = {bi::capUnit, bi::wallUnit, bi::depthUnit, -1};
    showUnitNames(form, window, units);
    if (f.absolute) {
        const int16_t widthUnit[] = {bi::barWidthUnit, -1};
        showUnitNames(form, window, widthUnit);
    } else {
        setFormItemText(form, bi::barWidthUnit, "%");
    }
    showLength(form, bi::capWidth, "%-.5g", window, v[cf::errorBarCapWidth]);
    showLength(form, bi::wall, "%-.5g", window, c.inset);
    // The field shows whole numbers, so 37.6 appears as 37. The stored fraction survives as long
    // as the text is not edited, because only changed texts are read back.
    setFormItemInt(form, bi::innerRadius, static_cast<int32_t>(std::clamp(v[cf::barStylePercent], 0.0, 100.0)));
    // A star has two corners for each point, so 10 stored corners show as 5; the other shapes show
    // their corner count itself.
    setFormItemInt(form, bi::facets, c.sectionShape == kStarStyle ? c.cornerCount / 2 : c.cornerCount);
    showAxisValue(form, bi::baseValue, "%-.5g", axis, v[cf::baseValue]);
    showLength(form, bi::depth, "%-.5g", window, c.depthOffset);
    setFormItemNumber(form, bi::factor, "%-.3g", v[cf::barFactor]);
    // Listed in the order of sectionShape, 0 to 3, since the value is used as the index.
    const int16_t styles[] = {bi::prism, bi::pyramid, bi::hollow, bi::star};
    // Clamping keeps a shape outside the table from indexing past it: 7 checks the star, and
    // confirming then stores 3.
    setFormItemChecked(form, styles[std::clamp<int16_t>(c.sectionShape, 0, 3)], 1);
    setFormItemChecked(form, bi::breakMarks, flag(has(state, cs::breakMarks)));
    setFormItemChecked(form, bi::gridOverBarsV, flag(has(state, cs::gridOverFillV)));
    setFormItemChecked(form, bi::gridOverBarsH, flag(has(state, cs::gridOverFillH)));
    setFormItemChecked(form, bi::seriesLines, flag(has(state, cs::seriesLines)));

    // The hollow and star shapes and the facet count need a styled curve without absolute widths.
    // barPageItemChanged works out the same condition from the form's user data.
    const bool plain = f.styled && !f.absolute;
    enableFormItem(form, bi::groupWidth, flag(!f.absolute));
    enableFormItem(form, bi::barWidth, flag(f.styled));
    enableFormItem(form, bi::capWidth, flag(has(options, co::deviationBars)));
    enableFormItem(form, bi::prism, flag(!f.multiBand && !f.absolute));
    enableFormItem(form, bi::pyramid, flag(!f.banded && !f.absolute && !f.multiBand));
    enableFormItem(form, bi::hollow, flag(plain));
    enableFormItem(form, bi::star, flag(plain));
    const int16_t wall[] = {bi::wallLabel, bi::wall, bi::wallUnit, -1};
    // The wall belongs to the hollow shape alone, as the inner radius below belongs to the star.
    // barPageItemChanged repeats this when a shape radio is picked.
    enableItems(form, wall, c.sectionShape == 2 && plain);
    const int16_t radius[] = {bi::innerRadius, bi::innerRadiusLabel, -1};
    enableItems(form, radius, c.sectionShape == kStarStyle && plain);
    const int16_t facets[] = {bi::facetsLabel, bi::facets, bi::facetsUnit, -1};
    enableItems(form, facets, plain);
    enableFormItem(form, bi::baseValue,
                   flag(!f.multiBand && !f.absolute && !has(options, co::stackedBars) && !f.banded));
    const int16_t depth[] = {bi::depthLabel, bi::depth, bi::depthUnit, -1};
    // The one group here that depends on the chart and not on the curve.
    enableItems(form, depth, has(chart->kindFlags, settingschart::depthEffect));
    enableFormItem(form, bi::breakMarks, flag(!f.styled && !f.banded));
    enableFormItem(form, bi::gridOverBarsV, flag(f.absolute));
    enableFormItem(form, bi::seriesLines, flag(has(options, co::stackedBars) && !f.absolute && !f.banded && !f.styled));
    const int16_t factor[] = {bi::factorLabel, bi::factor, bi::factorUnit, -1};
    enableItems(form, factor,
                !f.multiBand && !f.absolute && !f.styled && !has(options, co::stackedBars | co::bandPair));
}

// The fields of the all-curves mode (barWidthCm stays each curve's own).
void copyBarFields(ChartCurve* to, const ChartCurve* from) {
    for (int k : {cf::barGroupPercent, cf::barWidthPercent, cf::barFactor, cf::baseValue, cf::errorBarCapWidth,
                  cf::barStylePercent})
        to->shapeValues[k] = from->shapeValues[k];
    to->inset = from->inset;
    to->sectionShape = from->sectionShape;
    to->cornerCount = from->cornerCount;
    to->depthOffset = from->depthOffset;
    // The options5 bits this page edits. Copying replaces these four and keeps the receiving
    // curve's other bits, so a new switch on the page must be added here to reach all curves.
    constexpr uint32_t bits = cs::breakMarks | cs::seriesLines | cs::gridOverFillH | cs::gridOverFillV;
    to->options5 = (to->options5 & ~bits) | (from->options5 & bits);
}

// The value fields, read back only when their text changed.
constexpr int16_t kBarPageValueItems[] = {bi::groupWidth, bi::barWidth, bi::factor,      bi::wall,   bi::baseValue,
                                          bi::capWidth,   bi::depth,    bi::innerRadius, bi::facets, -1};

// The base value of a changed text; a text that is no date of a date axis
// keeps it (after the message).
void readBaseValue(QplForm* form, const ChartAxis& axis, double* value) {
    // Without a date axis the old value serves as the fallback for text that gives no usable
    // number, and no message appears.
    if (!isDateAxis(axis)) {
        *value = readFiniteNumber(form, bi::baseValue, *value);
        return;
    }
    double date = 0;
    // Read into a local first, so a failed date cannot disturb the stored base value.
    if (readAxisValue(form, bi::baseValue, axis, &date))
        *value = date;
    else
        alertMessage(ids::analysis::curveRangeNoValue);
}

// Writes the items into the working curve, in the page's order; a value
// whose text was not changed stays as stored.
void readBarPageItems(QplForm* form, QplWindow* window, const ShownFields& shown, ChartCurve* c, bool absolute,
                      const ChartAxis& axis) {
    // The form must still be open here, and the texts kept in "shown" must be those
    // showBarPageItems produced.
    double* v = c->shapeValues;
    // The lower limit of 5 applies only to an edited text: a typed 2 becomes 5, while a stored 2
    // that nobody touched stays 2.
    if (isFieldChanged(form, shown, bi::groupWidth))
        v[cf::barGroupPercent] =
            std::max(readFiniteNumber(form, bi::groupWidth, v[cf::barGroupPercent]), kLeastPercent);
    if (isFieldChanged(form, shown, bi::barWidth)) {
        if (absolute)
            v[cf::barWidthCm] = std::max(readFiniteLength(form, bi::barWidth, window, v[cf::barWidthCm]), 0.0);
        else
            v[cf::barWidthPercent] =
                std::max(readFiniteNumber(form, bi::barWidth, v[cf::barWidthPercent]), kLeastPercent);
    }
    v[cf::barFactor] = readChangedNumber(form, shown, bi::factor, v[cf::barFactor]);
    c->inset = readChangedLength(form, shown, bi::wall, window, c->inset);
    if (isFieldChanged(form, shown, bi::baseValue)) readBaseValue(form, axis, &v[cf::baseValue]);
    v[cf::errorBarCapWidth] = readChangedLength(form, shown, bi::capWidth, window, v[cf::errorBarCapWidth]);
    c->depthOffset = readChangedLength(form, shown, bi::depth, window, c->depthOffset);
    // Has to be taken before the next line replaces the shape.
    const bool wasStar = c->sectionShape == kStarStyle;
    // Prism is what remains when none of the other three radios is checked.
    c->sectionShape = checked(form, bi::hollow) ? 2 : checked(form, bi::pyramid) ? 1 : checked(form, bi::star) ? 3 : 0;
    if (isFieldChanged(form, shown, bi::innerRadius))
        v[cf::barStylePercent] = std::clamp(getFormItemInt(form, bi::innerRadius), 0, 100);
    // A star shows half its corners: the count is read again when its text
    // or the meaning of the text changed.
    const bool star = c->sectionShape == kStarStyle;
    // Switching a prism that shows 8 to a star leaves the text at 8, yet the stored count must go
    // from 8 to 16; the change of shape forces the reading. Limits apply to the shown number, so a
    // star can reach 128 corners.
    if (isFieldChanged(form, shown, bi::facets) || star != wasStar) {
        const int32_t facets = std::clamp(getFormItemInt(form, bi::facets), kLeastFacets, kMostFacets);
        c->cornerCount = static_cast<int16_t>(star ? facets * 2 : facets);
    }
    setBit(&c->options5, cs::breakMarks, checked(form, bi::breakMarks));
    setBit(&c->options5, cs::gridOverFillV, checked(form, bi::gridOverBarsV));
    setBit(&c->options5, cs::gridOverFillH, checked(form, bi::gridOverBarsH));
    setBit(&c->options5, cs::seriesLines, checked(form, bi::seriesLines));
}

} // namespace

// Keeps the wall and radius items in step with the shape radios while the form runs. Handled
// radios return -1 and other items are handed back.
int16_t barPageItemChanged(QplForm* form, int16_t item) {
    const auto* page = static_cast<const BarPage*>(form->userData);
    // The user data is set only after the page has opened, so a call that arrives earlier passes
    // its item through.
    if (!page) return item;
    const bool plain = page->styled && !page->absolute;
    switch (item) {
        case bi::prism:
        case bi::pyramid:
        case bi::hollow: {
            const int16_t wall[] = {bi::wallLabel, bi::wall, bi::wallUnit, -1};
            enableItems(form, wall, checked(form, bi::hollow) && plain);
            const int16_t radius[] = {bi::innerRadius, bi::innerRadiusLabel, -1};
            // None of these three shapes is a star, so the inner radius is closed in each case.
            enableItems(form, radius, false);
            return -1;
        }
        case bi::star: {
            const int16_t radius[] = {bi::innerRadius, bi::innerRadiusLabel, -1};
            enableItems(form, radius, checked(form, bi::star) && page->styled);
            return -1;
        }
        default: return item;
    }
}

// Shows the page, and after a confirmed run starts a settings change, reads the items into its
// working curve and commits it. It returns 1 only if the commit succeeds; a missing curve, a page
// that does not open, a cancel or a failed start gives 0.
int16_t editBarSettings(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    const uint32_t options = curve->options;
    const Derived f{has(options, co::absoluteBarWidth), has(options, co::altLineStyle), has(options, co::multiBand),
                    has(options, co::bandToNext | co::bandPair), has(options, co::stackedBars)};
    // The form keeps a pointer to this local, so it has to live until closeForm.
    BarPage page{flag(f.absolute), flag(f.styled)};
    const int16_t axisIndex = valueAxisIndex(chart);
    const ChartAxis& axis = chart->axes[axisIndex];
    QplForm form{};
    if (!openSettingsPage(&form, kBarPageTemplate, barPageItemChanged, kBarPageHelpPanel, ids::analysis::kindBar, chart,
                          curve, f.banded ? curve->yColumn - 1 : curve->yColumn, index))
        return 0;
    form.userData = &page;
    showBarPageItems(&form, window, chart, *curve, f, axis);
    showAllCurvesBox(&form, bi::allCurves, index);
    ShownFields shown{};
    // Taken after the items are filled and before the user can type. This is the state against
    // which isFieldChanged later compares each text.
    keepShownFields(&form, kBarPageValueItems, &shown);
    if (runForm(&form, bi::ok) != bi::ok) {
        closeForm(&form);
        return 0;
    }
    // Index 0 counts as all curves whatever the box shows.
    const bool all = index == 0 || checked(&form, bi::allCurves);
    BarChange change{};
    change.head.recordSize = static_cast<int32_t>(sizeof(BarChange));
    change.head.exchange = exchangeReference;
    change.axis = axisIndex;
    // Starts out as the line's present value, so when the base value is not taken over the
    // exchange swaps two equal numbers and the line stays put.
    change.referenceValue = axis.marks[0].position;
    if (!beginSettingsChange(window, &change.head, chart, curve, flag(all))) {
        closeForm(&form);
        return 0;
    }
    // The edits go to the change's working curve, not to the chart's own curve.
    ChartCurve* edited = workingCurve(&change.head.curves);
    readBarPageItems(&form, window, shown, edited, f.absolute, axis);
    // Only after the items are read, since the fields are gone once the form is closed.
    closeForm(&form);
    if (all) {
        // The reference line follows the base value only when the axis has one, that is, when its
        // kind is not zero.
        if (axis.marks[0].kind) change.referenceValue = edited->shapeValues[cf::baseValue];
        // Runs after readBarPageItems, so the other bar curves receive the new values. Their own
        // width in centimetres stays, as copyBarFields leaves it out.
        copyToFamilySlots(&change.head.curves, settingsbit::barFamily, copyBarFields);
    }
    return commitSettingsChange(window, &change.head, 0) ? 1 : 0;
}
