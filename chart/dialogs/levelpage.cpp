// The level scale page of the surface notebooks.
#include "chart/dialogs/levelpage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/dialogs/axisnotebookstate.h"
#include "chart/dialogs/pageflags.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/dialognumber.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/alert.h"
#include "framework/base/numbers.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/styles/linestyledialog.h"
#include "graph/model/element.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

namespace li = levelitem;

// Shows a level axis's limits, step, tick mode, scale and value list on a form page, follows the
// user's changes and carries the result to a target axis. The page's user data holds the shared
// LevelPageState, with the working axis, the values to fall back on and the flag that blocks
// nested item events. fillLevelPage comes first, since it attaches the scale list and records the
// shown texts that reading compares with. levelPageItemChanged then keeps controls and working
// axis in step. checkLevelPage has to accept the input before readLevelPage copies it, because
// reading does not repeat the range checks.
constexpr uint32_t kAutomaticStep = 0x8;
constexpr uint32_t kOwnList = 0x200;
constexpr uint32_t kLog10Ticks = 0x80000, kLog2Ticks = 0x100000, kLnTicks = 0x200000, kReciprocalTicks = 0x400000;
constexpr uint32_t kTickModes = kLog10Ticks | kLog2Ticks | kLnTicks | kReciprocalTicks;
constexpr uint32_t kDepthLevels = 0x8, kValueKey = 0x4;                             // Chart::kindFlags
constexpr uint32_t kLevelPageSurfaceGridPage = 0x200000, kTemplateOnly = 0x1000000; // Chart::kindFlags
constexpr uint32_t kLevelBands = 0x40000;                                           // Chart::stateFlags
constexpr uint32_t kFillToBaseline = 0x200;                                         // ChartCurve::options
constexpr uint32_t kValueAxis20 = 0x200;                                            // Chart::layoutMode
constexpr int kScaleEntries = 5;
// Entry i of the scale list stands for this transform.
constexpr int16_t kLevelPageScaleOfEntry[kScaleEntries] = {0, 3, 1, 2, 4};
// Serves both as the smallest usable step and as the smallest distance between the two limits.
constexpr double kLevelPageLeast = 1e-300;
constexpr double kLevelPageLargestModeStep = 100;
constexpr int kListLimit = 256;
constexpr int kStepLimit = 15, kValueLimit = 37;

// Global: the step last shown on a linear level scale, for the program run.
double gPreviousLinearStep = 0;

LevelPageState* stateOfLevelPage(QplForm* page) {
    return page ? static_cast<LevelPageState*>(page->userData) : nullptr;
}
void enableLevelPage(QplForm* page, int16_t item, bool on) { enableFormItem(page, item, flag(on)); }
// Transforms 1, 2 and 3 are ln, log2 and log10, as applyLevelTickModeRule pairs them with tick
// modes. Transform 4 is not a logarithm, yet checkLevelPage still demands positive limits for it.
bool isLevelPageLogarithm(int16_t transform) { return transform >= 1 && transform <= 3; }
bool levelDate(const ChartAxis* axis) { return isDateAxis(axis); }
bool hasTickMode(const ChartAxis* axis) { return (axis->flags & kTickModes) != 0; }

// Inverse of the table above: transform 3 answers entry 1, for example. A transform that is not in
// the table answers entry 0, the linear scale.
int16_t entryOfScaleLevelPage(int16_t transform) {
    for (int16_t i = 0; i < kScaleEntries; ++i)
        if (kLevelPageScaleOfEntry[i] == transform) return i;
    return 0;
}

void showLevelPageValue(QplForm* page, int16_t item, const ChartAxis* axis, double value) {
    setDialogNumber(page, item, "%-.10g", axis->dateTokens, value, levelDate(axis));
}

void showAuto(QplForm* page, int16_t item, double value, int16_t exponent) {
    char text[kNumberTextSize];
    formatNumberAuto(text, value, 0, exponent);
    setFormItemText(page, item, text);
}

void showLevelPageStep(QplForm* page, double step) { setFormItemNumber(page, li::step, "%f", step); }

// The bit of the tick-mode radio that is checked (0 for linear ticks).
uint32_t checkedTickMode(QplForm* page) {
    if (checked(page, li::log10)) return kLog10Ticks;
    if (checked(page, li::log2)) return kLog2Ticks;
    if (checked(page, li::ln)) return kLnTicks;
    return 0;
}

// Maps the clicked item itself, whereas checkedTickMode asks the controls. The linear radio
// answers 0, so or-ing the result into cleared flags leaves linear ticks.
uint32_t tickModeOfRadio(int16_t item) {
    switch (item) {
        case li::log10: return kLog10Ticks;
        case li::log2: return kLog2Ticks;
        case li::ln: return kLnTicks;
        default: return 0;
    }
}

// Sets all four radios, so exactly one is checked when the item is one of them.
void checkRadio(QplForm* page, int16_t item) {
    for (int16_t r : {li::linear, li::log10, li::log2, li::ln}) setFormItemChecked(page, r, flag(r == item));
}

// The value list of the tick mode: its logarithm, or its reciprocal.
double tickModeValue(uint32_t flags, double v) {
    // Call this with a tick mode set: flags without a logarithm bit fall through to the
    // reciprocal, even for linear ticks. Under log10 a limit of 1000 becomes 3, and a zero under
    // the reciprocal becomes HUGE_VAL instead of a division by zero.
    if (flags & kLog10Ticks) return std::log10(v);
    if (flags & kLnTicks) return std::log(v);
    if (flags & kLog2Ticks) return std::log2(v);
    return v == 0 ? HUGE_VAL : 1.0 / v;
}

// One of the four conditions is enough. The first two pair a kind bit with a second setting, so
// depth levels also need the fill to the baseline, and a value key also needs level bands.
bool fillButtonsOn(const Chart* chart) {
    const uint32_t k = chart->kindFlags;
    return ((k & kDepthLevels) && (chart->templateCurve.options & kFillToBaseline)) ||
           ((k & kValueKey) && (chart->stateFlags & kLevelBands)) || (k & kLevelPageSurfaceGridPage) ||
           (k & kTemplateOnly);
}

int16_t fillScaleList(LevelPageState* s, QplForm* page, const ChartAxis* axis) {
    attachListBox(&s->scaleList, page, li::scaleList);
    clearListBox(&s->scaleList);
    for (int i = 0; i < kScaleEntries; ++i) {
        // The five names must have consecutive string ids in the order of the transform table,
        // because the list index is added to the first id. A missing name gives an empty entry,
        // and a long one is cut to 30 characters.
        const char* text = getResString(ids::analysis::digitizerScaleLinear + static_cast<StringId>(i));
        char entry[31] = "";
        std::snprintf(entry, sizeof entry, "%s", text ? text : "");
        if (!insertListBoxItem(&s->scaleList, i, entry)) return 0;
    }
    selectListBoxItem(&s->scaleList, entryOfScaleLevelPage(axis->scaleTransform), 1);
    return 1;
}

// The values shown again after a refused OK.
void resetShownValues(LevelPageState* s, QplForm* page) {
    showAuto(page, li::step, s->shownStep, 0);
    enableLevelPage(page, li::step, !checked(page, li::ownList));
    showAuto(page, li::first, s->shownOrigin, 0);
    showAuto(page, li::last, s->shownEnd, 0);
    // The working axis gets the old step back too, so that it agrees with the field again.
    s->workingAxis->majorStep = std::fabs(s->shownStep);
}

// Shows the message, restores the fields and answers 0, so checkLevelPage can return the call
// directly as its refusal.
int16_t refuseSteps(LevelPageState* s, QplForm* page, StringId id, bool withCount) {
    if (withCount) {
        char count[16];
        std::snprintf(count, sizeof count, "%d", s->maxSteps);
        showMessage(id, 1, count);
    } else {
        showMessage(id, 1);
    }
    resetShownValues(s, page);
    return 0;
}

void editLevelLine(LevelPageState* s, LineStyleEntry* line) {
    GraphDocument* d = s->window ? graphDocumentOf(s->window) : nullptr;
    LineStyleRecord record{};
    record.colour = line->colour;
    record.style = static_cast<int16_t>(linebits::lineType(line->packed));
    record.width = line->width;
    record.startEnd = static_cast<int16_t>(line->packed & linebits::startStyleMask);
    // The end style lies two bits above the start style in the packed word, hence the shift down.
    record.finishEnd = static_cast<int16_t>((line->packed & linebits::endStyleMask) >> 2);
    // The line switch shows on when bits 3 and 4 of the record's last byte
    // (the line mode) are both clear.
    record.noLine = (line->packed & linebits::lineModeMask) ? 1 : 0;
    int16_t model = d ? d->colourModel : 0;
    int16_t colourAllowed = 1;
    // When the line dialog is not accepted, neither the entry nor the document's colour model has
    // been touched.
    if (!editLineStyle(&model, d ? d->unit : 0, &record, &colourAllowed, s->lineSwitch)) return;
    if (d) d->colourModel = model;
    // Only colour and width come back; the packed word with line type and end styles keeps its
    // value.
    line->colour = record.colour;
    line->width = record.width;
}

void editLevelFill(LevelPageState* s, FillStyleEntry* fill, FillStyleEntry* other) {
    GraphDocument* d = s->window ? graphDocumentOf(s->window) : nullptr;
    // The dialog works on a copy, so a cancelled edit leaves the entry alone.
    FillStyleEntry copy = *fill;
    int16_t model = d ? d->colourModel : 0;
    if (!editFillPattern(&model, d ? d->unit : 0, &copy, s->allowedFillKinds)) return;
    if (d) d->colourModel = model;
    // Kept because the store below overwrites the entry, and the comparisons need the earlier
    // values.
    const FillStyleEntry before = *fill;
    storeFillAttributes(fill, &copy);
    // Both ends of the level range share kind and style, so a change to one is copied to the other
    // and noted. The two fields below are shared only when the state says so; colours are not
    // passed on here.
    if (fill->kind != before.kind || fill->style != before.style) {
        s->kindChanged = 1;
        other->kind = fill->kind;
        other->style = fill->style;
    }
    if (s->shareSpacing && fill->hatchA != before.hatchA) {
        s->spacingChanged = 1;
        other->hatchA = fill->hatchA;
    }
    if (s->shareWord && fill->spacing != before.spacing) {
        s->wordChanged = 1;
        other->spacing = fill->spacing;
    }
}

void changeScale(LevelPageState* s, QplForm* page) {
    ChartAxis* w = s->workingAxis;
    const int16_t old = w->scaleTransform;
    // Has to be read before the step field is overwritten below. With a linear step of 5, a switch
    // to log10 stores 5 and shows 1, and switching back to linear brings the 5 back.
    if (old == 0) gPreviousLinearStep = getFormItemNumber(page, li::step);
    const int32_t entry = getListBoxSelection(&s->scaleList);
    // Without a valid selection the scale stays as it was.
    const int16_t now = entry >= 0 && entry < kScaleEntries ? kLevelPageScaleOfEntry[entry] : old;
    w->scaleTransform = now;
    if (old != 0 && now == 0) {
        checkRadio(page, li::linear);
        const bool on = !checked(page, li::ownList) && !levelDate(w) && !(w->flags & kAutomaticStep);
        for (int16_t r : {li::linear, li::log10, li::log2, li::ln}) enableLevelPage(page, r, on);
    }
    // A step in linear units makes no sense as a step between powers, so a logarithmic scale
    // starts with 1. Transform 4 keeps the current step.
    if (old == 0 && now != 0 && now != 4) {
        w->majorStep = 1;
        showLevelPageStep(page, 1);
    }
    // The tick mode that came with the logarithmic scale is dropped along with its step.
    if (now == 0 && isLevelPageLogarithm(old)) {
        w->majorStep = gPreviousLinearStep;
        showLevelPageStep(page, gPreviousLinearStep);
        w->flags &= ~kTickModes;
        checkRadio(page, li::linear);
    }
    // Transform 4 goes with linear ticks, so a mode chosen earlier is cleared both in the flags
    // and on the radios.
    if (now == 4) {
        checkRadio(page, li::linear);
        w->flags &= ~kTickModes;
    }
}

int16_t handleLevelPageItem(LevelPageState* s, QplForm* page, int16_t item) {
    ChartAxis* w = s->workingAxis;
    // Steps on such axes are shown without a sign. The step field's own event is left out, since
    // its text would otherwise be rewritten while it is being edited.
    if (item != li::step && (w->scaleTransform > 0 || hasTickMode(w)))
        showLevelPageStep(page, std::fabs(getFormItemNumber(page, li::step)));
    switch (item) {
        case li::ownList: {
            // The own list and the computed levels exclude each other: the list is open while the
            // box is checked, and step, first and last while it is not. On a date axis the list
            // stays disabled either way.
            const bool own = checked(page, li::ownList);
            enableLevelPage(page, li::levelList, own && !levelDate(w));
            for (int16_t i : {li::step, li::stepLabel, li::first, li::firstLabel, li::last, li::lastLabel})
                enableLevelPage(page, i, !own);
            break;
        }
        case li::firstStyle:
        case li::lastStyle: {
            const bool first = item == li::firstStyle;
            if (s->lineMode)
                editLevelLine(s, first ? &s->startLine : &s->endLine);
            else
                editLevelFill(s, first ? &s->startFill : &s->endFill, first ? &s->endFill : &s->startFill);
            applyLevelTickModeRule(page, w);
            // Answers -1 rather than the item number once a style button has been dealt with.
            return -1;
        }
        case li::linear:
        case li::log10:
        case li::log2:
        case li::ln:
            // The radio's own bit: its check state may follow the click.
            checkRadio(page, item);
            w->flags &= ~kTickModes;
            w->flags |= tickModeOfRadio(item);
            // Must follow the flag change, since the check judges the step by the new mode and may
            // fall back to linear.
            checkLevelTickStep(page, w);
            break;
        case li::scaleList: changeScale(s, page); break;
        default: break;
    }
    // Runs after the item's own handling, so that it sees a changed scale, tick mode or own list
    // box.
    applyLevelTickModeRule(page, w);
    return item;
}

} // namespace

// Answers a reference, so a caller can set the remembered step as well as read it.
double& previousLinearLevelStep() { return gPreviousLinearStep; }

int16_t fillLevelPage(Chart* chart, QplForm* page, ChartAxis* levelAxis) {
    LevelPageState* s = stateOfLevelPage(page);
    if (!s || !chart || !levelAxis) return 0;
    // Filling the fields can raise item events; while this is set, levelPageItemChanged hands them
    // back unprocessed. No path returns before it is cleared at the end.
    s->adjusting = 1;
    setFormItemLimit(page, li::levelList, kListLimit);
    setFormItemLimit(page, li::step, kStepLimit);
    setFormItemLimit(page, li::first, kValueLimit);
    setFormItemLimit(page, li::last, kValueLimit);
    const bool buttons = fillButtonsOn(chart);
    const uint32_t k = chart->kindFlags;
    enableLevelPage(page, li::firstStyle, buttons);
    enableLevelPage(page, li::lastStyle, buttons);
    enableLevelPage(page, li::styleNote, buttons && (chart->stateFlags & kLevelBands) && !(k & kTemplateOnly));
    setFormItemInt(page, li::levelCount, s->levelCount);
    enableLevelPage(page, li::levelCount,
                    !(k & (kLevelPageSurfaceGridPage | kTemplateOnly)) && (chart->stateFlags & kLevelBands));
    showLevelPageValue(page, li::dataMinimum, levelAxis, levelAxis->values[0]);
    showLevelPageValue(page, li::dataMaximum, levelAxis, levelAxis->values[1]);
    showLevelPageValue(page, li::last, levelAxis, s->shownEnd);
    showAuto(page, li::step, levelAxis->majorStep, levelAxis->labels.exponentForm ? 1 : 0);
    showLevelPageValue(page, li::first, levelAxis, getTickOrigin(levelAxis));
    const char* first = getResString(ids::analysis::firstLevelLabel);
    const char* last = getResString(ids::analysis::lastLevelLabel);
    setFormItemText(page, li::firstLabel, first ? first : "");
    setFormItemText(page, li::lastLabel, last ? last : "");
    const bool date = levelDate(levelAxis);
    // A failure while filling the list does not stop the page: the rest is still set up and the 0
    // is answered at the end.
    const int16_t listed = fillScaleList(s, page, levelAxis);
    enableLevelPage(page, li::scaleList, !date);
    enableLevelPage(page, li::scaleLabel, !date);
    // Must be set before the tick mode rule runs, because the rule reads this check box.
    setFormItemChecked(page, li::ownList, flag(levelAxis->flags & kOwnList));
    setFormItemText(page, li::levelList, levelAxis->tickListText ? levelAxis->tickListText : "");
    setFormItemChecked(page, li::linear, flag(!(levelAxis->flags & kTickModes)));
    setFormItemChecked(page, li::log10, flag(levelAxis->flags & kLog10Ticks));
    setFormItemChecked(page, li::log2, flag(levelAxis->flags & kLog2Ticks));
    setFormItemChecked(page, li::ln, flag(levelAxis->flags & kLnTicks));
    const bool radios = !date && !(levelAxis->flags & kAutomaticStep);
    for (int16_t r : {li::linear, li::log10, li::log2, li::ln}) enableLevelPage(page, r, radios);
    // The rule goes to the working copy that the page was given, so that
    // a cancelled notebook leaves the chart's axis as it was.
    applyLevelTickModeRule(page, levelAxis);
    const int16_t values[] = {li::step, li::first, li::last, -1};
    // Comes after the last write to these fields, as readLevelPage treats a text that differs from
    // the one kept here as the user's input.
    keepShownFields(page, values, &s->shown);
    s->adjusting = 0;
    return listed;
}

int16_t levelPageItemChanged(QplForm* page, int16_t item) {
    LevelPageState* s = stateOfLevelPage(page);
    // An event raised by the handler's own changes to the controls ends here, so handling does not
    // nest.
    if (!s || !s->workingAxis || s->adjusting) return item;
    s->adjusting = 1;
    const int16_t result = handleLevelPageItem(s, page, item);
    s->adjusting = 0;
    return result;
}

// A logarithmic scale dictates its tick mode. Transform 2, for example, sets the log2 bit, checks
// that radio and leaves the other three disabled. On other scales the mode is left alone and the
// radios are enabled together. An automatic step or an own list disables them all.
void applyLevelTickModeRule(QplForm* page, ChartAxis* axis) {
    const bool a = !(axis->flags & kAutomaticStep) && !checked(page, li::ownList);
    for (int16_t r : {li::linear, li::log10, li::log2, li::ln}) enableLevelPage(page, r, false);
    if (isLevelPageLogarithm(axis->scaleTransform)) {
        axis->flags &= ~kTickModes;
        int16_t item = li::log10;
        if (axis->scaleTransform == 1) {
            axis->flags |= kLnTicks;
            item = li::ln;
        } else if (axis->scaleTransform == 2) {
            axis->flags |= kLog2Ticks;
            item = li::log2;
        } else {
            axis->flags |= kLog10Ticks;
        }
        checkRadio(page, item);
        enableLevelPage(page, item, a);
        return;
    }
    for (int16_t r : {li::linear, li::log10, li::log2, li::ln}) enableLevelPage(page, r, a);
}

void checkLevelTickStep(QplForm* page, ChartAxis* axis) {
    // On logarithmic scales the tick mode is fixed by the scale, so there is no mode to fall back
    // from.
    if (isLevelPageLogarithm(axis->scaleTransform)) return;
    const double step = std::fabs(getFormItemNumber(page, li::step));
    double corrected = 0;
    // The upper limit of 100 holds for logarithmic tick modes on axes that are not dates; the
    // lower limit holds in every mode that gets this far.
    if (!levelDate(axis) && (axis->flags & (kLog10Ticks | kLnTicks | kLog2Ticks)) && step > kLevelPageLargestModeStep)
        corrected = kLevelPageLargestModeStep;
    else if (step < kLevelPageLeast)
        corrected = kLevelPageLeast;
    else
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%g", corrected);
    // The limit appears in the message only. A step of 250 under log10 ticks reports 100, returns
    // to linear ticks and shows the axis's stored step again.
    showMessage((axis->flags & kAutomaticStep) ? ids::analysis::unusableStep : ids::analysis::tickModeStep, 1, text);
    checkRadio(page, li::linear);
    axis->flags &= ~kTickModes;
    showLevelPageStep(page, axis->majorStep);
}

// Answers 1 to accept and 0 to refuse, after a message. A page without state, working axis or
// chart has nothing to test and is accepted.
int16_t checkLevelPage(QplForm* page) {
    LevelPageState* s = stateOfLevelPage(page);
    if (!s || !s->workingAxis || !s->chart) return 1;
    const ChartAxis* w = s->workingAxis;
    const Chart* chart = s->chart;
    const double step = std::fabs(getFormItemNumber(page, li::step));
    double start = getFormItemNumber(page, li::first);
    double end = getFormItemNumber(page, li::last);
    if (chart->kindFlags & kValueKey) {
        // With a value key the first field is not used. The start is the working axis's minimum
        // when the value axis ascends and its maximum otherwise. Indices 19 and 3 are axes 20 and
        // 4.
        const ChartAxis& value = chart->axes[(chart->layoutMode & kValueAxis20) ? 19 : 3];
        start = value.maximum > value.minimum ? w->minimum : w->maximum;
    }
    const bool moded = hasTickMode(w);
    // Logarithms need positive limits. Written as a negated test, it also refuses a limit that is
    // not a number.
    if ((w->scaleTransform > 0 || moded) && !(start > 0 && end > 0)) {
        alertMessage(ids::analysis::axisLimitNotPositive);
        return 0;
    }
    if (!(std::fabs(end - start) >= kLevelPageLeast)) {
        showMessage(ids::analysis::gridLimitsReversed, 1);
        showAuto(page, li::first, s->shownOrigin, 0);
        showAuto(page, li::last, s->shownEnd, 0);
        return 0;
    }
    // An own list makes step and level count irrelevant, but the limits above still had to pass.
    if (checked(page, li::ownList)) return 1;
    // Comes before the division below, so a zero step cannot reach it.
    if (!(step > kLevelPageLeast)) return refuseSteps(s, page, ids::analysis::tooManyLevelSteps, true);
    // Under a tick mode the step counts in transformed units: limits 1 and 1000 with log10 ticks
    // become 0 and 3, so a step of 1 gives a count of 3.
    if (moded) {
        start = tickModeValue(w->flags, start);
        end = tickModeValue(w->flags, end);
    }
    const double count = std::fabs(end - start) / step;
    // The negated comparison refuses a count that is not a number as well as one that is too
    // large.
    if (!(count <= s->maxSteps)) return refuseSteps(s, page, ids::analysis::tooManyLevelSteps, true);
    if (count < 1) {
        // A range shorter than one step may still contain a level. With step 5, the range 9 to 11
        // gives floors 1 and 2 and passes, while 6 to 9 gives 1 and 1 and is refused.
        const bool inside = moded ? isInRange(step, start, end) : std::floor(end / step) - std::floor(start / step) > 0;
        if (!inside) return refuseSteps(s, page, ids::analysis::noLevelInRange, false);
    }
    return 1;
}

// Takes changed fields into the working axis first, then compares it with the target and copies.
// The flag is cleared on entry and reports whether a difference was found, even when there is no
// state to read.
void readLevelPage(QplForm* page, ChartAxis* target, bool reversed, int16_t* changed) {
    LevelPageState* s = stateOfLevelPage(page);
    *changed = 0;
    if (!s || !s->workingAxis || !target) return;
    ChartAxis* w = s->workingAxis;
    const bool date = levelDate(w);
    // A value whose text was left as shown keeps the axis's own.
    if (isFieldChanged(page, s->shown, li::step)) w->majorStep = std::fabs(getFormItemNumber(page, li::step));
    if (w->majorStep != target->majorStep) *changed = 1;
    target->majorStep = w->majorStep;
    if (isFieldChanged(page, s->shown, li::first))
        setTickOrigin(w, getDialogNumber(page, li::first, w->dateTokens, date));
    // Date levels lie at least one unit apart; the working axis keeps the smaller value.
    if (date && target->majorStep < 1) target->majorStep = 1;
    if (getTickOrigin(w) != getTickOrigin(target)) *changed = 1;
    setTickOrigin(target, getTickOrigin(w));
    // On a reversed axis the last level is the minimum, so that is the limit the field writes to.
    double& end = reversed ? target->minimum : target->maximum;
    // An untouched field yields the limit itself instead of its shown text, whose ten digits could
    // alter the value and report a false change.
    const double v =
        isFieldChanged(page, s->shown, li::last) ? getDialogNumber(page, li::last, w->dateTokens, date) : end;
    if (v != end) *changed = 1;
    end = v;
    // An axis whose first tick set is empty counts as changed even if no field was edited.
    if (w->tickSets[0].values.count <= 0) *changed = 1;
    if (w->scaleTransform != target->scaleTransform) *changed = 1;
    target->scaleTransform = w->scaleTransform;
    const bool own = checked(page, li::ownList);
    // Giving up an own list is a change, and keeping or choosing one counts as a change every
    // time, whether or not its text differs.
    if ((target->flags & kOwnList) && !own) *changed = 1;
    if (own) {
        *changed = 1;
        target->flags |= kOwnList;
    } else {
        target->flags &= ~kOwnList;
    }
    char list[kListLimit + 1] = "";
    getFormItemText(page, li::levelList, list, sizeof list);
    // An empty list stays as the axis has it (no list at all).
    const char* had = target->tickListText ? target->tickListText : "";
    // The text is replaced only when it differs. If memory runs out, the user is told and the
    // remaining settings are still stored.
    if (std::strcmp(had, list) != 0 && !setString(&target->tickListText, list)) alertMessage(ids::graph::outOfMemory);
    target->flags &= ~kTickModes;
    // The mode comes from the checked radio, not from the working axis's flags, so the radios must
    // agree with those flags by now.
    target->flags |= checkedTickMode(page);
}
