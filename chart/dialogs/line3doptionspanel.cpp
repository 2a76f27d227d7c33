// The option panel of 3-D line charts (kind 8), which also offers the
// surfaces of kind 4 (subtypes 5 to 8): the panel chooses kind and subtype.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"

namespace {

constexpr KindPanelFrame kLine3doptionspanelFrame{.resource = "RSC3DLIN",
                                                  .templateIndex = 0,
                                                  .help = 21607,
                                                  .linkItem = 18,
                                                  .targetList = 17,
                                                  .confirm = 12,
                                                  .cancel = 13,
                                                  .focus = 0};
// Values: kind * 100 + subtype.
constexpr auto kChoices = kindRadios<kindlist::line3DPanel>();
constexpr int16_t kRowsSorted = 15, kViewSwitch = 26, kSwitchD = 27, kPlusTen = 28;

// The kind and subtype of the last radio click.
struct Line3DState {
    int16_t kind;
    int16_t subtype;
};

bool hasVariant(const Line3DState& s) { return s.kind == 8 && (s.subtype == 8 || s.subtype == 9); }

void updateLine3DItems(QplForm* form, const Line3DState& s) {
    enableFormItem(form, kPlusTen, hasVariant(s) ? 1 : 0);
    enableFormItem(form, kViewSwitch, s.kind == 4 ? 1 : 0);
    // Only the plain 3-D line may leave its rows unsorted.
    const bool sortable = s.kind == 8 && s.subtype == 1;
    if (!sortable) setFormItemChecked(form, kRowsSorted, 1);
    enableFormItem(form, kRowsSorted, sortable ? 1 : 0);
}

int16_t line3DItemChanged(QplForm* form, int16_t item) {
    if (checkTableLinkItem(form, item)) return item;
    auto* context = static_cast<KindPanelContext*>(form->userData);
    if (!context) return item;
    auto* state = static_cast<Line3DState*>(context->values);
    if (const RadioChoice* r = radioOfItem(kChoices, item)) {
        state->kind = static_cast<int16_t>(r->value / 100);
        state->subtype = static_cast<int16_t>(r->value % 100);
        context->subtype = state->subtype;
    }
    updateLine3DItems(form, *state);
    return item;
}

} // namespace

int16_t edit3DLineOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* kind, int16_t* subtype,
                          int16_t* viewSwitch, int16_t* rowsSorted, int16_t* switchD, int16_t newChart) {
    // Kind 8 subtypes 18 and 19 are 8 and 9 with their variant.
    const bool variant = *kind == 8 && (*subtype == 18 || *subtype == 19);
    Line3DState state{*kind, static_cast<int16_t>(variant ? *subtype - 10 : *subtype)};
    KindPanelSession s{};
    if (!openKindPanel(&s, &kLine3doptionspanelFrame, line3DItemChanged, table, state.subtype, &state,
                       linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    checkRadioOfValue(form, kChoices, static_cast<int16_t>(state.kind * 100 + state.subtype));
    showSwitch(form, kPlusTen, variant ? 1 : 0);
    showSwitch(form, kViewSwitch, *viewSwitch);
    showSwitch(form, kRowsSorted, *rowsSorted);
    showSwitch(form, kSwitchD, *switchD);
    updateLine3DItems(form, state);
    // A changed chart keeps its window: the list is offered to a new chart
    // only.
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    if (runKindPanelForm(&s)) {
        *kind = state.kind;
        *subtype = static_cast<int16_t>(state.subtype + (hasVariant(state) && readSwitch(form, kPlusTen) ? 10 : 0));
        *viewSwitch = readSwitch(form, kViewSwitch);
        *rowsSorted = readSwitch(form, kRowsSorted);
        *switchD = readSwitch(form, kSwitchD);
    }
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
