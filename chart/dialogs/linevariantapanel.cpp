// The option panel of the first line chart variant (kind 11): four
// subtypes, the orientation, and a switch whose text follows the subtype.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"

namespace {

// Fills a form from the caller's values, lets the user change it and writes the result back
// through the pointers only when runKindPanelForm reports success. The session lives on the stack
// of editLineVariantAOptions and holds the form, so it has to be opened before an item is set and
// ended after the last item is read. In between, updateSwitchText works from the form alone and
// not from the caller's values.
constexpr KindPanelFrame kLineVariantAFrame{.resource = "RSCLINE",
                                            .templateIndex = 1,
                                            .help = 21619,
                                            .linkItem = 18,
                                            .targetList = 14,
                                            .confirm = 15,
                                            .cancel = 16,
                                            .focus = 0};
constexpr auto kLineVariantASubtypes = kindRadios<kindlist::highLowPanel>();
constexpr int16_t kLineVariantAUpright = 11, kLineVariantATurned = 12, kLineVariantASwitchD = 19;

void updateSwitchText(QplForm* form) {
    setSwitchDText(form, kLineVariantASwitchD, isFormItemChecked(form, 7) || isFormItemChecked(form, 8));
}

int16_t itemChanged(QplForm* form, int16_t item) {
    // An item that the link check claims ends here, before the switch text is looked at.
    if (checkTableLinkItem(form, item)) return item;
    updateSwitchText(form);
    return item;
}

} // namespace

int16_t editLineVariantAOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype,
                                int16_t* orientation, int16_t* switchD, int16_t newChart) {
    KindPanelSession s{};
    if (!openKindPanel(&s, &kLineVariantAFrame, itemChanged, table, *subtype, nullptr, linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    checkRadioOfValue(form, kLineVariantASubtypes, *subtype);
    showRadioPair(form, kLineVariantATurned, kLineVariantAUpright, *orientation);
    showSwitch(form, kLineVariantASwitchD, *switchD);
    // Has to follow checkRadioOfValue, because it reads radios 7 and 8 from the form and not
    // *subtype; without this call the text could disagree with the subtype until the first item
    // change.
    updateSwitchText(form);
    // A changed chart keeps its window: the list is offered to a new chart
    // only.
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    if (runKindPanelForm(&s)) {
        *subtype = checkedRadioValue(form, kLineVariantASubtypes, 4);
        *orientation = readSwitch(form, kLineVariantATurned);
        *switchD = readSwitch(form, kLineVariantASwitchD);
    }
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
