// The paragraph format dialog: spacing, indents, alignment and tab stops.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/base/alert.h"
#include "framework/base/national.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/listcontrol.h"
#include "resources/stringids.h"
#include "text/textformat.h"
#include "text/textformatdialog.h"

namespace {

// Lets the user edit the paragraph part of a TextFormat, and supplies the operations on its table
// of tab stops. editTabStops copies the stops into a working table, fills the form and runs it;
// the callback changes only that table and redraws the list after each change. The format itself
// is written only when the form ends with ok. The table is kept packed, and the first stop with
// position 0 ends it, a rule that the list, the row operations and the final count all rely on.
constexpr const char* kTextResource = "RSCTEXT";
constexpr int16_t kParagraphDialogFormFlags = 5;
// Indexed by the stop's kind, so the letters must stay in the order of the names in fillKinds:
// left, right, centred, decimal.
constexpr char kKindLetters[4] = {'l', 'r', 'm', 'd'};

// Working state of one dialog run, reached by the callback through form.userData. It has to
// outlive the form, which points back into it.
struct ParagraphEdit {
    QplForm form{};
    ControlBlock stopControl{};
    ListBoxBlock kindBox{};
    TabStop stops[kMaxTabStops]{};
};

// Fields show thousandths of the stored unit: 1.25 in the field becomes 1250. Rounding rather than
// truncating keeps a product such as 1249.9999 from losing a unit.
int32_t readMeasure(QplForm* form, int16_t item) {
    return static_cast<int32_t>(std::lround(getFormItemNumber(form, item) * 1000.0));
}

void showMeasure(QplForm* form, int16_t item, int32_t value) { setFormItemNumber(form, item, "%.4g", value / 1000.0); }

uint8_t decimalCharOf(QplForm* form) {
    char text[4] = "";
    getFormItemText(form, paraitem::decimalChar, text, sizeof text);
    return static_cast<uint8_t>(text[0]);
}

// A selection outside the four kinds counts as kind 0, the left tab, so the result can be stored
// in a stop as it is.
uint8_t selectedKind(ParagraphEdit* e) {
    const int32_t kind = getListBoxSelection(&e->kindBox);
    return static_cast<uint8_t>(kind >= 0 && kind < 4 ? kind : 0);
}

// Falls back to row 0, so the result is a valid index into stops even when the list gives no
// usable row.
int16_t selectedRow(ParagraphEdit* e) {
    const int32_t row = getListControlSelection(&e->stopControl);
    return static_cast<int16_t>(row >= 0 && row < kMaxTabStops ? row : 0);
}

// The list shows one row per stop up to the first empty one.
bool showStops(ParagraphEdit* e, int16_t select) {
    clearListControl(&e->stopControl);
    enableListUpdate(&e->stopControl, 0);
    bool ok = true;
    for (int16_t row = 0; row < kMaxTabStops && e->stops[row].position != 0; ++row) {
        char text[32];
        const TabStop& stop = e->stops[row];
        // The mask keeps the index inside the four letters whatever the stop holds. Kind 1 at
        // position 2500 gives the letter r and 2.5.
        std::snprintf(text, sizeof text, "%c %4g ", kKindLetters[stop.kind & 3], stop.position / 1000.0);
        if (!insertListControlItem(&e->stopControl, row, text)) {
            // Leaves the loop rather than the function, because list updating must be switched on
            // again below.
            ok = false;
            break;
        }
    }
    enableListUpdate(&e->stopControl, 1);
    // The wanted row may be gone: after the last of three stops is removed, row 2 is asked for but
    // two items remain, so row 1 is selected.
    if (countListControlItems(&e->stopControl) > 0)
        selectListControlItem(
            &e->stopControl,
            static_cast<int16_t>(std::min<int32_t>(select, countListControlItems(&e->stopControl) - 1)), 1);
    return ok;
}

void onStopSelected(ParagraphEdit* e) {
    const int16_t row = selectedRow(e);
    // With the first row empty there are no stops at all, and the fields keep what the user typed.
    if (e->stops[0].position == 0) return;
    const TabStop& stop = e->stops[row];
    selectListBoxItem(&e->kindBox, stop.kind, 1);
    showMeasure(&e->form, paraitem::position, stop.position);
    const char text[2] = {static_cast<char>(stop.decimalChar), '\0'};
    setFormItemText(&e->form, paraitem::decimalChar, text);
}

// Items handled here answer -1 and the others answer their own number; editTabStops compares the
// result of runForm with paraitem::ok.
int16_t paragraphCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<ParagraphEdit*>(form->userData);
    switch (item) {
        case paraitem::stops: onStopSelected(e); return -1;
        case paraitem::insert: {
            const int32_t position = readMeasure(form, paraitem::position);
            // Position 0 marks the end of the table, so a stop there would hide those after it.
            if (position == 0) return -1;
            showStops(e, insertTabStopRow(e->stops, position, selectedKind(e), decimalCharOf(form)));
            return -1;
        }
        case paraitem::remove: {
            const int16_t row = selectedRow(e);
            deleteTabStopRow(e->stops, row, decimalCharOf(form));
            // Later stops have moved up by one, so the same row now selects the stop that followed
            // the removed one.
            showStops(e, row);
            return -1;
        }
        case paraitem::distribute: {
            const int16_t row = selectedRow(e);
            // Here the position field is the distance between stops, not the place of one. A
            // distance of 0 leaves every row empty and so clears the list.
            distributeTabStops(e->stops, readMeasure(form, paraitem::position), selectedKind(e), decimalCharOf(form));
            showStops(e, row);
            return -1;
        }
        default: return item;
    }
}

bool fillKinds(ParagraphEdit* e) {
    using namespace ids::framework;
    const StringId kinds[4] = {tabLeft, tabRight, tabCentred, tabDecimal};
    for (int i = 0; i < 4; ++i)
        if (!insertListBoxItem(&e->kindBox, i, getResString(kinds[i]))) return false;
    selectListBoxItem(&e->kindBox, e->stops[0].kind & 3, 1);
    return true;
}

} // namespace

// Keeps the stops in ascending order by inserting before the first empty or greater position, and
// returns the row used. With stops at 1000 and 3000, 2000 goes into row 1 and 3000 moves to row 2.
// An equal position goes after the existing one. In a full table the last stop gives way to the
// new one.
int16_t insertTabStopRow(TabStop stops[16], int32_t position, uint8_t kind, uint8_t decimalChar) {
    int16_t row = kMaxTabStops - 1;
    for (int16_t r = 0; r < kMaxTabStops; ++r) {
        if (stops[r].position == 0 || stops[r].position > position) {
            row = r;
            break;
        }
    }
    // Runs from the end downwards so that each row is copied before it is overwritten.
    for (int16_t r = kMaxTabStops - 1; r > row; --r) stops[r] = stops[r - 1];
    stops[row] = {position, kind, decimalChar};
    return row;
}

// Closes the gap by moving later rows up, which keeps the table packed; the freed last row gets
// position 0. A row outside the table is ignored.
void deleteTabStopRow(TabStop stops[16], int16_t row, uint8_t decimalChar) {
    if (row < 0 || row >= kMaxTabStops) return;
    for (int16_t r = row; r < kMaxTabStops - 1; ++r) stops[r] = stops[r + 1];
    stops[kMaxTabStops - 1] = {0, 0, decimalChar};
}

// Replaces the whole table: a step of 1250 gives 1250, 2500, 3750 and so on to the last row.
void distributeTabStops(TabStop stops[16], int32_t step, uint8_t kind, uint8_t decimalChar) {
    for (int16_t r = 0; r < kMaxTabStops; ++r) stops[r] = {step * (r + 1), kind, decimalChar};
}

// Returns 1 after ok, with the format updated, and 0 after any other ending or a failure, with the
// format untouched.
int16_t editTabStops(TextFormat* format) {
    auto e = std::make_unique<ParagraphEdit>();
    e->form.userData = e.get();
    // Rows beyond tabCount are emptied whatever the format holds there, since the dialog finds the
    // end by position 0 and not by a count.
    for (int i = 0; i < kMaxTabStops; ++i) e->stops[i] = i < format->tabCount ? format->tabs[i] : TabStop{};
    if (!openForm(&e->form, kTextResource, 1, paragraphCallback, kParagraphDialogFormFlags)) return 0;
    e->form.helpId = static_cast<int16_t>(getLibraryHelpId(libhelp::kParagraphFormat));
    showMeasure(&e->form, paraitem::spaceBefore, format->spaceBefore);
    showMeasure(&e->form, paraitem::spaceAfter, format->spaceAfter);
    showMeasure(&e->form, paraitem::lineSpacing, format->lineSpacing);
    showMeasure(&e->form, paraitem::firstIndent, format->firstIndent);
    showMeasure(&e->form, paraitem::leftIndent, format->leftIndent);
    showMeasure(&e->form, paraitem::rightIndent, format->rightIndent);
    showMeasure(&e->form, paraitem::position, e->stops[0].position);
    char decimal[4] = ".";
    getNationalSetting(national::decimalSeparator, decimal);
    setFormItemLimit(&e->form, paraitem::decimalChar, 1);
    setFormItemText(&e->form, paraitem::decimalChar, decimal);
    setFormItemChecked(&e->form, paraitem::left, (format->alignment & kAlignLeft) ? 1 : 0);
    setFormItemChecked(&e->form, paraitem::centred, (format->alignment & kAlignCentre) ? 1 : 0);
    setFormItemChecked(&e->form, paraitem::right, (format->alignment & kAlignRight) ? 1 : 0);
    setFormItemChecked(&e->form, paraitem::justified, (format->alignment & kAlignJustify) ? 1 : 0);
    // Both controls must be attached before showStops and fillKinds put rows into them.
    attachListControl(&e->stopControl, &e->form, paraitem::stops);
    attachListBox(&e->kindBox, &e->form, paraitem::kinds);
    if (!showStops(e.get(), 0) || !fillKinds(e.get())) {
        alertMessage(ids::framework::systemFailed);
        closeForm(&e->form);
        return 0;
    }
    const int16_t result = runForm(&e->form, paraitem::spaceBefore);
    if (result == paraitem::ok) {
        format->spaceBefore = readMeasure(&e->form, paraitem::spaceBefore);
        format->spaceAfter = readMeasure(&e->form, paraitem::spaceAfter);
        format->lineSpacing = readMeasure(&e->form, paraitem::lineSpacing);
        format->firstIndent = readMeasure(&e->form, paraitem::firstIndent);
        format->leftIndent = readMeasure(&e->form, paraitem::leftIndent);
        format->rightIndent = readMeasure(&e->form, paraitem::rightIndent);
        const int16_t radios[4] = {paraitem::left, paraitem::centred, paraitem::right, paraitem::justified};
        const int16_t bits[4] = {kAlignLeft, kAlignCentre, kAlignRight, kAlignJustify};
        format->alignment = 0;
        // The first checked button in this order decides, so alignment ends up with one bit, or 0
        // when none is checked.
        for (int i = 0; i < 4; ++i)
            if (isFormItemChecked(&e->form, radios[i])) {
                format->alignment = bits[i];
                break;
            }
        int16_t count = 0;
        while (count < kMaxTabStops && e->stops[count].position != 0) ++count;
        // Unused entries are reset too, so no old stops stay behind tabCount.
        for (int i = 0; i < kMaxTabStops; ++i) format->tabs[i] = i < count ? e->stops[i] : TabStop{};
        format->tabCount = count;
    }
    // Reached after ok and cancel alike; the lists are emptied while their form is still open.
    clearListControl(&e->stopControl);
    clearListBox(&e->kindBox);
    closeForm(&e->form);
    return result == paraitem::ok ? 1 : 0;
}
