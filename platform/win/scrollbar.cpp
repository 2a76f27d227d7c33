// The scroll bar control: arrows at both ends, a trough, a thumb sized to the
// visible part. Arrows and trough repeat while held; the thumb follows the
// pointer and reports its position on the way.
#include "platform/win/scrollbar.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/gpi/ps.h"
#include "platform/win/frame_layout.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace win {

namespace {

// scrollBarProc passes timer ticks with this id on to repeat and ignores other ids.
constexpr uintptr_t kRepeatTimer = 1;

// One entry per bar window, made at msg::create and erased at msg::destroy. The mouse code never
// changes pos: it proposes positions to the owner, and pos moves when the owner answers with
// sbm::setPos or sbm::setScrollBar. last equal to first means there is nothing to scroll.
struct Bar {
    int32_t pos = 0, first = 0, last = 0;
    int32_t visible = 0, total = 0;
    int32_t lineStep = 1, pageStep = 0; // page 0: the visible part
    int16_t held = 0;                   // command repeating while the button is down
    bool dragging = false;
    int32_t grabOffset = 0; // pointer offset into the thumb
    // Position shown and last reported during a drag, kept apart from pos, which stays the
    // owner's.
    int32_t trackPos = 0;
};

// References into the map survive the insertion of other bars, but not the erase of their own
// entry, which can happen inside notify.
std::unordered_map<Hwnd, Bar>& bars() {
    static std::unordered_map<Hwnd, Bar> map;
    return map;
}

bool isVertical(Hwnd h) { return windowStyle(h) & sbs::vert; }

// Geometry along the bar: position 0 is the left end, or the top end of a
// vertical bar.
struct Geometry {
    int32_t length, thickness, arrow, troughStart, troughEnd, thumbStart, thumbEnd;
};

// Example: a bar 200 long and 20 thick, range 0 to 100, visible 25 of 100. The arrows take 20
// each, the trough runs from 20 to 180, the thumb is 160 * 25 / 100 = 40 long and 120 stays free.
// Position 50 puts the thumb at 80 to 120.
Geometry geometryOf(Hwnd h, const Bar& b, int32_t pos) {
    Bounds r = windowRect(h);
    Geometry g{};
    bool v = isVertical(h);
    g.length = v ? r.top : r.right;
    g.thickness = v ? r.right : r.top;
    // Arrows are square until the bar is shorter than two of them; then they share its length and
    // the trough is empty.
    g.arrow = std::min(g.thickness, g.length / 2);
    g.troughStart = g.arrow;
    g.troughEnd = g.length - g.arrow;
    int32_t trough = std::max(0, g.troughEnd - g.troughStart);
    int32_t range = b.last - b.first;
    int32_t thumb = trough;
    if (range > 0) {
        thumb = (b.total > 0 && b.visible > 0 && b.visible < b.total)
                    ? static_cast<int32_t>(static_cast<int64_t>(trough) * b.visible / b.total)
                    : trough / 4;
        // At least 8 long so that it can be grabbed, but never longer than the trough; the inner
        // min also keeps the lower bound of clamp from exceeding the upper.
        thumb = std::clamp(thumb, std::min(trough, 8), trough);
    }
    int32_t free = trough - thumb;
    // The product is taken in 64 bits before dividing. At pos == last the offset is exactly free,
    // so the thumb touches the far arrow.
    int32_t offset = range > 0 ? static_cast<int32_t>(static_cast<int64_t>(free) * (pos - b.first) / range) : 0;
    g.thumbStart = g.troughStart + offset;
    g.thumbEnd = g.thumbStart + thumb;
    return g;
}

// The bar's own coordinate along its length for a point (top-down for vertical bars).
int32_t along(Hwnd h, Point p) { return isVertical(h) ? windowRect(h).top - 1 - p.y : p.x; }

// Turns a half-open stretch along the bar into a rectangle. Window y grows upwards, so a vertical
// bar is flipped: with height 200, 0 to 20 becomes y 180 to 200.
Bounds span(Hwnd h, int32_t from, int32_t to) {
    Bounds r = windowRect(h);
    if (isVertical(h)) return {0, r.top - to, r.right, r.top - from};
    return {from, 0, to, r.top};
}

// Takes 64 bits so that a caller's sum of position and step cannot overflow before it is clamped.
int32_t clampPos(const Bar& b, int64_t p) {
    return static_cast<int32_t>(std::clamp<int64_t>(p, b.first, std::max(b.first, b.last)));
}

int32_t pageOf(const Bar& b) { return b.pageStep > 0 ? b.pageStep : std::max(1, b.visible); }

// Works out where a command would lead without moving the bar. With pos 95, page 10 and last 100,
// pageDown gives 100.
int32_t proposal(const Bar& b, int16_t cmd) {
    switch (cmd) {
        case sb::lineUp: return clampPos(b, static_cast<int64_t>(b.pos) - b.lineStep);
        case sb::lineDown: return clampPos(b, static_cast<int64_t>(b.pos) + b.lineStep);
        case sb::pageUp: return clampPos(b, static_cast<int64_t>(b.pos) - pageOf(b));
        case sb::pageDown: return clampPos(b, static_cast<int64_t>(b.pos) + pageOf(b));
        default: return b.pos;
    }
}

// The owner's procedure runs before this returns and may move or destroy the bar, so a Bar
// reference from before the call must not be used after it.
void notify(Hwnd h, int16_t cmd, int32_t pos) {
    Hwnd owner = ownerOf(h);
    if (!owner) owner = parentOf(h);
    sendMessage(owner, isVertical(h) ? msg::vScroll : msg::hScroll, windowId(h), makeParam(pos, cmd));
}

// Lines a notch of the mouse wheel scrolls, as on other desktops.
constexpr int32_t kLinesPerNotch = 3;

// Notches of the wheel, told to the owner as that many clicks on an arrow
// and the end of the scroll. The owner moves the bar (or destroys it) at
// each notice, so the bar is looked up again for each.
MsgResult scrollByWheel(Hwnd h, int16_t notches) {
    auto it = bars().find(h);
    if (notches == 0 || it == bars().end() || it->second.last <= it->second.first) return 1;
    const int16_t cmd = notches > 0 ? sb::lineUp : sb::lineDown;
    // Two notches give six line notices. Each proposal starts from the pos the owner has set by
    // then, so an owner that leaves the bar alone gets the same position repeated.
    for (int32_t i = 0; i < std::abs(notches) * kLinesPerNotch; ++i) {
        it = bars().find(h);
        if (it == bars().end()) return 1;
        notify(h, cmd, proposal(it->second, cmd));
    }
    it = bars().find(h);
    if (it != bars().end()) notify(h, sb::endScroll, it->second.pos);
    return 1;
}

// Fills with the colour the caller has set. In a 20 by 20 box s is 5, so a left arrow has its base
// at x 12 and its tip at x 8.
void drawArrow(gpi::PresSpace* ps, const Bounds& box, bool vertical, bool towardsStart) {
    int32_t cx = (box.left + box.right) / 2, cy = (box.bottom + box.top) / 2;
    int32_t s = std::max(2, gpi::widthOf(box) / 4);
    gpi::Point tri[3];
    if (vertical) {
        // towardsStart on a vertical bar points up.
        int32_t d = towardsStart ? s : -s;
        tri[0] = {cx - s, cy - d / 2};
        tri[1] = {cx + s, cy - d / 2};
        tri[2] = {cx, cy + d / 2 + (towardsStart ? 1 : -1)};
    } else {
        int32_t d = towardsStart ? -s : s;
        tri[0] = {cx - d / 2, cy - s};
        tri[1] = {cx - d / 2, cy + s};
        tri[2] = {cx + d / 2, cy};
    }
    gpi::fillPolygon(ps, tri, gpi::FillRule::winding);
}

void paintBar(Hwnd h) {
    auto it = bars().find(h);
    if (it == bars().end()) return;
    const Bar& b = it->second;
    gpi::PresSpace* ps = beginPaint(h, nullptr);
    // During a drag the thumb is drawn at trackPos, so it follows the pointer even if the owner
    // does not update pos.
    Geometry g = geometryOf(h, b, b.dragging ? b.trackPos : b.pos);
    bool v = isVertical(h);
    gpi::setColour(ps, querySysColour(SysColour::scrollBar));
    gpi::fillRect(ps, windowRect(h));
    bool enabled = b.last > b.first && isWindowEnabled(h);
    for (int end = 0; end < 2; ++end) {
        Bounds box = end == 0 ? span(h, 0, g.arrow) : span(h, g.length - g.arrow, g.length);
        gpi::setColour(ps, querySysColour(SysColour::buttonFace));
        gpi::fillRect(ps, box);
        gpi::setColour(ps, querySysColour(SysColour::buttonDark));
        gpi::drawRectFrame(ps, box, 1);
        gpi::setColour(ps, querySysColour(enabled ? SysColour::buttonText : SysColour::disabledText));
        drawArrow(ps, box, v, end == 0);
    }
    if (enabled) {
        Bounds thumb = span(h, g.thumbStart, g.thumbEnd);
        gpi::setColour(ps, querySysColour(SysColour::buttonFace));
        gpi::fillRect(ps, thumb);
        gpi::setColour(ps, querySysColour(SysColour::buttonDark));
        gpi::drawRectFrame(ps, thumb, 1);
    }
    endPaint(ps);
}

// The inverse of geometryOf: with the trough starting at 20, 120 free and range 0 to 100, a thumb
// start of 80 gives 50. The thumb's length does not depend on the position, so b.first serves for
// measuring it.
int32_t posFromThumbStart(Hwnd h, const Bar& b, int32_t thumbStart) {
    Geometry g = geometryOf(h, b, b.first);
    int32_t free = (g.troughEnd - g.troughStart) - (g.thumbEnd - g.thumbStart);
    // A thumb that fills the trough cannot move, and free would be a zero divisor below.
    if (free <= 0) return b.first;
    int64_t p = b.first + static_cast<int64_t>(thumbStart - g.troughStart) * (b.last - b.first) / free;
    return clampPos(b, p);
}

void press(Hwnd h, Point p) {
    Bar& b = bars()[h];
    if (b.last <= b.first) return;
    int32_t a = along(h, p);
    Geometry g = geometryOf(h, b, b.pos);
    // The capture keeps moves and the button's release coming here when the pointer leaves the
    // bar; scrollBarProc tracks moves only while it is held.
    setCapture(h);
    if (a >= g.thumbStart && a < g.thumbEnd) {
        b.dragging = true;
        // Keeps the grabbed spot under the pointer: pressed at 90 on a thumb starting at 80, the
        // offset is 10, and a move to 96 puts the thumb's start at 86.
        b.grabOffset = a - g.thumbStart;
        // Painting switches to trackPos as soon as dragging is set, so it must start at pos or the
        // thumb would jump.
        b.trackPos = b.pos;
        return;
    }
    if (a < g.troughStart)
        b.held = sb::lineUp;
    else if (a >= g.troughEnd)
        b.held = sb::lineDown;
    else
        b.held = a < g.thumbStart ? sb::pageUp : sb::pageDown;
    int16_t cmd = b.held;
    // The first step goes out at once; repeats follow after 350, then at intervals of 50. If the
    // button is released during this notice, held is cleared and the next tick stops the timer.
    notify(h, cmd, proposal(b, cmd));
    startTimer(h, kRepeatTimer, 350);
}

void track(Hwnd h, Point p) {
    auto it = bars().find(h);
    if (it == bars().end() || !it->second.dragging) return;
    Bar& b = it->second;
    int32_t pos = posFromThumbStart(h, b, along(h, p) - b.grabOffset);
    // Pointer moves too small to change the position cause neither a repaint nor a notice.
    if (pos == b.trackPos) return;
    b.trackPos = pos;
    invalidateRect(h, nullptr, false);
    notify(h, sb::sliderTrack, pos);
}

void release(Hwnd h, Point p) {
    auto it = bars().find(h);
    if (it == bars().end()) return;
    if (queryCapture() == h) setCapture(0);
    stopTimer(h, kRepeatTimer);
    Bar& b = it->second;
    bool wasDragging = b.dragging;
    bool wasHeld = b.held != 0;
    // Both states are cleared before the owner hears of the release, so a paint or timer tick
    // during the notice finds the bar at rest.
    b.held = 0;
    b.dragging = false;
    if (wasDragging) {
        int32_t pos = posFromThumbStart(h, b, along(h, p) - b.grabOffset);
        invalidateRect(h, nullptr, false);
        notify(h, sb::sliderPosition, pos);
        // The owner may have destroyed the bar in the notice before. The window is checked first
        // because the map's operator[] would make a new entry for a dead one; the fresh lookup
        // reports the pos the owner settled on.
        if (isWindow(h)) notify(h, sb::endScroll, bars()[h].pos);
    } else if (wasHeld) {
        notify(h, sb::endScroll, b.pos);
    }
}

void repeat(Hwnd h) {
    auto it = bars().find(h);
    if (it == bars().end() || !it->second.held) {
        stopTimer(h, kRepeatTimer);
        return;
    }
    Bar& b = it->second;
    // Page repeats stop once the thumb reaches the pointer.
    Point p = queryPointerPos();
    // A timer message carries no pointer position, so the current one is fetched and mapped to the
    // bar's coordinates.
    mapWindowPoints(0, h, std::span<Point>(&p, 1));
    Geometry g = geometryOf(h, b, b.pos);
    int32_t a = along(h, p);
    // With the thumb at 80 to 120 and the pointer at 100, pageDown pauses. held stays set, so a
    // later tick can page on if the pointer has moved past the thumb. Arrow repeats have no such
    // stop.
    if ((b.held == sb::pageUp && a >= g.thumbStart) || (b.held == sb::pageDown && a < g.thumbEnd)) return;
    int16_t cmd = b.held;
    notify(h, cmd, proposal(b, cmd));
    startTimer(h, kRepeatTimer, 50);
}

// Sends the owner no notice, so an owner can set the bar from within one without starting another.
MsgResult setBar(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2) {
    Bar& b = bars()[h];
    switch (message) {
        case sbm::setScrollBar:
            b.first = lowShort(mp2);
            b.last = std::max<int32_t>(b.first, highShort(mp2));
            // Clamped after the new range is stored; against the old range a valid position could
            // be cut off.
            b.pos = clampPos(b, mp1);
            break;
        case sbm::setPos: b.pos = clampPos(b, mp1); break;
        case sbm::setThumbSize:
            b.visible = std::max<int32_t>(0, lowShort(mp1));
            b.total = std::max<int32_t>(0, highShort(mp1));
            break;
        case sbm::setSteps:
            // A line step of at least 1 keeps the arrows working; a page step of 0 makes pageOf
            // use the visible part.
            b.lineStep = std::max<int32_t>(1, static_cast<int32_t>(mp1));
            b.pageStep = std::max<int32_t>(0, static_cast<int32_t>(mp2));
            break;
    }
    invalidateRect(h, nullptr, false);
    return 1;
}

} // namespace

MsgResult scrollBarProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2) {
    Point p{lowShort(mp1), highShort(mp1)};
    switch (message) {
        case msg::create: bars()[hwnd] = Bar{}; return 0;
        case msg::destroy: bars().erase(hwnd); return 0;
        case msg::paint: paintBar(hwnd); return 0;
        case msg::eraseBackground: return 0;
        case sbm::setScrollBar:
        case sbm::setPos:
        case sbm::setThumbSize:
        case sbm::setSteps: return setBar(hwnd, message, mp1, mp2);
        case sbm::queryPos: return bars()[hwnd].pos;
        case sbm::queryRange: return makeParam(bars()[hwnd].first, bars()[hwnd].last);
        case msg::button1Down:
        // The second press of a quick pair arrives as a double click and must step the bar like
        // the first.
        case msg::button1DblClk: press(hwnd, p); return 1;
        case msg::mouseMove:
            if (queryCapture() != hwnd) return defWindowProc(hwnd, message, mp1, mp2);
            track(hwnd, p);
            return 1;
        case msg::button1Up: release(hwnd, p); return 1;
        case msg::wheel:
        case msg::hWheel: return scrollByWheel(hwnd, lowShort(mp2));
        case msg::timer:
            if (static_cast<uintptr_t>(mp1) == kRepeatTimer) repeat(hwnd);
            return 0;
        // The arrow colour and the presence of the thumb depend on the enabled state.
        case msg::enable: invalidateRect(hwnd, nullptr, false); return 0;
        default: return defWindowProc(hwnd, message, mp1, mp2);
    }
}

} // namespace win
