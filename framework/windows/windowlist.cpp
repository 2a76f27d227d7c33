// The window list, the window menu block and recent-file items of each
// window's menu, and the window-menu commands.
#include "framework/windows/windowlist.h"

#include <cmath>
#include <cstring>

#include "framework/windows/crossthread.h"
#include "framework/windows/windowhelp.h"
#include "framework/base/alert.h"
#include "framework/base/stringid.h"
#include "framework/windows/windowstate.h"
#include "platform/win/input.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// Global: the seam's one table (setWindowMenuOps) and the program's one list
// of recent files.
const WindowMenuOps* menuOps = nullptr;
DynArray* recentFiles = nullptr;

// This and the two wrappers below let the rest of the file change menu items without first testing
// the table or the slot.
void enableItem(QplWindow* w, int16_t id, int16_t on) {
    if (menuOps && menuOps->enableItem) menuOps->enableItem(w, id, on);
}
void checkItem(QplWindow* w, int16_t id, int16_t on) {
    if (menuOps && menuOps->checkItem) menuOps->checkItem(w, id, on);
}
void setItemText(QplWindow* w, int16_t id, const char* text) {
    if (menuOps && menuOps->setItemText) menuOps->setItemText(w, id, text);
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The part of a path before the shortened middle: a drive ("C:\") or the root.
size_t rootLength(const char* path) {
    // The length test comes first so that path[1] and path[2] lie inside the string; "C:" alone
    // counts as having no root. An empty path gives 0.
    if (std::strlen(path) >= 3 && path[1] == ':' && isSeparator(path[2])) return 3;
    return isSeparator(path[0]) ? 1 : 0;
}

// Visible document windows from the most recently activated backwards.
int32_t recentDocWindows(QplWindow** out, int32_t max) {
    // activateRecord moves a window to the end of the registry, so walking down from the last
    // index gives the latest first. The loop stops at max, which keeps callers inside their fixed
    // arrays.
    int32_t k = 0;
    for (int16_t i = static_cast<int16_t>(windowLibrary().registry.count - 1); i >= 0 && k < max; --i) {
        QplWindow* w = getWindowAt(i);
        if (w->type == qpltype::document && w->visible) out[k++] = w;
    }
    return k;
}

void placeFrameTopDown(QplWindow* w, int32_t x, int32_t y, int32_t cx, int32_t cy) {
    // The window system measures y upwards from the bottom of the screen to the window's lower
    // edge. On a screen 768 high, a frame 8 from the top and 368 high goes to 768 - 8 - 368 = 392.
    int32_t screenH = win::querySysValue(win::SysValue::screenHeight);
    win::setWindowPos(w->frameHwnd, 0, x, screenH - y - cy, cx, cy, win::swp::move | win::swp::size);
}

// Every menu gets new list items, but only the concerned window also gets its command states and
// check marks refreshed. A document window gets its own refreshed when activateRecord next
// activates it.
void refreshAllWindowMenus(QplWindow* concerned) {
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (w->hasMenu) rebuildWindowMenu(w);
    if (concerned) updateWindowMenus(concerned);
}

} // namespace

void setWindowMenuOps(const WindowMenuOps* ops) { menuOps = ops; }
// Only the pointer is kept and nothing here frees the list, so it must stay valid until it is
// replaced or set to null.
void setRecentFileList(DynArray* list) { recentFiles = list; }
DynArray* getRecentFileList() { return recentFiles; }

void copyTruncated(char* destination, const char* source, int16_t n) {
    size_t len = std::strlen(source);
    // A negative n would become a huge value in the size_t comparison below; as 0 it yields just
    // the terminator.
    if (n < 0) n = 0;
    if (len <= static_cast<size_t>(n)) {
        std::memcpy(destination, source, len + 1);
        return;
    }
    // There is no room for the dots below three characters, so the text is simply cut.
    if (n < 3) {
        std::memcpy(destination, source, static_cast<size_t>(n));
        destination[n] = 0;
        return;
    }
    // With n = 28 and a source of 40 characters, 25 are copied and "..." plus its terminator fill
    // bytes 25 to 28.
    std::memcpy(destination, source, static_cast<size_t>(n - 3));
    std::memcpy(destination + n - 3, "...", 4);
}

void abbreviatePath(const char* path, int16_t n, char* out) {
    if (n < 14) n = 14;
    size_t len = std::strlen(path);
    if (len <= static_cast<size_t>(n)) {
        std::memcpy(out, path, len + 1);
        return;
    }
    std::string head(path, rootLength(path));
    head += "...";
    // This is the first index from which the rest of the path still fits behind the head. A path
    // of 60 characters under "C:\" with n = 45 gives 60 + 6 - 45 = 21, which leaves 39 characters
    // after the 6 of "C:\...". The minimum n of 14 exceeds the longest head, so p stays below len.
    size_t p = len + head.size() - static_cast<size_t>(n);
    // The first separator at or after p gives the longest tail that starts at a whole directory or
    // file name.
    for (size_t i = p; i < len; ++i)
        if (isSeparator(path[i])) {
            std::string r = head + (path + i);
            std::memcpy(out, r.c_str(), r.size() + 1);
            return;
        }
    // The file name alone is too long: shorten it and keep its extension.
    size_t from = 0;
    // No separator follows p, so the last one before it starts the file name. Testing i before the
    // decrement lets the loop reach index 0 without wrapping the unsigned counter. Without any
    // separator, from stays 0 and the whole path is taken as the name.
    for (size_t i = p; i-- > 0;)
        if (isSeparator(path[i])) {
            from = i;
            break;
        }
    std::string name(path + from);
    const char* dot = std::strrchr(path + from, '.');
    std::string ext = dot ? dot : "";
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    size_t keep = static_cast<size_t>(std::max(0, n - static_cast<int>(head.size()) - 5));
    if (name.size() > keep) name.resize(keep);
    std::string r = head + name + "~" + ext;
    std::memcpy(out, r.c_str(), r.size() + 1);
}

void windowListItemText(const QplWindow* w, char* out) {
    // name points into the title and moves past each separator found, so "C:\docs\a.txt" ends at
    // "a.txt". A title without separators is used whole.
    const char* name = w->title;
    for (const char* p = w->title; *p; ++p)
        if (isSeparator(*p)) name = p + 1;
    copyTruncated(out, name, 28);
}

void updateWindowListItem(QplWindow* window) {
    auto& list = windowLibrary().windowList;
    for (int32_t i = 0; i < list.count; ++i) {
        if (getArrayPtr(&list, i) != window) continue;
        char text[29];
        windowListItemText(window, text);
        // The item id depends on the position in the window list, not in the registry: the second
        // listed window has i = 1 and is item windowMenuBase + 11 in every menu.
        for (int16_t k = 0; QplWindow* w = getWindowAt(k); ++k)
            if (w->hasMenu) setItemText(w, static_cast<int16_t>(w->windowMenuBase + winmenu::firstListed + i), text);
    }
}

void addToWindowList(QplWindow* window) {
    auto& list = windowLibrary().windowList;
    // A window shown twice keeps its first place, so it has one item and the order of the others
    // does not change.
    for (int32_t i = 0; i < list.count; ++i)
        if (getArrayPtr(&list, i) == window) return;
    // The array stores pointers, so the address of the pointer is passed. If the append fails, the
    // menus are left alone because the list has not changed.
    if (!appendArrayItem(&list, &window)) {
        showMessage(ids::framework::outOfMemory, 1);
        return;
    }
    refreshAllWindowMenus(window);
}

void removeFromWindowList(QplWindow* window) {
    auto& list = windowLibrary().windowList;
    // Going backwards keeps a deletion from shifting entries that are still to be checked.
    for (int32_t i = list.count - 1; i >= 0; --i)
        if (getArrayPtr(&list, i) == window) deleteArrayItem(&list, i);
    // Later windows have moved up one position and need new item ids, so all menus are rebuilt,
    // not just this window's.
    refreshAllWindowMenus(window);
}

int32_t windowListCount() { return windowLibrary().windowList.count; }

QplWindow* windowListAt(int32_t index) {
    auto& list = windowLibrary().windowList;
    // runWindowMenuCommand relies on this null for items past the end of the list.
    if (index < 0 || index >= list.count) return nullptr;
    return static_cast<QplWindow*>(getArrayPtr(&list, index));
}

void updateWindowMenus(QplWindow* w) {
    // The registry lookup comes before w->hasMenu because it compares pointers only; a record that
    // is no longer registered is not read.
    if (!w || indexOfWindow(w) < 0 || !w->hasMenu) return;
    for (int32_t i = 0; i < w->menuCommands.count; ++i) {
        int16_t id = *static_cast<int16_t*>(getArrayItem(&w->menuCommands, i));
        int32_t state = askCommandState(w, id);
        // Asking for the state can run window handlers, so w is looked up again before it is used
        // further.
        if (indexOfWindow(w) < 0) return;
        enableItem(w, id, (state & cmdstate::enabled) ? 1 : 0);
        // An answer with neither bit leaves the check mark as it was, and checked wins if both are
        // set. A state of 5 (enabled and unchecked) enables the item and clears its mark.
        if (state & cmdstate::checked)
            checkItem(w, id, 1);
        else if (state & cmdstate::unchecked)
            checkItem(w, id, 0);
    }
    if (menuOps && menuOps->updateUndoItems) menuOps->updateUndoItems(w);
    int16_t base = w->windowMenuBase;
    for (int32_t i = 0; i < windowListCount(); ++i) {
        auto id = static_cast<int16_t>(base + winmenu::firstListed + i);
        enableItem(w, id, 1);
        // Marks are cleared as well as set, since the item of the previously active window may
        // still carry one.
        checkItem(w, id, windowListAt(i) == windowLibrary().lastActive ? 1 : 0);
    }
    for (int16_t off :
         {winmenu::first, winmenu::windowHelp, winmenu::helpIndex, winmenu::helpContents, winmenu::separator})
        enableItem(w, static_cast<int16_t>(base + off), 1);
    for (int16_t off : {winmenu::next, winmenu::tile, winmenu::cascade})
        enableItem(w, static_cast<int16_t>(base + off), isWindowMenuCommandEnabled(off));
}

void setMenuItemTextCheck(QplWindow* w, int16_t id, const char* text, int16_t checked) {
    setItemText(w, id, text);
    checkItem(w, id, checked);
}

void fillRecentFilesMenu(QplWindow* w) {
    if (!recentFiles) return;
    for (int32_t i = 0; i < 5 && i < recentFiles->count; ++i) {
        // The newest entry is at the end of the list, so the items are filled backwards from
        // there: with 7 entries they show indexes 6, 5, 4, 3 and 2. With fewer than five, the
        // remaining items keep their text.
        auto* r = static_cast<RecentFile*>(getArrayItem(recentFiles, recentFiles->count - 1 - i));
        char text[64];
        abbreviatePath(r->path ? r->path : "", 45, text);
        setItemText(w, static_cast<int16_t>(w->recentMenuBase - 8 + i), text);
    }
}

void rebuildWindowMenu(QplWindow* w) {
    int16_t base = w->windowMenuBase;
    // The old separator and list items go first, so that the appends below do not add the same ids
    // a second time. With an empty list the menu ends up without the separator too.
    if (menuOps && menuOps->deleteItem)
        for (int16_t off = winmenu::separator; off <= winmenu::lastListed; ++off)
            menuOps->deleteItem(w, static_cast<int16_t>(base + off));
    if (windowListCount() > 0 && menuOps && menuOps->appendItem) {
        menuOps->appendItem(w, w->windowSubmenuId, static_cast<int16_t>(base + winmenu::separator), "-");
        for (int32_t i = 0; i < windowListCount(); ++i) {
            auto id = static_cast<int16_t>(base + winmenu::firstListed + i);
            // "xx" is a placeholder; the real text follows through setItemText. Check marks are
            // not set here but in updateWindowMenus.
            menuOps->appendItem(w, w->windowSubmenuId, id, "xx");
            char text[29];
            windowListItemText(windowListAt(i), text);
            setItemText(w, id, text);
        }
    }
    fillRecentFilesMenu(w);
}

int16_t isWindowMenuCommandEnabled(int16_t offset) {
    // Next, tile and cascade need at least two visible document windows; the -1 accepts every
    // kindCode.
    if (offset >= winmenu::next && offset <= winmenu::cascade) return countWindows(qpltype::document, -1, 1) > 1;
    return 1;
}

void raiseOldestDocWindow() {
    // The first match is the document window left inactive the longest. Once activated it moves to
    // the end of the registry, so repeated calls step through all of them. The loop must end here
    // because activation reorders what it walks.
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (w->type == qpltype::document && w->visible) {
            win::setActiveWindow(w->frameHwnd);
            return;
        }
}

void tileDocWindows() {
    QplWindow* docs[256];
    int32_t k = recentDocWindows(docs, 256);
    if (k < 2) return;
    // The rounded root gives a nearly square grid, and the columns are rounded up so that every
    // window has a cell. Five windows give 2 rows and (5 + 2 - 1) / 2 = 3 columns.
    int32_t rows = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(k))));
    int32_t cols = (k + rows - 1) / rows;
    int32_t W = win::querySysValue(win::SysValue::screenWidth), H = win::querySysValue(win::SysValue::screenHeight);
    // The 16 leaves 8 pixels at each screen edge, and each frame is 8 smaller than its cell to
    // leave a gap. On 1024 x 768 with five windows, cells are 336 x 376 and frames 328 x 368;
    // window 4 lands at x 344, y 384.
    int32_t cw = (W - 16) / cols, ch = (H - 16) / rows;
    for (int32_t j = 0; j < k; ++j) {
        int32_t row = j / cols, col = j % cols;
        placeFrameTopDown(docs[j], 8 + col * cw, 8 + row * ch, cw - 8, ch - 8);
    }
}

void cascadeDocWindows() {
    QplWindow* docs[256];
    int32_t k = recentDocWindows(docs, 256);
    int32_t W = win::querySysValue(win::SysValue::screenWidth), H = win::querySysValue(win::SysValue::screenHeight);
    for (int32_t j = 0; j < k; ++j) {
        int32_t x = 8 + 16 * j, y = x;
        // rest makes up for the windows still to come, so x + rest is constant and all frames have
        // the same size. With three windows on a width of 1024, the first gets 1024 - 8 - 32 - 8 =
        // 976 and the last 1024 - 40 - 0 - 8 = 976.
        int32_t rest = 16 * (k - j - 1);
        placeFrameTopDown(docs[j], x, y, W - x - rest - 8, H - y - rest - 8);
    }
}

void runWindowMenuCommand(QplWindow* w, int16_t offset) {
    if (!isWindowMenuCommandEnabled(offset)) return;
    switch (offset) {
        case winmenu::first:
            if (QplWindow* main = getMainWindow(); main && main != w) sendWindowMessage(main, qplmsg::windowMenu, 0, 0);
            break;
        case winmenu::windowHelp: sendWindowMessage(w, qplmsg::help, 0, 0); break;
        case winmenu::helpIndex: showHelpIndex(); break;
        case winmenu::helpContents: showHelpContents(); break;
        case winmenu::next: raiseOldestDocWindow(); break;
        case winmenu::tile: tileDocWindows(); break;
        case winmenu::cascade: cascadeDocWindows(); break;
        default:
            // Offset 12 is list index 2. Offsets below firstListed without a case of their own do
            // nothing.
            if (offset >= winmenu::firstListed)
                if (QplWindow* target = windowListAt(offset - winmenu::firstListed))
                    win::setActiveWindow(target->frameHwnd);
            break;
    }
    // The command may have destroyed w, so its menus are refreshed only if it is still registered.
    if (indexOfWindow(w) >= 0) updateWindowMenus(w);
}
