// The option panel of the second line chart variant (kind 12): three
// subtypes, the percent switch of subtype 3 and the frame switch.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"

namespace {

// Runs the panel as one pass: open the session, show the caller's values, run the form, read it
// back on success, end the session. The percent switch depends on the subtype radios, so
// updateSwitchB is applied once before the form runs and again from the item callback. The
// caller's three values stay untouched unless the run succeeds.
constexpr KindPanelFrame kLineVariantBFrame{.resource = "RSCLINE",
                                            .templateIndex = 2,
                                            .help = 21620,
                                            .linkItem = 15,
                                            .targetList = 11,
                                            .confirm = 12,
                                            .cancel = 13,
                                            .focus = 0};
constexpr auto kLineVariantBSubtypes = kindRadios<kindlist::ribbonPanel>();
constexpr int16_t kLineVariantBSwitchB = 9, kLineVariantBSwitchD = 16;

// Clears the switch as well as disabling it, so that readSwitch cannot bring back a hidden
// setting. Going from subtype 3 with the switch on to subtype 1 and back to 3 enables it again,
// but leaves it off.
void updateSwitchB(QplForm* form) {
    const bool on = checkedRadioValue(form, kLineVariantBSubtypes, 1) == 3;
    enableFormItem(form, kLineVariantBSwitchB, on ? 1 : 0);
    if (!on) setFormItemChecked(form, kLineVariantBSwitchB, 0);
}

int16_t itemLineVariantBChanged(QplForm* form, int16_t item) {
    if (checkTableLinkItem(form, item)) return item;
    updateSwitchB(form);
    return item;
}

} // namespace

int16_t editLineVariantBOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* switchB,
                                int16_t* switchD, int16_t newChart) {
    KindPanelSession s{};
    if (!openKindPanel(&s, &kLineVariantBFrame, itemLineVariantBChanged, table, *subtype, nullptr,
                       linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    checkRadioOfValue(form, kLineVariantBSubtypes, *subtype);
    showSwitch(form, kLineVariantBSwitchB, *switchB);
    showSwitch(form, kLineVariantBSwitchD, *switchD);
    // Comes after both the radios and the switch are set: a caller's switchB of 1 with subtype 1
    // is cleared here before the user sees it.
    updateSwitchB(form);
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    if (runKindPanelForm(&s)) {
        *subtype = checkedRadioValue(form, kLineVariantBSubtypes, 1);
        *switchB = readSwitch(form, kLineVariantBSwitchB);
        *switchD = readSwitch(form, kLineVariantBSwitchD);
    }
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
