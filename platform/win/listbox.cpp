// The list box: entries of text (with a handle each) in a column, single or
// multiple selection, owner-drawn entries on request, a vertical scroll bar
// and a top index. Unless told otherwise it is as high as the whole rows
// that fit the height it is given.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/control_common.h"
#include "platform/win/frame.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/scrollbar.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// Keeps the rows of a list box and turns window messages into changes of them. listBoxProc
// attaches a ListState when the window is created and frees it when the window is destroyed; in
// between, onListMessage hands messages to the helpers. Helpers that add, remove or retitle
// entries, scroll, or set the row height finish in changed, which brings the top row and cursor
// back into range, updates the scroll bar and asks for a repaint. Entry indexes count from 0
// downwards, while y coordinates grow upwards, so much of the arithmetic starts at a top edge and
// subtracts.
struct Entry {
    std::string text;
    bool selected = false;
    MsgParam handle = 0;
};

// top and cursor are entry indexes that changed keeps in range; both are 0 for an empty list.
struct ListState {
    std::vector<Entry> entries;
    int32_t top = 0;
    // The entry that keys move from and that carries the focus frame. With multiple selection it
    // moves without touching the selected flags.
    int32_t cursor = 0;
    int32_t itemHeight = 0; // 0: the font's line height
    Hwnd scrollBar = 0;
    int32_t givenHeight = 0; // the height asked for, before trimming to whole rows
};

bool multiple(Hwnd h) { return windowStyle(h) & ls::multipleSel; }
int32_t count(const ListState& s) { return static_cast<int32_t>(s.entries.size()); }

// Without a positive height set by lm::setItemHeight the rows follow the font, so a font change
// also changes how many rows fit.
int32_t itemHeightOf(Hwnd h, const ListState& s) {
    return s.itemHeight > 0 ? s.itemHeight : gpi::fontMetrics(controlFont(h)).height + 2;
}

// Leaves a one pixel frame on each side and the scroll bar's width on the right. A 100 by 80
// window with a bar 16 wide gives left 1, bottom 1, right 83, top 79.
Bounds itemArea(Hwnd h, const ListState& s) {
    Bounds r = windowRect(h);
    int32_t sw = s.scrollBar ? querySysValue(SysValue::vertScrollWidth) : 0;
    return {r.left + 1, r.bottom + 1, r.right - 1 - sw, r.top - 1};
}

// Counts whole rows only: an area 50 high with rows of 16 gives 3. The minimum of 1 keeps paging
// moving in a box lower than one row.
int32_t visibleCount(Hwnd h, const ListState& s) {
    return std::max(1, gpi::heightOf(itemArea(h, s)) / itemHeightOf(h, s));
}

bool showsWholeRows(Hwnd h) { return !(windowStyle(h) & ls::noAdjustPos); }

// The height of the frame and the whole rows that fit into `given`; a
// height too low for one row stays as it is.
int32_t wholeRowsHeight(Hwnd h, const ListState& s, int32_t given) {
    // The 2 is the frame line above and below that itemArea takes off. With rows of 16, a given
    // height of 100 holds 98 / 16 = 6 rows and becomes 98.
    const int32_t frame = 2, ih = itemHeightOf(h, s);
    const int32_t rows = (given - frame) / ih;
    return rows < 1 ? given : rows * ih + frame;
}

// Asked to take a new height: remembers it and takes the whole rows of it,
// keeping the top edge the caller asked for. The swp flags to add.
MsgResult adjustToWholeRows(Hwnd h, ListState& s, WindowPos& wp) {
    if (!(wp.flags & swp::size) || !showsWholeRows(h)) return 0;
    // Positions name the lower edge. When the caller does not move the window, wp.y is not taken
    // as a position and the present lower edge stands in.
    const int32_t bottom = (wp.flags & swp::move) ? wp.y : windowBounds(h).bottom;
    const int32_t height = wholeRowsHeight(h, s, wp.cy);
    // The untrimmed height is kept, so that later font or row height changes trim from it and the
    // box does not shrink a little more each time.
    s.givenHeight = wp.cy;
    // Raises the lower edge by what was trimmed: y 10 with height 100 becomes y 12 with height 98,
    // and the top stays at 110.
    wp.y = bottom + wp.cy - height;
    wp.cy = height;
    // The lower edge may have changed even if only a size was asked for, so the move has to be
    // carried out too.
    return swp::move;
}

// Trims the given height again after the rows changed their height; the
// window keeps the top edge it had.
void trimToWholeRows(Hwnd h, const ListState& s) {
    if (!showsWholeRows(h)) return;
    const Bounds b = windowBounds(h);
    const int32_t height = wholeRowsHeight(h, s, s.givenHeight);
    if (height == gpi::heightOf(b)) return;
    // The height is already trimmed here; taken through adjustToWholeRows again, it would replace
    // the remembered givenHeight.
    setWindowPos(h, 0, b.left, b.top - height, gpi::widthOf(b), height, swp::move | swp::size | swp::noAdjust);
}

// The last top index that still fills the box: 10 entries with 4 visible give 6. It is 0 when all
// entries fit.
int32_t maxTop(Hwnd h, const ListState& s) { return std::max(0, count(s) - visibleCount(h, s)); }

void updateScrollBar(Hwnd h, ListState& s) {
    if (!s.scrollBar) return;
    sendMessage(s.scrollBar, sbm::setScrollBar, s.top, makeParam(0, maxTop(h, s)));
    // An empty list reports a total of 1, so the thumb's proportion never has a total of zero.
    sendMessage(s.scrollBar, sbm::setThumbSize, makeParam(visibleCount(h, s), std::max(1, count(s))), 0);
}

// Must follow each change of entries, top, row height or window size. The clamping comes first
// because the scroll bar is sent the resulting top; the inner max keeps the cursor at 0 when the
// list is empty.
void changed(Hwnd h, ListState& s) {
    s.top = std::clamp(s.top, 0, maxTop(h, s));
    s.cursor = std::clamp(s.cursor, 0, std::max(0, count(s) - 1));
    updateScrollBar(h, s);
    invalidateRect(h, nullptr, false);
}

// Scrolls no further than needed. With top 2 and 4 rows visible, index 7 gives top 4 and index 1
// gives top 1. It repaints even when nothing scrolls.
void makeVisible(Hwnd h, ListState& s, int32_t index) {
    if (index < s.top) s.top = index;
    if (index >= s.top + visibleCount(h, s)) s.top = index - visibleCount(h, s) + 1;
    changed(h, s);
}

// Selects or deselects an entry; single selection drops the others. True
// when anything changed.
bool selectEntry(Hwnd h, ListState& s, int32_t index, bool on) {
    bool any = false;
    if (index < 0 || index >= count(s)) {
        // An index outside the list clears the whole selection, whatever `on` says. exchange
        // returns the old flag, so the result is true only if some entry had been selected.
        for (Entry& e : s.entries) any |= std::exchange(e.selected, false);
    } else {
        if (on && !multiple(h))
            for (int32_t i = 0; i < count(s); ++i)
                if (i != index) any |= std::exchange(s.entries[i].selected, false);
        any |= s.entries[index].selected != on;
        s.entries[index].selected = on;
        // Only selecting moves the cursor; a caller that deselects has to place it itself.
        if (on) s.cursor = index;
    }
    if (any) changed(h, s);
    return any;
}

int32_t insertEntry(Hwnd h, ListState& s, MsgParam where, const char* text) {
    Entry e;
    e.text = text ? text : "";
    int32_t at;
    if (where == lit::sortAscending) {
        // Relies on the entries being in order already. The comparison goes by character values,
        // not by language, and a text equal to existing ones lands behind them.
        auto it = std::upper_bound(s.entries.begin(), s.entries.end(), e,
                                   [](const Entry& a, const Entry& b) { return a.text < b.text; });
        at = static_cast<int32_t>(it - s.entries.begin());
    } else if (where < 0 || where > count(s)) {
        // A negative position other than the sorting one, or one past the end, appends.
        at = count(s);
    } else {
        at = static_cast<int32_t>(where);
    }
    s.entries.insert(s.entries.begin() + at, std::move(e));
    changed(h, s);
    return at;
}

// Gives -1 for a point outside the item area or below the last entry.
int32_t indexAt(Hwnd h, const ListState& s, Point p) {
    Bounds a = itemArea(h, s);
    if (!gpi::containsPoint(a, p)) return -1;
    // The topmost pixel line is a.top - 1. With a.top 79 and rows of 16, y 63 is still the first
    // visible row and y 62 the second.
    int32_t i = s.top + (a.top - 1 - p.y) / itemHeightOf(h, s);
    return i < count(s) ? i : -1;
}

void paintList(Hwnd h, const ListState& s) {
    gpi::PresSpace* ps = beginPaint(h, nullptr);
    Bounds r = windowRect(h);
    bool enabled = isWindowEnabled(h);
    drawSunkenField(ps, r, querySysColour(SysColour::windowBackground));
    Bounds a = itemArea(h, s);
    gpi::Region saved = gpi::presSpaceClip(ps);
    // The last row may be only partly visible; the clip keeps it off the frame.
    gpi::intersectClip(ps, a);
    int32_t ih = itemHeightOf(h, s);
    bool owner = windowStyle(h) & ls::ownerDraw;
    bool focused = queryFocus() == h;
    // Goes on while any part of a row lies above the lower edge, so a partial row is drawn
    // although visibleCount leaves it out.
    for (int32_t i = s.top, y = a.top; i < count(s) && y > a.bottom; ++i, y -= ih) {
        Bounds item{a.left, y - ih, a.right, y};
        const Entry& e = s.entries[i];
        gpi::setColour(ps, querySysColour(e.selected ? SysColour::highlightBackground : SysColour::windowBackground));
        gpi::fillRect(ps, item);
        // Lives on the stack, so the receiver may use the pointer only while it handles the
        // message. The row's background is already filled by then.
        OwnerItem oi{h, ps, i, item, e.selected, e.handle};
        // A zero answer means the owner did not draw the entry, and the standard text is drawn
        // instead.
        bool drawn =
            owner && sendMessage(notifyTarget(h), ctlmsg::drawItem, windowId(h), reinterpret_cast<MsgParam>(&oi));
        if (!drawn) {
            gpi::setColour(ps, querySysColour(!enabled     ? SysColour::disabledText
                                              : e.selected ? SysColour::highlightText
                                                           : SysColour::windowText));
            gpi::setFont(ps, controlFont(h));
            gpi::drawTextInBox(ps, {item.left + 3, item.bottom, item.right, item.top}, e.text, 0);
        }
        // Comes last, so that the frame lies on top of what the owner drew.
        if (focused && i == s.cursor) drawFocusFrame(ps, item);
    }
    gpi::setClip(ps, saved);
    endPaint(ps);
}

// The user moved to or clicked an entry.
void userSelect(Hwnd h, ListState& s, int32_t index, bool toggle) {
    // Stops the -1 of indexAt here: selectEntry would take it as a request to clear the selection,
    // and a click on empty space is not meant to reach that branch.
    if (index < 0 || index >= count(s)) return;
    // Set here as well because selectEntry leaves the cursor alone when an entry is toggled off.
    s.cursor = index;
    bool any = toggle ? selectEntry(h, s, index, !s.entries[index].selected) : selectEntry(h, s, index, true);
    // Also repaints when the selection stayed the same, so that the focus frame follows the
    // cursor.
    makeVisible(h, s, index);
    // Sent last, when selection, cursor and top are settled, and only if the selection really
    // changed.
    if (any) notifyOwner(h, ln::select, 0);
}

MsgResult onListBoxKey(Hwnd h, ListState& s, MsgParam mp1, MsgParam mp2) {
    uint16_t key = virtualKeyOf(mp1, mp2);
    // Releases of virtual keys count as handled; those of plain characters do not.
    if (!isKeyDown(mp1)) return key ? 1 : 0;
    int32_t page = visibleCount(h, s);
    int32_t to = -1;
    switch (key) {
        case vk::up: to = s.cursor - 1; break;
        case vk::down: to = s.cursor + 1; break;
        case vk::pageUp: to = s.cursor - page; break;
        case vk::pageDown: to = s.cursor + page; break;
        case vk::home: to = 0; break;
        case vk::end: to = count(s) - 1; break;
        case vk::space:
            if (multiple(h)) userSelect(h, s, s.cursor, true);
            return 1;
        case vk::enter:
        case vk::newline: notifyOwner(h, ln::enter, 0); return 1;
        default: return defWindowProc(h, msg::character, mp1, mp2);
    }
    // Needed before the clamp: with no entries its upper limit would be -1, below the lower one,
    // which std::clamp does not allow.
    if (count(s) == 0) return 1;
    // Steps past an end stop there: page up from entry 2 with a page of 5 gives -3 and lands on 0.
    to = std::clamp(to, 0, count(s) - 1);
    // With multiple selection the movement keys move only the cursor, and space toggles the entry
    // under it.
    if (multiple(h)) {
        s.cursor = to;
        makeVisible(h, s, to);
    } else {
        userSelect(h, s, to, false);
    }
    return 1;
}

void placeScrollBar(Hwnd h, ListState& s) {
    if (!s.scrollBar) return;
    Bounds r = windowRect(h);
    int32_t w = querySysValue(SysValue::vertScrollWidth);
    // Starts at the x where itemArea ends: 100 - 16 - 1 = 83 for a window 100 wide and a bar of
    // 16.
    setWindowPos(s.scrollBar, 0, r.right - w - 1, 1, w, std::max(0, r.top - 2), swp::move | swp::size);
}

void onDoubleClick(Hwnd h, ListState& s, MsgParam mp1) {
    int32_t i = indexAt(h, s, {lowShort(mp1), highShort(mp1)});
    if (i < 0) return;
    // With multiple selection a double click leaves the flags as they are and only reports
    // ln::enter, as the enter key does.
    if (!multiple(h)) userSelect(h, s, i, false);
    notifyOwner(h, ln::enter, 0);
}

void onVScroll(Hwnd h, ListState& s, MsgParam mp2) {
    s.top = scrolledTop(s.top, mp2, visibleCount(h, s));
    changed(h, s);
}

// Compares before narrowing to int32_t, so a large message parameter cannot wrap into a valid
// index.
bool isEntry(const ListState& s, MsgParam index) { return index >= 0 && index < count(s); }

// The count left after deleting entry `index` (nothing for an index outside).
MsgResult deleteEntry(Hwnd h, ListState& s, MsgParam index) {
    if (isEntry(s, index)) {
        s.entries.erase(s.entries.begin() + index);
        changed(h, s);
    }
    return count(s);
}

void deleteAllEntries(Hwnd h, ListState& s) {
    s.entries.clear();
    s.top = s.cursor = 0;
    changed(h, s);
}

void selectByMessage(Hwnd h, ListState& s, MsgParam index, MsgParam on) {
    // An index outside the list deselects everything, and the owner hears of it if something had
    // been selected.
    if (!selectEntry(h, s, static_cast<int32_t>(index), on != 0)) return;
    if (on && isEntry(s, index)) makeVisible(h, s, static_cast<int32_t>(index));
    notifyOwner(h, ln::select, 0);
}

// The first selected entry after `after` (lit::first: from the start).
MsgResult findSelection(const ListState& s, MsgParam after) {
    // Callers walk the selection by passing back the last result: with 1 and 4 selected, the
    // answers are 1, 4, then lit::none.
    for (int32_t i = after < 0 ? 0 : static_cast<int32_t>(after) + 1; i < count(s); ++i)
        if (s.entries[i].selected) return i;
    return lit::none;
}

// Copies the text of an entry into the caller's buffer; the length copied.
MsgResult copyEntryText(const ListState& s, MsgParam indexAndSize, MsgParam buffer) {
    int32_t i = lowShort(indexAndSize), size = highShort(indexAndSize);
    auto* out = reinterpret_cast<char*>(buffer);
    if (i < 0 || i >= count(s) || !out || size <= 0) return 0;
    // One byte is kept for the terminator: "Hello" into a buffer of size 4 copies "Hel" and
    // returns 3.
    size_t n = std::min(s.entries[i].text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, s.entries[i].text.data(), n);
    out[n] = 0;
    return static_cast<MsgResult>(n);
}

MsgResult setEntryText(Hwnd h, ListState& s, MsgParam index, MsgParam text) {
    if (!isEntry(s, index)) return 0;
    s.entries[index].text = text ? reinterpret_cast<const char*>(text) : "";
    changed(h, s);
    return 1;
}

MsgResult setEntryHandle(ListState& s, MsgParam index, MsgParam handle) {
    if (!isEntry(s, index)) return 0;
    s.entries[index].handle = handle;
    return 1;
}

MsgResult onListMessage(Hwnd h, ListState& s, uint32_t message, MsgParam mp1, MsgParam mp2) {
    switch (message) {
        case msg::paint: paintList(h, s); return 0;
        case msg::size:
            placeScrollBar(h, s);
            // The new height changes how many rows fit, and with that the largest top and the
            // thumb size.
            changed(h, s);
            return 0;
        // mp1 points to the requested position, which is altered in place; the result carries
        // extra flags.
        case msg::adjustWindowPos: return adjustToWholeRows(h, s, *reinterpret_cast<WindowPos*>(mp1));
        case msg::enable: invalidateRect(h, nullptr, false); return 0;
        case msg::setFocus:
            invalidateRect(h, nullptr, false);
            // A nonzero mp2 means the focus was gained. The repaint before it adds or removes the
            // focus frame.
            notifyOwner(h, mp2 ? ln::setFocus : ln::killFocus, 0);
            return 0;
        case msg::button1Down:
            setFocus(h);
            userSelect(h, s, indexAt(h, s, {lowShort(mp1), highShort(mp1)}), multiple(h));
            return 1;
        case msg::button1DblClk: onDoubleClick(h, s, mp1); return 1;
        case msg::vScroll: onVScroll(h, s, mp2); return 0;
        case msg::character: return onListBoxKey(h, s, mp1, mp2);
        case lm::queryItemCount: return count(s);
        case lm::insertItem: return insertEntry(h, s, mp1, reinterpret_cast<const char*>(mp2));
        case lm::deleteItem: return deleteEntry(h, s, mp1);
        case lm::deleteAll: deleteAllEntries(h, s); return 1;
        case lm::selectItem: selectByMessage(h, s, mp1, mp2); return 1;
        case lm::querySelection: return findSelection(s, mp1);
        case lm::queryItemText: return copyEntryText(s, mp1, mp2);
        case lm::queryItemTextLength:
            // An index outside gets an error value, since 0 is a proper length for an empty text.
            return isEntry(s, mp1) ? static_cast<MsgResult>(s.entries[mp1].text.size()) : lit::error;
        case lm::setItemText: return setEntryText(h, s, mp1, mp2);
        case lm::setItemHandle: return setEntryHandle(s, mp1, mp2);
        case lm::queryItemHandle: return isEntry(s, mp1) ? s.entries[mp1].handle : 0;
        case lm::setTopIndex:
            s.top = static_cast<int32_t>(mp1);
            changed(h, s);
            return 1;
        case lm::queryTopIndex: return s.top;
        case lm::setItemHeight:
            s.itemHeight = static_cast<int32_t>(mp1);
            // Trimming uses the new row height at once, and changed then counts the visible rows
            // in the final window size.
            trimToWholeRows(h, s);
            changed(h, s);
            return 1;
        case lm::queryItemHeight: return itemHeightOf(h, s);
        default: return defWindowProc(h, message, mp1, mp2);
    }
}

} // namespace

MsgResult listBoxProc(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2) {
    MsgResult r = 0;
    if (handleFontMessage(h, message, mp1, r)) {
        // A new font changes the row height unless one was set, so the box is trimmed again from
        // givenHeight.
        if (auto* s = controlState<ListState>(h); s && message == ctlm::setFont) {
            trimToWholeRows(h, *s);
            changed(h, *s);
        }
        return r;
    }
    if (message == msg::create) {
        auto* s = attachState<ListState>(h);
        s->scrollBar = createWindow(
            {.parent = h, .owner = h, .className = kScrollBarClass, .style = ws::visible | sbs::vert, .id = 1});
        // Taken before trimming, so that it records the height the creator asked for.
        s->givenHeight = gpi::heightOf(windowRect(h));
        trimToWholeRows(h, *s);
        return 0;
    }
    if (message == msg::destroy) {
        freeState<ListState>(h);
        forgetControlFont(h);
        return 0;
    }
    // paintList fills the field and each row itself, so erasing first would only add flicker.
    if (message == msg::eraseBackground) return 0;
    auto* s = controlState<ListState>(h);
    return s ? onListMessage(h, *s, message, mp1, mp2) : defWindowProc(h, message, mp1, mp2);
}

} // namespace win
