// The Fourier filter settings of a curve.
#include "chart/dialogs/curvefilterdialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "chart/dialogs/curvechange.h"
#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/panelcaption.h"
#include "chart/layout/axischain.h"
#include "chart/layout/dialognumber.h"
#include "chart/layout/filteroptions.h"
#include "chart/layout/filterunits.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "chart/model/datastore.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/windows/formitems.h"
#include "framework/windows/notebookpages.h"
#include "platform/win/controls.h"
#include "platform/win/queue.h"
#include "resources/stringids.h"

namespace {

namespace ui = filterunititem;
namespace ei = filteredgeitem;

constexpr const char* kCurveFilterDialogResource = "RSCSPEC";
constexpr int kCurveFilterDialogBookTemplate = 21;
constexpr int kPageTemplates[4] = {10, 11, 12, 13};
constexpr int16_t kPageHelp[4] = {26416, 26413, 26414, 26415};
constexpr int16_t kCurveFilterDialogFormFlags = 5;   // titled, centred
// Tested against the X axis' dateFlags in editCurveFilter; it turns on the date form of the limit
// fields and the scaling of the step to seconds.
constexpr int16_t kCurveFilterDialogDateAxis = 0x01; // ChartAxis::dateFlags: values in hundredths of a second
constexpr double kDateUnitsPerSecond = 100.0;
// A curve with exactly 5 points is accepted. The refusal message is given kLeastPoints - 1, that
// is 4, as the largest count that is too small.
constexpr int32_t kLeastPoints = 5;
constexpr int32_t kCurveFilterDialogFieldLength = 37;
constexpr uint32_t kFilterOffered = 0x00800000; // ChartCurve::legendSymbolWord
constexpr const char* kCurveFilterDialogNumberFormat = "%.6g";
// FilterDialog::tokens has one element more than this count. The copy loop in editCurveFilter
// leaves that last element value-initialized.
constexpr size_t kCurveFilterDialogTokenCount = sizeof(ChartAxis::dateTokens) / sizeof(ChartAxis::dateTokens[0]);

void setCurveFilterDialogBit(uint32_t& word, uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }
// Both tests are needed: the first catches the marker for a missing cell or field, the second
// catches infinities and NaN, which the marker comparison would let through.
bool presentCurveFilterDialog(double v) { return v != kMissingValue && std::isfinite(v); }

// The dialog that runs (modal, so at most one), with the values its pages
// share.
struct FilterDialog {
    // Brought up to date from the fields on a change of units and on OK; between those moments the
    // text the user typed is ahead of it.
    FilterRecord record{}; // the working values, in the units shown
    double step = 1.0;     // spacing of the X values (seconds on a date axis)
    // The units that the record and the fields are in now. It changes after a completed
    // conversion, so a second click on the same unit button does not invert the values again.
    int16_t periodsShown = 0;
    bool dateAxis = false; // the curve's X values are dates
    DateToken tokens[kCurveFilterDialogTokenCount + 1]{};
    QplForm book{};
    // Indexed by the filterpage constants; kPageTemplates, kPageHelp and kPageCallbacks follow the
    // same order.
    QplForm pages[4]{};
};

// Global: the dialog that runs now, and the page shown last (kept for the
// program's run).
FilterDialog* gCurveFilterDialogRunning = nullptr;
int16_t gLastPage = 0;

// Rows and columns count from 1. Anything outside the table, or a store without cells, reads as a
// missing value, so callers need one test for both cases.
double cellOfCurveFilterDialog(const ChartDataStore& store, int32_t row, int32_t column) {
    if (!store.cells || row < 1 || row > store.rows || column < 1 || column > store.columns) return kMissingValue;
    return store.cells[row][column];
}

// --- values --------------------------------------------------------------

// Calls f(edge or limit item, value) and g(plain item, value) for every
// field of the pages in a fixed order.
template <typename Limit, typename Plain>
void forEachField(FilterRecord& r, Limit limit, Plain plain) {
    // Showing, reading and limiting the field length all run through this walk, so a field added
    // here reaches the three of them. The last argument of plain is true for a factor and false
    // for a width, which readFilterValues treats differently.
    limit(filterpage::edges, ei::highEdge, r.highPassEdge);
    plain(filterpage::edges, ei::highWidth, r.highPassWidth, false);
    plain(filterpage::edges, ei::highFactor, r.highPassFactor, true);
    limit(filterpage::edges, ei::lowEdge, r.lowPassEdge);
    plain(filterpage::edges, ei::lowWidth, r.lowPassWidth, false);
    plain(filterpage::edges, ei::lowFactor, r.lowPassFactor, true);
    for (int j = 0; j < 5; ++j) {
        // Each round handles band j of the pass page and then band j of the stop page, taking the
        // item numbers and the record's band from the matching tables.
        for (int16_t page : {filterpage::passBands, filterpage::stopBands}) {
            const bool pass = page == filterpage::passBands;
            const FilterBandItems& it = pass ? kPassBandItems[j] : kStopBandItems[j];
            FilterBand& band = pass ? r.passBands[j] : r.stopBands[j];
            limit(page, it.low, band.low);
            limit(page, it.high, band.high);
            plain(page, it.width, band.width, false);
            plain(page, it.factor, band.factor, true);
        }
    }
}

// asDate affects the edges and band limits alone; widths and factors are shown as plain numbers
// whatever the units.
void showFilterValues(FilterDialog* d, bool asDate) {
    forEachField(
        d->record,
        [&](int16_t page, int16_t item, double& v) {
            setDialogNumber(&d->pages[page], item, kCurveFilterDialogNumberFormat, d->tokens, v, asDate);
        },
        [&](int16_t page, int16_t item, double& v, bool) {
            setFormItemNumber(&d->pages[page], item, kCurveFilterDialogNumberFormat, v);
        });
}

// Limits read as numbers of at least 0, widths of 1 or less (or no number)
// as 1; a factor that is no number keeps its value.
void readFilterValues(FilterDialog* d, bool asDate) {
    // asDate must match the form in which the fields were last shown, otherwise date text would be
    // read as a plain number or the reverse.
    forEachField(
        d->record,
        [&](int16_t page, int16_t item, double& v) {
            const double read = getDialogNumber(&d->pages[page], item, d->tokens, asDate);
            // An empty or unreadable limit becomes 0, and so does a negative one: -2 gives 0, 0.25
            // stays 0.25.
            v = presentCurveFilterDialog(read) ? std::max(read, 0.0) : 0.0;
        },
        [&](int16_t page, int16_t item, double& v, bool factor) {
            const double read = getFormItemNumber(&d->pages[page], item);
            if (factor) {
                if (presentCurveFilterDialog(read)) v = read;
            } else {
                // A typed width of 0.5 or an empty field gives 1, while 3 stays 3.
                v = presentCurveFilterDialog(read) && read > 1.0 ? read : 1.0;
            }
        });
}

// --- page callbacks ------------------------------------------------------

void enableCurveFilterDialogItems(QplForm* form, std::initializer_list<int16_t> items, bool on) {
    for (int16_t item : items) enableFormItem(form, item, on ? 1 : 0);
}

// Converts the values when the user changes units. The order matters: read the fields in the old
// units, clamp, invert, show in the new units, and then note the new state. Frequencies are shown
// as plain numbers; periods take the date form when the X axis holds dates.
int16_t onFilterUnitsItem(QplForm* form, int16_t item) {
    FilterDialog* d = gCurveFilterDialogRunning;
    if (!d || (item != ui::periods && item != ui::frequencies)) return item;
    // The item must also be checked now, so an event from the unit button that has just been
    // switched off starts no conversion.
    const bool toPeriods = item == ui::periods && checked(form, ui::periods);
    const bool toFrequencies = item == ui::frequencies && checked(form, ui::frequencies);
    if (toPeriods && !d->periodsShown) {
        readFilterValues(d, false);
        // The last argument tells the clamp the direction: 1 on the way to periods, 0 on the way
        // back. In both cases it runs before the inversion, on values still in the old units,
        // where an empty field has just been read as 0.
        clampFilterFrequencies(d->record, d->step, 1);
        invertFilterFrequencies(d->record);
        showFilterValues(d, d->dateAxis);
        d->periodsShown = 1;
    } else if (toFrequencies && d->periodsShown) {
        readFilterValues(d, d->dateAxis);
        clampFilterFrequencies(d->record, d->step, 0);
        invertFilterFrequencies(d->record);
        showFilterValues(d, false);
        d->periodsShown = 0;
    }
    return item;
}

// Each pass switch enables its own edge, width and factor together with the page items given by
// bare numbers. setSwitch calls this too, so the state at opening follows the same rule.
int16_t onPassEdgesItem(QplForm* form, int16_t item) {
    if (item == ei::highPass)
        enableCurveFilterDialogItems(form, {4, ei::highEdge, 5, ei::highWidth, 15, ei::highFactor},
                                     checked(form, item));
    if (item == ei::lowPass)
        enableCurveFilterDialogItems(form, {10, ei::lowEdge, 11, ei::lowWidth, 17, ei::lowFactor}, checked(form, item));
    return item;
}

// Leaves the band's own switch alone; onBandsItem decides about that from the master switch.
void enableBand(QplForm* form, const FilterBandItems& band, bool on) {
    enableCurveFilterDialogItems(form, {band.low, band.high, band.width, band.factor}, on);
}

// The master switch enables the band switches and the headings; switched
// off it also unchecks the bands. A band switch enables its own fields.
int16_t onBandsItem(QplForm* form, int16_t item, int16_t master, const FilterBandItems (&bands)[5],
                    std::initializer_list<int16_t> headings) {
    if (item == master) {
        const bool on = checked(form, master);
        enableCurveFilterDialogItems(form, headings, on);
        for (const FilterBandItems& band : bands) {
            enableFormItem(form, band.on, on ? 1 : 0);
            // The uncheck comes before enableBand. Switching the master off and on again therefore
            // leaves the bands unchecked, and the user has to choose them anew.
            if (!on) setFormItemChecked(form, band.on, 0);
            enableBand(form, band, on && checked(form, band.on));
        }
        return item;
    }
    // A band's fields need both switches, its own and the master.
    for (const FilterBandItems& band : bands)
        if (item == band.on) enableBand(form, band, checked(form, master) && checked(form, band.on));
    return item;
}

int16_t onPassBandsItem(QplForm* form, int16_t item) {
    return onBandsItem(form, item, kPassBandsSwitch, kPassBandItems, {9, 4, 5, 6, 28});
}

int16_t onStopBandsItem(QplForm* form, int16_t item) {
    return onBandsItem(form, item, kStopBandsSwitch, kStopBandItems, {3, 4, 5, 6, 27});
}

// Indexed like FilterDialog::pages, and attached to the pages in openPages.
constexpr QplFormCallback kPageCallbacks[4] = {onFilterUnitsItem, onPassEdgesItem, onPassBandsItem, onStopBandsItem};

// --- opening -------------------------------------------------------------

void closeDialog(FilterDialog* d) {
    // The open tests make this usable after openPages stopped halfway. The pages are closed before
    // the notebook form that holds them.
    for (QplForm& page : d->pages)
        if (page.open) closeForm(&page);
    if (d->book.open) closeForm(&d->book);
}

// The refusals of curves whose values cannot be filtered: false after the
// message. Otherwise the step of the X values (1 without an X column).
bool checkCurveValues(const Chart* chart, const ChartCurve* curve, double* step) {
    // For a curve, workValue is compared here as its number of points.
    if (curve->workValue < kLeastPoints) {
        showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(chart->dataStore, curve->yColumn), kLeastPoints - 1);
        return false;
    }
    const ChartDataStore& store = chart->dataStore;
    const bool hasX = curve->xColumn != 0;
    *step = 1.0;
    // The step comes from the first two rows: X values 10 and 12 give 2. The second value is
    // tested here; a missing first value is caught by the row loop below. Later rows are tested
    // for presence but not for equal spacing.
    if (hasX) {
        const double second = cellOfCurveFilterDialog(store, 2, curve->xColumn);
        *step = second - cellOfCurveFilterDialog(store, 1, curve->xColumn);
        if (!presentCurveFilterDialog(second) || *step == 0.0) {
            showMessage(ids::analysis::constantSpectrumColumn, 1, tableColumnOf(chart->dataStore, curve->xColumn));
            return false;
        }
    }
    // Runs over the rows of the whole table, not just the curve's points, so one empty cell
    // further down in the X or Y column also refuses the curve.
    for (int32_t r = 1; r <= store.rows; ++r) {
        if ((hasX && !presentCurveFilterDialog(cellOfCurveFilterDialog(store, r, curve->xColumn))) ||
            !presentCurveFilterDialog(cellOfCurveFilterDialog(store, r, curve->yColumn))) {
            alertMessage(ids::analysis::emptyChartCell);
            return false;
        }
    }
    // Both X values can be finite and their difference still overflow: -1e308 followed by 1e308
    // gives an infinite step.
    if (!presentCurveFilterDialog(*step)) { // a first X value that no step can follow
        alertMessage(ids::analysis::emptyChartCell);
        return false;
    }
    return true;
}

// The smallest power of two that holds the points, or with the truncate option the largest that
// does not exceed them. 100 points give 128, truncated 64; 128 points give 128 either way. Growth
// stops at 2^30, so the doubling cannot overflow an int32_t.
int32_t transformLengthFor(int32_t points, uint32_t options) {
    int32_t length = 2;
    while (length < points && length < (1 << 30)) length *= 2;
    if ((options & filteropt::truncateToPowerOfTwo) && points < length) length /= 2;
    return length;
}

// The page the notebook shows on top, -1 when it has no window.
int16_t shownCurveFilterDialogPage(QplForm* book) {
    win::Hwnd h = formItemWindow(book, filterbookitem::notebook);
    if (!h) return -1;
    // The notebook answers with a page id, not an index, so the id is compared with those of the
    // four pages in turn.
    const win::MsgResult top = win::sendMessage(h, win::bkm::queryTopPage, 0, 0);
    for (int16_t i = 0; i < 4; ++i)
        if (top != 0 && win::sendMessage(h, win::bkm::queryPageId, i, 0) == top) return i;
    return -1;
}

// The page shown when the notebook ends is the one it opens on next.
int16_t onFilterBookItem(QplForm* book, int16_t item) {
    const int16_t shown = shownCurveFilterDialogPage(book);
    // A result of -1 keeps the page remembered before.
    if (shown >= 0) gLastPage = shown;
    return item;
}

// On failure the forms opened so far stay open; the caller's fail path closes them through
// closeDialog.
bool openPages(FilterDialog* d) {
    if (!openForm(&d->book, kCurveFilterDialogResource, kCurveFilterDialogBookTemplate, onFilterBookItem,
                  kCurveFilterDialogFormFlags))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!addNotebookPage(&d->book, filterbookitem::notebook, 0, &d->pages[i], kCurveFilterDialogResource,
                             kPageTemplates[i], kPageCallbacks[i]))
            return false;
        d->pages[i].helpId = kPageHelp[i];
    }
    return true;
}

// Runs the page's callback after setting the check mark, so that the dependent fields are enabled
// to match, as they would be after a click.
void setSwitch(QplForm* page, int16_t item, bool on) {
    setFormItemChecked(page, item, on ? 1 : 0);
    if (page->callback) page->callback(page, item);
}

void showSwitches(FilterDialog* d, uint32_t options, const FilterRecord& r) {
    QplForm* units = &d->pages[filterpage::units];
    // Set without the callback: the record is already in the units of this option, so no
    // conversion is wanted.
    setFormItemChecked(units, (options & filteropt::periodUnits) ? ui::periods : ui::frequencies, 1);
    setFormItemChecked(units, ui::detrend, (options & filteropt::detrendFirst) ? 1 : 0);
    int16_t window = ui::noWindow;
    // The window bits are tested in a fixed order. If more than one is set, the first match wins:
    // parabolic, then triangular, then cosine.
    if (options & filteropt::parabolicWindow)
        window = ui::parabolicWindow;
    else if (options & filteropt::triangularWindow)
        window = ui::triangularWindow;
    else if (options & filteropt::cosineWindow)
        window = ui::cosineWindow;
    setFormItemChecked(units, window, 1);
    QplForm* edges = &d->pages[filterpage::edges];
    setSwitch(edges, ei::lowPass, (options & filteropt::lowPass) != 0);
    setSwitch(edges, ei::highPass, (options & filteropt::highPass) != 0);
    // The band switches are set before the master, because the master's callback reads them to
    // enable the fields. With the band kind off, that same callback unchecks bands the record had
    // enabled.
    for (int16_t page : {filterpage::passBands, filterpage::stopBands}) {
        const bool pass = page == filterpage::passBands;
        QplForm* form = &d->pages[page];
        for (int j = 0; j < 5; ++j) {
            const FilterBand& band = pass ? r.passBands[j] : r.stopBands[j];
            setFormItemChecked(form, (pass ? kPassBandItems : kStopBandItems)[j].on, band.enabled ? 1 : 0);
        }
        setSwitch(form, pass ? kPassBandsSwitch : kStopBandsSwitch,
                  (options & (pass ? filteropt::bandPass : filteropt::bandStop)) != 0);
    }
}

// --- OK ------------------------------------------------------------------

// The switches of the pages into the options and the band switches into
// the record.
uint32_t readSwitches(FilterDialog* d, uint32_t options) {
    // Bits without a switch here pass through unchanged; the unit bit is left to readOutcome.
    QplForm* units = &d->pages[filterpage::units];
    QplForm* edges = &d->pages[filterpage::edges];
    setCurveFilterDialogBit(options, filteropt::lowPass, checked(edges, ei::lowPass));
    setCurveFilterDialogBit(options, filteropt::highPass, checked(edges, ei::highPass));
    setCurveFilterDialogBit(options, filteropt::bandPass, checked(&d->pages[filterpage::passBands], kPassBandsSwitch));
    setCurveFilterDialogBit(options, filteropt::bandStop, checked(&d->pages[filterpage::stopBands], kStopBandsSwitch));
    setCurveFilterDialogBit(options, filteropt::detrendFirst, checked(units, ui::detrend));
    // The no-window button overrides the three window buttons, so choosing it clears their bits.
    const bool none = checked(units, ui::noWindow);
    setCurveFilterDialogBit(options, filteropt::parabolicWindow, !none && checked(units, ui::parabolicWindow));
    setCurveFilterDialogBit(options, filteropt::triangularWindow, !none && checked(units, ui::triangularWindow));
    setCurveFilterDialogBit(options, filteropt::cosineWindow, !none && checked(units, ui::cosineWindow));
    for (int j = 0; j < 5; ++j) {
        d->record.passBands[j].enabled = checked(&d->pages[filterpage::passBands], kPassBandItems[j].on) ? 1 : 0;
        d->record.stopBands[j].enabled = checked(&d->pages[filterpage::stopBands], kStopBandItems[j].on) ? 1 : 0;
    }
    return options;
}

// Gives the curve the options and, with a filter, a copy of the record; 0
// when memory ran out (the curve as it was).
bool storeFilter(ChartCurve* curve, uint32_t options, const FilterRecord* record) {
    // Without a record the curve loses its filter block but still takes the options, so the
    // cleared kind bits are stored as well.
    if (!record) {
        freeMem(curve->filter);
        curve->filter = nullptr;
        curve->filterFlags = options;
        return true;
    }
    // An existing block is reused. Each curve owns a block of its own, so curves that share
    // settings never share the pointer.
    if (!curve->filter) {
        curve->filter = static_cast<CurveFilter*>(allocMem(sizeof(CurveFilter)));
        if (!curve->filter) return false;
    }
    std::memcpy(static_cast<void*>(curve->filter), record, sizeof(CurveFilter));
    // Set after the allocation has succeeded, so a failure leaves flags and filter matching each
    // other.
    curve->filterFlags = options;
    return true;
}

// hasFilter is false when no filter kind is switched on; applyFilter then passes a null record and
// storeFilter frees the curve's filter.
struct Outcome {
    uint32_t options;
    bool hasFilter;
};

// The edited curve's new options and record (read from the pages).
Outcome readOutcome(FilterDialog* d, const ChartCurve* curve, uint32_t options, int32_t length) {
    options = readSwitches(d, options);
    // With no kind chosen the number fields are not read and the unit bit stays as it was.
    if (!(options & filteropt::kindMask)) return {options, false};
    // Set for a curve that had no filter yet; a curve with one keeps its own setting of this bit.
    if (!curve->filter) options |= filteropt::useFactors;
    setCurveFilterDialogBit(options, filteropt::periodUnits, checked(&d->pages[filterpage::units], ui::periods));
    // The values are stored in the units shown, without converting back to frequencies; the
    // periodUnits bit set above records which they are.
    readFilterValues(d, d->periodsShown && d->dateAxis);
    d->record.transformLength = length;
    return {options, true};
}

// Whether slot n takes the edited curve's filter.
bool takesFilter(const ChartCurve* slot, const ChartCurve* edited, int16_t n, int16_t editedIndex) {
    // The edited slot is left out because it has its filter already. The others need the offered
    // bit, the same Y axis and enough points; they are not put through the cell checks of
    // checkCurveValues.
    return n != editedIndex && (slot->legendSymbolWord & kFilterOffered) && slot->yAxis == edited->yAxis &&
           slot->workValue >= kLeastPoints;
}

int16_t applyFilter(QplWindow* window, Chart* chart, FilterDialog* d, ChartCurve* curve, int16_t index,
                    uint32_t options, int32_t length) {
    // Index 0 is the template, and editing it always means the whole set.
    const bool all = index == 0 || checked(&d->book, filterbookitem::allCurves);
    // The pages are read once, before the change begins, so all curves get the same options and
    // record.
    const Outcome out = readOutcome(d, curve, options, length);
    CurveChange change{};
    if (!beginCurveChange(window, &change, chart, curve, all ? 1 : 0)) return 0;
    // In a whole-set change a numbered curve is reached through its slot; the template and a
    // single curve are reached as the working curve.
    ChartCurve* edited = all && index != 0 ? workingSlot(&change, index) : workingCurve(&change);
    const FilterRecord* record = out.hasFilter ? &d->record : nullptr;
    bool stored = storeFilter(edited, out.options, record);
    // The other curves take the filter inside the same step.
    if (all)
        for (int16_t n = 1; stored && n < kChartSlotCount; ++n) {
            ChartCurve* slot = workingSlot(&change, n);
            // The comparison uses the chart's own curve, while the filter is written to the
            // working slot. The first failed copy ends the loop through stored.
            if (takesFilter(slot, curve, n, index)) stored = storeFilter(slot, out.options, record);
        }
    if (!stored) {
        dropCurveChange(&change);
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    return commitCurveChange(window, &change, 0) ? 1 : 0;
}

} // namespace

// Defaults in frequency units. The edge is a quarter of the sampling rate, a period of four steps:
// a step of 0.5 gives 0.5. The step must not be 0, which checkCurveValues rules out for the
// dialog. transformLength is not set here and is left to the caller.
void initFilterRecord(FilterRecord* record, double step) {
    const double a = 1.0 / (4.0 * step), b = 1.0;
    record->lowPassEdge = record->highPassEdge = a;
    record->lowPassWidth = record->highPassWidth = b;
    record->lowPassFactor = record->highPassFactor = 0.0;
    // Bands start switched off with both limits at the same edge. Pass bands begin with factor 1,
    // stop bands with factor 0.
    for (FilterBand& band : record->passBands) band = {0, a, a, b, 1.0};
    for (FilterBand& band : record->stopBands) band = {0, a, a, b, 0.0};
}

// Returns 1 after a committed change, and 0 on cancel, refusal or failure. The settings are worked
// on in a local FilterDialog, and the chart is touched first in applyFilter, after OK.
int16_t editCurveFilter(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    // A second call while a dialog runs is refused, since the callbacks find their data through
    // the one global pointer.
    if (!curve || gCurveFilterDialogRunning) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    FilterDialog d;
    if (!checkCurveValues(chart, curve, &d.step)) return 0;
    // Uses the curve's own flags, because the truncate bit is removed from the working options
    // further down.
    const int32_t length = transformLengthFor(curve->workValue, curve->filterFlags);
    int16_t type = 0;
    const ChartAxis* axis = curve->xColumn ? getCurveXAxis(chart, curve, &type) : nullptr;
    if (axis && (axis->dateFlags & kCurveFilterDialogDateAxis)) {
        d.dateAxis = true;
        // X values 6000 apart are hundredths of a second, so the step becomes 60 seconds. This
        // must come before initFilterRecord, which derives the default edges from the step.
        d.step /= kDateUnitsPerSecond;
        for (size_t i = 0; i < kCurveFilterDialogTokenCount; ++i) d.tokens[i] = axis->dateTokens[i];
    }
    // The options the dialog starts from: a curve without a filter starts
    // without a window; the length is chosen anew (the curve's own bits
    // change only on OK).
    uint32_t options = curve->filterFlags & ~filteropt::truncateToPowerOfTwo;
    if (!(options & filteropt::kindMask) || !curve->filter) {
        options &= ~filteropt::windowMask;
        initFilterRecord(&d.record, d.step);
        d.record.transformLength = length;
        // The defaults are frequencies, so they are inverted when the curve's options ask for
        // periods. A stored record needs no such step, being already in the units its options
        // name.
        if (options & filteropt::periodUnits) invertFilterFrequencies(d.record);
    } else {
        std::memcpy(static_cast<void*>(&d.record), curve->filter, sizeof(FilterRecord));
    }
    d.periodsShown = (options & filteropt::periodUnits) ? 1 : 0;

    // Set before the pages open, so that their callbacks find the dialog. It points to a local
    // variable, so each way out below has to clear it.
    gCurveFilterDialogRunning = &d;
    auto fail = [&] {
        closeDialog(&d);
        gCurveFilterDialogRunning = nullptr;
        return int16_t{0};
    };
    if (!openPages(&d)) return fail();
    const ChartDataStore& store = chart->dataStore;
    const char* column = store.columnNames && curve->yColumn >= 0 && curve->yColumn <= store.columns
                             ? store.columnNames[curve->yColumn]
                             : nullptr;
    const char* name = nullptr;
    getCurveDisplayName(chart, &name, column, curve, index);
    setFormTitle(&d.book, makePanelCaption(ids::analysis::curveFilterTitle, name, index).c_str());
    // Limits the text length of the edge and band limit fields; widths and factors keep theirs.
    forEachField(
        d.record,
        [&](int16_t page, int16_t item, double&) {
            setFormItemLimit(&d.pages[page], item, kCurveFilterDialogFieldLength);
        },
        [](int16_t, int16_t, double&, bool) {});
    showFilterValues(&d, d.periodsShown && d.dateAxis);
    showSwitches(&d, options, d.record);
    // For the template the box is checked and locked, matching applyFilter, which takes the whole
    // set for index 0 whatever the box says.
    setFormItemChecked(&d.book, filterbookitem::allCurves, index == 0 ? 1 : 0);
    enableFormItem(&d.book, filterbookitem::allCurves, index == 0 ? 0 : 1);
    turnNotebookPage(&d.book, filterbookitem::notebook, gLastPage);
    const int16_t result = runForm(&d.book, filterbookitem::ok);
    if (result != filterbookitem::ok) return fail();
    // The forms must still be open here, because applyFilter reads the switches and numbers from
    // them.
    const int16_t applied = applyFilter(window, chart, &d, curve, index, options, length);
    closeDialog(&d);
    gCurveFilterDialogRunning = nullptr;
    return applied;
}

// Null when no dialog runs or the page is not 0 to 3. The pointer leads into editCurveFilter's
// local data and must not be kept past the end of the dialog.
QplForm* getCurveFilterPage(int16_t page) {
    if (!gCurveFilterDialogRunning || page < 0 || page > 3) return nullptr;
    return &gCurveFilterDialogRunning->pages[page];
}

// As with the pages, the pointer is good only while the dialog runs.
QplForm* getCurveFilterBook() { return gCurveFilterDialogRunning ? &gCurveFilterDialogRunning->book : nullptr; }
