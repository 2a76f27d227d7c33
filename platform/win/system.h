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
// thread, with a desktop of the given size; a size of 0 is the presenter's
// own (headless 1024 x 768, on an X display a window that fits the screen).
// false when the presenter cannot start (x11 without a display) or it is
// already running.
bool initWindowSystem(PresenterKind kind = PresenterKind::automatic, int32_t width = 0, int32_t height = 0);
// Destroys every window, releases waiting senders (their sends answer 0),
// stops the presenter.
void termWindowSystem();
bool isWindowSystemRunning();
bool isGuiThread();
PresenterKind activePresenter();

Hwnd desktopWindow();

// What the window system asks of the program above it. GUI thread.
struct DesktopOps {
    // The window that shows the desktop was asked to close (the window
    // manager's close of the X window): the program ends as its own Exit
    // ends it. Empty, or no table: the message loop ends (postQuitMessage).
    void (*closeRequested)();
};
// Installs the operations (kept, not copied); null removes them.
void setDesktopOps(const DesktopOps* ops);
// The presenter's window is asked to close: to the installed operations.
void requestDesktopClose();
// The desktop image every window draws into.
gpi::Surface* desktopSurface();
// Milliseconds since the window system started.
uint32_t currentTime();

} // namespace win
