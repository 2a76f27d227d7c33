// The calls a macro's interpreter makes into the program. The interpreter
// runs in a thread of its own, so that the GUI thread keeps painting and
// serving the windows meanwhile; each call it makes into the program (its
// functions, SAY, PULL, its reports) runs whole in the GUI thread, handed
// over through a window of the window system and waited for.
#pragma once

// Opens the window that takes the calls (GUI thread); false without the
// window system, outside the GUI thread or when it cannot be made: calls
// then run where they are made.
bool openMacroCarrier();
// Closes it (GUI thread); calls run where they are made again.
void closeMacroCarrier();
// Asks the GUI thread to look at the running macro again: it has ended.
// Any thread.
void wakeMacroCarrier();

// Runs work(context) in the GUI thread and returns once it ran: at once when
// called there or while no carrier is open; else handed to the GUI thread,
// which takes it in whatever loop it runs. False when the GUI thread did not
// take it (the window system ended first).
bool carryToGuiThread(void (*work)(void* context), void* context);
