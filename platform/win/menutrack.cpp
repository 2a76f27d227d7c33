// Tracking of the menu in use: the root (a menu bar or a pop-up) holds the
// mouse capture and the keyboard while the boxes opened from it follow the
// pointer and the arrow keys; a chosen item ends the tracking with a command
// to the owner. One menu is tracked at a time.
#include <algorithm>
#include <cctype>

#include "platform/win/control_common.h"
#include "platform/win/frame.h"
#include "platform/win/input.h"
#include "platform/win/internal.h"
#include "platform/win/menu_data.h"
#include "platform/win/paint.h"
#include "platform/win/pointer.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// Posted to a menu bar by F10 (translateMenuKey).
constexpr uint32_t kStartMenuModeMessage = msg::firstInternal + 0x10;

// The record of the menu in use. A nonzero root means that tracking runs; beginTracking fills the
// record, and finishTracking or forgetMenuWindow clears it. The open boxes are not kept here: they
// hang from the root through the openSub links in each MenuState, which openChain follows.
// pointerBefore is the mouse pointer that finishTracking puts back.
struct Tracking {
    Hwnd root = 0;
    Hwnd owner = 0;
    Pointer pointerBefore = 0;
};

// Global: one menu is tracked at a time in the GUI thread; the seam's one table
// (setMenuHelpOps) below.
Tracking tracking;
// The table is kept by address, not copied, so it must stay alive until another table or null is
// set.
const MenuHelpOps* helpOps = nullptr;

bool isTracking() { return tracking.root != 0; }

// The root and the boxes opened from it, outermost first.
std::vector<Hwnd> openChain() {
    // Empty when no menu is tracked, otherwise it begins with the root, so back() is the innermost
    // box. The limit of 16 ends the walk even if the openSub links formed a ring.
    std::vector<Hwnd> chain;
    for (Hwnd h = tracking.root; h && chain.size() < 16;) {
        chain.push_back(h);
        MenuState* s = menuState(h);
        h = s ? s->openSub : 0;
    }
    return chain;
}

// Disabled items count as selectable: they can be highlighted and asked for help, and choose is
// what refuses them.
bool selectable(const MenuEntry& e) { return !(e.style & mis::separator) && !e.folded; }

// Repaints just on a real change, so repeated mouse moves over one item cost nothing. An index of
// -1 removes the highlight.
void setHighlight(Hwnd menu, int32_t index) {
    MenuState* s = menuState(menu);
    if (!s || s->highlight == index) return;
    s->highlight = index;
    invalidateRect(menu, nullptr, false);
}

// The next item from `from` in direction `step` that is not a separator or folded.
int32_t stepHighlight(const MenuState& s, int32_t from, int32_t step) {
    int32_t n = static_cast<int32_t>(s.items.size());
    if (n == 0) return -1;
    int32_t i = from;
    // At most n steps, so a menu of separators ends with -1, and a lone selectable item is found
    // again from itself. Adding n keeps the remainder from going negative: with 4 items, Up from 0
    // gives (0 - 1 + 4) % 4 = 3, and Down from 3 gives (3 + 1 + 4) % 4 = 0. A negative `from`
    // starts at the first item, or at the last when stepping back.
    for (int32_t k = 0; k < n; ++k) {
        i = from < 0 && k == 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (selectable(s.items[static_cast<size_t>(i)])) return i;
    }
    return -1;
}

// Places a box next to the item that opens it, inside the desktop.
void placeSubmenu(Hwnd menu, const MenuEntry& e, Hwnd sub, bool fromBar) {
    // The state is used unchecked here: openSubmenu has already made sure that `sub` is a menu.
    MenuState* ss = menuState(sub);
    ss->laidOut = false;
    // The layout gives the box its size, so it must run before the bounds are read.
    layoutMenu(sub);
    Bounds sb = windowBounds(sub);
    int32_t w = gpi::widthOf(sb), h = gpi::heightOf(sb);
    // The corner is the top left of the box, with y growing upwards. A box from the bar hangs from
    // the title's lower edge; one from a pop-up overlaps its opener by 2 and starts 2 above the
    // item.
    Point corner = fromBar ? Point{e.rect.left, e.rect.bottom} : Point{e.rect.right - 2, e.rect.top + 2};
    mapWindowPoints(menu, 0, std::span<Point>(&corner, 1));
    int32_t sw = querySysValue(SysValue::screenWidth);
    int32_t left = corner.x, top = corner.y;
    // A box too wide for the space on the right is moved. With a screen of 1024, a box of 200 and
    // a corner at 900, a bar's box goes to 824; a pop-up's box goes to the other side of its
    // opener, so an item whose left edge is at 700 gives 700 - 200 + 2 = 502.
    if (left + w > sw) {
        Point leftEdge{e.rect.left, 0};
        mapWindowPoints(menu, 0, std::span<Point>(&leftEdge, 1));
        left = fromBar ? sw - w : leftEdge.x - w + 2;
    }
    left = std::max(0, left);
    // A window is placed by its bottom edge. With top 100 and height 150 the result would be -50,
    // so the box is raised to 0 and its top ends at 150.
    int32_t bottom = std::max(0, top - h);
    setWindowPos(sub, kHwndTop, left, bottom, w, h, swp::move | swp::size | swp::zorder | swp::show | swp::noAdjust);
}

// Highlights the item and makes its box the one open from this menu. An item without a box, or a
// disabled one, still gets the highlight, and a different box that was open closes. A box that is
// already open stays where it is; highlightFirst then just moves its highlight to the first item.
void openSubmenu(Hwnd menu, int32_t index, bool highlightFirst) {
    MenuState* s = menuState(menu);
    if (!s || index < 0 || index >= static_cast<int32_t>(s->items.size())) return;
    MenuEntry& e = s->items[static_cast<size_t>(index)];
    setHighlight(menu, index);
    if (s->openSub && s->openSub != e.submenu) closeSubmenus(menu);
    if (!e.submenu || (e.attribute & mia::disabled)) return;
    MenuState* ss = menuState(e.submenu);
    if (!ss) return;
    if (s->openSub != e.submenu) {
        ss->opener = menu;
        ss->highlight = -1;
        s->openSub = e.submenu;
        placeSubmenu(menu, e, e.submenu, s->bar);
    }
    if (highlightFirst) setHighlight(e.submenu, stepHighlight(*ss, -1, 1));
}

// Capture and keyboard are given up only while the root still holds them, so a window that took
// them in the meantime keeps them.
void releaseInput(Hwnd root) {
    if (queryCapture() == root) setCapture(0);
    if (sys().keyGrab == root) sys().keyGrab = 0;
}

// Ends the tracking: the boxes close, a command (>= 0) is posted to the
// owner, and the owner hears msg::menuEnd.
void finishTracking(int32_t command, bool byMouse) {
    // The record is copied and cleared first, so code reached from the calls below, such as the
    // owner's handler for msg::menuEnd, finds no menu in use and can start another one. It also
    // makes a second call do nothing.
    Tracking t = tracking;
    tracking = {};
    if (!t.root) return;
    closeSubmenus(t.root);
    if (MenuState* s = menuState(t.root)) {
        if (s->bar)
            setHighlight(t.root, -1);
        else
            showWindow(t.root, false);
    }
    releaseInput(t.root);
    if (t.pointerBefore) setPointer(t.pointerBefore);
    // The command is posted but msg::menuEnd is sent, so the command waits in the queue while the
    // owner is told of the end. The owner is tested again before the second call.
    if (command >= 0 && isWindow(t.owner))
        postMessage(t.owner, msg::command, command, makeParam(cmdsrc::menu, byMouse ? 1 : 0));
    if (isWindow(t.owner)) sendMessage(t.owner, msg::menuEnd, windowId(t.root), static_cast<MsgParam>(t.root));
}

// A menu still in use is ended first, with its own owner told. This can clear the highlight of the
// same bar, so callers set their highlight after this call.
void beginTracking(Hwnd root, Hwnd owner) {
    if (isTracking()) finishTracking(-1, false);
    tracking.root = root;
    tracking.owner = owner;
    tracking.pointerBefore = queryPointer();
    setCapture(root);
    sys().keyGrab = root;
    setPointer(sptr::arrow);
}

// Shared by mouse and keyboard. An index of -1 (nothing highlighted), a separator or a disabled
// item is ignored and the menu stays open; an item with a submenu opens it instead of ending the
// tracking.
void choose(Hwnd menu, int32_t index, bool byMouse) {
    MenuState* s = menuState(menu);
    if (!s || index < 0 || index >= static_cast<int32_t>(s->items.size())) return;
    const MenuEntry& e = s->items[static_cast<size_t>(index)];
    if (!selectable(e) || (e.attribute & mia::disabled)) return;
    if (e.submenu) {
        openSubmenu(menu, index, true);
        return;
    }
    finishTracking(e.id, byMouse);
}

// Tracking goes on while help is asked for. The owner is the one given to beginTracking, also for
// an item in a nested box.
void askHelp(Hwnd menu) {
    MenuState* s = menuState(menu);
    if (!s || s->highlight < 0) return;
    uint16_t id = s->items[static_cast<size_t>(s->highlight)].id;
    Hwnd owner = tracking.owner;
    if (helpOps && helpOps->helpOnMenuItem && helpOps->helpOnMenuItem(owner, id)) return;
    sendMessage(owner, msg::help, id, makeParam(cmdsrc::menu, 0));
}

// The open menu (innermost first) and item under a desktop point.
Hwnd menuUnder(Point desktop, int32_t* index) {
    std::vector<Hwnd> chain = openChain();
    // Innermost first, because a box overlaps its opener and lies above it. A point inside a menu
    // but on no item still returns that menu, with index -1, which trackPress tells apart from a
    // press outside.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Bounds b = desktopBounds(windowOf(*it));
        if (!isWindowVisible(*it) || !gpi::containsPoint(b, desktop)) continue;
        Point p = desktop;
        mapWindowPoints(0, *it, std::span<Point>(&p, 1));
        *index = menuItemAt(*it, p);
        return *it;
    }
    *index = -1;
    return 0;
}

// Off the items nothing changes, so the last highlight stays. On a bar, moving to another title
// opens its box only when a box was open already; in a pop-up, an item with a submenu opens it on
// mere contact, and another item closes the box left open.
void trackMove(Hwnd menu, int32_t index) {
    MenuState* s = menuState(menu);
    if (!s || index < 0) return;
    if (s->bar) {
        bool boxOpen = s->openSub != 0;
        if (s->highlight != index || !boxOpen) {
            if (boxOpen)
                openSubmenu(menu, index, false);
            else
                setHighlight(menu, index);
        }
        return;
    }
    const MenuEntry& e = s->items[static_cast<size_t>(index)];
    if (!selectable(e)) return;
    setHighlight(menu, index);
    if (e.submenu)
        openSubmenu(menu, index, false);
    else if (s->openSub)
        closeSubmenus(menu);
}

// A press outside the menus ends the tracking, as does a second press on the title whose box is
// open. A press between items does nothing.
void trackPress(Hwnd menu, int32_t index) {
    if (!menu) {
        finishTracking(-1, true);
        return;
    }
    MenuState* s = menuState(menu);
    if (!s || index < 0) return;
    if (s->bar && s->openSub && s->highlight == index) {
        finishTracking(-1, true);
        return;
    }
    if (s->bar)
        openSubmenu(menu, index, false);
    else
        trackMove(menu, index);
}

void trackRelease(Hwnd menu, int32_t index) {
    MenuState* s = menuState(menu);
    if (!s || index < 0) return;
    const MenuEntry& e = s->items[static_cast<size_t>(index)];
    // The press or move has already opened this item's box; going on to choose would also
    // highlight its first item.
    if (e.submenu) return;
    choose(menu, index, true);
}

MsgResult trackMouse(Hwnd h, uint32_t message, MsgParam mp1) {
    Point p{lowShort(mp1), highShort(mp1)};
    // The root holds the capture, so the point comes in the root's coordinates even when the
    // pointer is over another box. It is turned into a desktop point before menuUnder looks
    // through the chain.
    mapWindowPoints(h, 0, std::span<Point>(&p, 1));
    int32_t index = -1;
    Hwnd menu = menuUnder(p, &index);
    switch (message) {
        case msg::mouseMove:
            setPointer(sptr::arrow);
            if (menu) trackMove(menu, index);
            break;
        case msg::button1Down:
        case msg::button2Down:
        case msg::button1DblClk:
        case msg::button2DblClk: trackPress(menu, index); break;
        case msg::button1Up:
        case msg::button2Up: trackRelease(menu, index); break;
        default: break;
    }
    return 1;
}

int32_t mnemonicItem(const MenuState& s, uint8_t ch) {
    char c = static_cast<char>(std::tolower(ch));
    for (size_t i = 0; i < s.items.size(); ++i) {
        const MenuEntry& e = s.items[i];
        if (!selectable(e)) continue;
        // The shortcut text is cut off first, so a '~' after the TAB is not taken for a mnemonic:
        // "~Open\tCtrl+O" is searched as "~Open". When two items share a mnemonic the first one
        // wins.
        std::string label = e.text.substr(0, e.text.find('\t'));
        if (c && mnemonicOf(label.c_str()) == c) return static_cast<int32_t>(i);
    }
    return -1;
}

// Left and Right on the bar: the neighbouring title, its box open when one was.
void moveOnBar(int32_t step) {
    Hwnd bar = tracking.root;
    MenuState* s = menuState(bar);
    // Under a root pop-up there is no neighbouring title, so Left and Right do nothing here.
    if (!s || !s->bar) return;
    bool boxOpen = s->openSub != 0;
    int32_t next = stepHighlight(*s, s->highlight, step);
    if (next < 0) return;
    if (boxOpen)
        openSubmenu(bar, next, true);
    else
        setHighlight(bar, next);
}

// Keys arrive at the root but act on the innermost open menu. The caller has checked that the root
// is tracked, so the chain is not empty and back() is valid.
void trackKey(MsgParam mp1, MsgParam mp2) {
    if (!isKeyDown(mp1)) return;
    std::vector<Hwnd> chain = openChain();
    Hwnd current = chain.back();
    MenuState* s = menuState(current);
    if (!s) return;
    uint16_t key = virtualKeyOf(mp1, mp2);
    switch (key) {
        case vk::esc:
            // Esc goes back one level: closing from the opener hides the current box. With just
            // the root left, the tracking ends.
            if (chain.size() > 1)
                closeSubmenus(s->opener);
            else
                finishTracking(-1, false);
            return;
        case vk::f10: finishTracking(-1, false); return;
        case vk::f1: askHelp(current); return;
        case vk::enter:
        case vk::newline: choose(current, s->highlight, false); return;
        case vk::up:
        case vk::down:
            if (s->bar) {
                // On the bar, Down opens the box of the highlighted title, or of the first title
                // when none is highlighted; Up does nothing.
                if (key == vk::down)
                    openSubmenu(current, s->highlight < 0 ? stepHighlight(*s, -1, 1) : s->highlight, true);
                return;
            }
            setHighlight(current, stepHighlight(*s, s->highlight, key == vk::down ? 1 : -1));
            closeSubmenus(current);
            return;
        case vk::right:
            if (!s->bar && s->highlight >= 0 && s->items[static_cast<size_t>(s->highlight)].submenu) {
                openSubmenu(current, s->highlight, true);
                return;
            }
            moveOnBar(1);
            return;
        case vk::left:
            // Left closes a box that was opened from another box. From bar, box and nested box
            // (chain of 3) it closes the nested box; from bar and box (chain of 2) it moves to the
            // previous title; under a root pop-up a chain of 2 also closes the box.
            if (chain.size() > 2 || (chain.size() == 2 && !menuState(chain[0])->bar)) {
                closeSubmenus(s->opener);
                return;
            }
            moveOnBar(-1);
            return;
        default: break;
    }
    // Keys not handled above are tried as mnemonics of the innermost menu; a character without a
    // match leaves the menu open.
    uint8_t ch = characterOf(mp1, mp2);
    if (!ch) return;
    int32_t i = mnemonicItem(*s, ch);
    if (i >= 0) choose(current, i, false);
}

} // namespace

// Closes what was opened from `menu`, not `menu` itself. The link is cut before the recursion, so
// openChain no longer finds the box while it is being hidden, and nested boxes are hidden before
// the one that opened them.
void closeSubmenus(Hwnd menu) {
    MenuState* s = menuState(menu);
    if (!s || !s->openSub) return;
    Hwnd sub = s->openSub;
    s->openSub = 0;
    closeSubmenus(sub);
    if (MenuState* ss = menuState(sub)) ss->highlight = -1;
    showWindow(sub, false);
}

void forgetMenuWindow(Hwnd h) {
    if (!isTracking()) return;
    std::vector<Hwnd> chain = openChain();
    if (std::find(chain.begin(), chain.end(), h) == chain.end()) return;
    Hwnd root = tracking.root;
    // A root that goes away takes the tracking with it, so capture and keyboard must be released
    // while the record still names it. For another box in the chain, cutting the opener's link is
    // enough: the chain then ends at the opener and tracking goes on.
    if (h == root) {
        releaseInput(root);
        tracking = {};
        return;
    }
    MenuState* s = menuState(h);
    if (s && s->opener)
        if (MenuState* up = menuState(s->opener)) up->openSub = 0;
}

MsgResult trackMenuMessage(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2) {
    MenuState* s = menuState(h);
    if (!s) return defWindowProc(h, message, mp1, mp2);
    bool root = tracking.root == h;
    switch (message) {
        case kStartMenuModeMessage: startMenuMode(h, false); return 1;
        case msg::character:
            if (root) trackKey(mp1, mp2);
            return 1;
        case msg::mouseMove:
        case msg::button1Down:
        case msg::button1Up:
        case msg::button1DblClk:
        case msg::button2Down:
        case msg::button2Up:
        case msg::button2DblClk:
            if (root) return trackMouse(h, message, mp1);
            // A bar not yet in use starts tracking on a press of button 1 over an item. From then
            // on the capture brings the mouse messages here with `root` true, so they go to
            // trackMouse.
            if (s->bar && (message == msg::button1Down || message == msg::button1DblClk)) {
                Point p{lowShort(mp1), highShort(mp1)};
                int32_t index = menuItemAt(h, p);
                if (index < 0) return 1;
                beginTracking(h, s->owner);
                openSubmenu(h, index, false);
            }
            return 1;
        default: return defWindowProc(h, message, mp1, mp2);
    }
}

bool translateMenuKey(Message& m, uint16_t flags, uint16_t vkey) {
    // Only a plain F10 press starts menu mode. While a menu is tracked the key is left alone, so
    // that trackKey can use it to end the tracking.
    if (isTracking() || (flags & kc::keyUp) || vkey != vk::f10 || (flags & (kc::shift | kc::ctrl | kc::alt)))
        return false;
    Window* w = windowOf(m.hwnd);
    Window* top = w ? topLevelOf(w) : nullptr;
    if (!top) return false;
    Hwnd bar = windowFromId(top->hwnd, fid::menu);
    if (!bar || !menuState(bar) || !isWindowVisible(bar) || !isWindowEnabled(bar)) return false;
    // The message itself is redirected to the bar, which calls startMenuMode when it receives it.
    // The search goes through the top-level window, so F10 also works with the focus in a child of
    // the frame.
    m.hwnd = bar;
    m.msg = kStartMenuModeMessage;
    m.mp1 = m.mp2 = 0;
    return true;
}

bool popupMenu(Hwnd parent, Hwnd owner, Hwnd menu, int32_t x, int32_t y, int32_t itemId, uint32_t flags) {
    MenuState* s = menuState(menu);
    if (!s || s->bar || s->items.empty()) return false;
    // Must come before the links are reset below: `menu` may itself be the one in use, and its
    // open boxes are found through openSub.
    if (isTracking()) finishTracking(-1, false);
    Point at{x, y};
    if (parent) mapWindowPoints(parent, 0, std::span<Point>(&at, 1));
    s->laidOut = false;
    s->openSub = 0;
    s->opener = 0;
    s->highlight = -1;
    s->owner = owner;
    layoutMenu(menu);
    Bounds b = windowBounds(menu);
    int32_t w = gpi::widthOf(b), h = gpi::heightOf(b);
    int32_t left = at.x, bottom = at.y - h;
    int32_t index = -1;
    if ((flags & pu::positionOnItem) && itemId >= 0) {
        // The last selectable item with the id is taken. If there is none, index stays -1 and the
        // menu is placed by its top-left corner.
        for (size_t i = 0; i < s->items.size(); ++i)
            if (s->items[i].id == static_cast<uint16_t>(itemId) && selectable(s->items[i]))
                index = static_cast<int32_t>(i);
        if (index >= 0) {
            const Bounds& r = s->items[static_cast<size_t>(index)].rect;
            // For a point (100, 500) and an item with right 118, bottom 80 and top 100, left is
            // 100 - 118 = -18 and bottom is 500 - 90 = 410. With pu::hConstrain left then becomes
            // 0.
            left = at.x - r.right;
            bottom = at.y - (r.bottom + r.top) / 2;
        }
    }
    int32_t sw = querySysValue(SysValue::screenWidth), sh = querySysValue(SysValue::screenHeight);
    // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow; a
    // menu wider than the screen starts at 0.
    if (flags & pu::hConstrain) left = std::clamp(left, 0, std::max(0, sw - w));
    if (flags & pu::vConstrain) bottom = std::clamp(bottom, 0, std::max(0, sh - h));
    setWindowPos(menu, kHwndTop, left, bottom, w, h, swp::move | swp::size | swp::zorder | swp::show | swp::noAdjust);
    beginTracking(menu, owner);
    s->highlight = index;
    return true;
}

bool startMenuMode(Hwnd bar, bool open) {
    MenuState* s = menuState(bar);
    if (!s || !s->bar) return false;
    int32_t first = stepHighlight(*s, -1, 1);
    // Tested before beginTracking, so a bar without a selectable title leaves a menu already in
    // use undisturbed.
    if (first < 0) return false;
    beginTracking(bar, s->owner);
    if (open)
        openSubmenu(bar, first, true);
    else
        setHighlight(bar, first);
    return true;
}

// Does nothing when no menu is in use, since finishTracking returns on an empty record.
void cancelMenu() { finishTracking(-1, false); }

Hwnd trackingMenu() { return tracking.root; }

Hwnd openMenuWindow() {
    if (!isTracking()) return 0;
    return openChain().back();
}

void setMenuHelpOps(const MenuHelpOps* ops) { helpOps = ops; }

} // namespace win
