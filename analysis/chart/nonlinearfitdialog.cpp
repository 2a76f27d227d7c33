// The nonlinear fit dialog: the model, its parameters, the minimiser and
// the model library, on a working copy of the curve's fit record that OK
// stores.
#include "analysis/chart/nonlinearfitdialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/chart/fitdialogstate.h"
#include "analysis/chart/startvalues.h"
#include "analysis/nonlinearfit.h"
#include "chart/dialogs/curveanalysisfields.h"
#include "chart/dialogs/panelcaption.h"
#include "chart/dialogs/settingspage.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/formitems.h"
#include "framework/windows/pointers.h"
#include "resources/stringids.h"
#include "table/formulacode.h"
#include "table/tablewindowops.h"

namespace {

namespace ni = nonlinearitem;
namespace nf = analysis::nonlinearfit;

constexpr int16_t kNonlinearFitDialogHelpPanel = 26033;
constexpr int16_t kNonlinearFitDialogFormFlags = 5;
constexpr int kModelTextLimit = 255;
// With the three dots a cut text has 254 characters, which stays within kModelTextLimit.
constexpr size_t kShownTextLength = 251;
constexpr int kRangeLimit = 37;
constexpr int32_t kDefaultIterations = 10000;
constexpr double kLeastTolerance = 1e-12;
constexpr int16_t kLetters[10] = {30, 31, 32, 35, 38, 41, 44, 45, 49, 53};

// Global: what the dialog remembers for the program run, the library entry
// chosen last and the built-in model chosen last.
int32_t gLibrarySelection = -1;
// The model number a curve without a fit record starts with; it is updated whenever the dialog
// ends, also after a cancel.
int16_t gLastFormulaNo = 1;

// Valid only after editNonlinearFit has put the address of its state into userData.
FitDialogState& stateOf(QplForm* form) { return *static_cast<FitDialogState*>(form->userData); }
bool checkedNonlinearFitDialog(QplForm* form, int16_t item) { return isFormItemChecked(form, item) != 0; }
int16_t flagNonlinearFitDialog(bool on) { return on ? 1 : 0; }
// The mode is read from the dialog's own copy of the options; the curve's options change only when
// the settings are stored.
bool builtin(const FitDialogState& s) { return (s.options & nf::builtinModel) != 0; }

// Quiets the item handler while the dialog writes its own items.
struct Quiet {
    // A counter rather than a flag, because these guards nest: showing a text inside a quiet
    // stretch must not end the quiet of the outer one.
    explicit Quiet(FitDialogState* s) : s(s) { ++s->quiet; }
    ~Quiet() { --s->quiet; }
    FitDialogState* s;
};

// The text of built-in model `number` (formula, "#", name, "#") and its
// parameter count; false past the list.
bool builtinModelText(int16_t number, std::string* text, int16_t* count) {
    // Zero parameters mark the end of the list just as a failed load does. *count is written only
    // on success.
    int16_t n = 0;
    if (!loadCountedString(number, &n, text) || n == 0) return false;
    *count = n;
    return true;
}

// "a+b*x#Line#" gives "Line". Without any "#" the whole text serves as the name, and without a
// second one everything after the first.
std::string builtinModelName(const std::string& text) {
    const size_t first = text.find('#');
    if (first == std::string::npos) return text;
    const size_t second = text.find('#', first + 1);
    return text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// settings.converged carries the number of the built-in model throughout this dialog. A number
// without a model enables all fields rather than none.
int16_t builtinParamCount(const FitDialogState& s) {
    std::string text;
    int16_t count = 0;
    return builtinModelText(s.settings.converged, &text, &count) ? count : analysis::kMaxFitParams;
}

// Only the display is cut; dialogModelText finds the full entry again from the cut form.
void showModelText(QplForm* form, const std::string& text) {
    Quiet quiet(&stateOf(form));
    if (text.size() > kShownTextLength)
        setFormItemText(form, ni::modelText, (text.substr(0, kShownTextLength) + "...").c_str());
    else
        setFormItemText(form, ni::modelText, text.c_str());
}

void showNonlinearFitDialogNumber(QplForm* form, int16_t item, double value) {
    Quiet quiet(&stateOf(form));
    setFormItemNumber(form, item, "%-.10g", value);
}

// values and steps are 1-based while the item tables start at 0. Fields past n show the neutral 1
// and 0.01, whatever the arrays hold there.
void showParamFields(QplForm* form, int n, const double* values, const double* steps) {
    for (int k = 1; k <= analysis::kMaxFitParams; ++k) {
        showNonlinearFitDialogNumber(form, ni::values[k - 1], k <= n ? values[k] : 1.0);
        showNonlinearFitDialogNumber(form, ni::steps[k - 1], k <= n ? steps[k] : 0.01);
    }
}

void enableParamFields(QplForm* form, int n) {
    for (int k = 1; k <= analysis::kMaxFitParams; ++k) {
        const int16_t on = flagNonlinearFitDialog(k <= n);
        enableFormItem(form, ni::values[k - 1], on);
        enableFormItem(form, ni::steps[k - 1], on);
        enableFormItem(form, kLetters[k - 1], on);
    }
}

// Resets the working copy along with the fields, so that numbers of the model left behind do not
// serve as start values of the next one.
void resetParamFields(QplForm* form, FitDialogState* s) {
    for (int k = 0; k <= analysis::kMaxFitParams; ++k) {
        s->settings.coefficients[k] = 1.0;
        s->settings.errors[k] = 0.01;
    }
    showParamFields(form, analysis::kMaxFitParams, s->settings.coefficients, s->settings.errors);
}

void clearLibraryList(QplForm* form) {
    Quiet quiet(&stateOf(form));
    clearListBox(&stateOf(form).libraryList);
}

// Rows are inserted in entry order, so a row number is also an index into the entries; selection
// and deletion rely on that.
void fillLibraryList(QplForm* form) {
    FitDialogState& s = stateOf(form);
    clearLibraryList(form);
    Quiet quiet(&s);
    for (size_t i = 0; i < s.library.entries.size(); ++i)
        insertListBoxItem(&s.libraryList, static_cast<int>(i), s.library.entries[i].c_str());
}

void selectLibraryEntry(QplForm* form, int32_t index) {
    FitDialogState& s = stateOf(form);
    Quiet quiet(&s);
    // An index outside the library, such as the -1 of a first run, selects nothing.
    if (index >= 0 && index < static_cast<int32_t>(s.library.entries.size()))
        selectListBoxItem(&s.libraryList, static_cast<int16_t>(index), 1);
}

// Appends the text to the library (once) and selects it.
void addLibraryEntry(QplForm* form, FitDialogState* s, const char* text) {
    if (isBlankText(text)) return;
    int32_t index = findLibraryEntry(s->library, text);
    // An entry already present is only selected and leaves changed alone, so it causes no write of
    // the file.
    if (index < 0) {
        s->library.entries.emplace_back(text);
        s->library.changed = true;
        fillLibraryList(form);
        index = static_cast<int32_t>(s->library.entries.size()) - 1;
    }
    selectLibraryEntry(form, index);
    gLibrarySelection = index;
}

void fillBuiltinList(QplForm* form) {
    FitDialogState& s = stateOf(form);
    Quiet quiet(&s);
    std::string text;
    int16_t count = 0;
    // Ends at the first number without a model. Row n - 1 holds model n, and builtinCount is left
    // at the last number found.
    for (int16_t n = 1; builtinModelText(n, &text, &count); ++n) {
        insertListBoxItem(&s.builtinList, n - 1, builtinModelName(text).c_str());
        s.builtinCount = n;
    }
}

int16_t selectedBuiltin(FitDialogState* s) {
    const int32_t i = getListBoxSelection(&s->builtinList);
    // Row 0 is model 1. Without a selection the number in the working copy stands.
    return static_cast<int16_t>(i >= 0 ? i + 1 : s->settings.converged);
}

// Switches the state to library mode and shows the selected entry, or an empty text without a
// selection. The preview is redrawn only when another entry than the one last shown is selected.
void selectLibraryModel(QplForm* form) {
    FitDialogState& s = stateOf(form);
    s.options &= ~nf::builtinModel;
    const int32_t index = getListBoxSelection(&s.libraryList);
    const bool changed = index != s.shownLibrary;
    s.shownLibrary = index;
    showModelText(form, index >= 0 ? s.library.entries[static_cast<size_t>(index)] : std::string());
    s.previewBlank = 0;
    s.previewFromFields = 0;
    if (!changed) return;
    // A new text gets a fresh start: its first formula error is to be shown again, and the preview
    // may report once more.
    s.textInvalid = 0;
    s.previewReported = 0;
    redrawFitPreview(&s);
}

void selectBuiltinModel(QplForm* form) {
    FitDialogState& s = stateOf(form);
    s.options |= nf::builtinModel;
    s.settings.converged = selectedBuiltin(&s);
    std::string text;
    int16_t count = 0;
    builtinModelText(s.settings.converged, &text, &count);
    // No library entry is on show now, so a later return to a selected entry counts as a change
    // and redraws the preview.
    s.shownLibrary = -1;
    showModelText(form, text);
    s.previewBlank = 0;
    s.previewFromFields = 0;
    s.previewReported = 0;
    s.textInvalid = 0;
    redrawFitPreview(&s);
}

// The x range items in the direction of the X axis.
RangeItems rangeItems(const FitDialogState& s) { return {s.xAxis, ni::rangeStart, ni::rangeEnd}; }

// Items 60 and 61 into the curve's range; false (after the alert, with
// the focus there) when one holds no value.
bool readRange(FitDialogState* s) {
    const RangeItems items = rangeItems(*s);
    // On an axis that runs backwards the fields stand in axis direction: with an axis from 10 to 0
    // and the fields 8 and 2, the range becomes 2 to 8. Both fields are read before the curve is
    // touched, so a bad second field leaves the old range.
    const bool back = items.axis && items.axis->minimum > items.axis->maximum;
    double values[2] = {};
    const int16_t item[2] = {items.first, items.second};
    for (int i = 0; i < 2; ++i) {
        if (readAxisItem(&s->form, item[i], items.axis, &values[i])) continue;
        alertMessage(ids::analysis::curveRangeNoValue);
        setFormFocus(&s->form, item[i]);
        return false;
    }
    fitRangeStart(s->curve) = back ? values[1] : values[0];
    fitRangeEnd(s->curve) = back ? values[0] : values[1];
    return true;
}

// Item 9 compiles and its stored values read; false (focus on item 9) when
// not. The formula error box shows once for a text, and for the preview
// button every time.
bool checkModelText(FitDialogState* s, int16_t item) {
    const std::string text = dialogModelText(s);
    if (text.empty()) return true;
    FormulaCodeHolder compiled;
    int16_t error = 0;
    if (!compileFormula(text.c_str(), &compiled.code, &error, 1)) {
        // textInvalid remembers that the error was shown; without it every further event would
        // bring up the same box while the text is still wrong.
        if (!s->textInvalid || item == ni::previewButton) showFormulaError(text.c_str(), compiled.code.pos, error);
        s->textInvalid = 1;
        setFormFocus(&s->form, ni::modelText);
        return false;
    }
    s->textInvalid = 0;
    double start = 0, end = 0, values[13] = {};
    int16_t count = 0;
    // The values themselves are dropped, as only their form is checked here. Both 1 (no stored
    // values) and 0 pass; for -1 the parser has already shown its message.
    if (parseStoredModelValues(text.c_str(), &start, &end, &count, values) >= 0) return true;
    setFormFocus(&s->form, ni::modelText);
    return false;
}

// The entry fields: their events are typing, which the dialog takes only
// when a button or OK reads them.
bool isEntryItem(int16_t item) {
    if (item == ni::modelText || item == ni::tolerance || item == ni::iterations || item == ni::rangeStart ||
        item == ni::rangeEnd)
        return true;
    for (int k = 0; k < analysis::kMaxFitParams; ++k)
        if (item == ni::values[k] || item == ni::steps[k]) return true;
    return false;
}

// These items do without the check before they run: choosing a mode or a list row replaces the
// text, cancel drops it, and OK compiles it itself in acceptModel.
bool skipsTextCheck(int16_t item) {
    for (int16_t i : {ni::modelText, ni::cancel, ni::preview, ni::ok, ni::fromLibrary, ni::builtin, ni::builtinList,
                      ni::libraryList})
        if (item == i) return true;
    return false;
}

void onPreviewButton(FitDialogState* s) {
    if (!s->forAllCurves) {
        if (builtin(*s)) {
            std::string text;
            int16_t count = 0;
            builtinModelText(s->settings.converged, &text, &count);
            // Puts the chosen model's own text back in case the field was edited, since built-in
            // mode goes by the number and not by the field.
            showModelText(&s->form, text);
        }
        // The preview needs its limits in rising order, whichever way the curve's range runs; an
        // empty range draws nothing.
        const double a = fitRangeStart(s->curve), b = fitRangeEnd(s->curve);
        s->previewStart = a < b ? a : b;
        s->previewEnd = a < b ? b : a;
        if (s->previewEnd - s->previewStart > 1e-300) {
            s->previewFromFields = 1;
            s->previewBlank = 0;
            if (!s->previewReported && !s->textInvalid) redrawFitPreview(s);
        }
    }
    // The button works as a push button, so its check mark is taken back after every press, also
    // when nothing was drawn. The other buttons below do the same.
    setFormItemChecked(&s->form, ni::previewButton, 0);
}

void onLibraryChosen(FitDialogState* s) {
    QplForm* form = &s->form;
    enableFormItem(form, ni::builtinList, 0);
    enableFormItem(form, ni::estimate, 0);
    for (int16_t i : {ni::libraryList, ni::deleteEntry, ni::addEntry}) enableFormItem(form, i, 1);
    if (checkedNonlinearFitDialog(form, ni::fromLibrary)) {
        // Must come before selectLibraryModel, which clears the bit that builtin() tests;
        // afterwards a change of mode could no longer be told from a repeated choice.
        if (builtin(*s)) resetParamFields(form, s);
        selectLibraryModel(form);
        return;
    }
    if (!builtin(*s)) resetParamFields(form, s);
    selectBuiltinModel(form);
}

// The mirror image of onLibraryChosen. Estimation is offered here, but only for a single curve, as
// it works on that curve's data.
void onBuiltinChosen(FitDialogState* s) {
    QplForm* form = &s->form;
    enableFormItem(form, ni::builtinList, 1);
    for (int16_t i : {ni::libraryList, ni::addEntry, ni::deleteEntry}) enableFormItem(form, i, 0);
    enableFormItem(form, ni::estimate, flagNonlinearFitDialog(!s->forAllCurves));
    if (checkedNonlinearFitDialog(form, ni::builtin)) {
        if (!builtin(*s)) resetParamFields(form, s);
        selectBuiltinModel(form);
        return;
    }
    if (builtin(*s)) resetParamFields(form, s);
    selectLibraryModel(form);
}

void onDeleteEntry(FitDialogState* s) {
    QplForm* form = &s->form;
    const int32_t index = getListBoxSelection(&s->libraryList);
    if (checkedNonlinearFitDialog(form, ni::fromLibrary) && index >= 0 &&
        askMessage(ids::table::deleteLibraryEntryAsk) == 1) {
        // The rows are cleared before the entry goes and filled anew after it, which keeps row
        // numbers and entry indices equal.
        clearLibraryList(form);
        s->library.entries.erase(s->library.entries.begin() + index);
        s->library.changed = true;
        fillLibraryList(form);
        // The selection moves to the entry before: deleting index 2 selects 1, deleting index 0
        // selects the new 0, and an emptied library gives -1.
        const int32_t before = index > 0 ? index - 1 : (s->library.entries.empty() ? -1 : 0);
        selectLibraryEntry(form, before);
        gLibrarySelection = before;
        s->shownLibrary = -2; // whatever shows now is shown anew
        selectLibraryModel(form);
    }
    setFormItemChecked(form, ni::deleteEntry, 0);
}

// OK: the model text compiles; it becomes the curve's model text and its
// parameters the parameter count.
bool acceptModel(FitDialogState* s) {
    std::string text;
    if (builtin(*s)) {
        int16_t count = 0;
        builtinModelText(s->settings.converged, &text, &count);
    } else {
        text = dialogModelText(s);
    }
    FormulaCodeHolder compiled;
    int16_t error = 0;
    if (!compileFormula(text.c_str(), &compiled.code, &error, 1)) {
        showFormulaError(text.c_str(), compiled.code.pos, error);
        s->textInvalid = 1;
        setFormFocus(&s->form, ni::modelText);
        return false;
    }
    // The count comes from the compiled formula, so it follows what the text really uses and not
    // the number of filled fields.
    s->settings.termCount = compiled.code.paramCount;
    if (s->curve->fit) s->settings.workWord = 0;
    setString(&s->curve->curveText, text.c_str());
    return true;
}

void onTakeOver(FitDialogState* s) {
    QplForm* form = &s->form;
    // workWord tells whether work1 holds values to take over; without them the button is switched
    // off and nothing is copied.
    enableFormItem(form, ni::takeOver, s->settings.workWord);
    if (s->settings.workWord) {
        // Reads the typed steps first, because showParamFields rewrites both columns and would
        // otherwise bring back older steps.
        readParamFields(form, s->settings.coefficients, s->settings.errors);
        showParamFields(form, analysis::kMaxFitParams, s->settings.work1, s->settings.errors);
    }
    setFormItemChecked(form, ni::takeOver, 0);
}

void onEstimate(FitDialogState* s) {
    QplForm* form = &s->form;
    if (!s->forAllCurves) {
        s->settings.converged = selectedBuiltin(s);
        std::string text;
        int16_t count = 0;
        builtinModelText(s->settings.converged, &text, &count);
        // The estimate works on the curve itself, so the curve needs the chosen model's text
        // before the call.
        setString(&s->curve->curveText, text.c_str());
        // The typed values go in first, so a failed estimate does not replace them with older ones
        // when the fields are shown again.
        readParamFields(form, s->settings.coefficients, s->settings.errors);
        estimateFromDialog(s->chart, s->curve, &s->settings);
        showParamFields(form, analysis::kMaxFitParams, s->settings.coefficients, s->settings.errors);
        showModelText(form, text);
    }
    setFormItemChecked(form, ni::estimate, 0);
}

// What every event ends with: the preview of a blank state, the estimate
// switch and the parameter fields.
void finishEvent(FitDialogState* s) {
    QplForm* form = &s->form;
    if (s->previewBlank) {
        s->previewReported = 0;
        redrawFitPreview(s);
    }
    enableFormItem(form, ni::estimateAlways, flagNonlinearFitDialog(builtin(*s)));
    int n = analysis::kMaxFitParams;
    // A built-in model enables only its own parameters, so one with two opens the fields 1 and 2.
    // With the constant estimate switched on there is nothing to type and all are closed. Library
    // formulas keep every field open.
    if (builtin(*s)) n = checkedNonlinearFitDialog(form, ni::estimateAlways) ? 0 : builtinParamCount(*s);
    enableParamFields(form, n);
}

// Carries out one item and hands its number back; only OK can answer -1, when its model text does
// not compile.
int16_t runItem(FitDialogState* s, int16_t item) {
    QplForm* form = &s->form;
    switch (item) {
        case ni::previewButton: onPreviewButton(s); break;
        case ni::fromLibrary: onLibraryChosen(s); break;
        case ni::builtin: onBuiltinChosen(s); break;
        case ni::libraryList:
            if (checkedNonlinearFitDialog(form, ni::fromLibrary)) {
                // The comparison must precede selectLibraryModel, which sets shownLibrary to the
                // new row. Choosing the same row again thus keeps the typed parameters.
                if (getListBoxSelection(&s->libraryList) != s->shownLibrary) resetParamFields(form, s);
                gLibrarySelection = getListBoxSelection(&s->libraryList);
                selectLibraryModel(form);
            }
            break;
        case ni::builtinList:
            if (checkedNonlinearFitDialog(form, ni::builtin)) {
                // The same order as for the library: selectBuiltinModel overwrites
                // settings.converged, which still holds the previous choice here.
                if (selectedBuiltin(s) != s->settings.converged) resetParamFields(form, s);
                selectBuiltinModel(form);
            }
            break;
        case ni::addEntry:
            if (checkedNonlinearFitDialog(form, ni::fromLibrary)) {
                addLibraryEntry(form, s, dialogModelText(s).c_str());
                selectLibraryModel(form);
            }
            setFormItemChecked(form, ni::addEntry, 0);
            break;
        case ni::deleteEntry: onDeleteEntry(s); break;
        case ni::ok:
            if (!acceptModel(s)) return -1;
            break;
        case ni::takeOver: onTakeOver(s); break;
        case ni::estimate: onEstimate(s); break;
        default: break;
    }
    return item;
}

// The handler of all item events. It ignores events the dialog causes itself and typing, then
// reads the range, checks the text, runs the item and refreshes the fields, in that order. A
// failing step answers -1 and the later ones do not run, so no item but cancel acts on an
// unreadable range.
int16_t onNonlinearFitItem(QplForm* form, int16_t item) {
    FitDialogState& s = stateOf(form);
    if (s.quiet || isEntryItem(item)) return item;
    enableFormItem(form, ni::previewButton, flagNonlinearFitDialog(!s.forAllCurves));
    enableFormItem(form, ni::estimate, flagNonlinearFitDialog(builtin(s) && !s.forAllCurves));
    if (item != ni::cancel && !readRange(&s)) return -1;
    if (!skipsTextCheck(item) && !checkModelText(&s, item)) return -1;
    const int16_t answer = runItem(&s, item);
    if (answer < 0) return -1;
    finishEvent(&s);
    return answer;
}

// The working copy: the curve's fit record, or the defaults.
void fillSettings(FitDialogState* s) {
    CurveFit& f = s->settings;
    if (s->curve->fit) {
        f = *s->curve->fit;
        return;
    }
    f = CurveFit{};
    for (int k = 0; k <= analysis::kMaxFitParams; ++k) {
        f.coefficients[k] = 1.0;
        f.errors[k] = 0.01;
    }
    f.tolerance = 0.001;
    f.model = kDefaultIterations;
    f.converged = gLastFormulaNo;
    f.workWord = 0;
}

void showRange(FitDialogState* s) {
    Quiet quiet(s);
    showRangeItems(&s->form, rangeItems(*s), s->curve);
}

void showCaption(FitDialogState* s) {
    const Chart* chart = s->chart;
    const ChartDataStore& store = chart->dataStore;
    const int32_t column = s->curve->yColumn;
    // Index 0 up to and including columns is valid, as the names have an element for column 0.
    const char* columnName =
        store.columnNames && column >= 0 && column <= store.columns ? store.columnNames[column] : nullptr;
    const int32_t number = s->forAllCurves ? 0 : 1;
    const char* name = nullptr;
    getCurveDisplayName(chart, &name, columnName, s->curve, number);
    setFormTitle(&s->form, makePanelCaption(ids::analysis::nonlinearFitTitle, name, number).c_str());
}

// Items of the model: the lists, item 9 and the parameter fields.
void showModel(FitDialogState* s) {
    QplForm* form = &s->form;
    fillLibraryList(form);
    selectLibraryEntry(form, gLibrarySelection);
    fillBuiltinList(form);
    // Needs fillBuiltinList first, which sets builtinCount. A number outside the list falls back
    // to model 1 before it is used as a row.
    if (s->settings.converged < 1 || s->settings.converged > s->builtinCount) s->settings.converged = 1;
    {
        Quiet quiet(s);
        selectListBoxItem(&s->builtinList, static_cast<int16_t>(s->settings.converged - 1), 1);
    }
    if (builtin(*s)) {
        std::string text;
        int16_t count = 0;
        builtinModelText(s->settings.converged, &text, &count);
        showParamFields(form, count, s->settings.coefficients, s->settings.errors);
        showModelText(form, text);
        return;
    }
    showParamFields(form, analysis::kMaxFitParams, s->settings.coefficients, s->settings.errors);
    showModelText(form, s->modelText);
    // A curve's own formula joins the library if it is not there yet. That marks the library as
    // changed, so it is written when the dialog ends, even after a cancel.
    if (!isBlankText(s->modelText.c_str())) addLibraryEntry(form, s, s->modelText.c_str());
    // Records the selected row as the one on show. dialogModelText needs it to recover a long
    // entry, and the first library event then does not count as a change, which would reset the
    // parameters.
    s->shownLibrary = getListBoxSelection(&s->libraryList);
}

void showOptions(FitDialogState* s) {
    QplForm* form = &s->form;
    Quiet quiet(s);
    setFormItemNumber(form, ni::tolerance, "%-.5g", s->settings.tolerance);
    // Only a curve with a fit record has an iteration limit of its own.
    setFormItemInt(form, ni::iterations, s->curve->fit ? s->settings.model : kDefaultIterations);
    const bool leastSquares = (s->options & nf::leastSquaresMerit) != 0;
    enableFormItem(form, ni::marquardt, flagNonlinearFitDialog(leastSquares));
    // Marquardt is open only to the least squares merit; with another merit simplex is checked
    // whatever the stored option says.
    setFormItemChecked(form, (s->options & nf::useSimplex) || !leastSquares ? ni::simplex : ni::marquardt, 1);
    setFormItemChecked(form, ni::repeat, flagNonlinearFitDialog(s->options & nf::repeatFit));
    setFormItemChecked(form, ni::estimateAlways, flagNonlinearFitDialog(s->options & nf::estimateStart));
    enableFormItem(form, ni::takeOver, s->settings.workWord ? 1 : 0);
    setFormItemChecked(form, builtin(*s) ? ni::builtin : ni::fromLibrary, 1);
}

// OK: the fields into the working copy and the copy into the curve. False
// when the curve's fit record cannot be made.
bool storeSettings(FitDialogState* s) {
    QplForm* form = &s->form;
    CurveFit& f = s->settings;
    // Must run while the form is still open. A field that holds no number leaves the element of
    // the working copy as it was.
    readParamFields(form, f.coefficients, f.errors);
    const double tolerance = getFormItemNumber(form, ni::tolerance);
    // The negated outcome of the comparison covers NaN too: anything not above 1e-12 becomes
    // 1e-12.
    f.tolerance = tolerance > kLeastTolerance ? tolerance : kLeastTolerance;
    f.model = getFormItemInt(form, ni::iterations);
    ChartCurve& c = *s->curve;
    if (!c.fit) {
        c.fit = static_cast<CurveFit*>(allocMem(sizeof(CurveFit)));
        if (!c.fit) {
            alertMessage(ids::graph::outOfMemory);
            return false;
        }
        // The new record is zeroed here and filled by the copy at the end; the curve owns it from
        // now on.
        std::memset(c.fit, 0, sizeof(CurveFit));
    }
    f.workWord = 0;
    gLibrarySelection = getListBoxSelection(&s->libraryList);
    // Starts from the curve's present options, so that bits this dialog does not handle survive.
    uint32_t o = c.options6;
    const bool simplex = checkedNonlinearFitDialog(form, ni::simplex) || !(o & nf::leastSquaresMerit);
    o = simplex ? (o | nf::useSimplex) : (o & ~nf::useSimplex);
    o = checkedNonlinearFitDialog(form, ni::repeat) ? (o | nf::repeatFit) : (o & ~nf::repeatFit);
    const bool isBuiltin = builtin(*s);
    o = isBuiltin ? (o | nf::builtinModel) : (o & ~nf::builtinModel);
    if (isBuiltin) {
        std::string text;
        int16_t count = 0;
        builtinModelText(f.converged, &text, &count);
        setString(&c.curveText, text.c_str());
        // Changed for built-in models only; in library mode the stored switch stays as it was.
        o = checkedNonlinearFitDialog(form, ni::estimateAlways) ? (o | nf::estimateStart) : (o & ~nf::estimateStart);
    }
    // Only the built-in models 1 to 3 under Marquardt do without the formula text: model 2 clears
    // modelFromText, while model 4, simplex or a library formula sets it.
    const bool analytic = !simplex && isBuiltin && f.converged <= 3;
    o = analytic ? (o & ~nf::modelFromText) : (o | nf::modelFromText);
    c.options6 = o;
    *c.fit = f;
    c.hasFit = 1;
    return true;
}

// What a dialog that did not store leaves: the curve's range and model
// text as they were.
struct CurveKeep {
    double start, end;
    std::string text;
    bool hadText;
};

// Undoes what readRange, acceptModel and onEstimate wrote into the curve while the dialog ran.
// hadText keeps a curve without a text apart from one with an empty text, so the former gets its
// null pointer back.
void putBack(ChartCurve* c, const CurveKeep& keep) {
    fitRangeStart(c) = keep.start;
    fitRangeEnd(c) = keep.end;
    if (keep.hadText)
        setString(&c->curveText, keep.text.c_str());
    else {
        freeMem(c->curveText);
        c->curveText = nullptr;
    }
}

} // namespace

// Returns the text the field stands for. A library entry of 300 characters shows as 251 and three
// dots; while the field still holds exactly that, the full entry is returned. Once edited, the
// field's own text counts.
std::string dialogModelText(FitDialogState* s) {
    std::vector<char> buffer(static_cast<size_t>(getFormItemTextLength(&s->form, ni::modelText)) + 2, '\0');
    getFormItemText(&s->form, ni::modelText, buffer.data(), static_cast<int>(buffer.size()));
    std::string text = buffer.data();
    const int32_t shown = s->shownLibrary;
    if (!builtin(*s) && shown >= 0 && shown < static_cast<int32_t>(s->library.entries.size())) {
        const std::string& entry = s->library.entries[static_cast<size_t>(shown)];
        if (entry.size() > kShownTextLength && text == entry.substr(0, kShownTextLength) + "...") return entry;
    }
    return text;
}

// Fills elements 1 to kMaxFitParams and leaves element 0 alone. Blank, malformed or infinite
// entries are skipped without a message, so what the caller passed in stands as their value.
void readParamFields(QplForm* form, double* values, double* steps) {
    for (int k = 1; k <= analysis::kMaxFitParams; ++k) {
        char text[80] = "";
        double v = 0;
        getFormItemText(form, ni::values[k - 1], text, sizeof text);
        if (isNumberText(text) && parseNumber(text, &v) && std::isfinite(v)) values[k] = v;
        getFormItemText(form, ni::steps[k - 1], text, sizeof text);
        if (isNumberText(text) && parseNumber(text, &v) && std::isfinite(v)) steps[k] = v;
    }
}

// Answers 0 without trying when the curve's option is off, else the result of the estimate, where
// 1 is success.
int16_t estimateFromDialog(Chart* chart, ChartCurve* curve, CurveFit* settings) {
    if (!(curve->options & 0x80000)) return 0; // the curve's nonlinearFit option
    const int16_t r =
        analysis::estimateStartValues(chart, curve, settings->converged, settings->coefficients, settings->errors);
    if (r != 1) debugMessage("Could not estimate parameters for formula with this dataset!");
    return r;
}

// Answers 1 when the settings were stored, 0 when the dialog was cancelled and -1 when it could
// not be shown or the record could not be made.
int16_t editNonlinearFit(Chart* chart, ChartCurve* curve, ChartAxis* xAxis, int16_t forAllCurves) {
    if (!chart || !curve) return -1;
    FitDialogState s;
    s.chart = chart;
    s.curve = curve;
    s.xAxis = xAxis;
    s.forAllCurves = forAllCurves;
    s.options = curve->options6;
    s.modelText = curve->curveText ? curve->curveText : "";
    // Taken before the form opens, because the item handler writes the range into the curve at its
    // first call.
    const CurveKeep keep{fitRangeStart(curve), fitRangeEnd(curve), s.modelText, curve->curveText != nullptr};
    setPointer(pointershape::wait);
    readProgramModelLibrary(&s.library);
    restorePointer();
    if (!openForm(&s.form, "RSCNONL", 1, onNonlinearFitItem, kNonlinearFitDialogFormFlags)) return -1;
    s.form.userData = &s;
    s.form.helpId = kNonlinearFitDialogHelpPanel;
    if (!attachListBox(&s.builtinList, &s.form, ni::builtinList) ||
        !attachListBox(&s.libraryList, &s.form, ni::libraryList)) {
        closeForm(&s.form);
        return -1;
    }
    fillSettings(&s);
    // Library mode starts with a blank preview, built-in mode does not.
    s.previewBlank = flagNonlinearFitDialog(!builtin(s));
    {
        Quiet quiet(&s);
        for (int16_t item : {ni::rangeStart, ni::rangeEnd}) setFormItemLimit(&s.form, item, kRangeLimit);
        setFormItemLimit(&s.form, ni::modelText, kModelTextLimit);
    }
    showRange(&s);
    showCaption(&s);
    showModel(&s);
    showOptions(&s);
    setFormItemCallbacks(&s.form, ni::preview, drawFitPreview, nullptr, &s);
    // Called once by hand so that the switches, lists and parameter fields match the mode before
    // the user acts.
    onNonlinearFitItem(&s.form, builtin(s) ? ni::builtin : ni::fromLibrary);
    redrawFitPreview(&s);
    const bool ok = runForm(&s.form, ni::modelText) == ni::ok;
    setPointer(pointershape::wait);
    // The library is saved whatever ended the dialog, as adding and deleting entries does not
    // depend on OK.
    writeProgramModelLibrary(s.library);
    restorePointer();
    gLastFormulaNo = s.settings.converged;
    int16_t result = 0;
    if (ok) result = storeSettings(&s) ? 1 : -1;
    // Covers a failed store as well as a cancel, since in both cases the curve must keep its old
    // range and text.
    if (result != 1) putBack(curve, keep);
    closeForm(&s.form);
    return result;
}
