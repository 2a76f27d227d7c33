// The option panel of area, surface and contour charts (kind 4): twelve
// subtypes as the panel shows them, the grid, smoothing and recompute
// switches, and the switches of the chart's state and flags.
#include "chart/dialogs/kindpanelflow.h"
#include "chart/dialogs/kindpanels.h"
#include "framework/windows/formitems.h"

namespace {

// Lets the user edit values that the caller owns through the pointers in AreaOptions, and writes
// them back only after runKindPanelForm reports success. editAreaOptions opens the form, fills and
// enables its items and runs it. Meanwhile areaItemChanged records the chosen subtype in an
// AreaState on editAreaOptions' stack, reached through the form's user data. The subtype is
// converted to the shown numbering on entry and back on exit, so the enabling rules in between all
// work with shown numbers.
constexpr KindPanelFrame kFrame{.resource = "RSCFLAEC",
                                .templateIndex = 0,
                                .help = 21608,
                                .linkItem = 26,
                                .targetList = 22,
                                .confirm = 23,
                                .cancel = 24,
                                .focus = 0};
// The subtypes as shown: stored subtypes above 8 are shown 4 lower.
constexpr auto kShown = kindRadios<kindlist::areaPanel>();
constexpr int16_t kGridOff = 20, kViewSwitch = 27, kSmooth = 28, kSwitchC = 29, kSwitchD = 30, kSwitchA = 31;
constexpr int16_t kSwitchB = 32, kRecompute = 33, kAxisSwitch = 34, kOptionE = 35, kOptionF = 36, kLowLabel = 37;
// Checking one of these unchecks the others.
constexpr int16_t kExclusive[] = {kGridOff, kSwitchB, kOptionE, kOptionF};

struct AreaState {
    int16_t shown;
    // Set once a subtype radio is picked. The numbering does not round-trip for stored 5 to 8:
    // stored 7 is shown as 7, but storedOf(7) gives 11. An untouched panel must therefore put back
    // the stored number it started with.
    int16_t touched;
};

// Two stored numbers can share a shown one: 5 and 9 both give 5, 8 and 12 both give 8.
int16_t shownOf(int16_t stored) { return static_cast<int16_t>(stored > 8 ? stored - 4 : stored); }
// Shown 1 to 4 stay as they are and 5 upward becomes 9 upward, so 8 gives 12; the result is never
// 5 to 8.
int16_t storedOf(int16_t shown) { return static_cast<int16_t>(shown > 4 ? shown + 4 : shown); }

// The items that depend on the shown subtype.
void updateBySubtype(QplForm* form, int16_t shown) {
    const int16_t low = shown < 5 ? 1 : 0;
    for (int16_t item : {kSwitchA, kOptionE, kOptionF, kLowLabel}) enableFormItem(form, item, low);
    enableFormItem(form, kSwitchB, (shown < 6 || shown == 7 || shown == 11 || shown == 12) ? 1 : 0);
    enableFormItem(form, kSwitchD, (shown != 1 && shown != 3) ? 1 : 0);
}

int16_t areaItemChanged(QplForm* form, int16_t item) {
    if (checkTableLinkItem(form, item)) return item;
    auto* context = static_cast<KindPanelContext*>(form->userData);
    if (!context) return item;
    auto* state = static_cast<AreaState*>(context->values);
    if (const RadioChoice* r = radioOfItem(kShown, item)) {
        state->shown = r->value;
        state->touched = 1;
        // The context was opened with the shown subtype and holds its own copy, so it has to
        // change together with the state.
        context->subtype = r->value;
        // Only the plain areas offer the grid switch.
        const bool plain = item >= 3 && item <= 6;
        enableFormItem(form, kGridOff, (plain && !isFormItemChecked(form, kSwitchB)) ? 1 : 0);
        updateBySubtype(form, state->shown);
    }
    // Checking item 35 clears 20, 32 and 36. Unchecking touches nothing, so all four may be off at
    // once.
    for (int16_t exclusive : kExclusive)
        if (item == exclusive && isFormItemChecked(form, item))
            for (int16_t other : kExclusive)
                if (other != item) setFormItemChecked(form, other, 0);
    // On an existing chart the smoothing switch opens disabled, and checking recompute is what
    // makes it available.
    if (item == kRecompute && isFormItemChecked(form, kRecompute)) enableFormItem(form, kSmooth, 1);
    if (item == kSmooth) {
        const int16_t smooth = readSwitch(form, kSmooth);
        // Smoothing forces switch C on and locks it. Turning smoothing off unlocks C but leaves it
        // checked.
        if (smooth) setFormItemChecked(form, kSwitchC, 1);
        enableFormItem(form, kSwitchC, smooth ? 0 : 1);
    }
    setSwitchDText(form, kSwitchD, state->shown < 7);
    return item;
}

} // namespace

// Only smooth and axisSwitch may be null in v, which hides their items; the other pointers are
// dereferenced without a test.
int16_t editAreaOptions(QplWindow** window, QplWindow* table, int16_t* link, const AreaOptions* v, int16_t newChart) {
    const int16_t stored = *v->subtype;
    AreaState state{shownOf(stored), 0};
    KindPanelSession s{};
    if (!openKindPanel(&s, &kFrame, areaItemChanged, table, state.shown, &state, linkShownFor(link, newChart)))
        return 0;
    QplForm* form = &s.form;
    checkRadioOfValue(form, kShown, state.shown);
    // The item says "off" while the value says "on", so it is inverted here and again when read
    // back.
    showSwitch(form, kGridOff, *v->grid ? 0 : 1);
    const bool smoothOffered = v->smooth != nullptr;
    const int16_t smooth = smoothOffered ? *v->smooth : 0;
    showFormItem(form, kSmooth, smoothOffered ? 1 : 0);
    showFormItem(form, kRecompute, smoothOffered ? 1 : 0);
    showSwitch(form, kSmooth, smooth);
    enableFormItem(form, kSmooth, newChart ? 1 : 0);
    showSwitch(form, kRecompute, *v->recompute);
    // Recompute is offered only for an existing chart that is not smoothed yet.
    enableFormItem(form, kRecompute, (smooth == 0 && !newChart) ? 1 : 0);
    showSwitch(form, kSwitchC, smooth ? 1 : *v->switchC);
    enableFormItem(form, kSwitchC, (newChart && !smooth) ? 1 : 0);
    showSwitch(form, kViewSwitch, *v->viewSwitch);
    enableFormItem(form, kViewSwitch, (smoothOffered && newChart) ? 1 : 0);
    showSwitch(form, kSwitchD, *v->switchD);
    setSwitchDText(form, kSwitchD, state.shown != 7 && state.shown != 8);
    showSwitch(form, kSwitchA, *v->switchA);
    showSwitch(form, kSwitchB, *v->switchB);
    showFormItem(form, kAxisSwitch, v->axisSwitch ? 1 : 0);
    if (v->axisSwitch) showSwitch(form, kAxisSwitch, *v->axisSwitch);
    showSwitch(form, kOptionE, *v->optionE);
    showSwitch(form, kOptionF, *v->optionF);
    enableFormItem(form, kGridOff, state.shown < 5 ? 1 : 0);
    updateBySubtype(form, state.shown);
    if (!fillKindPanelTargets(&s, newChart)) return 0;
    if (runKindPanelForm(&s)) {
        *v->subtype = state.touched ? storedOf(state.shown) : stored;
        *v->grid = readSwitch(form, kGridOff) ? 0 : 1;
        *v->recompute = smoothOffered ? readSwitch(form, kRecompute) : 0;
        if (smoothOffered) *v->smooth = readSwitch(form, kSmooth);
        *v->viewSwitch = readSwitch(form, kViewSwitch);
        *v->switchC = readSwitch(form, kSwitchC);
        *v->switchD = readSwitch(form, kSwitchD);
        *v->switchA = readSwitch(form, kSwitchA);
        *v->switchB = readSwitch(form, kSwitchB);
        if (v->axisSwitch) *v->axisSwitch = readSwitch(form, kAxisSwitch);
        *v->optionE = readSwitch(form, kOptionE);
        *v->optionF = readSwitch(form, kOptionF);
    }
    // Copied before the session is ended, so the answer does not depend on what endKindPanel does
    // to it.
    const int16_t confirmed = s.confirmed;
    endKindPanel(&s, window, link, newChart);
    return confirmed;
}
