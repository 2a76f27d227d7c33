// The warning tone of the computer's speaker.
#pragma once
#include <cstdint>

namespace win {

// Sounds a tone through the presenter: the x11 presenter rings the X bell
// with this pitch and duration (and then restores the bell's settings); the
// headless presenter records it for win::test. Without a running window
// system nothing sounds. Any thread: another thread's tone is not delayed
// by the GUI thread.
void beep(int32_t frequency, int32_t duration);

} // namespace win
