// The role pattern dialog: choosing, adding and deleting the patterns of the
// program's list, and checking the pattern that OK returns.
#include "table/window/rolepatterndialog.h"

#include <cstring>
#include <memory>
#include <string>

#include "framework/base/alert.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "resources/stringids.h"
#include "table/rolepatterns.h"
#include "table/tabletextlists.h"
#include "table/tablewindowops.h"
#include "table/window/textlistbox.h"

namespace {

namespace patternitem {
constexpr int16_t list = 3;
constexpr int16_t field = 5;
constexpr int16_t fromLeft = 6;
constexpr int16_t useSelection = 7;
constexpr int16_t add = 8;
constexpr int16_t remove = 9;
constexpr int16_t ok = 10;
} // namespace patternitem

constexpr int kRolePatternTemplate = 3;
constexpr int16_t kRolePatternHelp = 21210;
constexpr int16_t kRolePatternFormFlags = 5; // titled, centred
// Counts characters without the closing NUL, so each buffer for the field's text is kFieldLimit +
// 1 bytes.
constexpr int32_t kFieldLimit = kMaxRolePatternLength + 1;

// The state of one run of the dialog. The form's userData points back to it, which is how the
// callback reaches the list and the field text, so it must outlive the form.
struct RolePatternEdit {
    QplForm form{};
    ListBoxBlock box{};
    DynArray* list = nullptr;
    // Set by a successful add or a confirmed delete; decides whether OK writes the list back.
    bool changed = false;
    char field[kFieldLimit + 1] = {};
};

void readPatternField(RolePatternEdit* e) { getFormItemText(&e->form, patternitem::field, e->field, sizeof e->field); }

// Without a chosen entry the field and the delete button stay as they are. This is the one place
// that enables the delete button, since only a chosen entry can be deleted.
void choosePatternEntry(RolePatternEdit* e) {
    const char* entry = textListEntry(e->list, getListBoxSelection(&e->box));
    if (!entry) return;
    setFormItemText(&e->form, patternitem::field, entry);
    enableFormItem(&e->form, patternitem::remove, 1);
}

// A pattern the list holds already is chosen rather than added twice.
void addPattern(RolePatternEdit* e) {
    readPatternField(e);
    if (e->field[0] == 0) return;
    for (int32_t i = 0; i < e->list->count; ++i) {
        // The comparison is exact, case included: a pattern differing only in case is added as a
        // new entry. A match leaves `changed` alone, as the list is still the same.
        if (std::strcmp(textListEntry(e->list, i), e->field) == 0) {
            selectListBoxItem(&e->box, static_cast<int16_t>(i), 1);
            return;
        }
    }
    // A negative result means that nothing was added, so the list does not count as changed.
    if (addTextListBoxEntry(&e->box, e->list, e->field, 0) < 0) return;
    e->changed = true;
}

void deletePattern(RolePatternEdit* e) {
    const int32_t chosen = getListBoxSelection(&e->box);
    // The entry is tested first, so the user is not asked to confirm when nothing is chosen.
    if (!textListEntry(e->list, chosen) || !confirmListEntryDelete()) return;
    deleteTextListBoxEntry(&e->box, e->list, chosen, 0);
    e->changed = true;
    setFormItemText(&e->form, patternitem::field, "");
    if (e->list->count == 0) enableFormItem(&e->form, patternitem::remove, 0);
}

// The pattern is parsed on a copy: parsing upper-cases its text.
bool isValidPattern(const char* pattern) {
    // As large as the field buffer: a text of kFieldLimit characters just fits with its NUL, and
    // anything longer is refused before the copy.
    char copy[kFieldLimit + 1] = {};
    if (std::strlen(pattern) >= sizeof copy) return false;
    std::strcpy(copy, pattern);
    // The parser needs these outputs, but only its verdict is used here.
    int16_t roles[kMaxRolePatternItems], count = 0, repeatStart = 0;
    return parseColumnRolePattern(roles, &count, &repeatStart, copy) != 0;
}

// Returning the item passes it on to the form; -1 for an invalid pattern keeps the dialog open
// with the focus in the field.
int16_t rolePatternCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<RolePatternEdit*>(form->userData);
    switch (item) {
        case patternitem::list: choosePatternEntry(e); break;
        case patternitem::field:
            readPatternField(e);
            enableFormItem(form, patternitem::add, e->field[0] ? 1 : 0);
            break;
        case patternitem::add: addPattern(e); break;
        case patternitem::remove: deletePattern(e); break;
        case patternitem::ok:
            // Read again on OK, so that the text checked here is the very one
            // editColumnRolePatterns copies out after the form has ended.
            readPatternField(e);
            if (!isValidPattern(e->field)) {
                alertMessage(ids::table::invalidRolePattern);
                setFormFocus(form, patternitem::field);
                return -1;
            }
            break;
        default: break;
    }
    return item;
}

} // namespace

int16_t editColumnRolePatterns(char* pattern, int16_t* fromLeft, int16_t* useSelection, int16_t showPattern) {
    auto e = std::make_unique<RolePatternEdit>();
    e->form.userData = e.get();
    // The list is fetched, and later saved, between setTablePointer(1) and setTablePointer(0);
    // keep the two calls paired.
    setTablePointer(1);
    e->list = getRolePatternList();
    setTablePointer(0);
    if (!openForm(&e->form, "RSCTABLE", kRolePatternTemplate, rolePatternCallback, kRolePatternFormFlags)) return 0;
    QplForm* f = &e->form;
    f->helpId = kRolePatternHelp;
    attachListBox(&e->box, f, patternitem::list);
    if (!fillTextListBox(&e->box, e->list, 0)) {
        clearListBox(&e->box);
        closeForm(f);
        return 0;
    }
    setFormItemChecked(f, patternitem::fromLeft, *fromLeft ? 1 : 0);
    setFormItemChecked(f, patternitem::useSelection, useSelection && *useSelection ? 1 : 0);
    enableFormItem(f, patternitem::useSelection, useSelection ? 1 : 0);
    setFormItemLimit(f, patternitem::field, kFieldLimit);
    setFormItemText(f, patternitem::field, showPattern ? pattern : "");
    // Both buttons start disabled, even when a pattern is shown: adding waits for an event of the
    // field, deleting for a choice in the list.
    enableFormItem(f, patternitem::add, 0);
    enableFormItem(f, patternitem::remove, 0);
    const int16_t result = runForm(f, patternitem::field);
    if (result == patternitem::ok) {
        // Taken from the text the callback has checked, not from the control. The check boxes have
        // to be read before closeForm.
        std::strcpy(pattern, e->field);
        *fromLeft = isFormItemChecked(f, patternitem::fromLeft) ? 1 : 0;
        if (useSelection) *useSelection = isFormItemChecked(f, patternitem::useSelection) ? 1 : 0;
    }
    clearListBox(&e->box);
    closeForm(f);
    if (result != patternitem::ok) return 0;
    // Reached only after OK; any other ending has returned above without saving.
    if (e->changed) {
        setTablePointer(1);
        saveRolePatterns();
        setTablePointer(0);
    }
    return 1;
}

int16_t askRolePatternInDialog(TableDocument* /*doc*/, char* pattern, int16_t* fromLeft, int16_t* useSelection) {
    return editColumnRolePatterns(pattern, fromLeft, useSelection, 1);
}
