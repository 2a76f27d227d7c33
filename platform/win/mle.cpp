// The multi-line edit: a text of lines ended by CR LF (or a bare LF), shown
// with word wrap, read-only or editable, with an optional vertical scroll bar.
#include <algorithm>
#include <vector>

#include "platform/win/control_common.h"
#include "platform/win/frame.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/scrollbar.h"
#include "platform/win/sysvalues.h"
#include "platform/win/editcontrol.h"

namespace win {

namespace {

// The text itself stays the window text; it is read and split into display lines afresh for
// painting, keys, clicks and scrolling, while the state kept between messages holds the selection,
// the limit and the scroll position. mleProc attaches and frees that state and hands the other
// messages to onMleMessage. Cursor keys, clicks and edits all end in setMleSelection, which
// scrolls the cursor into view and asks for a repaint. Positions are character indices into the
// text with line breaks counted, and y grows upwards, so the first shown line lies at the top
// bound.
struct Line {
    // Pieces of one wrapped line touch, the end of one being the start of the next; across a real
    // line break the gap is 1 or 2 characters.
    int32_t start, end; // characters of the line, its line break excluded
};

// Attached at msg::create and freed at msg::destroy.
struct MleState {
    EditText e{.limit = 65535};
    // Index of the display line at the top of the area, counted after wrapping, so the same number
    // can mean other text once the width changes.
    int32_t firstLine = 0;
    // A child window made when the creation style has mls::vScroll; 0 means there is no bar.
    Hwnd scrollBar = 0;
};

constexpr int32_t kInset = 3;

bool readMleOnly(Hwnd h) { return windowStyle(h) & mls::readOnly; }

// The part of the window that holds text. It depends on the scroll bar's width, and layoutLines
// wraps to its width, so painting, hit testing and wrapping must all take the area from here to
// agree on where a character is.
Bounds textArea(Hwnd h, const MleState& s) {
    Bounds r = windowRect(h);
    int32_t right = r.right - kInset - (s.scrollBar ? querySysValue(SysValue::vertScrollWidth) : 0);
    return {r.left + kInset, r.bottom + kInset, right, r.top - kInset};
}

// Splits the text into display lines: at line breaks and, with word wrap, at
// blanks where a line gets wider than the text area.
std::vector<Line> layoutLines(Hwnd h, const MleState& s, const std::string& text) {
    // The result holds at least one line: an empty text gives {0, 0}, and a text ending in a line
    // break gets an empty last line for the cursor to stand on. lineOf and its callers index the
    // list relying on this.
    std::vector<Line> lines;
    gpi::UiFont font = controlFont(h);
    int32_t width = gpi::widthOf(textArea(h, s));
    bool wrap = windowStyle(h) & mls::wordWrap;
    int32_t n = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (true) {
        // A CR counts as part of a break just when an LF follows it; a lone CR stays an ordinary
        // character of the line.
        int32_t end = start;
        while (end < n && text[end] != '\n' && !(text[end] == '\r' && end + 1 < n && text[end + 1] == '\n')) ++end;
        // Wrap [start, end) into pieces.
        int32_t from = start;
        // A width of 0 or less, as in a window not sized yet, turns wrapping off.
        while (wrap && width > 0 && from < end &&
               gpi::measureText(font, std::string_view(text).substr(from, end - from)) > width) {
            // Starting one character in makes each piece at least one character long, so the loop
            // advances even when a single character is wider than the area.
            int32_t fit = from + 1;
            while (fit < end && gpi::measureText(font, std::string_view(text).substr(from, fit - from + 1)) <= width)
                ++fit;
            int32_t cut = fit;
            // Looks back for the last blank that fits and cuts after it, so the blank stays on the
            // upper line. With room for 8 characters, "hello world" gives fit 8 and cut 6: pieces
            // [0, 6) and [6, 11). Without a blank the cut stays at fit, inside the word.
            for (int32_t i = fit; i > from; --i)
                if (text[i - 1] == ' ') {
                    cut = i;
                    break;
                }
            lines.push_back({from, cut});
            from = cut;
        }
        lines.push_back({from, end});
        if (end >= n) break;
        // Steps over the break: 2 characters for CR LF, 1 for a bare LF.
        start = end + (text[end] == '\r' ? 2 : 1);
    }
    return lines;
}

// The last line that starts at or before the position. A position where a line was wrapped
// therefore belongs to the lower line, at its start. The list must not be empty, or the result
// would be -1.
int32_t lineOf(const std::vector<Line>& lines, int32_t pos) {
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (pos < lines[i + 1].start) return static_cast<int32_t>(i);
    return static_cast<int32_t>(lines.size()) - 1;
}

// Whole lines that fit, but at least 1, so that paging and the scroll limits still work in a
// window lower than one line.
int32_t visibleLines(Hwnd h, const MleState& s) {
    return std::max(1, gpi::heightOf(textArea(h, s)) / std::max(1, gpi::fontMetrics(controlFont(h)).height));
}

void updateMleScrollBar(Hwnd h, MleState& s, int32_t lineCount) {
    if (!s.scrollBar) return;
    int32_t visible = visibleLines(h, s);
    // The highest first line that still fills the window: 30 lines with 10 visible scroll from 0
    // to 20. A text that fits gives 0.
    int32_t last = std::max(0, lineCount - visible);
    sendMessage(s.scrollBar, sbm::setScrollBar, s.firstLine, makeParam(0, last));
    sendMessage(s.scrollBar, sbm::setThumbSize, makeParam(visible, lineCount), 0);
}

void scrollToCursorMle(Hwnd h, MleState& s) {
    std::string text = windowText(h);
    std::vector<Line> lines = layoutLines(h, s, text);
    int32_t line = lineOf(lines, s.e.cursor), visible = visibleLines(h, s);
    if (line < s.firstLine) s.firstLine = line;
    if (line >= s.firstLine + visible) s.firstLine = line - visible + 1;
    s.firstLine = std::clamp(s.firstLine, 0, std::max(0, static_cast<int32_t>(lines.size()) - 1));
    updateMleScrollBar(h, s, static_cast<int32_t>(lines.size()));
    invalidateRect(h, nullptr, false);
}

// Both ends are clamped to the text, so mlm::setSel may pass a position past the end to mean the
// end. Anchor and cursor may come in either order; painting takes the sorted ends.
void setMleSelection(Hwnd h, MleState& s, int32_t anchor, int32_t cursor) {
    int32_t n = static_cast<int32_t>(windowText(h).size());
    s.e.anchor = std::clamp(anchor, 0, n);
    s.e.cursor = std::clamp(cursor, 0, n);
    scrollToCursorMle(h, s);
}

void replaceMleSelection(Hwnd h, MleState& s, std::string_view insert) {
    std::string text = windowText(h);
    // An insertion that doesn't fit is refused as a whole: the text and selection stay as they are
    // and the owner is told with mln::overflow.
    if (roomForInsert(s.e, text) < static_cast<int32_t>(insert.size())) {
        notifyOwner(h, mln::overflow, 0);
        return;
    }
    int32_t at = storeReplacement(h, s.e, text, insert);
    // Leaves no selection, with the cursor at the position storeReplacement returned.
    setMleSelection(h, s, at, at);
}

// The width of a line break before `pos` (backwards) or at it (forwards).
int32_t breakBefore(const std::string& t, int32_t pos) {
    if (pos >= 2 && t[pos - 2] == '\r' && t[pos - 1] == '\n') return 2;
    return 1;
}
int32_t breakAt(const std::string& t, int32_t pos) {
    if (pos + 1 < static_cast<int32_t>(t.size()) && t[pos] == '\r' && t[pos + 1] == '\n') return 2;
    return 1;
}

// The column counts characters from the line's start, not pixels. It is taken from the cursor anew
// on each move: from column 8 to a line of 3 characters the cursor lands at column 3 and goes on
// from there. Above the first line or below the last, the clamp keeps the cursor's own line.
int32_t columnMove(Hwnd h, const MleState& s, const std::vector<Line>& lines, int32_t line, int32_t toLine) {
    toLine = std::clamp(toLine, 0, static_cast<int32_t>(lines.size()) - 1);
    int32_t column = s.e.cursor - lines[line].start;
    (void)h;
    return std::min(lines[toLine].start + column, lines[toLine].end);
}

MsgResult onMleKey(Hwnd h, MleState& s, MsgParam mp1, MsgParam mp2) {
    uint16_t key = virtualKeyOf(mp1, mp2);
    // Key releases are answered as handled when they carry a key or character, so they don't
    // travel on to the owner.
    if (!isKeyDown(mp1)) return key || characterOf(mp1, mp2) ? 1 : 0;
    bool shift = lowUShort(mp1) & kc::shift;
    std::string text = windowText(h);
    int32_t n = static_cast<int32_t>(text.size());
    std::vector<Line> lines = layoutLines(h, s, text);
    int32_t line = lineOf(lines, s.e.cursor);
    // With Shift the anchor stays and the selection stretches to the new cursor; without it both
    // ends meet there.
    auto move = [&](int32_t to) {
        setMleSelection(h, s, shift ? s.e.anchor : to, to);
        return 1;
    };
    switch (key) {
        case vk::left: return move(s.e.cursor > 0 ? s.e.cursor - breakBefore(text, s.e.cursor) : 0);
        case vk::right: return move(s.e.cursor < n ? s.e.cursor + breakAt(text, s.e.cursor) : n);
        case vk::up: return move(columnMove(h, s, lines, line, line - 1));
        case vk::down: return move(columnMove(h, s, lines, line, line + 1));
        case vk::home: return move(lines[line].start);
        case vk::end: return move(lines[line].end);
        case vk::tab:
        case vk::backtab:
            if (windowStyle(h) & mls::ignoreTab || key == vk::backtab)
                return defWindowProc(h, msg::character, mp1, mp2);
            // A read-only text swallows the tab without a change, while Enter below is passed on
            // in that case.
            if (!readMleOnly(h)) replaceMleSelection(h, s, "\t");
            return 1;
        case vk::newline:
        case vk::enter:
            if (readMleOnly(h)) return defWindowProc(h, msg::character, mp1, mp2);
            replaceMleSelection(h, s, "\r\n");
            return 1;
        default: break;
    }
    // A line break is removed whole.
    int32_t backTo = s.e.cursor > 0 ? s.e.cursor - breakBefore(text, s.e.cursor) : s.e.cursor;
    int32_t deleteTo = s.e.cursor < n ? s.e.cursor + breakAt(text, s.e.cursor) : s.e.cursor;
    auto replace = [&](std::string_view insert) { replaceMleSelection(h, s, insert); };
    if (editByKey(s.e, mp1, mp2, backTo, deleteTo, readMleOnly(h), replace)) return 1;
    return defWindowProc(h, msg::character, mp1, mp2);
}

void paintMle(Hwnd h, const MleState& s) {
    gpi::PresSpace* ps = beginPaint(h, nullptr);
    Bounds r = windowRect(h);
    bool enabled = isWindowEnabled(h);
    // The whole window is filled here, because mleProc declines msg::eraseBackground.
    gpi::Colour back = querySysColour(enabled ? SysColour::windowBackground : SysColour::dialogBackground);
    gpi::setColour(ps, back);
    gpi::fillRect(ps, r);
    if (windowStyle(h) & mls::border) {
        gpi::setColour(ps, querySysColour(SysColour::buttonDark));
        gpi::drawRectFrame(ps, r, 1);
    }
    std::string text = windowText(h);
    std::vector<Line> lines = layoutLines(h, s, text);
    gpi::UiFont font = controlFont(h);
    gpi::setFont(ps, font);
    gpi::FontMetrics m = gpi::fontMetrics(font);
    Bounds area = textArea(h, s);
    gpi::Region saved = gpi::presSpaceClip(ps);
    // Long unwrapped lines and a partly visible last line are drawn too and cut off here, which
    // keeps them off the border and the scroll bar.
    gpi::intersectClip(ps, area);
    bool focused = queryFocus() == h;
    int32_t from = selectionStart(s.e), to = selectionEnd(s.e);
    int32_t top = area.top;
    for (size_t i = static_cast<size_t>(s.firstLine); i < lines.size() && top > area.bottom; ++i) {
        const Line& l = lines[i];
        int32_t base = top - m.ascent;
        std::string_view shown = std::string_view(text).substr(l.start, l.end - l.start);
        gpi::setColour(ps, querySysColour(enabled ? SysColour::windowText : SysColour::disabledText));
        gpi::drawText(ps, {area.left, base}, shown);
        // The part of the selection on this line; a is not below b when there is none. The
        // selected text is then drawn a second time over its highlight, starting at the width of
        // the text before it.
        int32_t a = std::max(from, l.start), b = std::min(to, l.end);
        if (focused && a < b) {
            int32_t x0 = area.left + gpi::measureText(font, std::string_view(text).substr(l.start, a - l.start));
            int32_t x1 = area.left + gpi::measureText(font, std::string_view(text).substr(l.start, b - l.start));
            gpi::setColour(ps, querySysColour(SysColour::highlightBackground));
            gpi::fillRect(ps, {x0, top - m.height, x1, top});
            gpi::setColour(ps, querySysColour(SysColour::highlightText));
            gpi::drawText(ps, {x0, base}, std::string_view(text).substr(a, b - a));
        }
        // lineOf picks one line for the cursor, so at a wrap it shows at the start of the lower
        // line and not twice.
        if (focused && !readMleOnly(h) && static_cast<int32_t>(i) == lineOf(lines, s.e.cursor)) {
            int32_t cx =
                area.left + gpi::measureText(font, std::string_view(text).substr(l.start, s.e.cursor - l.start));
            gpi::setColour(ps, querySysColour(SysColour::windowText));
            gpi::drawLine(ps, {cx, top - m.height + 1}, {cx, top - 1});
        }
        top -= m.height;
    }
    gpi::setClip(ps, saved);
    endPaint(ps);
}

void placeMleScrollBar(Hwnd h, const MleState& s) {
    if (!s.scrollBar) return;
    Bounds r = windowRect(h);
    int32_t w = querySysValue(SysValue::vertScrollWidth);
    // One pixel inside the window edges, leaving the border free: in a 200 by 100 window a bar 16
    // wide goes to x 183, y 1 and is 98 high.
    setWindowPos(s.scrollBar, 0, r.right - w - 1, 1, w, std::max(0, r.top - 2), swp::move | swp::size);
}

int32_t positionAtMle(Hwnd h, const MleState& s, Point p) {
    std::string text = windowText(h);
    std::vector<Line> lines = layoutLines(h, s, text);
    Bounds area = textArea(h, s);
    int32_t height = std::max(1, gpi::fontMetrics(controlFont(h)).height);
    // Distance below the top divided by the line height: with the top at 97 and height 16, y 60
    // gives 37 / 16 = 2, the third shown line. Clicks above or below the text are clamped to an
    // existing line.
    int32_t line = std::clamp(s.firstLine + (area.top - p.y) / height, 0, static_cast<int32_t>(lines.size()) - 1);
    const Line& l = lines[line];
    // Finds the first character whose right edge lies beyond the pointer and returns the position
    // before it; right of the text the line's end is returned.
    for (int32_t i = l.start; i < l.end; ++i)
        if (area.left + gpi::measureText(controlFont(h), std::string_view(text).substr(l.start, i - l.start + 1)) > p.x)
            return i;
    return l.end;
}

MsgResult onMleMessage(Hwnd h, MleState& s, uint32_t message, MsgParam mp1, MsgParam mp2) {
    switch (message) {
        case msg::paint: paintMle(h, s); return 0;
        case msg::size:
            // The new width changes the wrapping, so the cursor may now be on another line and has
            // to be brought into view again.
            placeMleScrollBar(h, s);
            scrollToCursorMle(h, s);
            return 0;
        case msg::textChanged:
            // A text set from outside makes the old positions meaningless, so cursor and scrolling
            // start over. During an edit of the control's own they are kept, since
            // replaceMleSelection sets them afterwards.
            if (!s.e.editing) {
                s.e.anchor = s.e.cursor = 0;
                s.firstLine = 0;
                scrollToCursorMle(h, s);
            }
            invalidateRect(h, nullptr, false);
            notifyOwner(h, mln::change, 0);
            return 0;
        case msg::enable:
        // The colours depend on the enabled state, and the cursor and highlight on the focus.
        case msg::setFocus: invalidateRect(h, nullptr, false); return 0;
        case msg::button1Down:
            setFocus(h);
            setMleSelection(h, s, positionAtMle(h, s, {lowShort(mp1), highShort(mp1)}),
                            positionAtMle(h, s, {lowShort(mp1), highShort(mp1)}));
            return 1;
        // Scrolling leaves the cursor where it is, possibly out of view; the next cursor key or
        // edit scrolls back to it.
        case msg::vScroll: {
            int32_t count = static_cast<int32_t>(layoutLines(h, s, windowText(h)).size());
            int32_t last = std::max(0, count - visibleLines(h, s));
            s.firstLine = std::clamp(scrolledTop(s.firstLine, mp2, visibleLines(h, s)), 0, last);
            updateMleScrollBar(h, s, count);
            invalidateRect(h, nullptr, false);
            return 0;
        }
        case msg::character: return onMleKey(h, s, mp1, mp2);
        // A negative limit becomes 0. Text already longer than the new limit is not cut here.
        case mlm::setTextLimit: s.e.limit = static_cast<int32_t>(std::max<MsgParam>(0, mp1)); return 1;
        case mlm::queryTextLimit: return s.e.limit;
        case mlm::setReadOnly:
            setWindowStyle(h, mp1 ? mls::readOnly : 0, mls::readOnly);
            invalidateRect(h, nullptr, false);
            return 1;
        case mlm::queryReadOnly: return readMleOnly(h);
        case mlm::queryFormatTextLength: {
            std::string text = windowText(h);
            int32_t n = 0;
            // Counts the text as if its breaks were CR LF: a bare LF counts 2. For "a", LF, "b",
            // CR LF, "c" the stored size is 6 and the answer 7.
            for (size_t i = 0; i < text.size(); ++i) n += (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ? 2 : 1;
            return n;
        }
        case mlm::setSel: setMleSelection(h, s, static_cast<int32_t>(mp1), static_cast<int32_t>(mp2)); return 1;
        case mlm::querySel: return selectionParam(s.e);
        // Counts display lines after wrapping, so the number can change with the window's width.
        case mlm::queryLineCount: return static_cast<MsgResult>(layoutLines(h, s, windowText(h)).size());
        case mlm::queryFirstLine: return s.firstLine;
        default: return defWindowProc(h, message, mp1, mp2);
    }
}

} // namespace

MsgResult mleProc(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2) {
    MsgResult r = 0;
    if (handleFontMessage(h, message, mp1, r)) return r;
    if (message == msg::create) {
        auto* s = attachState<MleState>(h);
        // The bar is owned by this window, so its msg::vScroll arrives here. It gets no place yet;
        // msg::size gives it one.
        if (reinterpret_cast<const CreateParams*>(mp2)->style & mls::vScroll)
            s->scrollBar = createWindow(
                {.parent = h, .owner = h, .className = kScrollBarClass, .style = ws::visible | sbs::vert, .id = 1});
        return 0;
    }
    if (message == msg::destroy) {
        freeState<MleState>(h);
        forgetControlFont(h);
        return 0;
    }
    // Zero keeps beginPaint from filling with the window colour first, which paintMle would paint
    // over at once.
    if (message == msg::eraseBackground) return 0;
    auto* s = controlState<MleState>(h);
    // Without state, before creation or after destruction, messages get the default treatment.
    return s ? onMleMessage(h, *s, message, mp1, mp2) : defWindowProc(h, message, mp1, mp2);
}

} // namespace win
