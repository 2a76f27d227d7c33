// The help instance and its window: a frame whose client lays the page out
// as lines (titles, wrapped paragraphs, links), scrolls with the keys and
// follows a link that is clicked or chosen with Enter.
#include "platform/help/help.h"

#include <algorithm>

#include "platform/gpi/font.h"
#include "platform/gpi/ps.h"
#include "platform/help/helpfile.h"
#include "platform/os/module.h"
#include "platform/win/frame.h"
#include "platform/win/input.h"
#include "platform/win/menu.h"
#include "platform/win/paint.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"

namespace help {

namespace {

// Shows one help file per instance in a frame window whose client draws a list of prepared lines.
// Each request for a page goes through show, which makes the window if needed, records the page
// and has layoutPage rebuild the lines; painting, keys and clicks then work from that list. A link
// is a line with a nonzero target, and following one asks for another panel, so control comes back
// to show. The client window finds its instance through a pointer kept in its window data, so the
// window must be gone before the instance is deleted. Two globals hold the application's hook and
// the instance that answers menu help.
constexpr const char* kHelpClientClass = "#helpwindow";
constexpr int32_t kMargin = 10;
constexpr int32_t kWindowWidth = 520, kWindowHeight = 420;

// One row of the page as drawn. A target of 0 means plain text; that works as a marker because the
// file parser refuses panel ids below 1.
struct Line {
    std::string text;
    gpi::UiFont font = gpi::UiFont::normal;
    int32_t target = 0; // a link: the panel it leads to
};

} // namespace

// Allocated by createHelpInstance and freed by destroyHelpInstance. The client window and
// menuInstance may hold its address in between, so it must not be moved or copied elsewhere while
// in use.
struct HelpInstance {
    HelpFile file;
    std::string title;
    win::Hwnd frame = 0, client = 0;
    win::Hwnd activeWindow = 0, associated = 0;
    HelpPage page = HelpPage::none;
    int32_t panel = 0;
    // Rebuilt as a whole by layoutPage. The indexes top and selected refer to this list and are
    // reset together with it.
    std::vector<Line> lines;
    int32_t top = 0;       // first line shown
    int32_t selected = -1; // the link Enter follows
};

namespace {

// Global: the seam's one table, set by setHelpHookOps.
const HelpHookOps* hookOps = nullptr;
// Global: the one instance that answers help on menu items.
HelpInstance* menuInstance = nullptr;

// Normal-font height plus 2 pixels of spacing. Painting, paging and hit testing all use this one
// value, bold titles included, so a click lands on the row that was drawn.
int32_t lineHeight() { return gpi::fontMetrics(gpi::UiFont::normal).height + 2; }

// Words of a paragraph wrapped to the width.
void wrap(const std::string& text, int32_t width, std::vector<Line>& out) {
    // Greedy fill: each word is tried on the current line, and when the result is too wide the
    // line is pushed out and the word starts the next. A single word wider than the page is not
    // split; it gets a line of its own and runs past the width. Empty text adds no line.
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        std::string tried = line.empty() ? word : line + " " + word;
        if (!line.empty() && gpi::measureText(gpi::UiFont::normal, tried) > width) {
            out.push_back({line});
            line = word;
        } else {
            line = tried;
        }
        i = end + 1;
    }
    if (!line.empty()) out.push_back({line});
}

// Before the client exists the planned window width stands in: 520 - 2 * 10 = 500 pixels. The
// floor of 100 keeps wrapping sensible in a very narrow window.
int32_t textWidth(const HelpInstance& h) {
    int32_t w = h.client ? gpi::widthOf(win::windowRect(h.client)) : kWindowWidth;
    return std::max(100, w - 2 * kMargin);
}

std::string titleOf(const HelpInstance& h, int32_t panel) {
    const HelpPanel* p = findHelpPanel(h.file, panel);
    return p ? p->title : std::string();
}

// Turns the current page into lines and starts again at its top with its first link selected. A
// panel with two one-line paragraphs and one link gives title, blank, text, blank, text, blank,
// link: seven lines, with selected = 6.
void layoutPage(HelpInstance& h) {
    h.lines.clear();
    h.top = 0;
    h.selected = -1;
    int32_t width = textWidth(h);
    switch (h.page) {
        case HelpPage::panel: {
            // Not checked for null: page is set to panel only by displayHelpPanel after it found
            // the id, and the file does not change after loading.
            const HelpPanel* p = findHelpPanel(h.file, h.panel);
            h.lines.push_back({p->title, gpi::UiFont::bold});
            for (const std::string& para : p->paragraphs) {
                h.lines.push_back({""});
                wrap(para, width, h.lines);
            }
            if (!p->links.empty()) h.lines.push_back({""});
            for (int32_t link : p->links) h.lines.push_back({titleOf(h, link), gpi::UiFont::normal, link});
            break;
        }
        case HelpPage::contents:
            h.lines.push_back({"Contents", gpi::UiFont::bold});
            for (const HelpPanel& p : h.file.panels) h.lines.push_back({p.title, gpi::UiFont::normal, p.id});
            break;
        case HelpPage::index:
            h.lines.push_back({"Index", gpi::UiFont::bold});
            for (const HelpIndexEntry& e : h.file.index) h.lines.push_back({e.keyword, gpi::UiFont::normal, e.panel});
            break;
        case HelpPage::missing:
            h.lines.push_back({"No help", gpi::UiFont::bold});
            wrap("The help file has no panel " + std::to_string(h.panel) + ".", width, h.lines);
            break;
        case HelpPage::none: break;
    }
    // Enter works at once on a fresh page because the first link is preselected; a page without
    // links leaves selected at -1, which follow ignores.
    for (size_t i = 0; i < h.lines.size(); ++i)
        if (h.lines[i].target) {
            h.selected = static_cast<int32_t>(i);
            break;
        }
}

HelpInstance* instanceOf(win::Hwnd client) { return reinterpret_cast<HelpInstance*>(win::windowPtr(client, 0)); }

void paintPage(win::Hwnd hwnd, HelpInstance& h) {
    gpi::PresSpace* ps = win::beginPaint(hwnd, nullptr);
    if (!ps) return;
    win::Bounds r = win::windowRect(hwnd);
    gpi::setColour(ps, win::querySysColour(win::SysColour::windowBackground));
    gpi::fillRect(ps, r);
    int32_t lh = lineHeight();
    // Vertical coordinates grow upwards here, so rows start below the top margin and y decreases.
    int32_t y = r.top - kMargin;
    // Stops at the first row that would not fit completely, so no row is cut at the bottom edge.
    for (size_t i = static_cast<size_t>(h.top); i < h.lines.size() && y - lh >= r.bottom; ++i) {
        const Line& line = h.lines[i];
        win::Bounds box{kMargin, y - lh, r.right - kMargin, y};
        if (static_cast<int32_t>(i) == h.selected) {
            gpi::setColour(ps, win::querySysColour(win::SysColour::highlightBackground));
            gpi::fillRect(ps, box);
        }
        gpi::setColour(ps, line.target ? (static_cast<int32_t>(i) == h.selected
                                              ? win::querySysColour(win::SysColour::highlightText)
                                              : gpi::makeColour(0x1A, 0x4F, 0x9C))
                                       : win::querySysColour(win::SysColour::windowText));
        gpi::setFont(ps, line.font);
        gpi::drawTextInBox(ps, box, line.text, 0);
        y -= lh;
    }
    win::endPaint(ps);
}

int32_t visibleLines(win::Hwnd hwnd) {
    // At least 1, so that paging still moves in a window too low for a single row.
    return std::max(1, (gpi::heightOf(win::windowRect(hwnd)) - 2 * kMargin) / lineHeight());
}

void follow(HelpInstance& h, int32_t line) {
    // Clicks below the last line, plain text lines and a selection of -1 all end here without
    // effect.
    if (line < 0 || line >= static_cast<int32_t>(h.lines.size()) || !h.lines[static_cast<size_t>(line)].target) return;
    // The target is passed by value, which matters because showing the new panel clears h.lines,
    // the list it was read from.
    displayHelpPanel(&h, h.lines[static_cast<size_t>(line)].target);
}

void moveSelection(HelpInstance& h, int32_t step) {
    int32_t n = static_cast<int32_t>(h.lines.size());
    // Looks in the direction of step (1 or -1) for the next link, skipping text and blank lines.
    // Without one the selection stays where it is; it does not wrap round.
    for (int32_t i = h.selected + step; i >= 0 && i < n; i += step)
        if (h.lines[static_cast<size_t>(i)].target) {
            h.selected = i;
            break;
        }
}

win::MsgResult onKey(win::Hwnd hwnd, HelpInstance& h, win::MsgParam mp1, win::MsgParam mp2) {
    // The release of a key is swallowed, so that one press does not act twice.
    if (win::lowUShort(mp1) & win::kc::keyUp) return 1;
    if (!(win::lowUShort(mp1) & win::kc::virtualKey)) return 1;
    int32_t page = visibleLines(hwnd);
    // The largest first line that still fills the window: 30 lines with 12 visible give 18. A page
    // that fits whole gives 0.
    int32_t last = std::max(0, static_cast<int32_t>(h.lines.size()) - page);
    switch (win::highUShort(mp2)) {
        case win::vk::esc: win::showWindow(h.frame, false); return 1;
        case win::vk::enter:
        case win::vk::newline: follow(h, h.selected); return 1;
        case win::vk::up: moveSelection(h, -1); break;
        case win::vk::down: moveSelection(h, 1); break;
        case win::vk::pageUp: h.top = std::max(0, h.top - page); break;
        case win::vk::pageDown: h.top = std::min(last, h.top + page); break;
        case win::vk::home: h.top = 0; break;
        case win::vk::end: h.top = last; break;
        default: return 1;
    }
    if (h.selected >= 0 && h.selected < h.top) h.top = h.selected;
    if (h.selected >= h.top + page) h.top = h.selected - page + 1;
    win::invalidateRect(hwnd, nullptr, false);
    return 1;
}

win::MsgResult helpClientProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    HelpInstance* h = instanceOf(hwnd);
    switch (msg) {
        // The create parameter is the instance that ensureWindow passes as client data. Until it
        // is stored here instanceOf has nothing to return, which is why the other cases test h.
        case win::msg::create: win::setWindowPtr(hwnd, 0, mp1); return 0;
        case win::msg::paint:
            if (h)
                paintPage(hwnd, *h);
            else
                win::defWindowProc(hwnd, msg, mp1, mp2);
            return 0;
        // Nothing to do, since paintPage fills the whole client before it draws text.
        case win::msg::eraseBackground: return 0;
        case win::msg::size:
            // A new width means new line breaks, so the page is laid out again, which also returns
            // it to its top and first link. While no page has been chosen there is nothing to lay
            // out.
            if (h && h->page != HelpPage::none) {
                layoutPage(*h);
                win::invalidateRect(hwnd, nullptr, false);
            }
            return 0;
        case win::msg::character: return h ? onKey(hwnd, *h, mp1, mp2) : 0;
        case win::msg::button1Down: {
            if (!h) return 1;
            win::setFocus(hwnd);
            int32_t y = win::highShort(mp1);
            // The mouse y counts from the bottom edge, so it is turned into a distance from the
            // first row. With height 420, line height 16 and y = 380: (420 - 10 - 380) / 16 = 1,
            // the second row shown.
            int32_t row = (gpi::heightOf(win::windowRect(hwnd)) - kMargin - y) / lineHeight();
            follow(*h, h->top + row);
            return 1;
        }
        // Closing only hides the frame; the instance keeps it, and the next show brings it back.
        case win::msg::close:
            if (h) win::showWindow(h->frame, false);
            return 0;
        default: return win::defWindowProc(hwnd, msg, mp1, mp2);
    }
}

bool ensureWindow(HelpInstance& h) {
    // The handle alone is not enough: the frame may have been destroyed since, and then a new one
    // is made.
    if (h.frame && win::isWindow(h.frame)) return true;
    // The class is registered once and shared by the windows of all instances.
    if (!win::classProc(kHelpClientClass) && !win::registerClass(kHelpClientClass, helpClientProc, 0, 1)) return false;
    // Keeps the window 20 pixels off the right edge: an 800 by 600 screen gives x = 260 and y =
    // 140. Smaller screens are clamped to 0.
    int32_t sw = win::querySysValue(win::SysValue::screenWidth), sh = win::querySysValue(win::SysValue::screenHeight);
    h.frame =
        win::createFrame({.style = 0,
                          .flags = win::fcf::titleBar | win::fcf::sysMenu | win::fcf::sizeBorder | win::fcf::minMax,
                          .title = h.title,
                          .clientClass = kHelpClientClass,
                          .clientData = &h,
                          .x = std::max(0, sw - kWindowWidth - 20),
                          .y = std::max(0, sh - kWindowHeight - 40),
                          .cx = kWindowWidth,
                          .cy = kWindowHeight},
                         &h.client);
    return h.frame != 0;
}

void show(HelpInstance& h, HelpPage page, int32_t panel) {
    // The window comes first because layoutPage wraps to the client's real width. If it cannot be
    // made, the page state stays as it was.
    if (!ensureWindow(h)) return;
    h.page = page;
    h.panel = panel;
    layoutPage(h);
    std::string caption = h.title;
    if (page == HelpPage::panel) caption += " - " + titleOf(h, panel);
    win::setWindowText(h.frame, caption);
    win::invalidateRect(h.client, nullptr, false);
    // The zeros are no position or size: no move or size flag is given, so the user's placement is
    // kept.
    win::setWindowPos(h.frame, win::kHwndTop, 0, 0, 0, 0, win::swp::show | win::swp::zorder | win::swp::activate);
    win::setFocus(h.client);
}

// Help on a menu item: the application's hook first, else the contents.
bool helpOnMenuItem(win::Hwnd owner, uint16_t itemId) {
    if (!menuInstance) return false;
    if (hookOps && hookOps->helpRequested && hookOps->helpRequested(hlpm::menu, win::windowId(owner), itemId))
        return true;
    displayHelpContents(menuInstance);
    return true;
}

constexpr win::MenuHelpOps kMenuHelpOps = {.helpOnMenuItem = helpOnMenuItem};

std::string resolveLibrary(std::string_view library) {
    std::string name(library);
    // Any slash marks a path, which is used as given. A bare name also stays as it is when the
    // program's directory is unknown.
    if (name.find('/') != std::string::npos) return name;
    std::string dir = os::getExecutableDir();
    return dir.empty() ? name : dir + "/" + name;
}

} // namespace

// Only the pointer is kept, so the table must outlive its use; null removes the hook.
void setHelpHookOps(const HelpHookOps* ops) { hookOps = ops; }

HelpInstance* createHelpInstance(std::string_view title, std::string_view library) {
    auto* h = new HelpInstance;
    if (!readHelpFile(resolveLibrary(library), h->file, nullptr)) {
        delete h;
        return nullptr;
    }
    h->title = std::string(title);
    // The first instance takes over menu help; ones created while it lives leave it in place.
    if (!menuInstance) {
        menuInstance = h;
        win::setMenuHelpOps(&kMenuHelpOps);
    }
    return h;
}

void destroyHelpInstance(HelpInstance* h) {
    if (!h) return;
    // Menu help is unhooked before anything is torn down, so no request can reach the instance
    // while it goes away.
    if (menuInstance == h) {
        menuInstance = nullptr;
        win::setMenuHelpOps(nullptr);
    }
    // Must precede the delete, because the client window still holds the instance's address.
    if (h->frame && win::isWindow(h->frame)) win::destroyWindow(h->frame);
    delete h;
}

bool displayHelpPanel(HelpInstance* h, int32_t panel) {
    if (!h) return false;
    // The result tells whether the panel exists, not whether a window could be shown. An unknown
    // id still opens the window, on the missing page.
    bool known = findHelpPanel(h->file, panel) != nullptr;
    show(*h, known ? HelpPage::panel : HelpPage::missing, panel);
    return known;
}

void displayHelpContents(HelpInstance* h) {
    if (h) show(*h, HelpPage::contents, 0);
}

void displayHelpIndex(HelpInstance* h) {
    if (h) show(*h, HelpPage::index, 0);
}

void setHelpActiveWindow(HelpInstance* h, win::Hwnd active) {
    if (h) h->activeWindow = active;
}

void associateHelpInstance(HelpInstance* h, win::Hwnd frame) {
    if (h) h->associated = frame;
}

win::Hwnd associatedFrame(HelpInstance* h) { return h ? h->associated : 0; }

HelpView queryHelpView(const HelpInstance* h) {
    if (!h) return {};
    bool shown = h->frame && win::isWindowVisible(h->frame);
    return {h->page, h->panel, shown, h->frame, h->activeWindow};
}

// Gives the whole laid-out page, with blank spacer lines and lines scrolled out of view.
std::vector<std::string> helpWindowLines(const HelpInstance* h) {
    std::vector<std::string> out;
    if (h)
        for (const Line& l : h->lines) out.push_back(l.text);
    return out;
}

} // namespace help
