// The settings notebooks of surface charts.
#include "chart/dialogs/surfacenotebook.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "chart/dialogs/levelpage.h"
#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/panelcaption.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingspage.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartpartids.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "framework/windows/formitems.h"
#include "framework/windows/notebookpages.h"
#include "framework/windows/pointers.h"
#include "platform/win/controls.h"
#include "platform/win/queue.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"

namespace {

namespace oi = surfaceoptionitem;
namespace cf = curvefield;

constexpr const char* kSurfaceNotebookResource = "RSCSPEC";
constexpr int kSurfaceNotebookBookTemplate = 17, kLevelTemplate = 16, kOptionsTemplate = 18, kChartSwitchTemplate = 19,
              kObjectSwitchTemplate = 25;
constexpr int16_t kSurfaceNotebookFormFlags = 5;
// Matches the cycle of level slots, (i mod 31) + 1: levels 0 to 30 take slots 1 to 31, and a level
// 31 would fall on slot 1 again.
constexpr int16_t kMaxSteps = 31;
// Index of the hachure length in that array. The hachure spacing and the spacing of the options
// page lie under the curvefield indices smoothingParameter and barStylePercent.
constexpr int kAuxLength2 = 9; // ChartCurve::shapeValues
// Bits of the chart.
constexpr uint32_t kSurfaceNotebookDepthEffect = 0x1, kValueKey = 0x4, kSurfaceNotebookDepthLevels = 0x8;
constexpr uint32_t kSurfaceNotebookSurfaceGridPage = 0x200000, kSurfaceNotebookTemplateOnly = 0x1000000;
constexpr uint32_t kColourRamp = 0x20, kLevelLines = 0x40, kLastLevelOption = 0x2000; // stateFlags
constexpr uint32_t kSurfaceNotebookValueAxis20 = 0x200;                               // layoutMode
// Bits of the curves.
constexpr uint32_t kShareWord = 0x2, kFillToBaseline = 0x200, kSurfaceNotebookPointMarkers = 0x8000,
                   kSmoothed = 0x10000, kLineMode = 0x100000, kShareSpacing = 0x200000;       // options
constexpr uint32_t kLastSlotFlag = 0x400000, kHachures = 0x800000, kLevelsDrawn = 0x04000000; // options5
// Lower limits applied by lengthAtLeast: kLeastSpacing for the hachure spacing, kLeastLength for
// both the hachure length and the spacing.
constexpr double kLeastSpacing = 0.01, kLeastLength = 0.1;

// The notebook that runs now (modal, so at most one).
struct SurfaceNotebook {
    // Decides the axis numbers, the template of the second page and whether confirmFirst or
    // confirmSecond writes the result.
    bool second; // the second notebook
    QplWindow* window;
    Chart* chart;
    int16_t curveId;
    int16_t index; // the curve's slot, 0 the template
    QplForm book{};
    QplForm levelPage{};
    QplForm secondPage{};
    LevelPageState level{};
    SurfaceNotebookState options{};
    // Copy of the level axis for the level page to work on, so the chart's own axis stays
    // untouched until the change is committed. It owns its parts only while workingMade is true.
    ChartAxis working{};
    bool workingMade = false;
    bool templateOnly = false;
    bool reversed = false;
    // Compared with the page's styles in endsChangedLevels, so it must stay as read at opening.
    LevelEndStyles opening{}; // the end styles at opening
    // The lengths of the options page as shown, and the values behind them
    // (hachure spacing, hachure length, spacing): a text left as shown keeps
    // its value.
    ShownFields shownLengths{};
    double openingLengths[3]{};
};

// Global: the notebook that runs now, and the page last shown in each.
SurfaceNotebook* gSurfaceNotebookRunning = nullptr;
// Index 0 belongs to the first notebook, 1 to the second. The values outlive a single run, which
// is how the next opening finds its page.
int16_t gSurfaceNotebookLastPage[2] = {0, 0};

// Axis numbers count from 1, so users of the result index chart->axes with number - 1.
int16_t levelAxisNumber(const Chart* chart, bool second) {
    return second && has(chart->kindFlags, kSurfaceNotebookTemplateOnly) ? 4 : 6;
}
// 0 means that there is no separate value axis. In that case levelAxisNumber returns 4, one of the
// numbers used for the value axis otherwise, so the same axis is not copied and swapped twice in
// one change.
int16_t valueAxisNumber(const Chart* chart, bool second) {
    if (second && has(chart->kindFlags, kSurfaceNotebookTemplateOnly)) return 0;
    return has(chart->layoutMode, kSurfaceNotebookValueAxis20) ? 20 : 4;
}
// A value axis running from 10 down to 0 (minimum 10, maximum 0) counts as reversed. The first
// notebook tests this only with the depth effect, the second only when it has a value axis;
// otherwise the result is false whatever the limits are.
bool isReversed(const Chart* chart, bool second) {
    const int16_t v = valueAxisNumber(chart, second);
    if (!v) return false;
    const ChartAxis& value = chart->axes[v - 1];
    const bool tested = second ? !has(chart->kindFlags, kSurfaceNotebookTemplateOnly)
                               : has(chart->kindFlags, kSurfaceNotebookDepthEffect);
    return tested && value.minimum > value.maximum;
}

// The page the notebook shows on top, -1 when it has no window.
int16_t shownSurfaceNotebookPage(QplForm* book) {
    win::Hwnd h = formItemWindow(book, surfacebookitem::notebook);
    if (!h) return -1;
    // The control answers with a page id rather than a position, so the id is compared with those
    // of the two pages. An id of 0 matches neither and gives -1.
    const win::MsgResult top = win::sendMessage(h, win::bkm::queryTopPage, 0, 0);
    for (int16_t i = 0; i < 2; ++i)
        if (top != 0 && win::sendMessage(h, win::bkm::queryPageId, i, 0) == top) return i;
    return -1;
}

// A result of -1 leaves the remembered page as it was, so a call without a notebook window does no
// harm to it.
void rememberSurfaceNotebookShownPage(SurfaceNotebook* n) {
    const int16_t shown = shownSurfaceNotebookPage(&n->book);
    if (shown >= 0) gSurfaceNotebookLastPage[n->second ? 1 : 0] = shown;
}

// Works at any stage of opening: each part is released only if it was made, and the pages go
// before the book that holds them. Nothing can be read from the forms afterwards, so the confirm
// functions must have taken their values by then.
void closeNotebook(SurfaceNotebook* n) {
    if (n->workingMade) freeAxisParts(&n->working, 0);
    n->workingMade = false;
    clearListBox(&n->level.scaleList);
    if (n->secondPage.open) closeForm(&n->secondPage);
    if (n->levelPage.open) closeForm(&n->levelPage);
    if (n->book.open) closeForm(&n->book);
}

// Frees the axis copies held by the record. The value axis has parts only when valueNumber is not
// 0. Clearing the pointers keeps the record from referring to freed parts.
void releaseAxes(SurfaceChange* r) {
    freeAxisParts(&r->levelAxis, 0);
    if (r->valueNumber) freeAxisParts(&r->valueAxis, 0);
    clearAxisPointers(&r->levelAxis);
    clearAxisPointers(&r->valueAxis);
}

// --- opening -------------------------------------------------------------

int16_t addSurfaceNotebookPages(SurfaceNotebook* n) {
    // The level page is added first and the second page after it. When the second fails, the first
    // is still open; the caller's fail path closes it.
    const Chart* chart = n->chart;
    n->levelPage.userData = &n->level;
    if (!addNotebookPage(&n->book, surfacebookitem::notebook, 0, &n->levelPage, kSurfaceNotebookResource,
                         kLevelTemplate, levelPageItemChanged))
        return 0;
    n->levelPage.userData = &n->level;
    n->levelPage.helpId = n->templateOnly ? 26140 : 26110;
    int index = kOptionsTemplate;
    QplFormCallback callback = surfaceOptionsItemChanged;
    int16_t help = 26111;
    if (n->second) {
        index = n->templateOnly ? kObjectSwitchTemplate : kChartSwitchTemplate;
        // The switch pages of the second notebook have no items that depend on each other here;
        // their boxes are read once, in confirmSecond.
        callback = nullptr;
        help = n->templateOnly                                          ? 26141
               : has(chart->kindFlags, kValueKey)                       ? 26112
               : has(chart->kindFlags, kSurfaceNotebookSurfaceGridPage) ? 26113
                                                                        : 0;
    }
    n->secondPage.userData = &n->options;
    if (!addNotebookPage(&n->book, surfacebookitem::notebook, 0, &n->secondPage, kSurfaceNotebookResource, index,
                         callback))
        return 0;
    n->secondPage.userData = &n->options;
    n->secondPage.helpId = help;
    return 1;
}

// Must run before the page is shown: the styles are stored twice, once for the page to edit and
// once as the opening state. If no slot has a base value, lastLevelSlot gives 1 and both ends
// start with the same styles.
void readEndStyles(SurfaceNotebook* n, bool lineMode) {
    const ChartCurve* slots = n->chart->slots;
    const int16_t last = lastLevelSlot(slots, n->second ? 32 : 31);
    n->level.startFill = slots[1].fill2;
    n->level.endFill = slots[last].fill2;
    n->level.startLine = slots[1].line2;
    n->level.endLine = slots[last].line2;
    n->level.lineMode = flag(lineMode);
    n->opening = {n->level.startFill, n->level.endFill, n->level.startLine, n->level.endLine};
}

void fillLevelState(SurfaceNotebook* n, const ChartCurve* curve) {
    const Chart* chart = n->chart;
    const ChartAxis& axis = chart->axes[levelAxisNumber(chart, n->second) - 1];
    const ChartCurve& model = chart->templateCurve;
    LevelPageState& s = n->level;
    // The page shows the levels from the tick origin to the far end of the axis. On a reversed
    // chart that end is the minimum.
    s.shownOrigin = getTickOrigin(&axis);
    s.shownEnd = n->reversed ? axis.minimum : axis.maximum;
    s.shownStep = axis.majorStep;
    // The count is stored as a double. Clamping before the cast keeps a large value from wrapping:
    // 40000 becomes 32767 instead of a negative number.
    s.levelCount = static_cast<int16_t>(std::clamp(roundToInt(curve->shapeValues[cf::barFactor]), -32768, 32767));
    s.workingAxis = &n->working;
    s.window = n->window;
    s.curveId = n->curveId;
    s.maxSteps = kMaxSteps;
    s.chart = n->chart;
    // Line styles replace fills at the ends only in the second notebook of a template-only chart.
    // In all other cases the page works with fills.
    const bool lineMode = n->second && n->templateOnly && has(model.options, kLineMode);
    readEndStyles(n, lineMode);
    s.lineSwitch = flag(lineMode && !has(model.options, kSurfaceNotebookPointMarkers));
    // The first notebook leaves here, so its share flags keep the zero they got when the notebook
    // was initialised.
    if (!n->second) {
        s.allowedFillKinds = 31;
        return;
    }
    s.shareSpacing = flag(n->templateOnly && has(model.options, kShareSpacing));
    s.shareWord = flag(n->templateOnly && has(model.options, kShareWord));
    if (!n->templateOnly)
        s.allowedFillKinds = 27;
    else if (lineMode)
        s.allowedFillKinds = 31;
    else
        s.allowedFillKinds = has(model.options, kFillToBaseline) ? 26 : 20;
}

void setCaption(SurfaceNotebook* n, const ChartCurve* curve) {
    const Chart* chart = n->chart;
    const ChartDataStore& store = chart->dataStore;
    const char* column = nullptr;
    // A column index outside 0 to store.columns, or a store without names, leaves the name null,
    // and getCurveDisplayName is called without a column name.
    if (store.columnNames && curve->yColumn >= 0 && curve->yColumn <= store.columns)
        column = store.columnNames[curve->yColumn];
    const char* name = nullptr;
    getCurveDisplayName(chart, &name, column, curve, n->index);
    if (!n->second) {
        // The caption item is the title of the notebook's frame.
        const std::string caption = makePanelCaption(ids::analysis::kindContour, name, n->index);
        setFormItemText(&n->book, surfacebookitem::caption, caption.c_str());
        setFormTitle(&n->book, caption.c_str());
        return;
    }
    // The kind for a chart with neither bit below. When both bits are set, kValueKey wins because
    // it is tested first.
    StringId title = ids::analysis::kindFileObject;
    if (has(chart->kindFlags, kValueKey))
        title = ids::analysis::kindArea;
    else if (has(chart->kindFlags, kSurfaceNotebookSurfaceGridPage))
        title = ids::analysis::kindMesh;
    setFormTitle(&n->book, makePanelCaption(title, name, n->index).c_str());
}

void showLengthItem(SurfaceNotebook* n, int16_t item, double cm) {
    showLength(&n->secondPage, item, "%.5g", n->window, cm);
}

void setUpOptionsPage(SurfaceNotebook* n, const ChartCurve* curve) {
    QplForm* p = &n->secondPage;
    const Chart* chart = n->chart;
    SurfaceNotebookState& o = n->options;
    const bool depth = o.depthEffect, base = o.fillToBaseline;
    // Smoothing and hachures exclude each other on this page, and smoothing wins. A curve with
    // both bits set opens with the hachure box unchecked, so confirming without touching it clears
    // the hachure bit in readOptionsPage.
    const bool smoothed = has(curve->options, kSmoothed);
    const int16_t units[] = {oi::spacingUnit, oi::hachureSpacingUnit, oi::hachureLengthUnit, -1};
    showUnitNames(p, n->window, units);
    setFormItemChecked(p, oi::smoothed, flag(smoothed));
    setFormItemChecked(p, oi::hachures, flag(has(curve->options5, kHachures) && !smoothed));
    // Hachures are offered only without the depth effect and without the fill to the baseline, the
    // same condition as `free` in surfaceOptionsItemChanged. Keep the two in step.
    enableFormItem(p, oi::hachures, flag(!depth && !base));
    showLengthItem(n, oi::hachureSpacing, curve->shapeValues[cf::smoothingParameter]);
    showLengthItem(n, oi::hachureLength, curve->shapeValues[kAuxLength2]);
    showLengthItem(n, oi::spacing, curve->shapeValues[cf::barStylePercent]);
    const int16_t lengths[] = {oi::hachureSpacing, oi::hachureLength, oi::spacing, -1};
    // Has to follow the three showLengthItem calls, because it records the texts as they now
    // stand. lengthAtLeast later compares against them to see which fields were edited.
    keepShownFields(p, lengths, &n->shownLengths);
    // Order used by readOptionsPage: 0 hachure spacing, 1 hachure length, 2 spacing.
    n->openingLengths[0] = curve->shapeValues[cf::smoothingParameter];
    n->openingLengths[1] = curve->shapeValues[kAuxLength2];
    n->openingLengths[2] = curve->shapeValues[cf::barStylePercent];
    for (int16_t item : {oi::spacing, oi::spacingLabel, oi::spacingUnit}) enableFormItem(p, item, flag(!depth));
    setFormItemChecked(p, oi::lastLevelOpen, o.lastSlotFlag);
    enableFormItem(p, oi::lastLevelOpen, flag(has(chart->stateFlags, kLastLevelOption) && !depth));
    setFormItemChecked(p, oi::levelLines, flag(has(chart->stateFlags, kLevelLines)));
    setFormItemChecked(p, oi::colourRamp, flag(has(chart->stateFlags, kColourRamp)));
    // The colour ramp box can be changed only when the curve fills to the baseline. A disabled box
    // still shows the chart's state, and that state is what gets read back on OK.
    enableFormItem(p, oi::colourRamp, flag(base));
    showAllCurvesBox(p, oi::allCurves, n->index);
    enableSurfaceLengthItems(p, has(curve->options5, kHachures) && !depth && !base && !smoothed);
}

// Template-only charts get no box for all curves; confirmSecond decides by the curve index alone
// there.
void setUpSecondPage(SurfaceNotebook* n) {
    QplForm* p = &n->secondPage;
    const uint32_t status = n->chart->stateFlags;
    if (n->templateOnly) {
        setFormItemChecked(p, objectswitchitem::levelLines, flag(has(status, kLevelLines)));
        setFormItemChecked(p, objectswitchitem::colourRamp, flag(has(status, kColourRamp)));
        return;
    }
    setFormItemChecked(p, chartswitchitem::colourRamp, flag(has(status, kColourRamp)));
    showAllCurvesBox(p, chartswitchitem::allCurves, n->index);
}

// Opens the forms and runs them; true when the user confirmed (the forms
// are still open then), false after everything was closed.
bool runNotebook(SurfaceNotebook* n, ChartCurve* curve) {
    // The order matters: the forms must exist before they are filled, and the working copy must be
    // made before fillLevelState hands its address to the page state. A failure before the form
    // runs goes through `fail`, which closes what is open and restores the pointer.
    setPointer(pointershape::wait);
    auto fail = [n] {
        closeNotebook(n);
        restorePointer();
        return false;
    };
    n->book.userData = n;
    if (!openForm(&n->book, kSurfaceNotebookResource, kSurfaceNotebookBookTemplate, surfaceNotebookItemChanged,
                  kSurfaceNotebookFormFlags))
        return fail();
    n->book.userData = n;
    if (!addSurfaceNotebookPages(n)) return fail();
    const ChartAxis& level = n->chart->axes[levelAxisNumber(n->chart, n->second) - 1];
    if (!copyAxis(&n->working, &level, nullptr, 0)) {
        alertMessage(ids::graph::outOfMemory);
        return fail();
    }
    // Set only after the copy succeeded, since closeNotebook frees the parts on the strength of
    // this flag.
    n->workingMade = true;
    fillLevelState(n, curve);
    setCaption(n, curve);
    if (!fillLevelPage(n->chart, &n->levelPage, &n->working)) return fail();
    // The page's own handler is run for both list items once the page is filled, as if each had
    // just been changed.
    levelPageItemChanged(&n->levelPage, levelitem::ownList);
    levelPageItemChanged(&n->levelPage, levelitem::scaleList);
    if (n->second)
        setUpSecondPage(n);
    else
        setUpOptionsPage(n, curve);
    const int k = n->second ? 1 : 0;
    turnNotebookPage(&n->book, surfacebookitem::notebook, gSurfaceNotebookLastPage[k]);
    restorePointer();
    // Set only while the form runs. During set-up and after the end, getSurfaceNotebookForm and
    // getSurfaceNotebookPage therefore return null.
    gSurfaceNotebookRunning = n;
    const int16_t result = runForm(&n->book, surfacebookitem::ok);
    gSurfaceNotebookRunning = nullptr;
    // Needs the notebook window, so it comes before closeNotebook.
    rememberSurfaceNotebookShownPage(n);
    if (result == surfacebookitem::ok) return true;
    closeNotebook(n);
    return false;
}

// --- OK ------------------------------------------------------------------

bool endsChangedLevels(const SurfaceNotebook* n, const LevelPageState& s) {
    const LevelEndStyles& o = n->opening;
    const bool starts = coloursDiffer(s.startFill.colour, o.startFill.colour);
    const bool ends = coloursDiffer(s.endFill.colour, o.endFill.colour);
    if (!n->second || !n->templateOnly) return starts || ends;
    // With lines, a new width counts as much as a new colour. The fills are not looked at.
    if (s.lineMode)
        return coloursDiffer(s.startLine.colour, o.startLine.colour) ||
               coloursDiffer(s.endLine.colour, o.endLine.colour) || s.startLine.width != o.startLine.width ||
               s.endLine.width != o.endLine.width;
    if (has(n->chart->templateCurve.options, kFillToBaseline)) return starts || ends;
    // Without the fill to the baseline, the last level counts by its fill word and hatch spacing,
    // the first by its colour. A new colour of the last level alone gives false here.
    return fillWordDiffers(s.endFill, o.endFill) || fillSpacingDiffers(s.endFill, o.endFill) || starts;
}

// With `all` the edit goes to the template's working copy, because beginNotebookChange starts the
// change with the template as target. Both callers set `all` for index 0, so a single slot is
// edited only for a curve with its own index.
ChartCurve* editedCurve(SurfaceChange* r, const SurfaceNotebook* n, bool all) {
    return all ? workingCurve(&r->head.curves) : workingSlot(&r->head.curves, n->index);
}
ChartCurve* workingSlots(SurfaceChange* r) { return workingSlot(&r->head.curves, 0); }

// The level copy read from the page, the levels computed again when needed;
// *legendReset and *levelsChanged tell what the slots must follow.
void readLevels(SurfaceNotebook* n, SurfaceChange* r, bool* legendReset, bool* levelsChanged) {
    int16_t changed = 0;
    // The axis copy has to be read before recomputeLevels, which lays out the levels from it. A
    // change reported by the page always counts as changed levels too; changed end styles alone
    // recompute the levels but keep the legend texts.
    readLevelPage(&n->levelPage, &r->levelAxis, n->reversed, &changed);
    *legendReset = changed != 0;
    const LevelPageState& s = n->level;
    r->ends = {s.startFill, s.endFill, s.startLine, s.endLine};
    *levelsChanged = *legendReset || endsChangedLevels(n, s);
    if (*levelsChanged) recomputeLevels(n->chart, &r->levelAxis, workingCurve(&r->head.curves), workingSlots(r));
}

// Begins the change on the whole curve set, so that every slot the
// notebook writes lies inside the one step, and reads the level page into
// it. False, with the forms closed, when the change cannot begin.
bool beginNotebookChange(SurfaceNotebook* n, SurfaceChange* r, bool* legendReset, bool* levelsChanged) {
    Chart* chart = n->chart;
    // Both numbers must be set before beginSurfaceChange, which checks their range and copies the
    // axes they name.
    r->levelNumber = levelAxisNumber(chart, n->second);
    r->valueNumber = valueAxisNumber(chart, n->second);
    // On failure the forms are closed here, so the confirm functions can simply return 0.
    if (!beginSurfaceChange(n->window, r, chart, &chart->templateCurve, 1)) {
        closeNotebook(n);
        return false;
    }
    readLevels(n, r, legendReset, levelsChanged);
    return true;
}

// Keeps the count within 1 to 32767: 0 or a negative entry gives 1, 12 stays 12, and 40000 gives
// 32767 instead of wrapping in the cast.
int16_t levelCountOf(QplForm* page) {
    const int32_t count = getFormItemInt(page, levelitem::levelCount);
    return static_cast<int16_t>(count < 2 ? 1 : std::min<int32_t>(count, 32767));
}

// The length of the item, at least `least`: the value shown, unrounded,
// when its text was left as it was.
double lengthAtLeast(SurfaceNotebook* n, int16_t item, double least, double opening) {
    // The field shows five significant digits, so reading an untouched text back would round the
    // stored value: without a unit conversion, 0.1234567 would return as 0.12346. The opening
    // value is used instead. Either way, a result at or below `least` becomes `least`.
    const double cm = isFieldChanged(&n->secondPage, n->shownLengths, item)
                          ? readFiniteLength(&n->secondPage, item, n->window, 0)
                          : opening;
    return cm > least ? cm : least;
}

void readOptionsPage(SurfaceNotebook* n, SurfaceChange* r, ChartCurve* edited) {
    QplForm* p = &n->secondPage;
    // Taken from the page state, which surfaceOptionsItemChanged updates when the box is clicked,
    // not from the box itself.
    setBit(&edited->options5, kLastSlotFlag, n->options.lastSlotFlag != 0);
    setBit(&edited->options5, kHachures, checked(p, oi::hachures));
    // With hachures off, the two stored lengths stay as they are and are shown again the next time
    // the page opens.
    if (has(edited->options5, kHachures)) {
        edited->shapeValues[cf::smoothingParameter] =
            lengthAtLeast(n, oi::hachureSpacing, kLeastSpacing, n->openingLengths[0]);
        edited->shapeValues[kAuxLength2] = lengthAtLeast(n, oi::hachureLength, kLeastLength, n->openingLengths[1]);
    }
    edited->shapeValues[cf::barStylePercent] = lengthAtLeast(n, oi::spacing, kLeastLength, n->openingLengths[2]);
    setBit(&edited->options, kSmoothed, checked(p, oi::smoothed));
    // The bits go into the record. The chart receives them when exchangeSurfaceValues swaps the
    // flags.
    setBit(&r->chartStatus, kLevelLines, checked(p, oi::levelLines));
    setBit(&r->chartStatus, kColourRamp, checked(p, oi::colourRamp));
}

// The slot writes of both notebooks, on the working curves of the change.
void writeLevelSlots(SurfaceNotebook* n, SurfaceChange* r, bool legendReset, bool levelsChanged, int16_t lastSlot) {
    ChartCurve* slots = workingSlots(r);
    // setLevelEndStyles accepts null for charts without a value axis; the record's own valueAxis
    // holds nothing useful then.
    const ChartAxis* value = r->valueNumber ? &r->valueAxis : nullptr;
    const LevelPageState& s = n->level;
    setLevelEndStyles(n->chart, value, &r->levelAxis, r->ends, s.lineMode != 0, s.kindChanged != 0,
                      s.spacingChanged != 0, s.wordChanged != 0, slots);
    // The exclusive or keeps kColourRamp only when the record and the chart disagree: 0x20 against
    // 0x00 gives 0x20, 0x20 against 0x20 gives 0. The mark is therefore cleared when the levels or
    // the ramp changed, and left alone otherwise.
    if (levelsChanged || has(r->chartStatus ^ n->chart->stateFlags, kColourRamp))
        for (int16_t k = 0; k <= lastSlot; ++k) slots[k].options5 &= ~kLevelsDrawn;
    if (!legendReset) return;
    // Starts at 1, so the text of slot 0 is kept. Each pointer is cleared right after the free, so
    // the working curve does not carry a dangling text into the commit.
    for (int16_t k = 1; k < kChartSlotCount; ++k) {
        freeMem(slots[k].legendText);
        slots[k].legendText = nullptr;
    }
}

// Last step of both confirm functions. The forms close first, so every value from them must
// already be in the record or the working curves.
int16_t commitSurfaceNotebookNotebook(SurfaceNotebook* n, SurfaceChange* r) {
    closeNotebook(n);
    return commitSettingsChange(n->window, &r->head, 0) ? 1 : 0;
}

int16_t confirmFirst(SurfaceNotebook* n) {
    // Read while the options page is still open. Index 0 is the template, and editing it applies
    // to all slots even with the box unchecked.
    const bool all = checked(&n->secondPage, oi::allCurves) || n->index == 0;
    SurfaceChange r{};
    bool legendReset = false, levelsChanged = false;
    if (!beginNotebookChange(n, &r, &legendReset, &levelsChanged)) return 0;
    ChartAxis& levelCopy = r.levelAxis;
    // With the depth effect, the origin shown on the page becomes the limit at the starting side
    // of the axis: the minimum, or the maximum when reversed. The value axis then takes over the
    // scale type so that both axes agree.
    if (n->options.depthEffect) {
        (n->reversed ? levelCopy.maximum : levelCopy.minimum) = getTickOrigin(&levelCopy);
        r.valueAxis.scaleTransform = levelCopy.scaleTransform;
    } else {
        levelCopy.minimum = getTickOrigin(&levelCopy);
    }
    ChartCurve* edited = editedCurve(&r, n, all);
    ChartCurve* slots = workingSlots(&r);
    const double count = levelCountOf(&n->levelPage);
    edited->shapeValues[cf::barFactor] = count;
    // The level count belongs to the whole surface, so slots 1 to 31 get it even when only one
    // curve is edited.
    for (int16_t k = 1; k <= 31; ++k) slots[k].shapeValues[cf::barFactor] = count;
    readOptionsPage(n, &r, edited);
    // editNotebook reads this flag from slot 32 when the notebook opens, so it is written there
    // whichever curve was edited.
    setBit(&slots[32].options5, kLastSlotFlag, n->options.lastSlotFlag != 0);
    writeLevelSlots(n, &r, legendReset, levelsChanged, 31);
    // Has to come after readOptionsPage, because the template's working copy is the source for the
    // slots.
    if (all) {
        const ChartCurve& model = *workingCurve(&r.head.curves);
        for (int16_t k = 1; k <= 31; ++k) {
            ChartCurve& slot = slots[k];
            slot.options5 = model.options5;
            for (int f : {cf::smoothingParameter, kAuxLength2, cf::barStylePercent, cf::barFactor})
                slot.shapeValues[f] = model.shapeValues[f];
            // Only the smoothing bit is passed on; the other option bits of each slot stay its
            // own, unlike options5, which is replaced as a whole.
            copyFlagBits(&slot.options, &model.options, kSmoothed);
        }
    }
    return commitSurfaceNotebookNotebook(n, &r);
}

// confirmSecond applies this to slots 1 to 31. Slot 32 receives options5 and the level count but
// keeps its own label fields.
void copyValueLabelFields(ChartCurve* to, const ChartCurve& from) {
    to->options3 = from.options3;
    to->allowedFeatures = from.allowedFeatures;
    to->labelAngle = from.labelAngle;
    to->labelSkip = from.labelSkip;
    to->labelOffset = from.labelOffset;
}

int16_t confirmSecond(SurfaceNotebook* n) {
    // The template-only page has no box for all curves, so asking for chartswitchitem::allCurves
    // there would address an item of another template.
    const bool all =
        n->templateOnly ? n->index == 0 : (checked(&n->secondPage, chartswitchitem::allCurves) || n->index == 0);
    SurfaceChange r{};
    bool legendReset = false, levelsChanged = false;
    if (!beginNotebookChange(n, &r, &legendReset, &levelsChanged)) return 0;
    // Here valueAxisNumber has returned 4 or 20, so valueAxis holds a real copy. It follows the
    // level axis in its maximum and scale type, and in its minimum only when reversed; otherwise
    // the value axis keeps its own minimum.
    if (!n->templateOnly) {
        r.valueAxis.maximum = r.levelAxis.maximum;
        if (n->reversed) r.valueAxis.minimum = r.levelAxis.minimum;
        r.valueAxis.scaleTransform = r.levelAxis.scaleTransform;
    }
    ChartCurve* edited = editedCurve(&r, n, all);
    edited->shapeValues[cf::barFactor] = levelCountOf(&n->levelPage);
    QplForm* p = &n->secondPage;
    if (n->templateOnly) {
        setBit(&r.chartStatus, kLevelLines, checked(p, objectswitchitem::levelLines));
        setBit(&r.chartStatus, kColourRamp, checked(p, objectswitchitem::colourRamp));
    } else {
        setBit(&r.chartStatus, kColourRamp, checked(p, chartswitchitem::colourRamp));
    }
    // Goes up to slot 32, one further than the first notebook, matching the search for the last
    // level in readEndStyles.
    writeLevelSlots(n, &r, legendReset, levelsChanged, 32);
    if (all) {
        ChartCurve* slots = workingSlots(&r);
        const ChartCurve& model = *workingCurve(&r.head.curves);
        for (int16_t k = 1; k <= 32; ++k) {
            slots[k].options5 = model.options5;
            slots[k].shapeValues[cf::barFactor] = model.shapeValues[cf::barFactor];
            if (k <= 31) copyValueLabelFields(&slots[k], model);
        }
    }
    return commitSurfaceNotebookNotebook(n, &r);
}

// Runs one notebook from opening to commit. Returns 0 when the curve is not found, another
// notebook is running, the user cancels or the change fails, and 1 after a successful commit.
int16_t editNotebook(QplWindow* window, Chart* chart, int16_t curveId, bool second) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve || gSurfaceNotebookRunning) return 0;
    SurfaceNotebook n{};
    n.second = second;
    n.window = window;
    n.chart = chart;
    n.curveId = curveId;
    n.index = mapCurveIdToIndex(curveId);
    n.templateOnly = has(chart->kindFlags, kSurfaceNotebookTemplateOnly);
    n.reversed = isReversed(chart, second);
    // Points into `n` itself, as do the userData pointers of the forms, so `n` must stay at this
    // address until the notebook is closed.
    n.options.levelPage = &n.levelPage;
    n.options.depthEffect = flag(has(chart->kindFlags, kSurfaceNotebookDepthEffect));
    n.options.fillToBaseline = flag(has(curve->options, kFillToBaseline));
    n.options.lastSlotFlag = flag(has(chart->slots[32].options5, kLastSlotFlag));
    if (!runNotebook(&n, curve)) return 0;
    return second ? confirmSecond(&n) : confirmFirst(&n);
}

} // namespace

int16_t editSurfaceSettings(QplWindow* window, Chart* chart, int16_t curveId) {
    return editNotebook(window, chart, curveId, false);
}

int16_t editSurfaceLevels(QplWindow* window, Chart* chart, int16_t curveId) {
    return editNotebook(window, chart, curveId, true);
}

// Passes items through unchanged except OK, which becomes -1 when checkLevelPage refuses the level
// page. runNotebook takes only OK as confirmed, so the confirm functions work on checked entries.
int16_t surfaceNotebookItemChanged(QplForm* form, int16_t item) {
    auto* n = static_cast<SurfaceNotebook*>(form->userData);
    if (!n) return item;
    // The page shown when the notebook ends is the one it opens on next.
    rememberSurfaceNotebookShownPage(n);
    if (item != surfacebookitem::ok) return item;
    return checkLevelPage(&n->levelPage) ? surfacebookitem::ok : -1;
}

void enableSurfaceLengthItems(QplForm* page, bool on) {
    for (int16_t item : {oi::hachureSpacingLabel, oi::hachureSpacing, oi::hachureLengthLabel, oi::hachureLength,
                         oi::hachureSpacingUnit, oi::hachureLengthUnit})
        enableFormItem(page, item, flag(on));
}

int16_t surfaceOptionsItemChanged(QplForm* page, int16_t item) {
    auto* o = static_cast<SurfaceNotebookState*>(page->userData);
    if (!o) return item;
    // The condition under which hachures are possible at all. Both flags are fixed when the
    // notebook opens, so it does not change while the page is shown.
    const bool free = !o->depthEffect && !o->fillToBaseline;
    switch (item) {
        case oi::lastLevelOpen: o->lastSlotFlag = flag(checked(page, oi::lastLevelOpen)); break;
        case oi::smoothed: {
            // Checking this box disables the hachure box but does not uncheck it. Unchecking it
            // brings back the hachure box and, if that is still checked, its length fields.
            const bool smoothed = checked(page, oi::smoothed);
            enableFormItem(page, oi::hachures, flag(!smoothed && free));
            enableSurfaceLengthItems(page, free && checked(page, oi::hachures) && !smoothed);
            break;
        }
        case oi::hachures: {
            const bool hachures = checked(page, oi::hachures);
            // The counterpart of the case above: while hachures are checked, smoothing cannot be
            // switched on.
            enableFormItem(page, oi::smoothed, flag(!hachures));
            enableSurfaceLengthItems(page, free && hachures);
            break;
        }
        default: break;
    }
    return item;
}

// Direction 0 fills the record with copies of the chart's flags and axes; any other direction
// swaps record and chart. The cast relies on `head` being at the start of SurfaceChange.
int16_t exchangeSurfaceValues(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* r = reinterpret_cast<SurfaceChange*>(record);
    ChartAxis& level = chart->axes[r->levelNumber - 1];
    if (direction == 0) {
        // Copied into locals first, so a failed copy leaves the record unchanged. If only the
        // second copy fails, the first is freed here.
        ChartAxis levelCopy{}, valueCopy{};
        if (!copyAxis(&levelCopy, &level, nullptr, 0)) return 0;
        if (r->valueNumber && !copyAxis(&valueCopy, &chart->axes[r->valueNumber - 1], nullptr, 0)) {
            freeAxisParts(&levelCopy, 0);
            return 0;
        }
        r->chartStatus = chart->stateFlags;
        r->levelAxis = levelCopy;
        r->valueAxis = valueCopy;
        return 1;
    }
    // Swapping also hands over ownership: afterwards the record holds the chart's former axes, and
    // releaseAxes frees those. A second swap restores the first state, so the same call serves
    // both ways.
    std::swap(r->chartStatus, chart->stateFlags);
    std::swap(r->levelAxis, level);
    if (r->valueNumber) std::swap(r->valueAxis, chart->axes[r->valueNumber - 1]);
    return 1;
}

void releaseSurfaceValues(SettingsChange* record) { releaseAxes(reinterpret_cast<SurfaceChange*>(record)); }

// The caller must have set levelNumber and valueNumber. The record takes its copies of the axes
// before the settings change begins, so a lack of memory is reported before any curve work starts.
int16_t beginSurfaceChange(QplWindow* window, SurfaceChange* record, Chart* chart, ChartCurve* target,
                           int16_t wholeSet) {
    record->head.recordSize = static_cast<int32_t>(sizeof(SurfaceChange));
    record->head.exchange = exchangeSurfaceValues;
    record->head.release = releaseSurfaceValues;
    // The level axis is required, so 0 is refused; for the value axis below, 0 is valid and means
    // none.
    if (record->levelNumber < 1 || record->levelNumber > kChartAxisCount) return 0;
    if (record->valueNumber < 0 || record->valueNumber > kChartAxisCount) return 0;
    // The copies are not made yet. Empty pointers let the record be released without freeing
    // anything if the copying fails.
    clearAxisPointers(&record->levelAxis);
    clearAxisPointers(&record->valueAxis);
    if (!exchangeSurfaceValues(&record->head, chart, 0)) {
        alertMessage(ids::graph::outOfMemory);
        if (GraphDocument* d = window ? graphDocumentOf(window) : nullptr) abandonUndo(d, 0);
        return 0;
    }
    if (beginSettingsChange(window, &record->head, chart, target, wholeSet)) return 1;
    // The change did not begin, so the axis copies are freed here and the release hook is removed,
    // which keeps them from being released a second time through the record.
    releaseAxes(record);
    record->head.release = nullptr;
    return 0;
}

QplForm* getSurfaceNotebookForm() { return gSurfaceNotebookRunning ? &gSurfaceNotebookRunning->book : nullptr; }

// Order 0 is the level page; any other number gives the second page.
QplForm* getSurfaceNotebookPage(int16_t order) {
    if (!gSurfaceNotebookRunning) return nullptr;
    return order == 0 ? &gSurfaceNotebookRunning->levelPage : &gSurfaceNotebookRunning->secondPage;
}
