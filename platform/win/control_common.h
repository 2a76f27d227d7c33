// Helpers shared by the standard controls: their state in window word 1,
// fonts, owner notification and the flat drawing style. Internal to
// platform/win.
#pragma once
#include <string_view>

#include "platform/gpi/ps.h"
#include "platform/win/controls.h"
#include "platform/win/system.h"
#include "platform/win/window.h"

namespace win {

// Window words of every control class: 0 for the user, 1 for the state.
constexpr int32_t kControlWords = 2;
constexpr int32_t kStateWord = 1;

template <class T>
T* controlState(Hwnd h) {
    return reinterpret_cast<T*>(windowPtr(h, kStateWord));
}
// Creates the state at msg::create and frees it at msg::destroy.
template <class T>
T* attachState(Hwnd h) {
    auto* s = new T();
    setWindowPtr(h, kStateWord, reinterpret_cast<MsgParam>(s));
    return s;
}
template <class T>
void freeState(Hwnd h) {
    delete controlState<T>(h);
    setWindowPtr(h, kStateWord, 0);
}

// Handles ctlm::setFont and ctlm::queryFont; true when the message was one.
bool handleFontMessage(Hwnd h, uint32_t message, MsgParam mp1, MsgResult& result);
gpi::UiFont controlFont(Hwnd h);
void forgetControlFont(Hwnd h);

// The window told of the control's events: its owner, else its parent.
Hwnd notifyTarget(Hwnd h);
MsgResult notifyOwner(Hwnd h, uint16_t code, MsgParam data);

// Flat drawing style.
void drawBevel(gpi::PresSpace* ps, const Bounds& b, bool raised);
void drawSunkenField(gpi::PresSpace* ps, const Bounds& b, gpi::Colour fill);
void drawFocusFrame(gpi::PresSpace* ps, const Bounds& b);
// Draws text with '~' mnemonics, the mnemonic underlined; align 0 left, 1
// centre, 2 right; vertically centred in box.
void drawMnemonicText(gpi::PresSpace* ps, gpi::UiFont font, const Bounds& box, std::string_view text, int align);
// The text without its mnemonic markers.
std::string plainMnemonicText(std::string_view text);
// The text with every '~' doubled, so that the mnemonic drawing shows it as
// it is.
std::string literalMnemonicText(std::string_view text);
// A small filled triangle pointing up or down, centred in box.
void drawArrowHead(gpi::PresSpace* ps, const Bounds& box, bool up);

// A click on the window from the keyboard or pointer: true for a key that
// presses a button (space).
// The first visible line after a vertical scroll bar's notification `mp2`
// (command in the high half, slider position in the low), from `top` with
// `page` lines visible; unclamped.
int32_t scrolledTop(int32_t top, MsgParam mp2, int32_t page);

inline bool isKeyDown(MsgParam mp1) { return !(lowUShort(mp1) & kc::keyUp); }
inline uint16_t virtualKeyOf(MsgParam mp1, MsgParam mp2) {
    return (lowUShort(mp1) & kc::virtualKey) ? highUShort(mp2) : 0;
}
inline uint8_t characterOf(MsgParam mp1, MsgParam mp2) {
    return (lowUShort(mp1) & kc::character) ? static_cast<uint8_t>(lowUShort(mp2)) : 0;
}

// Procedures of the control classes.
MsgResult staticProc(Hwnd, uint32_t, MsgParam, MsgParam);
MsgResult buttonProc(Hwnd, uint32_t, MsgParam, MsgParam);
MsgResult entryFieldProc(Hwnd, uint32_t, MsgParam, MsgParam);
MsgResult mleProc(Hwnd, uint32_t, MsgParam, MsgParam);
MsgResult listBoxProc(Hwnd, uint32_t, MsgParam, MsgParam);
MsgResult comboBoxProc(Hwnd, uint32_t, MsgParam, MsgParam);
MsgResult spinButtonProc(Hwnd, uint32_t, MsgParam, MsgParam);
MsgResult notebookProc(Hwnd, uint32_t, MsgParam, MsgParam);

} // namespace win
