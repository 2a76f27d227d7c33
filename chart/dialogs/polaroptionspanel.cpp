// The option panel of polar charts (kind 10): three subtypes, the view flag
// bits of the grid, the start angle and sense, the rows sorted by X and the
// variant of subtypes 1 and 3 (the arrows, subtype 2, have none). Every
// ending but Cancel takes the values, Esc too.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"

namespace {

constexpr KindPanelFrame kPolarOptionsPanelFrame{.resource = "RSCPOLAR",
                                                 .templateIndex = 0,
                                                 .help = 21610,
                                                 .linkItem = 24,
                                                 .targetList = 23,
                                                 .confirm = 0,
                                                 .cancel = 20,
                                                 .focus = 0};
constexpr auto kPolarOptionsPanelSubtypes = kindRadios<kindlist::polarPanel>();
constexpr RadioChoice kViewBits[] = {{10, 0x2}, {11, 0x8}, {12, 0x10}};
constexpr int16_t kSecondSubtype = 4, kAngle = 14, kSense = 15, kRowsSorted = 18, kVariant = 25;
constexpr uint16_t kKeptViewBits = 0xFE01;

// The circles and rays go with the lines and the areas: the arrows from the
// centre have no such variant, so the box is cleared for them rather than
// left ticked and greyed for a grid the arrows would not draw.
void updateVariant(QplForm* form) {
    const bool arrows = isFormItemChecked(form, kSecondSubtype);
    const bool on = isFormItemChecked(form, kRowsSorted) && !arrows;
    enableFormItem(form, kVariant, on ? 1 : 0);
    if (arrows) setFormItemChecked(form, kVariant, 0);
}

int16_t polarItemChanged(QplForm* form, int16_t item) {
    if (checkTableLinkItem(form, item)) return item;
    updateVariant(form);
    return item;
}

} // namespace

int16_t editPolarOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* viewWord,
                         int16_t* angle, int16_t* sense, int16_t* rowsSorted, int16_t* variant, int16_t newChart) {
    KindPanelSession s{};
    if (!openKindPanel(&s, &kPolarOptionsPanelFrame, polarItemChanged, table, *subtype, nullptr,
                       linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    checkRadioOfValue(form, kPolarOptionsPanelSubtypes, *subtype);
    int16_t viewBit = 0;
    for (const RadioChoice& r : kViewBits)
        if (*viewWord & r.value) {
            viewBit = r.value;
            break;
        }
    checkRadioOfValue(form, kViewBits, viewBit);
    setFormItemInt(form, kAngle, *angle / 10);
    showSwitch(form, kSense, *sense == -1 ? 1 : 0);
    showSwitch(form, kRowsSorted, *rowsSorted);
    showSwitch(form, kVariant, *variant);
    updateVariant(form);
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    if (runKindPanelForm(&s)) {
        *subtype = checkedRadioValue(form, kPolarOptionsPanelSubtypes, *subtype);
        const auto kept = static_cast<uint16_t>(static_cast<uint16_t>(*viewWord) & kKeptViewBits);
        *viewWord = static_cast<int16_t>(kept | static_cast<uint16_t>(checkedRadioValue(form, kViewBits, 0)));
        const int32_t tenths = getFormItemInt(form, kAngle) * 10;
        *angle = static_cast<int16_t>(tenths > INT16_MAX ? INT16_MAX : (tenths < INT16_MIN ? INT16_MIN : tenths));
        *sense = readSwitch(form, kSense) ? -1 : 1;
        *rowsSorted = readSwitch(form, kRowsSorted);
        *variant = *subtype == 2 ? 0 : readSwitch(form, kVariant);
    }
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
