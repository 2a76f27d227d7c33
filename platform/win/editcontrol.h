// The editing state and rules shared by the entry field and the multi-line
// edit: selection, text limit, replacing the selection and which keys type a
// character. Internal to platform/win.
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win/window.h"

namespace win {

// The editable text's part of a control's state; embedded first in the
// state record of each editing control, which owns it.
struct EditText {
    int32_t limit = 0;
    int32_t anchor = 0, cursor = 0; // the selection: fixed end and moving end
    bool editing = false;           // the control itself is storing the text
};

inline int32_t selectionStart(const EditText& e) { return std::min(e.anchor, e.cursor); }
inline int32_t selectionEnd(const EditText& e) { return std::max(e.anchor, e.cursor); }
// The answer to a selection query: start in the low half, end in the high.
MsgResult selectionParam(const EditText& e);
// How many characters may replace the selection of `text` within the limit.
int32_t roomForInsert(const EditText& e, const std::string& text);
// Replaces the selection in `text` by `insert` and stores the result as the
// window text, with `editing` set meanwhile. The position after the insert.
int32_t storeReplacement(Hwnd h, EditText& e, std::string& text, std::string_view insert);
// With nothing selected, selects from the cursor to `to`, the far end of the
// character (or line break) that Backspace or Delete removes.
void selectForDelete(EditText& e, int32_t to);
// The character a key message types into the text; 0 when it types none
// (key releases, control characters, Alt or Ctrl held, other virtual keys).
uint8_t typedCharacter(MsgParam mp1, MsgParam mp2);
// The keys every editing control answers alike, for a key message that is
// down: Backspace and Delete remove the selection, or with nothing selected
// the text from the cursor to `backTo` or to `deleteTo`; a typed character
// replaces the selection. `replace` replaces the control's selection. A
// read-only control takes these keys and changes nothing. False for any
// other key.
bool editByKey(EditText& e, MsgParam mp1, MsgParam mp2, int32_t backTo, int32_t deleteTo, bool readOnly,
               const std::function<void(std::string_view)>& replace);

} // namespace win
