// The date format dialog: choosing, adding and deleting the formats of the
// program's list, and what OK does with a format the list does not hold.
#include "table/window/dateformatdialog.h"

#include <cstring>
#include <memory>

#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "resources/stringids.h"
#include "table/tabletextlists.h"
#include "table/tablewindowops.h"
#include "table/window/textlistbox.h"

namespace {

namespace formatitem {
constexpr int16_t list = 3;
constexpr int16_t field = 5;
constexpr int16_t add = 6;
constexpr int16_t remove = 7;
constexpr int16_t ok = 8;
} // namespace formatitem

constexpr int kDateFormatTemplate = 4;
constexpr int16_t kDateFormatHelp = 10218;
constexpr int16_t kFormFlags = 5; // titled, centred

// State shared by the dialog's callback and chooseDateFormat, reached through form.userData. A box
// row is the list index plus offset: with offset 1, row 0 is the word for no format and row 3 is
// list entry 2.
struct DateFormatEdit {
    QplForm form{};
    ListBoxBlock box{};
    DynArray* list = nullptr;
    int32_t offset = 0; // 1 when the box starts with the word for no format
    // Set by each successful adding or deleting; chooseDateFormat writes the list back only when
    // it is set and OK was pressed.
    bool changed = false;
    // The field's text as of the last readField; after OK this is the text handed to the caller.
    char field[kMaxChosenDateFormat + 1] = {};
};

const char* noneWord() { return getResString(ids::table::noneWord); }
bool isNoneWord(const char* text) { return std::strcmp(text, noneWord()) == 0; }

void readField(DateFormatEdit* e) { getFormItemText(&e->form, formatitem::field, e->field, sizeof e->field); }

void chooseEntry(DateFormatEdit* e) {
    const int32_t chosen = getListBoxSelection(&e->box);
    if (chosen < 0) return;
    // Rows below offset are not list entries, so the word is supplied here and only later rows are
    // looked up in the list.
    const char* entry = chosen < e->offset ? noneWord() : textListEntry(e->list, chosen - e->offset);
    if (!entry) return;
    setFormItemText(&e->form, formatitem::field, entry);
    // The word for no format can be chosen but not deleted, so its row disables the remove button.
    enableFormItem(&e->form, formatitem::remove, chosen >= e->offset ? 1 : 0);
}

// The new entry is chosen; one the list holds already is chosen instead.
void addFormat(DateFormatEdit* e) {
    readField(e);
    if (isBlankText(e->field) || isNoneWord(e->field)) return;
    int32_t index = -1;
    // The loop ends at the first match, because index is then no longer negative.
    for (int32_t i = 0; i < e->list->count && index < 0; ++i)
        if (std::strcmp(textListEntry(e->list, i), e->field) == 0) index = i;
    if (index < 0) {
        index = addTextListBoxEntry(&e->box, e->list, e->field, e->offset);
        // A negative index means that nothing was added; the selection and the changed flag stay
        // as they were.
        if (index < 0) return;
        e->changed = true;
    }
    selectListBoxItem(&e->box, static_cast<int16_t>(e->offset + index), 1);
}

void deleteFormat(DateFormatEdit* e) {
    // With offset 1 the row of the word gives index -1, which is no list position. The entry is
    // looked up before the user is asked to confirm.
    const int32_t index = getListBoxSelection(&e->box) - e->offset;
    if (!textListEntry(e->list, index) || !confirmListEntryDelete()) return;
    deleteTextListBoxEntry(&e->box, e->list, index, e->offset);
    e->changed = true;
    // The deleted text also leaves the field. OK then finds a blank field and keeps the dialog
    // open until a format is chosen or typed.
    setFormItemText(&e->form, formatitem::field, "");
    enableFormItem(&e->form, formatitem::remove, 0);
}

// OK: a blank field stays; a format the list does not know is offered for
// adding (first button), or used as it is.
int16_t confirmFormat(DateFormatEdit* e) {
    // Read again here because choosing a row sets the form item but not e->field, which
    // chooseDateFormat copies after OK.
    readField(e);
    if (isBlankText(e->field)) {
        beep();
        setFormFocus(&e->form, formatitem::field);
        return -1;
    }
    if (isNoneWord(e->field) || textListContains(e->list, e->field)) return formatitem::ok;
    // The entry is added only after the first button (0). Declining, or an adding that fails,
    // still falls through to OK, and the typed format is used without being in the list.
    if (showMessage(ids::table::addDateFormatAsk, 0, e->field) == 0 && addTextListEntry(e->list, e->field) >= 0)
        e->changed = true;
    return formatitem::ok;
}

// Runs for each item the user operates. Returning the item passes it on to the form, while the -1
// from confirmFormat keeps the dialog open.
int16_t dateFormatCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<DateFormatEdit*>(form->userData);
    switch (item) {
        case formatitem::list: chooseEntry(e); break;
        case formatitem::field:
            readField(e);
            enableFormItem(form, formatitem::add, e->field[0] && !isNoneWord(e->field) ? 1 : 0);
            break;
        case formatitem::add: addFormat(e); break;
        case formatitem::remove: deleteFormat(e); break;
        case formatitem::ok: return confirmFormat(e);
        default: break;
    }
    return item;
}

} // namespace

int16_t chooseDateFormat(char* format, int16_t withNone) {
    // The form keeps a pointer to this object in userData, so it has to live until closeForm; each
    // return after a successful openForm closes the form first.
    auto e = std::make_unique<DateFormatEdit>();
    e->form.userData = e.get();
    e->list = getDateFormatList();
    e->offset = withNone ? 1 : 0;
    if (!openForm(&e->form, "RSCTABLE", kDateFormatTemplate, dateFormatCallback, kFormFlags)) return 0;
    QplForm* f = &e->form;
    f->helpId = kDateFormatHelp;
    attachListBox(&e->box, f, formatitem::list);
    // The word goes in as row 0 before the list is filled, which is what makes offset 1 correct
    // for the rows after it.
    bool filled = !withNone || insertListBoxItem(&e->box, 0, noneWord());
    if (!filled) alertMessage(ids::graph::outOfMemory);
    filled = filled && fillTextListBox(&e->box, e->list, e->offset);
    if (!filled) {
        clearListBox(&e->box);
        closeForm(f);
        return 0;
    }
    setFormItemLimit(f, formatitem::field, kMaxChosenDateFormat);
    setFormItemText(f, formatitem::field, format);
    enableFormItem(f, formatitem::add, 0);
    enableFormItem(f, formatitem::remove, 0);
    const int16_t result = runForm(f, formatitem::field);
    clearListBox(&e->box);
    closeForm(f);
    if (result != formatitem::ok) return 0;
    // Fits because e->field holds at most 36 characters and its NUL, and the caller supplies at
    // least 37 bytes.
    std::strcpy(format, e->field);
    if (e->changed) {
        setTablePointer(1);
        saveDateFormats();
        setTablePointer(0);
    }
    return 1;
}
