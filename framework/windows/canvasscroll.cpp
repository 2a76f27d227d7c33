// Scrolling of a canvas, its scroll bars and repainting by region.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "framework/base/rect.h"
#include "framework/windows/canvas.h"
#include "framework/windows/canvasbounds.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/windowstate.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

#include "platform/win/scrollbar.h"

namespace {

// Turns scroll-bar commands into a clamped scroll position, moves the pixels that stay visible and
// has the uncovered rest painted by the window's handler. canvasScrollCommand works out a
// distance; scrollWindow clamps it, tells the handler, stores the position and shifts the two
// scroll areas; updateScrollBars then shows the result on the bars. canvasPaint answers the
// repainting that follows. Handlers run in the middle of these steps and may destroy the window,
// so scrollWindow and the region path of canvasPaint look the window up again before going on.
constexpr int32_t kMaxPaintRects = 25;

int32_t clampScroll(int32_t pos, int32_t delta, int32_t extent, int32_t view) {
    // A zero distance leaves the position as it is, even one beyond the limit. Otherwise position
    // 80, distance 50, extent 300 and view 200 give 130, cut to 100; a view larger than the extent
    // makes the limit 0.
    if (delta == 0) return pos;
    return std::clamp(pos + delta, 0, std::max(0, extent - view));
}

void setBar(QplWindow* w, uint16_t id, int32_t s, int32_t v, int32_t e, int16_t what) {
    win::Hwnd bar = win::windowFromId(w->frameHwnd, id);
    if (!bar) return;
    if (what & 1) win::sendMessage(bar, win::sbm::setScrollBar, scrollBarPosition(s, v, e), win::makeParam(0, 1000));
    if (what & 2) win::sendMessage(bar, win::sbm::setThumbSize, win::makeParam(scrollBarThumb(v, e), 1000), 0);
}

} // namespace

int32_t scrollBarPosition(int32_t s, int32_t v, int32_t e) {
    // Divides by the scrollable distance, not the extent, so that the last position reaches 1000:
    // s 50, v 200, e 300 gives 50 * 1000 / 100 = 500. The product is 64-bit because s * 1000
    // leaves 32 bits from about 2.1 million on.
    return e - v > 0 ? static_cast<int32_t>(static_cast<int64_t>(s) * 1000 / (e - v)) : 0;
}

int32_t scrollBarThumb(int32_t v, int32_t e) {
    // The visible share of the extent: v 200 of e 300 gives 666. A view that holds everything gets
    // the full 1000.
    return e - v > 0 ? static_cast<int32_t>(static_cast<int64_t>(v) * 1000 / e) : 1000;
}

void updateScrollBars(QplWindow* w, int16_t which, int16_t what) {
    if (which & 1) setBar(w, win::fid::vertScroll, w->scrollY, w->view.h, w->canvasHeight, what);
    if (which & 2) setBar(w, win::fid::horzScroll, w->scrollX, w->view.w, w->canvasWidth, what);
}

void scrollWindow(QplWindow* w, int32_t dx, int32_t dy) {
    int32_t oldX = w->scrollX, oldY = w->scrollY;
    int32_t newX = clampScroll(oldX, dx, w->canvasWidth, w->view.w);
    int32_t newY = clampScroll(oldY, dy, w->canvasHeight, w->view.h);
    // Sent before the fields change: the handler sees the old position in scrollX and scrollY and
    // the new one in the message.
    sendWindowMessage(w, qplmsg::scrolled, newX, newY);
    if (windowFromHwnd(w->clientHwnd) != w) return;
    // Measured after the message, whose handler may have resized the client.
    int32_t height = canvasClientHeight(w);
    if (newY != oldY) {
        w->scrollY = newY;
        win::Bounds area = toBottomUp(w->vScrollArea, height);
        // Pixels are moved while some of them stay inside the area; a step of its full height or
        // more leaves none to keep. Bounds count up from the bottom, so a positive difference
        // moves the picture up as it stands, while the horizontal one below has to be negated.
        if (std::abs(newY - oldY) < w->vScrollArea.h) {
            win::scrollWindow(w->clientHwnd, 0, newY - oldY, &area, &area, false);
            // Paints the uncovered strip now, while scrollX still holds the old value, so that the
            // horizontal move below shifts finished pixels.
            win::updateWindow(w->clientHwnd);
        } else {
            win::invalidateRect(w->clientHwnd, &area, false);
        }
    }
    // The repaint above runs the handler, which may have closed the window.
    if (newX != oldX && windowFromHwnd(w->clientHwnd) == w) {
        w->scrollX = newX;
        win::Bounds area = toBottomUp(w->hScrollArea, height);
        if (std::abs(newX - oldX) < w->hScrollArea.w) {
            win::scrollWindow(w->clientHwnd, -(newX - oldX), 0, &area, &area, false);
            win::updateWindow(w->clientHwnd);
        } else {
            win::invalidateRect(w->clientHwnd, &area, false);
        }
    }
    if (windowFromHwnd(w->clientHwnd) != w) return;
    if (newY != oldY) updateScrollBars(w, 1, 1);
    if (newX != oldX) updateScrollBars(w, 2, 1);
}

void scrollWindowRect(QplWindow* w, const Rect* rect, int32_t dx, int32_t dy) {
    win::Bounds area = toBottomUp(*rect, canvasClientHeight(w));
    if (std::abs(dx) >= rect->w || std::abs(dy) >= rect->h) {
        win::invalidateRect(w->clientHwnd, &area, false);
        return;
    }
    // dy has the opposite sense to that of scrollWindow: a positive value moves the pixels down
    // here.
    win::scrollWindow(w->clientHwnd, -dx, -dy, &area, &area, false);
    win::updateWindow(w->clientHwnd);
}

void canvasScrollCommand(QplWindow* w, bool vertical, int16_t command, int16_t position) {
    int32_t line = vertical ? w->lineStepY : w->lineStepX;
    int32_t page = vertical ? w->view.h : w->view.w;
    int32_t extent = vertical ? w->canvasHeight : w->canvasWidth;
    int32_t pos = vertical ? w->scrollY : w->scrollX;
    int32_t delta = 0;
    switch (command) {
        case win::sb::lineUp: delta = -line; break;
        case win::sb::lineDown: delta = line; break;
        case win::sb::pageUp: delta = -page; break;
        case win::sb::pageDown: delta = page; break;
        case win::sb::sliderTrack:
            if (!(w->style & qplstyle::thumbTrack)) {
                // Without live tracking the canvas stays put during the drag; the zero distance
                // still sends the handler its scrolled message.
                scrollWindow(w, 0, 0);
                return;
            }
            [[fallthrough]];
        case win::sb::sliderPosition: {
            // The inverse of scrollBarPosition: extent 300, page 200 and slider 500 give the
            // target 50, and from position 20 a distance of 30. The floating product does not
            // overflow as a 32-bit one could.
            long double target = static_cast<long double>(std::max(0, extent - page)) * position / 1000;
            delta = static_cast<int32_t>(target) - pos;
            break;
        }
        default: return;
    }
    if (vertical)
        scrollWindow(w, 0, delta);
    else
        scrollWindow(w, delta, 0);
}

void canvasPaint(QplWindow* w) {
    win::Hwnd hwnd = w->clientHwnd;
    int32_t height = canvasClientHeight(w);
    // This style gets one pair of messages for the bounding box, with the presentation space as
    // second parameter; the region path below passes 0 there.
    if (w->style & qplstyle::paintPs) {
        win::Bounds b;
        gpi::PresSpace* ps = win::beginPaint(hwnd, &b);
        if (!ps) return;
        Rect r = toTopDown(b, height);
        sendWindowMessage(w, qplmsg::beforePaint, reinterpret_cast<intptr_t>(&r), reinterpret_cast<intptr_t>(ps));
        sendWindowMessage(w, qplmsg::paint, reinterpret_cast<intptr_t>(&r), reinterpret_cast<intptr_t>(ps));
        win::endPaint(ps);
        return;
    }
    // Read before beginPaint, which clears the update region; afterwards the separate pieces could
    // not be found.
    gpi::Region update = win::queryUpdateRegion(hwnd);
    gpi::PresSpace* ps = win::beginPaint(hwnd, nullptr);
    if (!ps) return;
    std::vector<Rect> rects;
    for (const win::Bounds& b : update.rects()) rects.push_back(toTopDown(b, height));
    std::sort(rects.begin(), rects.end(),
              [](const Rect& a, const Rect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    // A region of very many pieces: the last one paints the box around
    // the rest, so that no piece is left out (the update region is gone).
    if (rects.size() > kMaxPaintRects) {
        // With 40 pieces, index 24 grows to cover 24 to 39 and 25 rectangles remain. Sorting first
        // makes the merged ones the lowest pieces.
        Rect& last = rects[kMaxPaintRects - 1];
        for (size_t i = kMaxPaintRects; i < rects.size(); ++i) unionRect(&last, last, rects[i]);
        rects.resize(kMaxPaintRects);
    }
    for (Rect& r : rects) {
        if (r.w < 0 || r.h < 0) continue;
        sendWindowMessage(w, qplmsg::beforePaint, reinterpret_cast<intptr_t>(&r), 0);
        // A handler may have destroyed the window. The loop stops, but endPaint below still closes
        // the painting begun above.
        if (windowFromHwnd(hwnd) != w) break;
        sendWindowMessage(w, qplmsg::paint, reinterpret_cast<intptr_t>(&r), 0);
        if (windowFromHwnd(hwnd) != w) break;
    }
    win::endPaint(ps);
}
