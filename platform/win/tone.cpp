// The warning tone, sounded by the presenter in the GUI thread.
#include "platform/win/tone.h"

#include "platform/win/internal.h"
#include "platform/win/queue.h"

namespace win {

void soundTone(int32_t frequency, int32_t duration) {
    auto& s = sys();
    if (s.running && s.presenter && s.presenter->beep) s.presenter->beep(frequency, duration);
}

void beep(int32_t frequency, int32_t duration) {
    if (!isWindowSystemRunning()) return;
    if (isGuiThread()) {
        soundTone(frequency, duration);
        return;
    }
    // The presenter's connection belongs to the GUI thread; the desktop
    // window carries the tone there.
    sendMessage(desktopWindow(), kToneRequestMessage, frequency, duration);
}

} // namespace win
