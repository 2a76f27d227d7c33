// The fill series command and its dialog: month names or a number series.
#include <memory>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"
#include "table/tablecommands.h"
#include "table/tabledocument.h"
#include "table/window/dialogentries.h"
#include "table/window/tablecommanddialogs.h"

namespace {

namespace fillitem {
constexpr int16_t months = 2;
constexpr int16_t numbers = 3;
constexpr int16_t start = 5;
constexpr int16_t end = 6;
constexpr int16_t step = 7;
constexpr int16_t decimals = 8;
constexpr int16_t ok = 13;
constexpr int16_t decimalPoint = 16;
} // namespace fillitem

// The items of the number series, enabled only while it is chosen.
constexpr int16_t kNumberItems[] = {
    9, 10, 11, 12, fillitem::start, fillitem::end, fillitem::step, fillitem::decimalPoint, fillitem::decimals, -1};

constexpr int kFillTemplate = 7;
constexpr int16_t kFillHelp = 21204;
constexpr int16_t kFillSeriesFormFlags = 5; // titled, centred

// What OK read from the number items.
struct FillEdit {
    QplForm form{};
    // Filled by checkNumberItems when OK is pressed and copied to the remembered settings after
    // the form ends; meaningful only when the number series was chosen.
    double start = 0.0, end = 0.0, step = 0.0;
    int32_t decimals = 0;
};

// Checks the number items when OK is pressed: numbers, whole decimals (more
// than 20 count as 20), and a series that fits into a table.
int16_t checkNumberItems(FillEdit* e) {
    QplForm* form = &e->form;
    // The two arrays run in parallel: item k is read into value k. The first entry that is not a
    // number gets the alert and the focus, and the later ones are not looked at.
    const int16_t numberItems[] = {fillitem::start, fillitem::end, fillitem::step};
    double* values[] = {&e->start, &e->end, &e->step};
    for (int k = 0; k < 3; ++k)
        if (!readEntryNumber(form, numberItems[k], values[k]))
            return refuseEntry(form, numberItems[k], ids::table::seriesNotNumbers);
    if (!readEntryCount(form, fillitem::decimals, kMaxReformatDecimals, &e->decimals))
        return refuseEntry(form, fillitem::decimals, ids::table::decimalsNotNumber);
    // Needs all three numbers, so it comes after the loop. A negative count marks a series that is
    // refused as too large, and the focus goes to the step.
    if (countSeriesValues(e->start, e->end, e->step) < 0)
        return refuseEntry(form, fillitem::step, ids::table::tableTooLarge);
    return fillitem::ok;
}

// Each call brings the number items in line with the chosen kind. OK is checked only for a number
// series; with month names it passes at once, so bad text left in the disabled entries does not
// block it.
int16_t fillCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<FillEdit*>(form->userData);
    const bool numbers = isFormItemChecked(form, fillitem::numbers) != 0;
    enableFormItems(form, kNumberItems, numbers ? 1 : 0);
    if (item == fillitem::ok && numbers) return checkNumberItems(e);
    return item;
}

// The dialog on the remembered choices, which OK stores; 1 for OK, else 0.
int16_t editFillSeriesOptions() {
    auto e = std::make_unique<FillEdit>();
    e->form.userData = e.get();
    if (!openForm(&e->form, "RSCPANEL", kFillTemplate, fillCallback, kFillSeriesFormFlags)) return 0;
    e->form.helpId = kFillHelp;
    // A reference, not a copy: it names the same settings that OK overwrites below.
    const TableCommandSettings& s = tableCommandSettings;
    setFormItemChecked(&e->form, s.fillNumbers ? fillitem::numbers : fillitem::months, 1);
    setFormItemNumber(&e->form, fillitem::start, "%g", s.fillStart);
    setFormItemNumber(&e->form, fillitem::end, "%g", s.fillEnd);
    setFormItemNumber(&e->form, fillitem::step, "%g", s.fillStep);
    setFormItemInt(&e->form, fillitem::decimals, s.fillDecimals);
    setFormItemChecked(&e->form, fillitem::decimalPoint, s.fillDecimalPoint ? 1 : 0);
    // Sets the enabled state for the remembered kind before the form runs; from then on
    // fillCallback keeps it up to date.
    enableFormItems(&e->form, kNumberItems, s.fillNumbers ? 1 : 0);
    const int16_t result = runForm(&e->form, s.fillNumbers ? fillitem::start : fillitem::months);
    if (result == fillitem::ok) {
        TableCommandSettings& stored = tableCommandSettings;
        stored.fillNumbers = isFormItemChecked(&e->form, fillitem::numbers) ? 1 : 0;
        // With month names chosen the callback accepts OK without reading the entries, so the
        // values in FillEdit may be unset. The remembered series is therefore left alone and is
        // offered again next time.
        if (stored.fillNumbers) {
            stored.fillStart = e->start;
            stored.fillEnd = e->end;
            stored.fillStep = e->step;
            // The narrowing loses nothing, because readEntryCount has already cut the value to
            // kMaxReformatDecimals.
            stored.fillDecimals = static_cast<int16_t>(e->decimals);
            // The check boxes are read from the form itself, so this has to happen before
            // closeForm.
            stored.fillDecimalPoint = isFormItemChecked(&e->form, fillitem::decimalPoint) ? 1 : 0;
        }
    }
    closeForm(&e->form);
    return result == fillitem::ok ? 1 : 0;
}

} // namespace

// Runs the dialog first and then fills the table from the remembered settings, which OK has just
// updated. Cancelling, or a dialog that does not open, returns 0 before the document is touched.
int16_t fillSeries(TableDocument* doc) {
    if (!editFillSeriesOptions()) return 0;
    const TableCommandSettings& s = tableCommandSettings;
    return fillSeriesWith(doc, s.fillNumbers, s.fillStart, s.fillEnd, s.fillStep, s.fillDecimals, s.fillDecimalPoint);
}
