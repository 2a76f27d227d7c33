// What the x11 presenter hands to the layers that speak X11 protocols of
// their own on its connection (the drag and drop of other programs): its
// display and window, and the X events that are not input. Set once by such
// a layer before the window system starts; with no table (or an empty slot)
// those events are dropped. GUI thread.
#pragma once

namespace win {

struct X11BridgeOps {
    // The presenter's connection is open: the Display* and its Window.
    void (*opened)(void* display, unsigned long window);
    // The connection is about to close.
    void (*closing)();
    // A client message, selection event or property event (an XEvent*);
    // true when the bridge took it.
    bool (*event)(void* xevent);
};
void setX11BridgeOps(const X11BridgeOps* ops);

// Whether the x11 presenter runs, with its display and window (for a bridge
// that starts after the presenter); false headless.
bool queryX11Connection(void** display, unsigned long* window);

} // namespace win
