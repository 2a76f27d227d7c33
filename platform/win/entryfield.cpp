// The entry field: one line of editable text with a text limit, a selection
// and a cursor; it tells its owner of every change (en::change).
#include <algorithm>

#include "platform/win/control_common.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/sysvalues.h"
#include "platform/win/editcontrol.h"

namespace win {

namespace {

// Runs a one-line edit control from its window messages: keys and mouse moves become a new
// selection or a replacement of the selected text, and painting draws the result. Edits go through
// replaceSelection, which stores the text and then moves the cursor, while setSelection clamps
// positions, scrolls and asks for a repaint. The state record lives from msg::create to
// msg::destroy. Storing text comes back as msg::textChanged, where the editing flag separates the
// control's own edits from text set from outside.
struct EntryState {
    EditText e{.limit = 32};
    int32_t scroll = 0; // first visible character
    bool changed = false;
    bool selecting = false;
    // A click that gave the field the focus selected the whole text; a drag
    // from it selects from where the button went down.
    bool selectedByClick = false;
    int32_t downAt = 0;
};

constexpr int32_t kTextInset = 3;

bool readOnly(Hwnd h) { return windowStyle(h) & es::readOnly; }

int32_t textLength(Hwnd h) { return static_cast<int32_t>(windowText(h).size()); }

// Bounds run left, bottom, right, top with y growing upwards, hence + 1 at the bottom and - 1 at
// the top.
Bounds textBox(Hwnd h) {
    Bounds r = windowRect(h);
    return {r.left + kTextInset, r.bottom + 1, r.right - kTextInset, r.top - 1};
}

// Keeps the cursor in the visible part of the field.
void scrollToCursor(Hwnd h, EntryState& s) {
    std::string text = windowText(h);
    gpi::UiFont font = controlFont(h);
    int32_t width = gpi::widthOf(textBox(h));
    s.scroll = std::clamp(s.scroll, 0, static_cast<int32_t>(text.size()));
    if (s.e.cursor < s.scroll) s.scroll = s.e.cursor;
    // Drops characters on the left one at a time until the text from the scroll position to the
    // cursor fits. The 2 units held back leave room for the cursor line behind the last character.
    while (s.scroll < s.e.cursor &&
           gpi::measureText(font, std::string_view(text).substr(s.scroll, s.e.cursor - s.scroll)) > width - 2)
        ++s.scroll;
}

// Clamps against the text stored now, so after an edit it must run after the new text is stored.
void setSelection(Hwnd h, EntryState& s, int32_t anchor, int32_t cursor) {
    int32_t n = textLength(h);
    s.e.anchor = std::clamp(anchor, 0, n);
    s.e.cursor = std::clamp(cursor, 0, n);
    scrollToCursor(h, s);
    invalidateRect(h, nullptr, false);
}

// Replaces the selection with `insert`, within the text limit.
void replaceSelection(Hwnd h, EntryState& s, std::string_view insert) {
    std::string text = windowText(h);
    int32_t room = roomForInsert(s.e, text);
    if (room < static_cast<int32_t>(insert.size())) {
        // The owner hears of the overflow, and the part that fits still goes in: with room for 3,
        // "hello" is cut to "hel".
        notifyOwner(h, en::overflow, 0);
        insert = insert.substr(0, static_cast<size_t>(std::max(0, room)));
    }
    // Backspace at the start or Delete at the end arrives here with nothing selected, and returns
    // without a change notice.
    if (insert.empty() && s.e.anchor == s.e.cursor) return;
    int32_t at = storeReplacement(h, s.e, text, insert);
    // The selection collapses behind the insert; until this call the old selection stands against
    // the new text.
    setSelection(h, s, at, at);
}

// Finds the character boundary nearest to x by comparing with the middle of each visible
// character. With the box at 3, no scrolling and characters 8 wide, the first middle is 3 + 8 - 4
// = 7: x = 6 gives position 0, x = 7 to 14 gives 1. Behind the last middle it is the end of the
// text.
int32_t positionAt(Hwnd h, const EntryState& s, int32_t x) {
    std::string text = windowText(h);
    gpi::UiFont font = controlFont(h);
    int32_t left = textBox(h).left;
    for (int32_t i = s.scroll; i < static_cast<int32_t>(text.size()); ++i) {
        int32_t w = gpi::measureText(font, std::string_view(text).substr(s.scroll, i - s.scroll + 1));
        int32_t half = gpi::measureText(font, std::string_view(text).substr(i, 1)) / 2;
        if (left + w - half > x) return i;
    }
    return static_cast<int32_t>(text.size());
}

// Tries cursor keys first, then Ctrl+A, then the shared editing keys; what is left goes to
// defWindowProc. A result of 1 means the key was used.
MsgResult onKey(Hwnd h, EntryState& s, MsgParam mp1, MsgParam mp2) {
    uint16_t key = virtualKeyOf(mp1, mp2);
    bool shift = lowUShort(mp1) & kc::shift;
    if (!isKeyDown(mp1)) return key || characterOf(mp1, mp2) ? 1 : 0;
    int32_t n = textLength(h);
    auto move = [&](int32_t to) {
        // With Shift the anchor stays and the selection grows or shrinks; without it both ends
        // meet at the new position.
        setSelection(h, s, shift ? s.e.anchor : to, to);
        return 1;
    };
    switch (key) {
        case vk::left: return move(std::max(0, s.e.cursor - 1));
        case vk::right: return move(std::min(n, s.e.cursor + 1));
        case vk::home: return move(0);
        case vk::end: return move(n);
        default: break;
    }
    // Or-ing 0x20 folds case: 'A' is 0x41 and becomes 0x61, 'a'. With Ctrl held typedCharacter
    // gives 0, so editByKey would not take this key.
    if ((lowUShort(mp1) & kc::ctrl) && !(lowUShort(mp1) & kc::alt) && (characterOf(mp1, mp2) | 0x20) == 'a') {
        setSelection(h, s, 0, n);
        return 1;
    }
    auto replace = [&](std::string_view insert) { replaceSelection(h, s, insert); };
    // At the start of the text backTo equals the cursor, and at the end deleteTo does, so nothing
    // gets selected and nothing is removed.
    if (editByKey(s.e, mp1, mp2, std::max(0, s.e.cursor - 1), std::min(n, s.e.cursor + 1), readOnly(h), replace))
        return 1;
    // Passes the unused key up to the owner or, without one, the parent.
    return defWindowProc(h, msg::character, mp1, mp2);
}

void paintEntry(Hwnd h, const EntryState& s) {
    gpi::PresSpace* ps = beginPaint(h, nullptr);
    Bounds r = windowRect(h);
    bool enabled = isWindowEnabled(h);
    gpi::Colour back =
        querySysColour(enabled && !readOnly(h) ? SysColour::windowBackground : SysColour::dialogBackground);
    if (windowStyle(h) & es::margin)
        drawSunkenField(ps, r, back);
    else {
        gpi::setColour(ps, back);
        gpi::fillRect(ps, r);
    }
    std::string text = windowText(h);
    gpi::UiFont font = controlFont(h);
    Bounds box = textBox(h);
    gpi::Region saved = gpi::presSpaceClip(ps);
    gpi::intersectClip(ps, box);
    gpi::setFont(ps, font);
    gpi::FontMetrics m = gpi::fontMetrics(font);
    // Centres the text on its ascent and descent. A box from 1 to 21 with ascent 12 and descent 4
    // gives (22 - 8) / 2 = 7, so the text spans 3 to 19 around the middle, 11.
    int32_t base = (box.bottom + box.top - (m.ascent - m.descent)) / 2;
    // A text set while a change is under way (a deletion repaints before
    // the selection moves) may be shorter than the scroll position and the
    // selection: they count at most to its end.
    const auto size = static_cast<int32_t>(text.size());
    const int32_t scroll = std::min(s.scroll, size);
    std::string_view shown = std::string_view(text).substr(static_cast<size_t>(scroll));
    int32_t x = box.left;
    uint32_t align = windowStyle(h) & (es::center | es::right);
    int32_t width = gpi::measureText(font, shown);
    if (align == es::right)
        x = std::max(box.left, box.right - width - 1);
    else if (align == es::center)
        x = std::max(box.left, (box.left + box.right - width) / 2);
    // The x of a text position; positions scrolled off to the left fall on the start of the shown
    // text.
    auto xAt = [&](int32_t i) {
        return x + gpi::measureText(font, shown.substr(0, static_cast<size_t>(std::max(0, i - scroll))));
    };
    bool focused = queryFocus() == h;
    const int32_t from = std::min(selectionStart(s.e), size), to = std::min(selectionEnd(s.e), size);
    gpi::setColour(ps, querySysColour(enabled ? SysColour::windowText : SysColour::disabledText));
    gpi::drawText(ps, {x, base}, shown);
    // The selection is painted over the plain text: first the bar, then the selected characters
    // again in the highlight colour.
    if (focused && from != to) {
        Bounds sel{xAt(from), box.bottom + 1, xAt(to), box.top - 1};
        gpi::setColour(ps, querySysColour(SysColour::highlightBackground));
        gpi::fillRect(ps, sel);
        gpi::setColour(ps, querySysColour(SysColour::highlightText));
        // Starts at the first visible selected character: scrolled to 5 with 2 to 9 selected, it
        // draws the 4 characters from 5.
        gpi::drawText(ps, {sel.left, base},
                      std::string_view(text).substr(static_cast<size_t>(std::max(from, scroll)),
                                                    static_cast<size_t>(std::max(0, to - std::max(from, scroll)))));
    }
    if (focused && !readOnly(h)) {
        gpi::setColour(ps, querySysColour(SysColour::windowText));
        int32_t cx = xAt(std::min(s.e.cursor, size));
        gpi::drawLine(ps, {cx, base - m.descent}, {cx, base + m.ascent - 1});
    }
    // The clip must be put back before the presentation space is handed to endPaint.
    gpi::setClip(ps, saved);
    endPaint(ps);
}

MsgResult onTextChanged(Hwnd h, EntryState& s) {
    // Text set from outside is cut to the limit and starts unselected and unscrolled. For the
    // control's own edits replaceSelection has done the cutting and sets the cursor itself.
    if (!s.e.editing) {
        std::string text = windowText(h);
        if (static_cast<int32_t>(text.size()) > s.e.limit) {
            // Keeps the shortened text from being handled as another outside change.
            s.e.editing = true;
            setWindowText(h, text.substr(0, static_cast<size_t>(s.e.limit)));
            s.e.editing = false;
        }
        s.e.anchor = s.e.cursor = s.scroll = 0;
    }
    s.changed = true;
    invalidateRect(h, nullptr, false);
    notifyOwner(h, en::change, 0);
    return 0;
}

MsgResult onEntryMessage(Hwnd h, EntryState& s, uint32_t message, MsgParam mp1, MsgParam mp2) {
    switch (message) {
        case msg::paint: paintEntry(h, s); return 0;
        case msg::textChanged: return onTextChanged(h, s);
        case msg::enable: invalidateRect(h, nullptr, false); return 0;
        case msg::setFocus:
            // Gaining the focus selects the whole text; losing it leaves the selection as it is,
            // though paintEntry then stops showing it.
            if (mp2) setSelection(h, s, 0, textLength(h));
            invalidateRect(h, nullptr, false);
            notifyOwner(h, mp2 ? en::setFocus : en::killFocus, 0);
            return 0;
        case msg::button1Down: {
            // A click into a field that had not the focus selects its whole
            // text, as the Tab key does, so that typing replaces it.
            const bool hadFocus = queryFocus() == h;
            // Must be taken before setFocus: gaining the focus puts the cursor at the end and may
            // scroll, so the same x would then mean another character.
            const int32_t at = positionAt(h, s, lowShort(mp1));
            setFocus(h);
            s.selectedByClick = !hadFocus;
            s.downAt = at;
            if (hadFocus) setSelection(h, s, at, at);
            s.selecting = true;
            // With the capture, moves and the button release still arrive when the pointer leaves
            // the field.
            setCapture(h);
            return 1;
        }
        case msg::mouseMove:
            if (s.selecting) {
                const int32_t at = positionAt(h, s, lowShort(mp1));
                // Small moves within the same position keep the whole text selected. The first
                // move to another position turns the click into a drag from downAt.
                if (s.selectedByClick && at == s.downAt) return 1;
                s.selectedByClick = false;
                setSelection(h, s, s.downAt, at);
            }
            return 1;
        case msg::button1Up:
            if (s.selecting) setCapture(0);
            s.selecting = false;
            return 1;
        case msg::button1DblClk: setSelection(h, s, 0, textLength(h)); return 1;
        case msg::character: return onKey(h, s, mp1, mp2);
        case em::setTextLimit: {
            s.e.limit = static_cast<int32_t>(std::max<MsgParam>(0, mp1));
            std::string text = windowText(h);
            // Shortening here runs without the editing flag, so onTextChanged also resets the
            // selection and the scroll position.
            if (static_cast<int32_t>(text.size()) > s.e.limit)
                setWindowText(h, text.substr(0, static_cast<size_t>(s.e.limit)));
            return 1;
        }
        case em::queryTextLimit: return s.e.limit;
        case em::setSel: {
            int32_t a = lowShort(mp1), c = highShort(mp1);
            // A negative end means the end of the text, so 0 and -1 select everything.
            if (c < 0) c = textLength(h);
            if (a < 0) a = textLength(h);
            setSelection(h, s, a, c);
            return 1;
        }
        case em::querySel: return selectionParam(s.e);
        case em::setReadOnly:
            setWindowStyle(h, mp1 ? es::readOnly : 0, es::readOnly);
            invalidateRect(h, nullptr, false);
            return 1;
        case em::queryReadOnly: return readOnly(h);
        case em::queryChanged: {
            bool c = s.changed;
            // Asking clears the flag, so the next query tells of changes made since this one.
            s.changed = false;
            return c;
        }
        default: return defWindowProc(h, message, mp1, mp2);
    }
}

} // namespace

MsgResult entryFieldProc(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2) {
    MsgResult r = 0;
    // Font messages are handled before the state is looked up, so they do not depend on it.
    if (handleFontMessage(h, message, mp1, r)) return r;
    if (message == msg::create) {
        attachState<EntryState>(h);
        return 0;
    }
    if (message == msg::destroy) {
        freeState<EntryState>(h);
        forgetControlFont(h);
        return 0;
    }
    // paintEntry fills the whole field itself, so no separate erasing is needed.
    if (message == msg::eraseBackground) return 0;
    auto* s = controlState<EntryState>(h);
    // Without a state record, as before msg::create, messages get the default handling.
    return s ? onEntryMessage(h, *s, message, mp1, mp2) : defWindowProc(h, message, mp1, mp2);
}

} // namespace win
