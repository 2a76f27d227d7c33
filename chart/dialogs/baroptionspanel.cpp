// The option panel of bar charts (kind 2): sixteen subtypes, the
// orientation, the percent switch of subtypes 3 and 7 and the frame switch.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"

namespace {

constexpr KindPanelFrame kBarOptionsPanelFrame{.resource = "RSCBALK",
                                               .templateIndex = 0,
                                               .help = 21604,
                                               .linkItem = 43,
                                               .targetList = 39,
                                               .confirm = 40,
                                               .cancel = 41,
                                               .focus = 0};
constexpr auto kSubtypes = kindRadios<kindlist::barPanel>();
// Upright and turned form one radio pair, stored as a single orientation value that is read from
// the turned item.
constexpr int16_t kUpright = 35, kTurned = 36, kSwitchB = 37, kSwitchD = 44;

// Chooses between the two wordings of switch D; it has no effect on the subtype itself.
bool drawnInDepth(int16_t subtype) {
    switch (subtype) {
        case 5:
        case 6:
        case 7:
        case 8:
        case 10:
        case 12:
        case 15:
        case 16: return true;
        default: return false;
    }
}

// Brings the dependent items in line with a subtype. It runs once when the panel opens and again
// after item changes, so it must give the same result when repeated.
void updateBarItems(QplForm* form, int16_t subtype) {
    // Subtype 8 stands upright only.
    if (subtype == 8) setFormItemChecked(form, kUpright, 1);
    enableFormItem(form, kTurned, subtype == 8 ? 0 : 1);
    const bool percent = subtype == 3 || subtype == 7;
    enableFormItem(form, kSwitchB, percent ? 1 : 0);
    // Clearing the box as well as disabling it makes the switch read back as off. Going from
    // subtype 3 to 4 and on to 7 therefore shows it unchecked.
    if (!percent) setFormItemChecked(form, kSwitchB, 0);
    setSwitchDText(form, kSwitchD, drawnInDepth(subtype));
}

int16_t barItemChanged(QplForm* form, int16_t item) {
    // The table link item is dealt with first and leaves the subtype alone.
    if (checkTableLinkItem(form, item)) return item;
    auto* context = static_cast<KindPanelContext*>(form->userData);
    if (!context) return item;
    // Only a subtype radio changes the context; for other items the update below runs with the
    // subtype already chosen.
    if (const RadioChoice* r = radioOfItem(kSubtypes, item)) context->subtype = r->value;
    updateBarItems(form, context->subtype);
    return item;
}

} // namespace

// The pointers carry the current values in and the chosen ones out. They are written only if the
// form ran to confirmation, so a cancelled panel leaves the caller's values alone.
int16_t editBarOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* orientation,
                       int16_t* switchB, int16_t* switchD, int16_t newChart) {
    KindPanelSession s{};
    if (!openKindPanel(&s, &kBarOptionsPanelFrame, barItemChanged, table, *subtype, nullptr,
                       linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    checkRadioOfValue(form, kSubtypes, *subtype);
    showRadioPair(form, kTurned, kUpright, *orientation);
    showSwitch(form, kSwitchB, *switchB);
    showSwitch(form, kSwitchD, *switchD);
    // Runs after the stored switches are shown, so its rules win: a stored switch B of 1 with
    // subtype 1 ends up unchecked.
    updateBarItems(form, *subtype);
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    if (runKindPanelForm(&s)) {
        *subtype = s.context.subtype;
        *orientation = readSwitch(form, kTurned);
        *switchB = readSwitch(form, kSwitchB);
        *switchD = readSwitch(form, kSwitchD);
    }
    // Taken from the session before endKindPanel ends it.
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
