// The window list (visible document windows in the order they were shown),
// the parts of each window's menu the library fills itself (window menu block,
// window-list items, recent-file items), the refresh of menu command states,
// and the window-menu commands next, tile and cascade.
#pragma once
#include <cstdint>

#include "framework/windows/window.h"

// Offsets from a window's windowMenuBase.
namespace winmenu {
constexpr int16_t first = 0;
constexpr int16_t windowHelp = 2;
constexpr int16_t helpIndex = 3;
constexpr int16_t helpContents = 4;
constexpr int16_t next = 6;
constexpr int16_t tile = 7;
constexpr int16_t cascade = 8;
constexpr int16_t separator = 9;
constexpr int16_t firstListed = 10;
constexpr int16_t lastListed = 21;
} // namespace winmenu

// What the menu library does to a window's menu items; it installs one table
// (setWindowMenuOps), a test a recorder. Each empty slot (or no table at all)
// leaves the menu as it is: the change is not shown.
struct WindowMenuOps {
    // Enables / checks an item. Empty: the item stays as it is.
    void (*enableItem)(QplWindow* window, int16_t id, int16_t enabled);
    void (*checkItem)(QplWindow* window, int16_t id, int16_t checked);
    // Sets an item's text. Empty: the text stays.
    void (*setItemText)(QplWindow* window, int16_t id, const char* text);
    // Appends to the window submenu; text "-" is a separator. Empty: nothing
    // is appended.
    void (*appendItem)(QplWindow* window, int16_t submenuId, int16_t id, const char* text);
    // Removes an item. Empty: the item stays.
    void (*deleteItem)(QplWindow* window, int16_t id);
    // Refreshes the undo and redo item texts. Empty: they stay.
    void (*updateUndoItems)(QplWindow* window);
};
// Installs `ops` (kept, not copied); null removes them.
void setWindowMenuOps(const WindowMenuOps* ops);

// Refreshes the enabled and checked state of every menu command of the window.
void updateWindowMenus(QplWindow* window);
void setMenuItemTextCheck(QplWindow* window, int16_t id, const char* text, int16_t checked);
void fillRecentFilesMenu(QplWindow* window);
void rebuildWindowMenu(QplWindow* window);
// A path shortened for a menu to at most n (at least 14) characters.
void abbreviatePath(const char* path, int16_t n, char* out);
// Copies at most n characters; a longer source ends in "..." so that the copy
// has n characters. destination holds n + 1 bytes.
void copyTruncated(char* destination, const char* source, int16_t n);
// The window-list item text of a window: the file name part of its title,
// cut to 28 characters ("..." after 25). out holds 29 bytes.
void windowListItemText(const QplWindow* window, char* out);
// Sets the window's item text in every window that has a menu.
void updateWindowListItem(QplWindow* window);

// Window-list upkeep for document windows (showWindow and hideWindow).
void addToWindowList(QplWindow* window);
void removeFromWindowList(QplWindow* window);
int32_t windowListCount();
QplWindow* windowListAt(int32_t index);

// Window-menu commands.
void raiseOldestDocWindow();
void tileDocWindows();
void cascadeDocWindows();
// Runs a window-menu command (offset from windowMenuBase) chosen in window.
void runWindowMenuCommand(QplWindow* window, int16_t offset);
// Whether a window-menu command is enabled now.
int16_t isWindowMenuCommandEnabled(int16_t offset);

// One entry of the shell's recent-file list.
struct RecentFile {
    char* path;
    int16_t flags; // 1: reopen at start
    int16_t orderKey;
};
// The shell hands its list (a DynArray of RecentFile) to the library; null
// until then.
void setRecentFileList(DynArray* list);
DynArray* getRecentFileList();
