// Menu item texts: the shortcut written at the end of an item text becomes
// the shortcut text after a TAB and, for most shortcuts, an accelerator; the
// undo and redo items show the text of the step they would apply.
#include <cctype>
#include <cstring>
#include <string>

#include "framework/resources/reslib.h"
#include "framework/windows/menus.h"
#include "platform/win/menu.h"
#include "resources/stringids.h"

namespace {

constexpr uint8_t kBackspace = 5, kInsert = 26, kDelete = 27;
constexpr size_t kMaxItemText = 250;

std::string keyName(StringId id) { return getResString(id); }

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Where the shortcut begins: the first 0x07, else '^', else '~', else '#',
// else the last 'F' followed by a digit; npos for none.
size_t findMarker(const std::string& t) {
    for (char m : {'\x07', '^', '~', '#'})
        if (size_t at = t.find(m); at != std::string::npos) return at;
    for (size_t i = t.size(); i-- > 0;)
        if (t[i] == 'F' && i + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[i + 1]))) return i;
    return std::string::npos;
}

struct Shortcut {
    std::string text;
    uint16_t flags = 0;
    uint8_t key = 0;
    int undo = 0; // 1 the undo item, 2 the redo item
};

Shortcut shortcutOf(char marker, const std::string& rest) {
    using namespace accelflag;
    Shortcut s;
    auto lower = [&] {
        return static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(rest.empty() ? 0 : rest[0])));
    };
    switch (marker) {
        case '^':
            s.text = keyName(ids::framework::ctrlKey) + "+" + rest;
            if (startsWith(rest, "Ins"))
                s.flags = virtualKey | ctrl, s.key = kInsert;
            else if (startsWith(rest, "Del"))
                s.flags = virtualKey | ctrl, s.key = kDelete;
            else if (!rest.empty())
                s.flags = character | ctrl, s.key = lower();
            break;
        case '\x07':
            s.text = keyName(ids::framework::altKey) + "+" + rest;
            if (!rest.empty()) s.flags = character | alt, s.key = lower();
            break;
        case '~':
            s.text = keyName(ids::framework::shiftKey) + "+" + rest;
            if (startsWith(rest, "Ins"))
                s.flags = virtualKey | shift, s.key = kInsert;
            else if (startsWith(rest, "Del"))
                s.flags = virtualKey | shift, s.key = kDelete;
            break;
        case '#':
            if (startsWith(rest, "ESC")) {
                s.text = "Esc";
            } else if (startsWith(rest, "UNDO")) {
                s.text = keyName(ids::framework::altKey) + "+" + keyName(ids::framework::backspaceKey);
                s.flags = virtualKey | alt, s.key = kBackspace, s.undo = 1;
            } else if (startsWith(rest, "REDO")) {
                s.text = keyName(ids::framework::altKey) + "+" + keyName(ids::framework::shiftKey) + "+" +
                         keyName(ids::framework::backspaceKey);
                s.flags = virtualKey | alt | shift, s.key = kBackspace, s.undo = 2;
            } else if (startsWith(rest, "DEL")) {
                s.text = keyName(ids::framework::deleteKey);
                s.flags = virtualKey, s.key = kDelete;
            } else {
                s.text = "#" + rest;
            }
            break;
        default: // 'F' and a digit
            s.text = "F" + rest;
            break;
    }
    return s;
}

} // namespace

int16_t parseMenuItemText(QplWindow* w, int16_t itemId, const char* itemText, char* out, uint8_t* key, int16_t* flags) {
    std::string t(itemText ? itemText : "");
    t.erase(0, std::min(t.find_first_not_of(' '), t.size()));
    size_t marker = findMarker(t);
    std::string result;
    Shortcut s;
    if (marker == std::string::npos) {
        result = t;
    } else {
        std::string label = t.substr(0, marker);
        while (!label.empty() && label.back() == ' ') label.pop_back();
        s = shortcutOf(t[marker], t.substr(marker + 1));
        // The undo and redo items hold the name of their step between
        // parentheses; with no step they read plainly "Undo" and "Redo".
        if (s.undo && label.ends_with("()")) {
            label.resize(label.size() - 2);
            while (!label.empty() && label.back() == ' ') label.pop_back();
        }
        result = label + "\t" + s.text;
    }
    if (size_t bracket = result.find('['); bracket != std::string::npos) result[bracket] = '~';
    if (key) *key = s.key;
    if (flags) *flags = static_cast<int16_t>(s.flags);
    if (out) {
        std::memcpy(out, result.c_str(), result.size() + 1);
        if (w && s.undo == 1) w->recentMenuBase = itemId;
        if (w && s.undo == 2) w->redoMenuId = itemId;
    }
    return static_cast<int16_t>(result.size() + 1);
}

int32_t updateUndoMenuText(QplWindow* w, UndoEntry* entry, int32_t shownTextId, int16_t itemId) {
    int32_t id = entry ? static_cast<int32_t>(entry->textId) : 0;
    if (id == shownTextId || !w->hasMenu || itemId <= 0) return 0;
    std::string old = win::queryMenuItemText(w->hasMenu, static_cast<uint16_t>(itemId));
    if (old.size() > kMaxItemText) old.resize(kMaxItemText);
    // The label, then the shortcut after the tab; the step's name follows
    // the label between parentheses, and goes with them when there is none.
    const size_t tab = old.find('\t');
    std::string label = old.substr(0, tab);
    const std::string shortcut = tab == std::string::npos ? std::string() : old.substr(tab);
    if (label.ends_with(')'))
        if (const size_t open = label.rfind('('); open != std::string::npos) label.resize(open);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    if (id) label += std::string(" (") + getResString(static_cast<StringId>(id)) + ")";
    win::setMenuItemText(w->hasMenu, static_cast<uint16_t>(itemId), label + shortcut);
    return id;
}

void updateUndoMenus(QplWindow* w) {
    if (!w || !w->hasMenu) return;
    UndoEntry* undo = peekUndoEntry(w);
    int32_t undoId = undo ? static_cast<int32_t>(undo->textId) : 0;
    if (undoId != w->undoTextId && updateUndoMenuText(w, undo, w->undoTextId, w->recentMenuBase) == undoId)
        w->undoTextId = undoId;
    UndoEntry* redo = peekRedoEntry(w);
    int32_t redoId = redo ? static_cast<int32_t>(redo->textId) : 0;
    if (redoId != w->redoTextId && updateUndoMenuText(w, redo, w->redoTextId, w->redoMenuId) == redoId)
        w->redoTextId = redoId;
}
