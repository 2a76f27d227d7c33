// Input: focus, activation, capture, and the translation of raw input into
// mouse and keyboard messages at the time it is taken from the queue.
#include "platform/win/input.h"

#include <cstdlib>

#include "platform/os/cp850.h"
#include "platform/win/internal.h"
#include "platform/win/messages.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"

namespace win {

namespace {

// Holds the input state in sys() and turns queued raw events into messages for a target window.
// queueInput stores events; translateInput later picks the target by capture, pointer position or
// focus, and a press may activate a window on the way. Focus and activation call window procedures
// directly, and those may change the focus or destroy windows. The code therefore stores new state
// before such calls, holds handles across them and looks windows up again afterwards.
void sendFocusChange(Hwnd oldFocus, Hwnd newFocus) {
    if (oldFocus) callProc(oldFocus, msg::setFocus, static_cast<MsgParam>(newFocus), 0);
    // If the old window's handler moved the focus elsewhere, the new window is not told that it
    // has it.
    if (newFocus && sys().focus == newFocus) callProc(newFocus, msg::setFocus, static_cast<MsgParam>(oldFocus), 1);
}

uint32_t mouseMessage(InputKind kind, int button, bool dbl) {
    if (kind == InputKind::mouseMove) return msg::mouseMove;
    uint32_t base = button == 2 ? msg::button2Down : button == 3 ? msg::button3Down : msg::button1Down;
    // Relies on the down, up and double-click messages of a button having consecutive numbers:
    // button 2 released gives button2Down + 1.
    if (kind == InputKind::buttonUp) return base + 1;
    return dbl ? base + 2 : base;
}

// Raises a top-level window and, above it, the top-level windows it owns.
void raiseWithOwned(Hwnd top) {
    Window* w = windowOf(top);
    if (!w) return;
    if (w->parent->children.front() != w) setWindowPos(top, kHwndTop, 0, 0, 0, 0, swp::zorder);
    // Handles are collected first because raising a window reorders the very list being walked.
    // With A in front of B, B is raised first and then A, so A ends up in front again.
    std::vector<Hwnd> owned;
    for (Window* c : sys().desktop->children)
        if (c->hwnd != top && c->owner && isDescendant(c->owner, top) && (c->style & ws::visible))
            owned.push_back(c->hwnd);
    // Keep their order among themselves: raise the lowest first.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) setWindowPos(*it, kHwndTop, 0, 0, 0, 0, swp::zorder);
}

// A visible, enabled top-level window owned by `top` (or its descendants).
Hwnd enabledOwnedWindow(Hwnd top) {
    for (Window* c : sys().desktop->children)
        if (c->owner && isDescendant(c->owner, top) && isShowing(c) && isEnabledChain(c)) return c->hwnd;
    return 0;
}

bool translateMouse(const InputEvent& e, Message& m) {
    auto& s = sys();
    // Updated before any early return, so the pointer position and shift state stay current even
    // when the event yields no message.
    s.pointerPos = e.at;
    s.shiftState = e.shift;
    // With a capture both the hit test and the check for disabled windows are skipped.
    Hwnd target = s.capture;
    if (!target) {
        target = windowFromPoint(0, e.at, true);
        if (!target) return false;
        Window* w = windowOf(target);
        if (!w) return false;
        if (!isEnabledChain(w)) {
            // A press on a window disabled by a modal box brings the box up.
            if (e.kind == InputKind::buttonDown)
                if (Window* top = topLevelOf(w))
                    if (Hwnd owned = enabledOwnedWindow(top->hwnd)) setActiveWindow(owned);
            return false;
        }
    }
    bool dbl = false;
    if (e.kind == InputKind::buttonDown) {
        uint32_t now = currentTime();
        // A second press counts as double on the same window with the same button, in time and
        // within 4 units on both axes. The unsigned difference stays right when the clock wraps
        // around.
        dbl = s.lastClickWindow == target && s.lastClickButton == e.button &&
              now - s.lastClickTime <= static_cast<uint32_t>(querySysValue(SysValue::doubleClickTime)) &&
              std::abs(e.at.x - s.lastClickPos.x) <= 4 && std::abs(e.at.y - s.lastClickPos.y) <= 4;
        // Forgetting the window after a double click makes a third quick press a plain one again:
        // down, double, down.
        s.lastClickWindow = dbl ? 0 : target;
        s.lastClickButton = e.button;
        s.lastClickTime = now;
        s.lastClickPos = e.at;
        // A click activates and raises the top-level window under it.
        if (!s.capture) {
            Window* top = topLevelOf(windowOf(target));
            if (top && isEnabledChain(top)) {
                if (s.active != top->hwnd)
                    setActiveWindow(top->hwnd);
                else
                    raiseWithOwned(top->hwnd);
            }
            // Activation runs window procedures, which may have destroyed the target.
            if (!windowOf(target)) return false;
        }
    }
    Point p = e.at;
    mapWindowPoints(0, target, std::span<Point>(&p, 1));
    m.hwnd = target;
    m.mp1 = makeParam(p.x, p.y);
    if (e.kind == InputKind::wheel) {
        m.msg = e.horizontal ? msg::hWheel : msg::wheel;
        m.mp2 = makeParam(e.notches, e.shift);
        // A wheel event without whole notches is dropped.
        return e.notches != 0;
    }
    m.msg = mouseMessage(e.kind, e.button, dbl);
    m.mp2 = makeParam(0, e.shift);
    return true;
}

bool translateKey(const InputEvent& e, Message& m) {
    auto& s = sys();
    s.shiftState = e.shift;
    // A key grab goes before the focus; without a focus the active window gets the keys.
    Hwnd target = s.keyGrab ? s.keyGrab : s.focus ? s.focus : s.active;
    Window* w = windowOf(target);
    if (!w || !isEnabledChain(w)) return false;
    uint16_t flags = e.shift;
    if (e.kind == InputKind::keyUp) flags |= kc::keyUp;
    if (e.repeat) flags |= kc::prevDown;
    if (e.character) flags |= kc::character;
    if (e.unmappable && !e.character) flags |= kc::unmappable;
    if (e.vkey) flags |= kc::virtualKey;
    if (e.scan) flags |= kc::scanCode;
    m.hwnd = target;
    m.msg = msg::character;
    // The flags fill the low 16 bits and the scan code starts at bit 24: scan code 0x1E
    // contributes 0x1E000000.
    m.mp1 = static_cast<MsgParam>(flags | (1u << 16) | (static_cast<uint32_t>(e.scan) << 24));
    m.mp2 = makeParam(e.character, e.vkey);
    translateSystemKeys(m);
    return true;
}

} // namespace

void setTypedCharacter(InputEvent& e, char32_t codePoint) {
    // Code point 0 means no character and is not marked unmappable; a negative result from the
    // conversion is.
    const int c = codePoint ? os::unicodeToCp850(codePoint) : 0;
    e.character = c > 0 ? static_cast<uint16_t>(c) : 0;
    e.unmappable = c < 0;
}

bool translateInput(const InputEvent& e, Message& m) {
    // This is the time of translation, not of queueing, and the double-click test reads the same
    // clock.
    m.time = currentTime();
    m.pointer = e.at;
    if (e.kind == InputKind::keyDown || e.kind == InputKind::keyUp) {
        // Key messages carry the last position seen by translateMouse, not the one in the event.
        m.pointer = sys().pointerPos;
        return translateKey(e, m);
    }
    return translateMouse(e, m);
}

void queueInput(const InputEvent& e) {
    auto& q = sys().input;
    // Consecutive moves collapse into the latest.
    if (e.kind == InputKind::mouseMove && !q.empty() && q.back().kind == InputKind::mouseMove) {
        // Only a move at the very back is replaced, so moves before and after a button event stay
        // apart. No wake is needed, as queueing the earlier move already gave one.
        q.back() = e;
        return;
    }
    // With 1024 events waiting a new one is dropped and the queued ones are kept; a move can still
    // replace a move at the back.
    if (q.size() >= 1024) return;
    q.push_back(e);
    wakeGuiThread();
}

void moveFocusOutOf(Hwnd leaving) {
    auto& s = sys();
    Window* w = windowOf(leaving);
    for (Window* up = w ? w->parent : nullptr; up && up != s.desktop; up = up->parent) {
        if (up->destroying || !isShowing(up) || !isEnabledChain(up)) continue;
        // A focus handler may put the focus back inside the leaving window. In that case, or when
        // setFocus refuses, the search ends and nobody gets the focus.
        if (setFocus(up->hwnd) && !(s.focus && isDescendant(s.focus, leaving))) return;
        break;
    }
    setFocus(0);
}

void forgetWindowInput(Window* w) {
    auto& s = sys();
    Hwnd h = w->hwnd;
    // Capture and key grab go first, since the focus and activation steps below run window
    // procedures. The window must still be linked to its parent here, because moveFocusOutOf
    // climbs from it.
    if (s.capture && isDescendant(s.capture, h)) s.capture = 0;
    if (s.keyGrab && isDescendant(s.keyGrab, h)) s.keyGrab = 0;
    if (s.lastClickWindow == h) s.lastClickWindow = 0;
    if (s.focus && isDescendant(s.focus, h)) moveFocusOutOf(h);
    if (s.active == h) activateNextWindow(h);
}

bool setFocus(Hwnd hwnd) {
    auto& s = sys();
    if (hwnd) {
        Window* w = windowOf(hwnd);
        if (!w || w == s.desktop || w->destroying || !isEnabledChain(w)) return false;
        Window* top = topLevelOf(w);
        if (top && s.active != top->hwnd) {
            Hwnd th = top->hwnd;
            Hwnd oldActive = s.active;
            s.active = th;
            // Saved before the activation messages, so a nested setActiveWindow on this window
            // finds the new focus as the one to return to.
            top->focusSaved = hwnd;
            if (oldActive && windowOf(oldActive)) callProc(oldActive, msg::activate, 0, static_cast<MsgParam>(th));
            raiseWithOwned(th);
            if (windowOf(th)) callProc(th, msg::activate, 1, static_cast<MsgParam>(oldActive));
            // The activation handlers may have destroyed the window that was to get the focus.
            if (!windowOf(hwnd)) return false;
        }
    }
    // Also ends the call when a handler above has already given this window the focus, so it is
    // not told twice.
    if (s.focus == hwnd) return true;
    Hwnd old = s.focus;
    s.focus = hwnd;
    if (hwnd)
        if (Window* top = topLevelOf(windowOf(hwnd))) top->focusSaved = hwnd;
    sendFocusChange(old, hwnd);
    return true;
}

Hwnd queryFocus() { return sys().focus; }

bool setActiveWindow(Hwnd hwnd) {
    auto& s = sys();
    Window* top = topLevelOf(windowOf(hwnd));
    if (!top || top->destroying || !isShowing(top) || !isEnabledChain(top)) return false;
    Hwnd h = top->hwnd;
    // Done before the check below, so a window that is already active still comes to the front.
    raiseWithOwned(h);
    if (s.active == h) return true;
    Hwnd oldActive = s.active;
    s.active = h;
    if (oldActive && windowOf(oldActive)) callProc(oldActive, msg::activate, 0, static_cast<MsgParam>(h));
    if (!windowOf(h)) return false;
    callProc(h, msg::activate, 1, static_cast<MsgParam>(oldActive));
    top = windowOf(h);
    // A handler may have activated another window; its choice of focus is then left alone.
    if (!top || s.active != h) return true;
    Hwnd f = top->focusSaved;
    Window* fw = windowOf(f);
    // The saved focus may since have been destroyed, hidden, disabled or moved elsewhere; the
    // top-level window itself stands in for it.
    if (!fw || !isDescendant(f, h) || !isShowing(fw) || !isEnabledChain(fw)) f = h;
    // A focus already inside the window, perhaps set by its activation handler, is kept.
    if (s.focus != f && !(s.focus && isDescendant(s.focus, h))) setFocus(f);
    return true;
}

Hwnd queryActiveWindow() { return sys().active; }

namespace {

// The top-level window that a window going away was opened over: that of
// its owner, or of the owner's owner, where it can take the activation; 0
// when there is none.
Hwnd ownerToActivate(Hwnd leaving) {
    Window* w = windowOf(leaving);
    Hwnd owner = w ? w->owner : 0;
    // Bounded: owners are set from outside and might be chained in a ring.
    for (int depth = 0; owner && depth < 64; ++depth) {
        Window* top = topLevelOf(windowOf(owner));
        // An owner inside the leaving window itself cannot take over, so the search stops.
        // Otherwise a hidden or disabled owner is passed over for its own owner: if C is owned by
        // hidden B and B by A, then A is returned.
        if (!top || top->hwnd == leaving) return 0;
        if (!top->destroying && isShowing(top) && isEnabledChain(top)) return top->hwnd;
        owner = top->owner;
    }
    return 0;
}

} // namespace

void activateNextWindow(Hwnd leaving) {
    auto& s = sys();
    // The window it was opened over takes the activation back first, as on
    // every desktop, rather than whatever stands next in front (a note
    // shown beside the work, which takes no input).
    if (Hwnd back = ownerToActivate(leaving); back && setActiveWindow(back)) return;
    // The list runs from front to back, so the first fit is the top-most. Returning right after
    // the activation matters, as raising a window reorders this list.
    for (Window* c : s.desktop->children) {
        if (c->hwnd == leaving || c->destroying || !isShowing(c) || !isEnabledChain(c)) continue;
        setActiveWindow(c->hwnd);
        return;
    }
    // Reached when no other window qualifies: the active window is cleared first, then the leaving
    // one is told, if it still exists.
    if (s.active == leaving) {
        s.active = 0;
        if (windowOf(leaving)) callProc(leaving, msg::activate, 0, 0);
    }
    if (s.focus && isDescendant(s.focus, leaving)) setFocus(0);
}

bool setCapture(Hwnd hwnd) {
    auto& s = sys();
    Window* w = windowOf(hwnd);
    if (hwnd && (!w || w->destroying)) return false;
    s.capture = hwnd;
    return true;
}

Hwnd queryCapture() { return sys().capture; }

Point queryPointerPos() { return sys().pointerPos; }

uint16_t queryShiftState() { return sys().shiftState; }

} // namespace win
