// The editing rules shared by the entry field and the multi-line edit.
#include "platform/win/editcontrol.h"

#include "platform/win/control_common.h"

namespace win {

// Text edits run through the stored selection: editByKey picks the range and hands the new text to
// the control's callback, which can ask roomForInsert for the space left and call storeReplacement
// to write the result. The control moves the selection afterwards.
MsgResult selectionParam(const EditText& e) { return makeParam(selectionStart(e), selectionEnd(e)); }

int32_t roomForInsert(const EditText& e, const std::string& text) {
    // Selected characters count as free: limit 32, 30 characters, 5 of them selected give 32 - (30
    // - 5) = 7. The result is negative when the text is over the limit.
    return e.limit - (static_cast<int32_t>(text.size()) - (selectionEnd(e) - selectionStart(e)));
}

int32_t storeReplacement(Hwnd h, EditText& e, std::string& text, std::string_view insert) {
    int32_t from = selectionStart(e), to = selectionEnd(e);
    text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), insert);
    // Without the flag the entry field takes this store for an outside change and resets its
    // selection.
    e.editing = true;
    setWindowText(h, text);
    e.editing = false;
    return from + static_cast<int32_t>(insert.size());
}

void selectForDelete(EditText& e, int32_t to) {
    if (e.anchor == e.cursor) e.anchor = to;
}

uint8_t typedCharacter(MsgParam mp1, MsgParam mp2) {
    uint16_t key = virtualKeyOf(mp1, mp2);
    uint8_t ch = characterOf(mp1, mp2);
    if (ch < 0x20 || ch == 0x7F || (lowUShort(mp1) & (kc::alt | kc::ctrl))) return 0;
    return !key || key == vk::space ? ch : 0;
}

bool editByKey(EditText& e, MsgParam mp1, MsgParam mp2, int32_t backTo, int32_t deleteTo, bool readOnly,
               const std::function<void(std::string_view)>& replace) {
    uint16_t key = virtualKeyOf(mp1, mp2);
    if (key == vk::backspace || key == vk::del) {
        if (readOnly) return true;
        // Must come before replace, which removes whatever is selected by then.
        selectForDelete(e, key == vk::backspace ? backTo : deleteTo);
        replace("");
        return true;
    }
    uint8_t ch = typedCharacter(mp1, mp2);
    if (!ch) return false;
    if (!readOnly) {
        char c = static_cast<char>(ch);
        replace(std::string_view(&c, 1));
    }
    return true;
}

} // namespace win
