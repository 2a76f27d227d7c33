// The settings page of line curves.
#include "chart/dialogs/linepage.h"

#include <algorithm>
#include <cmath>

#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingspage.h"
#include "chart/dialogs/settingsselector.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace co = curveoption;
namespace cs = curvestatebit;
namespace cf = curvefield;

// Edits the line settings of one curve in a modal form and commits them as a curve change, for
// that curve or for its whole family. deriveFlags first works out from the curve's option bits and
// the chart's kind which items apply; the result sits in a LinePage that the form's user data
// points to. The items are then filled, and the callback enables those that depend on check boxes,
// once before the form runs and again on item events. After OK the items are read into the working
// curve of the change, copied to the family if wanted, and committed.
constexpr int kLinePageTemplate = 1;
constexpr int16_t kLinePageHelpPanel = 26030;
constexpr int16_t kFirstCurveId = 22;

// What the curve allows, worked out when the page opens; the callback reads
// filled, segments and polylineItemsOn.
struct LineFlags {
    bool filled, notFilled, segments, plainMarks, alt, capItemsOn, markerItemOn, depthItemsOn, polylineItemsOn;
};

// Lives on the stack of editLineSettings for as long as the form is open; the callback reaches it
// through the form's user data.
struct LinePage {
    LineFlags f;
    ShownFields shown; // the value fields as they opened
};

// The chart kind picks one of three rule sets, with the no-legend kind tested before the polar
// one. The overrides after them apply to all three, so the order of the steps matters.
LineFlags deriveFlags(const Chart* chart, const ChartCurve& c, int16_t curveId) {
    const uint32_t o = c.options;
    LineFlags f{};
    f.filled = has(o, co::fillToBaseline);
    f.notFilled = !f.filled;
    f.segments = has(o, co::joinSegments);
    f.plainMarks = has(o, co::stackedBars);
    f.alt = has(o, co::altLineStyle);
    const bool errorBars = has(o, co::deviationBars | co::xDeviationBars);
    // Caps need error bars and neither the alternative style nor plain marks.
    const bool capCandidate = errorBars && !f.alt && !f.plainMarks;
    const uint32_t kinds = chart->kindFlags;
    if (has(kinds, settingschart::noLegendEntries)) {
        f.capItemsOn = capCandidate;
        f.markerItemOn = f.notFilled;
        f.depthItemsOn = true;
    } else if (has(kinds, settingschart::polarLayout)) {
        // In a polar layout segments are off whatever the curve's bit says, so the gaps item then
        // depends on the polyline box alone.
        f.segments = false;
        f.capItemsOn = has(o, co::deviationBars);
        f.markerItemOn = f.notFilled;
        f.depthItemsOn = false;
    } else {
        f.capItemsOn = capCandidate;
        f.markerItemOn = !f.filled && !f.alt && !f.plainMarks;
        f.depthItemsOn = has(kinds, settingschart::depthEffect);
        constexpr uint32_t band = co::drawAsLine | co::bandToNext | co::joinPolyline;
        // Compared with the whole mask, since all three bits must be set. Such a band on the first
        // curve id is treated as filled although its fillToBaseline bit may be clear, which opens
        // the grid items and closes the marker, cap and depth items.
        if ((o & band) == band && curveId == kFirstCurveId) {
            f.filled = true;
            f.notFilled = f.capItemsOn = f.markerItemOn = f.depthItemsOn = false;
        }
    }
    // Overrides what the chart kind allowed. filled is left as it is, so a filled curve in the
    // alternative style keeps its grid items.
    if (f.alt || f.plainMarks) f.segments = f.markerItemOn = f.notFilled = f.capItemsOn = false;
    // Has to come after the band case, which can still turn filled on. The alternative style alone
    // does not rule the polyline out.
    f.polylineItemsOn = !f.filled && !f.plainMarks;
    return f;
}

// Handles just the items whose state follows a check box; the others are fixed while the page is
// open and are set in showLinePageItems.
void enableDependents(QplForm* form, const LineFlags& f) {
    const bool join = checked(form, lineitem::polyline) && f.polylineItemsOn;
    enableFormItem(form, lineitem::joinEvery, flag(join));
    // Gaps make sense for a polyline or for joined segments. With segments on and the curve not
    // filled, the item stays enabled even when the polyline box is unchecked.
    enableFormItem(form, lineitem::gaps, flag(join || (f.segments && !f.filled)));
    const int16_t interval[] = {lineitem::interval, lineitem::intervalLabel, lineitem::intervalUnit, -1};
    // One interval serves both markers and drop lines, so either box is enough to enable it.
    enableItems(form, interval, checked(form, lineitem::markers) || checked(form, lineitem::dropLines));
}

// Fills the items from the curve first and then enables those that stay fixed. Boxes are filled
// even when they end up disabled, because readLinePageItems reads them all back and would
// otherwise clear the curve's bits.
void showLinePageItems(QplForm* form, QplWindow* window, const Chart* chart, const ChartCurve& c, LinePage* page) {
    const LineFlags& f = page->f;
    const uint32_t o = c.options, s = c.options5;
    setFormItemChecked(form, lineitem::markers, flag(has(o, co::pointMarkers)));
    setFormItemChecked(form, lineitem::dropLines, flag(has(o, co::dropLines)));
    setFormItemChecked(form, lineitem::polyline, flag(has(o, co::joinPolyline)));
    setFormItemChecked(form, lineitem::joinEvery, flag(has(s, cs::joinEvery)));
    setFormItemChecked(form, lineitem::gaps, flag(has(s, cs::gapsAtMissing)));
    setFormItemChecked(form, lineitem::gridOverFillV, flag(has(s, cs::gridOverFillV)));
    setFormItemChecked(form, lineitem::gridOverFillH, flag(has(s, cs::gridOverFillH)));
    setFormItemInt(form, lineitem::interval, getMarkerInterval(&c));
    if (f.capItemsOn)
        showLength(form, lineitem::capWidth, "%.1g", window, c.shapeValues[cf::errorBarCapWidth]);
    else
        setFormItemText(form, lineitem::capWidth, "");
    showLength(form, lineitem::depth, "%.3g", window, c.depthOffset);
    const int16_t values[] = {lineitem::capWidth, lineitem::depth, lineitem::interval, -1};
    // Must follow the filling of the three fields, as the texts held now are what the reading
    // compares with. A cap width left empty here thus counts as unchanged and keeps the curve's
    // value.
    keepShownFields(form, values, &page->shown);
    const int16_t units[] = {lineitem::capUnit, lineitem::depthUnit, -1};
    showUnitNames(form, window, units);

    enableFormItem(form, lineitem::markers, flag(f.markerItemOn));
    enableFormItem(form, lineitem::dropLines, flag(f.notFilled));
    // Joined segments and a polyline exclude each other, so the box is closed while segments are
    // on.
    enableFormItem(form, lineitem::polyline, flag(f.polylineItemsOn && !f.segments));
    const int16_t grid[] = {lineitem::gridOverFillV, lineitem::gridOverFillH, lineitem::gridLabel, -1};
    enableItems(form, grid, (f.filled || f.plainMarks) && !has(chart->kindFlags, settingschart::polarLayout));
    const int16_t cap[] = {lineitem::capLabel, lineitem::capWidth, lineitem::capUnit, -1};
    enableItems(form, cap, f.capItemsOn);
    const int16_t depth[] = {lineitem::depthLabel, lineitem::depth, lineitem::depthUnit, -1};
    enableItems(form, depth, f.depthItemsOn);
}

// The fields of the all-curves mode.
void copyLineFields(ChartCurve* to, const ChartCurve* from) {
    constexpr uint32_t options = co::pointMarkers | co::dropLines | co::joinPolyline;
    constexpr uint32_t state = cs::joinEvery | cs::gapsAtMissing | cs::gridOverFillV | cs::gridOverFillH;
    // Replaces only the masked bits: a target with joinSegments set keeps it while its
    // pointMarkers bit is taken from the source. The masks must cover each bit that
    // readLinePageItems writes, or the other curves would miss that setting.
    to->options = (to->options & ~options) | (from->options & options);
    to->options5 = (to->options5 & ~state) | (from->options5 & state);
    setMarkerInterval(to, getMarkerInterval(from));
    to->depthOffset = from->depthOffset;
    to->shapeValues[cf::errorBarCapWidth] = from->shapeValues[cf::errorBarCapWidth];
    // Copied along although the page has no item for it, so the family also takes over this
    // curve's smoothing value.
    to->shapeValues[cf::smoothingParameter] = from->shapeValues[cf::smoothingParameter];
}

void readLinePageItems(QplForm* form, QplWindow* window, ChartCurve* c, const LinePage& page) {
    setBit(&c->options, co::pointMarkers, checked(form, lineitem::markers));
    setBit(&c->options, co::dropLines, checked(form, lineitem::dropLines));
    setBit(&c->options5, cs::joinEvery, checked(form, lineitem::joinEvery));
    setBit(&c->options, co::joinPolyline, checked(form, lineitem::polyline));
    // The curve's present interval is passed as the value to keep if the text was not changed.
    setMarkerInterval(c, readChangedInt(form, page.shown, lineitem::interval, getMarkerInterval(c)));
    setBit(&c->options5, cs::gapsAtMissing, checked(form, lineitem::gaps));
    setBit(&c->options5, cs::gridOverFillV, checked(form, lineitem::gridOverFillV));
    setBit(&c->options5, cs::gridOverFillH, checked(form, lineitem::gridOverFillH));
    // The cap width is shown to one significant digit (or not at all), the
    // depth to three: 0.34 cm stays 0.34 unless the user typed another.
    double& cap = c->shapeValues[cf::errorBarCapWidth];
    cap = readChangedLength(form, page.shown, lineitem::capWidth, window, cap);
    c->depthOffset = readChangedLength(form, page.shown, lineitem::depth, window, c->depthOffset);
}

} // namespace

int16_t linePageItemChanged(QplForm* form, int16_t item) {
    // The user data is null until editLineSettings sets it, so an event arriving while the page is
    // being opened is passed over.
    if (const auto* page = static_cast<const LinePage*>(form->userData)) enableDependents(form, page->f);
    return item;
}

int16_t editLineSettings(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    // The flags are worked out once from the unedited curve; clicks in the form do not change
    // them.
    LinePage page{deriveFlags(chart, *curve, curveId), {}};
    QplForm form{};
    if (!openSettingsPage(&form, kLinePageTemplate, linePageItemChanged, kLinePageHelpPanel, ids::analysis::kindLine,
                          chart, curve, curve->yColumn, index))
        return 0;
    form.userData = &page;
    showLinePageItems(&form, window, chart, *curve, &page);
    showAllCurvesBox(&form, lineitem::allCurves, index);
    // Called by hand with item 0 to give the dependent items their first state; the check boxes
    // must already be filled, since it reads them.
    linePageItemChanged(&form, 0);
    if (runForm(&form, lineitem::ok) != lineitem::ok) {
        closeForm(&form);
        return 0;
    }
    // Index 0 or the chart's all-curves mode forces the family change even if the box is
    // unchecked.
    const bool all =
        index == 0 || checked(&form, lineitem::allCurves) || has(chart->stateFlags, settingschart::allCurvesMode);
    CurveChange change{};
    if (!beginCurveChange(window, &change, chart, curve, flag(all))) {
        closeForm(&form);
        return 0;
    }
    // Writes to the working curve of the change, not to the chart's own, and needs the form still
    // open to read its items.
    readLinePageItems(&form, window, workingCurve(&change), page);
    closeForm(&form);
    // Runs after the reading, so the family gets the new values, and before the commit, so all
    // curves go into one change.
    if (all) copyToFamilySlots(&change, settingsbit::lineFamily, copyLineFields);
    return commitCurveChange(window, &change, 0) ? 1 : 0;
}
