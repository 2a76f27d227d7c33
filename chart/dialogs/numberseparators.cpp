// The separator panel of chart numbers.
#include "chart/dialogs/numberseparators.h"

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"

namespace {

namespace si = separatoritem;

// Lets the user edit the two separator characters of numbers in a small form and writes them
// through the caller's pointers only on OK. The handler reaches the default characters through the
// form's user data, so that is set before the form runs.
constexpr const char* kNumberSeparatorsResource = "RSCPANEL";
constexpr int kNumberSeparatorsTemplate = 20;
constexpr int16_t kNumberSeparatorsHelpPanel = 26351;
constexpr int16_t kNumberSeparatorsFormFlags = 5; // titled, centred

struct SeparatorDefaults {
    char decimal;
    char grouping;
};

void showCharacter(QplForm* form, int16_t item, char c) {
    const char text[2] = {c, '\0'};
    setFormItemText(form, item, text);
}

char firstCharacter(QplForm* form, int16_t item) {
    char text[8] = "";
    getFormItemText(form, item, text, sizeof text);
    return text[0];
}

// The defaults button only refills the two items and answers 0 in place of its own number; the
// caller's characters stay unchanged until OK.
int16_t separatorHandler(QplForm* form, int16_t item) {
    if (item != si::defaults) return item;
    const auto& d = *static_cast<const SeparatorDefaults*>(form->userData);
    showCharacter(form, si::grouping, d.grouping);
    showCharacter(form, si::decimal, d.decimal);
    return 0;
}

} // namespace

int16_t editNumberSeparators(char* decimal, char* grouping, const char* defaultDecimal, const char* defaultGrouping) {
    if (!decimal || !grouping) return 1;
    // A missing default falls back to '.' for decimals and ',' for grouping.
    SeparatorDefaults d{defaultDecimal ? *defaultDecimal : '.', defaultGrouping ? *defaultGrouping : ','};
    QplForm form{};
    // A form that cannot open also gives 1, so the result does not tell whether anything was
    // edited.
    if (!openForm(&form, kNumberSeparatorsResource, kNumberSeparatorsTemplate, separatorHandler,
                  kNumberSeparatorsFormFlags))
        return 1;
    form.helpId = kNumberSeparatorsHelpPanel;
    form.userData = &d;
    setFormItemLimit(&form, si::grouping, 1);
    setFormItemLimit(&form, si::decimal, 1);
    showCharacter(&form, si::grouping, *grouping);
    showCharacter(&form, si::decimal, *decimal);
    if (runForm(&form, si::decimal) == si::ok) {
        *grouping = firstCharacter(&form, si::grouping);
        *decimal = firstCharacter(&form, si::decimal);
    }
    closeForm(&form);
    return 1;
}
