// The notebook: pages in order, major tabs on the right edge, back pages
// drawn at the bottom right, and the page window of the page on top shown in
// the page area. A click on a tab, or an arrow key while the notebook has
// the focus, turns to another page.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/control_common.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// A page keeps its id for life while its index in the vector shifts as others come and go, so
// owners address pages by id. The window belongs to the caller: deleting a page or replacing its
// window only hides the old one.
struct Page {
    int32_t id = 0;
    std::string tab;
    Hwnd window = 0;
};

// Between messages, top is -1 exactly when there are no pages: insertPage turns to the first page
// at once, and deletePage turns to a neighbour when the top page goes. nextId only grows, so an id
// is not reused, and 0 stays free to mean "no page".
struct NotebookState {
    std::vector<Page> pages;
    int32_t top = -1; // index of the page on top
    int32_t nextId = 1;
    int32_t tabWidth = 0, tabHeight = 0; // 0: from the font
    gpi::Colour pageColour = 0, tabColour = 0;
    // While false, painting takes both colours from the current dialog background, and pageColour
    // and tabColour are not read.
    bool coloured = false;
};

// pageArea reserves this many pixels at the bottom and right, and paintNotebook uses it as the
// largest offset of the outlines, so the two must share one value.
constexpr int32_t kBackPages = 4; // pixels of back pages at the bottom and right

// The width the owner set, widened where a tab's text would not fit in it.
int32_t tabWidthOf(Hwnd h, const NotebookState& s) {
    // Without a set width, 40 is the least. A text measuring 60 gives 76, and the longest text
    // decides for all tabs, which keeps their left edges in line.
    int32_t w = s.tabWidth > 0 ? s.tabWidth : 40;
    for (const Page& p : s.pages) w = std::max(w, gpi::measureText(controlFont(h), p.tab) + 16);
    return w;
}
int32_t tabHeightOf(Hwnd h, const NotebookState& s) {
    return s.tabHeight > 0 ? s.tabHeight : gpi::fontMetrics(controlFont(h)).height + 8;
}

// Bounds run left, bottom, right, top, with y growing upwards. In a window of 300 by 200 with tabs
// 40 wide, this gives {2, 6, 254, 198}. The outer 2 pixels leave room for the sheet's frame that
// paintNotebook draws around it.
Bounds pageArea(Hwnd h, const NotebookState& s) {
    Bounds r = windowRect(h);
    return {r.left + 2, r.bottom + 2 + kBackPages, r.right - tabWidthOf(h, s) - 2 - kBackPages, r.top - 2};
}

// Tabs stack downwards from 6 below the top edge. With a window top of 200 and tabs 20 high, tab 0
// has top 194 and bottom 175, and tab 1 starts at 174. Painting and hit testing both use this, so
// a change here moves both.
Bounds tabBounds(Hwnd h, const NotebookState& s, size_t i) {
    Bounds r = windowRect(h);
    int32_t th = tabHeightOf(h, s);
    int32_t top = r.top - 6 - static_cast<int32_t>(i) * th;
    int32_t left = r.right - tabWidthOf(h, s) - 2;
    return {left, top - th + 1, r.right, top};
}

// Takes the full message parameter, so a value that matches no id simply gives -1, which callers
// must test before indexing.
int32_t indexOfId(const NotebookState& s, MsgParam id) {
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (s.pages[i].id == id) return static_cast<int32_t>(i);
    return -1;
}

void placePage(Hwnd h, const NotebookState& s, const Page& p) {
    if (!p.window) return;
    Bounds a = pageArea(h, s);
    setWindowPos(p.window, kHwndTop, a.left, a.bottom, gpi::widthOf(a), gpi::heightOf(a),
                 swp::move | swp::size | swp::zorder);
}

// Silently ignores an index out of range or already on top. The arrow keys rely on this: from page
// 0, "previous" passes -1 and nothing happens, and the owner hears only of real changes.
void turnTo(Hwnd h, NotebookState& s, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(s.pages.size()) || index == s.top) return;
    // 0 tells the owner that no page was on top, as with the first page or after the top page was
    // deleted.
    int32_t previous = s.top >= 0 ? s.pages[s.top].id : 0;
    if (s.top >= 0 && s.pages[s.top].window) showWindow(s.pages[s.top].window, false);
    s.top = index;
    Page& p = s.pages[index];
    placePage(h, s, p);
    if (p.window) showWindow(p.window, true);
    invalidateRect(h, nullptr, false);
    // The notification lives on this stack frame, so the owner must copy what it wants to keep. It
    // goes out last, when top and the windows already show the new state.
    PageSelectNotify n{h, previous, p.id};
    notifyOwner(h, bkn::pageSelected, reinterpret_cast<MsgParam>(&n));
}

// The index must be valid; deletePages checks it. The owner is told after the page has left the
// vector, so a query for its id from then on finds nothing.
void deletePage(Hwnd h, NotebookState& s, int32_t index) {
    // A copy, because erase destroys the element while its id and window are still needed for the
    // notification.
    Page p = s.pages[index];
    s.pages.erase(s.pages.begin() + index);
    if (p.window) showWindow(p.window, false);
    // Deleting the top page sets -1 rather than keeping the number: turnTo would take an equal
    // index for "already there" and leave the next page's window hidden. Deleting a page before
    // the top one moves top down by one, so the same page stays on top.
    if (index == s.top)
        s.top = -1;
    else if (index < s.top)
        --s.top;
    PageDeleteNotify n{h, p.id, p.window};
    notifyOwner(h, bkn::pageDeleted, reinterpret_cast<MsgParam>(&n));
    // The page that slid into the gap comes up, or the new last one. Of three pages, deleting
    // index 1 shows the former index 2; deleting index 2 shows index 1.
    if (s.top < 0 && !s.pages.empty()) turnTo(h, s, std::min<int32_t>(index, static_cast<int32_t>(s.pages.size()) - 1));
    invalidateRect(h, nullptr, false);
}

void paintNotebook(Hwnd h, const NotebookState& s) {
    gpi::PresSpace* ps = beginPaint(h, nullptr);
    Bounds r = windowRect(h);
    gpi::Colour dialog = querySysColour(SysColour::dialogBackground);
    gpi::Colour page = s.coloured ? s.pageColour : dialog;
    gpi::Colour tabBack = s.coloured ? s.tabColour : dialog;
    gpi::setColour(ps, dialog);
    gpi::fillRect(ps, r);
    Bounds a = pageArea(h, s);
    Bounds sheet{a.left - 2, a.bottom - 2, a.right + 2, a.top + 2};
    // Back pages: offset outlines towards the bottom right.
    gpi::setColour(ps, querySysColour(SysColour::buttonDark));
    // Offsets 4 and then 2, right and down. They are drawn before the sheet is filled, so the
    // sheet covers all but their protruding edges, and the tabs later cover them on the right.
    for (int32_t k = kBackPages; k > 0; k -= 2) gpi::drawRectFrame(ps, offsetBounds(sheet, k, -k), 1);
    gpi::setColour(ps, page);
    gpi::fillRect(ps, sheet);
    gpi::setColour(ps, querySysColour(SysColour::buttonDark));
    gpi::drawRectFrame(ps, sheet, 1);
    gpi::setFont(ps, controlFont(h));
    bool centre = windowStyle(h) & bks::tabTextCenter;
    for (size_t i = 0; i < s.pages.size(); ++i) {
        Bounds t = tabBounds(h, s, i);
        // Pulls the tab's left edge onto the sheet's right border, so that no gap shows between
        // tab and page.
        t.left = sheet.right - 1;
        bool onTop = static_cast<int32_t>(i) == s.top;
        gpi::setColour(ps, onTop ? page : tabBack);
        gpi::fillRect(ps, t);
        gpi::setColour(ps, querySysColour(SysColour::buttonDark));
        gpi::drawLine(ps, {t.left, t.top - 1}, {t.right - 1, t.top - 1});
        gpi::drawLine(ps, {t.right - 1, t.top - 1}, {t.right - 1, t.bottom});
        gpi::drawLine(ps, {t.right - 1, t.bottom}, {t.left, t.bottom});
        if (onTop) {
            // Paints over the sheet's border beside the top tab in the page colour, so that tab
            // and page look like one piece.
            gpi::setColour(ps, page);
            gpi::drawLine(ps, {t.left, t.bottom + 1}, {t.left, t.top - 2});
        }
        gpi::setColour(ps, querySysColour(isWindowEnabled(h) ? SysColour::windowText : SysColour::disabledText));
        gpi::setFont(ps, onTop ? gpi::UiFont::bold : controlFont(h));
        gpi::drawTextInBox(ps, {t.left + 6, t.bottom, t.right - 4, t.top}, s.pages[i].tab, centre ? 1 : 0);
        if (onTop && queryFocus() == h) drawFocusFrame(ps, {t.left + 3, t.bottom + 2, t.right - 3, t.top - 2});
    }
    endPaint(ps);
}

void onTabClick(Hwnd h, NotebookState& s, MsgParam mp1) {
    Point p{lowShort(mp1), highShort(mp1)};
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (gpi::containsPoint(tabBounds(h, s, i), p)) {
            // The focus is taken even when the clicked tab is already on top and turnTo does
            // nothing, so the arrow keys work after any tab click.
            setFocus(h);
            turnTo(h, s, static_cast<int32_t>(i));
        }
}

MsgResult onNotebookKey(Hwnd h, NotebookState& s, MsgParam mp1, MsgParam mp2) {
    uint16_t key = virtualKeyOf(mp1, mp2);
    // Releases never turn a page. That of a virtual key is answered as handled, any other with 0.
    if (!isKeyDown(mp1)) return key ? 1 : 0;
    if (key == vk::up || key == vk::left || key == vk::pageUp)
        turnTo(h, s, s.top - 1);
    else if (key == vk::down || key == vk::right || key == vk::pageDown)
        turnTo(h, s, s.top + 1);
    else
        return defWindowProc(h, msg::character, mp1, mp2);
    return 1;
}

// Inserts a page after the page `after` (0: at the end); its id.
MsgResult insertPage(Hwnd h, NotebookState& s, MsgParam after) {
    // An unknown id gives -1 just as 0 does, so the page then goes to the end.
    int32_t index = after ? indexOfId(s, after) : -1;
    size_t at = index >= 0 ? static_cast<size_t>(index) + 1 : s.pages.size();
    Page p;
    p.id = s.nextId++;
    s.pages.insert(s.pages.begin() + static_cast<std::ptrdiff_t>(at), p);
    // Keeps the same page on top. With top at 1, inserting at 1 moves that page to 2, and top
    // follows.
    if (s.top >= static_cast<int32_t>(at)) ++s.top;
    invalidateRect(h, nullptr, false);
    // The first page comes up at once, so the owner gets pageSelected before this call has
    // returned the new id. The page has no window yet; setPageWindow shows it later.
    if (s.top < 0) turnTo(h, s, static_cast<int32_t>(at));
    return p.id;
}

void deletePages(Hwnd h, NotebookState& s, MsgParam id, MsgParam how) {
    // For deleteAll the id is ignored. Going from the back, a top page is replaced by the one
    // before it, with a pageSelected each time, until none is left.
    if (how == bkm::deleteAll) {
        while (!s.pages.empty()) deletePage(h, s, static_cast<int32_t>(s.pages.size()) - 1);
        return;
    }
    if (int32_t i = indexOfId(s, id); i >= 0) deletePage(h, s, i);
}

// Lays the top page out again and repaints: the tabs may have changed size.
void relayout(Hwnd h, NotebookState& s) {
    if (s.top >= 0) placePage(h, s, s.pages[s.top]);
    invalidateRect(h, nullptr, false);
}

MsgResult setTabText(Hwnd h, NotebookState& s, MsgParam id, MsgParam text) {
    int32_t i = indexOfId(s, id);
    if (i < 0) return 0;
    // The text is copied, so the caller's buffer need not outlive the call; null clears the tab.
    s.pages[i].tab = text ? reinterpret_cast<const char*>(text) : "";
    relayout(h, s);
    return 1;
}

MsgResult setPageWindow(Hwnd h, NotebookState& s, MsgParam id, MsgParam window) {
    int32_t i = indexOfId(s, id);
    if (i < 0) return 0;
    Page& p = s.pages[i];
    // The window being replaced is hidden first, since the page will no longer know it. Passing 0
    // ends here and leaves the page without a window.
    if (p.window && p.window != static_cast<Hwnd>(window)) showWindow(p.window, false);
    p.window = static_cast<Hwnd>(window);
    if (!p.window) return 1;
    setParent(p.window, h);
    // A window given to a page that is not on top is hidden, and gets its place only when turnTo
    // brings the page up.
    showWindow(p.window, i == s.top);
    if (i == s.top) placePage(h, s, p);
    return 1;
}

MsgResult turnToPageId(Hwnd h, NotebookState& s, MsgParam id) {
    int32_t i = indexOfId(s, id);
    if (i < 0) return 0;
    turnTo(h, s, i);
    return 1;
}

void setTabDimensions(Hwnd h, NotebookState& s, MsgParam size, MsgParam which) {
    // Other kinds of tab are accepted but change nothing. A width or height of 0 returns to the
    // computed size.
    if (which == bkdim::majorTab) {
        s.tabWidth = lowShort(size);
        s.tabHeight = highShort(size);
    }
    relayout(h, s);
}

void setNotebookColour(Hwnd h, NotebookState& s, MsgParam colour, MsgParam which) {
    // The first call fills both colours, so that the one not being set keeps the dialog
    // background. From then on neither follows a change of the system colour.
    if (!s.coloured) s.pageColour = s.tabColour = querySysColour(SysColour::dialogBackground);
    s.coloured = true;
    (which == bkcol::pageBackground ? s.pageColour : s.tabColour) = static_cast<gpi::Colour>(colour);
    invalidateRect(h, nullptr, false);
}

MsgResult onNotebookMessage(Hwnd h, NotebookState& s, uint32_t message, MsgParam mp1, MsgParam mp2) {
    switch (message) {
        case msg::paint: paintNotebook(h, s); return 0;
        case msg::size:
            if (s.top >= 0) placePage(h, s, s.pages[s.top]);
            return 0;
        // The text colour depends on the enabled state and the focus frame on the focus, so both
        // changes need a repaint.
        case msg::enable:
        case msg::setFocus: invalidateRect(h, nullptr, false); return 0;
        case msg::button1Down: onTabClick(h, s, mp1); return 1;
        case msg::character: return onNotebookKey(h, s, mp1, mp2);
        case bkm::insertPage: return insertPage(h, s, mp1);
        case bkm::deletePage: deletePages(h, s, mp1, mp2); return 1;
        case bkm::setTabText: return setTabText(h, s, mp1, mp2);
        case bkm::setPageWindow: return setPageWindow(h, s, mp1, mp2);
        case bkm::queryPageWindow: {
            int32_t i = indexOfId(s, mp1);
            return i >= 0 ? static_cast<MsgResult>(s.pages[i].window) : 0;
        }
        case bkm::turnToPage: return turnToPageId(h, s, mp1);
        case bkm::queryPageCount: return static_cast<MsgResult>(s.pages.size());
        case bkm::queryTopPage: return s.top >= 0 ? s.pages[s.top].id : 0;
        // Takes a 0-based position, unlike the other page messages, which take an id; out of range
        // gives 0.
        case bkm::queryPageId: return mp1 >= 0 && mp1 < static_cast<MsgParam>(s.pages.size()) ? s.pages[mp1].id : 0;
        case bkm::setDimensions: setTabDimensions(h, s, mp1, mp2); return 1;
        case bkm::setColour: setNotebookColour(h, s, mp1, mp2); return 1;
        case bkm::queryPageArea:
            if (auto* out = reinterpret_cast<Bounds*>(mp1)) *out = pageArea(h, s);
            return 1;
        default: return defWindowProc(h, message, mp1, mp2);
    }
}

} // namespace

MsgResult notebookProc(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2) {
    MsgResult r = 0;
    if (handleFontMessage(h, message, mp1, r)) return r;
    if (message == msg::create) {
        attachState<NotebookState>(h);
        return 0;
    }
    if (message == msg::destroy) {
        freeState<NotebookState>(h);
        forgetControlFont(h);
        return 0;
    }
    // Answering 0 keeps beginPaint from filling the area first; paintNotebook fills the whole
    // window itself.
    if (message == msg::eraseBackground) return 0;
    // The state exists only between create and destroy. Messages outside that span find none and
    // get the default handling.
    auto* s = controlState<NotebookState>(h);
    return s ? onNotebookMessage(h, *s, message, mp1, mp2) : defWindowProc(h, message, mp1, mp2);
}

} // namespace win
