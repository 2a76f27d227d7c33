// Dispatch between forms and the window library, with the defaults of empty
// slots.
#include "framework/windows/formwindowops.h"

namespace {
// Global: the seam's one table, set by initFormLibrary.
const FormWindowOps* installed = nullptr;

// Answers a table of empty slots when none is installed, so the wrappers test only the slot and
// never the table pointer.
const FormWindowOps& ops() {
    static constexpr FormWindowOps none{};
    return installed ? *installed : none;
}
} // namespace

void setFormWindowOps(const FormWindowOps* o) { installed = o; }

const FormWindowOps* getFormWindowOps() { return installed; }

win::Hwnd windowClientOf(QplWindow* window) { return ops().clientOf ? ops().clientOf(window) : 0; }

win::Hwnd windowFrameOf(QplWindow* window) { return ops().frameOf ? ops().frameOf(window) : 0; }

win::Hwnd lastActiveDocumentClient() { return ops().lastActiveClient ? ops().lastActiveClient() : 0; }

bool listDocumentWindows(std::vector<WindowPair>* out) {
    // Tells a missing slot apart from an empty list: true with no entries means that there are no
    // document windows, false that nobody can list them.
    if (!ops().documentWindows) return false;
    *out = ops().documentWindows();
    return true;
}

std::vector<WindowPair> listPaletteWindows() {
    return ops().paletteWindows ? ops().paletteWindows() : std::vector<WindowPair>{};
}

bool createFormControlWindow(QplForm* form, int16_t item, int32_t x, int32_t y, int32_t w, int32_t h) {
    // An empty slot counts as success, since the test short-circuits before the call; only a
    // creator that answers 0 makes this false.
    return !ops().createFormControl || ops().createFormControl(form, item, x, y, w, h) != 0;
}

int32_t sendFormControlMessage(QplForm* form, int16_t item, int16_t code, intptr_t mp1, intptr_t mp2) {
    // A 0 may be the control's own answer or mean that the slot is empty; callers cannot tell
    // which.
    return ops().sendControl ? ops().sendControl(form, item, code, mp1, mp2) : 0;
}

void showFormHelpPanel(win::Hwnd frame, int16_t panel) {
    if (ops().showHelp) ops().showHelp(frame, panel);
}

win::Hwnd formClientWindow(QplForm* form) { return ops().formClient ? ops().formClient(form) : 0; }
