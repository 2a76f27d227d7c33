// The role options dialog: one check box per option bit, with the
// exclusive choices among them kept apart by the callback.
#include "table/window/roleoptionsdialog.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "table/tabledocument.h"
#include "table/window/rolepatterndialog.h"

namespace {

namespace roleitem {
constexpr int16_t none = 2;
constexpr int16_t repeat = 3;
constexpr int16_t copyAll = 4;
constexpr int16_t pattern = 5;
constexpr int16_t patternField = 6;
constexpr int16_t chooser = 7;
constexpr int16_t keep = 8;
constexpr int16_t codes = 9;
constexpr int16_t further = 10;
constexpr int16_t titles = 11;
constexpr int16_t ok = 12;
} // namespace roleitem

constexpr int kRoleOptionsTemplate = 5;
constexpr int16_t kRoleOptionsHelp = 21211;
constexpr int16_t kRoleOptionsFormFlags = 5; // titled, centred
constexpr int32_t kMaxPattern = 256;

// The check boxes that stand for one bit each, read back on OK when enabled.
struct BitItem {
    int16_t item;
    uint16_t bit;
};
constexpr BitItem kBitItems[] = {
    {roleitem::repeat, roleoption::repeatRoles},     {roleitem::copyAll, roleoption::copyWithoutRole},
    {roleitem::pattern, roleoption::usePattern},     {roleitem::keep, roleoption::keepRoles},
    {roleitem::codes, roleoption::codesAsTheyAre},   {roleitem::further, roleoption::furtherImport},
    {roleitem::titles, roleoption::titlesFromTable},
};
// Checking one of these clears the others and the repeat choice.
constexpr int16_t kExclusiveItems[] = {roleitem::none, roleitem::pattern, roleitem::keep};
constexpr uint16_t kAutomaticBits =
    roleoption::repeatRoles | roleoption::keepRoles | roleoption::usePattern | roleoption::copyWithoutRole;

struct RoleOptionsEdit {
    QplForm form{};
    uint16_t fixed = 0;
    uint16_t options = 0; // as the dialog started
};

bool isChecked(QplForm* form, int16_t item) { return isFormItemChecked(form, item) != 0; }
bool isEnabled(QplForm* form, int16_t item) { return (form->items[item].state & itemstate::disabled) == 0; }

// A check box the dialog may change; a disabled one keeps its state.
void uncheck(QplForm* form, int16_t item) {
    if (isEnabled(form, item)) setFormItemChecked(form, item, 0);
}

void enablePatternControls(QplForm* form) {
    const bool on = isChecked(form, roleitem::pattern) && isEnabled(form, roleitem::pattern);
    enableFormItem(form, roleitem::chooser, on ? 1 : 0);
    enableFormItem(form, roleitem::patternField, on ? 1 : 0);
}

// The role pattern dialog on the field's pattern; a confirmed pattern goes
// into the field. Its from-the-left choice is not taken: that bit keeps its
// value here.
void choosePattern(QplForm* form) {
    auto* e = static_cast<RoleOptionsEdit*>(form->userData);
    char pattern[kMaxPattern + 1] = {};
    getFormItemText(form, roleitem::patternField, pattern, sizeof pattern);
    int16_t fromLeft = (e->options & roleoption::patternFromLeft) ? 1 : 0;
    if (editColumnRolePatterns(pattern, &fromLeft, nullptr, 1)) setFormItemText(form, roleitem::patternField, pattern);
}

bool isExclusive(int16_t item) {
    for (int16_t e : kExclusiveItems)
        if (e == item) return true;
    return false;
}

int16_t roleOptionsCallback(QplForm* form, int16_t item) {
    if (isExclusive(item) && isChecked(form, item)) {
        for (int16_t e : kExclusiveItems)
            if (e != item) uncheck(form, e);
        uncheck(form, roleitem::repeat);
        uncheck(form, roleitem::copyAll);
    } else if ((item == roleitem::repeat || item == roleitem::copyAll) && isChecked(form, item)) {
        // Repeating the roles is a choice of its own; copying the columns
        // without a role goes with it.
        for (int16_t e : kExclusiveItems) uncheck(form, e);
        if (item == roleitem::copyAll) setFormItemChecked(form, roleitem::repeat, 1);
    } else if (item == roleitem::repeat && !isChecked(form, item)) {
        uncheck(form, roleitem::copyAll);
    } else if (item == roleitem::chooser) {
        choosePattern(form);
        return -1;
    }
    enablePatternControls(form);
    return item;
}

void showOptions(RoleOptionsEdit* e, const char* pattern, uint16_t options) {
    QplForm* f = &e->form;
    const uint16_t fixed = e->fixed;
    setFormItemChecked(f, roleitem::none, (options & kAutomaticBits) == 0 ? 1 : 0);
    // Copying the columns without a role alone still repeats the roles.
    const bool repeat =
        (options & roleoption::repeatRoles) || (options & kAutomaticBits) == roleoption::copyWithoutRole;
    setFormItemChecked(f, roleitem::repeat, repeat ? 1 : 0);
    for (const BitItem& b : kBitItems)
        if (b.item != roleitem::repeat) setFormItemChecked(f, b.item, (options & b.bit) ? 1 : 0);
    // A fixed titles option is shown unchecked.
    if (fixed & roleoption::titlesFromTable) setFormItemChecked(f, roleitem::titles, 0);
    // Every box is set: a form keeps the states of its last run.
    for (const BitItem& b : kBitItems) enableFormItem(f, b.item, (fixed & b.bit) ? 0 : 1);
    if (fixed & (roleoption::repeatRoles | roleoption::copyWithoutRole)) enableFormItem(f, roleitem::repeat, 0);
    setFormItemLimit(f, roleitem::patternField, kMaxPattern);
    setFormItemText(f, roleitem::patternField, pattern);
    enablePatternControls(f);
}

// The bits of the enabled controls; the others keep their values.
uint16_t readOptions(RoleOptionsEdit* e, uint16_t options) {
    QplForm* f = &e->form;
    for (const BitItem& b : kBitItems) {
        if (!isEnabled(f, b.item) || (e->fixed & b.bit)) continue;
        options = static_cast<uint16_t>(isChecked(f, b.item) ? options | b.bit : options & ~b.bit);
    }
    return options;
}

} // namespace

int16_t editColumnRoleOptions(char* pattern, uint16_t* options, uint16_t fixed) {
    auto e = std::make_unique<RoleOptionsEdit>();
    e->form.userData = e.get();
    e->fixed = fixed;
    e->options = *options;
    if (!openForm(&e->form, "RSCTABLE", kRoleOptionsTemplate, roleOptionsCallback, kRoleOptionsFormFlags)) return 0;
    e->form.helpId = kRoleOptionsHelp;
    showOptions(e.get(), pattern, *options);
    const int16_t result = runForm(&e->form, roleitem::none);
    if (result == roleitem::ok) {
        *options = readOptions(e.get(), *options);
        if ((*options & roleoption::usePattern) && isChecked(&e->form, roleitem::pattern))
            getFormItemText(&e->form, roleitem::patternField, pattern, kMaxPattern + 1);
    }
    closeForm(&e->form);
    return result == roleitem::ok ? 1 : 0;
}

int16_t editTableRoleOptions(TableDocument* doc) {
    char pattern[sizeof doc->rolePattern];
    std::memcpy(pattern, doc->rolePattern, sizeof pattern);
    uint16_t options = doc->roleOptions;
    if (!editColumnRoleOptions(pattern, &options, roleoption::codesAsTheyAre)) return 0;
    if (options != doc->roleOptions || std::strcmp(pattern, doc->rolePattern) != 0) doc->flags |= tableflag::modified;
    std::memcpy(doc->rolePattern, pattern, sizeof pattern);
    doc->roleOptions = options;
    return 1;
}
