// Key and mouse records from the window system's input messages.
#include "framework/windows/windowinput.h"

#include "platform/win/messages.h"

// Unpacks key and mouse message parameters into event records and keeps no state between calls.
// Both translators take their modifier bits from translateShift. A key is tried as a named key,
// then as a function key, then as a character, and last as unmappable. A false result means there
// is no event, though the output record may already have been overwritten.
int16_t translateShift(uint16_t flags) {
    int16_t s = 0;
    if (flags & win::kc::ctrl) s |= qplshift::ctrl;
    if (flags & win::kc::shift) s |= qplshift::shift;
    if (flags & win::kc::alt) s |= qplshift::alt;
    return s;
}

namespace {

struct NamedKey {
    uint16_t vkey;
    int16_t code;
};

// Backtab shares its code with tab, and newline with enter, so the code alone does not tell them
// apart. F1 is listed here, which is why the function key range in translateKey starts at F2.
constexpr NamedKey kNamedKeys[] = {
    {win::vk::backspace, qplkey::backspace},
    {win::vk::tab, qplkey::tab},
    {win::vk::backtab, qplkey::tab},
    {win::vk::newline, qplkey::enter},
    {win::vk::enter, qplkey::enter},
    {win::vk::esc, qplkey::esc},
    {win::vk::f1, qplkey::f1},
    {win::vk::pageUp, qplkey::pageUp},
    {win::vk::pageDown, qplkey::pageDown},
    {win::vk::end, qplkey::end},
    {win::vk::home, qplkey::home},
    {win::vk::left, qplkey::left},
    {win::vk::up, qplkey::up},
    {win::vk::right, qplkey::right},
    {win::vk::down, qplkey::down},
    {win::vk::insert, qplkey::insert},
    {win::vk::del, qplkey::del},
};

} // namespace

bool translateKey(win::MsgParam mp1, win::MsgParam mp2, QplKeyEvent& out) {
    uint16_t flags = win::lowUShort(mp1);
    if (flags & win::kc::keyUp) return false;
    uint16_t character = win::lowUShort(mp2);
    uint16_t vkey = win::highUShort(mp2);
    bool hasChar = flags & win::kc::character;
    bool hasVirtual = flags & win::kc::virtualKey;
    // These keys can arrive with a control character as well. Dropping it makes them named keys;
    // any other virtual key that carries a character is reported as that character.
    if (hasVirtual && (vkey == win::vk::backspace || vkey == win::vk::tab || vkey == win::vk::backtab ||
                       vkey == win::vk::newline || vkey == win::vk::enter))
        hasChar = false;
    out = QplKeyEvent{0, 0, translateShift(flags), 0};
    if (hasVirtual && !hasChar) {
        for (const NamedKey& k : kNamedKeys)
            if (k.vkey == vkey) {
                out.kind = qplkey::named;
                out.code = k.code;
                return true;
            }
        if (vkey >= win::vk::f2 && vkey <= win::vk::f12) {
            out.kind = qplkey::function;
            // Relies on consecutive key values: F4 lies 2 above F2, and 2 + 2 gives code 4.
            out.code = static_cast<int16_t>(vkey - win::vk::f2 + 2);
            return true;
        }
    }
    if (hasChar) {
        out.kind = qplkey::character;
        out.code = static_cast<int16_t>(character & 0xFF);
        return true;
    }
    if (flags & win::kc::unmappable) {
        out.kind = qplkey::unmappable;
        return true;
    }
    return false;
}

bool translateMouse(uint32_t msg, win::MsgParam mp1, win::MsgParam mp2, int32_t clientHeight, QplMouseEvent& out) {
    // In a client 200 high, y 0 becomes 199 and y 199 becomes 0. A point above the client, say y
    // 200, gives -1.
    out = QplMouseEvent{0,
                        0,
                        0,
                        win::lowShort(mp1),
                        static_cast<int16_t>(clientHeight - 1 - win::highShort(mp1)),
                        translateShift(win::highUShort(mp2))};
    switch (msg) {
        // A move leaves button, down and clicks at 0.
        case win::msg::mouseMove: return true;
        case win::msg::button1Down:
        case win::msg::button1Up:
        case win::msg::button1DblClk: out.button = 1; break;
        case win::msg::button2Down:
        case win::msg::button2Up:
        case win::msg::button2DblClk: out.button = 2; break;
        default: return false;
    }
    bool dbl = msg == win::msg::button1DblClk || msg == win::msg::button2DblClk;
    bool up = msg == win::msg::button1Up || msg == win::msg::button2Up;
    // A double click counts as a press: down is 1 and clicks is 2. A release has down 0 and clicks
    // 1.
    out.down = up ? 0 : 1;
    out.clicks = dbl ? 2 : 1;
    return true;
}
