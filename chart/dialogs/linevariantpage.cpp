// The settings page of line-variant curves.
#include "chart/dialogs/linevariantpage.h"

#include <cmath>

#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingspage.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace vi = variantitem;
namespace co = curveoption;
namespace cs = curvestatebit;
namespace cf = curvefield;

// Shows one curve's lengths and grid switches and writes the accepted values to the working copy
// of a curve change. The chart's own curve is only read while the form is up; beginCurveChange
// supplies the copy, the form's fields go into it, and commitCurveChange makes the result take
// effect. For the template, or with the box for all curves checked, copyVariantFields then spreads
// the edited fields to the other curves of the family.
constexpr int kLineVariantPageTemplate = 2;
constexpr int16_t kLineVariantPageHelpPanel = 26031;
// Five significant digits: a length shown as 1.2346 may be stored as 1.2345678. Reading back only
// changed texts keeps the full value when the user merely presses OK.
constexpr const char* kLengthFormat = "%-.5g";

// The lengths show to five digits: each is read back, as entered and
// without limits, only when its text changed; a text that gives no finite
// number keeps the old value.
constexpr int16_t kValueItems[] = {vi::depth, vi::width, vi::offset, -1};

void readInto(QplForm* form, const ShownFields& shown, int16_t item, QplWindow* window, double* cm) {
    *cm = readChangedLength(form, shown, item, window, *cm);
}

constexpr uint32_t kGridBits = cs::gridOverFillV | cs::gridOverFillH;

// Carries over just what this page edits. In options5 the two grid bits come from the source and
// the remaining bits stay as the target had them. With the same curve as source and target nothing
// changes.
void copyVariantFields(ChartCurve* to, const ChartCurve* from) {
    to->shapeValues[cf::barWidthCm] = from->shapeValues[cf::barWidthCm];
    to->shapeValues[cf::auxLength] = from->shapeValues[cf::auxLength];
    to->depthOffset = from->depthOffset;
    to->options5 = (to->options5 & ~kGridBits) | (from->options5 & kGridBits);
}

} // namespace

int16_t editLineVariantSettings(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    QplForm form{};
    if (!openSettingsPage(&form, kLineVariantPageTemplate, nullptr, kLineVariantPageHelpPanel, ids::analysis::kindLine3,
                          chart, curve, curve->yColumn, index))
        return 0;
    const uint32_t o = curve->options;
    showLength(&form, vi::depth, kLengthFormat, window, curve->depthOffset);
    showLength(&form, vi::width, kLengthFormat, window, curve->shapeValues[cf::barWidthCm]);
    showLength(&form, vi::offset, kLengthFormat, window, curve->shapeValues[cf::auxLength]);
    const int16_t units[] = {vi::widthUnit, vi::offsetUnit, vi::depthUnit, -1};
    showUnitNames(&form, window, units);
    setFormItemChecked(&form, vi::gridOverFillV, flag(has(curve->options5, cs::gridOverFillV)));
    setFormItemChecked(&form, vi::gridOverFillH, flag(has(curve->options5, cs::gridOverFillH)));
    // A disabled field still shows its value, and since its text stays the same the stored length
    // is kept on OK. The -1 ends each item list.
    const int16_t depth[] = {vi::depthLabel, vi::depth, vi::depthUnit, -1};
    enableItems(&form, depth, has(chart->kindFlags, settingschart::depthEffect));
    const int16_t width[] = {vi::widthLabel, vi::width, vi::widthUnit, -1};
    enableItems(&form, width, has(o, co::altLineStyle));
    const int16_t offset[] = {vi::offsetLabel, vi::offset, vi::offsetUnit, -1};
    enableItems(&form, offset, !has(o, co::fillToBaseline | co::absoluteBarWidth | co::stackedBars));
    const int16_t grid[] = {vi::gridOverFillV, vi::gridOverFillH, vi::gridLabel, -1};
    enableItems(&form, grid, has(o, co::fillToBaseline | co::stackedBars));
    showAllCurvesBox(&form, vi::allCurves, index);
    ShownFields shown{};
    // Has to come after the three lengths are shown, because these texts are what readInto
    // compares with later.
    keepShownFields(&form, kValueItems, &shown);
    if (runForm(&form, vi::ok) != vi::ok) {
        closeForm(&form);
        return 0;
    }
    // The template always spreads its settings, whatever the state of the box.
    const bool all = index == 0 || checked(&form, vi::allCurves);
    CurveChange change{};
    if (!beginCurveChange(window, &change, chart, curve, flag(all))) {
        closeForm(&form);
        return 0;
    }
    ChartCurve* edited = workingCurve(&change);
    // The fields are read from the open form, so closeForm waits until the last of them is taken.
    readInto(&form, shown, vi::depth, window, &edited->depthOffset);
    readInto(&form, shown, vi::width, window, &edited->shapeValues[cf::barWidthCm]);
    readInto(&form, shown, vi::offset, window, &edited->shapeValues[cf::auxLength]);
    setBit(&edited->options5, cs::gridOverFillV, checked(&form, vi::gridOverFillV));
    setBit(&edited->options5, cs::gridOverFillH, checked(&form, vi::gridOverFillH));
    closeForm(&form);
    if (all) {
        // Slot 0 as well as the curves.
        ChartCurve* first = workingSlot(&change, 0);
        // Slot 0 takes the fields only if it belongs to the same family itself.
        if (first && has(first->options5, settingsbit::lineVariantFamily)) copyVariantFields(first, edited);
        copyToFamilySlots(&change, settingsbit::lineVariantFamily, copyVariantFields);
    }
    return commitCurveChange(window, &change, 0) ? 1 : 0;
}
