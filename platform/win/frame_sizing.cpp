// Frames: sizing by the border, and the rectangles of minimize, maximize
// and restore.
#include <algorithm>

#include "platform/win/frame.h"
#include "platform/win/frame_data.h"
#include "platform/win/frame_layout.h"
#include "platform/win/input.h"
#include "platform/win/internal.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// Turns a drag of a frame's border, or a minimize, maximize or restore request, into a new frame
// rectangle. startSizing takes edges in the form edgesAt returns and stores them in the frame's
// FrameData with the limits, the start rectangle and the start point; trackSizing then works from
// that stored state. adjustMinMax keeps the normal rectangle in the same FrameData for a later
// restore. y grows upwards, so a position is the lower left corner.
int32_t snap(int32_t size, int32_t from, int32_t grid) {
    if (grid <= 1) return size;
    // Snaps the change, not the size itself, and division truncates towards the start: from 200
    // with grid 8, 217 gives 216 and 183 gives 184.
    return from + ((size - from) / grid) * grid;
}

} // namespace

// Which edges of the frame lie under a point of the frame (tf bits).
uint32_t edgesAt(Hwnd frame, Point p) {
    Bounds r = windowRect(frame);
    int32_t b = std::max(frameBorderWidth(frameFlags(frame)), 4);
    int32_t corner = querySysValue(SysValue::titleBarHeight);
    uint32_t e = 0;
    if (p.x < r.left + b) e |= tf::left;
    if (p.x >= r.right - b) e |= tf::right;
    if (p.y < r.bottom + b) e |= tf::bottom;
    if (p.y >= r.top - b) e |= tf::top;
    // Near a corner both edges move.
    if (e & (tf::left | tf::right)) {
        // The corner zone is longer than the border is thick: with a border of 4 and a title
        // height of 20, (2, 190) in a 300 by 200 frame hits left, then top as well since 190 >=
        // 180.
        if (p.y < r.bottom + corner) e |= tf::bottom;
        if (p.y >= r.top - corner) e |= tf::top;
    }
    if (e & (tf::top | tf::bottom)) {
        if (p.x < r.left + corner) e |= tf::left;
        if (p.x >= r.right - corner) e |= tf::right;
    }
    return e;
}

Pointer pointerForEdges(uint32_t e) {
    bool h = e & (tf::left | tf::right), v = e & (tf::top | tf::bottom);
    if (h && v)
        return ((e & tf::left) && (e & tf::top)) || ((e & tf::right) && (e & tf::bottom)) ? sptr::sizeNWSE
                                                                                          : sptr::sizeNESW;
    if (h) return sptr::sizeWE;
    if (v) return sptr::sizeNS;
    return sptr::arrow;
}

void defaultTrackInfo(Hwnd frame, TrackInfo& ti) {
    uint32_t flags = frameFlags(frame);
    int32_t b = frameBorderWidth(flags);
    int32_t th = querySysValue(SysValue::titleBarHeight);
    ti.gridX = ti.gridY = 1;
    ti.minWidth = 2 * b + (2 + minMaxButtons(flags)) * th;
    ti.minHeight = 2 * b + (hasTitleRow(flags) ? th : 0) + 8;
    ti.maxWidth = ti.maxHeight = 0x7FFF;
    ti.flags = 0;
}

void startSizing(Hwnd frame, Point p, uint32_t edges) {
    TrackInfo ti;
    defaultTrackInfo(frame, ti);
    if (!sendMessage(frame, msg::queryTrackInfo, edges, reinterpret_cast<MsgParam>(&ti))) return;
    // The query runs the frame's own procedure, which may destroy the frame, so the data is looked
    // up after it.
    if (!frameData(frame)) return;
    FrameData& fd = *frameData(frame);
    fd.track = edges;
    fd.info = ti;
    fd.trackFrom = windowBounds(frame);
    Point start = p;
    // Kept in desktop coordinates, because the frame's own origin moves while its left or bottom
    // edge is dragged.
    mapWindowPoints(frame, 0, std::span<Point>(&start, 1));
    fd.trackStart = start;
    setCapture(frame);
}

void trackSizing(Hwnd frame, FrameData& d, Point p) {
    Point now = p;
    mapWindowPoints(frame, 0, std::span<Point>(&now, 1));
    int32_t dx = now.x - d.trackStart.x, dy = now.y - d.trackStart.y;
    Bounds r = d.trackFrom;
    const TrackInfo& ti = d.info;
    int32_t w0 = gpi::widthOf(r), h0 = gpi::heightOf(r);
    int32_t w = w0, h = h0;
    if (d.track & tf::right) w = w0 + dx;
    if (d.track & tf::left) w = w0 - dx;
    if (d.track & tf::top) h = h0 + dy;
    if (d.track & tf::bottom) h = h0 - dy;
    if (ti.flags & tf::grid) {
        w = snap(w, w0, ti.gridX);
        h = snap(h, h0, ti.gridY);
    }
    // Limits come after the grid and so win over it. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    w = std::clamp(w, ti.minWidth, std::max(ti.minWidth, ti.maxWidth));
    h = std::clamp(h, ti.minHeight, std::max(ti.minHeight, ti.maxHeight));
    // Uses the clamped width so the right edge stays put: dragging left by 30 from 100..300 gives
    // width 230 and x 70.
    int32_t x = (d.track & tf::left) ? r.right - w : r.left;
    int32_t y = (d.track & tf::bottom) ? r.top - h : r.bottom;
    setWindowPos(frame, 0, x, y, w, h, swp::move | swp::size);
}

void adjustMinMax(Hwnd frame, WindowPos& wp) {
    FrameData* d = frameData(frame);
    Window* w = windowOf(frame);
    if (!d || !w) return;
    // Needs the style bits from before the change. Going from minimized to maximized must not
    // overwrite the saved normal rectangle.
    bool normal = !(w->style & (ws::minimized | ws::maximized));
    if ((wp.flags & (swp::minimize | swp::maximize)) && normal) {
        d->restore = windowBounds(frame);
        d->hasRestore = true;
    }
    if (wp.flags & swp::minimize) {
        int32_t b = frameBorderWidth(d->flags);
        int32_t th = querySysValue(SysValue::titleBarHeight);
        wp.x = 0;
        wp.y = 0;
        wp.cx = std::max(160, 2 * b + (2 + minMaxButtons(d->flags)) * th);
        wp.cy = 2 * b + (hasTitleRow(d->flags) ? th : 0);
        wp.flags |= swp::move | swp::size;
    } else if (wp.flags & swp::maximize) {
        Bounds p = w->parent ? Bounds{0, 0, w->parent->cx, w->parent->cy} : Bounds{};
        wp.x = p.left;
        wp.y = p.bottom;
        wp.cx = gpi::widthOf(p);
        wp.cy = gpi::heightOf(p);
        wp.flags |= swp::move | swp::size;
    } else if ((wp.flags & swp::restore) && d->hasRestore && !normal) {
        wp.x = d->restore.left;
        wp.y = d->restore.bottom;
        wp.cx = gpi::widthOf(d->restore);
        wp.cy = gpi::heightOf(d->restore);
        wp.flags |= swp::move | swp::size;
    }
}

} // namespace win
