// The go to cell dialog ("RSCTABLE" 7) and its command.
#include "table/window/gotocell.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "platform/win/controls.h"
#include "platform/win/queue.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/window/celledit.h"
#include "table/window/dialogentries.h"
#include "table/window/tableview.h"

int16_t goToCellChoice = gotochoice::cellByNumber;

namespace {

namespace gotoitem {
constexpr int16_t ok = 2;
constexpr int16_t column = 5, line = 6, columnLabel = 7, lineLabel = 8;
constexpr int16_t firstChoice = 9; // the radio of choice 1; choice n is item 8 + n
constexpr int16_t byNumber = 13;
} // namespace gotoitem

constexpr int kGoToTemplate = 7;
constexpr int16_t kGoToHelp = 11117;
constexpr int16_t kGotoCellFormFlags = 5; // titled, centred

struct GoToEdit {
    QplForm form{};
    double column = 0.0, line = 0.0; // read when OK is pressed
};

// The column and line take input only while the cell is chosen by number.
// An entry shown disabled was made read-only: enabled again, it takes
// typing again.
void enableNumberEntries(QplForm* form) {
    const int16_t on = isFormItemChecked(form, gotoitem::byNumber) ? 1 : 0;
    for (int16_t item : {gotoitem::column, gotoitem::line, gotoitem::columnLabel, gotoitem::lineLabel})
        enableFormItem(form, item, on);
    for (int16_t item : {gotoitem::column, gotoitem::line})
        if (win::Hwnd h = formItemWindow(form, item)) win::sendMessage(h, win::em::setReadOnly, on ? 0 : 1, 0);
}

// OK with a column or line that is not a number is refused; the form stays.
int16_t goToCallback(QplForm* form, int16_t item) {
    enableNumberEntries(form);
    if (item != gotoitem::ok || !isFormItemChecked(form, gotoitem::byNumber)) return item;
    auto* e = static_cast<GoToEdit*>(form->userData);
    if (!readEntryNumber(form, gotoitem::column, &e->column))
        return refuseEntry(form, gotoitem::column, ids::table::goToNotANumber);
    if (!readEntryNumber(form, gotoitem::line, &e->line))
        return refuseEntry(form, gotoitem::line, ids::table::goToNotANumber);
    return item;
}

int16_t checkedChoice(QplForm* form) {
    for (int16_t choice = gotochoice::anchor; choice <= gotochoice::cellByNumber; ++choice)
        if (isFormItemChecked(form, static_cast<int16_t>(gotoitem::firstChoice + choice - 1))) return choice;
    return gotochoice::cellByNumber;
}

// A typed index cut to 0 .. last; below 1 it is 0, fractions are cut.
int32_t clampIndex(double value, int32_t last) {
    if (!(value >= 1.0)) return 0;
    return value >= static_cast<double>(last) ? last : static_cast<int32_t>(std::floor(value));
}

} // namespace

int16_t goToCell(QplWindow* window) {
    TableDocument* doc = tableDocumentOf(window);
    if (!doc) return 0;
    auto e = std::make_unique<GoToEdit>();
    e->form.userData = e.get();
    if (!openForm(&e->form, "RSCTABLE", kGoToTemplate, goToCallback, kGotoCellFormFlags)) return 0;
    QplForm* form = &e->form;
    form->helpId = kGoToHelp;
    const int16_t remembered = std::clamp(goToCellChoice, gotochoice::anchor, gotochoice::cellByNumber);
    setFormItemChecked(form, static_cast<int16_t>(gotoitem::firstChoice + remembered - 1), 1);
    setFormItemInt(form, gotoitem::column, doc->selColumn1);
    setFormItemInt(form, gotoitem::line, doc->selLine1);
    enableNumberEntries(form);
    const int16_t result = runForm(form, gotoitem::column);
    const int16_t choice = checkedChoice(form);
    closeForm(form);
    if (result != gotoitem::ok) return 0;
    goToCellChoice = choice;
    double line = 0.0, column = 0.0;
    switch (choice) {
        case gotochoice::anchor:
            line = doc->selLine1;
            column = doc->selColumn1;
            break;
        case gotochoice::otherCorner:
            line = doc->selLine2;
            column = doc->selColumn2;
            break;
        case gotochoice::firstCell: break;
        case gotochoice::lastCell:
            line = doc->lineCount - 1;
            column = doc->columnCount - 1;
            break;
        default:
            line = e->line;
            column = e->column;
            break;
    }
    const int32_t l = clampIndex(line, std::max(doc->lineCount - 1, 0));
    const int32_t c = clampIndex(column, std::max(doc->columnCount - 1, 0));
    selectCells(window, l, c, l, c, 1, 1);
    scrollCellIntoView(window, l, c);
    startCellEdit(window, l, c, 0);
    return 1;
}
