// The progress box of a nonlinear fit: opening, updates, Cancel and closing.
#include "chart/model/fitprogress.h"

#include <cstdio>

#include "chart/model/chartrequests.h"
#include "framework/windows/formitems.h"
#include "platform/win/window.h"

namespace {

constexpr const char* kBoxResource = "RSCNONL";
constexpr int kBoxTemplate = 0;
constexpr int16_t kFormFlags = 5; // titled, centred

// The window itself is tested as well, since the form record alone does not show that its frame
// still exists.
bool isBoxOpen(const FitProgress* p) { return p->form.open && p->form.frame && win::isWindow(p->form.frame); }

// Starts from a fresh form record. If the box cannot be opened or shown, `invisible` is set and
// later updates are skipped, so the fit runs on without a box.
void openBox(FitProgress* p) {
    QplForm* form = &p->form;
    *form = QplForm{};
    if (!openForm(form, kBoxResource, kBoxTemplate, onFitProgressEvent, kFormFlags)) {
        closeForm(form);
        p->invisible = 1;
        return;
    }
    // onFitProgressEvent finds the fit's record through this pointer, so the record must stay in
    // place while the box is open.
    form->userData = p;
    char text[24];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(p->curve));
    setFormItemText(form, fitprogressitem::curve, text);
    setFormItemText(form, fitprogressitem::iterations, "");
    setFormItemText(form, fitprogressitem::merit, "");
    if (!showForm(form)) {
        closeForm(form);
        p->invisible = 1;
        return;
    }
    updateAllFormItems(form);
}

void updateBox(FitProgress* p) {
    if (!isBoxOpen(p)) return;
    QplForm* form = &p->form;
    // A press of Cancel stays seen, also when the callback missed it.
    if (isFormItemChecked(form, fitprogressitem::cancel)) p->cancel = 1;
    char text[40];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(p->iterations));
    setFormItemText(form, fitprogressitem::iterations, text);
    // Up to ten significant digits: 1234567.891234 is shown as 1234567.891.
    std::snprintf(text, sizeof text, "%-.10g", p->merit);
    setFormItemText(form, fitprogressitem::merit, text);
    // The two changed items are repainted at once, as no modal loop runs to do it between the
    // fit's iterations.
    repaintFormItem(form, fitprogressitem::iterations);
    repaintFormItem(form, fitprogressitem::merit);
    pumpFormMessage(form);
}

void closeBox(FitProgress* p) {
    // The end request also arrives when no box was opened; there is nothing to close then.
    if (!p->form.open) return;
    hideForm(&p->form);
    closeForm(&p->form);
    p->form.userData = nullptr;
}

} // namespace

int32_t handleFitProgressRequest(FitProgress* progress, int32_t request) {
    if (!progress) return 1;
    // Tested before `invisible` and the iteration count, so that the end request can never open or
    // update a box.
    if (request == chartrequest::fitProgressEnd) {
        closeBox(progress);
        return 1;
    }
    if (progress->invisible) return 1;
    // A count of 0 means open, so the fit must send it once, before its first counted iteration;
    // sending it again would reset the form of a box still open.
    if (progress->iterations == 0)
        openBox(progress);
    else
        updateBox(progress);
    return 1;
}

int16_t onFitProgressEvent(QplForm* form, int16_t item) {
    // Other items are passed back unchanged. Cancel only raises the flag and returns -1; the box
    // stays until the fit sends its end request.
    if (item != fitprogressitem::cancel) return item;
    if (auto* p = static_cast<FitProgress*>(form ? form->userData : nullptr)) p->cancel = 1;
    return -1;
}
