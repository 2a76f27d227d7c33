// Context menus: built item by item, owned by the main window's client, and
// run in a local message loop until an item is chosen or the menu ends.
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/menus.h"
#include "framework/windows/windowmessages.h"
#include "framework/windows/windowstate.h"
#include "platform/win/menu.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/system.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// The context menu that runs (one at a time).
struct PopupRun {
    bool running = false;
    win::Hwnd menu = 0;
    int32_t chosen = -1;
    intptr_t serial = 0; // tells this run's end from a late one of an earlier run
};
// Global: one context menu runs at a time in the GUI thread; `runs` counts the
// runs so that a late end of an earlier one is told apart.
PopupRun run;
intptr_t runs = 0;

win::Hwnd mainClient() {
    QplWindow* main = getMainWindow();
    return main ? main->clientHwnd : 0;
}

win::Hwnd mainFrame() {
    QplWindow* main = getMainWindow();
    return main ? main->frameHwnd : 0;
}

} // namespace

win::Hwnd createEmptyMenu(win::Hwnd owner) {
    win::Hwnd menu = win::createMenu(0, owner);
    if (!menu) showMessage(ids::framework::systemFailed, 1);
    return menu;
}

PopupMenu* createPopupMenu() {
    auto* popup = static_cast<PopupMenu*>(allocMem(sizeof(PopupMenu)));
    if (!popup) {
        showMessage(ids::framework::outOfMemory, 1);
        return nullptr;
    }
    popup->menu = createEmptyMenu(mainClient());
    popup->preselected = -1;
    if (!popup->menu) {
        freeMem(popup);
        return nullptr;
    }
    return popup;
}

int16_t addPopupMenuItem(PopupMenu* popup, int16_t submenuId, const char* text, int16_t id, uint8_t flags) {
    if (!popup || !popup->menu) return 0;
    win::Hwnd target = popup->menu;
    if (submenuId) target = win::menuItemSubmenu(popup->menu, static_cast<uint16_t>(submenuId), true);
    const char* t = text ? text : "";
    win::MenuItem item{.style = t[0] == '-' ? win::mis::separator : win::mis::text,
                       .attribute = static_cast<uint16_t>(((flags & 1) ? 0 : win::mia::disabled) |
                                                          ((flags & 2) ? win::mia::checked : 0)),
                       .id = static_cast<uint16_t>(id),
                       .text = t};
    if (flags & 4) {
        item.submenu = win::createMenu(0, mainClient());
        if (!item.submenu) target = 0;
    }
    if (!target || !win::insertMenuItem(target, -1, item)) {
        if (item.submenu) win::destroyWindow(item.submenu);
        showMessage(ids::framework::systemFailed, 1);
        return 0;
    }
    return 1;
}

int32_t runPopupMenu(PopupMenu* popup, int16_t x, int16_t y) {
    if (!popup || !popup->menu || run.running) return -1;
    // Headless, a menu that no script answers would wait for ever.
    if (win::activePresenter() == win::PresenterKind::headless && !win::hasPendingInput()) return -1;
    win::Hwnd client = mainClient(), frame = mainFrame();
    int32_t top = win::querySysValue(win::SysValue::screenHeight) - y;
    int32_t left = x;
    uint32_t options = win::pu::keyboard | win::pu::mouseButton1 | win::pu::hConstrain | win::pu::vConstrain;
    if (popup->preselected >= 0) {
        win::Bounds r;
        if (win::menuItemRect(popup->menu, static_cast<uint16_t>(popup->preselected), false, &r)) left += r.right / 2;
        options |= win::pu::positionOnItem;
    }
    run = {true, popup->menu, -1, ++runs};
    if (!win::popupMenu(0, client, popup->menu, left, top, popup->preselected, options)) {
        run = {};
        return -1;
    }
    int32_t result = -1;
    win::Message m;
    while (true) {
        if (!win::getMessage(m)) {
            win::postQuitMessage(static_cast<int32_t>(m.mp1));
            win::cancelMenu();
            break;
        }
        win::dispatchMessage(m);
        if (m.msg == win::msg::command && m.hwnd == client) {
            result = run.chosen;
            break;
        }
        if (m.msg == qplprivate::endContextMenu && m.hwnd == frame && m.mp1 == run.serial) break;
    }
    run = {};
    return result;
}

void destroyPopupMenu(PopupMenu* popup) {
    if (!popup) return;
    if (popup->menu) win::destroyWindow(popup->menu);
    freeMem(popup);
}

bool notePopupChoice(int16_t id) {
    if (!run.running) return false;
    run.chosen = id;
    return true;
}

void notePopupMenuEnd(win::Hwnd menu) {
    if (run.running && menu == run.menu) win::postMessage(mainFrame(), qplprivate::endContextMenu, run.serial, 0);
}
