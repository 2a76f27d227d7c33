// Presenters show the desktop image and deliver input; one table of
// operations per kind, filled at the end of its own file.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpi/region.h"
#include "platform/win/pointer.h"

namespace win {

struct PresenterOps {
    const char* name;
    // Starts the presenter for a desktop of *w x *h; false when it cannot.
    // A size of 0 leaves the size to the presenter, which writes the one it
    // took (the x11 presenter fits its window to the screen).
    bool (*open)(int32_t* w, int32_t* h);
    void (*close)();
    // A descriptor the GUI thread waits on for input, or -1 for none.
    int (*eventFd)();
    // Reads waiting input and hands it to queueInput.
    void (*readEvents)();
    // Shows the changed part of the desktop image (desktop coordinates).
    void (*present)(const gpi::Region& area);
    // Shows a pointer shape.
    void (*showPointer)(Pointer p);
    // Sounds a tone of the frequency (Hz) and duration (milliseconds).
    void (*beep)(int32_t frequency, int32_t duration);
    // The GUI thread found nothing more to do and is about to wait: what it
    // painted is shown. Empty: nothing to do then.
    void (*idle)();
};

extern const PresenterOps kHeadlessPresenter;
// The tones the headless presenter was asked for, oldest first (win::test).
struct Tone {
    int32_t frequency;
    int32_t duration;
};
std::vector<Tone>& headlessTones();
// How often the headless presenter was asked to show changes (win::test).
int32_t& headlessPresents();
extern const PresenterOps kX11Presenter;

} // namespace win
