// The window registry: records in creation order, the most recently activated
// last; lookups, counts and the binding of records to system windows.
#include <algorithm>

#include "framework/windows/crossthread.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowstate.h"
#include "platform/win/window.h"

// The record pointer is stored in the system window itself, at offset 0. Callers must expect null,
// both for a null handle and for a window with no record bound.
QplWindow* boundWindow(win::Hwnd hwnd) {
    if (!hwnd) return nullptr;
    return reinterpret_cast<QplWindow*>(win::windowPtr(hwnd, 0));
}

// Binding null detaches the record; docWindowProc then gives the window's messages the default
// handling.
void bindWindow(win::Hwnd hwnd, QplWindow* window) {
    if (hwnd) win::setWindowPtr(hwnd, 0, reinterpret_cast<win::MsgParam>(window));
}

QplWindow* windowFromHwnd(win::Hwnd hwnd) { return boundWindow(hwnd); }

// Only pointers are compared and the record is not read, so callers use this to test whether a
// window survived a handler call.
int16_t indexOfWindow(const QplWindow* window) {
    const DynArray& r = windowLibrary().registry;
    for (int32_t i = 0; i < r.count; ++i)
        if (getArrayPtr(&r, i) == window) return static_cast<int16_t>(i);
    return -1;
}

QplWindow* getWindowAt(int16_t index) {
    const DynArray& r = windowLibrary().registry;
    // The null past the end also terminates the loops that call this with a rising index.
    if (index < 0 || index >= r.count) return nullptr;
    return static_cast<QplWindow*>(getArrayPtr(&r, index));
}

int16_t countWindows(int16_t type, int16_t kindCode, int16_t visibleOnly) {
    const DynArray& r = windowLibrary().registry;
    int16_t n = 0;
    for (int32_t i = 0; i < r.count; ++i) {
        auto* w = static_cast<QplWindow*>(getArrayPtr(&r, i));
        // A type or kindCode of -1 matches every window.
        if (type != -1 && w->type != type) continue;
        if (kindCode != -1 && w->kindCode != kindCode) continue;
        if (visibleOnly && !w->visible) continue;
        ++n;
    }
    return n;
}

QplWindow* findWindow(int32_t (*predicate)(QplWindow* window, void* data), void* data) {
    const DynArray& r = windowLibrary().registry;
    for (int32_t i = 0; i < r.count; ++i) {
        auto* w = static_cast<QplWindow*>(getArrayPtr(&r, i));
        // Only the low 16 bits of the answer count, so 0x10000 means no. The search runs from the
        // least recently activated window upwards.
        if (predicate(w, data) & 0xFFFF) return w;
    }
    return nullptr;
}

QplWindow* getMainWindow() { return windowLibrary().mainWindow; }

QplWindow* getActiveDocWindow(QplWindow* window) {
    auto& lib = windowLibrary();
    // For the main window, or with no window given, the answer is the last activated one;
    // otherwise it is the window whose frame contains this client.
    if (!window || window == lib.mainWindow) return lib.lastActive;
    win::Hwnd parent = win::parentOf(window->clientHwnd);
    if (!parent) return nullptr;
    return boundWindow(win::windowFromId(parent, win::fid::client));
}

// Clears every reference the library state holds to the window here: registry, window list,
// palettes, lastActive and mainWindow. The record itself is not freed.
void unregisterWindow(QplWindow* window) {
    auto& lib = windowLibrary();
    int16_t i = indexOfWindow(window);
    if (i >= 0) deleteArrayItem(&lib.registry, i);
    for (DynArray* list : {&lib.windowList, &lib.palettes}) {
        for (int32_t k = list->count - 1; k >= 0; --k)
            if (getArrayPtr(list, k) == window) deleteArrayItem(list, k);
    }
    if (lib.lastActive == window) lib.lastActive = nullptr;
    if (lib.mainWindow == window) lib.mainWindow = nullptr;
}

void activateRecord(QplWindow* window, int16_t active) {
    auto& lib = windowLibrary();
    // Controls and inner windows are left out, so that entering a field does not replace its form
    // as the last active window.
    if (active && window->type != qpltype::control && window->type != qpltype::inner) {
        lib.lastActive = window;
        noteLastActive(window);
        int16_t i = indexOfWindow(window);
        // With A, B, C registered, activating A gives B, C, A, which makes B the next choice of
        // raiseOldestDocWindow.
        if (i >= 0) moveArrayItem(&lib.registry, i, lib.registry.count - 1);
    }
    // This must follow the update of lastActive, which decides which list item gets the check
    // mark.
    if (active && window->type == qpltype::document) updateWindowMenus(window);
    if (active && window->type != qpltype::main) activateWindowHelp(window);
    // The handler is called last because it may destroy the window; nothing after it uses the
    // record. On deactivation, this message is all that happens.
    sendWindowMessage(window, qplmsg::activate, active ? 1 : 0, 0);
}
