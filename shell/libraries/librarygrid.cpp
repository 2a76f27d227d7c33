// The library windows' background grid and drop feedback.
#include "shell/libraries/librarygrid.h"

#include <algorithm>

#include "views/listview.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/window.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

namespace {

// Line style of the grid: kept dash mask, every other pixel.
constexpr int16_t kDottedStyle = 7;
constexpr uint16_t kDottedMask = 0x5555;
// The drop frame lies this far inside the visible area.
constexpr int32_t kDropInset = 2;

void drawDottedLine(Vgc* vgc, Point from, Point to) {
    const Point points[2] = {from, to};
    drawPolyline(vgc, 2, points);
}

bool sameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

void drawFrame(QplListView* view, const Rect& r) {
    // The window system counts y from the bottom, the rectangle's y its top edge.
    const Rect system{r.x, view->window->client.h - 1 - r.y, r.w, r.h};
    drawDragFeedback(view->window, &system);
}

} // namespace

void paintLibraryGrid(QplListView* view, const Rect*) {
    QplWindow* w = view->window;
    Vgc* vgc = view->vgc;
    const Rect visible{w->view.x, w->view.y, w->client.w, w->client.h};
    vgc->drawMode = 1;
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = ColourRecord{255, 255, 255, 0};
    fill.background = ColourRecord{255, 255, 255, 0};
    setFillAttr(vgc, fill);
    drawRect(vgc, visible);
    const int32_t width = getListViewColumnWidth(view), height = view->cellHeight;
    if (width <= 0 || height <= 0) return;
    LineAttr line = kDefaultLineAttr;
    line.colour = ColourRecord{0, 0, 0, 0};
    line.width = -1;
    line.style = kDottedStyle;
    line.dashMask = kDottedMask;
    setLineAttr(vgc, line);
    const int32_t right = visible.x + visible.w - 1, bottom = visible.y + visible.h - 1;
    // Cell rows and columns start at view - scroll; their last pixel is one
    // short of the next start.
    for (int32_t y = visible.y - w->scrollY % height + height - 1; y <= bottom; y += height)
        drawDottedLine(vgc, Point{visible.x, y}, Point{right, y});
    for (int32_t x = visible.x - w->scrollX % width + width - 1; x <= right; x += width)
        drawDottedLine(vgc, Point{x, visible.y}, Point{x, bottom});
}

void showDropFeedback(QplListView* view, LibraryDropFeedback* feedback, bool on) {
    if (!on) {
        if (feedback->on) drawFrame(view, feedback->shown);
        *feedback = LibraryDropFeedback{};
        return;
    }
    const QplWindow* w = view->window;
    const Rect frame{kDropInset, kDropInset, std::max(0, w->client.w - 2 * kDropInset),
                     std::max(0, w->client.h - 2 * kDropInset)};
    if (feedback->on && sameRect(frame, feedback->shown)) return;
    if (feedback->on) drawFrame(view, feedback->shown);
    feedback->shown = frame;
    feedback->on = true;
    drawFrame(view, frame);
}
