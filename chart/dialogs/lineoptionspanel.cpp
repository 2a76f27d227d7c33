// The option panel of line charts (kind 1): ten subtypes, two variants of
// subtypes 8 and 9, the rows sorted by X, the orientation and three
// switches.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"

namespace {

// Shows a line chart's settings in a form and, once the form is confirmed, writes the choices back
// through the caller's pointers. The stored subtype number is split into a base radio and two
// variant switches on opening and put together again at the end. While the form runs,
// lineItemChanged keeps the current base subtype in the panel context and marks the LineState when
// the subtype or a variant is clicked. updateLineItems then enables what that subtype allows, so
// the switches must be filled before its first call.
constexpr KindPanelFrame kLineOptionsPanelFrame{.resource = "RSCLINE",
                                                .templateIndex = 0,
                                                .help = 21603,
                                                .linkItem = 30,
                                                .targetList = 26,
                                                .confirm = 27,
                                                .cancel = 28,
                                                .focus = 0};
constexpr auto kLineOptionsPanelSubtypes = kindRadios<kindlist::linePanel>();
constexpr int16_t kLineOptionsPanelRowsSorted = 23, kSwitchB = 24, kUpright = 31, kTurned = 32,
                  kLineOptionsPanelSwitchD = 33, kSwitchE = 36;
constexpr int16_t kLineOptionsPanelPlusTen = 34, kPlusTwenty = 35;

// Whether the user changed the subtype or its variant since the panel
// opened: an untouched subtype goes back as it came.
struct LineState {
    int16_t touched;
};

bool hasVariants(int16_t subtype) { return subtype == 8 || subtype == 9; }

// Switch B depends on the checked state of the plus-twenty item as well as on the subtype, so this
// runs after every handled click. With opening set, switch E is enabled for any subtype; later
// calls allow it for 1, 5 and 6 only.
void updateLineItems(QplForm* form, int16_t subtype, bool opening) {
    const bool variants = hasVariants(subtype);
    enableFormItem(form, kLineOptionsPanelPlusTen, variants ? 1 : 0);
    enableFormItem(form, kPlusTwenty, variants ? 1 : 0);
    const bool switchB = subtype == 3 || (variants && isFormItemChecked(form, kPlusTwenty));
    enableFormItem(form, kSwitchB, switchB ? 1 : 0);
    // An unavailable switch B is also cleared, so it reads back as off; switch E is merely
    // disabled and keeps its check.
    if (!switchB) setFormItemChecked(form, kSwitchB, 0);
    enableFormItem(form, kSwitchE, (opening || subtype == 1 || subtype == 5 || subtype == 6) ? 1 : 0);
}

int16_t lineItemChanged(QplForm* form, int16_t item) {
    if (checkTableLinkItem(form, item)) return item;
    auto* context = static_cast<KindPanelContext*>(form->userData);
    if (!context) return item;
    auto* state = static_cast<LineState*>(context->values);
    if (const RadioChoice* r = radioOfItem(kLineOptionsPanelSubtypes, item)) {
        context->subtype = r->value;
        state->touched = 1;
    }
    // The variant switches alter the stored number without a radio click, so they have to count as
    // a change too.
    if (item == kLineOptionsPanelPlusTen || item == kPlusTwenty) state->touched = 1;
    updateLineItems(form, context->subtype, false);
    return item;
}

} // namespace

int16_t editLineOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* rowsSorted,
                        int16_t* switchB, int16_t* orientation, int16_t* switchD, int16_t* switchE, int16_t newChart) {
    // 18, 28 and 38 are subtype 8 with its variants (19, 29, 39: 9).
    const int16_t stored = *subtype;
    // 28 gives 28 % 10 = 8 and is a variant with base 8; a plain 8 fails the first test and stays
    // its own base.
    const bool variant = stored > 10 && stored < 40 && hasVariants(static_cast<int16_t>(stored % 10));
    const auto base = static_cast<int16_t>(variant ? stored % 10 : stored);
    LineState state{};
    KindPanelSession s{};
    if (!openKindPanel(&s, &kLineOptionsPanelFrame, lineItemChanged, table, base, &state, linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    checkRadioOfValue(form, kLineOptionsPanelSubtypes, base);
    // The tens digit holds both switches: 1 is plus ten, 2 is plus twenty, 3 is both. For 38, 3 %
    // 2 = 1 and 3 >= 2, so both are checked; for 28 only plus twenty is.
    showSwitch(form, kLineOptionsPanelPlusTen, variant && (stored / 10) % 2 == 1);
    showSwitch(form, kPlusTwenty, variant && stored / 10 >= 2);
    showSwitch(form, kLineOptionsPanelRowsSorted, *rowsSorted);
    showSwitch(form, kSwitchB, *switchB);
    showRadioPair(form, kTurned, kUpright, *orientation);
    showSwitch(form, kLineOptionsPanelSwitchD, *switchD);
    showSwitch(form, kSwitchE, *switchE);
    updateLineItems(form, base, true);
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    if (runKindPanelForm(&s)) {
        int16_t chosen = stored;
        if (state.touched) {
            chosen = checkedRadioValue(form, kLineOptionsPanelSubtypes, 1);
            // The variant switches are not cleared when another subtype is picked, so they count
            // for 8 and 9 alone: 9 with both checked becomes 9 + 10 + 20 = 39, while 3 stays 3.
            if (hasVariants(chosen))
                chosen = static_cast<int16_t>(chosen + 10 * readSwitch(form, kLineOptionsPanelPlusTen) +
                                              20 * readSwitch(form, kPlusTwenty));
        }
        *subtype = chosen;
        *rowsSorted = readSwitch(form, kLineOptionsPanelRowsSorted);
        *switchB = readSwitch(form, kSwitchB);
        *orientation = readSwitch(form, kTurned);
        *switchD = readSwitch(form, kLineOptionsPanelSwitchD);
        *switchE = readSwitch(form, kSwitchE);
    }
    // Taken before endKindPanel gets the session to wind up.
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
