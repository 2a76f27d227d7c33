// What a window does with the messages its procedure leaves alone.
#include "platform/win/frame.h"
#include "platform/win/internal.h"
#include "platform/win/paint.h"
#include "platform/win/pointer.h"
#include "platform/win/queue.h"
#include "platform/win/scrollbar.h"

namespace win {

namespace {

bool isMouseButton(uint32_t m) { return m >= msg::button1Down && m <= msg::button3DblClk; }

bool isFrameClient(const Window* w) { return w->id == fid::client && w->parent && w->parent->cls->name == "#frame"; }

// The window's own scroll bar of a direction: a shown, enabled child scroll
// bar that reports to it (it owns the bar, or the bar has no owner and
// reports to its parent, as a frame's bars do).
Window* ownScrollBar(const Window* w, bool vertical) {
    for (Window* c : w->children) {
        if (c->cls->name != kScrollBarClass || ((c->style & sbs::vert) != 0) != vertical) continue;
        if ((c->owner && c->owner != w->hwnd) || !isShowing(c) || !isEnabledChain(c)) continue;
        return c;
    }
    return nullptr;
}

// The wheel scrolls the window's own scroll bar, else goes up to the parent.
MsgResult passWheel(Window* w, uint32_t message, MsgParam mp1, MsgParam mp2) {
    if (Window* bar = ownScrollBar(w, message == msg::wheel)) return sendMessage(bar->hwnd, message, 0, mp2);
    if (!w->parent || w->parent == sys().desktop) return 0;
    Point p{lowShort(mp1) + w->x, highShort(mp1) + w->y};
    return sendMessage(w->parent->hwnd, message, makeParam(p.x, p.y), mp2);
}

} // namespace

MsgResult defWindowProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2) {
    Window* w = windowOf(hwnd);
    if (!w) return 0;
    if (isMouseButton(message)) {
        // Buttons nobody handled go up to the parent, in its coordinates.
        if (!w->parent || w->parent == sys().desktop) return 0;
        Point p{lowShort(mp1) + w->x, highShort(mp1) + w->y};
        return sendMessage(w->parent->hwnd, message, makeParam(p.x, p.y), mp2);
    }
    if (message == msg::wheel || message == msg::hWheel) return passWheel(w, message, mp1, mp2);
    switch (message) {
        case msg::paint: {
            gpi::PresSpace* ps = beginPaint(hwnd, nullptr);
            endPaint(ps);
            return 0;
        }
        case msg::eraseBackground: return 1;
        case msg::mouseMove: setPointer(sptr::arrow); return 0;
        case msg::close: destroyWindow(isFrameClient(w) ? w->parent->hwnd : hwnd); return 0;
        case msg::character: {
            Hwnd up = w->owner ? w->owner : (w->parent && w->parent != sys().desktop ? w->parent->hwnd : 0);
            return up ? sendMessage(up, message, mp1, mp2) : 0;
        }
        default: return 0;
    }
}

} // namespace win
