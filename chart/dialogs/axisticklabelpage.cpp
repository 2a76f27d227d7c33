// The tick label page of the axis notebook: the two label sets of an axis
// (of the major and of the minor ticks), edited one at a time, the label
// factor, where the labels stand by their tick, and on date and secondary
// axes a short text in front of the labels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/dialogs/numberforms.h"
#include "chart/dialogs/panelcaption.h"
#include "chart/model/axiscompare.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/labelformat.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "framework/base/numfunc.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"
#include "text/textformat.h"
#include "views/colourdialog.h"

namespace {

namespace ti = ticklabelitem;

// Bits of the label sets' style.flags.
namespace labelbit {
constexpr int16_t noBoxSize = 0x1;
constexpr int16_t every = 0x2;
constexpr int16_t ownAngle = 0x4;
constexpr int16_t low = 0x8;
constexpr int16_t high = 0x10;
} // namespace labelbit

constexpr int16_t kAxisTickLabelPageGroupItems[] = {ti::alignText,    ti::distance, ti::unit,         ti::alignList,
                                                    ti::distanceText, ti::font,     ti::numberFormat, ti::fill,
                                                    ti::frame,        ti::size};
constexpr StringId kAlignTexts[3] = {ids::analysis::alignLeft, ids::analysis::alignCentre, ids::analysis::alignRight};
constexpr StringId kAlongTexts[3] = {ids::analysis::labelLeftOfTick, ids::analysis::labelOnTick,
                                     ids::analysis::labelRightOfTick};
constexpr StringId kAcrossTexts[3] = {ids::analysis::labelAboveTick, ids::analysis::labelOnTick,
                                      ids::analysis::labelBelowTick};
constexpr double kAxisTickLabelPageMostTenths = 3600;
constexpr int32_t kMostEvery = 32000;
constexpr int kPrefixLength = 5;
constexpr int32_t kPrefixSize = 12000; // 12 pt

QplForm* labelPage(AxisNotebook* n) { return pageOf(n, axispage::tickLabels); }
void setFlag(int16_t& flags, int16_t bit, bool on) {
    flags = static_cast<int16_t>(on ? (flags | bit) : (flags & ~bit));
}
void setOption(uint32_t& flags, uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

NumberLabelFormat& editedSet(AxisNotebook* n) { return n->labelSetEdited ? n->working.labels : n->working.labels2; }
int32_t& editedDistance(AxisNotebook* n) {
    return n->labelSetEdited ? n->working.labelDistance : n->working.labelDistance2;
}
int16_t& editedEvery(AxisNotebook* n) { return n->labelSetEdited ? n->working.labelOption : n->working.labelOption2; }

// The number format and factor mean nothing to dates and category texts;
// the prefix is offered only there.
bool numbersShown(const ChartAxis* w) { return !isDateAxis(w) && !(w->flags & axisopt::secondary); }

// The second set edited while it takes the first set's style.
bool likeFirstNow(AxisNotebook* n) {
    return isChecked(labelPage(n), ti::likeFirst) && isChecked(labelPage(n), ti::secondSet);
}

// The axis drawn across the page: an X axis of an unswapped chart, a Y
// axis of a swapped one, a Z axis of a depth chart drawn along X.
bool drawnHorizontally(AxisNotebook* n) {
    if (n->isXAxis) return !n->swapped;
    if (n->isYAxis) return n->swapped != 0;
    return n->isZAxis && n->depth && !(threeDOptions(n->chart) & axischart::depthAxisOption);
}

int16_t alignmentOfEntry(int32_t entry) { return entry == 0 ? 1 : entry == 2 ? 4 : 2; }
int16_t entryOfAlignment(int16_t alignment) { return alignment == 4 ? 2 : alignment == 1 ? 0 : 1; }

void exchangeMirroredAlignments(ChartAxis* w) {
    for (NumberLabelFormat* set : {&w->labels, &w->labels2}) {
        int16_t& a = set->style.charStyle.alignment;
        if (a == 1)
            a = 4;
        else if (a == 4)
            a = 1;
    }
}

int16_t tenthsOfAxisTickLabelPage(double degrees) {
    const double tenths = std::trunc(degrees * 10.0);
    if (!(tenths >= -kAxisTickLabelPageMostTenths && tenths <= kAxisTickLabelPageMostTenths)) return 0;
    return static_cast<int16_t>(tenths);
}

// Fills a list with three texts; false (the list emptied, after the
// message) when one cannot be inserted.
bool fillList(ListBoxBlock* list, const StringId (&texts)[3]) {
    for (int i = 0; i < 3; ++i) {
        if (insertListBoxItem(list, i, getResString(texts[i]))) continue;
        alertMessage(ids::graph::outOfMemory);
        clearListBox(list);
        return false;
    }
    return true;
}

void showLabelSet(AxisNotebook* n, const NumberLabelFormat& set, int32_t distance, int16_t every, bool first) {
    QplForm* form = labelPage(n);
    // The items report their new values: the page is not read meanwhile.
    const int16_t settingUp = n->settingUp;
    n->settingUp = 1;
    setItemNumber(form, ti::angle, "%-.1f", set.style.angle / 10.0);
    showMicrometres(n, form, ti::distance, "%-.4g", distance);
    setFormItemInt(form, ti::every, every + 1);
    const bool everyOn = (set.style.flags & labelbit::every) != 0;
    setChecked(form, ti::everyOn, everyOn);
    enableItem(form, ti::every, everyOn);
    setChecked(form, ti::likeFirst, n->secondSetLikeFirst != 0);
    enableItem(form, ti::likeFirst, !first);
    selectListBoxItem(&n->alignList, entryOfAlignment(set.style.charStyle.alignment), 1);
    n->settingUp = settingUp;
}

// The default style of the prefix text: the chart font at 12 pt, left.
TextFormat prefixFormat() {
    CharStyle style{chartPreferences.textFont, kPrefixSize, 0, {0, 0, 0, 255}, 1, 0};
    TextFormat format{};
    charStyleToFormat(&format, &style);
    return format;
}

bool prefixTyped(QplForm* form) {
    TextFormat format = prefixFormat();
    return getControlTextLength(form, ti::prefix, reinterpret_cast<intptr_t>(&format)) > 0;
}

// On a secondary axis the first character of a prefix sets both sets
// upright, centred and at their own angle, with the ticks on both sides;
// deleting the prefix gives the automatic placement back.
void applyPrefixRule(AxisNotebook* n) {
    QplForm* form = labelPage(n);
    ChartAxis* w = &n->working;
    if (!(w->flags & axisopt::secondary)) return;
    const bool typed = prefixTyped(form);
    const int16_t settingUp = n->settingUp;
    n->settingUp = 1;
    if (!n->prefixShown && typed) {
        n->prefixShown = 1;
        QplForm* major = pageOf(n, axispage::majorTicks);
        QplForm* minor = pageOf(n, axispage::minorTicks);
        setChecked(major, majortickitem::inside, true);
        setFlag(w->labels2.style.flags, labelbit::every, true);
        for (NumberLabelFormat* set : {&w->labels, &w->labels2}) {
            set->style.charStyle.alignment = 2;
            set->style.angle = 0;
            setFlag(set->style.flags, labelbit::ownAngle, true);
        }
        selectListBoxItem(&n->alignList, 1, 1);
        setItemNumber(form, ti::angle, "%-.1f", 0.0);
        setChecked(form, ti::automatic, false);
        setChecked(major, majortickitem::nearSide, true);
        setChecked(major, majortickitem::farSide, true);
        setChecked(minor, minortickitem::nearSide, true);
        setChecked(minor, minortickitem::farSide, true);
    } else if (n->prefixShown && !typed) {
        n->prefixShown = 0;
        for (NumberLabelFormat* set : {&w->labels, &w->labels2}) setFlag(set->style.flags, labelbit::ownAngle, false);
        setChecked(form, ti::automatic, true);
    }
    n->settingUp = settingUp;
}

void enableAxisTickLabelPageGroup(AxisNotebook* n) {
    QplForm* form = labelPage(n);
    const bool own = !likeFirstNow(n);
    for (int16_t item : kAxisTickLabelPageGroupItems) enableItem(form, item, own);
    enableItem(form, ti::numberFormat, own && numbersShown(&n->working));
    const bool angle = own && !isChecked(form, ti::automatic);
    for (int16_t item : {ti::angle, ti::angleText, ti::angleUnit}) enableItem(form, item, angle);
}

// The number format of a set; with an automatic step the first set's
// decimals (or exponent shift) follow the step and are put back.
void editNumberFormat(AxisNotebook* n, NumberLabelFormat& set) {
    const int16_t decimals = set.decimals, shift = set.exponent;
    if (!editChartTextStyle(&set)) return;
    if (&set != &n->working.labels || !(n->working.flags & axisopt::automaticStep)) return;
    if (set.exponentForm == 0 && set.decimals != decimals) {
        alertMessage(ids::analysis::autoStepDecimals);
        set.decimals = decimals;
    } else if (set.exponentForm != 0 && set.exponent != shift) {
        alertMessage(ids::analysis::autoStepExponent);
        set.exponent = shift;
    }
}

// Whether the second set takes the first set's style at OK: while the
// switch is on, once the user turned it on or changed the first set; a
// second set of its own stays as it is on an OK that changed neither.
// `target` still holds the labels as stored.
bool secondTakesFirst(AxisNotebook* n, const ChartAxis* target) {
    if (!n->secondSetLikeFirst) return false;
    if (!n->likeFirstAtStart) return true;
    ChartAxis before = *target, after = *target;
    after.labels = n->working.labels;
    return !sameStoredAxis(&before, &after);
}

int16_t handleEditedSet(AxisNotebook* n, int16_t item) {
    QplForm* form = labelPage(n);
    NumberLabelFormat& set = editedSet(n);
    int16_t answer = item;
    switch (item) {
        case ti::everyOn:
            setFlag(set.style.flags, labelbit::every, isChecked(form, item));
            enableItem(form, ti::every, isChecked(form, item));
            break;
        case ti::angle: set.style.angle = tenthsOfAxisTickLabelPage(getFormItemNumber(form, item)); break;
        case ti::distance: editedDistance(n) = roundToInt(shownToCm(n, getFormItemNumber(form, item)) * 10000.0); break;
        case ti::every:
            editedEvery(n) = static_cast<int16_t>(std::clamp(getFormItemInt(form, item) - 1, 0, kMostEvery));
            break;
        case ti::font: {
            GraphDocument* d = graphDocumentOf(n->window);
            ColourModelPair model{d ? d->colourModel : int16_t{0}, 1};
            editTextStyleFont(&model, &set.style);
            answer = -1;
            break;
        }
        case ti::numberFormat:
            editNumberFormat(n, set);
            answer = -1;
            break;
        case ti::fill:
            editBoxFill(n, &set.style.background);
            answer = -1;
            break;
        case ti::frame:
            editAxisLineStyle(n->window, &set.style.frame);
            answer = -1;
            break;
        case ti::size: {
            int16_t on = (set.style.flags & labelbit::noBoxSize) ? 0 : 1;
            editTextBoxSize(n, &set.style, &on);
            setFlag(set.style.flags, labelbit::noBoxSize, on == 0);
            answer = -1;
            break;
        }
        default: break;
    }
    const int32_t entry = getListBoxSelection(&n->alignList);
    if (entry >= 0) set.style.charStyle.alignment = alignmentOfEntry(entry);
    return answer;
}

} // namespace

void showLabelSetOne(AxisNotebook* n) {
    showLabelSet(n, n->working.labels, n->working.labelDistance, n->working.labelOption, true);
}
void showLabelSetTwo(AxisNotebook* n) {
    showLabelSet(n, n->working.labels2, n->working.labelDistance2, n->working.labelOption2, false);
}

void setUpTickLabelPage(AxisNotebook* n) {
    QplForm* form = labelPage(n);
    ChartAxis* w = &n->working;
    showUnitName(n, form, ti::unit);
    const bool bothOwn = (w->labels.style.flags & labelbit::ownAngle) && (w->labels2.style.flags & labelbit::ownAngle);
    setChecked(form, ti::automatic, !bothOwn);
    setChecked(form, ti::positiveSide, (w->flags & axisopt::labelsPositive) != 0);
    setChecked(form, ti::mirrored, (w->flags & axisopt::labelsMirrored) != 0);
    enableItem(form, ti::positiveSide, !n->depth);
    const bool numbers = numbersShown(w);
    for (int16_t item : {ti::numberFormat, ti::factor, ti::factorText}) enableItem(form, item, numbers);
    char factor[kNumberTextSize];
    formatNumberAuto(factor, w->labelDivisor, 0, 0);
    setFormItemText(form, ti::factor, factor);

    attachListBox(&n->placementList, form, ti::placementList);
    if (!fillList(&n->placementList, drawnHorizontally(n) ? kAlongTexts : kAcrossTexts)) return;
    const int16_t placed = w->labels.style.flags | w->labels2.style.flags;
    selectListBoxItem(&n->placementList, (placed & labelbit::high) ? 0 : (placed & labelbit::low) ? 2 : 1, 1);
    setChecked(form, n->labelSetShown ? ti::firstSet : ti::secondSet, true);
    attachListBox(&n->alignList, form, ti::alignList);
    if (!fillList(&n->alignList, kAlignTexts)) return;

    // The page shows and stores mirrored alignments until its write-back.
    if (w->flags & axisopt::mirroredAlignment) exchangeMirroredAlignments(w);
    if (n->labelSetShown)
        showLabelSetOne(n);
    else
        showLabelSetTwo(n);
    n->labelSetEdited = n->labelSetShown;

    n->prefixShown = (w->flags & axisopt::prefixSet) ? 1 : 0;
    char prefix[sizeof w->unitText + 1] = {};
    std::memcpy(prefix, w->unitText, sizeof w->unitText);
    TextFormat format = prefixFormat();
    setControlText(form, ti::prefix, prefix, &format);
    const bool prefixOffered = !numbersShown(w);
    enableItem(form, ti::prefix, prefixOffered);
    enableItem(form, ti::prefixText, prefixOffered);
    constexpr int16_t kShownItems[] = {ti::factor, -1};
    keepShownFields(form, kShownItems, &n->shownLabels);
}

int16_t handleTickLabelPage(QplForm* form, int16_t item) {
    AxisNotebook* n = notebookOf(form);
    if (!n || n->settingUp) return item;
    ChartAxis* w = &n->working;
    applyPrefixRule(n);
    switch (item) {
        case ti::secondSet:
            n->labelSetEdited = 0;
            showLabelSetTwo(n);
            break;
        case ti::firstSet:
            n->labelSetEdited = 1;
            showLabelSetOne(n);
            break;
        case ti::likeFirst: n->secondSetLikeFirst = likeFirstNow(n) ? 1 : 0; break;
        case ti::automatic:
            for (NumberLabelFormat* set : {&w->labels, &w->labels2})
                setFlag(set->style.flags, labelbit::ownAngle, !isChecked(form, item));
            break;
        case ti::mirrored: {
            const bool offered = n->mirrorAllowed && (w->flags & axisopt::mirrored);
            enableItem(form, item, offered);
            setOption(w->flags, axisopt::labelsMirrored, offered && isChecked(form, item));
            break;
        }
        default: break;
    }
    enableAxisTickLabelPageGroup(n);
    if (!isChecked(form, ti::firstSet) && !isChecked(form, ti::secondSet)) return item;
    return handleEditedSet(n, item);
}

int16_t writeTickLabelPage(AxisNotebook* n, ChartAxis* target) {
    QplForm* form = labelPage(n);
    ChartAxis* w = &n->working;
    // The prefix and both styles are copied before the target changes.
    const bool prefixOffered = !numbersShown(target);
    char* prefix = nullptr;
    TextFormat format = prefixFormat();
    if (prefixOffered && !getControlTextAlloc(form, ti::prefix, &prefix, reinterpret_cast<intptr_t>(&format))) return 0;
    if (w->flags & axisopt::mirroredAlignment) exchangeMirroredAlignments(w);
    NumberLabelFormat first{}, second{};
    if (!initTextStyleCopy(&first, &w->labels) ||
        !initTextStyleCopy(&second, secondTakesFirst(n, target) ? &w->labels : &w->labels2)) {
        freeTextStyle(&first);
        freeMem(prefix);
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    target->labelDistance = w->labelDistance;
    target->labelDistance2 = w->labelDistance2;
    target->labelOption = w->labelOption;
    target->labelOption2 = w->labelOption2;
    freeTextStyle(&target->labels);
    freeTextStyle(&target->labels2);
    target->labels = first;
    target->labels2 = second;
    // The second set keeps its own angle and every-n switches also when it
    // takes the first set's style.
    constexpr int16_t kOwnBits = labelbit::ownAngle | labelbit::every;
    for (auto [t, s] : {std::pair{&target->labels, &w->labels}, std::pair{&target->labels2, &w->labels2}})
        t->style.flags = static_cast<int16_t>((t->style.flags & ~kOwnBits) | (s->style.flags & kOwnBits));
    setOption(target->flags, axisopt::labelsPositive, isChecked(form, ti::positiveSide));
    setOption(target->flags, axisopt::labelsMirrored, isChecked(form, ti::mirrored));
    if (isFieldChanged(form, n->shownLabels, ti::factor)) target->labelDivisor = getFormItemNumber(form, ti::factor);
    const int32_t placement = getListBoxSelection(&n->placementList);
    for (NumberLabelFormat* set : {&target->labels, &target->labels2}) {
        setFlag(set->style.flags, labelbit::high, placement == 0);
        setFlag(set->style.flags, labelbit::low, placement == 2);
    }
    std::memset(target->unitText, 0, sizeof target->unitText);
    if (prefix) {
        std::strncpy(target->unitText, prefix, kPrefixLength);
        setOption(target->flags, axisopt::prefixSet, prefix[0] != '\0');
        freeMem(prefix);
    }
    return 1;
}
