// Forms on the window library: the library's windows are the document and
// palette windows the modal stack disables, the owners of top-level forms and
// the parents of embedded forms; registered control kinds (kind 44) become
// form controls through it.
#include "framework/windows/formwindows.h"

#include "framework/windows/form.h"
#include "framework/windows/hintnote.h"
#include "framework/windows/formwindowops.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/window.h"
#include "platform/win/window.h"

namespace {

win::Hwnd clientOfWindow(QplWindow* w) { return w ? w->clientHwnd : 0; }
win::Hwnd frameOfWindow(QplWindow* w) { return w ? w->frameHwnd : 0; }

win::Hwnd lastActiveClient() {
    QplWindow* w = getActiveDocWindow(nullptr);
    // The type is checked again here, so a window of another type never becomes the owner of a
    // form.
    return w && w->type == qpltype::document ? w->clientHwnd : 0;
}

// Walks the registry from index 0 until getWindowAt answers null, which keeps registry order.
// Windows without a frame are left out.
std::vector<std::pair<win::Hwnd, win::Hwnd>> windowsWhere(bool (*pick)(const QplWindow*)) {
    std::vector<std::pair<win::Hwnd, win::Hwnd>> out;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (pick(w) && w->frameHwnd) out.emplace_back(w->frameHwnd, w->clientHwnd);
    return out;
}

std::vector<std::pair<win::Hwnd, win::Hwnd>> documentWindows() {
    return windowsWhere([](const QplWindow* w) { return w->type == qpltype::document; });
}

std::vector<std::pair<win::Hwnd, win::Hwnd>> paletteWindows() {
    // Of the named windows, only those with the small title bar count as palettes.
    return windowsWhere(
        [](const QplWindow* w) { return w->type == qpltype::named && (w->style & qplstyle::miniTitle); });
}

// The form and item index must be valid, as they are used unchecked. Without a registered handler
// or item data nothing is created.
win::Hwnd createFormControl(QplForm* form, int16_t item, int32_t x, int32_t y, int32_t w, int32_t h) {
    QplWindowHandler handler = findControlKind(itemKindControl);
    auto* data = static_cast<QplControlData*>(form->items[item].data);
    if (!handler || !data) return 0;
    QplWindow* control = createWindow(form, 0, qpltype::control, itemKindControl, nullptr, handler, data, item);
    if (!control) return 0;
    // A window already recorded in the item data, for instance during creation, is kept.
    if (!data->window) data->window = control;
    int32_t clientHeight = gpi::heightOf(win::windowRect(form->client));
    // Turns y from the top into a position from the bottom: in a client 200 high, a control at y
    // 30 with height 20 is placed at 200 - 30 - 20 = 150.
    win::setWindowPos(control->frameHwnd, win::kHwndTop, x, clientHeight - y - h, w, h,
                      win::swp::move | win::swp::size | win::swp::zorder | win::swp::show);
    return control->clientHwnd;
}

int32_t sendControl(QplForm* form, int16_t item, int16_t code, intptr_t mp1, intptr_t mp2) {
    auto* data = static_cast<QplControlData*>(form->items[item].data);
    QplWindowHandler handler = findControlKind(itemKindControl);
    // Until the control's window is recorded, messages answer 0, so a text length asked for early
    // reads as 0.
    if (!data || !data->window || !handler) return 0;
    return handler(data->window, code, mp1, mp2);
}

win::Hwnd clientOfForm(QplForm* form) { return form ? form->client : 0; }

void showFormPanel(win::Hwnd frame, int16_t panel) {
    // The frame is set first, so the panel opens with it already recorded as the active window.
    setHelpActiveWindow(frame);
    showHelpPanel(panel);
}

constexpr FormWindowOps kLibraryOps{
    .clientOf = clientOfWindow,
    .frameOf = frameOfWindow,
    .lastActiveClient = lastActiveClient,
    .documentWindows = documentWindows,
    .paletteWindows = paletteWindows,
    .createFormControl = createFormControl,
    .sendControl = sendControl,
    .showHelp = showFormPanel,
    .formClient = clientOfForm,
};

} // namespace

int16_t initFormLibrary() {
    setFormWindowOps(&kLibraryOps);
    return registerFormClass();
}

void termFormLibrary() {
    closeHintNote();
    freeModalStack();
    // Removed last, so closing the note and freeing the modal stack still run with the library's
    // operations installed.
    setFormWindowOps(nullptr);
}
