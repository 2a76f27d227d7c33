// Building a window's menu from a menu tree of the resource library: the mask
// test, the measure of the template, the template itself with the command
// list and the accelerator block, and showing the menu bar.
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "framework/windows/menus.h"
#include "framework/windows/windowlist.h"
#include "platform/os/byteorder.h"
#include "platform/win/frame.h"
#include "platform/win/menu.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// A menu is built in two passes over the same tree. measureMenuTemplate checks that each title
// kept by the mask has a box and sizes the buffer, then loadWindowMenu writes the titles and
// boxes, collecting commands and accelerators in the window record on the way. Tree indexes serve
// as the menu ids throughout. showWindowMenu needs the stored template, so loading comes first,
// and freeWindowMenu releases what the build left in the window.
constexpr int16_t kFirstTitle = 3;
// In the box of the last title at most this many masked items are taken.
constexpr int kLastBoxLimit = 6;
// Guards every walk against a damaged tree whose links run in a circle.
constexpr int kMaxSiblings = 4096;

const char* menuText(const QplFormItem& item) {
    const char* t = static_cast<const char*>(item.data);
    return t ? t : "";
}

bool isSeparatorText(const char* text) { return text[0] == '-'; }

// The titles after the first (the first title and its box are never shown).
std::vector<int16_t> shownTitles(QplFormItem* tree) {
    // Siblings are expected at rising indexes, so a link that does not rise marks the end of the
    // row.
    std::vector<int16_t> titles;
    int16_t t = kFirstTitle;
    for (int n = 0; n < kMaxSiblings; ++n) {
        int16_t next = tree[t].next;
        if (next <= t) break; // back at the parent: no more titles
        t = next;
        titles.push_back(t);
    }
    return titles;
}

// The children of an item, in order.
std::vector<int16_t> childrenOf(QplFormItem* tree, int16_t parent) {
    std::vector<int16_t> out;
    for (int16_t c = tree[parent].head; c > 0 && c != parent && static_cast<int>(out.size()) < kMaxSiblings;
         c = tree[c].next)
        out.push_back(c);
    return out;
}

// The box of a title without a report: -1 when the boxes run out first.
int16_t boxOfTitle(QplFormItem* tree, int16_t titleIndex) {
    int16_t boxes = tree[1].next;
    if (boxes <= 1) return -1;
    std::vector<int16_t> list = childrenOf(tree, boxes);
    // Titles and boxes are paired by position, which needs the titles to sit at consecutive
    // indexes from 3: title 4 gives k = 1, the second box.
    int32_t k = titleIndex - kFirstTitle;
    if (k < 0 || k >= static_cast<int32_t>(list.size())) return -1;
    return list[static_cast<size_t>(k)];
}

// Items of kind 0 are taken without being counted. The count matters in the last box alone: of
// eight items there that pass the mask, the first six are kept.
bool isTaken(const QplFormItem& item, int16_t mask, bool lastBox, int& masked) {
    int kind = itemKind(item);
    if (kind == 0) return true;
    if (!isMenuItemIncluded(static_cast<int16_t>(kind), mask)) return false;
    if (lastBox && masked >= kLastBoxLimit) return false;
    ++masked;
    return true;
}

struct TemplateWriter {
    std::vector<uint8_t> bytes;
    void word(uint16_t w) { os::putLe16(bytes, w); }
    void text(const char* t) { bytes.insert(bytes.end(), t, t + std::strlen(t) + 1); }
    // Reserves five words, 10 bytes, and returns their offset rather than a pointer, since the
    // vector may move as it grows. Size and count stay 0 until finishHeader, when the contents are
    // known.
    size_t header() {
        size_t at = bytes.size();
        for (int i = 0; i < 5; ++i) word(0);
        bytes[at + 6] = 10;
        return at;
    }
    void finishHeader(size_t at, uint16_t count) {
        auto size = static_cast<uint16_t>(bytes.size() - at);
        os::storeLe16(&bytes[at], size);
        os::storeLe16(&bytes[at + 8], count);
    }
};

// Appends an accelerator entry to the window's block; false when memory ran out.
bool appendAccel(QplWindow* w, uint16_t flags, uint16_t key, uint16_t command) {
    // The block is a 4-byte header followed by 6-byte entries: with two entries the old size is 16
    // and the new one 22. The header is filled in by loadWindowMenu once the count is final.
    int32_t old = 4 + 6 * w->accelCount;
    void* grown = reallocMem(w->accelerators, old + 6, old);
    if (!grown) return false;
    w->accelerators = grown;
    MenuAccel entry{flags, key, command};
    std::memcpy(static_cast<uint8_t*>(grown) + old, &entry, sizeof entry);
    ++w->accelCount;
    return true;
}

// Leaves an empty command array and null pointers, so it can run again and a new build can start
// from here. The system's accelerator table is not touched; freeWindowMenu handles that.
void releaseBuild(QplWindow* w) {
    freeArray(&w->menuCommands);
    initArrayStep(&w->menuCommands, sizeof(int16_t), 16);
    freeMem(w->accelerators);
    w->accelerators = nullptr;
    w->accelCount = 0;
    freeMem(w->menuTemplate);
    w->menuTemplate = nullptr;
}

// Writes a title's box; false when memory ran out.
bool writeBox(QplWindow* w, QplFormItem* tree, int16_t box, int16_t mask, bool lastBox, TemplateWriter& out) {
    size_t head = out.header();
    uint16_t count = 0;
    int masked = 0;
    for (int16_t i : childrenOf(tree, box)) {
        const QplFormItem& item = tree[i];
        if (!isTaken(item, mask, lastBox, masked)) continue;
        ++count;
        const char* text = menuText(item);
        // A separator takes three words and no text, and it enters neither the command list nor
        // the accelerators.
        if (isSeparatorText(text)) {
            out.word(win::mis::separator);
            out.word(0);
            out.word(static_cast<uint16_t>(i));
            continue;
        }
        if (!appendArrayItem(&w->menuCommands, &i)) return false;
        char label[600];
        uint8_t key = 0;
        int16_t flags = 0;
        // The cut at 250 characters leaves room in label for the shortcut text that
        // parseMenuItemText adds.
        std::string source(text, strnlen(text, 250));
        // Passing an output buffer also makes this call record the undo and redo items in the
        // window; the measuring pass gives null and records nothing.
        parseMenuItemText(w, i, source.c_str(), label, &key, &flags);
        if (flags && !appendAccel(w, static_cast<uint16_t>(flags), key, static_cast<uint16_t>(i))) return false;
        out.word(win::mis::text);
        out.word(0);
        out.word(static_cast<uint16_t>(i));
        out.text(label);
    }
    out.finishHeader(head, count);
    return true;
}

void resetMenuState(QplWindow* w) {
    releaseBuild(w);
    // Despite its name this field holds the id of the undo item, which parseMenuItemText sets
    // again during the build. With the shown text ids at 0, updateUndoMenus takes the new items as
    // carrying no step name.
    w->recentMenuBase = 0;
    w->undoTextId = 0;
    w->redoMenuId = 0;
    w->redoTextId = 0;
}

} // namespace

// Kind 0 or mask 0 lets the item in. Bit 0x10 works the other way round when both sides have it:
// kind 0x11 is dropped by mask 0x11 but kept by mask 0x01.
int16_t isMenuItemIncluded(int16_t kind, int16_t mask) {
    if (kind == 0 || mask == 0) return 1;
    if ((kind & 0x10) && (mask & 0x10)) return 0;
    return (kind & mask) ? 1 : 0;
}

int16_t copyMenuTitleText(const char* title, char* out) {
    std::string t(title ? title : "");
    size_t from = t.find_first_not_of(' ');
    // A title of blanks only becomes empty, and the result is then 1 for the terminator.
    t = from == std::string::npos ? std::string() : t.substr(from);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (size_t bracket = t.find('['); bracket != std::string::npos) t[bracket] = '~';
    if (out) std::memcpy(out, t.c_str(), t.size() + 1);
    return static_cast<int16_t>(t.size() + 1);
}

int16_t findMenuBox(QplFormItem* tree, int16_t titleIndex) {
    int16_t box = boxOfTitle(tree, titleIndex);
    if (box < 0) showMessage(ids::framework::menuInconsistent, 1);
    return box;
}

// Starts with the 10 bytes of the top header, so 0 is free to mean a missing box. One title "File"
// with one item "Open" gives 10 + (5 + 16) + (6 + 5) = 42. The limit of the last box is not
// applied, so the result may exceed what is written.
int32_t measureMenuTemplate(QplWindow* w, QplFormItem* tree, int16_t mask) {
    int32_t size = 10;
    for (int16_t t : shownTitles(tree)) {
        if (!isMenuItemIncluded(static_cast<int16_t>(itemKind(tree[t])), mask)) continue;
        int16_t box = boxOfTitle(tree, t);
        if (box < 0) return 0;
        // The 16 bytes are the title's three words and the 10-byte header of its box.
        size += copyMenuTitleText(menuText(tree[t]), nullptr) + 16;
        for (int16_t i : childrenOf(tree, box)) {
            const QplFormItem& item = tree[i];
            if (itemKind(item) != 0 && !isMenuItemIncluded(static_cast<int16_t>(itemKind(item)), mask)) continue;
            const char* text = menuText(item);
            std::string source(text, strnlen(text, 250));
            size += isSeparatorText(text) ? 6 : 6 + parseMenuItemText(w, i, source.c_str(), nullptr, nullptr, nullptr);
        }
    }
    return size;
}

int16_t loadWindowMenu(QplWindow* w, const char* resourceName, int treeIndex, int16_t mask) {
    QplFormItem* tree = getResource(resourceName, static_cast<int16_t>(treeIndex));
    if (!tree) return 0;
    resetMenuState(w);
    int32_t size = measureMenuTemplate(w, tree, mask);
    if (size == 0) {
        showMessage(ids::framework::menuInconsistent, 1);
        releaseResource(resourceName);
        return 0;
    }
    w->accelerators = allocMem(4);
    void* block = allocMem(2 * size);
    TemplateWriter out;
    size_t top = out.header();
    uint16_t titles = 0;
    int16_t lastTitle = 0, lastBox = -1;
    std::vector<int16_t> shown;
    for (int16_t t : shownTitles(tree))
        if (isMenuItemIncluded(static_cast<int16_t>(itemKind(tree[t])), mask)) shown.push_back(t);
    bool ok = w->accelerators && block;
    for (size_t k = 0; ok && k < shown.size(); ++k) {
        int16_t t = shown[k];
        // Cannot be -1 here, because measureMenuTemplate has already turned down a tree where a
        // kept title lacks its box.
        int16_t box = boxOfTitle(tree, t);
        char title[300];
        std::string source(menuText(tree[t]), strnlen(menuText(tree[t]), 250));
        copyMenuTitleText(source.c_str(), title);
        out.word(win::mis::text | win::mis::submenu);
        out.word(0);
        out.word(static_cast<uint16_t>(t));
        out.text(title);
        ok = writeBox(w, tree, box, mask, k + 1 == shown.size(), out);
        ++titles;
        lastTitle = t;
        lastBox = box;
    }
    // Must come before the copy into block, which holds 2 * size bytes.
    if (ok && out.bytes.size() > static_cast<size_t>(2 * size)) ok = false;
    if (!ok) {
        // The window does not own block yet, so resetMenuState would not free it.
        freeMem(block);
        resetMenuState(w);
        showMessage(ids::framework::outOfMemory, 1);
        releaseResource(resourceName);
        return 0;
    }
    if (w->accelCount > 0) {
        auto* header = static_cast<int16_t*>(w->accelerators);
        header[0] = w->accelCount;
        header[1] = 0;
        std::vector<win::AccelEntry> entries(static_cast<size_t>(w->accelCount));
        // Copies raw bytes, so win::AccelEntry must keep the same 6-byte layout as MenuAccel.
        std::memcpy(entries.data(), static_cast<uint8_t*>(w->accelerators) + 4, entries.size() * sizeof(MenuAccel));
        w->accelTable = win::createAccelTable(entries);
        if (!w->accelTable) {
            freeMem(block);
            resetMenuState(w);
            showMessage(ids::framework::systemRefused, 1, "[WinCreateAccelTable]");
            releaseResource(resourceName);
            return 0;
        }
        win::setAccelTable(w->frameHwnd, w->accelTable);
    }
    out.finishHeader(top, titles);
    std::memcpy(block, out.bytes.data(), out.bytes.size());
    w->menuTemplate = block;
    // The window goes on using the tree, which is why the resource is released on the failure
    // paths but not here.
    w->menu = tree;
    w->hasMenu = 0;
    w->windowSubmenuId = lastTitle;
    // mainCommand treats ids from this base up as window menu commands and passes on the
    // difference: with base 40, id 42 becomes 2 and 40 itself is ignored. The items of the last
    // box therefore need higher indexes than all other commands.
    w->windowMenuBase = lastBox >= 0 ? tree[lastBox].head : 0;
    return 1;
}

int16_t showWindowMenu(QplWindow* w, int16_t on) {
    if (on) {
        if (!w->menuTemplate) return 0;
        auto* bytes = static_cast<const uint8_t*>(w->menuTemplate);
        uint16_t size = os::loadLe16(bytes);
        // The field holds the menu's window handle, not a flag; switching on twice keeps the
        // existing bar.
        if (!w->hasMenu) w->hasMenu = win::createMenuFromTemplate(w->frameHwnd, w->frameHwnd, {bytes, size});
        if (!w->hasMenu) {
            showMessage(ids::framework::systemRefused, 1, "[WinCreateMenu]");
            return 0;
        }
        rebuildWindowMenu(w);
        updateWindowMenus(w);
    } else if (w->hasMenu) {
        win::destroyWindow(w->hasMenu);
        w->hasMenu = 0;
    }
    win::sendMessage(w->frameHwnd, win::msg::formatFrame, 0, 0);
    return 1;
}

void freeWindowMenu(QplWindow* w) {
    if (w->accelTable) {
        // Detached before it is destroyed, and only if the frame still uses this table, so that
        // another one set since stays in place.
        if (win::queryAccelTable(w->frameHwnd) == w->accelTable) win::setAccelTable(w->frameHwnd, 0);
        win::destroyAccelTable(w->accelTable);
    }
    w->accelTable = 0;
    releaseBuild(w);
}
