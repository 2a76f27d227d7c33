// Unattended runs (batch printing) never wait for a user: while the switch
// is on, every message box answers its default button at once and its text
// goes to standard error, as without a display.
#pragma once

namespace win {

// Any thread.
void setUnattendedBoxes(bool on);
bool areBoxesUnattended();

} // namespace win
