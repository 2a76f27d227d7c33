// Menus: a menu bar in a frame or a pop-up menu, each a window of the class
// "#menu" holding a list of items (texts, separators, items that open a
// submenu), with check marks and disabled items. Item texts are code page
// 850; a '~' marks the next character as the mnemonic and a TAB starts the
// shortcut text, drawn right-aligned. While a menu is in use it tracks the
// mouse and the keyboard (arrows, Enter, Esc, F10, mnemonics, F1); a chosen
// item posts msg::command (cmdsrc::menu) to the menu's owner, and the owner
// hears msg::menuEnd when the menu closes. GUI thread.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace win {

constexpr const char* kMenuClass = "#menu";

// Item styles.
namespace mis {
constexpr uint16_t text = 0x0001;
constexpr uint16_t separator = 0x0004;
constexpr uint16_t submenu = 0x0010;
} // namespace mis

// Item attributes.
namespace mia {
constexpr uint16_t checked = 0x2000;
constexpr uint16_t disabled = 0x4000;
} // namespace mia

// One item for insertMenuItem.
struct MenuItem {
    uint16_t style = mis::text;
    uint16_t attribute = 0;
    uint16_t id = 0;
    std::string_view text;
    Hwnd submenu = 0; // mis::submenu: the menu the item opens; the item owns it
};

// Creates a menu from a template in memory: a header {uint16 total size,
// uint16 version 0, uint16 code page, uint16 offset of the items, uint16 item
// count}, then per item {uint16 style, uint16 attribute, uint16 id, a
// NUL-terminated text for text items}; an item with mis::submenu is followed
// by its submenu's own header and items. With a frame as parent the menu
// becomes the frame's menu bar (id fid::menu, laid out by the frame);
// without a parent it is a hidden pop-up menu. The owner hears the menu's
// commands (0: the parent). 0 for a malformed template.
Hwnd createMenuFromTemplate(Hwnd parent, Hwnd owner, std::span<const uint8_t> menuTemplate);
// An empty menu (a menu bar when the parent is a frame). 0 on failure.
Hwnd createMenu(Hwnd parent, Hwnd owner);

// Inserts an item at a position (-1: at the end); false when the id is taken
// in this menu or the submenu is not a menu.
bool insertMenuItem(Hwnd menu, int32_t position, const MenuItem& item);
// Deletes the item (and destroys its submenu); false when there is none.
bool deleteMenuItem(Hwnd menu, uint16_t id, bool includeSubmenus);
// Sets the attribute bits of `mask` to those of `value`.
bool setMenuItemAttr(Hwnd menu, uint16_t id, bool includeSubmenus, uint16_t mask, uint16_t value);
// The item's attribute bits of `mask`; 0 when there is no such item.
uint16_t queryMenuItemAttr(Hwnd menu, uint16_t id, bool includeSubmenus, uint16_t mask);
// Texts, found in submenus too.
bool setMenuItemText(Hwnd menu, uint16_t id, std::string_view text);
std::string queryMenuItemText(Hwnd menu, uint16_t id);
bool isMenuItem(Hwnd menu, uint16_t id, bool includeSubmenus);
uint16_t queryMenuItemStyle(Hwnd menu, uint16_t id, bool includeSubmenus);
// The submenu an item opens, 0 when none.
Hwnd menuItemSubmenu(Hwnd menu, uint16_t id, bool includeSubmenus);
int32_t menuItemCount(Hwnd menu);
// The id at a position, -1 when there is none.
int32_t menuItemIdAt(Hwnd menu, int32_t position);
// The item's rectangle in the coordinates of the menu window (its menu
// window when found in a submenu, which is laid out for it); false when
// there is no such item.
bool menuItemRect(Hwnd menu, uint16_t id, bool includeSubmenus, Bounds* out);
// The menu window that holds the item directly (the menu itself or one of
// its submenus); 0 when none.
Hwnd menuHoldingItem(Hwnd menu, uint16_t id);

// Options of popupMenu.
namespace pu {
constexpr uint32_t positionOnItem = 0x0001; // the item lies under the point
constexpr uint32_t hConstrain = 0x0002;     // kept inside the desktop horizontally
constexpr uint32_t vConstrain = 0x0004;     // and vertically
constexpr uint32_t keyboard = 0x0008;       // the keyboard can choose (always here)
constexpr uint32_t mouseButton1 = 0x0010;   // the mouse can choose (always here)
} // namespace pu

// Shows a pop-up menu and starts tracking it; returns at once. (x, y) in the
// parent's coordinates (0: the desktop) is the menu's top-left corner; with
// pu::positionOnItem the item `itemId` is highlighted and placed with its
// right edge at x and its middle at y. The owner receives the commands and msg::menuEnd. false
// when the menu cannot be shown.
bool popupMenu(Hwnd parent, Hwnd owner, Hwnd menu, int32_t x, int32_t y, int32_t itemId, uint32_t flags);
// Menu mode on a menu bar, as F10 starts it: the first title highlighted,
// its box open when `open`. false when the bar has no items.
bool startMenuMode(Hwnd bar, bool open);
// Ends the menu in use without a choice (msg::menuEnd still follows).
void cancelMenu();
// The menu whose tracking runs (the bar or the root pop-up), 0 when none.
Hwnd trackingMenu();
// The innermost open menu window of the running menu, 0 when none.
Hwnd openMenuWindow();
// The highlighted item of a menu window, -1 when none.
int32_t highlightedMenuItem(Hwnd menu);

// Help on a menu item (F1 over a highlighted item) goes first to this
// table, which the help manager sets; an empty slot (or no table) sends
// msg::help with the item id and makeParam(cmdsrc::menu, 0) to the menu's
// owner.
struct MenuHelpOps {
    // True when the help manager answered the request.
    bool (*helpOnMenuItem)(Hwnd owner, uint16_t itemId);
};
void setMenuHelpOps(const MenuHelpOps* ops);

// ---- Accelerator tables ----------------------------------------------------
// Key combinations that become commands before the focus window sees them.
namespace af {
constexpr uint16_t character = 0x0001;  // key: the lower-case character
constexpr uint16_t virtualKey = 0x0002; // key: a vk code
constexpr uint16_t shift = 0x0008;
constexpr uint16_t ctrl = 0x0010;
constexpr uint16_t alt = 0x0020;
} // namespace af

struct AccelEntry {
    uint16_t flags;
    uint16_t key;
    uint16_t command;
};
using AccelTable = uintptr_t;

// A table of the entries; 0 when it is empty or memory runs out.
AccelTable createAccelTable(std::span<const AccelEntry> entries);
bool destroyAccelTable(AccelTable table);
// Sets the table of a window (a frame); 0 removes it. The window does not
// own the table.
bool setAccelTable(Hwnd hwnd, AccelTable table);
AccelTable queryAccelTable(Hwnd hwnd);
// The command of a key press in a table: the entry whose key and shift keys
// (kc flags) match exactly, characters compared in lower case; -1 for none.
int32_t findAccelerator(AccelTable table, uint16_t kcFlags, uint16_t character, uint16_t vkey);

} // namespace win
