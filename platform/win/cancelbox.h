// A box that offers to cancel long work (a running macro). A thread of its
// own draws it and reads its input over a connection of its own to the X
// server, so that it shows and answers whatever the GUI thread is doing
// (it reads no input while the work runs). The same thread watches the
// presenter's window: Escape or Ctrl+Break there cancel as the box's button
// does, and its destruction by another program is reported.
#pragma once
#include <cstdint>

namespace win {

// What the box's thread reports; both slots are called on that thread.
struct CancelBoxEvents {
    // The user asked to cancel: the button, Escape, Ctrl+Break or Ctrl+C in
    // the box, its close by the window manager, or Escape or Ctrl+Break in
    // the presenter's window. Each request is reported.
    void (*cancel)(void* context);
    // The presenter's window was destroyed (by another program, or with its
    // connection). Reported once; nothing is shown any more.
    void (*windowGone)(void* context);
    void* context;
};

// Owned by its starter until stopCancelBox, which frees it.
struct CancelBox;
// Starts watching and shows the box (`title` as its title, `text` above a
// button labelled `button`, all UTF-8) once `delayMs` have passed. Null
// without the x11 presenter or when no connection of its own opens: then
// nothing shows and nothing is reported. GUI thread.
CancelBox* startCancelBox(const char* title, const char* text, const char* button, int32_t delayMs,
                          const CancelBoxEvents& events);
// Takes the box down, stops its thread and frees it. Null does nothing.
void stopCancelBox(CancelBox* box);

} // namespace win
