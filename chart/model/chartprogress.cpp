// The progress box of chart computations: opening, updates and the stop
// button.
#include "chart/model/chartprogress.h"

#include "framework/windows/formitems.h"
#include "platform/win/window.h"

namespace {

constexpr const char* kBoxResource = "RSCFLIST";
constexpr int kBoxTemplate = 0;
constexpr int16_t kFormFlags = 5; // titled, centred

ProgressBoxState* stateOf(QplForm* form) { return form ? static_cast<ProgressBoxState*>(form->userData) : nullptr; }

bool isBoxOpen(const ProgressBoxState* state) {
    return state->form.open && state->form.frame && win::isWindow(state->form.frame);
}

int32_t updateBox(ProgressBoxState* state) {
    QplForm* form = &state->form;
    // The stop button's press stays seen: the button reports no checked
    // state of its own, so only a set state is taken over.
    if (isFormItemChecked(form, progressboxitem::stop)) state->stopFlag = 1;
    setFormItemInt(form, progressboxitem::current, state->current);
    setFormItemText(form, progressboxitem::itemText, state->itemText);
    repaintFormItem(form, progressboxitem::current);
    repaintFormItem(form, progressboxitem::itemText);
    pumpFormMessage(form);
    return 1;
}

int32_t openBox(ProgressBoxState* state) {
    QplForm* form = &state->form;
    // A box whose windows went away is opened afresh.
    if (form->open) closeForm(form);
    *form = QplForm{};
    if (!openForm(form, kBoxResource, kBoxTemplate, progressBoxEvent, kFormFlags)) {
        closeForm(form);
        return 0;
    }
    form->userData = state;
    state->stopFlag = 0;
    setFormItemText(form, progressboxitem::caption, state->caption);
    setFormItemText(form, progressboxitem::itemText, state->itemText);
    setFormItemInt(form, progressboxitem::current, state->current);
    setFormItemInt(form, progressboxitem::total, state->total);
    if (!showForm(form)) {
        closeForm(form);
        return 0;
    }
    updateAllFormItems(form);
    return 1;
}

} // namespace

int32_t showProgressBox(ProgressBoxState* state) {
    if (!state) return 0;
    return isBoxOpen(state) ? updateBox(state) : openBox(state);
}

int16_t progressBoxEvent(QplForm* form, int16_t item) {
    if (item != progressboxitem::stop) return item;
    if (ProgressBoxState* state = stateOf(form)) state->stopFlag = 1;
    return -1;
}

void endProgressBox(ProgressBoxState* state) {
    if (!state || !state->form.open) return;
    hideForm(&state->form);
    closeForm(&state->form);
    state->form.userData = nullptr;
}
