// The axis notebook: opening, the check on OK, the write-back of the pages
// into a snapshot of the axis set, the caption and the shared helpers.
#include "chart/dialogs/axisnotebook.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "chart/dialogs/axisnotebookstate.h"
#include "chart/dialogs/partdispatch.h"
#include "chart/dialogs/axissetchange.h"
#include "chart/dialogs/snapshotchange.h"
#include "chart/layout/axischain.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/dateunits.h"
#include "chart/layout/dialognumber.h"
#include "chart/model/axiscompare.h"
#include "chart/model/axisscaling.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartpartids.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formdate.h"
#include "framework/windows/formitems.h"
#include "framework/windows/notebookpages.h"
#include "framework/windows/pointers.h"
#include "platform/win/controls.h"
#include "platform/win/queue.h"
#include "graph/editor/boxsize.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"

namespace {

constexpr const char* kAxisNotebookResource = "RSCAXIS";
constexpr int kBookTemplate = 7;
constexpr int16_t kAxisNotebookFormFlags = 5; // titled, centred
constexpr double kShortestAxis = 0.25;
constexpr double kLongestAxis = 600.0;
constexpr double kTicksPerCm = 10.0;
// Steps and label factors smaller than this count as 0, which keeps them out of divisions. The
// test for equal limits uses four times this value.
constexpr double kAxisNotebookLeast = 1e-300;
constexpr int32_t kMostTicksShown = 1000000;
constexpr int16_t kAllFillKinds = 31;

struct PageEntry {
    int templateIndex;
    int16_t helpId;
    QplFormCallback handler;
};
// Entries stand in axispage order, since addPages and runStartHandlers use the page constant as
// index. The template numbers follow another order: the minor tick page is entry 3 but uses
// template 5.
constexpr PageEntry kPages[axispage::count] = {
    {0, 26301, handleRangePage},     {1, 26302, handleScalePage},         {2, 26303, handleMajorTickPage},
    {5, 26304, handleMinorTickPage}, {3, 26305, handleReferenceLinePage}, {6, 26306, handleTickLabelPage},
    {4, 26307, handleTitlePage},     {8, 26308, handleSegmentPage},
};

// In field order: minor line like major on, major line like axis off, half length on, first label
// set shown, second set like first on, page 0 on top.
constexpr AxisDialogMemory kFreshMemory{1, 0, 1, 1, 1, 0};
// Global: the notebook's remembered switches, kept for the program run.
AxisDialogMemory gMemory = kFreshMemory;
// Global: the notebook that runs now (modal, so at most one).
AxisNotebook* gRunning = nullptr;

// An axis is 0.25 to 600 cm long (a length that is no number: the
// shortest).
double clampLength(double cm) {
    // The negated comparison is what catches a NaN: `cm < kShortestAxis` would be false for it and
    // let it through.
    if (!(cm >= kShortestAxis)) return kShortestAxis;
    return cm > kLongestAxis ? kLongestAxis : cm;
}

// One link is enough, because the first segment of a chain has no previous axis and the last has
// no next one.
bool inAxisNotebookChain(const ChartAxis* axis) { return axis->chainPrevious > 0 || axis->chainNext > 0; }

// Closes only what is marked open, so it also serves when addPages stopped half-way. The pages go
// before the book that holds them.
void closeForms(AxisNotebook* n) {
    for (QplForm& page : n->pages)
        if (page.open) closeForm(&page);
    if (n->book.open) closeForm(&n->book);
}

// Empties the lists and releases the working copy's blocks and the forms.
void endNotebook(AxisNotebook* n) {
    clearListBox(&n->dateFormatList);
    clearListBox(&n->scaleList);
    clearListBox(&n->unitList);
    clearListBox(&n->placementList);
    clearListBox(&n->alignList);
    freeAxisParts(&n->working, 0);
    closeForms(n);
}

// Axis numbers start at 1, the array at 0.
bool inUse(const Chart* chart, int16_t number) { return chart->axes[number - 1].placement > 0; }

// Axes 1 and 2, and likewise 4 and 5, act as partners: mirroring is mostly refused while the
// partner is in use, as it would claim the same side. The answer is 1 when the switch may be
// offered.
int16_t computeMirrorAllowed(const Chart* chart, const ChartAxis* axis, int16_t number) {
    const uint32_t kf = chart->kindFlags;
    if ((kf & axischart::noMirror) || (axis->flags & axisopt::secondary)) return 0;
    const bool noLegend = (kf & axischart::noLegendEntries) != 0;
    const bool depth = (kf & axischart::depth) != 0;
    switch (number) {
        // The conditional operator binds last, so the whole chain of || is its condition: one true
        // term is enough to refuse.
        case 1: return inUse(chart, 2) || depth || noLegend ? 0 : 1;
        case 2: return inUse(chart, 1) ? 0 : 1;
        case 4:
            if (!noLegend && !(kf & axischart::turnedInside) && inUse(chart, 5)) return 0;
            if ((threeDOptions(chart) & axischart::depthAxisOption) && depth && (kf & (0x8 | 0x4 | 0x1000))) return 0;
            return 1;
        // With noLegendEntries set the condition is false at once, and axis 5 may be mirrored
        // whatever axis 4 and the depth say.
        case 5: return !noLegend && (inUse(chart, 4) || depth) ? 0 : 1;
        default: return 1;
    }
}

// Only raises flags, relying on the zeroed record for the rest. It needs the direction flags, so
// makeAxisCaption has to run first with the notebook passed in.
void computeRangeFlags(AxisNotebook* n, const ChartAxis* axis) {
    const Chart* chart = n->chart;
    if (chart->kindFlags & axischart::fixedAxes) {
        n->rangeFixed = 1;
        // The fixed range holds for all directions, but only a Y axis loses its chain button and
        // its length field as well.
        if (n->isYAxis) n->chainButtonOff = n->lengthFixed = 1;
    }
    if ((chart->stateFlags & axischart::depthLengthFixed) && (chart->kindFlags & 0x8)) {
        // The 3-D option decides which axis has the fixed length: Y when it is set, Z when it is
        // not.
        if (threeDOptions(chart) & axischart::depthAxisOption) {
            if (n->isYAxis) n->lengthFixed = 1;
        } else if (n->isZAxis) {
            n->lengthFixed = 1;
        }
    }
    if (isAngleAxis(axis) && n->isXAxis) n->rangeFixed = n->chainButtonOff = n->lengthFixed = 1;
}

int16_t addPages(AxisNotebook* n) {
    for (int16_t k = 0; k < axispage::count; ++k) {
        // The segment page is the last one, so leaving it out does not shift the index of another
        // page.
        if (k == axispage::segments && !n->segmentsOffered) continue;
        QplForm& page = n->pages[k];
        // Handlers find the notebook through userData, so it is set before the page is created and
        // again afterwards, whatever addNotebookPage left in the form.
        page.userData = n;
        if (!addNotebookPage(&n->book, axisbookitem::notebook, 0, &page, kAxisNotebookResource, kPages[k].templateIndex,
                             kPages[k].handler))
            return 0;
        page.userData = n;
        page.helpId = kPages[k].helpId;
    }
    return 1;
}

// Calls the handlers as if the user had just touched each switch, so that dependent items are
// enabled to match the values filled in. settingUp must be 0 by then. The segment page is not in
// the table because it may not exist; editAxisProperties calls its handler separately.
void runStartHandlers(AxisNotebook* n) {
    struct Start {
        int16_t page;
        int16_t item;
    };
    constexpr Start kStarts[] = {
        {axispage::range, axisrangeitem::dateFormatList},    {axispage::range, axisrangeitem::wall},
        {axispage::range, axisrangeitem::depthLines},        {axispage::scale, axisscaleitem::automaticStep},
        {axispage::scale, axisscaleitem::tickLists},         {axispage::scale, axisscaleitem::scaleList},
        {axispage::majorTicks, majortickitem::drawn},        {axispage::majorTicks, majortickitem::nearSide},
        {axispage::majorTicks, majortickitem::farSide},      {axispage::majorTicks, majortickitem::mirrored},
        {axispage::majorTicks, majortickitem::likeAxisLine}, {axispage::minorTicks, minortickitem::half},
        {axispage::minorTicks, minortickitem::likeMajor},    {axispage::minorTicks, minortickitem::drawn},
        {axispage::minorTicks, minortickitem::mirrored},     {axispage::referenceLines, reflineitem::line1},
        {axispage::tickLabels, ticklabelitem::automatic},    {axispage::tickLabels, ticklabelitem::mirrored},
    };
    for (const Start& s : kStarts) kPages[s.page].handler(&n->pages[s.page], s.item);
}

// The tick count the OK check refuses: more than ten ticks per centimetre,
// or a negative count of a date axis.
bool tooManyTicks(double count, double length, bool dateCase) {
    // The limit itself passes: on a 5 cm axis 50 ticks are accepted and 51 refused. Only the date
    // case tests for a negative count, since its span keeps a sign while the other counts start
    // from an absolute difference.
    return (dateCase && count < 0) || (count > 0 && count / length > kTicksPerCm);
}

int16_t refuseTickCount(double count) {
    double shown = std::trunc(count);
    // The cap also covers an infinite count, which would otherwise be printed as a word instead of
    // a number.
    if (shown > kMostTicksShown) shown = kMostTicksShown;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", shown);
    showMessage(ids::analysis::tooManyTicks, 1, text);
    return -1;
}

// Needs one of the tickModes bits set, because whatever is not one of the three logarithms is
// taken as reciprocal.
double mapByTickMode(uint32_t flags, double v) {
    if (flags & axisopt::log10Ticks) return std::log10(v);
    if (flags & axisopt::lnTicks) return std::log(v);
    if (flags & axisopt::log2Ticks) return std::log2(v);
    // A limit of 0 gives an infinite value, hence an infinite count, which tooManyTicks refuses.
    return v == 0 ? HUGE_VAL : 1.0 / v;
}

// The OK check of the notebook: -1 keeps it open after a message or a
// silent correction, the item id lets it close.
int16_t checkAxisPagesOf(AxisNotebook* n, int16_t item) {
    // The limits are read from the fields and not from the working copy, so the check judges what
    // the user sees, before a page is written.
    QplForm* range = pageOf(n, axispage::range);
    QplForm* scale = pageOf(n, axispage::scale);
    const ChartAxis& w = n->working;
    const bool dateCase = isDateAxis(&w);
    const double minimum = getDialogNumber(range, axisrangeitem::minimum, w.dateTokens, dateCase);
    const double maximum = getDialogNumber(range, axisrangeitem::maximum, w.dateTokens, dateCase);
    // The length the axis will get: the count per centimetre never
    // divides by a length of 0.
    const double length = clampLength(shownToCm(n, getFormItemNumber(range, axisrangeitem::length)));
    const int16_t choice = static_cast<int16_t>(getListBoxSelection(&n->scaleList));
    if (dateCase) {
        if (isMissingValue(minimum) || isMissingValue(maximum) ||
            isMissingValue(getDialogNumber(scale, axisscaleitem::origin, w.dateTokens, true))) {
            alertMessage(ids::analysis::curveRangeNoValue);
            return -1;
        }
        // dateSpanInUnits leaves its result alone when it finds no unit or cannot subtract. The
        // start value of -1 then gives a negative count for a positive step, and the check refuses
        // it.
        double span = -1.0;
        dateSpanInUnits(w.dateFlags, minimum, maximum, &span);
        double step = getFormItemNumber(scale, axisscaleitem::step);
        // A step of 0 is replaced in the field too, so the value checked here and the one written
        // back later agree.
        if (std::fabs(step) < kAxisNotebookLeast) {
            setFormItemText(scale, axisscaleitem::step, "1");
            step = 1;
        }
        // A span of 24 months with a step of 3 gives 8 ticks; on a 10 cm axis that is 0.8 per
        // centimetre and passes.
        const double count = span / step;
        if (tooManyTicks(count, length, true)) return refuseTickCount(count);
    }
    // Written as a negation so that a NaN limit is refused together with equal limits; a plain
    // `<=` would let it pass.
    if (!(std::fabs(maximum - minimum) > 4 * kAxisNotebookLeast)) {
        alertMessage(ids::analysis::equalValues);
        return -1;
    }
    // The scales 1 to 4 of the list need both limits above 0; a limit of exactly 0 is refused too.
    if (choice >= 1 && choice <= 4 && (minimum <= 0 || maximum <= 0)) {
        alertMessage(ids::analysis::axisLimitNotPositive);
        return -1;
    }
    // A label factor of 0 (or no number) is 1.
    QplForm* labels = pageOf(n, axispage::tickLabels);
    if (!(std::fabs(getFormItemNumber(labels, ticklabelitem::factor)) >= kAxisNotebookLeast))
        setItemNumber(labels, ticklabelitem::factor, "%.f", 1.0);
    // A typed step matters only when neither the automatic step nor the tick lists are on. Date
    // axes were counted above in their own units.
    if (!(w.flags & axisopt::automaticStep) && !isFormItemChecked(scale, axisscaleitem::tickLists) && !dateCase) {
        double step = getFormItemNumber(scale, axisscaleitem::step);
        if (std::fabs(step) < kAxisNotebookLeast) {
            setFormItemText(scale, axisscaleitem::step, "1");
            step = 1;
        }
        double count = 0;
        if (w.flags & axisopt::tickModes) {
            // The tick modes take whole, positive steps: -3 becomes 3 and 2.4 becomes 2, and the
            // field shows the result.
            step = std::fabs(static_cast<double>(roundToInt(std::fabs(step))));
            setItemNumber(scale, axisscaleitem::step, "%.f", step);
            double corrected = step;
            // A step such as 0.3 has been rounded to 0 by now. It is raised to 1, or to 2 for log2
            // ticks, which also keeps the division below away from 0.
            if ((w.flags & (axisopt::log10Ticks | axisopt::lnTicks)) && step < 1) corrected = 1;
            if ((w.flags & axisopt::log2Ticks) && step < 1) corrected = 2;
            if ((w.flags & axisopt::reciprocalTicks) && step < kAxisNotebookLeast) corrected = 1;
            if (corrected != step) {
                setItemNumber(scale, axisscaleitem::step, "%.f", corrected);
                // This is the silent correction: the notebook stays open with the new step in the
                // field, and the next OK finds nothing more to correct.
                return -1;
            }
            if (choice == 0) return item;
            // The distance is measured on the transformed scale: log10 ticks from 1 to 1000 with
            // step 1 give |3 - 0| / 1 = 3.
            count = std::fabs(mapByTickMode(w.flags, maximum) - mapByTickMode(w.flags, minimum)) / step;
        } else {
            count = std::fabs(maximum - minimum) / step;
        }
        if (tooManyTicks(count, length, false)) return refuseTickCount(count);
    }
    return item;
}

// The index of the page on top of the notebook, -1 when none.
int16_t shownPage(QplForm* book) {
    win::Hwnd h = formItemWindow(book, axisbookitem::notebook);
    if (!h) return -1;
    const win::MsgResult top = win::sendMessage(h, win::bkm::queryTopPage, 0, 0);
    // The book names its top page by id, so each index is asked for its id until one matches. A
    // top id of 0 means no page and matches none.
    for (int16_t i = 0; i < axispage::count; ++i)
        if (top != 0 && win::sendMessage(h, win::bkm::queryPageId, i, 0) == top) return i;
    return -1;
}

int16_t checkAxisPages(QplForm* form, int16_t item) {
    // The page shown when the notebook ends is the one it opens on next.
    const int16_t shown = shownPage(form);
    if (shown >= 0) gMemory.lastPage = shown;
    // Only OK is checked; other items, Cancel among them, pass through unchanged.
    if (item != axisbookitem::ok) return item;
    return checkAxisPagesOf(notebookOf(form), item);
}

// The pages write into the snapshot, the bytes of the texts they copy
// added to *bytes; 0 when one of them could not.
int16_t writePages(AxisNotebook* n, AxisSet* set, int32_t* bytes) {
    ChartAxis* target = &set->axes[n->axisNumber - 1];
    // The order counts: the minor tick page may halve the tick length that the major page has just
    // stored in the target. The first page that fails stops the rest, and commitNotebook then
    // drops the snapshot.
    if (!writeRangePage(n, target) || !writeScalePage(n, target) || !writeMajorTickPage(n, target) ||
        !writeMinorTickPage(n, target) || !writeReferenceLinePage(n, target, bytes) || !writeTickLabelPage(n, target) ||
        !writeTitlePage(n, target, bytes))
        return 0;
    // Taken before a split or join changes the chain, because the length field stands for the
    // whole chain as it was.
    const double total = getChainEndOffset(set->axes, n->axisNumber);
    // An axis already in a chain goes through here even with the split switch off, since that is
    // how its segments are joined again.
    if (n->segmentsOffered &&
        (inAxisNotebookChain(&n->working) || isChecked(pageOf(n, axispage::segments), segmentitem::split)))
        applySegmentPage(n, set->axes, n->axisNumber);
    const double length = clampLength(readAxisLength(n));
    if (n->isZAxis)
        target->length = length;
    else if (total > 0)
        scaleAxisLengths(set->axes, nullptr, length / total, n->isYAxis, n->isXAxis);
    // Scaling can push a single segment out of range: one that comes to 0.1 cm is raised to 0.25
    // cm.
    target->length = clampLength(target->length);
    return 1;
}

// lastPage is missing here because it is kept after every run, not just after OK.
void storeMemory(const AxisNotebook* n) {
    gMemory.minorLineLikeMajor = n->minorLineLikeMajor;
    gMemory.majorLineLikeAxis = n->majorLineLikeAxis;
    gMemory.minorTickHalf = n->minorTickHalf;
    gMemory.labelSetShown = n->labelSetEdited; // the set shown last opens next
    gMemory.secondSetLikeFirst = n->secondSetLikeFirst;
}

// OK: every page writes into a snapshot of the axis set, which becomes the
// chart's only when all have written. With undo the snapshot is the step's
// new state; without, it takes the place of the live axes.
int16_t commitNotebook(AxisNotebook* n) {
    Chart* chart = n->chart;
    int32_t bytes = 0;
    bool undo = false;
    // `bytes` is passed on to the pages, which add the texts they copy, and goes with `undo` to
    // commitAxisSetChange.
    AxisSet* set = copyAxesForChange(n->window, chart, &bytes, &undo);
    if (!set) {
        endNotebook(n);
        return 0;
    }
    if (!writePages(n, set, &bytes)) {
        // A text that could not be copied (the page said so): the whole
        // change is dropped.
        freeAxisSet(set, 1);
        endNotebook(n);
        return 0;
    }
    // Reached only when all pages have written, but before the comparison, so the switches are
    // remembered even if the axes turn out unchanged.
    storeMemory(n);
    endNotebook(n);
    // An OK that changed nothing a graph file keeps records nothing and
    // recomputes nothing.
    bool changed = false;
    for (int32_t i = 0; i < kChartAxisCount && !changed; ++i) changed = !sameStoredAxis(&set->axes[i], &chart->axes[i]);
    if (!changed) {
        // The snapshot was not handed on, so it is released here; otherwise commitAxisSetChange
        // receives it.
        freeAxisSet(set, 1);
        return 0;
    }
    return commitAxisSetChange(n->window, chart, set, bytes, undo, ids::grapheditor::undoAxisProperties);
}

} // namespace

AxisDialogMemory& axisDialogMemory() { return gMemory; }
void resetAxisDialogMemory() { gMemory = kFreshMemory; }

// gRunning is set only while runForm runs, so the answer is still null while the pages are being
// filled.
QplForm* getAxisNotebookForm() { return gRunning ? &gRunning->book : nullptr; }
QplForm* getAxisNotebookPage(int16_t order) {
    if (!gRunning || order < 0 || order >= axispage::count) return nullptr;
    return &gRunning->pages[order];
}

void dateSpanInUnits(int16_t dateFlags, DateValue first, DateValue second, double* result) {
    // The two dates go to the subtraction in rising order, and the sign is put back at the end.
    const bool backward = second < first;
    DateParts p{};
    int64_t wholeDays = 0; // a duration's days, beyond the day field too
    // On failure the result keeps the caller's value; checkAxisPagesOf relies on this with its
    // start value of -1.
    if (!subtractDateTimes(dateFlags, backward ? second : first, backward ? first : second, p, &wholeDays)) return;
    const bool calendar = (dateFlags & dateaxis::calendar) != 0;
    const double y = p.year, m = p.month, d = calendar ? p.day : static_cast<double>(wholeDays);
    const double h = p.hour, i = p.minute, s = p.second, c = p.hundredths;
    const double months = y * 12 + m;
    double span = 0;
    bool found = true;
    // Of years, months, days and hours the coarsest unit set wins, and finer parts are dropped for
    // years and months: 1 year 11 months is 1 in years and 23 in months. For days, 1 year 2 months
    // 5 days is 14 * 30 + 5 = 425.
    if (dateFlags & (dateaxis::years | dateaxis::years2))
        span = y;
    else if (dateFlags & dateaxis::months)
        span = months;
    else if (dateFlags & dateaxis::days)
        span = months * 30 + d;
    else if (dateFlags & dateaxis::hours)
        span = (months * 30 + d) * 24 + h;
    else
        found = false;
    // From here on these are separate tests, so a finer unit overrides whatever was found before
    // it. A month of 30 days has 720 hours: 1 month 2 hours 5 minutes is 43200 + 125 = 43325
    // minutes.
    if (dateFlags & dateaxis::minutes) {
        span = months * 720 * 60 + (d * 24 + h) * 60 + i;
        found = true;
    }
    if (dateFlags & dateaxis::seconds) {
        span = months * 720 * 3600 + ((d * 24 + h) * 60 + i) * 60 + s;
        found = true;
    }
    if (dateFlags & dateaxis::hundredths) {
        // An hour has 360000 hundredths, so the month part is 720 times that; the rest is built up
        // from days to hundredths.
        span = months * 720 * 360000 + (((d * 24 + h) * 60 + i) * 60 + s) * 100 + c;
        found = true;
    }
    if (found) *result = backward ? -span : span;
}

void makeAxisCaption(const ChartAxis* axis, int16_t n, AxisNotebook* notebook, char* text, int size) {
    if (!text || size <= 0) return;
    const char* type = getResString((axis->flags & axisopt::secondary) ? ids::analysis::secondaryAxisTypeWord
                                                                       : ids::analysis::axisTypeWord);
    const char* word = getResString(ids::analysis::axisWord);
    int16_t isX = 0, isY = 0, isZ = 0;
    char name[128] = "";
    const bool joined = (axis->flags2 & axisstate::joined) != 0;
    // An axis that is not joined and has no next one gets its direction from its number: 1 to 3
    // are X, 4 to 19 Y, 20 and 21 Z. Each direction counts from 1 again, so axis 5 is Y 2.
    if (axis->chainNext <= 0 && !joined) {
        if (n >= 1 && n <= 3) {
            std::snprintf(name, sizeof name, "X-%s %d", word, n);
            isX = 1;
        } else if (n >= 4 && n <= 19) {
            std::snprintf(name, sizeof name, "Y-%s %d", word, n - 3);
            isY = 1;
        } else if (n >= 20 && n <= 21) {
            std::snprintf(name, sizeof name, "Z-%s %d", word, n - 19);
            isZ = 1;
        } else {
            // A number outside 1 to 21 gets the bare word, and no direction flag is set.
            std::snprintf(name, sizeof name, "%s", word);
        }
    } else {
        const bool reduce = axis->chainNext > 0 || joined;
        // For a joined axis or one with a next segment the number does not tell the direction; the
        // segment bits do, and without either it is a Y axis.
        if (axis->flags & axisopt::xSegment) {
            std::snprintf(name, sizeof name, "X-%s %d", word, reduce ? n - 4 : n);
            isX = 1;
        } else if (axis->flags & axisopt::zSegment) {
            std::snprintf(name, sizeof name, "Z-%s %d", word, (reduce ? n - 2 : n) - 19);
            isZ = 1;
        } else {
            std::snprintf(name, sizeof name, "Y-%s %d", word, n - 3);
            isY = 1;
        }
    }
    StringId second = ids::analysis::axisKindPlain;
    // Linked takes precedence over joined and shows no name, but the direction flags found above
    // stay set.
    if (axis->flags2 & axisstate::linked) {
        second = ids::analysis::axisKindLinked;
        name[0] = '\0';
    } else if (joined) {
        second = ids::analysis::axisKindJoined;
    }
    std::string title = std::string(type) + " " + name + " (" + getResString(second);
    if (inAxisNotebookChain(axis)) title += getResString(ids::analysis::axisChainSuffix);
    title += ")";
    // A caption longer than the buffer is cut, and the text still ends with a null character.
    std::snprintf(text, static_cast<size_t>(size), "%s", title.c_str());
    // Without a notebook only the text is made. With one, all three flags are written, so an old
    // direction cannot remain.
    if (notebook) {
        notebook->isXAxis = isX;
        notebook->isYAxis = isY;
        notebook->isZAxis = isZ;
    }
}

int16_t editAxisLineStyle(QplWindow* window, LineStyleEntry* line) { return editChartLine(window, line, 1); }

int16_t editAxisProperties(QplWindow* window, Chart* chart, int16_t partId) {
    const int16_t number = mapPartIdToAxis(partId);
    // A running notebook refuses a second one, since gRunning can hold just one.
    if (!chart || number < 1 || number > kChartAxisCount || gRunning) return 0;
    // The record starts zeroed, which the flags that are only raised later depend on. The smart
    // pointer frees the record alone; forms, lists and the working copy must be released on each
    // way out.
    auto owned = std::make_unique<AxisNotebook>();
    AxisNotebook* n = owned.get();
    n->window = window;
    n->chart = chart;
    n->axisNumber = number;
    n->book.userData = n;
    if (!openForm(&n->book, kAxisNotebookResource, kBookTemplate, checkAxisPages, kAxisNotebookFormFlags)) {
        setPointer(0);
        return 0;
    }
    n->book.userData = n;
    const ChartAxis* axis = &chart->axes[number - 1];
    // Broken axes: on charts that draw chains as broken axes, for an axis
    // that is neither secondary nor linked.
    n->segmentsOffered = (chart->stateFlags & axischart::segmentsAllowed) && !(axis->flags & axisopt::secondary) &&
                                 !(axis->flags2 & axisstate::linked)
                             ? 1
                             : 0;
    // Comes after segmentsOffered is known, because addPages decides by it whether to create the
    // last page.
    if (!addPages(n)) {
        closeForms(n);
        setPointer(0);
        return 0;
    }
    n->mirrorAllowed = computeMirrorAllowed(chart, axis, number);
    char caption[260];
    // Also sets the direction flags, which computeRangeFlags below and the pages' set-up can then
    // use.
    makeAxisCaption(axis, number, n, caption, sizeof caption);
    setFormTitle(&n->book, caption);
    computeRangeFlags(n, axis);
    n->depth = (chart->kindFlags & axischart::depth) ? 1 : 0;
    n->swapped = (chart->stateFlags & axischart::swapped) ? 1 : 0;
    n->secondaryAxis = (axis->flags & axisopt::secondary) ? 1 : 0;
    int32_t bytes = 0;
    // The pages edit this copy, so Cancel only has to throw it away and the chart's axis stays as
    // it was.
    if (!copyAxis(&n->working, axis, &bytes, 0)) {
        alertMessage(ids::framework::outOfMemory);
        closeForms(n);
        setPointer(0);
        return 0;
    }
    n->minorLineLikeMajor = gMemory.minorLineLikeMajor;
    n->majorLineLikeAxis = gMemory.majorLineLikeAxis;
    // A linked axis starts with its own minor tick length, whatever was remembered from another
    // axis.
    n->minorTickHalf = (axis->flags2 & axisstate::linked) ? 0 : gMemory.minorTickHalf;
    n->labelSetShown = gMemory.labelSetShown;
    n->secondSetLikeFirst = gMemory.secondSetLikeFirst;
    n->likeFirstAtStart = n->secondSetLikeFirst;
    n->labelSetEdited = n->labelSetShown;
    // Filling fields can trigger the handlers; this flag holds them back until all pages have
    // their values. It must be cleared before runStartHandlers, whose calls would otherwise have
    // no effect.
    n->settingUp = 1;
    setUpRangePage(n);
    setUpScalePage(n);
    setUpMajorTickPage(n);
    setUpMinorTickPage(n);
    setUpReferenceLinePage(n);
    setUpTickLabelPage(n);
    setUpTitlePage(n);
    if (n->segmentsOffered) {
        setUpSegmentPage(n);
        bindSegmentPictures(n);
    }
    n->settingUp = 0;
    runStartHandlers(n);
    if (n->segmentsOffered) handleSegmentPage(pageOf(n, axispage::segments), segmentitem::split);
    const int16_t last = gMemory.lastPage;
    // The remembered page may be the segment page of an earlier axis. If this axis does not offer
    // it, the notebook opens on the range page.
    const bool present = last >= 0 && last < axispage::count && (last != axispage::segments || n->segmentsOffered);
    turnNotebookPage(&n->book, axisbookitem::notebook, present ? last : 0);
    setPointer(0);
    gRunning = n;
    const int16_t result = runForm(&n->book, 0);
    gRunning = nullptr;
    // Also covers an end that did not pass through checkAxisPages. When no page can be found any
    // more, the value stored there stays.
    const int16_t shown = shownPage(&n->book);
    if (shown >= 0) gMemory.lastPage = shown;
    if (result != axisbookitem::ok) {
        endNotebook(n);
        return 0;
    }
    // commitNotebook ends the notebook on each of its paths, so nothing is left to release here.
    return commitNotebook(n);
}

// Helpers of the pages.

bool isChecked(QplForm* form, int16_t item) { return isFormItemChecked(form, item) != 0; }
void setChecked(QplForm* form, int16_t item, bool on) { setFormItemChecked(form, item, on ? 1 : 0); }
void enableItem(QplForm* form, int16_t item, bool on) { enableFormItem(form, item, on ? 1 : 0); }
void setItemNumber(QplForm* form, int16_t item, const char* format, double value) {
    setFormItemNumber(form, item, format, value);
}

double cmToShown(AxisNotebook* n, double cm) {
    const GraphDocument* d = graphDocumentOf(n->window);
    // Without a graph document there is no unit to convert to, and the value stays in centimetres;
    // shownToCm does the same on the way back.
    return d ? cmToCurrentUnit(d, cm) : cm;
}
double shownToCm(AxisNotebook* n, double value) {
    const GraphDocument* d = graphDocumentOf(n->window);
    return d ? currentUnitToCm(d, value) : value;
}
void showMicrometres(AxisNotebook* n, QplForm* form, int16_t item, const char* format, int32_t micrometres) {
    // 10000 micrometres make a centimetre, so 2500 is passed on as 0.25 cm.
    setItemNumber(form, item, format, cmToShown(n, micrometres / 10000.0));
}
int32_t readMicrometres(AxisNotebook* n, QplForm* form, int16_t item) {
    return toDrawingCoord(n->chart, shownToCm(n, getFormItemNumber(form, item)));
}
void editBoxFill(AxisNotebook* n, FillStyleEntry* fill) {
    GraphDocument* d = graphDocumentOf(n->window);
    // The dialog works on copies, so leaving it without confirming changes neither the fill nor
    // the document's colour model.
    FillStyleEntry edited = *fill;
    int16_t model = d ? d->colourModel : 0;
    if (!editFillPattern(&model, d ? d->unit : 0, &edited, kAllFillKinds)) return;
    *fill = edited;
    if (d) d->colourModel = model;
}

void editTextBoxSize(AxisNotebook* n, ChartTextStyle* box, int16_t* switchOn) {
    // The box keeps its width in `margin`, its height in `storedValue` and the factor in the line
    // spacing. All three are written back only after confirmation.
    int32_t width = box->margin, height = box->storedValue, factor = box->charStyle.lineSpacing;
    if (!editBoxSize(graphDocumentOf(n->window), &width, &height, switchOn, &factor, 1)) return;
    box->margin = width;
    box->storedValue = height;
    box->charStyle.lineSpacing = factor;
}

void showUnitName(AxisNotebook* n, QplForm* form, int16_t item) {
    const GraphDocument* d = graphDocumentOf(n->window);
    // The default matches cmToShown, which leaves values in centimetres when there is no document.
    char name[64] = "cm";
    if (d) getCurrentUnitName(d, name);
    setFormItemText(form, item, name);
}
