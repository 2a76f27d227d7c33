// What the scripted steps of the table dialogs' tests do in a running form,
// as the user does it: look at an item, click it, retype an entry field,
// click an entry of a list box.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "tests/views/dialog_fixture.h"

namespace formsteps {

// The pixels of an item, as the desktop shows it now, that are darker than a
// mid grey: how much text a user-drawn item shows.
inline int32_t darkPixels(QplForm* f, int16_t item) {
    win::test::processPending();
    const win::Bounds r = win::windowRect(formItemWindow(f, item));
    int32_t dark = 0;
    for (int32_t y = 0; y < r.top; ++y)
        for (int32_t x = 0; x < r.right; ++x) {
            const uint32_t c = win::test::peekDesktopPixel(pointOfItem(f, item, x, y)) & 0xFFFFFF;
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 96) ++dark;
        }
    return dark;
}

inline bool enabled(QplForm* f, int16_t item) { return (f->items[item].state & itemstate::disabled) == 0; }
inline void click(QplForm* f, int16_t item) { win::test::queueClick(itemCentre(f, item)); }

// The whole text of an entry field or multi-line entry.
inline std::string fieldText(QplForm* f, int16_t item) {
    std::vector<char> text(static_cast<size_t>(getFormItemTextLength(f, item)) + 300, '\0');
    getFormItemText(f, item, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// Clicks into the entry, empties it and types the text.
inline void typeInto(QplForm* f, int16_t item, const std::string& text) {
    click(f, item);
    win::test::queueKey(win::vk::end);
    for (size_t i = fieldText(f, item).size() + 1; i > 0; --i) win::test::queueKey(win::vk::backspace);
    win::test::queueText(text);
}

// Clicks the list box's entry `index`; an entry below or above the rows the
// list shows is scrolled into view first, as the user scrolls to it.
inline void clickEntry(QplForm* f, int16_t list, int32_t index) {
    win::Hwnd h = formItemWindow(f, list);
    const auto height = static_cast<int32_t>(win::sendMessage(h, win::lm::queryItemHeight, 0, 0));
    const int32_t rows = std::max<int32_t>(1, (win::windowRect(h).top - 2) / height);
    auto top = static_cast<int32_t>(win::sendMessage(h, win::lm::queryTopIndex, 0, 0));
    if (index < top || index >= top + rows) {
        win::sendMessage(h, win::lm::setTopIndex, std::max(0, index - rows + 1), 0);
        top = static_cast<int32_t>(win::sendMessage(h, win::lm::queryTopIndex, 0, 0));
    }
    win::test::queueClick(pointOfItem(f, list, 10, (index - top) * height + height / 2));
}

} // namespace formsteps
