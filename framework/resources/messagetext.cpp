// Splitting message texts and laying out their boxes.
#include "framework/resources/messagetext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A decimal field of a message text, read as atoi reads it but without its
// undefined overflow: a number beyond 16 bits is clamped.
int16_t readField(const char* text, size_t length) {
    // The copy into a string ends the number at the field's length. A field without digits gives
    // 0, and "70000" comes back as 32767.
    const std::string field(text, length);
    const long value = std::strtol(field.c_str(), nullptr, 10);
    return static_cast<int16_t>(std::clamp<long>(value, INT16_MIN, INT16_MAX));
}

} // namespace

// Cuts at the first four '@' marks and ignores what follows the fourth. parts is written only
// after all four are found, so a false return leaves it untouched; a null text counts as empty and
// fails. "2@Delete %s?@Yes|*No@1@" gives kind 2, format "Delete %s?", buttons "Yes|*No" and
// default button 1.
bool parseMessageText(const char* text, MessageParts& parts) {
    const char* fields[4];
    size_t lengths[4];
    const char* p = text ? text : "";
    for (int i = 0; i < 4; ++i) {
        const char* mark = std::strchr(p, '@');
        if (!mark) return false;
        fields[i] = p;
        lengths[i] = static_cast<size_t>(mark - p);
        p = mark + 1;
    }
    const int16_t kind = readField(fields[0], lengths[0]);
    parts.kind = static_cast<int16_t>(kind >= 0 && kind <= 3 ? kind : 0);
    parts.format.assign(fields[1], lengths[1]);
    parts.buttons.assign(fields[2], lengths[2]);
    parts.defaultButton = readField(fields[3], lengths[3]);
    return true;
}

int32_t findLineBreak(const char* text, int32_t width) {
    int32_t len = static_cast<int32_t>(std::strlen(text));
    // A '|' within the width wins even over a blank that stands later, so forced breaks are
    // honoured first.
    for (int32_t i = 0; i < width && i < len; ++i)
        if (text[i] == '|') return i;
    if (len < width) return -1;
    // Index width itself may match: a line of exactly width characters followed by a blank still
    // fits whole. Index 0 is left out, so a leading blank cannot produce an empty line.
    for (int32_t i = std::min(width, len - 1); i > 0; --i)
        if (text[i] == ' ' || text[i] == '-') return i;
    return -1;
}

namespace {

// A label with its '*' marks resolved; esc set when a lone '*' marks it.
std::string resolveLabel(const std::string& raw, bool& esc) {
    // "*Cancel" becomes "Cancel" with esc set; "A**B" becomes "A*B" and leaves esc alone. esc is
    // never cleared here, so the caller must start it at false.
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '*') {
            out += raw[i];
        } else if (i + 1 < raw.size() && raw[i + 1] == '*') {
            out += '*';
            ++i;
        } else {
            esc = true;
        }
    }
    return out;
}

// Appends lines until the text is used up or kMessageMaxLines is reached; text beyond that is
// dropped. An empty text still yields one empty line.
void splitLines(const char* text, std::vector<std::string>& lines) {
    const char* p = text;
    while (static_cast<int32_t>(lines.size()) < kMessageMaxLines) {
        int32_t rest = static_cast<int32_t>(std::strlen(p));
        int32_t br = findLineBreak(p, kMessageTextWidth);
        if (br < 0) {
            // -1 has two meanings: the rest is short enough to be the last line, or it holds no
            // place to break. In the second case 59 characters are cut off so that the loop
            // advances.
            if (rest < kMessageTextWidth) {
                lines.emplace_back(p);
                return;
            }
            lines.emplace_back(p, kMessageTextWidth - 1);
            p += kMessageTextWidth - 1;
            continue;
        }
        // A '-' stays at the end of its line, while a blank or '|' is dropped. Both are stepped
        // over, so the next line starts after them.
        if (p[br] == '-')
            lines.emplace_back(p, br + 1);
        else
            lines.emplace_back(p, br);
        p += br + 1;
    }
}

// Builds an unlinked item. data is stored as a pointer, not copied, so its target must outlive the
// item.
QplFormItem item(uint16_t kind, uint16_t subkind, uint16_t flags, uint16_t state, const void* data, int32_t x,
                 int32_t y, int32_t w, int32_t h) {
    QplFormItem it{};
    it.next = it.head = it.tail = -1;
    it.type = static_cast<uint16_t>(kind << 8 | subkind);
    it.flags = flags;
    it.state = state;
    it.data = const_cast<void*>(data);
    it.x = static_cast<int16_t>(x);
    it.y = static_cast<int16_t>(y);
    it.w = static_cast<int16_t>(w);
    it.h = static_cast<int16_t>(h);
    return it;
}

// Puts a packed number into the pointer-sized data field; the result is a value and must not be
// dereferenced.
void* spec(uintptr_t value) { return reinterpret_cast<void*>(value); }

} // namespace

// The items point into the strings of out.labels and out.lines, so both lists are completed before
// an item is made. Changing those lists later, or copying out, leaves items pointing at the wrong
// strings. When the length check fails, out is not touched.
bool layoutMessageBox(const char* text, int16_t defaultButton, const char* buttons, MessageBoxLayout& out) {
    if (std::strlen(buttons) > 100 || std::strlen(text) > 700) return false;
    out = MessageBoxLayout{};
    out.defaultButton = defaultButton;
    out.escButton = -1;
    // Buttons.
    std::string list(buttons);
    size_t start = 0;
    // Labels past the fifth are ignored, and an empty list still gives one button with an empty
    // label. If several labels carry a lone '*', the last one becomes the Esc button.
    while (static_cast<int32_t>(out.labels.size()) < kMessageMaxButtons) {
        size_t bar = list.find('|', start);
        bool esc = false;
        out.labels.push_back(resolveLabel(list.substr(start, bar == std::string::npos ? bar : bar - start), esc));
        if (esc) out.escButton = static_cast<int16_t>(out.labels.size() - 1);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    int32_t B = 5;
    for (const std::string& l : out.labels) B = std::max(B, static_cast<int32_t>(l.size()));
    splitLines(text, out.lines);
    int32_t L = 0;
    for (const std::string& l : out.lines) L = std::max(L, static_cast<int32_t>(l.size()));
    int32_t k = static_cast<int32_t>(out.labels.size());
    int32_t n = static_cast<int32_t>(out.lines.size());
    int32_t rootH = n + 7;
    // Wide enough for the longest line or the button row, then rounded up to even. With L = 30,
    // two buttons and B = 6 this is max(34, 22) = 34.
    int32_t rootW = std::max(L + 4, k * (B + 3) + 4);
    if (rootW % 2) ++rootW;
    QplFormItem* it = out.items;
    it[0] = item(0, itemBox, 0, 0, spec(0x21100), 0, 0, rootW, rootH);
    it[1] = item(0, itemString, 0, 0, "", 1, 1, 0, 0);
    it[2] = item(17, 25, 0x40 | 0x80, 18, spec(0xFE1101), rootW - 2, 0, 2, 1);
    for (int32_t i = 0; i < k; ++i) {
        uint16_t flags = static_cast<uint16_t>(5 + (i == defaultButton ? 2 : 0));
        // Buttons are set from the right edge, B + 3 cells apart. With rootW 34, k 2 and B 6 they
        // start at 16 and 25 and are 7 wide, which leaves two cells between them and two at the
        // edge.
        it[3 + i] = item(18, itemButton, flags, 0, out.labels[static_cast<size_t>(i)].c_str(),
                         rootW - (k - i) * (B + 3), rootH - 2, B + 1, 1);
    }
    for (int32_t i = 0; i < n; ++i) {
        const std::string& line = out.lines[static_cast<size_t>(i)];
        // The message's own text (file names among it) is shown as it is.
        it[8 + i] =
            item(0, itemString, kItemFlagLiteralText, 0, line.c_str(), 2, 3 + i, static_cast<int32_t>(line.size()), 1);
    }
    // Tree links: 1, 2, the lines, then the buttons; the last button leads back to the root.
    it[0].head = 1;
    it[0].tail = static_cast<int16_t>(2 + k);
    // Two lines and two buttons give the chain 1, 2, 8, 9, 3, 4 and back to 0. Slots of absent
    // buttons and lines stay zeroed and are not linked in, though itemCount covers them.
    std::vector<int16_t> chain{1, 2};
    for (int32_t i = 0; i < n; ++i) chain.push_back(static_cast<int16_t>(8 + i));
    for (int32_t i = 0; i < k; ++i) chain.push_back(static_cast<int16_t>(3 + i));
    for (size_t i = 0; i + 1 < chain.size(); ++i) it[chain[i]].next = chain[i + 1];
    it[chain.back()].next = 0;
    out.itemCount = 31;
    return true;
}

int16_t messageBoxResult(const MessageBoxLayout& layout, int16_t item) {
    // An item below 3 is no button, so the Esc button stands in for it. With escButton 1 the item
    // becomes 4 and the result 1; without one it becomes 0 and the result -3.
    if (item < 3) item = layout.escButton >= 0 ? static_cast<int16_t>(layout.escButton + 3) : 0;
    return static_cast<int16_t>(item - 3);
}
