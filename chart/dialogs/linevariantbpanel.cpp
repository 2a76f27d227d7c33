// The option panel of the second line chart variant (kind 12): three
// subtypes, the percent switch of subtype 3 and the frame switch.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"

namespace {

constexpr KindPanelFrame kFrame{.resource = "RSCLINE",
                                .templateIndex = 2,
                                .help = 21620,
                                .linkItem = 15,
                                .targetList = 11,
                                .confirm = 12,
                                .cancel = 13,
                                .focus = 0};
constexpr auto kSubtypes = kindRadios<kindlist::ribbonPanel>();
constexpr int16_t kSwitchB = 9, kSwitchD = 16;

void updateSwitchB(QplForm* form) {
    const bool on = checkedRadioValue(form, kSubtypes, 1) == 3;
    enableFormItem(form, kSwitchB, on ? 1 : 0);
    if (!on) setFormItemChecked(form, kSwitchB, 0);
}

int16_t itemChanged(QplForm* form, int16_t item) {
    if (checkTableLinkItem(form, item)) return item;
    updateSwitchB(form);
    return item;
}

} // namespace

int16_t editLineVariantBOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* switchB,
                                int16_t* switchD, int16_t newChart) {
    KindPanelSession s{};
    if (!openKindPanel(&s, &kFrame, itemChanged, table, *subtype, nullptr)) return 0;
    QplForm* form = &s.form;
    checkRadioOfValue(form, kSubtypes, *subtype);
    showSwitch(form, kSwitchB, *switchB);
    showSwitch(form, kSwitchD, *switchD);
    updateSwitchB(form);
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    if (runKindPanelForm(&s)) {
        *subtype = checkedRadioValue(form, kSubtypes, 1);
        *switchB = readSwitch(form, kSwitchB);
        *switchD = readSwitch(form, kSwitchD);
    }
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
