// The page format dialog: paper, unit and orientation, with the page size
// shown in the chosen unit.
#include <cstdio>

#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "resources/stringids.h"

namespace {

namespace formitem {
// Runs the page format dialog on a working copy of the caller's values. pageFormatDialog fills a
// PageFormatEdit, opens the form and fills the lists; pageFormatCallback then changes the copy as
// the user picks items, and showPageSize shows the resulting page in the chosen unit. The copy
// goes back to the caller only when OK ends the dialog. Row numbers in both lists are the format
// and unit indexes themselves.
constexpr int16_t paper = 3;
constexpr int16_t width = 4;
constexpr int16_t height = 6;
constexpr int16_t unitName = 7;
constexpr int16_t unit = 9;
constexpr int16_t portrait = 11;
constexpr int16_t landscape = 12;
constexpr int16_t ok = 13;
} // namespace formitem

constexpr int16_t kPageFormatHelp = 21301;
constexpr int16_t kPageFormatFormFlags = 5; // titled, centred

// The form's userData points back at this object, so it must stay in place for as long as the form
// is open.
struct PageFormatEdit {
    QplForm form{};
    ListBoxBlock papers{};
    ListBoxBlock units{};
    int16_t orientation;
    int16_t unit;
    int16_t paperFormat;
};

void showPageSize(PageFormatEdit* e) {
    int32_t w = 0, h = 0;
    // A format outside the table leaves the fields as they were.
    if (!getPaperSizeUnits(e->orientation, e->paperFormat, &w, &h)) return;
    char name[16] = "";
    char text[32];
    std::snprintf(text, sizeof text, "%7.2f", docUnitsToUnit(e->unit, w, name));
    setFormItemText(&e->form, formitem::width, text);
    std::snprintf(text, sizeof text, "%7.2f", docUnitsToUnit(e->unit, h, name));
    setFormItemText(&e->form, formitem::height, text);
    // Set last, because `name` is handed to the conversions above and shown as they leave it.
    setFormItemText(&e->form, formitem::unitName, name);
}

int16_t pageFormatCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<PageFormatEdit*>(form->userData);
    switch (item) {
        case formitem::paper: {
            const int32_t chosen = getListBoxSelection(&e->papers);
            // A negative selection means no row is chosen, and the previous format stays.
            if (chosen >= 0) e->paperFormat = static_cast<int16_t>(chosen);
            break;
        }
        case formitem::unit: {
            const int32_t chosen = getListBoxSelection(&e->units);
            if (chosen >= 0) e->unit = static_cast<int16_t>(chosen);
            break;
        }
        case formitem::portrait: e->orientation = 1; break;
        case formitem::landscape: e->orientation = 0; break;
        // Items without an effect on the page, OK among them, go back unchanged; handled ones
        // return -1.
        default: return item;
    }
    showPageSize(e);
    return -1;
}

bool fillLists(PageFormatEdit* e) {
    char name[32];
    for (int16_t i = 0; i < kPaperFormats; ++i) {
        // Stops at the first failure; the caller then clears whatever the lists already hold.
        if (!getPaperName(i, name) || !insertListBoxItem(&e->papers, i, name)) return false;
    }
    for (int16_t i = 0; i < kMeasureUnits; ++i) {
        const char* text = findResString(StringId(ids::graph::firstUnitName + i));
        if (!text) text = getMeasureUnit(i).name;
        if (!insertListBoxItem(&e->units, i, text)) return false;
    }
    // Selecting must wait until the rows have been inserted.
    selectListBoxItem(&e->papers, e->paperFormat, 1);
    selectListBoxItem(&e->units, e->unit, 1);
    return true;
}

} // namespace

int16_t pageFormatDialog(int16_t* orientation, int16_t* unit, int16_t* paperFormat) {
    PageFormatEdit e{};
    e.orientation = *orientation;
    e.unit = *unit;
    e.paperFormat = *paperFormat;
    // Set before openForm, since the callback dereferences userData without a check.
    e.form.userData = &e;
    if (!openForm(&e.form, "RSCFORM", 0, pageFormatCallback, kPageFormatFormFlags)) return 0;
    e.form.helpId = kPageFormatHelp;
    setFormItemChecked(&e.form, formitem::landscape, e.orientation == 0 ? 1 : 0);
    setFormItemChecked(&e.form, formitem::portrait, e.orientation == 1 ? 1 : 0);
    // Width and height only display the result; the page size follows from format and orientation.
    enableFormItem(&e.form, formitem::width, 0);
    enableFormItem(&e.form, formitem::height, 0);
    attachListBox(&e.papers, &e.form, formitem::paper);
    attachListBox(&e.units, &e.form, formitem::unit);
    if (!fillLists(&e)) {
        showMessage(ids::graph::outOfMemory, 1);
        clearListBox(&e.papers);
        clearListBox(&e.units);
        closeForm(&e.form);
        return 0;
    }
    showPageSize(&e);
    const int16_t result = runForm(&e.form, formitem::paper);
    // The lists are cleared before the form they are attached to is closed, as on the failure path
    // above.
    clearListBox(&e.papers);
    clearListBox(&e.units);
    closeForm(&e.form);
    if (result != formitem::ok) return 0;
    *orientation = e.orientation;
    *unit = e.unit;
    *paperFormat = e.paperFormat;
    return 1;
}
