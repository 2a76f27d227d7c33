// Accelerator tables and the keys the window system takes before the focus
// window sees them: a frame's accelerators become commands, F10 starts the
// menu bar's menu mode, F1 asks for help.
#include <cctype>
#include <map>
#include <vector>

#include "platform/win/frame.h"
#include "platform/win/internal.h"
#include "platform/win/menu.h"
#include "platform/win/menu_data.h"

namespace win {

namespace {

std::map<AccelTable, std::vector<AccelEntry>>& tables() {
    static std::map<AccelTable, std::vector<AccelEntry>> map;
    return map;
}

std::map<Hwnd, AccelTable>& windowTables() {
    static std::map<Hwnd, AccelTable> map;
    return map;
}

// Global: handles are unique in the window system.
AccelTable nextTable = 0x100;

constexpr uint16_t kShiftKeys = kc::shift | kc::ctrl | kc::alt;

} // namespace

AccelTable createAccelTable(std::span<const AccelEntry> entries) {
    if (entries.empty()) return 0;
    AccelTable t = nextTable++;
    tables()[t].assign(entries.begin(), entries.end());
    return t;
}

bool destroyAccelTable(AccelTable table) {
    if (!tables().erase(table)) return false;
    std::erase_if(windowTables(), [&](const auto& kv) { return kv.second == table; });
    return true;
}

bool setAccelTable(Hwnd hwnd, AccelTable table) {
    if (!isWindow(hwnd) || (table && !tables().count(table))) return false;
    if (table)
        windowTables()[hwnd] = table;
    else
        windowTables().erase(hwnd);
    return true;
}

AccelTable queryAccelTable(Hwnd hwnd) {
    auto it = windowTables().find(hwnd);
    return it == windowTables().end() ? 0 : it->second;
}

int32_t findAccelerator(AccelTable table, uint16_t kcFlags, uint16_t character, uint16_t vkey) {
    auto it = tables().find(table);
    if (it == tables().end()) return -1;
    uint16_t shifts = kcFlags & kShiftKeys;
    for (const AccelEntry& e : it->second) {
        if ((e.flags & kShiftKeys) != shifts) continue;
        if ((e.flags & af::virtualKey) && vkey && e.key == vkey) return e.command;
        if ((e.flags & af::character) && character &&
            std::tolower(static_cast<unsigned char>(character)) == std::tolower(static_cast<unsigned char>(e.key)))
            return e.command;
    }
    return -1;
}

// Turns a translated key message into what the window system makes of it
// first: an accelerator's command to the window whose table holds it (the
// focus window or one of its ancestors), the start of menu mode, or help.
void translateSystemKeys(Message& m) {
    if (m.msg != msg::character || sys().keyGrab) return;
    uint16_t flags = lowUShort(m.mp1);
    if (flags & kc::keyUp) return;
    uint16_t character = (flags & kc::character) ? lowUShort(m.mp2) : 0;
    uint16_t vkey = (flags & kc::virtualKey) ? highUShort(m.mp2) : 0;
    for (Window* w = windowOf(m.hwnd); w && w != sys().desktop; w = w->parent) {
        AccelTable t = queryAccelTable(w->hwnd);
        if (!t) continue;
        int32_t command = findAccelerator(t, flags, character, vkey);
        if (command < 0) continue;
        // The key of a disabled menu item stays a key.
        Hwnd bar = windowFromId(w->hwnd, fid::menu);
        if (bar && menuState(bar) && isMenuItem(bar, static_cast<uint16_t>(command), true) &&
            queryMenuItemAttr(bar, static_cast<uint16_t>(command), true, mia::disabled))
            continue;
        m.hwnd = w->hwnd;
        m.msg = msg::command;
        m.mp1 = command;
        m.mp2 = makeParam(cmdsrc::accelerator, 0);
        return;
    }
    if (translateMenuKey(m, flags, vkey)) return;
    if (vkey == vk::f1 && !(flags & kShiftKeys)) {
        // Help goes to the frame (a top-level window) holding the focus, which
        // passes it to its client.
        Window* w = windowOf(m.hwnd);
        Window* top = w ? topLevelOf(w) : nullptr;
        if (!top) return;
        m.hwnd = top->hwnd;
        m.msg = msg::help;
        m.mp1 = 0;
        m.mp2 = makeParam(cmdsrc::accelerator, 0);
    }
}

void forgetAccelWindow(Hwnd hwnd) { windowTables().erase(hwnd); }

} // namespace win
