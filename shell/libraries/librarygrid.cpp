// The library windows' background and drop feedback.
#include "shell/libraries/librarygrid.h"

#include "framework/views/listview.h"
#include "framework/windows/dragdrop.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

namespace {
constexpr uint16_t kDottedLine = 0x5555;
constexpr int16_t kOwnDashStyle = 7;
constexpr int32_t kFeedbackInset = 2;

bool sameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
} // namespace

void paintLibraryGrid(QplListView* list, const Rect*) {
    Vgc* vgc = list->vgc;
    const QplWindow* w = list->window;
    vgc->drawMode = 1;
    FillAttr white = kDefaultFillAttr;
    white.kind = kFillSolid;
    white.colour = {255, 255, 255, 0};
    white.background = {255, 255, 255, 0};
    setFillAttr(vgc, white);
    drawRect(vgc, w->view);
    LineAttr dotted = kDefaultLineAttr;
    dotted.colour = {0, 0, 0, 0};
    dotted.width = -1;
    dotted.style = kOwnDashStyle;
    dotted.dashMask = kDottedLine;
    setLineAttr(vgc, dotted);
    const int32_t cw = getListViewColumnWidth(list), ch = list->cellHeight;
    if (cw <= 0 || ch <= 0) return;
    const Rect& v = w->view;
    // The last pixel row of each cell row and the last column of each cell
    // column that the visible area shows.
    for (int32_t y = v.y + ch - 1 - w->scrollY % ch; y < v.y + v.h; y += ch) {
        const Point line[2] = {{v.x, y}, {v.x + v.w, y}};
        drawPolyline(vgc, 2, line);
    }
    for (int32_t x = v.x + cw - 1 - w->scrollX % cw; x < v.x + v.w; x += cw) {
        const Point line[2] = {{x, v.y}, {x, v.y + v.h}};
        drawPolyline(vgc, 2, line);
    }
}

void showDropFeedback(QplListView* list, Rect& shown) {
    QplWindow* w = list->window;
    // The view's context draws in pels: 2 units are 2 pels.
    const int32_t inset = kFeedbackInset;
    const Rect& v = w->view;
    // The frame's y is its top edge counted up from the client's bottom.
    const Rect frame{v.x + inset, w->client.h - 1 - (v.y + inset), v.w - 2 * inset, v.h - 2 * inset};
    if (shown.w != 0 && sameRect(frame, shown)) return;
    hideDropFeedback(list, shown);
    drawDragFeedback(w, &frame);
    shown = frame;
}

void hideDropFeedback(QplListView* list, Rect& shown) {
    if (shown.w == 0) return;
    drawDragFeedback(list->window, &shown);
    shown = Rect{0, 0, 0, 0};
}
