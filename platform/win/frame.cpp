// The frame window: creation of its controls, layout, border painting and
// its window procedure.
#include "platform/win/frame.h"

#include <algorithm>
#include <unordered_map>

#include "platform/gpi/ps.h"
#include "platform/win/frame_data.h"
#include "platform/win/frame_layout.h"
#include "platform/win/input.h"
#include "platform/win/internal.h"
#include "platform/win/paint.h"
#include "platform/win/pointer.h"
#include "platform/win/queue.h"
#include "platform/win/scrollbar.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// Builds a frame window out of child controls and keeps them arranged around a client window.
// createFrame makes the frame, then its controls and client, and sizes and shows it last;
// msg::create stores the flags in a record kept here by window handle, and msg::destroy drops it.
// layoutFrame reads that record, has computeLayout divide the frame's area and moves the controls
// found by their ids. The window procedure handles sizing by the border itself and passes
// commands, scrolling and notifications on to the client.
std::unordered_map<Hwnd, FrameData>& frames() {
    static std::unordered_map<Hwnd, FrameData> map;
    return map;
}

// Rectangles in frame coordinates, with y growing upwards from the frame's bottom edge.
struct Layout {
    Bounds sysMenu, titleBar, minMax, menu, vert, horz, client;
};

// Takes strips off the inside of the border from the top down, title row then menu, and scroll
// bars off the right and bottom; the client gets the rest. A 200 by 100 frame with border 4, title
// 20, menu 18 and both scroll bars 16 has its inside from 4,4 to 196,96, the title down to 76, the
// menu down to 58 and the client from 4,20 to 180,58.
Layout computeLayout(uint32_t flags, int32_t cx, int32_t cy, int32_t menuHeight) {
    Layout l;
    int32_t b = frameBorderWidth(flags);
    // A frame smaller than its two borders gets an empty inside instead of a reversed one.
    Bounds inner{b, b, std::max(b, cx - b), std::max(b, cy - b)};
    int32_t top = inner.top;
    if (hasTitleRow(flags)) {
        int32_t th = querySysValue(SysValue::titleBarHeight);
        int32_t bottom = std::max(inner.bottom, top - th);
        int32_t left = inner.left, right = inner.right;
        if (flags & fcf::sysMenu) {
            // The system menu is a square as wide as the title row is high; the title bar starts
            // at its right edge.
            l.sysMenu = {left, bottom, std::min(right, left + th), top};
            left = l.sysMenu.right;
        }
        if (int n = minMaxButtons(flags)) {
            // One title-height square for each button, so two buttons in a row 20 high take 40
            // from the right.
            l.minMax = {std::max(left, right - n * th), bottom, right, top};
            right = l.minMax.left;
        }
        if (flags & fcf::titleBar) l.titleBar = {left, bottom, right, top};
        top = bottom;
    }
    if (menuHeight > 0) {
        int32_t bottom = std::max(inner.bottom, top - menuHeight);
        l.menu = {inner.left, bottom, inner.right, top};
        top = bottom;
    }
    int32_t sw = (flags & fcf::vertScroll) ? querySysValue(SysValue::vertScrollWidth) : 0;
    int32_t sh = (flags & fcf::horzScroll) ? querySysValue(SysValue::horzScrollHeight) : 0;
    int32_t bottom = std::min(top, inner.bottom + sh);
    int32_t right = std::max(inner.left, inner.right - sw);
    // The vertical bar ends above the horizontal one, and the horizontal one stops left of it. The
    // corner between them belongs to neither and shows the frame's own background.
    if (sw) l.vert = {right, bottom, inner.right, top};
    if (sh) l.horz = {inner.left, inner.bottom, right, bottom};
    l.client = {inner.left, bottom, right, top};
    return l;
}

int32_t menuHeightOf(Hwnd frame) {
    Hwnd menu = windowFromId(frame, fid::menu);
    if (!menu) return 0;
    int32_t h = gpi::heightOf(windowRect(menu));
    // A menu that has no height yet counts with the system's menu bar height, so the first layout
    // already leaves room for it.
    return h > 0 ? h : querySysValue(SysValue::menuBarHeight);
}

// Moves the control with this id and does nothing if the frame has none. Narrow frames can give
// reversed rectangles, whose sizes are raised to 0.
void place(Hwnd frame, uint16_t id, const Bounds& b) {
    Hwnd h = windowFromId(frame, id);
    if (!h) return;
    setWindowPos(h, 0, b.left, b.bottom, std::max(0, gpi::widthOf(b)), std::max(0, gpi::heightOf(b)),
                 swp::move | swp::size | swp::noAdjust);
}

void paintFrame(Hwnd frame) {
    Bounds area;
    gpi::PresSpace* ps = beginPaint(frame, &area);
    Bounds r = windowRect(frame);
    gpi::setColour(ps, querySysColour(SysColour::dialogBackground));
    gpi::fillRect(ps, area);
    uint32_t flags = frameFlags(frame);
    int32_t b = frameBorderWidth(flags);
    if (b > 0) {
        bool active = queryActiveWindow() == frame;
        gpi::setColour(ps, querySysColour(active ? SysColour::activeBorder : SysColour::inactiveBorder));
        gpi::drawRectFrame(ps, r, b);
        // Borders wider than 1 get their outermost line redrawn in the plain border colour, so it
        // must follow the wide frame.
        if (b > 1) {
            gpi::setColour(ps, querySysColour(SysColour::border));
            gpi::drawRectFrame(ps, r, 1);
        }
    }
    endPaint(ps);
}

void invalidateFrameParts(Hwnd frame) {
    invalidateRect(frame, nullptr, false);
    // The title bar is a window of its own and is invalidated separately from the frame.
    if (Hwnd t = windowFromId(frame, fid::titleBar)) invalidateRect(t, nullptr, false);
}

MsgResult frameProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2) {
    switch (message) {
        case msg::create: {
            auto* p = reinterpret_cast<const FrameParams*>(mp1);
            // mp1 is the createData that createFrame passed, its FrameParams. The flags must be
            // stored now, since layout and painting read them from the record; without parameters
            // they are 0.
            addFrameData(hwnd).flags = p ? p->flags : 0;
            return 0;
        }
        case msg::destroy: dropFrameData(hwnd); return 0;
        case msg::size:
        case msg::formatFrame: layoutFrame(hwnd); return 0;
        case msg::paint: paintFrame(hwnd); return 0;
        case msg::eraseBackground: return 0;
        case msg::adjustWindowPos: adjustMinMax(hwnd, *reinterpret_cast<WindowPos*>(mp1)); return 0;
        case msg::queryTrackInfo: defaultTrackInfo(hwnd, *reinterpret_cast<TrackInfo*>(mp2)); return 1;
        case msg::activate:
            invalidateFrameParts(hwnd);
            // The client is told of activation too, with the same parameters.
            if (Hwnd c = windowFromId(hwnd, fid::client)) sendMessage(c, msg::activate, mp1, mp2);
            return 0;
        case msg::setFocus:
            if (mp2) {
                Hwnd c = windowFromId(hwnd, fid::client);
                // The frame hands the focus on to its client. A hidden or disabled client does not
                // get it, and the focus stays with the frame.
                if (c && isWindowVisible(c) && isWindowEnabled(c)) setFocus(c);
            }
            return 0;
        case msg::textChanged:
            // The title bar holds its own copy of the text, which is brought up to date here.
            if (Hwnd t = windowFromId(hwnd, fid::titleBar)) setWindowText(t, windowText(hwnd));
            return 0;
        case msg::close:
            // The client decides about closing. If it leaves the message to defWindowProc, that
            // destroys the frame; a frame without a client destroys itself.
            if (Hwnd c = windowFromId(hwnd, fid::client)) return sendMessage(c, msg::close, mp1, mp2);
            destroyWindow(hwnd);
            return 0;
        // Ends the way up for keys the client did not use. Sending them on to the client, as with
        // the messages below, would loop, because defWindowProc sends a client's unused keys to
        // its owner, this frame.
        case msg::character: return 0;
        case msg::help:
        case msg::hScroll:
        case msg::vScroll:
        case msg::command:
        case msg::control:
            if (Hwnd c = windowFromId(hwnd, fid::client)) return sendMessage(c, message, mp1, mp2);
            return 0;
        case msg::button1Down: {
            FrameData* d = frameData(hwnd);
            Window* w = windowOf(hwnd);
            // Sizing needs a sizing border and a frame that is neither minimized nor maximized;
            // other clicks are taken without effect.
            if (!d || !w || !(d->flags & fcf::sizeBorder) || (w->style & (ws::minimized | ws::maximized))) return 1;
            Point p{lowShort(mp1), highShort(mp1)};
            if (uint32_t e = edgesAt(hwnd, p)) startSizing(hwnd, p, e);
            return 1;
        }
        case msg::mouseMove: {
            FrameData* d = frameData(hwnd);
            Point p{lowShort(mp1), highShort(mp1)};
            // While track is set, moves resize the frame; otherwise they just choose the pointer
            // for the edge below.
            if (d && d->track) {
                trackSizing(hwnd, *d, p);
                return 1;
            }
            Window* w = windowOf(hwnd);
            bool sizable = d && (d->flags & fcf::sizeBorder) && w && !(w->style & (ws::minimized | ws::maximized));
            setPointer(sizable ? pointerForEdges(edgesAt(hwnd, p)) : sptr::arrow);
            return 1;
        }
        case msg::button1Up: {
            FrameData* d = frameData(hwnd);
            if (d && d->track) {
                trackSizing(hwnd, *d, {lowShort(mp1), highShort(mp1)});
                // Looked up again because the record may have been dropped during the last sizing
                // step, which would leave the old pointer dangling.
                d = frameData(hwnd);
                if (d) d->track = 0;
                setCapture(0);
            }
            return 1;
        }
        default: return defWindowProc(hwnd, message, mp1, mp2);
    }
}

// The frame is both parent and owner, so what the control leaves to its owner reaches frameProc.
// No position is given; layoutFrame supplies it.
Hwnd createControl(Hwnd frame, const char* cls, uint16_t id, uint32_t style, std::string_view text) {
    return createWindow({.parent = frame,
                         .owner = frame,
                         .className = cls,
                         .text = text,
                         .style = ws::visible | ws::clipSiblings | style,
                         .id = id});
}

// Staggers new windows by the number of children the parent has, starting over after 8. With a
// parent 768 high, a frame 300 high and 2 children, x = 24 + 48 = 72 and y = 768 - 300 - 24 - 48 =
// 396, so each step goes right and down. A tall frame is kept at y = 0 or above.
Point shellPosition(int32_t cx, int32_t cy, Hwnd parent) {
    int k = static_cast<int>(queryChildren(parent).size() % 8);
    Bounds pr = parent ? windowRect(parent) : windowRect(desktopWindow());
    int32_t x = 24 + 24 * k;
    int32_t y = gpi::heightOf(pr) - cy - 24 - 24 * k;
    (void)cx;
    return {x, std::max(0, y)};
}

} // namespace

// Null for a window without a record. The pointer holds while other frames come and go, as the map
// does not move its elements, but not past dropFrameData for this frame.
FrameData* frameData(Hwnd h) {
    auto it = frames().find(h);
    return it == frames().end() ? nullptr : &it->second;
}

// Creates a default record if there is none, and otherwise returns the existing one.
FrameData& addFrameData(Hwnd frame) { return frames()[frame]; }

void dropFrameData(Hwnd frame) { frames().erase(frame); }

int32_t minMaxButtons(uint32_t flags) {
    return ((flags & fcf::minButton) ? 1 : 0) + ((flags & fcf::maxButton) ? 1 : 0);
}

// When several border flags are set the sizing border wins, then the dialog border.
int32_t frameBorderWidth(uint32_t flags) {
    if (flags & fcf::sizeBorder) return querySysValue(SysValue::sizeBorder);
    if (flags & fcf::dialogBorder) return querySysValue(SysValue::dialogBorder);
    if (flags & fcf::border) return querySysValue(SysValue::border);
    return 0;
}

bool hasTitleRow(uint32_t flags) { return flags & (fcf::titleBar | fcf::sysMenu | fcf::minMax); }

void layoutFrame(Hwnd frame) {
    FrameData* d = frameData(frame);
    if (!d) return;
    Bounds r = windowRect(frame);
    // The rectangle's right and top serve as width and height, counting from 0,0.
    Layout l = computeLayout(d->flags, r.right, r.top, menuHeightOf(frame));
    place(frame, fid::sysMenu, l.sysMenu);
    place(frame, fid::titleBar, l.titleBar);
    place(frame, fid::minMax, l.minMax);
    place(frame, fid::menu, l.menu);
    place(frame, fid::vertScroll, l.vert);
    place(frame, fid::horzScroll, l.horz);
    place(frame, fid::client, l.client);
}

bool isFrameTracking(Hwnd frame) {
    FrameData* d = frameData(frame);
    return d && d->track;
}

uint32_t frameFlags(Hwnd frame) {
    FrameData* d = frameData(frame);
    return d ? d->flags : 0;
}

Bounds calcFrameRectFor(uint32_t flags, const Bounds& rect, bool toClient) {
    // The layout is linear in the frame size: measure it on a large frame.
    constexpr int32_t big = 10000;
    Layout l = computeLayout(flags, big, big, (flags & fcf::menu) ? querySysValue(SysValue::menuBarHeight) : 0);
    int32_t left = l.client.left, bottom = l.client.bottom;
    // The margins between frame and client, the same at any size that has room for the parts. With
    // border 4 and title 20 they are 4 left, right and below and 24 above, so a client from 10,10
    // to 110,60 needs a frame from 6,6 to 114,84.
    int32_t right = big - l.client.right, top = big - l.client.top;
    if (toClient) return {rect.left + left, rect.bottom + bottom, rect.right - right, rect.top - top};
    return {rect.left - left, rect.bottom - bottom, rect.right + right, rect.top + top};
}

// Like calcFrameRectFor, but with the flags and actual menu height of an existing frame. Returns
// false and leaves rect alone if the window has no frame record.
bool calcFrameRect(Hwnd frame, Bounds& rect, bool toClient) {
    FrameData* d = frameData(frame);
    if (!d) return false;
    constexpr int32_t big = 10000;
    Layout l = computeLayout(d->flags, big, big, menuHeightOf(frame));
    int32_t left = l.client.left, bottom = l.client.bottom;
    int32_t right = big - l.client.right, top = big - l.client.top;
    if (toClient)
        rect = {rect.left + left, rect.bottom + bottom, rect.right - right, rect.top - top};
    else
        rect = {rect.left - left, rect.bottom - bottom, rect.right + right, rect.top + top};
    return true;
}

Bounds frameRestoreBounds(Hwnd frame) {
    FrameData* d = frameData(frame);
    if (!d) return {};
    // The saved bounds if there are any, else the present ones.
    return d->hasRestore ? d->restore : windowBounds(frame);
}

Hwnd createFrame(const FrameParams& p, Hwnd* client) {
    // Set to 0 first, so the caller has no stale handle if creation fails.
    if (client) *client = 0;
    int32_t x = p.x, y = p.y;
    if (p.flags & fcf::shellPosition) {
        Point sp = shellPosition(p.cx, p.cy, p.parent);
        x = sp.x;
        y = sp.y;
    }
    // Created without ws::visible, whatever p.style says, so that it does not appear before its
    // controls are in place.
    Hwnd frame = createWindow({.parent = p.parent,
                               .owner = p.owner,
                               .className = kFrameClass,
                               .text = p.title,
                               .style = (p.style & ~ws::visible) | ws::clipChildren | ws::clipSiblings,
                               .x = x,
                               .y = y,
                               .id = p.id,
                               .createData = const_cast<FrameParams*>(&p)});
    if (!frame) return 0;
    bool ok = true;
    uint32_t f = p.flags;
    // After one failure ok stays false and the remaining controls are not created.
    if (f & fcf::sysMenu) ok = ok && createControl(frame, kSysMenuClass, fid::sysMenu, 0, {});
    if (f & fcf::titleBar) ok = ok && createControl(frame, kTitleBarClass, fid::titleBar, 0, p.title);
    if (f & fcf::minMax) ok = ok && createControl(frame, kMinMaxClass, fid::minMax, 0, {});
    if (f & fcf::vertScroll) ok = ok && createControl(frame, kScrollBarClass, fid::vertScroll, sbs::vert, {});
    if (f & fcf::horzScroll) ok = ok && createControl(frame, kScrollBarClass, fid::horzScroll, sbs::horz, {});
    Hwnd c = 0;
    if (ok && !p.clientClass.empty()) {
        // Unlike the controls, the client is visible only if clientStyle says so.
        c = createWindow({.parent = frame,
                          .owner = frame,
                          .className = p.clientClass,
                          .style = p.clientStyle | ws::clipSiblings,
                          .id = fid::client,
                          .createData = p.clientData});
        ok = c != 0;
    }
    if (!ok) {
        destroyWindow(frame);
        return 0;
    }
    setWindowPos(frame, 0, x, y, p.cx, p.cy, swp::size | swp::move | swp::noAdjust);
    // Lays out the controls now that they all exist and the frame has its size, whether or not the
    // sizing itself led to a layout.
    layoutFrame(frame);
    // Showing comes last, in one step with activation and moving to the top.
    if (p.style & ws::visible) setWindowPos(frame, kHwndTop, 0, 0, 0, 0, swp::show | swp::activate | swp::zorder);
    if (client) *client = c;
    return frame;
}

MsgResult frameWindowProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2) {
    return frameProc(hwnd, message, mp1, mp2);
}

// The frame that holds a frame control.
Hwnd frameOfControl(Hwnd control) { return parentOf(control); }

} // namespace win
