// The spin button: a field holding a number within limits (or an entry of a
// list of texts) with up and down arrows. Arrows and the Up and Down keys step
// the value and stop at the limits; digits typed into the field are taken as
// they are until the owner queries the value. The field's text is selected
// whole when it takes the focus (by Tab or a click) and by Ctrl+A, so that
// what is typed then replaces the value instead of being added to it.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/control_common.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// Keeps the spin button's value both as a number in SpinState and as the text of its window, and
// carries it between the two. spinButtonProc creates the state and hands messages to
// onSpinMessage, which passes keys on to onSpinKey. A step goes through spin: parseField reads the
// field, clampValue limits the result and show writes it back. Typing changes the window text, and
// the msg::textChanged that follows stores the parsed number without limiting it. While setting is
// true the text comes from the control itself and is neither parsed nor reported.
struct SpinState {
    int32_t lower = 0, upper = 100;
    int32_t value = 0;             // number, or index into the list
    std::vector<std::string> list; // empty: numeric
    bool setting = false;
    bool selected = false; // the whole text is selected
};

// Two thirds of the height but at least 12: a height of 24 gives 16, a height of 15 gives 12
// instead of 10. Painting and the click test both use it, so the arrows react where they are
// drawn.
int32_t arrowWidth(Hwnd h) { return std::max(12, gpi::heightOf(windowRect(h)) * 2 / 3); }

std::string textOf(const SpinState& s) {
    // The index is clamped before the cast to size_t, where a negative one would become huge.
    if (!s.list.empty())
        return s.list[static_cast<size_t>(std::clamp<int32_t>(s.value, 0, static_cast<int32_t>(s.list.size()) - 1))];
    return std::to_string(s.value);
}

void show(Hwnd h, SpinState& s) {
    s.setting = true;
    setWindowText(h, textOf(s));
    s.setting = false;
    invalidateRect(h, nullptr, false);
}

// Takes 64 bits so that a value near the int32_t limits plus a step cannot overflow before it is
// limited.
int32_t clampValue(const SpinState& s, int64_t v) {
    if (!s.list.empty())
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, static_cast<int64_t>(s.list.size()) - 1));
    // std::clamp needs its bounds in order. With lower 10 and upper 5 the upper bound becomes 10,
    // and every value ends at 10.
    return static_cast<int32_t>(std::clamp<int64_t>(v, s.lower, std::max(s.lower, s.upper)));
}

// Reads the field: a number (any value, the limits not applied) or the index
// of the list entry it names. False when it is neither.
bool parseField(Hwnd h, const SpinState& s, int32_t& out) {
    std::string text = windowText(h);
    if (!s.list.empty()) {
        // The comparison is exact, case and blanks included, and of equal entries the first index
        // is taken.
        for (size_t i = 0; i < s.list.size(); ++i)
            if (s.list[i] == text) {
                out = static_cast<int32_t>(i);
                return true;
            }
        return false;
    }
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    // Without digits, as in an empty field or a lone "-", strtol leaves end at p.
    if (end == p) return false;
    while (*end == ' ') ++end;
    // Trailing blanks are allowed, anything else is not: "12 " reads as 12, "12a" fails.
    if (*end) return false;
    // strtol stops at the limits of long, and the clamp narrows a wider long to 32 bits, so
    // 3000000000 reads as 2147483647.
    out = static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
    return true;
}

void select(Hwnd h, SpinState& s, bool whole) {
    if (s.selected == whole) return;
    s.selected = whole;
    invalidateRect(h, nullptr, false);
}

void spin(Hwnd h, SpinState& s, int32_t steps) {
    // parseField leaves its output alone when it fails, so an unreadable field steps from the last
    // stored value. With limits 0 to 100 and "250" typed, one step up gives 251, limited to 100.
    int32_t current = s.value;
    parseField(h, s, current);
    int32_t to = clampValue(s, static_cast<int64_t>(current) + steps);
    // Worked out before the value and the text are overwritten. The text counts too: at the limit
    // 100 with "0100" in the field, a step up keeps the number but rewrites the text, and that is
    // a change.
    bool moved = to != s.value || windowText(h) != textOf(s);
    s.value = to;
    show(h, s);
    // The arrow notification goes out even when the value is stuck at a limit; spbn::change
    // follows only a real change. The owner hears both after value and text are up to date.
    notifyOwner(h, steps > 0 ? spbn::upArrow : spbn::downArrow, s.value);
    if (moved) notifyOwner(h, spbn::change, s.value);
}

void paintSpin(Hwnd h, const SpinState& s) {
    gpi::PresSpace* ps = beginPaint(h, nullptr);
    Bounds r = windowRect(h);
    int32_t aw = arrowWidth(h);
    bool enabled = isWindowEnabled(h);
    Bounds field{r.left, r.bottom, r.right - aw, r.top};
    drawSunkenField(ps, field, querySysColour(enabled ? SysColour::windowBackground : SysColour::dialogBackground));
    gpi::setColour(ps, querySysColour(enabled ? SysColour::windowText : SysColour::disabledText));
    gpi::setFont(ps, controlFont(h));
    bool right = windowStyle(h) & spbs::justRight;
    Bounds text{field.left + 3, field.bottom + 1, field.right - 4, field.top - 1};
    const std::string shown = windowText(h);
    gpi::drawTextInBox(ps, text, shown, right ? 2 : 0);
    // The selection is painted over the text already drawn: a bar as wide as the text, but no
    // wider than its box, then the same text again in the highlight colour.
    if (queryFocus() == h && s.selected && !shown.empty()) {
        const int32_t width = std::min(gpi::measureText(controlFont(h), shown), text.right - text.left);
        Bounds mark{right ? text.right - width : text.left, text.bottom, right ? text.right : text.left + width,
                    text.top};
        gpi::setColour(ps, querySysColour(SysColour::highlightBackground));
        gpi::fillRect(ps, mark);
        gpi::setColour(ps, querySysColour(SysColour::highlightText));
        gpi::drawTextInBox(ps, text, shown, right ? 2 : 0);
    }
    if (queryFocus() == h) drawFocusFrame(ps, {field.left + 2, field.bottom + 2, field.right - 2, field.top - 2});
    // y grows upwards, so the up arrow has the half from mid to r.top.
    int32_t mid = (r.bottom + r.top) / 2;
    Bounds up{r.right - aw, mid, r.right, r.top}, down{r.right - aw, r.bottom, r.right, mid};
    for (const Bounds& b : {up, down}) {
        gpi::setColour(ps, querySysColour(SysColour::buttonFace));
        gpi::fillRect(ps, b);
        drawBevel(ps, b, true);
    }
    gpi::setColour(ps, querySysColour(enabled ? SysColour::buttonText : SysColour::disabledText));
    drawArrowHead(ps, up, true);
    drawArrowHead(ps, down, false);
    endPaint(ps);
}

MsgResult onSpinKey(Hwnd h, SpinState& s, MsgParam mp1, MsgParam mp2) {
    uint16_t key = virtualKeyOf(mp1, mp2);
    uint8_t ch = characterOf(mp1, mp2);
    // Releases do nothing, but one that carries a key or a character still counts as handled.
    if (!isKeyDown(mp1)) return key || ch ? 1 : 0;
    switch (key) {
        // Stepping works in a read-only field too; spbs::readOnly stops only backspace and typing.
        case vk::up: spin(h, s, 1); return 1;
        case vk::down: spin(h, s, -1); return 1;
        case vk::pageUp: spin(h, s, 10); return 1;
        case vk::pageDown: spin(h, s, -10); return 1;
        case vk::backspace: {
            if (windowStyle(h) & spbs::readOnly) return 1;
            // A selected text is deleted whole. The flag is read here, before select clears it
            // below.
            std::string t = s.selected ? std::string() : windowText(h);
            if (!t.empty()) t.pop_back();
            select(h, s, false);
            setWindowText(h, t);
            return 1;
        }
        default: break;
    }
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), so both cases select the text.
    if ((lowUShort(mp1) & kc::ctrl) && !(lowUShort(mp1) & kc::alt) && (ch | 0x20) == 'a') {
        select(h, s, true);
        return 1;
    }
    if (ch && !key && !(lowUShort(mp1) & (kc::alt | kc::ctrl))) {
        bool numeric = s.list.empty() || (windowStyle(h) & spbs::numericOnly);
        // With the text selected, before is empty: the new character replaces everything, and a
        // '-' is accepted as the start of a new number.
        const std::string before = s.selected ? std::string() : windowText(h);
        bool accepted = !numeric || std::isdigit(ch) || (ch == '-' && before.empty());
        if (!(windowStyle(h) & spbs::readOnly) && accepted) {
            select(h, s, false);
            setWindowText(h, before + static_cast<char>(ch));
        }
        // A refused character is used up as well and does not reach defWindowProc.
        return 1;
    }
    return defWindowProc(h, msg::character, mp1, mp2);
}

MsgResult onSpinMessage(Hwnd h, SpinState& s, uint32_t message, MsgParam mp1, MsgParam mp2) {
    switch (message) {
        case msg::paint: paintSpin(h, s); return 0;
        case msg::textChanged:
            invalidateRect(h, nullptr, false);
            if (!s.setting) {
                int32_t v;
                // Typing 250 stores 2, 25 and 250 in turn, even with an upper limit of 100.
                // Unreadable text keeps the last value, which is then what the owner is told.
                if (parseField(h, s, v)) s.value = v;
                notifyOwner(h, spbn::change, s.value);
            }
            return 0;
        case msg::enable: invalidateRect(h, nullptr, false); return 0;
        case msg::setFocus:
            s.selected = mp2 != 0;
            invalidateRect(h, nullptr, false);
            notifyOwner(h, mp2 ? spbn::setFocus : spbn::killFocus, 0);
            return 0;
        case msg::button1Down:
        case msg::button1DblClk: {
            // A click into the field that has the focus already ends the
            // selection (the cursor stays at the end); one that gives the
            // focus selects the whole text, as Tab does, and so does a
            // double click.
            const bool hadFocus = queryFocus() == h;
            // hadFocus has to be read before this call. When the click brings the focus, the
            // selecting is left to msg::setFocus.
            setFocus(h);
            Bounds r = windowRect(h);
            int32_t x = lowShort(mp1), y = highShort(mp1);
            // With the right edge at 100 and a height of 24 the arrows begin at x 84, and y from
            // the middle upwards steps up.
            if (x >= r.right - arrowWidth(h))
                spin(h, s, y >= (r.bottom + r.top) / 2 ? 1 : -1);
            else if (message == msg::button1DblClk)
                select(h, s, true);
            else if (hadFocus)
                select(h, s, false);
            return 1;
        }
        case msg::button1Up: notifyOwner(h, spbn::endSpin, s.value); return 1;
        case msg::character: return onSpinKey(h, s, mp1, mp2);
        case spbm::setLimits:
            // The list goes first, since clampValue would otherwise limit the value to the list's
            // indexes. From here on the control is numeric.
            s.list.clear();
            s.upper = static_cast<int32_t>(mp1);
            s.lower = static_cast<int32_t>(mp2);
            s.value = clampValue(s, s.value);
            show(h, s);
            return 1;
        case spbm::queryLimits: return makeParam(s.lower, s.upper);
        case spbm::setCurrentValue:
            s.value = clampValue(s, mp1);
            show(h, s);
            return 1;
        case spbm::queryValue: {
            int32_t v = s.value;
            bool ok = parseField(h, s, v);
            // Hands out the number as typed, not limited and not stored. If the field cannot be
            // read, the owner gets the last value and the result 0.
            if (auto* out = reinterpret_cast<int32_t*>(mp1)) *out = ok ? v : s.value;
            return ok;
        }
        case spbm::setArray: {
            const auto* texts = reinterpret_cast<const char* const*>(mp1);
            s.list.clear();
            // The texts are copied, so the caller's array is needed only during the call. A null
            // entry becomes an empty text; a null array leaves the list empty and the control
            // numeric within its limits.
            for (MsgParam i = 0; texts && i < mp2; ++i) s.list.emplace_back(texts[i] ? texts[i] : "");
            s.value = s.list.empty() ? clampValue(s, s.value) : 0;
            show(h, s);
            return 1;
        }
        // A count of 0 still makes one step.
        case spbm::spinUp: spin(h, s, static_cast<int32_t>(std::max<MsgParam>(1, mp1))); return 1;
        case spbm::spinDown: spin(h, s, -static_cast<int32_t>(std::max<MsgParam>(1, mp1))); return 1;
        default: return defWindowProc(h, message, mp1, mp2);
    }
}

} // namespace

MsgResult spinButtonProc(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2) {
    MsgResult r = 0;
    if (handleFontMessage(h, message, mp1, r)) return r;
    if (message == msg::create) {
        auto* s = attachState<SpinState>(h);
        // The flag keeps the first text from being reported to the owner as a change.
        s->setting = true;
        setWindowText(h, textOf(*s));
        s->setting = false;
        return 0;
    }
    if (message == msg::destroy) {
        freeState<SpinState>(h);
        forgetControlFont(h);
        return 0;
    }
    if (message == msg::eraseBackground) return 0;
    auto* s = controlState<SpinState>(h);
    return s ? onSpinMessage(h, *s, message, mp1, mp2) : defWindowProc(h, message, mp1, mp2);
}

} // namespace win
