// The message queue of the GUI thread. Posting is allowed from any thread;
// sending runs the window procedure in the GUI thread and waits for it.
#pragma once
#include <chrono>
#include <cstdint>

#include "platform/win/types.h"

namespace win {

// Places in the queue for posted messages; a post to a full queue fails.
constexpr int kQueueCapacity = 96;

// Posts a message to a window's queue (hwnd 0: a message for the thread,
// returned by getMessage with hwnd 0). Any thread. false when the window is
// not valid or the queue is full.
bool postMessage(Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2);
// postMessage that, while the queue is full, waits for room for at most
// `patience`; false when the queue stayed full (or the window is not valid).
// In the GUI thread it never waits, since only that thread empties the queue.
bool postMessageWait(Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2, std::chrono::milliseconds patience);
// Number of posted messages waiting. Any thread.
int queuedMessageCount();
// Whether input that asks for an answer (a key or mouse button pressed)
// waits to be taken. GUI thread.
bool hasPendingInput();
// Number of sends from other threads waiting for the GUI thread to take
// them. Any thread.
int pendingSendCount();

// In the GUI thread: calls the window procedure and returns its answer. In
// another thread: hands the call to the GUI thread, which runs it the next
// time it gets or peeks a message, and waits; 0 when the window is or
// becomes invalid before or while the call runs, or the window system ends
// before the call is taken.
MsgResult sendMessage(Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2);

// Posts msg::quit to the thread. Any thread.
void postQuitMessage(int32_t code = 0);

// Waits for the next message: sends from other threads are run first, then
// posted messages and input in the order they came, then paint messages for
// invalid windows, then due timers. false when the message is msg::quit.
bool getMessage(Message& m);
// Like getMessage, but input stays queued for a later loop: sends, posted
// messages, paints and timers only. For a loop that waits on work of another
// thread while the windows keep painting, where the user's keys and clicks
// are read once that work is done (as if the thread had not waited).
bool getMessageLeavingInput(Message& m);
// Like getMessage without waiting; false when nothing is waiting. With
// `hwndFilter` only messages of that window or its descendants count; without
// `remove` the message stays in the queue (generated paint and timer
// messages are produced again).
bool peekMessage(Message& m, Hwnd hwndFilter, bool remove);
// Calls the window procedure for a message from getMessage or peekMessage.
MsgResult dispatchMessage(const Message& m);
// Dispatches at most one waiting message; false when none was waiting.
bool pumpMessage();
// Runs getMessage / dispatchMessage until msg::quit.
void runMessageLoop();

// A nested (modal) loop: disables `owner` (when given) meanwhile, dispatches
// until `hwnd` is destroyed, dismissModal is called for it, or msg::quit
// arrives (which is posted again for the outer loop). Returns the result
// given to dismissModal, else 0.
MsgResult runModalLoop(Hwnd hwnd, Hwnd owner);
// Ends the modal loop of `hwnd` with a result (the window is not destroyed).
bool dismissModal(Hwnd hwnd, MsgResult result);

} // namespace win
