// The hint note: one modeless form at a time.
#include "framework/windows/hintnote.h"

#include <algorithm>

#include "framework/windows/form.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"

namespace {

// The note's distance from the desktop's edges, in pixels.
constexpr int32_t kNoteMargin = 8;

// Global: the one hint note of the program; a newer hint replaces it.
QplForm hintNote{};

} // namespace

int16_t showHintNote(const char* resource, int index, int16_t helpId) {
    closeHintNote();
    constexpr int16_t kNoteFlags = formflag::titled | formflag::noCentre | formflag::modeless;
    if (!openForm(&hintNote, resource, index, nullptr, kNoteFlags)) {
        closeForm(&hintNote);
        return 0;
    }
    hintNote.helpId = helpId;
    // Out of the way of the work: the desktop's bottom-right corner.
    const win::Bounds r = win::windowRect(hintNote.frame);
    const int32_t sw = win::querySysValue(win::SysValue::screenWidth);
    const int32_t width = r.right - r.left;
    win::setWindowPos(hintNote.frame, win::kHwndTop, std::max(0, sw - width - kNoteMargin), kNoteMargin, 0, 0,
                      win::swp::move);
    if (!showForm(&hintNote)) {
        closeForm(&hintNote);
        return 0;
    }
    return 1;
}

QplForm* shownHintNote() {
    return hintNote.open && hintNote.visible && hintNote.frame && win::isWindowVisible(hintNote.frame) ? &hintNote
                                                                                                       : nullptr;
}

void closeHintNote() {
    if (hintNote.open) closeForm(&hintNote);
    hintNote = QplForm{};
}
