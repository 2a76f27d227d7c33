// The menu window: its items, layout and painting, the templates it is built
// from, and the item operations. Tracking (mouse and keyboard while a menu is
// in use) is in menutrack.cpp.
#include "platform/win/menu.h"

#include <algorithm>
#include <unordered_map>

#include "platform/win/control_common.h"
#include "platform/win/frame.h"
#include "platform/win/menu_data.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// Keeps menus as a tree of windows: each holds its own items, and an item may own a submenu window
// that is destroyed with it. Operations by id find the entry through findInMenu, then work on the
// window that holds it. Changes of text or of the set of items go through changedMenu, which marks
// the layout stale; layoutMenu later computes the rectangles and fits the window, before painting,
// hit testing or rectangle queries use them. A menu bar wraps its titles into rows and has its
// frame make room, while a pop-up sizes itself.
constexpr int32_t kPopupBorder = 2;
// Reserved at the left of each pop-up item, checked or not, so that the labels line up.
constexpr int32_t kCheckWidth = 18;
constexpr int32_t kArrowWidth = 14;
constexpr int32_t kShortcutGap = 24;
constexpr int32_t kSeparatorHeight = 7;
// Added on both sides of a bar title; a separator in a bar is just this wide.
constexpr int32_t kBarPadding = 8;

// An item's text holds label and shortcut separated by a tab: "Open\tCtrl+O" gives "Open" here and
// "Ctrl+O" from shortcutOf. Both results point into the given text and must not outlive it.
std::string_view labelOf(std::string_view text) {
    size_t tab = text.find('\t');
    return tab == std::string_view::npos ? text : text.substr(0, tab);
}

std::string_view shortcutOf(std::string_view text) {
    size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view{} : text.substr(tab + 1);
}

int32_t itemHeight() { return gpi::fontMetrics(gpi::UiFont::normal).height + 6; }

int32_t labelWidth(std::string_view text) {
    return gpi::measureText(gpi::UiFont::normal, plainMnemonicText(labelOf(text)));
}

bool isSeparatorItem(const MenuEntry& e) { return e.style & mis::separator; }

// Lays the titles out in rows from the top; the height the rows need.
int32_t layoutBar(Hwnd h, MenuState& s) {
    Bounds r = windowRect(h);
    int32_t rowHeight = querySysValue(SysValue::menuBarHeight);
    int32_t x = 4, row = 0;
    for (MenuEntry& e : s.items) {
        int32_t w = isSeparatorItem(e) ? kBarPadding : labelWidth(e.text) + 2 * kBarPadding;
        // Wraps only when the row already has something in it, so a title wider than the bar stays
        // alone on its row. In a bar 200 wide, a title of 60 at x 150 would reach 210, past 198,
        // and moves down.
        if (x > 4 && x + w > r.right - 2) {
            ++row;
            x = 4;
        }
        // Rows go down from the top edge: with top 40 and rows of 20, the first spans 21 to 40 and
        // the second 1 to 20.
        e.rect = {x, r.top - (row + 1) * rowHeight + 1, x + w, r.top - row * rowHeight};
        x += w;
    }
    // Even a bar without items takes one row.
    return (row + 1) * rowHeight;
}

// Folds what a pop-up shows no room for: a text item without text (a
// recent-file place with no file in it), and a separator with nothing shown
// between it and the box's edge or the separator before it.
void foldEmptyItems(MenuState& s) {
    // The nearest item before the current one that is not folded. Every flag is worked out afresh,
    // so an item that gets a text again comes back.
    const MenuEntry* lastShown = nullptr;
    for (MenuEntry& e : s.items) {
        e.folded = isSeparatorItem(e) ? !lastShown || isSeparatorItem(*lastShown)
                                      : e.text.empty() && !e.submenu && (e.style & mis::text);
        if (!e.folded) lastShown = &e;
    }
    // The first pass cannot know that nothing follows a separator, so this one walks back from the
    // end. For A, separator, empty text, the empty item is already folded, the separator is folded
    // now, and the walk stops at A.
    for (auto it = s.items.rbegin(); it != s.items.rend() && (it->folded || isSeparatorItem(*it)); ++it)
        it->folded = true;
}

// The size a pop-up needs, and the item rectangles for it.
void layoutPopup(MenuState& s, int32_t& width, int32_t& height) {
    // Both loops below rely on the folded flags.
    foldEmptyItems(s);
    int32_t labels = 0, shortcuts = 0;
    bool arrows = false;
    height = 2 * kPopupBorder;
    for (const MenuEntry& e : s.items) {
        if (e.folded) continue;
        if (isSeparatorItem(e)) {
            height += kSeparatorHeight;
            continue;
        }
        labels = std::max(labels, labelWidth(e.text));
        std::string_view sc = shortcutOf(e.text);
        if (!sc.empty()) shortcuts = std::max(shortcuts, gpi::measureText(gpi::UiFont::normal, sc));
        if (e.submenu) arrows = true;
        height += itemHeight();
    }
    // Adds up the columns; the shortcut and arrow columns count only if some item needs them.
    // Labels of 80 and shortcuts of 40 without arrows give 4 + 18 + 80 + 64 + 10 = 176.
    width = 2 * kPopupBorder + kCheckWidth + labels + (shortcuts ? kShortcutGap + shortcuts : 0) +
            (arrows ? kArrowWidth : 0) + 10;
    width = std::max(width, 60);
    // Needs a second pass, because the rectangles depend on the final width and height. They are
    // stacked downwards from inside the upper border.
    int32_t top = height - kPopupBorder;
    for (MenuEntry& e : s.items) {
        // A folded item keeps its index but gets a rectangle of no height.
        int32_t ih = e.folded ? 0 : isSeparatorItem(e) ? kSeparatorHeight : itemHeight();
        e.rect = {kPopupBorder, top - ih, width - kPopupBorder, top};
        top -= ih;
    }
}

void drawCheck(gpi::PresSpace* ps, const Bounds& r) {
    int32_t cx = r.left + kCheckWidth / 2, cy = (r.bottom + r.top) / 2;
    gpi::Point tick[3] = {{cx - 4, cy}, {cx - 1, cy - 3}, {cx + 4, cy + 4}};
    // Draws the tick twice, the second time one pixel higher, to make its strokes thicker.
    for (int k = 0; k < 2; ++k) {
        gpi::drawLine(ps, {tick[0].x, tick[0].y + k}, {tick[1].x, tick[1].y + k});
        gpi::drawLine(ps, {tick[1].x, tick[1].y + k}, {tick[2].x, tick[2].y + k});
    }
}

void drawSubmenuArrow(gpi::PresSpace* ps, const Bounds& r) {
    int32_t x = r.right - kArrowWidth + 4, cy = (r.bottom + r.top) / 2;
    gpi::Point tri[3] = {{x, cy - 4}, {x, cy + 4}, {x + 4, cy}};
    gpi::fillPolygon(ps, tri, gpi::FillRule::winding);
}

// Disabled wins over highlighted: such an item gets the highlight background but keeps the
// disabled text colour.
gpi::Colour textColour(const MenuEntry& e, bool highlighted) {
    if (e.attribute & mia::disabled) return querySysColour(SysColour::disabledText);
    return querySysColour(highlighted ? SysColour::highlightText : SysColour::menuText);
}

void paintItem(gpi::PresSpace* ps, const MenuState& s, size_t i) {
    const MenuEntry& e = s.items[i];
    if (e.folded) return;
    bool hi = static_cast<int32_t>(i) == s.highlight;
    if (isSeparatorItem(e)) {
        int32_t y = (e.rect.bottom + e.rect.top) / 2;
        gpi::setColour(ps, querySysColour(SysColour::buttonDark));
        // Titles in a bar stand side by side, so the separator is an upright line there and a
        // level one in a pop-up.
        if (s.bar)
            gpi::drawLine(ps, {(e.rect.left + e.rect.right) / 2, e.rect.bottom + 3},
                          {(e.rect.left + e.rect.right) / 2, e.rect.top - 4});
        else
            gpi::drawLine(ps, {e.rect.left + 4, y}, {e.rect.right - 5, y});
        // Leaves before the highlight is drawn, so a separator never shows one.
        return;
    }
    if (hi) {
        gpi::setColour(ps, querySysColour(SysColour::highlightBackground));
        gpi::fillRect(ps, e.rect);
    }
    gpi::setColour(ps, textColour(e, hi));
    // A bar title shows only its label: no tick, shortcut or arrow.
    if (s.bar) {
        drawMnemonicText(ps, gpi::UiFont::normal, e.rect, labelOf(e.text), 1);
        return;
    }
    if (e.attribute & mia::checked) drawCheck(ps, e.rect);
    // The right edge stays clear of the arrow if there is one, and the shortcut below is placed
    // within the same box.
    Bounds label{e.rect.left + kCheckWidth, e.rect.bottom, e.rect.right - (e.submenu ? kArrowWidth : 4), e.rect.top};
    drawMnemonicText(ps, gpi::UiFont::normal, label, labelOf(e.text), 0);
    std::string_view sc = shortcutOf(e.text);
    if (!sc.empty()) {
        gpi::setFont(ps, gpi::UiFont::normal);
        gpi::drawTextInBox(ps, {label.left, label.bottom, label.right - 6, label.top}, sc, 2);
    }
    if (e.submenu) drawSubmenuArrow(ps, e.rect);
}

void paintMenu(Hwnd h) {
    MenuState* s = menuState(h);
    gpi::PresSpace* ps = beginPaint(h, nullptr);
    if (!ps) return;
    Bounds r = windowRect(h);
    gpi::setColour(ps, querySysColour(SysColour::menu));
    gpi::fillRect(ps, r);
    if (s) {
        // A change to a pop-up only marks its layout stale, so the rectangles are brought up to
        // date before any item is drawn.
        layoutMenu(h);
        for (size_t i = 0; i < s->items.size(); ++i) paintItem(ps, *s, i);
        gpi::setColour(ps, querySysColour(SysColour::buttonDark));
        if (s->bar)
            gpi::drawLine(ps, {r.left, r.bottom}, {r.right - 1, r.bottom});
        else
            gpi::drawRectFrame(ps, r, 1);
    }
    endPaint(ps);
}

// Global: counts the insertions and deletions of menu items in every menu,
// so that a menu's index of its submenus' items knows when it is stale.
uint64_t menuItemChanges = 1;

// A menu holds its items; a search may go down into submenus.
MenuEntry* searchIn(Hwnd menu, uint16_t id, bool deep, Hwnd* holder) {
    MenuState* s = menuState(menu);
    if (!s) return nullptr;
    // All of the menu's own items are tried before any submenu, so an id that occurs on both
    // levels is found in the upper one.
    for (MenuEntry& e : s->items)
        if (e.id == id) {
            // Callers need the window that really holds the item, to repaint it or change its
            // list. It is left untouched when nothing is found.
            if (holder) *holder = menu;
            // Points into the item vector, so it is good only until items are inserted into or
            // erased from that menu.
            return &e;
        }
    if (!deep) return nullptr;
    for (MenuEntry& e : s->items)
        if (e.submenu)
            if (MenuEntry* found = searchIn(e.submenu, id, true, holder)) return found;
    return nullptr;
}

// The places of the items in the order searchIn meets them: a menu's own
// items, then each submenu's in turn; the first of an id stays.
void indexItems(Hwnd menu, std::unordered_map<uint16_t, MenuState::Place>& index, int depth) {
    MenuState* s = menuState(menu);
    // The depth limit ends the recursion should menus be nested without end.
    if (!s || depth > 32) return;
    // try_emplace leaves an existing id alone, which gives the same answer as searchIn. A place is
    // a handle and a position, not a pointer, so it can be checked again when used.
    for (size_t i = 0; i < s->items.size(); ++i) index.try_emplace(s->items[i].id, MenuState::Place{menu, i});
    for (const MenuEntry& e : s->items)
        if (e.submenu) indexItems(e.submenu, index, depth + 1);
}

// Searches through the items that follow a change before the index is
// built again.
constexpr int kSearchesBeforeIndexing = 4;

// searchIn through the menu's index: a window's menu bar is searched for
// each of its commands whenever its menus are brought up to date, and
// going through every item each time made that quadratic. Where changes
// and searches take turns (the Window menus of every window rebuilt when a
// window comes or goes), building the index at each search would cost more
// than the search: the first searches after a change go through the items,
// and the index is built for the searches that keep coming.
MenuEntry* findInMenu(Hwnd menu, uint16_t id, bool deep, Hwnd* holder) {
    MenuState* s = menuState(menu);
    // A shallow search must not use the index, which also covers the submenus.
    if (!s || !deep) return searchIn(menu, id, deep, holder);
    // The counter starts at 1 and only grows, so an indexedAt of 0 always counts as stale.
    if (s->indexedAt != menuItemChanges) {
        // The first search after a change starts the count again; seenAt remembers which change it
        // belongs to.
        if (s->seenAt != menuItemChanges) {
            s->seenAt = menuItemChanges;
            s->staleSearches = 0;
        }
        // Searches one to four after a change walk the items; the fifth builds the index.
        if (++s->staleSearches <= kSearchesBeforeIndexing) return searchIn(menu, id, deep, holder);
        s->deepIndex.clear();
        indexItems(menu, s->deepIndex, 0);
        s->indexedAt = menuItemChanges;
    }
    const auto found = s->deepIndex.find(id);
    if (found == s->deepIndex.end()) return nullptr;
    MenuState* h = menuState(found->second.menu);
    // The place is used only if its window is still a menu and the same id still stands at that
    // position.
    if (h && found->second.at < h->items.size() && h->items[found->second.at].id == id) {
        if (holder) *holder = found->second.menu;
        return &h->items[found->second.at];
    }
    // A submenu went away with its window: search as without an index.
    s->indexedAt = 0;
    // indexedAt is now 0 while staleSearches is already past its limit, so the next deep search
    // builds the index at once.
    return searchIn(menu, id, deep, holder);
}

Hwnd createMenuWindow(Hwnd parent, Hwnd owner) {
    // Only a frame window gets a bar. With any other parent, or none, the menu is a hidden pop-up
    // without a parent window.
    bool bar = parent && windowClassName(parent) == kFrameClass;
    CreateParams p{.parent = bar ? parent : 0,
                   .owner = 0,
                   .className = kMenuClass,
                   .style = (bar ? ws::visible : 0) | ws::clipSiblings | ws::saveBits,
                   .cy = bar ? querySysValue(SysValue::menuBarHeight) : 0,
                   .id = static_cast<uint16_t>(bar ? fid::menu : 0)};
    Hwnd h = createWindow(p);
    if (!h) return 0;
    // The state exists by now, because menuWindowProc attaches it during msg::create.
    MenuState* s = menuState(h);
    s->bar = bar;
    s->owner = owner ? owner : parent;
    // Lets the frame lay itself out again with its new bar.
    if (bar) sendMessage(parent, msg::formatFrame, 0, 0);
    return h;
}

// Low byte first: the bytes 0x34, 0x12 give 0x1234. The caller must have checked that both lie
// inside the template.
uint16_t readWord(std::span<const uint8_t> t, size_t at) { return static_cast<uint16_t>(t[at] | t[at + 1] << 8); }

// Reads one menu's header and items at `at` into `menu`; false when the
// template runs out or is inconsistent.
bool readTemplate(Hwnd menu, std::span<const uint8_t> t, size_t& at, int depth) {
    // A header takes 10 bytes, and the depth limit keeps a template from recursing without bound.
    if (depth > 8 || at + 10 > t.size()) return false;
    uint16_t itemsOffset = readWord(t, at + 6), count = readWord(t, at + 8);
    // The offset counts from the start of the header, so anything below 10 would place the items
    // inside it.
    if (itemsOffset < 10) return false;
    at += itemsOffset;
    for (uint16_t i = 0; i < count; ++i) {
        // An item starts with three words: style, attribute and id.
        if (at + 6 > t.size()) return false;
        MenuItem item;
        item.style = readWord(t, at);
        item.attribute = readWord(t, at + 2);
        item.id = readWord(t, at + 4);
        at += 6;
        std::string text;
        // A separator has no text in the template, not even a terminator, so the next item follows
        // its three words directly.
        if (!(item.style & mis::separator)) {
            size_t end = at;
            while (end < t.size() && t[end]) ++end;
            // The text has to end with a zero byte before the template does.
            if (end >= t.size()) return false;
            text.assign(reinterpret_cast<const char*>(t.data() + at), end - at);
            at = end + 1;
        }
        item.text = text;
        if (item.style & mis::submenu) {
            // The submenu's own header follows the item's text. The recursive call moves `at` past
            // everything it reads, so the loop goes on with the next item of this level.
            Hwnd sub = createMenuWindow(0, menuState(menu)->owner);
            if (!sub || !readTemplate(sub, t, at, depth + 1)) {
                // No item holds this submenu yet, so nobody else would destroy it. Submenus
                // already inserted go with their menu.
                if (sub) destroyWindow(sub);
                return false;
            }
            item.submenu = sub;
        }
        // Fails when a nonzero id appears twice in one menu, which rejects the whole template.
        if (!insertMenuItem(menu, -1, item)) {
            if (item.submenu) destroyWindow(item.submenu);
            return false;
        }
    }
    return true;
}

void changedMenu(Hwnd menu) {
    MenuState* s = menuState(menu);
    if (!s) return;
    s->laidOut = false;
    invalidateRect(menu, nullptr, false);
    // A bar's rows, and with them the frame's client, follow at once.
    if (s->bar) layoutMenu(menu);
}

} // namespace

// The class check comes first, so that the state of a window of another class is never read as a
// MenuState.
MenuState* menuState(Hwnd h) { return windowClassName(h) == kMenuClass ? controlState<MenuState>(h) : nullptr; }

void layoutMenu(Hwnd h) {
    MenuState* s = menuState(h);
    if (!s || s->laidOut) return;
    // Set before any message is sent, so that calls arriving meanwhile return at once.
    s->laidOut = true;
    if (s->bar) {
        // An outer call is busy resizing this bar and lays it out again when it is done.
        if (s->relayout) return;
        int32_t needed = layoutBar(h, *s);
        Bounds b = windowBounds(h);
        if (needed == gpi::heightOf(b)) return;
        // The frame gives the bar the rows it needs.
        s->relayout = true;
        // Keeps the upper edge and lets the bar grow or shrink downwards. relayout makes the
        // msg::size handler ignore a size change caused here.
        setWindowPos(h, 0, b.left, b.top - needed, gpi::widthOf(b), needed, swp::move | swp::size | swp::noAdjust);
        sendMessage(parentOf(h), msg::formatFrame, 0, 0);
        // The messages just sent run other code, which may destroy the menu, so the state is
        // fetched again before it is used.
        if ((s = menuState(h))) {
            s->relayout = false;
            s->laidOut = true;
            // The frame may have given the bar another width, so the titles are placed once more.
            layoutBar(h, *s);
        }
        return;
    }
    int32_t w = 0, ht = 0;
    layoutPopup(*s, w, ht);
    Bounds b = windowBounds(h);
    if (w != gpi::widthOf(b) || ht != gpi::heightOf(b))
        setWindowPos(h, 0, b.left, b.top - ht, w, ht, swp::move | swp::size | swp::noAdjust);
}

// Returns a position in the item list, not an id, and -1 when no item is hit.
int32_t menuItemAt(Hwnd h, Point p) {
    MenuState* s = menuState(h);
    if (!s) return -1;
    layoutMenu(h);
    for (size_t i = 0; i < s->items.size(); ++i)
        if (gpi::containsPoint(s->items[i].rect, p)) return static_cast<int32_t>(i);
    return -1;
}

MsgResult menuWindowProc(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2) {
    switch (message) {
        case msg::create: attachState<MenuState>(h); return 0;
        case msg::destroy: {
            // Comes before the state is freed, while the handle still leads to the items.
            forgetMenuWindow(h);
            // Submenus are separate windows without a parent, so nothing but their item leads to
            // them; each in turn destroys its own.
            if (MenuState* s = controlState<MenuState>(h))
                for (MenuEntry& e : s->items)
                    if (e.submenu) destroyWindow(e.submenu);
            freeState<MenuState>(h);
            return 0;
        }
        case msg::size:
            // A new width can wrap a bar's titles differently. Pop-ups are skipped, since their
            // size follows from their items.
            if (MenuState* s = menuState(h); s && s->bar && !s->relayout) {
                s->laidOut = false;
                layoutMenu(h);
            }
            return 0;
        case msg::paint: paintMenu(h); return 0;
        case msg::eraseBackground: return 0;
        default: return trackMenuMessage(h, message, mp1, mp2);
    }
}

Hwnd createMenu(Hwnd parent, Hwnd owner) { return createMenuWindow(parent, owner); }

Hwnd createMenuFromTemplate(Hwnd parent, Hwnd owner, std::span<const uint8_t> menuTemplate) {
    Hwnd menu = createMenuWindow(parent, owner);
    if (!menu) return 0;
    size_t at = 0;
    if (!readTemplate(menu, menuTemplate, at, 0)) {
        // Takes the submenus read so far with it.
        destroyWindow(menu);
        // The frame was laid out with the new bar when it was created and has to take that room
        // back.
        if (parent) sendMessage(parent, msg::formatFrame, 0, 0);
        return 0;
    }
    return menu;
}

bool insertMenuItem(Hwnd menu, int32_t position, const MenuItem& item) {
    MenuState* s = menuState(menu);
    if (!s) return false;
    bool separator = item.style & mis::separator;
    // Ids must be unique only within one menu; separators and items with id 0 may repeat.
    if (!separator && item.id && findInMenu(menu, item.id, false, nullptr)) return false;
    if (item.submenu && !menuState(item.submenu)) return false;
    MenuEntry e;
    e.style = item.style;
    e.attribute = item.attribute;
    e.id = item.id;
    e.text = separator ? std::string() : std::string(item.text);
    e.submenu = item.submenu;
    // Keeps style and handle in agreement even if the caller left the style bit out.
    if (e.submenu) e.style |= mis::submenu;
    // The submenu takes over this menu's owner, whatever it was created with.
    if (e.submenu) menuState(e.submenu)->owner = s->owner;
    auto at =
        position < 0 || position > static_cast<int32_t>(s->items.size()) ? s->items.end() : s->items.begin() + position;
    s->items.insert(at, std::move(e));
    // Makes the index of every menu stale, since this menu may be a submenu of any of them.
    ++menuItemChanges;
    changedMenu(menu);
    return true;
}

bool deleteMenuItem(Hwnd menu, uint16_t id, bool includeSubmenus) {
    Hwnd holder = 0;
    if (!findInMenu(menu, id, includeSubmenus, &holder)) return false;
    MenuState* s = menuState(holder);
    // Always finds the entry, because holder is the menu in whose own list the search met the id.
    auto it = std::find_if(s->items.begin(), s->items.end(), [&](const MenuEntry& e) { return e.id == id; });
    Hwnd sub = it->submenu;
    int32_t index = static_cast<int32_t>(it - s->items.begin());
    // Keeps the highlight on the same item: with item 3 highlighted, deleting item 1 makes it 2.
    // Deleting the highlighted item leaves none.
    if (s->highlight == index)
        s->highlight = -1;
    else if (s->highlight > index)
        --s->highlight;
    // An open submenu is closed while its item is still in the list.
    if (sub && s->openSub == sub) closeSubmenus(holder);
    s->items.erase(it);
    ++menuItemChanges;
    // The handle was copied before the erase, and the window goes only once no item refers to it.
    if (sub) destroyWindow(sub);
    changedMenu(holder);
    return true;
}

bool setMenuItemAttr(Hwnd menu, uint16_t id, bool includeSubmenus, uint16_t mask, uint16_t value) {
    Hwnd holder = 0;
    MenuEntry* e = findInMenu(menu, id, includeSubmenus, &holder);
    if (!e) return false;
    // Changes only the bits in the mask: attribute 5 with mask 4 and value 0 becomes 1.
    uint16_t next = static_cast<uint16_t>((e->attribute & ~mask) | (value & mask));
    if (next != e->attribute) {
        e->attribute = next;
        // Attributes do not affect the layout, so a repaint is enough.
        invalidateRect(holder, nullptr, false);
    }
    return true;
}

uint16_t queryMenuItemAttr(Hwnd menu, uint16_t id, bool includeSubmenus, uint16_t mask) {
    MenuEntry* e = findInMenu(menu, id, includeSubmenus, nullptr);
    // A missing item gives 0 as well, so the result alone does not tell it from an item with none
    // of the bits set.
    return e ? static_cast<uint16_t>(e->attribute & mask) : 0;
}

bool setMenuItemText(Hwnd menu, uint16_t id, std::string_view text) {
    Hwnd holder = 0;
    MenuEntry* e = findInMenu(menu, id, true, &holder);
    if (!e) return false;
    e->text = std::string(text);
    // A new text can change the width of a pop-up, the rows of a bar or what is folded. The index
    // stays good, since no item changed its place.
    changedMenu(holder);
    return true;
}

std::string queryMenuItemText(Hwnd menu, uint16_t id) {
    MenuEntry* e = findInMenu(menu, id, true, nullptr);
    return e ? e->text : std::string();
}

bool isMenuItem(Hwnd menu, uint16_t id, bool includeSubmenus) {
    return findInMenu(menu, id, includeSubmenus, nullptr) != nullptr;
}

uint16_t queryMenuItemStyle(Hwnd menu, uint16_t id, bool includeSubmenus) {
    MenuEntry* e = findInMenu(menu, id, includeSubmenus, nullptr);
    return e ? e->style : 0;
}

Hwnd menuItemSubmenu(Hwnd menu, uint16_t id, bool includeSubmenus) {
    MenuEntry* e = findInMenu(menu, id, includeSubmenus, nullptr);
    return e ? e->submenu : 0;
}

// Includes separators and folded items, so it can exceed the number of items shown.
int32_t menuItemCount(Hwnd menu) {
    MenuState* s = menuState(menu);
    return s ? static_cast<int32_t>(s->items.size()) : 0;
}

int32_t menuItemIdAt(Hwnd menu, int32_t position) {
    MenuState* s = menuState(menu);
    // Ids are 16 bits wide and unsigned, so -1 cannot be mistaken for one.
    if (!s || position < 0 || position >= static_cast<int32_t>(s->items.size())) return -1;
    return s->items[static_cast<size_t>(position)].id;
}

bool menuItemRect(Hwnd menu, uint16_t id, bool includeSubmenus, Bounds* out) {
    Hwnd holder = 0;
    MenuEntry* e = findInMenu(menu, id, includeSubmenus, &holder);
    if (!e) return false;
    // The rectangle is valid only after layout, and it is in the coordinates of the menu that
    // holds the item, which may be a submenu.
    layoutMenu(holder);
    if (out) *out = e->rect;
    return true;
}

Hwnd menuHoldingItem(Hwnd menu, uint16_t id) {
    Hwnd holder = 0;
    return findInMenu(menu, id, true, &holder) ? holder : 0;
}

// The position of the item, not its id; -1 also for a handle that is no menu.
int32_t highlightedMenuItem(Hwnd menu) {
    MenuState* s = menuState(menu);
    return s ? s->highlight : -1;
}

} // namespace win
