// The state of a menu window, shared by the menu's files; internal.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/menu.h"

namespace win {

struct MenuEntry {
    uint16_t style = mis::text;
    uint16_t attribute = 0;
    uint16_t id = 0;
    std::string text;
    Hwnd submenu = 0;
    Bounds rect;         // in the menu window, after layoutMenu
    bool folded = false; // takes no room in a pop-up, after layoutMenu
};

// Kept in the menu window's state word; freed with the window.
struct MenuState {
    std::vector<MenuEntry> items;
    bool bar = false;       // a frame's menu bar, else a pop-up
    Hwnd owner = 0;         // hears the commands
    int32_t highlight = -1; // index of the highlighted item
    Hwnd openSub = 0;       // the submenu opened from this menu
    Hwnd opener = 0;        // the menu that opened this one (0: the root)
    bool laidOut = false;
    bool relayout = false; // a bar asks its frame for the rows it needs
    // Where a search through this menu and its submenus finds each item
    // (the menu holding it, its index there), built at the first such search
    // after any menu's items changed (indexedAt against the change count).
    struct Place {
        Hwnd menu = 0;
        size_t at = 0;
    };
    std::unordered_map<uint16_t, Place> deepIndex;
    uint64_t indexedAt = 0;
};

// The state of a menu window, null for other windows.
MenuState* menuState(Hwnd h);
// Computes the item rectangles (and a pop-up's size) when they are stale.
void layoutMenu(Hwnd h);
// The index of the item under a point of the menu window, -1 for none.
int32_t menuItemAt(Hwnd h, Point p);
// Closes the submenus open from a menu.
void closeSubmenus(Hwnd menu);

// Tracking (menutrack.cpp): the messages a menu window does not paint or
// size with; and the end of a menu window that the tracking may hold.
MsgResult trackMenuMessage(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2);
void forgetMenuWindow(Hwnd h);
// Keys that belong to menus before the focus window sees them: F10 on a
// frame with a menu bar; true when the message was taken (and changed).
bool translateMenuKey(Message& m, uint16_t flags, uint16_t vkey);

// The window procedure of the menu class.
MsgResult menuWindowProc(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2);

} // namespace win
