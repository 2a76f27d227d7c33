// Start and end of the window system in the GUI thread.
#pragma once
#include <cstdint>

#include "platform/gpi/surface.h"
#include "platform/win/types.h"

namespace win {

enum class PresenterKind {
    automatic, // x11 when DISPLAY is set, else headless
    headless,  // desktop image in memory, input from win::test
    x11,       // one X11 window showing the desktop at 1:1
};

// Starts the window system in the calling thread, which becomes the GUI
// thread, with a desktop of the given size. false when the presenter cannot
// start (x11 without a display) or it is already running.
bool initWindowSystem(PresenterKind kind = PresenterKind::automatic, int32_t width = 1024, int32_t height = 768);
// Destroys every window, releases waiting senders (their sends answer 0),
// stops the presenter.
void termWindowSystem();
bool isWindowSystemRunning();
bool isGuiThread();
PresenterKind activePresenter();

Hwnd desktopWindow();
// The desktop image every window draws into.
gpi::Surface* desktopSurface();
// Milliseconds since the window system started.
uint32_t currentTime();

} // namespace win
