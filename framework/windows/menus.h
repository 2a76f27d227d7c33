// Menus built at run time: a document window's menu bar and accelerator table
// from a menu tree of the resource library (titles in a bar, one drop-down
// box per title, items as strings, kept or dropped by a mask), the undo and
// redo item texts that follow the undo list, and context menus built item by
// item and run in a local loop that returns the chosen command. GUI thread.
#pragma once
#include <cstdint>

#include "framework/resources/formitem.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "platform/win/types.h"

// A context menu. Created by createPopupMenu, freed by destroyPopupMenu.
struct PopupMenu {
    win::Hwnd menu;
    int32_t preselected; // -1: none; else the item the menu opens on
};

// Accelerator flag bits of the block's entries.
namespace accelflag {
constexpr uint16_t character = 0x01;
constexpr uint16_t virtualKey = 0x02;
constexpr uint16_t shift = 0x08;
constexpr uint16_t ctrl = 0x10;
constexpr uint16_t alt = 0x20;
} // namespace accelflag

// One entry of a window's accelerator block, after its {count, 0} header.
struct MenuAccel {
    uint16_t flags;
    uint16_t key;
    uint16_t command;
};

// Builds the window's menu template, command list and accelerator table from
// tree `treeIndex` of the menu resource, keeping the items the mask picks; 1,
// or 0 after a message.
int16_t loadWindowMenu(QplWindow* window, const char* resourceName, int treeIndex, int16_t mask);
// On: creates the menu bar from the template (0 after a message when that
// fails); off: destroys it. Then the window-list and recent-file items are
// filled, the item states refreshed and the frame laid out again; 1.
int16_t showWindowMenu(QplWindow* window, int16_t on);
// Frees the command list, accelerator block, table and template.
void freeWindowMenu(QplWindow* window);

void checkMenuItem(QplWindow* window, int16_t id, int16_t checked);
void enableMenuItem(QplWindow* window, int16_t id, int16_t enabled);
// Appends a text item (a separator when the text begins with '-') to the
// submenu of the item `submenuId`; 0 when that item has no submenu.
int16_t insertMenuItem(QplWindow* window, int16_t submenuId, int16_t newId, const char* text);
int16_t deleteMenuItem(QplWindow* window, int16_t submenuId, int16_t id);
// A window without a menu writes the debug line "item %d text %s" first.
void setMenuItemText(QplWindow* window, int16_t id, const char* text);

// The undo and redo item texts from the window's undo list.
void updateUndoMenus(QplWindow* window);
// Puts the text of the entry's id between parentheses after the item's
// label, in place of the name shown before; a null entry leaves the plain
// label ("Undo"). The id now shown, or 0 when nothing changed (the same id).
int32_t updateUndoMenuText(QplWindow* window, UndoEntry* entry, int32_t shownTextId, int16_t itemId);

// An item text with its shortcut: the label, TAB and the shortcut's text,
// the first '[' turned into '~'; key and flags of the accelerator (flags 0:
// none); the undo and redo items become the window's (when out is given).
// The length of the output + 1.
int16_t parseMenuItemText(QplWindow* window, int16_t itemId, const char* itemText, char* out, uint8_t* key,
                          int16_t* flags);
// Leading and trailing blanks removed, the first '[' turned into '~';
// length + 1.
int16_t copyMenuTitleText(const char* title, char* out);
int16_t isMenuItemIncluded(int16_t kind, int16_t mask);
// The byte size of the window's template; 0 when a title has no box.
int32_t measureMenuTemplate(QplWindow* window, QplFormItem* tree, int16_t mask);
// The index of a title's drop-down box; -1 after message
// ids::framework::menuInconsistent when the boxes run out first.
int16_t findMenuBox(QplFormItem* tree, int16_t titleIndex);

// An empty menu owned by the window; 0 after message
// ids::framework::systemFailed.
win::Hwnd createEmptyMenu(win::Hwnd owner);
// A context menu owned by the main window's client; null after message
// ids::framework::outOfMemory.
PopupMenu* createPopupMenu();
// Appends an item (a separator when the text begins with '-'), into the
// submenu of the item `submenuId` when it is not 0; flags 1 enabled, 2
// checked, 4 opens a new empty submenu. 1, or 0 after message
// ids::framework::systemFailed.
int16_t addPopupMenuItem(PopupMenu* popup, int16_t submenuId, const char* text, int16_t id, uint8_t flags);
// Opens the menu at (x, y) (desktop, y from the top) and runs a local loop
// until an item is chosen (its id) or the menu ends without one (-1).
int32_t runPopupMenu(PopupMenu* popup, int16_t x, int16_t y);
void destroyPopupMenu(PopupMenu* popup);
// While a context menu runs, the main window's commands are its choice:
// records the id and answers true.
bool notePopupChoice(int16_t id);
// The tracked context menu ended (msg::menuEnd to the main window's client).
void notePopupMenuEnd(win::Hwnd menu);

// Timer 35 of a window reaches its handler as message 17.
void dispatchWindowTimer(QplWindow* window, int16_t timerId);

// Installs the menu operations of the window list (initWindowLibrary does).
void installWindowMenuOps();
