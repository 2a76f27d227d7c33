// The gridding's settings dialog and progress box.
#include "chart/dialogs/griddialog.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "chart/layout/dialognumber.h"
#include "chart/layout/griddingrequest.h"
#include "chart/layout/valuematrix.h"
#include "chart/model/chart.h"
#include "chart/model/chartrequests.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numbers.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/pointers.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// Runs a modal form for the gridding's ranges, steps and search settings, and a modeless box that
// shows how far the run has come. A request number sent to the handler at the end picks one of
// them. The settings form loads its fields from the request, notes the text each one shows, and on
// OK checks the entries before it writes them back. The progress box lives in the caller's struct:
// the first call opens it, later calls refresh it and handle messages, and a stop click sets a
// flag there for the run to read.
constexpr const char* kGridDialogResource = "RSCXYZ";
constexpr int kProgressTemplate = 0;
constexpr int kSettingsTemplate = 1;
constexpr int16_t kGridDialogHelpPanel = 26100;
constexpr int16_t kGridDialogFormFlags = 5; // titled, centred
constexpr int32_t kGridDialogFieldLength = 37;
constexpr int16_t kMaxNeighbours = 255;
// The floor for the power on OK: an entry of 0.05 or -2 is stored as 0.1.
constexpr double kLeastPower = 0.1;
// A step of a date coordinate is a duration: days and the time of day.
constexpr const char* kDurationPattern = "DD hh:mm:ss:cc";

// A limit or step as the dialog showed it: a text shows the value only to
// its tenth digit (a date or duration to its finest field), so a text left
// unchanged gives back the value itself.
struct ShownValue {
    // One entry per editable limit or step, found again by its item number.
    int16_t item;
    double value;
    std::string text;
};

// What the item handler needs beside the form.
struct SettingsDialog {
    GridSettingsRequest* request;
    // Filled from kDurationPattern before any step is shown; showStep and readStep both depend on
    // it.
    DateToken duration[16];
    std::vector<ShownValue> shown;
};

std::string itemText(QplForm* form, int16_t item) {
    char text[kGridDialogFieldLength + 8] = "";
    getFormItemText(form, item, text, sizeof text);
    return text;
}

// Reads the text back from the form, so the item must have been filled before.
void rememberShown(SettingsDialog& d, QplForm* form, int16_t item, double value) {
    d.shown.push_back({item, value, itemText(form, item)});
}

// The value the dialog showed in the item while its text is unchanged.
bool unchangedValue(const SettingsDialog& d, QplForm* form, int16_t item, double* value) {
    // Compares the text exactly. A step of 1/3 shows as 0.3333333333; left alone, it comes back as
    // the full 1/3, while any edit makes the caller parse the field. On a miss `*value` stays
    // untouched.
    for (const ShownValue& v : d.shown)
        if (v.item == item && v.text == itemText(form, item)) {
            *value = v.value;
            return true;
        }
    return false;
}

// Null marks a plain number; showLimit and readGridDialogLimit choose between date and number by
// it.
const DateToken* rowTokens(const SettingsDialog& d) {
    return d.request->rowIsDate ? d.request->rowDateFormat : nullptr;
}
const DateToken* columnTokens(const SettingsDialog& d) {
    return d.request->columnIsDate ? d.request->columnDateFormat : nullptr;
}

void showLimit(QplForm* form, int16_t item, const DateToken* tokens, double value) {
    setDialogNumber(form, item, "%-.10g", tokens, value, tokens != nullptr);
}

double readGridDialogLimit(const SettingsDialog& d, QplForm* form, int16_t item, const DateToken* tokens) {
    double value = 0.0;
    if (unchangedValue(d, form, item, &value)) return value;
    return getDialogNumber(form, item, tokens, tokens != nullptr);
}

void showStep(const SettingsDialog& d, QplForm* form, int16_t item, bool isDate, double step) {
    if (!isDate) {
        setFormItemNumber(form, item, "%-.10g", step);
        return;
    }
    std::string text;
    formatDurationValue(d.duration, step, text, 1);
    setFormItemText(form, item, text.c_str());
}

// A step, or kMissingValue for a duration that does not read.
double readStep(const SettingsDialog& d, QplForm* form, int16_t item, bool isDate) {
    double value = 0.0;
    if (unchangedValue(d, form, item, &value)) return value;
    if (!isDate) return getFormItemNumber(form, item);
    DateValue v = 0;
    // An unreadable or negative duration counts as missing. Zero passes here and is turned down
    // with a message by the check for a positive step in confirmSettings.
    if (!parseDateText(d.duration, itemText(form, item).c_str(), v, 1) || v < 0) return kMissingValue;
    return v;
}

// Checks and takes the fields on OK; 0 keeps the form open.
int16_t confirmSettings(QplForm* form) {
    // editGridSettings sets the user data before it runs the form, so the pointer holds here.
    auto& d = *static_cast<SettingsDialog*>(form->userData);
    GridSettingsRequest& r = *d.request;
    const double rowMin = readGridDialogLimit(d, form, griditem::rowMinimum, rowTokens(d));
    const double rowMax = readGridDialogLimit(d, form, griditem::rowMaximum, rowTokens(d));
    const double columnMin = readGridDialogLimit(d, form, griditem::columnMinimum, columnTokens(d));
    const double columnMax = readGridDialogLimit(d, form, griditem::columnMaximum, columnTokens(d));
    for (double v : {rowMin, rowMax, columnMin, columnMax})
        if (isMissingValue(v)) return 0;
    // Equal limits are refused too. The negated form also catches a NaN, for which each comparison
    // is false.
    if (!(rowMin < rowMax) || !(columnMin < columnMax)) {
        alertMessage(ids::analysis::gridLimitsReversed);
        return 0;
    }
    const double rowStep = readStep(d, form, griditem::rowStep, r.rowIsDate);
    if (isMissingValue(rowStep)) return 0;
    // Must come before the division below: a zero step would give an endless number of nodes,
    // hence the same message as for a grid that is too large.
    if (!(rowStep > 0)) {
        alertMessage(ids::analysis::valueMatrixTooLarge);
        return 0;
    }
    const double columnStep = readStep(d, form, griditem::columnStep, r.columnIsDate);
    if (isMissingValue(columnStep)) return 0;
    if (!(columnStep > 0)) {
        alertMessage(ids::analysis::valueMatrixTooLarge);
        return 0;
    }
    // Nodes start at the minimum, and the maximum is one only when the step fits evenly. From 0 to
    // 10 in steps of 3 gives floor(3.33) + 1 = 4 nodes, at 0, 3, 6 and 9.
    const double rows = std::floor((rowMax - rowMin) / rowStep) + 1;
    const double columns = std::floor((columnMax - columnMin) / columnStep) + 1;
    // The product is taken in double, where a huge grid cannot overflow as it could in 32 bits.
    // Both counts are at least 1, so passing this also keeps each of them within kMaxGridNodes
    // before the casts below.
    if (!(rows * columns <= static_cast<double>(kMaxGridNodes))) {
        alertMessage(ids::analysis::valueMatrixTooLarge);
        return 0;
    }
    // When both directions are too short, the message names X only.
    if (rows < 3 || columns < 3) {
        showMessage(ids::analysis::tooFewGridNodes, 1, rows < 3 ? "X" : "Z");
        return 0;
    }
    // The request is first written here, after the last check that can refuse the entries, so a
    // refused or cancelled form leaves it as it was.
    GridSettings& s = r.settings;
    s.rowMinimum = rowMin, s.rowMaximum = rowMax, s.rowStep = rowStep;
    s.columnMinimum = columnMin, s.columnMaximum = columnMax, s.columnStep = columnStep;
    r.rowNodes = static_cast<int32_t>(rows);
    r.columnNodes = static_cast<int32_t>(columns);
    const double power = getFormItemNumber(form, griditem::power);
    s.power = power > kLeastPower ? power : kLeastPower;
    s.mode = isFormItemChecked(form, griditem::quadrants) ? gridsearch::quadrants : gridsearch::octants;
    const double n = getFormItemNumber(form, griditem::neighbours);
    // Whole neighbours from 1 to 255, fractions cut off: 0 and 1.9 give 1, 7.8 gives 7, 300 gives
    // 255.
    s.neighbours = static_cast<int16_t>(n < 2 ? 1 : std::min<double>(n, kMaxNeighbours));
    // Ends the form with the result that editGridSettings tests for.
    return griditem::ok;
}

int16_t settingsHandler(QplForm* form, int16_t item) {
    if (item == griditem::ok) return confirmSettings(form);
    return item;
}

// ---- the progress box ------------------------------------------------------

int16_t progressHandler(QplForm* form, int16_t item) {
    if (item != griditem::stop) return item;
    // A run in a worker thread reads the flag while this thread sets it.
    if (auto* p = static_cast<GridProgress*>(form->userData)) std::atomic_ref<int16_t>(p->stopped).store(1);
    return -1;
}

void showPercent(GridProgress* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%5.1f %%", p->percent);
    setFormItemText(&p->form, griditem::percent, text);
    redrawFormItem(&p->form, griditem::percent);
    updateFormItem(&p->form, griditem::percent);
}

} // namespace

// Returns 1 only after OK with accepted entries; the request then holds the new settings and both
// node counts.
int32_t editGridSettings(GridSettingsRequest* request) {
    if (!request) return 0;
    SettingsDialog d{request, {}, {}};
    parseDateFormat(d.duration, kDurationPattern);
    QplForm form{};
    if (!openForm(&form, kGridDialogResource, kSettingsTemplate, settingsHandler, kGridDialogFormFlags)) {
        closeForm(&form);
        return 0;
    }
    form.helpId = kGridDialogHelpPanel;
    // `d` is a local, so the form must be closed before this function returns.
    form.userData = &d;
    const GridSettings& s = request->settings;
    // Keeps the editable texts within the buffer that itemText reads them into.
    for (int16_t item : {griditem::rowMinimum, griditem::rowStep, griditem::rowMaximum, griditem::columnMinimum,
                         griditem::columnStep, griditem::columnMaximum})
        setFormItemLimit(&form, item, kGridDialogFieldLength);
    // Only the labels change for a turned chart; the row and column values stay in the same items.
    const bool turned = request->chart && (request->chart->layoutMode & kZValueColumns);
    setFormItemText(&form, griditem::rowLabel,
                    getResString(turned ? ids::analysis::gridRowLabelTurned : ids::analysis::gridRowLabel));
    setFormItemText(&form, griditem::valueLabel,
                    getResString(turned ? ids::analysis::gridValueLabelTurned : ids::analysis::gridValueLabel));
    setFormItemText(&form, griditem::columnLabel,
                    getResString(turned ? ids::analysis::gridColumnLabelTurned : ids::analysis::gridColumnLabel));
    setPointer(pointershape::arrow);
    // A mode other than octants shows as quadrants, so exactly one of the two is checked.
    setFormItemChecked(&form, griditem::quadrants, s.mode != gridsearch::octants ? 1 : 0);
    setFormItemChecked(&form, griditem::octants, s.mode == gridsearch::octants ? 1 : 0);
    setFormItemNumber(&form, griditem::neighbours, "%g", s.neighbours);
    setFormItemNumber(&form, griditem::power, "%g", s.power);
    showLimit(&form, griditem::rowMinimum, rowTokens(d), s.rowMinimum);
    showLimit(&form, griditem::rowMaximum, rowTokens(d), s.rowMaximum);
    // The extent of the data is for information: it is shown beside the limits and not read back.
    showLimit(&form, griditem::rowDataMinimum, rowTokens(d), request->rowDataMinimum);
    showLimit(&form, griditem::rowDataMaximum, rowTokens(d), request->rowDataMaximum);
    showLimit(&form, griditem::columnMinimum, columnTokens(d), s.columnMinimum);
    showLimit(&form, griditem::columnMaximum, columnTokens(d), s.columnMaximum);
    showLimit(&form, griditem::columnDataMinimum, columnTokens(d), request->columnDataMinimum);
    showLimit(&form, griditem::columnDataMaximum, columnTokens(d), request->columnDataMaximum);
    showStep(d, &form, griditem::rowStep, request->rowIsDate, s.rowStep);
    showStep(d, &form, griditem::columnStep, request->columnIsDate, s.columnStep);
    const std::pair<int16_t, double> shownValues[] = {{griditem::rowMinimum, s.rowMinimum},
                                                      {griditem::rowMaximum, s.rowMaximum},
                                                      {griditem::rowStep, s.rowStep},
                                                      {griditem::columnMinimum, s.columnMinimum},
                                                      {griditem::columnMaximum, s.columnMaximum},
                                                      {griditem::columnStep, s.columnStep}};
    // Has to follow the filling of all six fields and precede runForm, so that the noted texts are
    // the dialog's own and not the user's.
    for (const auto& [item, value] : shownValues) rememberShown(d, &form, item, value);
    const int16_t result = runForm(&form, griditem::rowMinimum);
    closeForm(&form);
    if (result != griditem::ok) return 0;
    // The wait pointer is left on for the caller after OK; a cancelled form keeps the arrow.
    setPointer(pointershape::wait);
    return 1;
}

int32_t showGridProgress(GridProgress* p) {
    if (!p) return 0;
    // The window itself is tested as well as the flag, because it can be gone between two calls; a
    // new box is then opened below.
    if (p->open && p->form.frame && win::isWindow(p->form.frame)) {
        showPercent(p);
        // Lets a click on the stop item reach progressHandler while the run keeps this thread
        // busy.
        pumpFormMessage(&p->form);
        return 1;
    }
    // A form left from before is closed before the struct is overwritten, or its resources would
    // be lost.
    if (p->form.open) closeForm(&p->form);
    p->form = QplForm{};
    p->open = 0;
    if (!openForm(&p->form, kGridDialogResource, kProgressTemplate, progressHandler, kGridDialogFormFlags)) {
        closeForm(&p->form);
        return 0;
    }
    p->form.userData = p;
    // Cleared only when a box is opened; a refresh leaves a stop request standing.
    p->stopped = 0;
    setFormItemText(&p->form, griditem::percent, "0");
    if (!showForm(&p->form)) {
        closeForm(&p->form);
        return 0;
    }
    // Set only once the box is showing, so a failed opening is tried afresh on the next call.
    p->open = 1;
    redrawFormItem(&p->form, 0);
    updateFormItem(&p->form, 0);
    return 1;
}

// Can be called without an open box or twice: it then only resets the fields.
void closeGridProgress(GridProgress* p) {
    if (!p) return;
    if (p->form.open) {
        hideForm(&p->form);
        closeForm(&p->form);
    }
    p->form.userData = nullptr;
    p->open = 0;
}

// The payload is cast unchecked, so the sender must pass the struct that belongs to the number.
// Closing reports 1 even for a null payload, the other two requests report 0 for it.
int32_t handleGridRequest(int32_t msg, intptr_t payload) {
    switch (msg) {
        case chartrequest::contour: return editGridSettings(reinterpret_cast<GridSettingsRequest*>(payload));
        case chartrequest::contour + 1: return showGridProgress(reinterpret_cast<GridProgress*>(payload));
        case chartrequest::contourLast: closeGridProgress(reinterpret_cast<GridProgress*>(payload)); return 1;
        default: return 0;
    }
}
