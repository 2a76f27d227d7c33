// The command path of document windows and the command state query.
#include "framework/windows/crossthread.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowstate.h"

// Routes a command id to whoever answers for it. Ids from windowMenuBase up belong to the window
// menu functions; the rest go to the window's handler as messages, with the main window as second
// choice. runCommand first asks isCommandEnabled, which gets the state bits of ordinary ids from
// askCommandState.
int32_t askCommandState(QplWindow* w, int16_t id) {
    int32_t state = sendWindowMessage(w, qplmsg::commandState, id, 0);
    QplWindow* main = getMainWindow();
    if ((state & cmdstate::askMain) && main && main != w) state = sendWindowMessage(main, qplmsg::commandState, id, 0);
    return state;
}

int16_t isCommandEnabled(QplWindow* w, int16_t id) {
    int16_t base = w->windowMenuBase;
    if (base > 0 && id >= base) return isWindowMenuCommandEnabled(static_cast<int16_t>(id - base));
    return (askCommandState(w, id) & cmdstate::enabled) ? 1 : 0;
}

void runCommand(QplWindow* w, int16_t id) {
    if (!isCommandEnabled(w, id)) return;
    win::Hwnd client = w->clientHwnd;
    QplWindow* main = getMainWindow();
    int16_t base = w->windowMenuBase;
    if (w == main || base <= 0 || id < base) {
        if (sendWindowMessage(w, qplmsg::command, id, 0) == 0 && main && main != w && windowFromHwnd(client) == w)
            sendWindowMessage(main, qplmsg::command, id, 0);
    } else {
        runWindowMenuCommand(w, static_cast<int16_t>(id - base));
    }
    // The command may have destroyed w, so the client handle saved beforehand decides whether the
    // record may still be used.
    if (windowFromHwnd(client) == w) updateWindowMenus(w);
}
