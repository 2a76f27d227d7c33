// The range page of the axis notebook: the limits (numbers or dates), the
// date format of the tick labels, the length of the axis or of its chain,
// the offset, the wall and the option switches of the range.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/layout/axischain.h"
#include "chart/layout/dialognumber.h"
#include "chart/model/drawingcoord.h"
#include "framework/resources/dateformat.h"
#include "framework/windows/formitems.h"
#include "table/tabletextlists.h"
#include "table/window/dateformatdialog.h"

namespace {

namespace ri = axisrangeitem;

// Lower bound for the thickness writeRangePage stores: a typed thickness of 4 or -4 micrometres
// becomes 10.
constexpr int32_t kThinnestWall = 10; // micrometres
// Bytes for one date format with its terminating null. getDateFormat is given no size, so each
// format in the list has to fit into this.
constexpr int kFormatSize = 40;

// A link counts only when it is above 0; 0 and negative values mean no neighbour on that side.
bool inChain(const ChartAxis* axis) { return axis->chainPrevious > 0 || axis->chainNext > 0; }
bool segmentsAllowed(const Chart* chart) { return (chart->stateFlags & axischart::segmentsAllowed) != 0; }

// Ten significant digits are shown, so the text can be less exact than the value: 1/3 appears as
// 0.3333333333. readLimit therefore goes back to the stored number while the text is unchanged.
void showValue(QplForm* form, int16_t item, const ChartAxis* w, double value) {
    setDialogNumber(form, item, "%-.10g", w->dateTokens, value, isDateAxis(w));
}

void enableWallItems(QplForm* form, bool on) {
    for (int16_t item : {ri::wallThickness, ri::wallUnit, ri::wallText}) enableItem(form, item, on);
}

// Fields whose opening texts setUpRangePage keeps in shownRange. A field that is later tested with
// isFieldChanged or showsTextOf has to be in this list; -1 ends it.
constexpr int16_t kShownItems[] = {ri::minimum, ri::maximum, ri::length, ri::offset, ri::wallThickness, -1};

// Whether the item shows the text that `shownItem` showed when the page
// opened.
bool showsTextOf(QplForm* form, const ShownFields& shown, int16_t item, int16_t shownItem) {
    for (int16_t k = 0; k < shown.count; ++k)
        if (shown.items[k] == shownItem) return !isTextChanged(form, item, shown.texts[k]);
    // An item that was not kept matches nothing, so readLimit goes on to read the number from the
    // field.
    return false;
}

// A limit as it is typed; the stored minimum or maximum while the field
// shows the text that limit showed (Reverse exchanges the two texts).
double readLimit(AxisNotebook* n, QplForm* form, int16_t item, double minimum, double maximum, bool date) {
    // With stored limits 0 and 10, Reverse makes the minimum field show "10". That is the text the
    // maximum showed, so the second test returns the stored 10 without parsing the rounded text.
    if (showsTextOf(form, n->shownRange, item, ri::minimum)) return minimum;
    if (showsTextOf(form, n->shownRange, item, ri::maximum)) return maximum;
    return getDialogNumber(form, item, n->working.dateTokens, date);
}

} // namespace

// Rebuilds the list and selects `current`. Returns 0 as soon as an insertion fails, which leaves
// the list partly filled and without a selection made here.
int16_t fillDateFormatList(ListBoxBlock* list, const char* current) {
    clearListBox(list);
    int32_t match = -1;
    char format[kFormatSize];
    int32_t n = 0;
    // The loop ends at the first index getDateFormat refuses, so n is then the number of formats.
    // With twelve formats, 0 to 11, n is 12, the index at which an unlisted format is appended
    // below.
    for (; getDateFormat(n, format); ++n) {
        // Testing match < 0 keeps the first of several equal formats.
        if (match < 0 && current && std::strcmp(current, format) == 0) match = n;
        if (!insertListBoxItem(list, n, format)) return 0;
    }
    if (match >= 0) {
        selectListBoxItem(list, static_cast<int16_t>(match), 1);
    } else if (current && *current) {
        if (!insertListBoxItem(list, n, current)) return 0;
        selectListBoxItem(list, static_cast<int16_t>(n), 1);
    } else {
        selectListBoxItem(list, 1, 1);
    }
    return 1;
}

// Fills the page from the working copy. The enabling follows the kind of axis, its chain and the
// depth of the chart; the texts are recorded last, as the base for telling what the user changed.
void setUpRangePage(AxisNotebook* n) {
    QplForm* form = pageOf(n, axispage::range);
    const ChartAxis* w = &n->working;
    const bool date = isDateAxis(w);
    for (int16_t item : {ri::dateFormatList, ri::dateFormats, ri::dateFormatText}) enableItem(form, item, date);
    attachListBox(&n->dateFormatList, form, ri::dateFormatList);
    std::string pattern;
    formatDatePattern(pattern, w->labelTokens);
    fillDateFormatList(&n->dateFormatList, pattern.c_str());
    showValue(form, ri::minimum, w, w->minimum);
    showValue(form, ri::maximum, w, w->maximum);
    showValue(form, ri::dataMinimum, w, w->values[0]);
    showValue(form, ri::dataMaximum, w, w->values[1]);
    enableItem(form, ri::reverse, !inChain(w) && !n->chainButtonOff);
    // On a chart with segments an axis in a chain shows the end offset of the whole chain;
    // otherwise the field shows the axis's own length.
    const double length =
        segmentsAllowed(n->chart) && inChain(w) ? getChainEndOffset(n->chart->axes, n->axisNumber) : w->length;
    setItemNumber(form, ri::length, "%-.5g", cmToShown(n, length));
    // The exact centimetres are kept beside the text, which has only five significant digits;
    // readAxisLength returns them while the field is untouched.
    n->shownLength = length;
    setChecked(form, ri::joinedRange, (w->flags2 & axisstate::joinedRange) != 0);
    enableItem(form, ri::joinedRange, (w->flags2 & axisstate::joined) != 0);
    for (int16_t item : {ri::lengthUnit, ri::wallUnit, ri::offsetUnit}) showUnitName(n, form, item);
    showMicrometres(n, form, ri::offset, "%-.5g", w->offsetValue);
    showMicrometres(n, form, ri::wallThickness, "%-.4g", w->tickSize);
    setChecked(form, ri::wall, (w->flags & axisopt::wall) != 0);
    // The flag is stored the other way round: the box is checked when noDepthLines is clear.
    setChecked(form, ri::depthLines, !(w->flags & axisopt::noDepthLines));
    setChecked(form, ri::mirrored, (w->flags & axisopt::mirrored) != 0);
    enableItem(form, ri::mirrored, n->mirrorAllowed != 0);
    enableItem(form, ri::wall, n->depth != 0);
    enableItem(form, ri::depthLines,
               n->depth && (n->isYAxis || ((threeDOptions(n->chart) & axischart::depthAxisOption) && n->isZAxis)));
    enableItem(form, ri::minimum, !n->rangeFixed);
    enableItem(form, ri::maximum, !n->rangeFixed);
    enableItem(form, ri::length, !n->lengthFixed);
    enableItem(form, ri::lengthUnit, !n->lengthFixed);
    // This has to follow the filling of the fields above; texts recorded earlier would make
    // untouched fields look edited.
    keepShownFields(form, kShownItems, &n->shownRange);
}

// Returns centimetres. An unchanged field gives back shownLength, so opening and closing the page
// does not round the length.
double readAxisLength(AxisNotebook* n) {
    QplForm* form = pageOf(n, axispage::range);
    if (!isFieldChanged(form, n->shownRange, ri::length)) return n->shownLength;
    return shownToCm(n, getFormItemNumber(form, ri::length));
}

int16_t handleRangePage(QplForm* form, int16_t item) {
    AxisNotebook* n = notebookOf(form);
    // Filling the fields may raise item events too; while settingUp is set they pass through, so
    // half-filled fields do not overwrite the working copy.
    if (!n || n->settingUp) return item;
    ChartAxis* w = &n->working;
    w->minimum = getFormItemNumber(form, ri::minimum);
    w->maximum = getFormItemNumber(form, ri::maximum);
    // For an axis in a chain the field holds the length of the chain, which must not be stored as
    // the length of this one axis.
    if (segmentsAllowed(n->chart) && !inChain(w)) w->length = readAxisLength(n);
    QplForm* major = pageOf(n, axispage::majorTicks);
    QplForm* minor = pageOf(n, axispage::minorTicks);
    switch (item) {
        case ri::reverse: {
            // The texts are exchanged rather than the numbers, so readLimit can still recognise
            // them and return the stored values.
            char low[kFormatSize + 40] = "", high[kFormatSize + 40] = "";
            getFormItemText(form, ri::minimum, low, sizeof low);
            getFormItemText(form, ri::maximum, high, sizeof high);
            setFormItemText(form, ri::minimum, high);
            setFormItemText(form, ri::maximum, low);
            // The colours of the ends of a colour scale change places with
            // the limits.
            if (w->flags2 & axisstate::linked) std::swap(w->backgroundFill.colour, w->backgroundFill.background);
            return ri::reverse;
        }
        case ri::dateFormats: {
            if (!isDateAxis(w)) return -1;
            char format[kMaxChosenDateFormat + 1] = "";
            // The list is rebuilt around the chosen format: a listed one is selected, another is
            // appended and selected. Without a choice the list stays as it was.
            if (chooseDateFormat(format, 0)) fillDateFormatList(&n->dateFormatList, format);
            return -1;
        }
        case ri::depthLines: {
            // The wall switch depends on the depth lines, and the thickness fields need depth,
            // depth lines and wall together.
            const bool v = isChecked(form, ri::depthLines) && n->depth;
            enableWallItems(form, v && isChecked(form, ri::wall));
            enableItem(form, ri::wall, v);
            return item;
        }
        case ri::wall: {
            const bool c = isChecked(form, ri::wall);
            enableWallItems(form, c && n->depth && isChecked(form, ri::depthLines));
            enableItem(form, ri::wall, isChecked(form, ri::depthLines) && n->depth);
            // While a wall is shown on a chart with depth, the tick pages cannot change whether
            // ticks are drawn. Turning the wall off frees both switches but leaves them unchecked;
            // without depth they are free and keep their state.
            const bool d = n->depth && c;
            enableItem(major, majortickitem::drawn, !d);
            enableItem(minor, minortickitem::drawn, !d);
            if (n->depth && !c) {
                setChecked(major, majortickitem::drawn, false);
                setChecked(minor, minortickitem::drawn, false);
            }
            return item;
        }
        case ri::axisLine: editAxisLineStyle(n->window, &w->axisLine); return -1;
        case ri::mirrored: {
            const bool on = isChecked(form, ri::mirrored);
            // The flag goes into the working copy at once, because the mirrored items of both tick
            // pages follow it before the notebook is closed.
            w->flags = on ? (w->flags | axisopt::mirrored) : (w->flags & ~axisopt::mirrored);
            enableItem(major, majortickitem::mirrored, on);
            enableItem(minor, minortickitem::mirrored, on);
            return -1;
        }
        default: return item;
    }
}

int16_t writeRangePage(AxisNotebook* n, ChartAxis* target) {
    QplForm* form = pageOf(n, axispage::range);
    const ChartAxis* w = &n->working;
    const bool date = isDateAxis(target);
    // The target holds the axis as stored until the pages write into it.
    const double minimum = target->minimum, maximum = target->maximum;
    // Both limits are read against the stored pair saved above. Reading the maximum against
    // target->minimum would go wrong after Reverse, since this line has already replaced it.
    target->minimum = readLimit(n, form, ri::minimum, minimum, maximum, date);
    target->maximum = readLimit(n, form, ri::maximum, minimum, maximum, date);
    const bool limitsTyped = target->minimum != minimum || target->maximum != maximum;
    if (date) {
        const int32_t selected = getListBoxSelection(&n->dateFormatList);
        char format[kFormatSize] = "";
        if (selected >= 0 && getDateFormat(selected, format)) parseDateFormat(target->labelTokens, format);
    }
    auto setBit = [target](uint32_t bit, bool on) {
        target->flags = on ? (target->flags | bit) : (target->flags & ~bit);
    };
    // The direction is worked out anew only when a limit changed: 10 to 0 sets reversed, 0 to 10
    // clears it. Otherwise the stored flag stays.
    if (limitsTyped) setBit(axisopt::reversed, target->minimum > target->maximum);
    setBit(axisopt::noDepthLines, !isChecked(form, ri::depthLines));
    setBit(axisopt::wall, isChecked(form, ri::wall));
    if (isFieldChanged(form, n->shownRange, ri::offset)) target->offsetValue = readMicrometres(n, form, ri::offset);
    if (isFieldChanged(form, n->shownRange, ri::wallThickness))
        target->tickSize = std::max(kThinnestWall, std::abs(readMicrometres(n, form, ri::wallThickness)));
    target->axisLine = w->axisLine;
    setBit(axisopt::mirrored, isChecked(form, ri::mirrored));
    // Reverse swapped these two colours in the working copy only, so they are carried over here.
    if (target->flags2 & axisstate::linked) {
        target->backgroundFill.colour = w->backgroundFill.colour;
        target->backgroundFill.background = w->backgroundFill.background;
    }
    // For an axis that is not joined the switch is disabled, and its stored bit is left alone.
    if (target->flags2 & axisstate::joined) {
        target->flags2 = isChecked(form, ri::joinedRange) ? (target->flags2 | axisstate::joinedRange)
                                                          : (target->flags2 & ~axisstate::joinedRange);
    }
    return 1;
}
