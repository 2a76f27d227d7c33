// Position, size, z-order, visibility and enabling of windows, and the
// repainting that a change of them causes.
#include <algorithm>

#include "platform/win/input.h"
#include "platform/win/internal.h"
#include "platform/win/paint.h"

namespace win {

namespace {

void reorder(Window* w, Hwnd behind) {
    Window* parent = w->parent;
    // The parent is read before unlinking, so the insertion does not depend on what unlinking does
    // to w->parent.
    unlinkChild(w);
    insertChild(parent, w, behind);
}

// Walks the tree below the window. A child without cs::moveNotify gets no message itself, but its
// own children are still visited.
void notifyMove(Window* w, bool self) {
    Hwnd h = w->hwnd;
    if (self || (w->cls->style & cs::moveNotify)) callProc(h, msg::move, 0, 0);
    // The handler may have destroyed the window, so the handle is resolved again; each child below
    // is too.
    w = windowOf(h);
    if (!w) return;
    for (Hwnd c : queryChildren(h))
        if (Window* cw = windowOf(c)) notifyMove(cw, false);
}

// Gives up focus, activation and capture held inside a window being hidden.
void leaveHiddenWindow(Window* w) {
    auto& s = sys();
    if (s.capture && isDescendant(s.capture, w->hwnd)) setCapture(0);
    if (s.active && isDescendant(s.active, w->hwnd)) activateNextWindow(s.active);
    // Tested after the activation change, so focus that has already left the window is not moved a
    // second time.
    if (s.focus && isDescendant(s.focus, w->hwnd)) moveFocusOutOf(w->hwnd);
}

} // namespace

// Changes all state and invalidates the screen first, then sends the messages, so handlers see the
// finished layout. A handler may destroy the window, hence the repeated windowOf.
bool setWindowPos(Hwnd hwnd, Hwnd behind, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags) {
    Window* w = windowOf(hwnd);
    if (!w || w == sys().desktop) return false;
    WindowPos wp{flags, x, y, cx, cy, behind, hwnd};
    constexpr uint32_t adjusting =
        swp::size | swp::move | swp::zorder | swp::minimize | swp::maximize | swp::restore | swp::show | swp::activate;
    // A plain hide or deactivate is not offered for adjustment.
    if (!(flags & swp::noAdjust) && (flags & adjusting)) {
        // The handler can edit wp in place, and the bits it returns are added to its flags.
        wp.flags |= static_cast<uint32_t>(callProc(hwnd, msg::adjustWindowPos, reinterpret_cast<MsgParam>(&wp), 0));
        w = windowOf(hwnd);
        if (!w) return false;
    }
    flags = wp.flags;
    bool wasShowing = isShowing(w);
    // Must be taken before size, position, order or style change, or the area given up could not
    // be worked out.
    gpi::Region before = wasShowing ? visibleRegion(w, false) : gpi::Region();
    int32_t oldCx = w->cx, oldCy = w->cy;
    bool sized = (flags & swp::size) && (wp.cx != w->cx || wp.cy != w->cy);
    bool moved = (flags & swp::move) && (wp.x != w->x || wp.y != w->y);
    if (sized) {
        w->cx = std::max(0, wp.cx);
        w->cy = std::max(0, wp.cy);
    }
    if (moved) {
        w->x = wp.x;
        w->y = wp.y;
    }
    if (flags & swp::zorder) reorder(w, wp.behind);
    bool shown = (flags & swp::show) && !(w->style & ws::visible);
    bool hidden = (flags & swp::hide) && (w->style & ws::visible);
    if (shown) w->style |= ws::visible;
    if (hidden) w->style &= ~ws::visible;
    if (flags & swp::minimize) w->style = (w->style | ws::minimized) & ~ws::maximized;
    if (flags & swp::maximize) w->style = (w->style | ws::maximized) & ~ws::minimized;
    // Tested last, so restore wins when combined with minimize or maximize.
    if (flags & swp::restore) w->style &= ~(ws::minimized | ws::maximized);

    // A z-order or minimize, maximize or restore request counts even if nothing really differs.
    if (sized || moved || shown || hidden || (flags & (swp::zorder | swp::minimize | swp::maximize | swp::restore)))
        ++sys().layoutGeneration;
    bool nowShowing = isShowing(w);
    gpi::Region after = nowShowing ? visibleRegion(w, false) : gpi::Region();
    if (!hidden && !nowShowing) discardUpdates(w);
    if (wasShowing || nowShowing) {
        gpi::Region exposed = before;
        exposed.subtract(after);
        gpi::Region revealed = after;
        revealed.subtract(before);
        // A pure reorder repaints just the difference, but here the whole window is redrawn. Moved
        // from 0..100 to 10..110 across, it exposes 0..10 and reveals 10..110, so 0..110 is
        // invalidated.
        if (sized || moved || shown) revealed = after;
        exposed.unite(revealed);
        if (!exposed.isEmpty()) invalidateDesktopArea(exposed);
    }
    if (hidden) {
        discardUpdates(w);
        leaveHiddenWindow(w);
    }
    if (sized) callProc(hwnd, msg::size, makeParam(oldCx, oldCy), makeParam(wp.cx, wp.cy));
    // Resizing alone also sends the move messages.
    if ((w = windowOf(hwnd)) && (moved || sized)) notifyMove(w, true);
    if (shown || hidden) callProc(hwnd, msg::show, shown ? 1 : 0, 0);
    if ((flags & swp::activate) && windowOf(hwnd) && !hidden) setActiveWindow(hwnd);
    if ((flags & swp::deactivate) && sys().active == hwnd) activateNextWindow(hwnd);
    if ((w = windowOf(hwnd)) && (w->style & ws::syncPaint)) updateWindow(hwnd);
    return true;
}

Bounds windowBounds(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    if (!w) return {};
    // Right and bottom are sums: x 10 with cx 50 gives 10 to 60.
    return {w->x, w->y, w->x + w->cx, w->y + w->cy};
}

Bounds windowRect(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    if (!w) return {};
    return {0, 0, w->cx, w->cy};
}

// Without the move, size and zorder flags the zeros change nothing.
bool showWindow(Hwnd hwnd, bool show) { return setWindowPos(hwnd, 0, 0, 0, 0, 0, show ? swp::show : swp::hide); }

uint64_t windowLayoutGeneration() { return sys().layoutGeneration; }

bool isWindowVisible(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    return w && isShowing(w);
}

// Returns whether the window exists, not its earlier state; msg::enable goes out only on a real
// change.
bool enableWindow(Hwnd hwnd, bool enable) {
    Window* w = windowOf(hwnd);
    if (!w) return false;
    bool was = !(w->style & ws::disabled);
    if (was == enable) return true;
    if (enable)
        w->style &= ~ws::disabled;
    else
        w->style |= ws::disabled;
    if (!enable) {
        auto& s = sys();
        if (s.capture && isDescendant(s.capture, hwnd)) setCapture(0);
        if (s.focus && isDescendant(s.focus, hwnd)) moveFocusOutOf(hwnd);
    }
    callProc(hwnd, msg::enable, enable ? 1 : 0, 0);
    return true;
}

bool isWindowEnabled(Hwnd hwnd) {
    Window* w = windowOf(hwnd);
    return w && isEnabledChain(w);
}

} // namespace win
