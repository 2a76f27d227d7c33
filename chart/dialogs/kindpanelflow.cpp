// The run shared by the chart-kind option panels.
#include "chart/dialogs/kindpanelflow.h"

#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

// Takes one panel from opening to closing around a KindPanelSession that must outlive the run,
// since the form's user data points into it. The steps go in the order openKindPanel,
// fillKindPanelTargets, runKindPanelForm, endKindPanel, and the panel shows and reads its own
// values in between. The confirmed flag set by the run decides whether the last step hands
// anything back. The other helpers translate between form items and values and need no session.
constexpr int16_t kKindPanelFlowFormFlags = 5; // titled, centred
constexpr int16_t kNoRun = 0;                  // the form could not be shown

} // namespace

int16_t openKindPanel(KindPanelSession* session, const KindPanelFrame* frame, QplFormCallback callback,
                      QplWindow* table, int16_t subtype, void* values, int16_t linkShown) {
    session->frame = frame;
    session->confirmed = 0;
    if (!openForm(&session->form, frame->resource, frame->templateIndex, callback, kKindPanelFlowFormFlags)) return 0;
    session->form.helpId = frame->help;
    session->context = KindPanelContext{frame->linkItem, table, subtype, values, linkShown};
    session->form.userData = &session->context;
    // Reads the context through the form's user data, so it has to come after the two assignments
    // above.
    initTableLinkItem(&session->form);
    return 1;
}

int16_t linkShownFor(const int16_t* link, int16_t newChart) {
    if (!link) return 1;
    // Only kLinkOffered makes the item changeable. With no link pointer the result is 1 even for a
    // new chart, which shows the item checked but disabled.
    if (newChart) return kLinkOffered;
    return *link ? 1 : 0;
}

int16_t fillKindPanelTargets(KindPanelSession* session, int16_t enabled) {
    enableFormItem(&session->form, session->frame->targetList, enabled ? 1 : 0);
    if (fillTargetWindowList(&session->targets, &session->form, session->frame->targetList,
                             ids::grapheditor::untitledTitle))
        return 1;
    // The failed fill has already emptied the list, so only the form remains to be closed.
    closeForm(&session->form);
    return 0;
}

int16_t runKindPanelForm(KindPanelSession* session) {
    const KindPanelFrame* frame = session->frame;
    const int16_t result = runForm(&session->form, frame->focus);
    // A frame with confirm 22 accepts result 22 alone; with confirm 0, everything except cancel
    // and kNoRun counts as a confirmation.
    if (frame->confirm > 0)
        session->confirmed = result == frame->confirm ? 1 : 0;
    else
        session->confirmed = (result == frame->cancel || result == kNoRun) ? 0 : 1;
    return session->confirmed;
}

void endKindPanel(KindPanelSession* session, QplWindow** window, int16_t* link, int16_t take) {
    if (session->confirmed) {
        if (link) *link = readSwitch(&session->form, session->frame->linkItem);
        QplWindow* chosen = takeTargetWindow(&session->targets, take);
        if (take && window) *window = chosen;
    } else {
        // Called for its clean-up: take 0 yields no window but still frees the list, while the
        // form is open.
        takeTargetWindow(&session->targets, 0);
    }
    session->form.userData = nullptr;
    closeForm(&session->form);
}

int16_t checkedRadioValue(QplForm* form, std::span<const RadioChoice> set, int16_t none) {
    for (const RadioChoice& r : set)
        if (isFormItemChecked(form, r.item)) return r.value;
    return none;
}

void checkRadioOfValue(QplForm* form, std::span<const RadioChoice> set, int16_t value) {
    for (const RadioChoice& r : set)
        if (r.value == value) {
            setFormItemChecked(form, r.item, 1);
            return;
        }
    for (const RadioChoice& r : set) setFormItemChecked(form, r.item, 0);
}

const RadioChoice* radioOfItem(std::span<const RadioChoice> set, int16_t item) {
    for (const RadioChoice& r : set)
        if (r.item == item) return &r;
    return nullptr;
}

void showRadioPair(QplForm* form, int16_t on, int16_t off, int16_t value) {
    setFormItemChecked(form, value ? on : off, 1);
}

void showSwitch(QplForm* form, int16_t item, int16_t value) { setFormItemChecked(form, item, value ? 1 : 0); }

int16_t readSwitch(QplForm* form, int16_t item) { return isFormItemChecked(form, item) ? 1 : 0; }

void setSwitchDText(QplForm* form, int16_t item, bool walls) {
    const char* text = getResString(walls ? ids::analysis::switchTextWalls : ids::analysis::switchTextFrame);
    setFormItemText(form, item, text ? text : "");
}
