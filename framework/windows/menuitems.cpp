// The items of a window's menu bar: checks, enabling, texts, items added to a
// submenu and deleted from it; and the operations the window list uses to
// keep the window menu and the recent-file items.
#include <cstring>

#include "framework/base/alert.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/menus.h"
#include "framework/windows/windowlist.h"
#include "platform/win/menu.h"

// Changes act on the live menu bar, whose handle is in hasMenu, and never on the stored template,
// so they are gone once showWindowMenu destroys the bar and builds it anew. Without a bar they do
// nothing, apart from the debug line for texts. The window list reaches the same functions through
// a table of operations, which installWindowMenuOps has to hand over first.
void checkMenuItem(QplWindow* w, int16_t id, int16_t checked) {
    if (!w || !w->hasMenu) return;
    win::setMenuItemAttr(w->hasMenu, static_cast<uint16_t>(id), true, win::mia::checked,
                         checked ? win::mia::checked : 0);
}

// The attribute is the opposite of the argument: the disabled bit is selected in both cases and
// cleared to enable the item.
void enableMenuItem(QplWindow* w, int16_t id, int16_t enabled) {
    if (!w || !w->hasMenu) return;
    win::setMenuItemAttr(w->hasMenu, static_cast<uint16_t>(id), true, win::mia::disabled,
                         enabled ? 0 : win::mia::disabled);
}

int16_t insertMenuItem(QplWindow* w, int16_t submenuId, int16_t newId, const char* text) {
    if (!w || !w->hasMenu) return 0;
    win::Hwnd sub = win::menuItemSubmenu(w->hasMenu, static_cast<uint16_t>(submenuId), true);
    if (!sub) return 0;
    const char* t = text ? text : "";
    win::MenuItem item{
        .style = t[0] == '-' ? win::mis::separator : win::mis::text, .id = static_cast<uint16_t>(newId), .text = t};
    // Position -1 appends at the end, so the order of the calls is the order of the items.
    return win::insertMenuItem(sub, -1, item) ? 1 : 0;
}

int16_t deleteMenuItem(QplWindow* w, int16_t submenuId, int16_t id) {
    if (!w || !w->hasMenu) return 0;
    win::Hwnd sub = win::menuItemSubmenu(w->hasMenu, static_cast<uint16_t>(submenuId), true);
    if (!sub) return 0;
    return win::deleteMenuItem(sub, static_cast<uint16_t>(id), false) ? 1 : 0;
}

void setMenuItemText(QplWindow* w, int16_t id, const char* text) {
    if (!w) return;
    if (!w->hasMenu) {
        debugMessage("item %d text %s", id, text ? text : "");
        return;
    }
    win::setMenuItemText(w->hasMenu, static_cast<uint16_t>(id), text ? text : "");
}

// Timers with another id are dropped here without a message.
void dispatchWindowTimer(QplWindow* w, int16_t timerId) {
    if (w && timerId == 35) sendWindowMessage(w, qplmsg::timer, 0, 0);
}

namespace {

void appendWindowItem(QplWindow* w, int16_t submenuId, int16_t id, const char* text) {
    insertMenuItem(w, submenuId, id, text);
}

// Deletes from the submenu of the last title shown, as loadWindowMenu recorded it, whereas
// appending takes the submenu from the caller.
void deleteWindowItem(QplWindow* w, int16_t id) { deleteMenuItem(w, w->windowSubmenuId, id); }

constexpr WindowMenuOps kWindowMenuOps = {
    .enableItem = enableMenuItem,
    .checkItem = checkMenuItem,
    .setItemText = setMenuItemText,
    .appendItem = appendWindowItem,
    .deleteItem = deleteWindowItem,
    .updateUndoItems = updateUndoMenus,
};

} // namespace

void installWindowMenuOps() { setWindowMenuOps(&kWindowMenuOps); }
