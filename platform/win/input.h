// Keyboard focus, activation of top-level windows, mouse capture. GUI thread.
#pragma once
#include <cstdint>

#include "platform/win/types.h"

namespace win {

// Gives the keyboard focus to a window (0: nobody): msg::setFocus with 0 in
// mp2 to the old focus, then with 1 to the new one. Activates the new focus's
// top-level window first. false for an invalid or disabled window.
bool setFocus(Hwnd hwnd);
Hwnd queryFocus();

// Makes the top-level window holding `hwnd` the active one and raises it:
// msg::activate 0 to the old, 1 to the new one; the focus goes back to where
// it was in that window, else to the window itself.
bool setActiveWindow(Hwnd hwnd);
Hwnd queryActiveWindow();
// Activates the top-most other visible, enabled top-level window (or none).
void activateNextWindow(Hwnd leaving);

// Moves the focus from a window (and its descendants) that is going away or
// being hidden to its nearest showing ancestor below the desktop, else to
// nobody.
void moveFocusOutOf(Hwnd leaving);

// Sends every mouse message to `hwnd` until released (0 releases).
bool setCapture(Hwnd hwnd);
Hwnd queryCapture();

// The pointer position on the desktop, and the current shift keys (kc flags).
Point queryPointerPos();
uint16_t queryShiftState();

} // namespace win
