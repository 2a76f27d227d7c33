// The option panel of table charts (kind 5): the form of the table, five
// switches and the two smallest cell sizes, shown in the measurement unit
// and handed back in centimetres.
#include <cstdio>

#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"
#include "graph/editor/units.h"

namespace {

constexpr KindPanelFrame kTableOptionsPanelFrame{.resource = "RSCTAB",
                                                 .templateIndex = 0,
                                                 .help = 21606,
                                                 .linkItem = 17,
                                                 .targetList = 16,
                                                 .confirm = 12,
                                                 .cancel = 13,
                                                 .focus = 10};
// Each pair is a radio item and the form value it stands for: item 4 is form 1. The same table
// serves for showing and for reading back.
constexpr RadioChoice kForms[] = {{3, 0}, {4, 1}, {5, 2}, {6, 3}};
// The two names ending in Off mark items that show the opposite of their value: the item is
// checked when the switch is 0.
constexpr int16_t kSwitch1 = 7, kSwitch2 = 8, kLength1 = 10, kUnit1 = 11, kSwitch4Off = 18, kSwitch3Off = 19;
constexpr int16_t kLength2 = 20, kUnit2 = 22, kSwitch5 = 23;

// The link item is looked after by the shared helper; the item number is passed on unchanged.
int16_t tableItemChanged(QplForm* form, int16_t item) {
    checkTableLinkItem(form, item);
    return item;
}

void showTableOptionsPanelLength(QplForm* form, int16_t item, int16_t unit, double cm) {
    char text[64];
    // Five significant digits are kept, so a confirmed panel stores the rounded length even when
    // the user left it alone: 1.234567 comes back as 1.2346 when the unit is the centimetre.
    std::snprintf(text, sizeof text, "%-.5g", cmToUnit(unit, cm));
    setFormItemText(form, item, text);
}

// The length typed, in centimetres; what is no length of at least 0 leaves
// the value as it was.
double readTableOptionsPanelLength(QplForm* form, int16_t item, int16_t unit, double was) {
    // The bounds apply after the conversion, in centimetres. Zero is accepted; a negative value,
    // one of 1e6 or more, or one that is not a number gives back the old length.
    const double cm = unitToCm(unit, getFormItemNumber(form, item));
    return cm >= 0 && cm < 1e6 ? cm : was;
}

} // namespace

int16_t editTableOptions(QplWindow** window, QplWindow* table, int16_t* link, const TableOptions* v, int16_t newChart) {
    KindPanelSession s{};
    // The panel is opened with the form's number plus one, so form 0 is passed as 1. If it cannot
    // be opened, the caller's values are untouched.
    if (!openKindPanel(&s, &kTableOptionsPanelFrame, tableItemChanged, table, static_cast<int16_t>(*v->form + 1),
                       nullptr, linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    checkRadioOfValue(form, kForms, *v->form);
    char unitName[16] = "";
    getUnitName(v->unit, unitName);
    setFormItemText(form, kUnit1, unitName);
    setFormItemText(form, kUnit2, unitName);
    showTableOptionsPanelLength(form, kLength1, v->unit, *v->length1);
    showTableOptionsPanelLength(form, kLength2, v->unit, *v->length2);
    showSwitch(form, kSwitch1, *v->switch1);
    showSwitch(form, kSwitch2, *v->switch2);
    showSwitch(form, kSwitch3Off, *v->switch3 ? 0 : 1);
    showSwitch(form, kSwitch4Off, *v->switch4 ? 0 : 1);
    showSwitch(form, kSwitch5, *v->switch5);
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    // The caller's values are written here and nowhere else, so a cancelled panel leaves them as
    // they were. The old form and lengths serve as fallbacks for the reading.
    if (runKindPanelForm(&s)) {
        *v->form = checkedRadioValue(form, kForms, *v->form);
        *v->length1 = readTableOptionsPanelLength(form, kLength1, v->unit, *v->length1);
        *v->length2 = readTableOptionsPanelLength(form, kLength2, v->unit, *v->length2);
        *v->switch1 = readSwitch(form, kSwitch1);
        *v->switch2 = readSwitch(form, kSwitch2);
        *v->switch3 = readSwitch(form, kSwitch3Off) ? 0 : 1;
        *v->switch4 = readSwitch(form, kSwitch4Off) ? 0 : 1;
        *v->switch5 = readSwitch(form, kSwitch5);
    }
    // The result is taken from the session before the session is ended.
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
