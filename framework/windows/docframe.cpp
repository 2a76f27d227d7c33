// The library's procedure on the frames it creates: the private messages
// posted to a frame reach the window's record, and document frames keep
// floating palettes above them, snap user sizing to the canvas steps, respect
// the minimum client size and show a short title while minimized.
#include <cstring>

#include "framework/windows/windowlist.h"
#include "framework/windows/windowstate.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace {

// Routes frame messages in stages: a frame without a bound record goes straight to the next
// procedure, private messages are served for a bound frame of any type, and only document frames
// get the stacking, sizing and tracking changes. Position changes are edited in place in the
// caller's WindowPos, the stacking before the message is passed on and the size after it. What is
// not consumed ends in the next procedure, or in the default one when there is none.
win::MsgResult passOn(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    win::WindowProc next = libraryFrameProcNext();
    return next ? next(hwnd, msg, mp1, mp2) : win::defWindowProc(hwnd, msg, mp1, mp2);
}

win::Hwnd firstPaletteFrame() {
    const DynArray& p = windowLibrary().palettes;
    if (p.count == 0) return 0;
    return static_cast<QplWindow*>(getArrayPtr(&p, 0))->frameHwnd;
}

bool isPaletteFrame(win::Hwnd hwnd) {
    const DynArray& p = windowLibrary().palettes;
    for (int32_t i = 0; i < p.count; ++i)
        if (static_cast<QplWindow*>(getArrayPtr(&p, i))->frameHwnd == hwnd) return true;
    return false;
}

// The later of the two separators decides, so "a/b\c.txt" gives "c.txt", and a title without one
// comes back whole. The result points into the given title and is not a copy.
const char* shortTitle(const char* title) {
    const char* slash = std::strrchr(title, '/');
    const char* back = std::strrchr(title, '\\');
    if (back > slash) slash = back;
    return slash ? slash + 1 : title;
}

// Keeps the view a multiple of the steps and the client at least the minimum.
void applySizingRules(QplWindow* w, win::Hwnd frame, win::WindowPos& wp) {
    win::Bounds client = frameToClient(frame, {wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy}, true);
    int32_t cw = gpi::widthOf(client), ch = gpi::heightOf(client);
    if (cw < w->minClientWidth) cw = w->minClientWidth;
    if (ch < w->minClientHeight) ch = w->minClientHeight;
    // Both steps are divisors below, so neither may be zero.
    if (w->snapToSteps && w->stepX > 0 && w->stepY > 0) {
        int32_t dw = cw - w->client.w, dh = ch - w->client.h;
        // Rounds the view to the nearest step and turns the result back into a change of the
        // client. With step 10, view 100, client 120 and a wanted width of 127, dw is 7, (5 + 7 +
        // 100) / 10 is 11, dw becomes 10 and the client 130.
        dw = ((w->stepX / 2 + dw + w->view.w) / w->stepX) * w->stepX - w->view.w;
        dh = ((w->stepY / 2 + dh + w->view.h) / w->stepY) * w->stepY - w->view.h;
        cw = w->client.w + dw;
        ch = w->client.h + dh;
    }
    // The client keeps its top edge; the frame follows it.
    win::Bounds corrected{client.left, client.top - ch, client.left + cw, client.top};
    win::Bounds f = frameToClient(frame, corrected, false);
    wp.x = f.left;
    wp.y = f.bottom;
    wp.cx = gpi::widthOf(f);
    wp.cy = gpi::heightOf(f);
    // Both flags are needed: with the top edge held, a new height also shifts the bottom edge,
    // which is wp.y.
    wp.flags |= win::swp::size | win::swp::move;
}

win::MsgResult adjustDocFrame(QplWindow* w, win::Hwnd hwnd, win::MsgParam mp1, win::MsgParam mp2) {
    auto& wp = *reinterpret_cast<win::WindowPos*>(mp1);
    if (wp.flags & win::swp::zorder) {
        if (wp.behind == win::kHwndTop || isPaletteFrame(wp.behind)) {
            win::Hwnd palette = firstPaletteFrame();
            // A document asked to the top, or directly behind some palette, goes behind the first
            // palette instead.
            wp.behind = palette && palette != hwnd ? palette : win::kHwndTop;
        }
    }
    win::MsgResult r = passOn(hwnd, win::msg::adjustWindowPos, mp1, mp2);
    if (wp.flags & win::swp::minimize) {
        w->minimized = 1;
        win::setWindowText(hwnd, shortTitle(w->title));
        return r;
    }
    if (wp.flags & win::swp::restore) {
        w->minimized = 0;
        win::setWindowText(hwnd, w->title);
    } else if (w->minimized) {
        // A frame that stays minimized skips the sizing rules, which would force the minimum
        // client size on it.
        return r;
    }
    win::Bounds now = win::windowBounds(hwnd);
    // A request that keeps the present size is left alone, so a plain move never snaps.
    if ((wp.flags & win::swp::size) && (wp.cx != gpi::widthOf(now) || wp.cy != gpi::heightOf(now)))
        applySizingRules(w, hwnd, wp);
    return r;
}

} // namespace

win::MsgResult libraryFrameProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    QplWindow* w = boundWindow(hwnd);
    if (!w) return passOn(hwnd, msg, mp1, mp2);
    win::MsgResult result = 0;
    if (handlePrivateMessage(w, msg, mp1, mp2, result)) return result;
    if (w->type == qpltype::document) {
        if (msg == win::msg::adjustWindowPos) return adjustDocFrame(w, hwnd, mp1, mp2);
        if (msg == win::msg::queryTrackInfo) {
            // The next procedure fills the tracking data first; the grid set afterwards is not
            // overwritten by it.
            win::MsgResult r = passOn(hwnd, msg, mp1, mp2);
            // The whole mask is compared because sizing may carry some of the move bits; only a
            // track with all of them is a move and goes without the grid.
            if (w->snapToSteps && (static_cast<uint32_t>(mp1) & win::tf::move) != win::tf::move) {
                auto* ti = reinterpret_cast<win::TrackInfo*>(mp2);
                ti->gridX = w->stepX;
                ti->gridY = w->stepY;
                ti->flags |= win::tf::grid;
            }
            return r;
        }
    }
    return passOn(hwnd, msg, mp1, mp2);
}
