// The list view's record, item list, selection, geometry, painting and its
// window handler. Mouse and keys are in listviewinput.cpp.
#include "views/listview.h"

#include <algorithm>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/canvas.h"
#include "framework/windows/pointers.h"
#include "framework/windows/windowlist.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

constexpr int32_t kItemStep = 16;

ListViewEntry* entryAt(QplListView* v, int32_t index) {
    return static_cast<ListViewEntry*>(getArrayItem(&v->items, index));
}

bool inList(QplListView* v, int32_t index) { return index >= 0 && index < v->items.count; }

void setSolidFill(Vgc* vgc, ColourRecord colour) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = colour;
    setFillAttr(vgc, fill);
}

// Reached through listViewHandler's destroy case. The context is tested because createListView
// also ends a view this way when openVgc has failed and vgc is still null.
void destroyView(QplListView* v) {
    if (v->vgc) closeVgc(v->vgc);
    freeArray(&v->items);
    freeMem(v->tracking);
    freeMem(v);
}

} // namespace

QplListView* createListView(QplWindow*, uint32_t style, int16_t kindCode, void* userData) {
    auto* v = static_cast<QplListView*>(allocMem(sizeof(QplListView)));
    if (!v) {
        showMessage(ids::framework::outOfMemory, 1);
        return nullptr;
    }
    // The memory comes zero-filled, so what is not set here starts at 0 or null: multiSelect is
    // off, and eventCallback and paintItem are empty until the owner sets them.
    v->userData = userData;
    v->showSelection = 1;
    v->cellWidth = 80;
    v->cellHeight = 16;
    v->redraw = 1;
    v->current = -1;
    v->paintBackground = paintListViewBackground;
    v->itemsPerRow = 1;
    initArrayStep(&v->items, sizeof(ListViewEntry), kItemStep);
    // The window library reports a window it cannot create.
    v->window = createWindow(nullptr, style, qpltype::document, kindCode, "", listViewHandler, v, 0);
    if (!v->window) {
        freeMem(v);
        return nullptr;
    }
    v->vgc = openVgc(kDeviceScreen, 0, v->window, nullptr);
    if (!v->vgc) {
        showMessage(ids::framework::outOfMemory, 1);
        // Not destroyWindow: the going of a never-shown window must not close
        // the program (or reopen the job window) as a closed document would.
        win::destroyWindow(v->window->frameHwnd); // its destruction frees the view
        // The view is already freed here through the handler's destroy case, so a freeMem(v) like
        // the one above would free it a second time.
        return nullptr;
    }
    return v;
}

// The number of cells per row and the canvas size are not worked out here: listViewSize does the
// first when the window's size changes, updateListViewCanvas the second on each insertion and
// deletion.
void setListViewCellSize(QplListView* v, int16_t width, int16_t height) {
    v->cellWidth = width;
    v->cellHeight = height;
    QplWindow* w = v->window;
    w->snapToSteps = 0;
    w->stepX = w->stepY = 1;
    w->lineStepX = w->lineStepY = 32;
    const Rect whole{0, 0, w->client.w, w->client.h};
    w->view = w->hScrollArea = w->vScrollArea = whole;
    w->minClientWidth = 80;
    w->minClientHeight = height;
}

// Stores the flag and draws nothing. To fill a list without a repaint per item, turn redraw off,
// insert the items, turn it on again and call refreshListView once.
void setListViewRedraw(QplListView* v, int16_t on) { v->redraw = on; }

void refreshListView(QplListView* v) {
    if (!v->redraw) return;
    invalidateWindow(v->window, nullptr);
    updateScrollBars(v->window, 3, 2);
}

int32_t getListViewColumnWidth(QplListView* v) { return v->cellWidth > 0 ? v->cellWidth : v->window->client.w; }

void updateListViewCanvas(QplListView* v) {
    const int32_t perRow = std::max<int32_t>(1, v->itemsPerRow);
    // Rounds up to whole rows: 7 items at 3 per row give 6 / 3 + 1 = 3 rows, and 6 items give 5 /
    // 3 + 1 = 2.
    v->window->canvasHeight = ((v->items.count - 1) / perRow + 1) * v->cellHeight;
    v->window->canvasWidth = v->window->client.w;
}

int16_t insertListViewItem(QplListView* v, int32_t index, void* item) {
    const ListViewEntry entry{0, item};
    if (!insertArrayItem(&v->items, index, &entry)) {
        showMessage(ids::framework::outOfMemory, 1);
        return 0;
    }
    updateListViewCanvas(v);
    refreshListView(v);
    return 1;
}

int16_t appendListViewItem(QplListView* v, void* item) { return insertListViewItem(v, v->items.count, item); }

int16_t deleteListViewItem(QplListView* v, int32_t index) {
    deleteArrayItem(&v->items, index);
    updateListViewCanvas(v);
    QplWindow* w = v->window;
    // The shorter canvas may end above the old scroll position. With ten rows of 16 pels in a
    // client 100 high, scrollY can be 60; after one deletion the canvas is 144 high and scrollY
    // comes back to 44.
    w->scrollY = std::clamp(w->scrollY, 0, std::max(0, w->canvasHeight - w->client.h));
    w->scrollX = 0;
    if (v->redraw) updateScrollBars(w, 3, 1);
    refreshListView(v);
    return 1;
}

void* getListViewItem(QplListView* v, int32_t index) { return inList(v, index) ? entryAt(v, index)->item : nullptr; }

int32_t getListViewCount(QplListView* v) { return v->items.count; }

int16_t setListViewItemSelected(QplListView* v, int32_t index, int16_t state, int16_t scrollIntoView) {
    if (!inList(v, index)) return 0;
    ListViewEntry* e = entryAt(v, index);
    if (e->state != state) {
        e->state = state;
        QplWindow* w = v->window;
        // With redraw off the state is still stored and the menus are still updated, but nothing
        // scrolls or is repainted until the owner calls refreshListView.
        if (v->redraw) {
            Rect cell = getListViewCellRect(v, index);
            // A cell that is wholly in view, or whose caller wants no scrolling, is repainted
            // where it stands, and only when some part of it shows.
            if (!scrollIntoView || isRectInside(cell, w->view)) {
                Rect seen;
                if (intersectRect(&seen, cell, w->view)) invalidateWindow(w, &cell);
            } else {
                // Scrolls just far enough. In a view 100 high, a 16-pel cell at y 96 gives d = 96
                // + 16 - 100 = 12 and ends flush with the bottom; a cell at y -10 gives d = -10
                // and ends at the top.
                const int32_t d = cell.y > 0 ? cell.y + cell.h - w->view.h : cell.y;
                scrollWindow(w, 0, d);
                cell.y -= d;
                invalidateWindow(w, &cell);
            }
        }
        updateWindowMenus(w);
    }
    sendListViewEvent(v, listevent::selected, index, reinterpret_cast<intptr_t>(e->item));
    return 1;
}

// Items that already have the state are passed over, so the owner gets event 100 for real changes
// and not for the whole list.
void selectOnlyListViewItem(QplListView* v, int16_t state, int32_t index) {
    for (int32_t i = 0; i < v->items.count; ++i)
        if (i != index && entryAt(v, i)->state != state) setListViewItemSelected(v, i, state, 0);
}

int32_t setListViewRangeSelected(QplListView* v, int16_t state, int32_t from, int32_t to) {
    if (from > to) std::swap(from, to);
    // Clamping pulls a range lying just outside the list onto the nearest item: 0 to -1 is swapped
    // to -1 to 0 and becomes 0 to 0, so item 0 gets the state. extendSelection has to allow for
    // this.
    from = std::clamp(from, 0, std::max(0, v->items.count - 1));
    to = std::clamp(to, 0, std::max(0, v->items.count - 1));
    // On an empty list both ends clamp to 0; the test against the count keeps item 0 from being
    // read.
    for (int32_t i = from; i <= to && i < v->items.count; ++i)
        if (entryAt(v, i)->state != state) setListViewItemSelected(v, i, state, 0);
    return to;
}

int16_t isListViewItemSelected(QplListView* v, int32_t index) {
    return inList(v, index) && entryAt(v, index)->state ? 1 : 0;
}

int32_t countSelectedListViewItems(QplListView* v) {
    int32_t n = 0;
    for (int32_t i = 0; i < v->items.count; ++i)
        if (entryAt(v, i)->state) ++n;
    return n;
}

// To walk the selection, pass the last answer plus 1 as the next start; a negative start means 0.
int32_t findSelectedListViewItem(QplListView* v, int32_t from) {
    for (int32_t i = std::max(0, from); i < v->items.count; ++i)
        if (entryAt(v, i)->state) return i;
    return -1;
}

// The scroll position is already taken off. With 3 cells of 80 by 16 per row, index 7 is column 1
// of row 2, so x is 80 and y is 32, or 12 when scrollY is 20. The index is not checked.
Rect getListViewCellRect(QplListView* v, int32_t index) {
    const int32_t perRow = std::max<int32_t>(1, v->itemsPerRow);
    const int32_t width = getListViewColumnWidth(v);
    QplWindow* w = v->window;
    return Rect{(index % perRow) * width + w->view.x - w->scrollX,
                (index / perRow) * v->cellHeight + w->view.y - w->scrollY, width, v->cellHeight};
}

// Shared edges count as inside, so a cell flush with the edge of the view is not scrolled.
int16_t isRectInside(const Rect& a, const Rect& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h ? 1 : 0;
}

int16_t sendListViewEvent(QplListView* v, int32_t code, intptr_t a, intptr_t b) {
    return v->eventCallback ? v->eventCallback(v, code, a, b) : 0;
}

void paintListViewBackground(QplListView* v, const Rect*) {
    // The mode must be set again on each painting, because paintListView leaves it at 3 after a
    // selected cell.
    v->vgc->drawMode = 1;
    setSolidFill(v->vgc, ColourRecord{255, 255, 255, 0});
    const QplWindow* w = v->window;
    drawRect(v->vgc, Rect{w->view.x, w->view.y, w->client.w, w->client.h});
}

void paintListView(QplListView* v, const Rect* update) {
    QplWindow* w = v->window;
    Rect clip;
    if (!intersectRect(&clip, *update, w->view)) return;
    // The bounds must be set before the painters run: the default background fills the whole
    // client, not just the part to be updated.
    setVgcDrawBounds(v->vgc, &clip);
    if (v->paintBackground) v->paintBackground(v, update);
    if (v->afterBackground) v->afterBackground(v);
    const int32_t width = getListViewColumnWidth(v), height = v->cellHeight;
    const int32_t perRow = std::max<int32_t>(1, v->itemsPerRow), count = v->items.count;
    if (width <= 0 || height <= 0) return;
    // Only rows that can show are visited. With 16-pel rows, a view 100 high and scrollY 31, the
    // first row is 1 and the last 1 + 6 + 1 = 8, whose top 3 pels are in view; the first y is 16 -
    // 31 = -15.
    const int32_t firstRow = w->scrollY / height;
    const int32_t lastRow = std::min(firstRow + w->view.h / height + 1, (count - 1) / perRow);
    const int32_t firstColumn = w->scrollX / width;
    const int32_t lastColumn = std::min(w->client.w / width + firstColumn - 1, perRow - 1);
    int32_t y = firstRow * height - w->scrollY + w->view.y;
    for (int32_t row = firstRow; row <= lastRow; ++row, y += height) {
        int32_t x = firstColumn * width - w->scrollX + w->view.x;
        for (int32_t column = firstColumn; column <= lastColumn; ++column, x += width) {
            const int32_t index = column + row * perRow;
            // The last row may be short, and with several cells per row an empty list still
            // reaches row 0, so the index is tested before the entry is read.
            if (index >= count) break;
            Rect cell{x, y, width, height}, seen;
            if (!intersectRect(&seen, cell, clip)) continue;
            ListViewEntry* e = entryAt(v, index);
            if (v->paintItem)
                v->paintItem(v, index, static_cast<int16_t>(x), static_cast<int16_t>(y), e->state, e->item);
            if (!e->state || !v->showSelection) continue;
            // The selection mark goes over the finished item, so it follows paintItem. Mode and
            // fill stay set for the next cell, so an item painter has to set its own.
            v->vgc->drawMode = 3;
            setSolidFill(v->vgc, ColourRecord{0, 0, 0, 0});
            drawRect(v->vgc, cell);
        }
    }
}

int32_t listViewHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    auto* v = static_cast<QplListView*>(w->userData);
    // The owner comes before the view for window messages too, and a nonzero answer ends the
    // handling. An owner that answers destroy with nonzero therefore keeps destroyView from
    // running.
    if (v && v->eventCallback) {
        const int16_t answer = v->eventCallback(v, msg, mp1, mp2);
        if (answer) return answer;
    }
    switch (msg) {
        case qplmsg::command:
        // An owner that is present has already answered 0 to this message, and that answer is
        // passed on; without an owner it is 1.
        case qplmsg::commandState: return v && v->eventCallback ? 0 : 1;
        case qplmsg::paint:
            if (v) paintListView(v, reinterpret_cast<const Rect*>(mp1));
            return 1;
        case qplmsg::mouseButton:
            if (v) listViewMouseDown(v, reinterpret_cast<const QplMouseEvent*>(mp1));
            return 1;
        case qplmsg::key:
            if (v) listViewKey(v, reinterpret_cast<const QplKeyEvent*>(mp1));
            return 1;
        case qplmsg::size:
            if (v) listViewSize(v, static_cast<int32_t>(mp1));
            return 0;
        case qplmsg::hideQuery:
        case qplmsg::help: return 1;
        case qplmsg::mouseMove: setPointer(pointershape::arrow); return 1;
        case qplmsg::destroy:
            // The link is cut before the view is freed, so a later message to this window finds
            // null and not a dead view.
            w->userData = nullptr;
            if (v) destroyView(v);
            return 1;
        case qplmsg::create:
            w->menuHelpCallback = nullptr;
            w->helpPanel = 0;
            return 1;
        case qplmsg::dragOver:
        case qplmsg::drop: return 0;
        case qplmsg::macroEnd:
            if (v) v->reserved2 = 0;
            return 1;
        default: return 0;
    }
}
