// The option panel of profile charts (kind 7): four subtypes, the variant of
// subtypes 4 and 5, the rows sorted by X, the orientation and the frame
// switch.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"

namespace {

// Runs the modal panel for profile chart settings and hands the confirmed choices back through the
// caller's pointers. The stored subtype is split into a base subtype and a variant switch for
// showing, and joined again on confirmation. While the form runs, the item procedure keeps the
// chosen subtype in the session's context and notes in ProfileState whether it was touched.
constexpr KindPanelFrame kProfileOptionsPanelFrame{.resource = "RSCPROF",
                                                   .templateIndex = 0,
                                                   .help = 21609,
                                                   .linkItem = 19,
                                                   .targetList = 18,
                                                   .confirm = 14,
                                                   .cancel = 15,
                                                   .focus = 0};
constexpr auto kProfileOptionsPanelSubtypes = kindRadios<kindlist::profilePanel>();
constexpr int16_t kProfileOptionsPanelUpright = 11, kTurned = 12, kProfileOptionsPanelRowsSorted = 13, kSwitchD = 20,
                  kPlusTen = 21;

struct ProfileState {
    int16_t touched;
};

bool hasProfileOptionsPanelVariant(int16_t subtype) { return subtype == 4 || subtype == 5; }

// Subtypes from 3 up force the sorted switch on and lock it, so confirming them reads it as set.
// Going back to a lower subtype unlocks the switch but leaves it checked.
void updateProfileItems(QplForm* form, int16_t subtype) {
    enableFormItem(form, kPlusTen, hasProfileOptionsPanelVariant(subtype) ? 1 : 0);
    const bool sortable = subtype < 3;
    if (!sortable) setFormItemChecked(form, kProfileOptionsPanelRowsSorted, 1);
    enableFormItem(form, kProfileOptionsPanelRowsSorted, sortable ? 1 : 0);
}

int16_t profileItemChanged(QplForm* form, int16_t item) {
    if (checkTableLinkItem(form, item)) return item;
    auto* context = static_cast<KindPanelContext*>(form->userData);
    // Without a context there is no state to update, so the item passes through.
    if (!context) return item;
    auto* state = static_cast<ProfileState*>(context->values);
    if (const RadioChoice* r = radioOfItem(kProfileOptionsPanelSubtypes, item)) {
        context->subtype = r->value;
        state->touched = 1;
    }
    if (item == kPlusTen) state->touched = 1;
    updateProfileItems(form, context->subtype);
    return item;
}

} // namespace

int16_t editProfileOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* rowsSorted,
                           int16_t* orientation, int16_t* switchD, int16_t newChart) {
    // 14 and 15 are subtypes 4 and 5 with their variant.
    const int16_t stored = *subtype;
    const bool variant = stored == 14 || stored == 15;
    // Stored 14 becomes base 4 with the variant switch on; stored 1 stays 1 with it off.
    const auto base = static_cast<int16_t>(variant ? stored - 10 : stored);
    ProfileState state{};
    KindPanelSession s{};
    if (!openKindPanel(&s, &kProfileOptionsPanelFrame, profileItemChanged, table, base, &state,
                       linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    checkRadioOfValue(form, kProfileOptionsPanelSubtypes, base);
    showSwitch(form, kPlusTen, variant ? 1 : 0);
    showSwitch(form, kProfileOptionsPanelRowsSorted, *rowsSorted);
    showRadioPair(form, kTurned, kProfileOptionsPanelUpright, *orientation);
    showSwitch(form, kSwitchD, *switchD);
    // Must follow the showSwitch calls, since it may override the sorted switch just set from the
    // caller's value.
    updateProfileItems(form, base);
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    if (runKindPanelForm(&s)) {
        int16_t chosen = stored;
        // An untouched panel returns the stored subtype exactly as it came.
        if (state.touched) {
            chosen = s.context.subtype;
            // The variant switch can stay checked while disabled: from 14, choosing subtype 2 must
            // give 2, not 12. So it counts for subtypes 4 and 5 alone.
            if (hasProfileOptionsPanelVariant(chosen) && readSwitch(form, kPlusTen))
                chosen = static_cast<int16_t>(chosen + 10);
        }
        *subtype = chosen;
        *rowsSorted = readSwitch(form, kProfileOptionsPanelRowsSorted);
        *orientation = readSwitch(form, kTurned);
        *switchD = readSwitch(form, kSwitchD);
    }
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
