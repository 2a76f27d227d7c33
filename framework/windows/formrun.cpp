// Showing and running forms, the program-wide modal stack of top-level forms,
// and the registration of the form class.
#include <algorithm>

#include "framework/windows/debuglog.h"
#include "framework/base/dynarray.h"
#include "framework/windows/form.h"
#include "framework/windows/formevents.h"
#include "framework/base/alert.h"
#include "framework/windows/formwindowops.h"
#include "framework/windows/smallcontrols.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/system.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// Frame handles, newest first.
// Global: modal forms nest in the one GUI thread, so there is one stack.
DynArray modalStack{};
bool modalStackReady = false;

win::Hwnd modalAt(int32_t i) { return *static_cast<win::Hwnd*>(getArrayItem(&modalStack, i)); }

bool onModalStack(win::Hwnd h) {
    for (int32_t i = 0; i < modalStack.count; ++i)
        if (modalAt(i) == h) return true;
    return false;
}

void enableFrameAndClient(const std::pair<win::Hwnd, win::Hwnd>& w, bool enabled) {
    win::enableWindow(w.first, enabled);
    if (w.second) win::enableWindow(w.second, enabled);
}

// Without the window library's lists: every other top-level window.
void setOtherWindowsEnabled(bool enabled) {
    for (win::Hwnd h : win::queryChildren(0))
        if (!onModalStack(h)) win::enableWindow(h, enabled);
}

bool isTopLevel(const QplForm* form) { return !form->parentWindow && !form->ownerForm; }

} // namespace

void setWindowsEnabled(int16_t enabled) {
    std::vector<WindowPair> docs;
    if (!listDocumentWindows(&docs)) {
        setOtherWindowsEnabled(enabled != 0);
        return;
    }
    std::vector<WindowPair> palettes = listPaletteWindows();
    win::Hwnd previous = 0;
    for (const auto* list : {&docs, &palettes})
        for (const auto& w : *list) {
            if (onModalStack(w.first)) continue; // a modal window stays usable
            enableFrameAndClient(w, enabled != 0);
            if (enabled) {
                win::setOwner(w.first, 0);
                // Controls inside draw by the state of their whole chain, and
                // those repainted under the form drew disabled: all of them
                // repaint now, not when next hovered.
                win::invalidateRect(w.first, nullptr, true);
            } else {
                // Chained owners keep the disabled windows in order behind the form.
                win::setOwner(w.first, previous);
                previous = w.first;
            }
        }
}

int16_t beginModal(win::Hwnd frame) {
    if (!modalStackReady) {
        initArray(&modalStack, sizeof(win::Hwnd));
        modalStackReady = true;
    }
    if (!insertArrayItem(&modalStack, 0, &frame)) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    if (modalStack.count == 1) {
        setWindowsEnabled(0);
    } else {
        win::Hwnd previous = modalAt(1);
        win::enableWindow(previous, false);
        win::setOwner(frame, previous);
    }
    return 1;
}

void endModal() {
    if (!modalStackReady || modalStack.count == 0) return;
    deleteArrayItem(&modalStack, 0);
    if (modalStack.count == 0)
        setWindowsEnabled(1);
    else
        win::enableWindow(modalAt(0), true);
}

void leaveModal(win::Hwnd frame) {
    if (!modalStackReady) return;
    for (int32_t i = 0; i < modalStack.count; ++i) {
        if (modalAt(i) != frame) continue;
        if (i == 0) {
            endModal();
        } else {
            // Below the top: the frames above keep the windows disabled.
            deleteArrayItem(&modalStack, i);
        }
        return;
    }
}

int32_t modalDepth() { return modalStackReady ? modalStack.count : 0; }

void freeModalStack() {
    if (modalStackReady) freeArray(&modalStack);
    modalStackReady = false;
}

int16_t showForm(QplForm* form) {
    if (!form->frame) return 0;
    if (isTopLevel(form) && (form->flags & formflag::modeless)) {
        win::setWindowPos(form->frame, win::kHwndTop, 0, 0, 0, 0, win::swp::show | win::swp::zorder);
    } else if (isTopLevel(form)) {
        if (!beginModal(form->frame)) return 0;
        win::setWindowPos(form->frame, win::kHwndTop, 0, 0, 0, 0,
                          win::swp::show | win::swp::activate | win::swp::zorder);
    } else {
        win::showWindow(form->frame, true);
    }
    form->visible = 1;
    return 1;
}

void hideForm(QplForm* form) {
    // Leaving the stack first enables the form below, which then takes the
    // activation the hidden frame gives up.
    if (isTopLevel(form) && form->visible && !(form->flags & formflag::modeless)) endModal();
    if (form->frame) win::showWindow(form->frame, false);
    form->visible = 0;
}

void runFormLoop(QplForm* form) {
    win::setWindowPos(form->frame, win::kHwndTop, 0, 0, 0, 0, win::swp::zorder);
    form->closeTaken = 0;
    win::Message m;
    while (true) {
        if (!win::getMessage(m)) {
            win::postQuitMessage(static_cast<int32_t>(m.mp1));
            return;
        }
        win::dispatchMessage(m);
        if (m.msg == win::msg::close && (m.hwnd == form->client || m.hwnd == form->frame)) return;
        // The close taken inside a nested loop (a message box's, a progress
        // box's) ends the run as well.
        if (form->closeTaken) return;
        if (!form->frame || !win::isWindow(form->frame)) return;
    }
}

int16_t runForm(QplForm* form, int16_t focusItem) {
    if (!showForm(form)) return 0;
    if (focusItem < 1 || focusItem > form->lastItem || (form->items[focusItem].state & itemstate::disabled))
        focusItem = form->defaultItem;
    activateFormItem(form, focusItem);
    runFormLoop(form);
    hideForm(form);
    return form->result;
}

int16_t pumpFormMessage(QplForm* form) {
    win::Message m;
    if (!form->frame || !win::peekMessage(m, form->frame, true)) return 0;
    win::dispatchMessage(m);
    return 1;
}

int16_t registerFormClass() {
    if (!win::registerClass(kDialogClass, formWindowProc, 0, 1)) {
        debugMessage("Cannot register form class");
        return 0;
    }
    if (!modalStackReady) {
        initArray(&modalStack, sizeof(win::Hwnd));
        modalStackReady = true;
    }
    return registerSmallControls();
}
