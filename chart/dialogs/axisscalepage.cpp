// The scale page of the axis notebook: the scale (linear, the logarithms,
// reciprocal), the step and origin of the major ticks, the minor ticks, the
// user's tick list, the tick mode of logarithmic scales and the date unit of
// the step.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/dialognumber.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace si = axisscaleitem;

// Characters allowed in each of the two tick list fields. setUpScalePage limits the fields to it
// and storeTickList reads into a buffer one byte longer, so the two must change together.
constexpr int32_t kTickListLength = 1024;
constexpr int32_t kOriginLength = 40;
// Smallest step checkTickModeStep accepts; it mainly catches 0, which an empty or unreadable field
// may give.
constexpr double kLeast = 1e-300;
// Largest step accepted when a linear scale carries logarithmic tick modes.
constexpr double kLargestModeStep = 100;

// Entry i of the scale list and its ScaleTransform.
constexpr int16_t kScaleOfEntry[] = {0, 3, 1, 2, 4};
// Runs parallel to kScaleOfEntry: entry 1 is the decimal logarithm with transform 3, entry 2 the
// natural one with transform 1. A reordering has to be made in both tables.
constexpr StringId kScaleTexts[] = {ids::analysis::digitizerScaleLinear, ids::analysis::digitizerScaleLog10,
                                    ids::analysis::digitizerScaleLn, ids::analysis::digitizerScaleLog2,
                                    ids::analysis::scaleReciprocal};
// Entry 1..7 of the date unit list and its unit bit.
constexpr int16_t kUnitOfEntry[] = {0,
                                    dateaxis::years,
                                    dateaxis::months,
                                    dateaxis::days,
                                    dateaxis::hours,
                                    dateaxis::minutes,
                                    dateaxis::seconds,
                                    dateaxis::hundredths};
// Runs parallel to kUnitOfEntry; entry 0 stands for no unit and has no bit.
constexpr StringId kUnitTexts[] = {ids::analysis::dateUnitNone,    ids::analysis::dateUnitYears,
                                   ids::analysis::dateUnitMonths,  ids::analysis::dateUnitDays,
                                   ids::analysis::dateUnitHours,   ids::analysis::dateUnitMinutes,
                                   ids::analysis::dateUnitSeconds, ids::analysis::dateUnitHundredths};

// The items that matter only when the user sets the step by hand, that is with neither the
// automatic step nor the tick lists on.
constexpr int16_t kManualStepGroup[] = {si::origin, si::originText, si::step, si::stepText};
constexpr int16_t kTickModeGroup[] = {si::tickModeText, si::linearTicks, si::log10Ticks, si::log2Ticks, si::lnTicks};
constexpr int16_t kMinorGroup[] = {si::minorCount, si::minorPerText, si::minorText};

// Global: the step of a linear scale last left for a logarithm, kept for
// the program run.
double gLastLinearStep = 0;

// True for 1 (natural), 2 (binary) and 3 (decimal). Linear, 0, and reciprocal, 4, are not
// logarithms here.
bool isLogarithm(int16_t transform) { return transform >= 1 && transform <= 3; }

void enableGroup(QplForm* form, const int16_t* items, size_t count, bool on) {
    for (size_t i = 0; i < count; ++i) enableItem(form, items[i], on);
}
// Takes the length from the array itself, so a group can grow without a change at its callers.
template <size_t N>
void enableGroup(QplForm* form, const int16_t (&items)[N], bool on) {
    enableGroup(form, items, N, on);
}

void setStepShown(QplForm* form, double step) { setItemNumber(form, si::step, "%f", step); }

// The reverse of kScaleOfEntry: transform 3 gives entry 1. A transform that is not in the table
// gives 5, one past the last entry.
int16_t entryOfScale(int16_t transform) {
    for (int16_t i = 0; i < 5; ++i)
        if (kScaleOfEntry[i] == transform) return i;
    return 5;
}

// A tick list field into its owned text, only when its text changed; an
// empty field stores no list. The fields are plain entries: their text is
// the item's own (a control's text reader would find none and clear the
// list at every OK).
void storeTickList(QplForm* form, int16_t item, char** owned) {
    // An absent list and an empty field compare as equal, so nothing is stored for them.
    char list[kTickListLength + 1] = "";
    getFormItemText(form, item, list, sizeof list);
    const char* old = *owned ? *owned : "";
    if (std::strcmp(old, list) != 0 && !setString(owned, *list ? list : nullptr)) alertMessage(ids::graph::outOfMemory);
}

} // namespace

// Returns a reference, so a caller can set the remembered step as well as read it.
double& lastLinearStep() { return gLastLinearStep; }

// Without a selection the caller's fallback is returned, so a scale is not lost when the list has
// no answer.
int16_t selectedScaleTransform(AxisNotebook* n, int16_t fallback) {
    const int32_t entry = getListBoxSelection(&n->scaleList);
    if (entry < 0) return fallback;
    return entry < 5 ? kScaleOfEntry[entry] : static_cast<int16_t>(entry);
}

// Does more than enable items: on a logarithmic scale it also sets the tick mode flag in `axis`
// and checks the matching radio item. A caller that only wants the display has to pass a copy, as
// setUpScalePage does.
void enableTickModes(QplForm* page, ChartAxis* axis) {
    // The tick mode can be chosen only while the step is set by hand.
    const bool a = !isChecked(page, si::automaticStep) && !isChecked(page, si::tickLists);
    if (isLogarithm(axis->scaleTransform)) {
        for (int16_t item : {si::linearTicks, si::log10Ticks, si::log2Ticks, si::lnTicks})
            enableItem(page, item, false);
        enableItem(page, si::tickModeText, a);
        enableItem(page, si::originText, false);
        enableItem(page, si::origin, false);
        // The old mode bits go first, so just the one belonging to the scale remains: transform 1
        // leaves lnTicks, 2 log2Ticks and 3 log10Ticks.
        axis->flags &= ~axisopt::tickModes;
        int16_t item = si::log10Ticks;
        if (axis->scaleTransform == 1) {
            axis->flags |= axisopt::lnTicks;
            item = si::lnTicks;
        } else if (axis->scaleTransform == 2) {
            axis->flags |= axisopt::log2Ticks;
            item = si::log2Ticks;
        } else {
            axis->flags |= axisopt::log10Ticks;
        }
        // All four modes were disabled above; only the one that fits the logarithm is given back,
        // and only for a manual step.
        enableItem(page, item, a);
        setChecked(page, item, true);
        return;
    }
    enableItem(page, si::linearTicks, a);
    enableGroup(page, kTickModeGroup, a && !(axis->dateFlags & dateaxis::dateAxis));
}

// Tests the typed step against the tick mode of a scale that is not logarithmic. A refused step
// brings a message with the limit, a return to linear ticks and the working copy's step in the
// field.
void checkTickModeStep(QplForm* page, ChartAxis* working) {
    if (isLogarithm(working->scaleTransform)) return;
    const double step = std::fabs(getFormItemNumber(page, si::step));
    double reported = 0;
    bool refused = false;
    // With log10Ticks on, a step of 250 or -250 is refused and 100 is reported, while 100 itself
    // passes. Date axes skip this test but still meet the lower limit.
    if (!isDateAxis(working) && (working->flags & (axisopt::log10Ticks | axisopt::lnTicks | axisopt::log2Ticks)) &&
        step > kLargestModeStep) {
        refused = true;
        reported = kLargestModeStep;
    } else if (step < kLeast) {
        refused = true;
        reported = kLeast;
    }
    if (!refused) return;
    char text[40];
    std::snprintf(text, sizeof text, "%g", reported);
    showMessage((working->flags & axisopt::automaticStep) ? ids::analysis::unusableStep : ids::analysis::tickModeStep,
                1, text);
    setChecked(page, si::linearTicks, true);
    working->flags &= ~axisopt::tickModes;
    // The mode was cleared just before, so the restored step is no longer subject to the limit of
    // 100.
    setStepShown(page, working->majorStep);
}

// Fills the page from the working copy without changing the axis. The lists are cleared and
// refilled, the enabling follows the stored flags, and the step and origin texts are kept for
// writeScalePage.
void setUpScalePage(AxisNotebook* n) {
    QplForm* form = pageOf(n, axispage::scale);
    const ChartAxis* w = &n->working;
    const bool date = isDateAxis(w);
    setChecked(form, si::automaticStep, (w->flags & axisopt::automaticStep) != 0);
    setFormItemLimit(form, si::origin, kOriginLength);
    setItemNumber(form, si::step, "%-.10g", w->majorStep);
    setDialogNumber(form, si::origin, "%-.10g", w->dateTokens, getTickOrigin(w), date);
    setFormItemInt(form, si::minorCount, w->minorStep);
    setFormItemText(form, si::minorPerText,
                    getResString((w->flags & axisopt::secondary) ? ids::analysis::minorTicksPerDecade
                                                                 : ids::analysis::minorTicksPerStep));
    attachListBox(&n->scaleList, form, si::scaleList);
    clearListBox(&n->scaleList);
    // Entries are inserted at the index they have in kScaleOfEntry, since the selection is later
    // turned into a transform by that index.
    for (int i = 0; i < 5; ++i) insertListBoxItem(&n->scaleList, i, getResString(kScaleTexts[i]));
    selectListBoxItem(&n->scaleList, entryOfScale(w->scaleTransform), 1);
    attachListBox(&n->unitList, form, si::unitList);
    clearListBox(&n->unitList);
    for (int i = 0; i < 8; ++i) insertListBoxItem(&n->unitList, i, getResString(kUnitTexts[i]));
    // Entry 0, no unit, is shown for an axis that has no dates. On a date axis the first bit found
    // in table order wins, so years and days set together show years.
    int16_t unit = 0;
    if (date)
        for (int16_t i = 1; i < 8 && !unit; ++i)
            if (w->dateFlags & kUnitOfEntry[i]) unit = i;
    selectListBoxItem(&n->unitList, unit, 1);
    enableItem(form, si::unitList, date);
    enableItem(form, si::unitText, date);
    // Date axes and secondary axes keep the scale they have.
    const bool scaleOffered = !date && !(w->flags & axisopt::secondary);
    enableItem(form, si::scaleList, scaleOffered);
    enableItem(form, si::scaleText, scaleOffered);
    setFormItemLimit(form, si::majorList, kTickListLength);
    setFormItemLimit(form, si::minorList, kTickListLength);
    setFormItemText(form, si::majorList, w->tickListText ? w->tickListText : "");
    setFormItemText(form, si::minorList, w->minorTickListText ? w->minorTickListText : "");
    setChecked(form, si::tickLists, (w->flags & axisopt::tickLists) != 0);
    const uint32_t mode = w->flags & axisopt::tickModes;
    setChecked(form, si::linearTicks, mode == 0);
    if (w->flags & axisopt::log10Ticks) setChecked(form, si::log10Ticks, true);
    if (w->flags & axisopt::log2Ticks) setChecked(form, si::log2Ticks, true);
    if (w->flags & axisopt::lnTicks) setChecked(form, si::lnTicks, true);
    enableGroup(form, kTickModeGroup, !date);
    // The rule shows the mode a logarithm brings; the axis stays as it is.
    ChartAxis probe = n->working;
    enableTickModes(form, &probe);
    constexpr int16_t kShownItems[] = {si::step, si::origin, -1};
    // Comes after the step and origin were filled; writeScalePage reads these two only when their
    // text differs from what is recorded here.
    keepShownFields(form, kShownItems, &n->shownScale);
}

// Brings the working copy and the items in line after an event. The switch handles the item
// itself, then follow the scale and the unit; the tick modes and minor ticks come last because
// they depend on the results.
int16_t handleScalePage(QplForm* form, int16_t item) {
    AxisNotebook* n = notebookOf(form);
    if (!n || n->settingUp) return item;
    ChartAxis* w = &n->working;
    const bool date = isDateAxis(w);
    // Rewrites the step as a positive number, but not during an event of the step field itself,
    // which would alter the text while the user is editing it.
    if (item != si::step && (w->scaleTransform > 0 || (w->flags & axisopt::tickModes)))
        setStepShown(form, std::fabs(getFormItemNumber(form, si::step)));
    switch (item) {
        case si::automaticStep: {
            const bool old = (w->flags & axisopt::automaticStep) != 0;
            const bool now = isChecked(form, si::automaticStep);
            // On a logarithmic scale a change between automatic and manual starts again from a
            // step of 1; linear, reciprocal and date axes keep theirs.
            if (!date && w->scaleTransform != 0 && w->scaleTransform != 4 && old != now) {
                w->majorStep = 1;
                setStepShown(form, 1);
            }
            w->flags = now ? (w->flags | axisopt::automaticStep) : (w->flags & ~axisopt::automaticStep);
            // The automatic step and the tick lists exclude each other, so turning the first on
            // unchecks the second. The lines below read the box again and rely on this having been
            // done.
            setChecked(form, si::tickLists, isChecked(form, si::tickLists) && !now);
            enableItem(form, si::tickLists, !now && !date);
            enableItem(form, si::majorList, !now && !date && isChecked(form, si::tickLists));
            enableGroup(form, kManualStepGroup, !now && !isChecked(form, si::tickLists));
            enableItem(form, si::minorListText, true);
            enableItem(form, si::minorList, true);
            enableItem(form, si::unitList, date && !now);
            enableItem(form, si::unitText, date && !now);
            break;
        }
        case si::tickLists: {
            const bool c = isChecked(form, si::tickLists);
            // The other half of the exclusion: while the lists are on, the automatic step cannot
            // be chosen.
            enableItem(form, si::automaticStep, !c);
            enableItem(form, si::majorList, c && !date);
            enableItem(form, si::minorListText, !c);
            enableItem(form, si::minorList, !c);
            if (!date) {
                if (c) {
                    setChecked(form, si::automaticStep, false);
                    enableGroup(form, kManualStepGroup, false);
                } else {
                    enableGroup(form, kManualStepGroup, !isChecked(form, si::automaticStep));
                }
            }
            break;
        }
        case si::log10Ticks:
        case si::lnTicks:
        case si::log2Ticks:
            // Clearing all mode bits before setting one keeps at most one of them set.
            w->flags &= ~axisopt::tickModes;
            if (isChecked(form, item))
                w->flags |= item == si::log10Ticks ? axisopt::log10Ticks
                            : item == si::lnTicks  ? axisopt::lnTicks
                                                   : axisopt::log2Ticks;
            // The new mode must already be in the flags, because the check reads it from there; if
            // the step is refused, the mode is taken out again.
            checkTickModeStep(form, w);
            break;
        case si::linearTicks:
            if (isChecked(form, si::linearTicks)) w->flags &= ~axisopt::tickModes;
            checkTickModeStep(form, w);
            break;
        default: break;
    }
    // Read after the switch, which may have unchecked the box or changed the automatic flag.
    const bool listsOn = isChecked(form, si::tickLists);
    const bool automatic = (w->flags & axisopt::automaticStep) != 0;
    if (item == si::tickLists || item == si::automaticStep) {
        enableItem(form, si::originText, !listsOn && !automatic);
        enableItem(form, si::origin, !listsOn && !automatic);
        enableGroup(form, kTickModeGroup, !listsOn && !date && !automatic);
    }
    if (item == si::scaleList) {
        const int16_t old = w->scaleTransform;
        // The step is saved before the logarithm replaces it with 1. A linear step of 5 becomes 1
        // on changing to a logarithm, and 5 returns with the linear scale.
        if (old == 0) gLastLinearStep = getFormItemNumber(form, si::step);
        const int16_t now = selectedScaleTransform(n, old);
        w->scaleTransform = now;
        const bool nowLog = now != 0 && now != 4;
        if (old != 0 && now == 0) {
            setChecked(form, si::linearTicks, true);
            enableGroup(form, kTickModeGroup, !listsOn && !date && !automatic);
            // Choosing a logarithm sets these decimals to 0, so the return to linear takes them
            // from `labels` again.
            w->labels2.decimals = w->labels.decimals;
        }
        if (now == 0 && !automatic && !listsOn) {
            enableItem(form, si::originText, true);
            enableItem(form, si::origin, true);
        }
        if (old == 0 && nowLog) {
            w->majorStep = 1;
            setStepShown(form, 1);
        }
        // Only a return from a logarithm restores the remembered step; coming from the reciprocal
        // scale, the current step stays.
        if (now == 0 && isLogarithm(old)) {
            w->majorStep = gLastLinearStep;
            setStepShown(form, gLastLinearStep);
            w->flags &= ~axisopt::tickModes;
            setChecked(form, si::linearTicks, true);
        }
        // A change from one logarithm to another also starts again with a step of 1 and no
        // decimals.
        if (nowLog && now != old) {
            w->majorStep = 1;
            setStepShown(form, 1);
            w->labels2.decimals = 0;
        }
        // The reciprocal scale has linear ticks only, so a mode left by a logarithm is removed.
        if (now == 4) {
            setChecked(form, si::linearTicks, true);
            w->flags &= ~axisopt::tickModes;
        }
    }
    // Exchanges only the unit within dateFlags, and the other bits stay. Entry 0 or no selection
    // leaves the old unit in place.
    if (item == si::unitList && date && !isChecked(form, si::automaticStep)) {
        const int32_t entry = getListBoxSelection(&n->unitList);
        if (entry >= 1 && entry <= 7)
            w->dateFlags = static_cast<int16_t>((w->dateFlags & ~dateaxis::unitMask) | kUnitOfEntry[entry]);
    }
    // Has to come after the scale change, whose transform it reads, and before noMode, because it
    // puts the tick mode bit of a logarithm back into the flags.
    enableTickModes(form, w);
    const bool noMode = !(w->flags & axisopt::tickModes);
    const bool unitStep = automatic && getFormItemNumber(form, si::step) == 1;
    // Minor ticks need linear ticks or an automatic step of exactly 1. A log10 scale with
    // automatic step 1 allows them; with a manual step of 1 it does not. Tick lists, and date axes
    // with an automatic step, rule them out.
    bool minorOn = (noMode || unitStep) && !(listsOn || (date && automatic));
    // Ticks between classes or a wall override the result above.
    if (w->flags & (axisopt::betweenClasses | axisopt::wall)) minorOn = false;
    enableGroup(form, kMinorGroup, minorOn);
    return item;
}

int16_t writeScalePage(AxisNotebook* n, ChartAxis* target) {
    QplForm* form = pageOf(n, axispage::scale);
    const ChartAxis* w = &n->working;
    const bool date = isDateAxis(target);
    auto setBit = [target](uint32_t bit, bool on) {
        target->flags = on ? (target->flags | bit) : (target->flags & ~bit);
    };
    setBit(axisopt::automaticStep, isChecked(form, si::automaticStep));
    // An untouched field leaves the stored step with its full precision. A step the handler has
    // rewritten counts as changed and is read from the field.
    if (isFieldChanged(form, n->shownScale, si::step)) target->majorStep = std::fabs(getFormItemNumber(form, si::step));
    const int32_t minor = getFormItemInt(form, si::minorCount);
    // The count is kept within the 16-bit field: -3 becomes 0 and 40000 becomes 32767.
    target->minorStep = static_cast<int16_t>(std::clamp<int32_t>(minor, 0, INT16_MAX));
    if (isFieldChanged(form, n->shownScale, si::origin))
        setTickOrigin(target, getDialogNumber(form, si::origin, w->dateTokens, date));
    // On a date axis the step is at least one unit, so 0.5 becomes 1. The negated comparison also
    // catches a step that is not a number. It runs after the step was read, so it covers typed and
    // stored steps alike.
    if (date && !(target->majorStep >= 1)) target->majorStep = 1;
    // Taken from the working copy, not from the list, since handleScalePage has already applied
    // each change of scale there together with its effects.
    target->scaleTransform = w->scaleTransform;
    setBit(axisopt::tickLists, isChecked(form, si::tickLists));
    storeTickList(form, si::majorList, &target->tickListText);
    storeTickList(form, si::minorList, &target->minorTickListText);
    // The mode is rebuilt from the radio items: linear leaves all bits clear, otherwise the first
    // checked one sets its bit.
    target->flags &= ~axisopt::tickModes;
    if (!isChecked(form, si::linearTicks)) {
        if (isChecked(form, si::log10Ticks))
            target->flags |= axisopt::log10Ticks;
        else if (isChecked(form, si::log2Ticks))
            target->flags |= axisopt::log2Ticks;
        else if (isChecked(form, si::lnTicks))
            target->flags |= axisopt::lnTicks;
    }
    // The unit chosen in the list was stored in the working copy by handleScalePage, so the whole
    // flag word is carried over.
    target->dateFlags = w->dateFlags;
    return 1;
}
