// The settings page of 3-D scatter charts among the area charts.
#include "chart/dialogs/areapage.h"

#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingspage.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace ai = areaitem;
namespace co = curveoption;
namespace cf = curvefield;

// Shows the marker size, cap width and decoration options of one curve and applies them as a
// single settings change. editAreaSettings opens the page, fills it and runs it. While it runs,
// areaPageItemChanged keeps AreaPage::firstChoice current and updateAreaItems enables the items
// from it. On OK the items are read into the working curve of the change, copied to the other
// slots when the index is 0, and committed; the chart's own curve is not written here directly.
constexpr int kTemplate = 9;
constexpr int16_t kHelpPanel = 26095;
// ChartCurve::options5
constexpr uint32_t kSizeFromDeviation = 0x400000, kAreaProportional = 0x800000, kJoined = 0x80000;
constexpr int16_t kLastLowSubtype = 6;
constexpr int16_t kFirstChoiceSubtype = 7;

// The form's user data.
struct AreaPage {
    int16_t subtype;
    int16_t firstChoice; // a subtype of 7 or more with the fixed size chosen
};

void showItems(QplForm* form, QplWindow* window, const ChartCurve& c) {
    // Each bit selects one item of a pair: a clear bit means fixed size here and growth by
    // diameter below.
    setFormItemChecked(form, has(c.options5, kSizeFromDeviation) ? ai::deviationSize : ai::fixedSize, 1);
    setFormItemChecked(form, has(c.options5, kAreaProportional) ? ai::byArea : ai::byDiameter, 1);
    showLength(form, ai::capWidth, "%5.2f", window, c.shapeValues[cf::errorBarCapWidth]);
    const int16_t units[] = {ai::capUnit, -1};
    showUnitNames(form, window, units);
    setFormItemChecked(form, ai::markers, flag(has(c.options, co::pointMarkers)));
    setFormItemChecked(form, ai::dropLines, flag(has(c.options, co::dropLines)));
    setFormItemChecked(form, ai::joined, flag(has(c.options5, kJoined)));
}

// The cap width is shown with two decimals: only a text the user changed
// is read back, so that 0.125 cm stays 0.125.
void readItems(QplForm* form, QplWindow* window, const ShownText& cap, ChartCurve* c) {
    setBit(&c->options5, kSizeFromDeviation, !checked(form, ai::fixedSize));
    setBit(&c->options5, kAreaProportional, checked(form, ai::byArea));
    setBit(&c->options5, kJoined, checked(form, ai::joined));
    setBit(&c->options, co::pointMarkers, checked(form, ai::markers));
    setBit(&c->options, co::dropLines, checked(form, ai::dropLines));
    double& width = c->shapeValues[cf::errorBarCapWidth];
    if (isTextChanged(form, ai::capWidth, cap)) width = readFiniteLength(form, ai::capWidth, window, width);
}

// options5 is taken over whole, but of options only the marker and drop line bits move, so the
// other bits of the target curve survive.
void copyAreaFields(ChartCurve* to, const ChartCurve* from) {
    constexpr uint32_t decorations = co::pointMarkers | co::dropLines;
    to->options5 = from->options5;
    to->options = (to->options & ~decorations) | (from->options & decorations);
    to->shapeValues[cf::errorBarCapWidth] = from->shapeValues[cf::errorBarCapWidth];
}

} // namespace

void updateAreaItems(QplForm* form) {
    const auto* page = static_cast<const AreaPage*>(form->userData);
    if (!page) return;
    const bool low = page->subtype <= kLastLowSubtype;
    const bool first = page->firstChoice != 0;
    const int16_t size[] = {ai::fixedSize, ai::deviationSize, ai::sizeBox, -1};
    enableItems(form, size, !low);
    const int16_t growth[] = {ai::byArea, ai::byDiameter, ai::growthBox, -1};
    // From subtype 7 on, growth and cap width take turns: fixed size enables the cap items,
    // deviation size the growth items. Up to subtype 6 both groups stay disabled.
    enableItems(form, growth, !low && !first);
    const int16_t cap[] = {ai::capLabel, ai::capWidth, ai::capUnit, -1};
    enableItems(form, cap, !low && first);
    enableFormItem(form, ai::dropLines, flag(page->subtype == 5 || page->subtype == 7));
}

int16_t areaPageItemChanged(QplForm* form, int16_t item) {
    auto* page = static_cast<AreaPage*>(form->userData);
    if (!page || (item != ai::fixedSize && item != ai::deviationSize)) return item;
    // For subtypes below 7 this stays 0 whichever size is chosen.
    page->firstChoice = flag(page->subtype >= kFirstChoiceSubtype && checked(form, ai::fixedSize));
    updateAreaItems(form);
    return -1;
}

int16_t editAreaSettings(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    QplForm form{};
    if (!openSettingsPage(&form, kTemplate, areaPageItemChanged, kHelpPanel, ids::analysis::kindScatter3D, chart, curve,
                          curve->yColumn, index))
        return 0;
    AreaPage page{chart->subtype, 0};
    form.userData = &page;
    showItems(&form, window, *curve);
    ShownText cap{};
    // Must follow showItems, so that it keeps the rounded text as displayed. readItems compares
    // the item with it to tell a user's edit from rounding.
    keepShownText(&form, ai::capWidth, &cap);
    // Reads the radio that showItems has just set, so the first enabling already matches the
    // curve.
    page.firstChoice = flag(page.subtype >= kFirstChoiceSubtype && checked(&form, ai::fixedSize));
    updateAreaItems(&form);
    if (runForm(&form, ai::ok) != ai::ok) {
        closeForm(&form);
        return 0;
    }
    // Index 0 is the template, and a change to it applies to every curve.
    const bool all = index == 0;
    SettingsChange change{};
    change.recordSize = static_cast<int32_t>(sizeof(SettingsChange));
    // The form stays open until the change has begun, because the items are read into the working
    // curve afterwards. A failure here therefore has to close it.
    if (!beginSettingsChange(window, &change, chart, curve, flag(all))) {
        closeForm(&form);
        return 0;
    }
    ChartCurve* edited = workingCurve(&change.curves);
    readItems(&form, window, cap, edited);
    closeForm(&form);
    // Starts at 1 because slot 0 is the curve just edited.
    if (all)
        for (int32_t n = 1; n < kChartSlotCount; ++n) copyAreaFields(workingSlot(&change.curves, n), edited);
    return commitSettingsChange(window, &change, 0) ? 1 : 0;
}
