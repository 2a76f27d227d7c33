// The option panel of pie charts (kind 3): six subtypes and the percent
// switch.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"

namespace {

// Shows the chart's subtype and switch on a form, runs it, and writes the choices back through the
// caller's pointers. A radio click is stored in the session context by the item callback, while
// the switch is read straight from the form, so both must be collected before endKindPanel
// finishes the session.
constexpr KindPanelFrame kPieOptionsPanelFrame{.resource = "RSCTORT",
                                               .templateIndex = 0,
                                               .help = 21605,
                                               .linkItem = 15,
                                               .targetList = 14,
                                               .confirm = 10,
                                               .cancel = 11,
                                               .focus = 0};
constexpr auto kPieOptionsPanelSubtypes = kindRadios<kindlist::piePanel>();
constexpr int16_t kPieOptionsPanelSwitchB = 9;

// Items that checkTableLinkItem handles go no further. Any other item changes the stored subtype
// only when it is one of the subtype radios.
int16_t pieItemChanged(QplForm* form, int16_t item) {
    if (checkTableLinkItem(form, item)) return item;
    auto* context = static_cast<KindPanelContext*>(form->userData);
    if (!context) return item;
    if (const RadioChoice* r = radioOfItem(kPieOptionsPanelSubtypes, item)) context->subtype = r->value;
    return item;
}

} // namespace

int16_t editPieOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* switchB,
                       int16_t newChart) {
    KindPanelSession s{};
    if (!openKindPanel(&s, &kPieOptionsPanelFrame, pieItemChanged, table, *subtype, nullptr,
                       linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    // The subtypes above 6 are the same six drawn otherwise: shown 6 lower.
    const auto shown = static_cast<int16_t>(*subtype > 6 ? (*subtype - 1) % 6 + 1 : *subtype);
    // Subtype 8 ticks the radio of (8 - 1) % 6 + 1 = 2, yet the session was opened with 8, so a
    // run without a radio click keeps 8.
    checkRadioOfValue(form, kPieOptionsPanelSubtypes, shown);
    showSwitch(form, kPieOptionsPanelSwitchB, *switchB);
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    if (runKindPanelForm(&s)) {
        // The subtype of the last radio click, else the one that came.
        *subtype = s.context.subtype;
        *switchB = readSwitch(form, kPieOptionsPanelSwitchB);
    }
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
