// The list view's input: mouse gestures by the system's settings, tracking a
// pressed button until its release or a drag, the keys, and the layout of
// cells on a size change.
#include <algorithm>
#include <cstdlib>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/resources/systemvalues.h"
#include "views/listview.h"
#include "framework/windows/canvas.h"
#include "framework/windows/pointers.h"
#include "resources/stringids.h"

namespace {

// System metrics of the mouse mapping.
constexpr int16_t kMetricDragButton = 6;
// Values above 3 mean a double click of button value - 3, lower ones a single click; see
// classifyMouseEvent.
constexpr int16_t kMetricContextAction = 7;
constexpr int16_t kMetricContextKeys = 8;
constexpr int16_t kMetricSelectButton = 9;
// Compared with the event's whole shift state, so a further shift key held down prevents the
// match.
constexpr int16_t kMetricCtrlCode = 10;

// A button press being tracked, from the press to its release or a drag.
struct ListViewTrack {
    // The cell under the press. It can lie past the last item, since listViewMouseDown does not
    // check it against the count.
    int32_t index;
    int16_t x, y;
    int16_t flags;
};

bool shiftDown(int16_t shift) { return (shift & qplshift::shift) != 0; }

// From the anchor to `index`, everything outside that run on the far side
// of the anchor deselected; the anchor stays.
void extendSelection(QplListView* v, int32_t index) {
    // With anchor 5 and last 9, index 2 clears 3 to 9 and then selects 2 to 5. Clearing must come
    // first: it takes in part of the new run, and with anchor 0 the range 0 to -1 clamps to item
    // 0, which the last call selects again.
    const int32_t last = getListViewCount(v) - 1;
    if (index < v->anchor)
        setListViewRangeSelected(v, 0, index + 1, last);
    else
        setListViewRangeSelected(v, 0, 0, v->anchor - 1);
    setListViewRangeSelected(v, 1, v->anchor, index);
}

// Frees the tracking record, so callers copy what they need from it first. The null pointer tells
// listViewTrackHandler that no press is being tracked.
void endTracking(QplListView* v) {
    setWindowCapture(v->window, 0);
    setOverrideHandler(v->window, nullptr);
    freeMem(v->tracking);
    v->tracking = nullptr;
}

void releaseTracked(QplListView* v, const QplMouseEvent* event) {
    const int32_t index = static_cast<ListViewTrack*>(v->tracking)->index;
    endTracking(v);
    if (v->multiSelect && shiftDown(event->shift)) {
        extendSelection(v, index);
    } else {
        // Selection changes on the release, not on the press, so that a drag can start from
        // several selected items. A plain click first clears the whole selection, so a click past
        // the last item leaves nothing selected.
        if (v->multiSelect && (event->shift & qplshift::ctrl)) {
            setListViewItemSelected(v, index, isListViewItemSelected(v, index) ? 0 : 1, 0);
        } else {
            if (countSelectedListViewItems(v) > 0) setListViewRangeSelected(v, 0, 0, getListViewCount(v) - 1);
            setListViewItemSelected(v, index, 1, 0);
        }
        // A shift click skips this: the anchor stays, and further shift clicks extend from the
        // same item.
        v->anchor = index;
    }
    v->current = index;
    setPointer(pointershape::arrow);
}

void moveTracked(QplListView* v, const QplMouseEvent* event) {
    const auto* t = static_cast<const ListViewTrack*>(v->tracking);
    if (!v->eventCallback || !(t->flags & listmouse::drag)) return;
    if (std::abs(event->x - t->x) <= 1 || std::abs(event->y - t->y) <= 1) return;
    const int32_t index = t->index;
    endTracking(v);
    // The press may have been past the last item, where there is nothing to drag.
    if (index < 0 || index >= getListViewCount(v)) return;
    sendListViewEvent(v, listevent::dragStart, index, reinterpret_cast<intptr_t>(getListViewItem(v, index)));
    // A drag from a selected item keeps the whole selection; from another item, that item becomes
    // the only one selected. The owner's dragStart call has already run by then and saw the
    // earlier selection.
    if (!isListViewItemSelected(v, index)) {
        selectOnlyListViewItem(v, 0, index);
        setListViewItemSelected(v, index, 1, 0);
    }
    setPointer(pointershape::arrow);
}

// The override handler while a button is down.
int32_t listViewTrackHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    auto* v = static_cast<QplListView*>(w->userData);
    if (!v || !v->tracking) return w->handler(w, msg, mp1, mp2);
    const auto* event = reinterpret_cast<const QplMouseEvent*>(mp1);
    if (msg == qplmsg::mouseButton) {
        // A second button pressed during tracking is swallowed, so it cannot start another record.
        if (event->down) return 1;
        releaseTracked(v, event);
        // The release also goes to the window's own handler, because a context menu set to a
        // single click is recognised on the release.
        return w->handler(w, msg, mp1, mp2);
    }
    if (msg == qplmsg::mouseMove) {
        moveTracked(v, event);
        return 1;
    }
    return w->handler(w, msg, mp1, mp2);
}

void moveTo(QplListView* v, int32_t target, bool extend) {
    const int32_t count = getListViewCount(v);
    // Keeps left on the first item and right on the last one where they are: target -1 becomes 0,
    // and target count becomes count - 1.
    target = std::clamp(target, 0, std::max(0, count - 1));
    if (extend) {
        extendSelection(v, target);
    } else {
        selectOnlyListViewItem(v, 0, target);
        setListViewItemSelected(v, target, 1, 1);
        v->anchor = target;
    }
    v->current = target;
}

} // namespace

int16_t classifyMouseEvent(const QplMouseEvent* e) {
    const int32_t selectButton = getSystemMetric(kMetricSelectButton);
    const int32_t action = getSystemMetric(kMetricContextAction);
    // For example, 5 means a double click of button 2, and 2 a single click of button 2.
    const int32_t contextButton = action > 3 ? action - 3 : action;
    const int32_t contextClicks = action > 3 ? 2 : 1;
    int16_t flags = 0;
    if (e->button == selectButton && e->down) {
        flags |= listmouse::select;
        if (e->shift == getSystemMetric(kMetricCtrlCode)) flags |= listmouse::ctrlSelect;
        if (e->clicks == 2 && e->shift == 0) flags |= listmouse::activate;
    }
    if (e->button == getSystemMetric(kMetricDragButton) && e->down) flags |= listmouse::drag;
    // A double click counts when its second press arrives, a single click when the button comes
    // up.
    const bool onTime = contextClicks == 2 ? e->down != 0 : e->down == 0;
    if (e->button == contextButton && e->clicks == contextClicks && e->shift == getSystemMetric(kMetricContextKeys) &&
        onTime)
        flags |= listmouse::contextMenu;
    return flags;
}

void listViewMouseDown(QplListView* v, const QplMouseEvent* e) {
    const int16_t flags = classifyMouseEvent(e);
    QplWindow* w = v->window;
    const int32_t width = getListViewColumnWidth(v);
    if (width <= 0 || v->cellHeight <= 0) return;
    const int32_t column = (e->x + w->scrollX - w->view.x) / width;
    if (column >= v->itemsPerRow) return;
    // The reverse of getListViewCellRect: with 3 cells of 80 by 16 per row and no scrolling, the
    // point (170, 40) is column 2 of row 2, index 8. The result may be past the last item.
    const int32_t index = column + ((e->y + w->scrollY - w->view.y) / v->cellHeight) * v->itemsPerRow;
    // Tested first because a double click carries the select bit as well. Returning here starts no
    // tracking, so the selection made by the first click stays.
    if (flags & listmouse::activate) {
        if (index >= 0 && index < getListViewCount(v))
            sendListViewEvent(v, listevent::activate, index, reinterpret_cast<intptr_t>(getListViewItem(v, index)));
        return;
    }
    if (flags & listmouse::contextMenu) {
        // Both halves go through uint16_t, since a negative y would otherwise extend its sign over
        // the x half. (100, 20) becomes 100 * 65536 + 20 = 6553620.
        const intptr_t point = static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(e->x)) << 16) |
                                                     static_cast<uint16_t>(e->y));
        sendListViewEvent(v, listevent::contextMenu, index, point);
        return;
    }
    if (!(flags & (listmouse::select | listmouse::drag))) return;
    auto* t = static_cast<ListViewTrack*>(allocMem(sizeof(ListViewTrack)));
    if (!t) {
        showMessage(ids::framework::outOfMemory, 1);
        return;
    }
    freeMem(v->tracking);
    *t = ListViewTrack{index, e->x, e->y, flags};
    // The record must be in place before the override handler, which passes messages straight on
    // while there is none.
    v->tracking = t;
    setOverrideHandler(w, listViewTrackHandler);
    setWindowCapture(w, 1);
}

void listViewKey(QplListView* v, const QplKeyEvent* key) {
    if (key->kind != qplkey::named) return;
    const bool extend = v->multiSelect && shiftDown(key->shift);
    const int32_t count = getListViewCount(v);
    const int32_t current = v->current;
    int32_t target;
    bool extending = extend;
    switch (key->code) {
        case qplkey::enter:
            if (current != -1)
                sendListViewEvent(v, listevent::activate, current,
                                  reinterpret_cast<intptr_t>(getListViewItem(v, current)));
            return;
        case qplkey::up:
            // Up and down ignore shift and move a single selection. A step that would leave the
            // list is dropped, not clamped: with 8 items at 3 per row, down from item 5 aims at 8
            // and does nothing.
            target = current - v->itemsPerRow;
            extending = false;
            if (target < 0) return;
            break;
        case qplkey::down:
            target = current + v->itemsPerRow;
            extending = false;
            if (target >= count) return;
            break;
        case qplkey::left:
            // extendSelection does not clear items past the new end of the run. With anchor 2 and
            // current 5, left must drop item 5 itself before 2 to 4 is selected; right does the
            // same on the other side of the anchor.
            if (extend && v->anchor < current) setListViewItemSelected(v, current, 0, 1);
            target = current - 1;
            break;
        case qplkey::right:
            if (extend && v->anchor > current) setListViewItemSelected(v, current, 0, 1);
            target = current + 1;
            break;
        case qplkey::home: target = 0; break;
        case qplkey::end: target = count - 1; break;
        // The page keys scroll only; the selection and the current item stay.
        case qplkey::pageUp: scrollWindow(v->window, 0, -v->window->view.h); return;
        case qplkey::pageDown: scrollWindow(v->window, 0, v->window->view.h); return;
        default: return;
    }
    // Without this, moveTo would clamp the target to 0 and make a missing item current.
    if (count == 0) return;
    moveTo(v, target, extending);
}

void listViewSize(QplListView* v, int32_t width) {
    if (v->cellWidth <= 0) return;
    // Taking the larger width gives at least one cell per row: at cell width 80, a client of 250
    // holds 3 and a client of 50 still holds 1.
    const int32_t perRow = std::max<int32_t>(width, v->cellWidth) / v->cellWidth;
    if (perRow == v->itemsPerRow) return;
    v->itemsPerRow = perRow;
    updateListViewCanvas(v);
    invalidateWindow(v->window, nullptr);
}
