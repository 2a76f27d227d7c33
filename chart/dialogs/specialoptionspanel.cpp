// The option panel of the special charts (kind 6): sixteen subtypes, the
// orientation of those that can be turned, and the frame switch.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"

namespace {

// Runs the option panel of the special charts on the shared kind-panel flow. editSpecialOptions
// opens a session with specialItemChanged as the handler, shows the caller's values and runs the
// form. While it runs, the handler records the chosen subtype in the session's context and enables
// the items that suit it. The caller's three values are overwritten only when runKindPanelForm
// reports success, and the session is ended after the form's items have been read.
constexpr KindPanelFrame kSpecialOptionsPanelFrame{.resource = "RSCSPTYP",
                                                   .templateIndex = 0,
                                                   .help = 21612,
                                                   .linkItem = 33,
                                                   .targetList = 37,
                                                   .confirm = 38,
                                                   .cancel = 39,
                                                   .focus = 0};
constexpr auto kSpecialOptionsPanelSubtypes = kindRadios<kindlist::specialPanel>();
constexpr int16_t kTurned = 34, kUpright = 35, kSwitchD = 41;
constexpr int16_t kHistogramRadio = 17;

// The subtypes that can be turned on their side.
bool turnable(int16_t subtype) {
    // Subtype 12 lies between the two ranges and cannot be turned: 11 and 13 answer true, 12
    // false.
    return subtype == 4 || subtype == 5 || subtype == 6 || subtype == 11 || (subtype >= 13 && subtype <= 16);
}

int16_t specialItemChanged(QplForm* form, int16_t item) {
    // An item that checkTableLinkItem takes is finished here and must not reach the subtype logic
    // below.
    if (checkTableLinkItem(form, item)) return item;
    auto* context = static_cast<KindPanelContext*>(form->userData);
    if (!context) return item;
    if (const RadioChoice* r = radioOfItem(kSpecialOptionsPanelSubtypes, item)) {
        context->subtype = r->value;
        const bool turn = turnable(r->value);
        enableFormItem(form, kTurned, turn ? 1 : 0);
        if (turn) enableFormItem(form, kUpright, 1);
        // A subtype that cannot be turned falls back to upright, so an earlier choice of the
        // turned item does not linger for it.
        if (!turn) setFormItemChecked(form, kUpright, 1);
    }
    enableFormItem(form, kSwitchD, item == kHistogramRadio ? 0 : 1);
    return item;
}

} // namespace

int16_t editSpecialOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* orientation,
                           int16_t* switchD, int16_t newChart) {
    KindPanelSession s{};
    if (!openKindPanel(&s, &kSpecialOptionsPanelFrame, specialItemChanged, table, *subtype, nullptr,
                       linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    checkRadioOfValue(form, kSpecialOptionsPanelSubtypes, *subtype);
    showRadioPair(form, kTurned, kUpright, *orientation);
    enableFormItem(form, kTurned, turnable(*subtype) ? 1 : 0);
    enableFormItem(form, kUpright, turnable(*subtype) ? 1 : 0);
    showSwitch(form, kSwitchD, *switchD);
    enableFormItem(form, kSwitchD, *subtype == 9 ? 0 : 1);
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    // The subtype comes from the context, which the handler keeps current, while orientation and
    // switch are read from the form's items. Those reads therefore have to come before
    // endKindPanel.
    if (runKindPanelForm(&s)) {
        *subtype = s.context.subtype;
        *orientation = readSwitch(form, kTurned);
        *switchD = readSwitch(form, kSwitchD);
    }
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
